// The listings of the operation screens' "Imprimir" against what the screens show for the same
// request: the purchase order query's rows and total, the effectivation screen's documents and
// its loading's totals, the chart the accounts screen lists; the separation map of an invoice
// against its items. Each printed from the screen's own button (the preview caught as a PDF).
#include "core/tests/RelatorioMostradoTestSupport.h"
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/printing/ListagemRelatorio.h"
#include "core/printing/RelatorioJasper.h"
#include "core/text/Valores.h"
#include "finance/documents/FormConta.h"
#include "invoicing/future/FormLNFVF.h"
#include "invoicing/future/FormVendFut.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"
#include "reports/RegistroRelatorios.h"
#include "reports/RelatoriosOperacoes.h"
#include "shell/RegistroTelas.h"
#include "stock/FormConsultaPC.h"
#include "transport/effectivation/FormEf.h"
#include "transport/effectivation/SelecaoEfetivacao.h"

namespace {

// The loading whose documents are compared with the screen. Its code is written as a literal in
// the fixture's statements, so both must change together.
constexpr int CarregamentoOps = 7861;
// Holds no stored invoice, only the work copy -786105 and the CT-e that copy carries. It serves to
// show that the report lists nothing where the screen's statement has rows.
constexpr int CarregamentoRascunho = 7862;

// Formats a screen value with the report's own integer format, so 7801 becomes "7.801" on both
// sides and a comparison can differ only by the value.
QString Inteiro(const Variant &v)
{
    return TListagemRelatorio::TextoCelula(v, TFormatoColunaRelatorio::Inteiro);
}

// Purchase orders 7801 (open, today, supplier one with the representative, rice), 7802 (invoiced,
// yesterday, supplier two, no representative), 7803 (deleted, tonight, supplier one), 7804
// (open, ten days ago, supplier two, beans). Loading 7861: an invoice with a title of two
// instalments (60 effectivated, 40 open), an invoice without titles effectivated (70), one not
// effectivated (30) that carries the CT-e 7861 (40), a cancelled one (500). Loading 7862: only a
// work copy of an invoice, which carries the CT-e 7862. Invoice 786201: rice at A-01, beans at
// B-02 and oil without an address; 786202 another invoice of beans; 786302 the delivery of rice
// and beans of the future sale 786301.
class RelatoriosOperacoesTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // Listagem looks the reports up by name, so they must be registered before a test calls
        // it. Once per suite is enough here.
        RegistrarRelatoriosPrograma();
        // The orders are dated from current_date, because the query's default period is today:
        // 7803 is entered at 23:30 to prove that the period reaches the end of the day. The
        // loadings and invoices have fixed dates, which the expected headings print. The texts go
        // through fromUtf8, so accents may be used. Product 7803 has no row in est, which is what
        // leaves oil without an address.
        for (const char *sql : {
                 "insert into par (parcod, pardes, parfan, parsit) values (7801, 'FORNECEDOR "
                 "UM', 'FORN1', 'A'), (7802, 'FORNECEDOR DOIS', 'FORN2', 'A'), (7803, "
                 "'REPRESENTANTE OPS', 'REP', 'A'), (7804, 'COMPRADOR OPS', 'COMP', 'A'), "
                 "(7805, 'CLIENTE OPS', 'CLI OPS', 'A'), (7806, 'MOTORISTA OPS', 'MOT OPS', "
                 "'A')",
                 "insert into rep (repparcod) values (7803)",
                 "insert into cli (cliparcod) values (7805)",
                 "insert into mot (motparcod) values (7806)",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (7801, "
                 "'COMPRA OPS', 'E', 'CO'), (7802, 'VENDA OPS', 'S', 'VE'), (7805, 'BONIFICACAO "
                 "OPS', "
                 "'E', 'BO')",
                 "insert into pro (procod, prodes, proref, propesobruto) values (7801, 'ARROZ "
                 "OPS', 'ARZ', 5), (7802, 'FEIJAO OPS', 'FJ', 1), (7803, 'OLEO OPS', null, 0.9)",
                 "insert into est (estempparcod, estprocod, estendresumido) values (5001, 7801, "
                 "'A-01'), (5001, 7802, 'B-02')",
                 "insert into pc (pccod, pcempparcod, pcsta, pcforparcod, pcrepparcod, pcopnfcod, "
                 "pccadusuparcod, pcvltotal, pccadhorario, pcdtprog) values "
                 "(7801, 5001, 'AA', 7801, 7803, 7801, 7804, 100, current_date + time '10:00', "
                 "current_date + 5), "
                 "(7802, 5001, 'FT', 7802, null, 7801, 7804, 99.99, current_date - 1 + time "
                 "'10:00', current_date + 1), "
                 "(7803, 5001, 'EX', 7801, 7803, 7801, 7804, 1234.56, current_date + time "
                 "'23:30', current_date + 9), "
                 "(7804, 5001, 'AA', 7802, null, 7805, 7804, 50, current_date - 10 + time "
                 "'10:00', null)",
                 "insert into pci (pcipcempparcod, pcipccod, pciseq, pciprocod, pciqtde) values "
                 "(5001, 7801, 1, 7801, 5), (5001, 7804, 1, 7802, 2)",
                 // The loadings.
                 "insert into tc (tccod, tcdes, tctdoc, tcpublica) values (7861, 'CARTEIRA OPS', "
                 "'CA', 'S')",
                 "insert into grupo_conta (gc_id, gc_codigo, gc_descricao) values (7861, '7', "
                 "'RECEITAS OPS'), (7862, '8', 'DESPESAS OPS')",
                 "insert into conta (conta_id, conta_codigo, conta_descricao, conta_tipo, "
                 "conta_gc_id, conta_tipo_conta, contanatureza, conta_orcado_mes, "
                 "conta_status, conta_conta_contabil) values "
                 "(7861, '7.02', 'SERVICOS OPS', 'R', 7861, 'V', 'CREDITO', 10, 'I', null), "
                 "(7862, '7.01', 'VENDAS OPS', 'R', 7861, 'F', 'CREDITO', 1000, 'A', '3.1.1'), "
                 "(7863, '8.01', 'ALUGUEL OPS', 'D', 7862, 'F', 'DEBITO', 250.5, 'A', null), "
                 "(7864, '9.01', 'SOLTA OPS', 'S', null, null, null, null, 'A', null)",
                 "insert into car (carcod, carempparcod, carsta, carmotparcod, carobs, "
                 "carcadhorario) values (7861, 5001, 'AT', 7806, 'ROTA SUL', '2026-05-04 "
                 "08:00'), (7862, 5001, 'AT', 7806, null, '2026-05-05 08:00')",
                 "insert into cte (ctecod, cteempparcod, ctenum, ctesta, ctevl, cteopnfcod, "
                 "ctedestparcod) values (7861, 5001, 61, 'AU', 40, 7802, 7805), (7862, 5001, 62, "
                 "'AU', 45, 7802, 7805)",
                 "insert into ctexml (ctexmlctecod) values (7861), (7862)",
                 "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
                 "nfvl, nfcarcod, nfctecod, nfdtemi, nfefetusuparcod) values "
                 "(786101, 5001, 7805, 86101, '1', 7802, 'FT', 100, 7861, null, '2026-05-04', "
                 "null), "
                 "(786102, 5001, 7805, 86102, '1', 7802, 'FT', 70, 7861, null, '2026-05-04', "
                 "7804), "
                 "(786103, 5001, 7805, 86103, '1', 7802, 'FT', 30, 7861, 7861, '2026-05-04', "
                 "null), "
                 "(786104, 5001, 7805, 86104, '1', 7802, 'EX', 500, 7861, null, '2026-05-04', "
                 "null), "
                 "(-786105, 5001, 7805, 0, '', 7802, 'FT', 999, 7862, 7862, '2026-05-05', null), "
                 "(786201, 5001, 7805, 86201, '2', 7802, 'FT', 10, null, null, '2026-05-06', "
                 "null), "
                 "(786202, 5001, 7805, 86202, '2', 7802, 'FT', 10, null, null, '2026-05-06', "
                 "null)",
                 "update nf set nftccod = 7861 where nfcod = 786101",
                 "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprnfcod, cprdocnum, "
                 "cprdevparcod, cpr_conta_id, cpr_notafiscal) values (5001, 7861, 'CRC', 7805, "
                 "786101, 86101, 7805, 7862, '86101')",
                 "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgsta, "
                 "cprpgtccod, cprpgdvenc, cprpgparc) values (5001, 7861, 1, 60, 'E', 7861, "
                 "current_date, '1/2'), (5001, 7861, 2, 40, 'A', 7861, current_date + 30, "
                 "'2/2')",
                 // A future sale and its delivery (own issue), which the delivery screen finds.
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                 "opnfusaentregafutura, opnfsit) values (7803, 'ENTREGA OPS', 'S', 'SR', 'S', "
                 "'A'), (7804, 'VENDA FUTURA OPS', 'S', 'VE', 'S', 'A')",
                 "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
                 "nfvl, nfdtemi, nfcadhorario, nftipoemissao, nfvendfutnfcod, nfvendfutnum, "
                 "nfvendfutserie) values (786301, 5001, 7805, 86301, '3', 7804, 'FT', 90, "
                 "'2026-05-07', '2026-05-07', 'P', null, null, null), (786302, 5001, 7805, "
                 "86302, '3', 7803, 'FT', 0, '2026-05-08', '2026-05-08', 'P', 786301, 86301, "
                 "'3')",
                 "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvedes, nfiuveun, nfiuvemult, "
                 "nfiqtde) values (786201, 1, 7803, 'CAIXA 12', 'CX', 12, 2), (786201, 2, 7802, "
                 "'FARDO 10', 'FD', 10, 3), (786201, 3, 7801, 'SACO 5', 'SC', 1, 4), (786202, 1, "
                 "7802, 'FARDO 10', 'FD', 10, 7), (-786105, 1, 7801, 'SACO 5', 'SC', 1, 99), "
                 "(786301, 1, 7801, 'SACO 5', 'SC', "
                 "1, 10), (786301, 2, 7802, 'FARDO 10', 'FD', 10, 5), (786302, 1, 7801, 'SACO "
                 "5', 'SC', 1, 3), (786302, 2, 7802, 'FARDO 10', 'FD', 10, 2)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // The person the fixture names as buyer on the orders and as the one who effectivated
        // invoice 786102.
        Sessao.CodigoUsuario = 7804;
    }

    // The forms are globals that outlive a test, so each one a test opened is removed here. gtest
    // runs TearDown after a fatal assertion too, so a test that stops halfway leaves no form to
    // the next. This happens before the base class's own TearDown.
    void TearDown() override
    {
        if (FormEf) {
            // The loading's code is emptied before the close, a step the other two forms don't
            // have.
            FormEf->EditCarCod->Clear();
            FormEf->Close();
            // Pending releases are processed between the close and the delete. The pointer is read
            // again only afterwards, so if it has become null by then the delete does nothing.
            ProcessaLiberacoes();
            delete FormEf.data();
        }
        if (FormVendFut) {
            FormVendFut->Close();
            ProcessaLiberacoes();
            delete FormVendFut.data();
        }
        if (FormConta) {
            FormConta->Close();
            ProcessaLiberacoes();
            delete FormConta.data();
        }
        ValidacaoTest::TearDown();
    }

    static const TListagemRelatorio &Listagem(const char *nome)
    {
        // The lookup returns a general report, and the cast by reference throws std::bad_cast if
        // it isn't a listing. The reference returned outlives the local `r`, so it counts on the
        // registry keeping the report.
        const auto r = RelatorioJasperRegistrado(QString::fromLatin1(nome));
        EXPECT_TRUE(r) << nome;
        return dynamic_cast<const TListagemRelatorio &>(*r);
    }

    // The printed lines of a request: the details' cells at `colunas` joined by "|", the total
    // line's likewise after "=".
    static QStringList Linhas(const TRelatorioVisualizador &pedido, const QList<int> &colunas)
    {
        // Asks the listing for its lines with the same name and parameters the request would
        // print, without drawing anything. This lets a test compare single cells, while the drawn
        // text is checked apart through TextoRelatorioMostrado.
        QStringList r;
        const QString nome = NomeRelatorioPrograma(pedido.Relatorio());
        for (const TLinhaListagem &l :
             Listagem(nome.toLatin1().constData())
                 .Linhas(TParametrosRelatorio(nome, pedido.Parametros()))) {
            // Group headings and other kinds of line are skipped. What stays keeps the listing's
            // order, so comparing the lists also checks the sorting.
            if (l.Tipo != TLinhaListagem::Detalhe && l.Tipo != TLinhaListagem::Total)
                continue;
            QStringList celulas;
            for (int c : colunas)
                celulas << l.Celulas.value(c);
            // With columns 0, 1, 4, 6 and 7 a detail reads "A-01|7.801|SACO 5|4,000|20,000". The
            // total starts with "=" followed by its label, which most tests strip before
            // comparing.
            r << (l.Tipo == TLinhaListagem::Total ? QStringLiteral("=") : QString()) +
                     celulas.join(QLatin1Char('|'));
        }
        return r;
    }

    static void Contem(const QString &texto, const QStringList &trechos)
    {
        for (const QString &t : trechos)
            EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
    }
};

} // namespace

// The purchase order query and its report for the same filters: the same orders in the same
// order, the total the screen's values add up to; the screen's "Imprimir" draws them with the
// company header and the filter line.
TEST_F(RelatoriosOperacoesTest, RelacaoPedidoCompraIgualATela)
{
    // Owned by the test itself and destroyed at its end, unlike the forms kept in globals that
    // TearDown removes.
    auto f = std::make_unique<TFormConsultaPC>();
    f->Show();
    // Statuses checked among "AA FT EX"; a code 0 leaves its box empty.
    const struct
    {
        // The value conditions are 0 (from), 1 (below) and 2 (between). With 100, condition 0
        // keeps order 7801 at exactly 100 and condition 1 drops it, leaving 99,99 and 50. Between
        // "60" and "1.000" keeps 100 and 99,99; without the first value the limit "99,99" is
        // included. Empty values filter nothing. Each order runs from highest to lowest: code (0),
        // entry (1), programmed date (2) and value (3).
        const char *Nome;
        bool QualquerData;
        const char *Status;
        int Fornecedor, Operacao, Produto;
        int Condicao;
        const char *V1, *V2;
        int Ordem;
        QList<int> Esperados;
    } casos[] = {
        {"todos", true, "AA FT EX", 0, 0, 0, 0, "", "", 0, {7804, 7803, 7802, 7801}},
        {"hoje por valor", false, "AA FT EX", 0, 0, 0, 0, "", "", 3, {7803, 7801}},
        {"fornecedor, sem faturados", true, "AA EX", 7801, 0, 0, 0, "", "", 1, {7803, 7801}},
        {"operação", true, "AA FT EX", 0, 7801, 0, 0, "", "", 0, {7803, 7802, 7801}},
        {"produto", true, "AA FT EX", 0, 0, 7802, 0, "", "", 0, {7804}},
        {"maior ou igual", true, "AA FT EX", 0, 0, 0, 0, "100", "", 0, {7803, 7801}},
        {"inferior, por emissão", true, "AA FT EX", 0, 0, 0, 1, "100", "", 1, {7802, 7804}},
        {"entre, por programação", true, "AA FT EX", 0, 0, 0, 2, "60", "1.000", 2, {7801, 7802}},
        {"entre só o segundo", true, "AA FT", 0, 0, 0, 2, "", "99,99", 0, {7804, 7802}},
    };
    const auto codigo = [](int c) { return c ? QString::number(c) : QString(); };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        const QString status = QString::fromLatin1(c.Status);
        // Every filter is set in each round, as the form is reused and would otherwise keep what
        // the previous case left.
        f->CheckQData->SetChecked(c.QualquerData);
        f->cbStaAA->SetChecked(status.contains(QStringLiteral("AA")));
        f->cbStaFT->SetChecked(status.contains(QStringLiteral("FT")));
        f->cbStaEX->SetChecked(status.contains(QStringLiteral("EX")));
        f->Editforn->SetText(codigo(c.Fornecedor));
        f->EditOpnfCod->SetText(codigo(c.Operacao));
        f->EditProCod->SetText(codigo(c.Produto));
        f->ComboFlagV->SetItemIndex(c.Condicao);
        f->Edit1->SetText(QString::fromUtf8(c.V1));
        f->Edit3->SetText(QString::fromUtf8(c.V2));
        f->cbOrdem->SetItemIndex(c.Ordem);
        ASSERT_TRUE(f->Selecionar());
        QStringList tela;
        QList<int> codigos;
        double total = 0;
        // Walks the rows the screen holds and writes them as the listing's cells for columns 0, 3
        // and 7: code, supplier and value.
        for (f->QPC->First(); !f->QPC->Eof(); f->QPC->Next()) {
            codigos << f->QPC->FieldByName(QStringLiteral("pccod")).AsInteger();
            tela << Inteiro(f->QPC->FieldByName(QStringLiteral("pccod")).Value()) +
                        QLatin1Char('|') +
                        f->QPC->FieldByName(QStringLiteral("forn_pardes")).AsString() +
                        QLatin1Char('|') +
                        FormataValor(f->QPC->FieldByName(QStringLiteral("pcvltotal")).AsFloat());
            total += f->QPC->FieldByName(QStringLiteral("pcvltotal")).AsFloat();
        }
        // Compared with fixed codes before the report is looked at. Screen against report alone
        // would pass if both chose the same wrong orders.
        ASSERT_EQ(codigos, c.Esperados);
        tela << QStringLiteral("=||") + FormataValor(total);
        // The pattern removes the label after "=", up to the first bar, because it contains the
        // number of records, which the line built from the screen lacks.
        EXPECT_EQ(Linhas(f->Relatorio(), {0, 3, 7})
                      .replaceInStrings(QRegularExpression("^=[^|]*"), QStringLiteral("=")),
                  tela);
    }

    // Supplier one, open and deleted, by entry date.
    f->CheckQData->SetChecked(true);
    // Status AA is still checked and the value condition is still "between" from the last case.
    // With both value boxes cleared the condition has no effect, so the orders left are 7801 and
    // 7803.
    f->cbStaFT->SetChecked(false);
    f->cbStaEX->SetChecked(true);
    f->Editforn->SetText(QStringLiteral("7801"));
    f->EditOpnfCod->Clear();
    f->EditProCod->Clear();
    f->Edit1->Clear();
    f->Edit3->Clear();
    f->cbOrdem->SetItemIndex(1);
    // The click draws the report anew from the fields as they stand, with no Selecionar call in
    // the test after the last changes.
    const QString texto = TextoRelatorioMostrado([&f] { f->tbImprimir->Click(); });
    // The total 1.334,56 is 1.234,56 + 100, the two orders of supplier one. The filter line names
    // only the filters in use.
    Contem(texto, {"EMPRESA TESTE", "Relação de Pedidos de Compra",
                   "Fornecedor: 7801; Status: 'AA','EX'; Ordem: Dt.Emissão", "7.803", "7.801",
                   "REPRESENTANTE OPS", "COMPRA OPS", "COMPRADOR OPS", "1.234,56",
                   "Total geral (2 registros)", "1.334,56", "fl. 1/1"});
    EXPECT_FALSE(texto.contains(QStringLiteral("FORNECEDOR DOIS"))) << texto.toStdString();
    // With "any date" checked there is no period to print, so the word must not appear.
    EXPECT_FALSE(texto.contains(QStringLiteral("Período"))) << texto.toStdString();
}

// A value or status the request refuses reaches nobody's statement.
TEST_F(RelatoriosOperacoesTest, RelacaoPedidoCompraRecusaParametroInvalido)
{
    // The listing is made directly and not looked up, as only its reading of the parameters
    // matters here.
    const auto l = ListagemRelacaoPedidoCompra();
    // One piece for each kind of mistake: an unknown condition, a value that isn't a number, a
    // status with an unclosed quote and a code followed by other text. The message must repeat the
    // piece exactly as sent.
    const struct
    {
        QStringList Pecas;
        QString Recusa;
    } casos[] = {
        {{"P_TIPOVL=4"}, "P_TIPOVL=4"},
        {{"P_VLINI=abc"}, "P_VLINI=abc"},
        {{"P_STA='AA"}, "P_STA='AA"},
        {{"P_FORN=1;drop table pc"}, "P_FORN=1;drop table pc"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Recusa.toStdString());
        try {
            l->Linhas(TParametrosRelatorio(QStringLiteral("ov_relacao_pedido_compra"), c.Pecas));
            // Reached only if the listing accepted the piece. Without this line such a case would
            // pass unnoticed.
            ADD_FAILURE() << "aceito";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Parâmetro inválido no relatório ov_relacao_pedido_compra: ") +
                          c.Recusa + QLatin1Char('.'));
        }
    }
    // The table and its order are still there after the piece that contains a drop statement, so
    // that text was not carried out.
    EXPECT_TRUE(ExisteRegistroSQL(QStringLiteral("select 1 from pc where pccod = 7801")));
}

// The effectivation screen's documents of the loading (every situation but the cancelled), and
// its loading's total, effectivated and pending values as the report's totals; "&Imprimir"
// draws them under the loading.
TEST_F(RelatoriosOperacoesTest, DemonstrativoEfetivacaoIgualATela)
{
    TEscopoAberturaTela escopo(QStringLiteral("formef"));
    // Fills the global that TearDown checks, so the form is closed and deleted even if an
    // assertion below ends the test.
    TFormEf *tela = MostrarForm(FormEf);
    ASSERT_NE(tela, nullptr);
    tela->tbSelecionar->Click();
    // The loading must be the current row before the double click, since the double click works on
    // the row the query stands on.
    ASSERT_TRUE(tela->QueryCar->Locate(QStringLiteral("carcod"), Variant(CarregamentoOps)));
    tela->DBGridCar->OnDblClick(tela->DBGridCar);
    // With every situation asked for, the screen also brings the cancelled invoice 86104. The loop
    // below leaves it out, because the report never lists it.
    tela->CBSituacao->SetItemIndex(3); // "Todas"
    tela->SelecionarDocumentos();
    QStringList documentos;
    for (tela->QueryNF->First(); !tela->QueryNF->Eof(); tela->QueryNF->Next()) {
        const auto campo = [tela](const char *nome) {
            return tela->QueryNF->FieldByName(QString::fromLatin1(nome));
        };
        if (campo("situacao").AsString() == QLatin1String("CANCELADO"))
            continue;
        // Written in the order of the report's columns 0, 1, 9, 10 and 12: type, number, value,
        // effectivated value and situation.
        documentos << campo("tipo").AsString() + QLatin1Char('|') +
                          Inteiro(campo("numero").Value()) + QLatin1Char('|') +
                          FormataValor(campo("vl").AsFloat()) + QLatin1Char('|') +
                          FormataValor(campo("vlefet").AsFloat()) + QLatin1Char('|') +
                          campo("situacao").AsString();
    }
    // Invoice 86101 has 60 of its 100 effectivated, from the instalment in status E, and stays
    // pending. Invoice 86102 has no titles and counts in full (70) through the user recorded as
    // having effectivated it. Fixing these rows first keeps the comparison with the report from
    // resting on the screen alone.
    ASSERT_EQ(documentos,
              QStringList({"CT|61|40,00|0,00|PENDENTE", "NF|86.101|100,00|60,00|PENDENTE",
                           "NF|86.102|70,00|70,00|EFETIVADO", "NF|86.103|30,00|0,00|PENDENTE"}));
    // The totals of the loading as its labels show them.
    const auto valor = [](TLabel *l) { return l->Caption().section(QStringLiteral(": "), 1); };
    // The screen's labels give 240,00 in all (40 + 100 + 70 + 30) and 130,00 effectivated (60 +
    // 70). The total line has no situation, so its last cell is empty.
    documentos << QStringLiteral("=||") + valor(tela->LabelTotal) + QLatin1Char('|') +
                      valor(tela->LabelTotalEfet) + QLatin1Char('|');
    EXPECT_EQ(Linhas(tela->RelatorioDemonstrativo(), {0, 1, 9, 10, 12})
                  .replaceInStrings(QRegularExpression("^=[^|]*"), QStringLiteral("=")),
              documentos);
    // The pending value is compared on its own, as the rows gathered from the screen have no such
    // column. It is 240 - 130 = 110.
    EXPECT_EQ(Linhas(tela->RelatorioDemonstrativo(), {11}).last(),
              QStringLiteral("=") + valor(tela->LabelTotalPend));

    // Checked before the click, so that a disabled button shows up as such and not as a missing
    // preview.
    ASSERT_TRUE(tela->tbImprimir->Enabled());
    const QString texto = TextoRelatorioMostrado([tela] { tela->tbImprimir->Click(); });
    Contem(texto, {"Demonstrativo de Efetivação", "Carregamento: 7861",
                   "Carregamento: 7861 - MOT OPS - 04/05/2026 - ROTA SUL", "86.101", "CLI OPS",
                   "CARTEIRA OPS", "VE-7802", "EFETIVADO", "Total geral (4 registros)", "240,00",
                   "130,00", "110,00"});
    // Both the number and the value of the cancelled invoice are searched for, so it may appear
    // neither as a row nor inside a total.
    EXPECT_FALSE(texto.contains(QStringLiteral("86.104"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("500,00"))) << texto.toStdString();
}

// Invoices still a work copy never count: a loading holding only one (and the CT-e it carries)
// lists nothing, though the screen's statement shows both; nor does a request without a loading.
TEST_F(RelatoriosOperacoesTest, DemonstrativoSemRascunhos)
{
    // The same filter the screen would build, with situation 3 for all. It is used with the
    // screen's statement directly, so no form is opened.
    TFiltroDocumentosEfetivacao filtro;
    filtro.Carregamento = CarregamentoRascunho;
    filtro.Situacao = 3;
    const auto tela =
        AbreConsultaSQL(SqlDocumentosEfetivacao(), ParametrosDocumentosEfetivacao(filtro));
    // The two rows are the work copy -786105 and the CT-e 7862. They prove that the loading isn't
    // simply empty, which would make the check below meaningless.
    EXPECT_EQ(tela->RecordCount(), 2);
    const auto l = ListagemDemonstrativoEfetivacao();
    // In both cases the list must be entirely empty, without even a total line. Loading "0" stands
    // for a request that names none.
    for (const char *carga : {"7862", "0"}) {
        SCOPED_TRACE(carga);
        EXPECT_TRUE(l->Linhas(TParametrosRelatorio(QStringLiteral("ov_demonstrativo_efetivacao"),
                                                   {QStringLiteral("P_CAR=") + carga}))
                        .isEmpty());
    }
}

// The separation map of an invoice: its items by stock address (those without one last), with
// their packaging, quantity and gross weight; another invoice's and a work copy's items never
// appear.
TEST_F(RelatoriosOperacoesTest, MapaSeparacaoNota)
{
    // The weight is quantity x units per package x gross weight of the product. For invoice
    // 786201: 4 x 1 x 5 = 20, 3 x 10 x 1 = 30 and 2 x 12 x 0,9 = 21,6, in all 71,600. Oil is the
    // invoice's first item but comes last for lack of an address. The work copy has an item of 99,
    // and still gives no line at all, as does code 0.
    const struct
    {
        const char *Nota;
        QStringList Itens;
    } casos[] = {
        {"786201",
         {"A-01|7.801|SACO 5|4,000|20,000", "B-02|7.802|FARDO 10|3,000|30,000",
          "SEM ENDEREÇO|7.803|CAIXA 12|2,000|21,600", "=|||9,000|71,600"}},
        {"786202", {"B-02|7.802|FARDO 10|7,000|70,000", "=|||7,000|70,000"}},
        {"-786105", {}},
        {"0", {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nota);
        TRelatorioVisualizador pedido(QStringLiteral("ov_mapa_sep_nf"));
        pedido.AdicionarParametroInteiro(QStringLiteral("P_NFCOD"),
                                         QString::fromLatin1(c.Nota).toInt());
        // Columns 0, 1, 4, 6 and 7 are the address, product, packaging, quantity and weight. Only
        // the last two have a total.
        EXPECT_EQ(Linhas(pedido, {0, 1, 4, 6, 7})
                      .replaceInStrings(QRegularExpression("^=[^|]*"), QStringLiteral("=")),
                  c.Itens);
    }

    TRelatorioVisualizador pedido(QStringLiteral("ov_mapa_sep_nf"));
    pedido.AdicionarParametroInteiro(QStringLiteral("P_NFCOD"), 786201);
    // Drawn as a preview this time, to check the heading with the invoice's number, series, client
    // and date, which Linhas leaves out.
    const QString texto = TextoRelatorioMostrado([&pedido] { pedido.Gerar(frVisualizar); });
    Contem(texto,
           {"Mapa de Separação", "Nota Fiscal: 786201",
            "Nota 86201 Série 2 - 7805 CLIENTE OPS - 06/05/2026", "A-01", "B-02", "SEM ENDEREÇO",
            "ARROZ OPS", "FARDO 10", "CAIXA 12", "21,600", "Total geral (3 registros)"});
    EXPECT_FALSE(texto.contains(QStringLiteral("86202"))) << texto.toStdString();
}

// The future-delivery screen's "&Imprimir" on a stored delivery found by "&Buscar": the map
// holds the delivery's items as its grid shows them, by address.
TEST_F(RelatoriosOperacoesTest, MapaSeparacaoDaEntregaFutura)
{
    TEscopoAberturaTela escopo(QStringLiteral("formvendfut"));
    TFormVendFut *tela = MostrarForm(FormVendFut);
    ASSERT_NE(tela, nullptr);
    // The answer is queued before the click because "&Buscar" opens the search form and waits for
    // it. The callback puts the query on delivery 86302 and confirms, as a user would by choosing
    // the row.
    dialogs.AnswerForm(QStringLiteral("TFormLNFVF"), [](TForm &f) {
        EXPECT_TRUE(
            static_cast<TFormLNFVF &>(f).QueryNF->Locate(QStringLiteral("nfnum"), Variant(86302)));
        return mrOk;
    });
    tela->tbBuscar->Click();
    // Zero means the queued answer was used, so the search form really was opened.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // Fatal, because the items read below would belong to another delivery if the search had
    // brought the wrong one.
    ASSERT_EQ(tela->QueryDev->FieldByName(QStringLiteral("nfcod")).AsInteger(), 786302);
    QStringList itens;
    for (tela->QueryNFIDev->First(); !tela->QueryNFIDev->Eof(); tela->QueryNFIDev->Next())
        itens << Inteiro(tela->QueryNFIDev->FieldByName(QStringLiteral("nfiprocod")).Value()) +
                     QLatin1Char('|') +
                     tela->QueryNFIDev->FieldByName(QStringLiteral("nfiuvedes")).AsString() +
                     QLatin1Char('|') +
                     TListagemRelatorio::TextoCelula(
                         tela->QueryNFIDev->FieldByName(QStringLiteral("nfiqtde")).Value(),
                         TFormatoColunaRelatorio::Quantidade);
    // The quantities are those of the delivery (3 and 2), not those of the sale it comes from (10
    // and 5).
    ASSERT_EQ(itens, QStringList({"7.801|SACO 5|3,000", "7.802|FARDO 10|2,000"}));
    TRelatorioVisualizador pedido(QStringLiteral("ov_mapa_sep_nf"));
    pedido.AdicionarParametroInteiro(QStringLiteral("P_NFCOD"), 786302);
    // Columns 1, 4 and 6 match the cells taken from the grid. The total is dropped because the
    // grid's list has none. The order can be compared directly, since the items' sequence and
    // their addresses (A-01, B-02) run the same way.
    QStringList mapa = Linhas(pedido, {1, 4, 6});
    mapa.removeLast();
    EXPECT_EQ(mapa, itens);

    // Printed from the screen's button without naming the invoice, so the heading "Nota Fiscal:
    // 786302" shows that the screen sends the delivery's code and not the sale's.
    const QString texto = TextoRelatorioMostrado([tela] { tela->tbImprimir->Click(); });
    Contem(texto, {"Mapa de Separação", "Nota Fiscal: 786302",
                   "Nota 86302 Série 3 - 7805 CLIENTE OPS - 08/05/2026", "A-01", "B-02", "SACO 5",
                   "FARDO 10", "Total geral (2 registros)"});
}

// The chart of accounts as the accounts screen lists it ("&Listar": the groups in their order,
// each with its accounts by code), the accounts without a group last; "&Imprimir" prints it.
TEST_F(RelatoriosOperacoesTest, ContasGerenciaisIgualAListagemDaTela)
{
    TEscopoAberturaTela escopo(QStringLiteral("formconta"));
    TFormConta *f = MostrarForm(FormConta);
    ASSERT_NE(f, nullptr);
    // The screen's listing reads the groups, and each group's accounts.
    QStringList tela;
    // Groups run by id and not by their printed code. The statements are written out here, so the
    // expected list doesn't depend on the report's own reading.
    const auto grupos = AbreConsultaSQL(
        QStringLiteral("select gc_id, gc_codigo, gc_descricao from grupo_conta order by gc_id, "
                       "gc_codigo, gc_descricao"),
        Variant());
    // %1 takes the condition on the group, so that accounts with and without a group share the
    // same columns and order.
    const QString contas = QStringLiteral(
        "select concat(conta_codigo, '|', conta_descricao) from conta where %1 order by "
        "conta_codigo, conta_descricao");
    const auto le = [&tela](TQuery &q) {
        for (q.First(); !q.Eof(); q.Next())
            tela << q.Fields(0).AsString();
    };
    // One query per group, its lines added to the same list. A group without accounts adds nothing
    // to it.
    for (grupos->First(); !grupos->Eof(); grupos->Next())
        le(*AbreConsultaSQL(contas.arg(QStringLiteral("conta_gc_id = :0")),
                            grupos->FieldByName(QStringLiteral("gc_id")).Value()));
    // Needs its own condition: in SQL a comparison with null is never true, so "conta_gc_id = :0"
    // could not find these accounts.
    le(*AbreConsultaSQL(contas.arg(QStringLiteral("conta_gc_id is null")), Variant()));
    // The whole chart is compared, including accounts that other data may have left in the
    // database, and not only those of this fixture.
    QStringList relatorio = Linhas(f->RelatorioContas(), {0, 1});
    ASSERT_FALSE(relatorio.isEmpty());
    relatorio.removeLast(); // the total
    EXPECT_EQ(relatorio, tela);
    // The filter keeps the fixture's accounts and drops the total line. Account 7.02 was inserted
    // before 7.01, so their places show the sorting by code. The codes become words ('V' Variável,
    // 'I' Inativo, 'S' Mov. Débito), while null columns stay empty, as for 9.01, where even the
    // budget is blank and not 0,00.
    EXPECT_EQ(
        Linhas(f->RelatorioContas(), {0, 1, 2, 3, 4, 5, 6, 7}).filter(QStringLiteral(" OPS|")),
        QStringList({"7.01|VENDAS OPS|Receita|Fixa|Crédito|3.1.1|1.000,00|Ativo",
                     "7.02|SERVICOS OPS|Receita|Variável|Crédito||10,00|Inativo",
                     "8.01|ALUGUEL OPS|Despesa|Fixa|Débito||250,50|Ativo",
                     "9.01|SOLTA OPS|Mov. Débito|||||Ativo"}));

    const QString texto = TextoRelatorioMostrado([f] { f->tbImpr->Click(); });
    Contem(texto, {"Contas Gerenciais", "Grupo: 7 - RECEITAS OPS", "Grupo: 8 - DESPESAS OPS",
                   "Grupo: SEM GRUPO", "VENDAS OPS", "3.1.1", "Fixa", "Variável", "Crédito",
                   "1.000,00", "250,50", "Inativo"});
    // indexOf gives -1 for a missing text, which would count as coming first. The headings are
    // therefore looked for above, before their positions are compared.
    EXPECT_LT(texto.indexOf(QStringLiteral("RECEITAS OPS")),
              texto.indexOf(QStringLiteral("DESPESAS OPS")));
    EXPECT_LT(texto.indexOf(QStringLiteral("DESPESAS OPS")),
              texto.indexOf(QStringLiteral("SEM GRUPO")));
}
