// The settlement screens driven as a user drives them, offscreen against the test database:
// TFormBaiRC in both modes (selection, ticking, recalculation, "Mesmo valor", "&Gravar" with the
// payroll's vouchers, the register's privilege, the settled page's receipt and reversal) and the
// browser's settlement window TFormBaixaCReceb.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "core/printing/DMImpressao.h"
#include "finance/receivables/FormBaiRC.h"
#include "finance/receivables/FormBaixaCReceb.h"
#include "finance/receivables/GradeBaixa.h"
#include "finance/receivables/PrivilegioEspecial.h"
#include "finance/receivables/RegistroTelasReceber.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestDatabase.h"

namespace {

using namespace BaixaTeste;

// Writes documents straight into doc by SQL, opens a settlement screen on them, selects, ticks and
// settles, then compares the fields and status panels with the rows in the database. Settings in
// conf decide much of what the screens suggest, so SetUp puts them back to plain values, and a
// test that needs another writes it before opening the screen concerned. The receivables and
// payables screens have separate pointers and can be open together, but asking for a mode already
// open returns the same screen. Expected dialogs are queued before the call that raises them.
constexpr int ClienteBaixa = 5402;
constexpr int FornecedorBaixa = 5403;
constexpr int MunicipioBaixa = 9990001;

class FormBaiRCTest : public ValidacaoTest
{
protected:
    // The municipality goes in before the two parties that refer to it. Collection type 8403
    // serves as a third type beside TipoLancaCaixa and TipoSemCaixa. "on conflict do nothing" lets
    // the suite run on a database that already holds these rows.
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        Cadastros();
        for (const char *sql : {
                 "insert into mun (muncod, mundes, munufsigla) values (9990001, 'CIDADE', 'SP') "
                 "on conflict do nothing",
                 "insert into par (parcod, pardes, parcnpjcpf, parmuncod) values (5402, "
                 "'CLIENTE BOM', '11144477735', 9990001), (5403, 'FORNECEDOR', "
                 "'11222333000181', 9990001) on conflict do nothing",
                 "insert into tc (tccod, tcdes, tclancx) values (8403, 'BOLETO', 'S') on "
                 "conflict do nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // Rows of cprpg are deleted before the cpr rows they belong to. The user's row in fun goes
    // too, so the screens open with no register filled in unless a test adds one. Account 845 is
    // inserted without "on conflict", so the copy of the previous test must be gone by then, which
    // is why Limpa runs first.
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        Limpa();
        // The rates are fixed here because the expected charges are worked out from them: 3 % a
        // month as interest, counted by the day, and 2 % once as the fee. The switches all start
        // as 'N'.
        for (const char *sql : {
                 "delete from cprpg",
                 "delete from cpr",
                 "delete from privesp",
                 "delete from fun where funparcod = 5401",
                 "insert into conta (conta_id, conta_descricao, conta_tipo) values (845, "
                 "'FORNECEDORES', 'D')",
                 "update conf set conf_sug_dtpag_venc = 'N', conf_sug_dtpag_venc_receber = 'N', "
                 "conf_agrup_doc_baixa = 'N', conf_permite_agrup_cob_dist = 'N', "
                 "conf_sug_valor_juros = 'N', conf_tx_juros = 3, conf_mora = 2 where "
                 "confempparcod = 5001",
             })
            ExecutaSQL(QString::fromLatin1(sql));
        LimpaRegistroTelas();
        RegistrarTelasReceber();
    }

    // The print manager is unregistered because one test registers a lambda holding a reference to
    // its own local list, which is gone once that test ends. Deleting a null pointer does nothing,
    // so a test may leave either screen open, both or none.
    void TearDown() override
    {
        delete FormBaiRCReceber.data();
        delete FormBaiRCPagar.data();
        RegistrarGerenciadorImpressao(nullptr);
        ValidacaoTest::TearDown();
    }

    // An open document of the kind, due on the date, in the collection type and account given.
    static int Doc(const char *tipo, double valor, const QDate &vencimento,
                   int cobranca = TipoLancaCaixa, const char *status = "LA", int codigo = 0)
    {
        // A positive code is used as given, which lets a test foresee texts built from codes. Zero
        // takes the next one from the sequence, so documents made later have higher codes and
        // sorted lists match the order of creation.
        const int doc = codigo > 0 ? codigo : Inteiro(QStringLiteral("select nextval('seq_doc')"));
        const bool pagar = QByteArray(tipo).startsWith("CP");
        // The number is "N" plus the code, and the invoice is 4455 for every document, so a test
        // that needs a distinct invoice updates it afterwards. Parameter :7 fills both the due
        // date and the entry date. Payables go on account 845 and the supplier, the rest on 844
        // and the client.
        ExecutaSQL(QStringLiteral("insert into doc (doccod, docempparcod, docsta, docv, docnum, "
                                  "doctccod, doctipo, doc_notafiscal, doc_conta_id, docdvenc, "
                                  "docdlan, docdevparcod) values (:0, 5001, :1, :2, :3, :4, :5, "
                                  "'4455', :6, :7, :7, :8)"),
                   VarArrayOf({Variant(doc), Variant(QString::fromLatin1(status)), Variant(valor),
                               Variant(QStringLiteral("N%1").arg(doc)), Variant(cobranca),
                               Variant(QString::fromLatin1(tipo)), Variant(pagar ? 845 : 844),
                               Variant(QDateTime(vencimento, QTime(0, 0))),
                               Variant(pagar ? FornecedorBaixa : ClienteBaixa)}));
        return doc;
    }

    // The screen of the mode, shown, listing every date.
    TFormBaiRC *Tela(const QString &modo = QStringLiteral("RECEBER"))
    {
        TFormBaiRC *f = AbreBaixaTitulos(modo);
        f->CheckQData->SetChecked(true);
        return f;
    }

    // The codes are sorted, so a comparison says which documents are listed but not in what order.
    // The walk leaves the cursor past the last row: go to a row with VaiPara before reading or
    // ticking it.
    static QList<int> Listados(TFormBaiRC *f)
    {
        QList<int> codigos;
        for (f->QueryDoc->First(); !f->QueryDoc->Eof(); f->QueryDoc->Next())
            codigos << f->QueryDoc->FieldByName(QStringLiteral("doccod")).AsInteger();
        std::sort(codigos.begin(), codigos.end());
        return codigos;
    }

    static void VaiPara(TQuery *q, int doc)
    {
        ASSERT_TRUE(q->Locate(QStringLiteral("doccod"), Variant(doc)));
    }

    static double Campo(TQuery *q, const char *nome)
    {
        return q->FieldByName(QString::fromLatin1(nome)).AsFloat();
    }
};

} // namespace

// Each mode lists its kinds only; "VÁRIOS" with two types filters by both, an empty list adds
// nothing, a list that is not of codes selects nothing and says so; typed text is looked for as
// itself.
TEST_F(FormBaiRCTest, SelecaoPorModoETiposDeCobranca)
{
    const QDate dia(2026, 5, 10);
    const int crc = Doc("CRC", 10, dia);
    const int cro = Doc("CRO", 20, dia, TipoSemCaixa);
    const int boleto = Doc("CRC", 30, dia, 8403);
    Doc("CRV", 40, dia);
    Doc("CRC", 50, dia, TipoLancaCaixa, "BA");
    const int cpf = Doc("CPF", 60, dia);
    const int cpo = Doc("CPO", 70, dia);

    TFormBaiRC *receber = Tela();
    receber->SelecionaDocumentos();
    EXPECT_EQ(Listados(receber), (QList<int>{crc, cro, boleto}));
    EXPECT_TRUE(receber->tbGravar->isEnabled());
    TFormBaiRC *pagar = Tela(QStringLiteral("PAGAR"));
    pagar->SelecionaDocumentos();
    EXPECT_EQ(Listados(pagar), (QList<int>{cpf, cpo}));
    EXPECT_EQ(pagar->Caption().left(44),
              QStringLiteral("Baixa de Títulos a Pagar - [v23.04.24.01]"));

    struct Caso
    {
        QString codigo;
        QString lista;
        QList<int> esperados;
    };
    // The CRC document is on type 8401, the CRO on 8402 and the third on 8403. So "8401, 8403"
    // gives crc and boleto, VÁRIOS with an empty list gives all three, and the single code 8402
    // gives cro alone.
    for (const Caso &c : {
             Caso{QStringLiteral("VÁRIOS"), QStringLiteral("8401, 8403"), {crc, boleto}},
             Caso{QStringLiteral("VÁRIOS"), QString(), {crc, cro, boleto}},
             Caso{QStringLiteral("8402"), QString(), {cro}},
         }) {
        SCOPED_TRACE(c.lista.toStdString());
        receber->EditTCCod->SetText(c.codigo);
        receber->EditTCDes->SetText(c.lista);
        receber->SelecionaDocumentos();
        EXPECT_EQ(Listados(receber), c.esperados);
    }
    receber->EditTCCod->SetText(QStringLiteral("VÁRIOS"));
    // Placed in the statement as it stands, this text would widen the condition to every row, so
    // it has to be refused as a list of codes. The query ends up closed, not merely empty, so no
    // row of the former selection is left to settle.
    receber->EditTCDes->SetText(QStringLiteral("8401) or (1=1"));
    EsperaMensagem(QStringLiteral("Lista de tipos de cobrança inválida."));
    receber->SelecionaDocumentos();
    EXPECT_FALSE(receber->QueryDoc->Active());
    EXPECT_FALSE(receber->tbGravar->isEnabled());

    receber->EditTCCod->SetText(QString());
    receber->EditTCDes->SetText(QString());
    receber->EditDoc->SetText(QStringLiteral("N%"));
    receber->SelecionaDocumentos();
    EXPECT_TRUE(receber->QueryDoc->IsEmpty());
    receber->EditDoc->SetText(QStringLiteral("N") + QString::number(cro));
    receber->SelecionaDocumentos();
    EXPECT_EQ(Listados(receber), QList<int>{cro});
}

// Ticking: a row without account warns, ticking all skips it silently; the payment date
// suggested follows the mode's conf column; the three panels follow.
TEST_F(FormBaiRCTest, MarcacaoContaEDataSugerida)
{
    const QDate vencimento(2026, 5, 10);
    const int primeiro = Doc("CRC", 100, vencimento);
    const int segundo = Doc("CRC", 50, vencimento);
    TFormBaiRC *f = Tela();
    f->SelecionaDocumentos();
    TQuery *q = f->QueryDoc;

    VaiPara(q, segundo);
    q->Edit();
    q->FieldByName(QStringLiteral("doc_conta_id")).Clear();
    q->Post();
    EsperaMensagem(QStringLiteral("Esse documento não possui uma conta."));
    f->DBGrid1DblClick(f->DBGrid1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("check")).AsString(), QString());

    VaiPara(q, primeiro);
    f->DBGrid1DblClick(f->DBGrid1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("check")).AsString(), QStringLiteral("X"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("docdpag")).AsDateTime().date(),
              DataHoraServidor().date());
    EXPECT_EQ(f->StatusLanc->Panels()[1].Text(), QStringLiteral("1"));
    EXPECT_EQ(f->StatusLanc->Panels()[3].Text(), QStringLiteral("100,00"));
    // The second double click unticks the row and also takes back the suggested date, so the row
    // does not keep a payment date it was only offered.
    f->DBGrid1DblClick(f->DBGrid1);
    EXPECT_TRUE(q->FieldByName(QStringLiteral("docdpag")).IsNull());
    EXPECT_EQ(f->StatusLanc->Panels()[1].Text(), QStringLiteral("0"));

    // A click on the first column's title ticks every row it can. The second document still has no
    // account, so the result is 1 row and 100, not 2 rows and 150. The same click repeated below
    // unticks them again.
    f->DBGrid1TitleClick(f->DBGrid1->Columns().Items(0));
    EXPECT_EQ(f->QuantidadeMarcados(), 1);
    EXPECT_DOUBLE_EQ(f->TotalPagoMarcados(), 100);
    VaiPara(q, segundo);
    EXPECT_EQ(q->FieldByName(QStringLiteral("check")).AsString(), QString());
    f->DBGrid1TitleClick(f->DBGrid1->Columns().Items(0));
    EXPECT_EQ(f->QuantidadeMarcados(), 0);

    // The mode's own column: receivables read conf_sug_dtpag_venc_receber, payables the other.
    delete f;
    // Only the receivables' setting changes, so the receivable now suggests its due date while the
    // payable further down still suggests the server's today.
    ExecutaSQL(QStringLiteral("update conf set conf_sug_dtpag_venc_receber = 'S' where "
                              "confempparcod = 5001"));
    const int pagar = Doc("CPF", 70, vencimento);
    f = Tela();
    f->SelecionaDocumentos();
    VaiPara(f->QueryDoc, primeiro);
    f->DBGrid1DblClick(f->DBGrid1);
    EXPECT_EQ(f->QueryDoc->FieldByName(QStringLiteral("docdpag")).AsDateTime().date(), vencimento);
    TFormBaiRC *p = Tela(QStringLiteral("PAGAR"));
    p->SelecionaDocumentos();
    VaiPara(p->QueryDoc, pagar);
    p->DBGrid1DblClick(p->DBGrid1);
    EXPECT_EQ(p->QueryDoc->FieldByName(QStringLiteral("docdpag")).AsDateTime().date(),
              DataHoraServidor().date());
}

// With conf_sug_valor_juros a document 10 days late shows interest and fee (3 % a month, 2 %
// once); leaving "Dt.Pag" with another date asks the server again.
TEST_F(FormBaiRCTest, JurosSugeridosEDataDePagamento)
{
    ExecutaSQL(QStringLiteral("update conf set conf_sug_valor_juros = 'S' where confempparcod = "
                              "5001"));
    const QDate hoje = DataHoraServidor().date();
    // 100 at 3 % a month for 10 days gives 100 x 0.03 x 10 / 30 = 1.00 of interest; the fee is 2 %
    // once, 2.00; together 103.00 to pay. The other document is due in 5 days and carries no
    // charge, so it stays at 80.00.
    const int atrasado = Doc("CRC", 100, hoje.addDays(-10));
    const int emDia = Doc("CRC", 80, hoje.addDays(5));
    TFormBaiRC *f = Tela();
    f->SelecionaDocumentos();
    TQuery *q = f->QueryDoc;
    VaiPara(q, atrasado);
    EXPECT_DOUBLE_EQ(Campo(q, "docjurosb"), 1.0);
    EXPECT_DOUBLE_EQ(Campo(q, "docmultab"), 2.0);
    EXPECT_DOUBLE_EQ(Campo(q, "valor_pag"), 103.0);
    EXPECT_EQ(q->FieldByName(QStringLiteral("dias_atraso")).AsInteger(), 10);
    VaiPara(q, emDia);
    EXPECT_DOUBLE_EQ(Campo(q, "valor_pag"), 80.0);

    // The user types a payment date five days after the due date and leaves the column.
    VaiPara(q, atrasado);
    f->DBGrid1DblClick(f->DBGrid1);
    EXPECT_DOUBLE_EQ(f->TotalPagoMarcados(), 103.0);
    // The recalculation hangs on leaving a column: docdpag is selected before the edit, and moving
    // to docbancod after it is what sets the calculation off.
    f->DBGrid1->SetSelectedField(&q->FieldByName(QStringLiteral("docdpag")));
    q->Edit();
    q->FieldByName(QStringLiteral("docdpag")).SetAsDateTime(QDateTime(hoje.addDays(-5), QTime()));
    f->DBGrid1->SetSelectedField(&q->FieldByName(QStringLiteral("docbancod")));
    // The days now run from the due date to the typed payment date: 5 days give 0.50, and the fee
    // stays 2.00 because it does not depend on the number of days. The row is still ticked, so the
    // marked total and panel 5 must follow to 102.50.
    EXPECT_DOUBLE_EQ(Campo(q, "docjurosb"), 0.5);
    EXPECT_DOUBLE_EQ(Campo(q, "docmultab"), 2.0);
    EXPECT_DOUBLE_EQ(Campo(q, "valor_pag"), 102.5);
    EXPECT_EQ(q->FieldByName(QStringLiteral("dias_atraso")).AsInteger(), 5);
    EXPECT_DOUBLE_EQ(f->TotalPagoMarcados(), 102.5);
    EXPECT_EQ(f->StatusLanc->Panels()[5].Text(), QStringLiteral("102,50"));
}

// The recalculation of both screens, by the column the user left.
TEST_F(FormBaiRCTest, RecalculaValoresPorColuna)
{
    TMemTable linha;
    for (const char *nome : {"docv", "valor_pag", "docdescb", "docjurosb", "docmultab"})
        linha.AddField(QString::fromLatin1(nome), ftFloat);
    linha.AddField(QStringLiteral("docprovisionado"), ftString, 1);
    linha.Open();
    // pago to multa describe the row before the call, the esperado fields the row after it. The
    // fee has no expected field because the calculation must leave it alone; it is compared with
    // its own input.
    struct Caso
    {
        const char *nome;
        TRegraBaixa regra;
        const char *provisionado;
        const char *coluna;
        double pago, desconto, juros, multa;
        double esperadoPago, esperadoDesconto, esperadoJuros;
    };
    const auto T = TRegraBaixa::Titulos;
    const auto N = TRegraBaixa::Navegador;
    // When valor_pag was left, its difference to docv decides. Under Titulos, 90 gives a discount
    // of 10, or none where docprovisionado is "S"; 100 clears discount and interest; 107.5 gives
    // interest of 7.5, and the fee takes no part. Under Navegador, 100 keeps the typed 3 and 4,
    // and 95 gives a discount of 5 even with "S". In the cases below 100 the interest goes to
    // zero.
    for (const Caso &c : {
             Caso{"abaixo, provisão", T, "S", "valor_pag", 90, 3, 4, 2, 90, 0, 0},
             Caso{"abaixo", T, "N", "valor_pag", 90, 3, 4, 2, 90, 10, 0},
             Caso{"abaixo, sem marca", T, "", "valor_pag", 90, 3, 4, 2, 90, 10, 0},
             Caso{"igual", T, "N", "valor_pag", 100, 3, 4, 2, 100, 0, 0},
             Caso{"acima", T, "S", "valor_pag", 107.5, 3, 4, 2, 107.5, 0, 7.5},
             Caso{"desconto", T, "N", "docdescb", 0, 5, 4, 2, 101, 5, 4},
             Caso{"multa", T, "N", "docmultab", 0, 0, 0, 2.5, 102.5, 0, 0},
             Caso{"navegador, igual", N, "", "valor_pag", 100, 3, 4, 0, 100, 3, 4},
             Caso{"navegador, abaixo", N, "S", "valor_pag", 95, 3, 4, 0, 95, 5, 0},
             Caso{"navegador, multa ignorada", N, "", "docjurosb", 0, 1, 6, 9, 105, 1, 6},
         }) {
        SCOPED_TRACE(c.nome);
        linha.Append();
        linha.FieldByName(QStringLiteral("docv")).SetAsFloat(100);
        linha.FieldByName(QStringLiteral("valor_pag")).SetAsFloat(c.pago);
        linha.FieldByName(QStringLiteral("docdescb")).SetAsFloat(c.desconto);
        linha.FieldByName(QStringLiteral("docjurosb")).SetAsFloat(c.juros);
        linha.FieldByName(QStringLiteral("docmultab")).SetAsFloat(c.multa);
        linha.FieldByName(QStringLiteral("docprovisionado"))
            .SetAsString(QString::fromLatin1(c.provisionado));
        RecalculaValoresBaixa(linha, QString::fromLatin1(c.coluna), c.regra, false);
        EXPECT_DOUBLE_EQ(linha.FieldByName(QStringLiteral("valor_pag")).AsFloat(), c.esperadoPago);
        EXPECT_DOUBLE_EQ(linha.FieldByName(QStringLiteral("docdescb")).AsFloat(),
                         c.esperadoDesconto);
        EXPECT_DOUBLE_EQ(linha.FieldByName(QStringLiteral("docjurosb")).AsFloat(), c.esperadoJuros);
        EXPECT_DOUBLE_EQ(linha.FieldByName(QStringLiteral("docmultab")).AsFloat(), c.multa);
        linha.Post();
    }
}

// F9 writes the typed value into the current column of every ticked row (each recalculated);
// the unticked row keeps its own.
TEST_F(FormBaiRCTest, MesmoValorNosMarcados)
{
    const QDate dia(2026, 5, 10);
    const int a = Doc("CRC", 100, dia);
    const int b = Doc("CRC", 60, dia);
    const int c = Doc("CRC", 70, dia);
    TFormBaiRC *f = Tela();
    f->SelecionaDocumentos();
    TQuery *q = f->QueryDoc;
    for (int doc : {a, b}) {
        VaiPara(q, doc);
        f->DBGrid1DblClick(f->DBGrid1);
    }
    f->DBGrid1->SetSelectedField(&q->FieldByName(QStringLiteral("valor_pag")));
    dialogs.AnswerInput(QStringLiteral("50,00"));
    f->GradeDoc->AtribuiMesmoValor();
    EXPECT_EQ(dialogs.Records().last().Caption, QStringLiteral("Mesmo valor"));
    EXPECT_EQ(dialogs.Records().last().Text, QStringLiteral("Atribuir para Valor Pag o Valor: "));
    VaiPara(q, a);
    // One value gives two results: 100 paid with 50 leaves a discount of 50, and 60 paid with 50
    // leaves one of 10. The total of the ticked rows is then 50 + 50 = 100.
    EXPECT_DOUBLE_EQ(Campo(q, "valor_pag"), 50);
    EXPECT_DOUBLE_EQ(Campo(q, "docdescb"), 50);
    VaiPara(q, b);
    EXPECT_DOUBLE_EQ(Campo(q, "valor_pag"), 50);
    EXPECT_DOUBLE_EQ(Campo(q, "docdescb"), 10);
    VaiPara(q, c);
    EXPECT_DOUBLE_EQ(Campo(q, "valor_pag"), 70);
    EXPECT_DOUBLE_EQ(f->TotalPagoMarcados(), 100);
    EXPECT_EQ(f->StatusBar1->Panels()[1].Text(), QString());
}

// "&Gravar" settles the ticked rows and the vouchers of their payroll in one transaction, the
// vouchers without cash, and says what it settled; the list is selected again.
TEST_F(FormBaiRCTest, GravarComValesDaFolha)
{
    const QDate dia(2026, 5, 10);
    const int titulo = Doc("CRC", 100, dia);
    const int outro = Doc("CRC", 40, dia);
    const int vale = Doc("CRV", 30, dia);
    const int valeOutraFolha = Doc("CRV", 20, dia);
    // Titles of payroll 77 (the ticked document and the voucher) and of payroll 78.
    ExecutaSQL(QStringLiteral("insert into folha (folhacod, folhades, folhames, folhaano) values "
                              "(77, 'FOLHA 77', 4, 2026), (78, 'FOLHA 78', 5, 2026)"));
    // A document reaches its payroll through three tables: cpr carries the payroll in cprfolhacod,
    // cprpg hangs on cpr, and cde ties that line to the document by cdedoccod. They are written in
    // that order, parents first, and the codes 901 to 903 keep the three chains apart. titulo and
    // vale end up in payroll 77, valeOutraFolha in 78.
    int cpr = 900;
    for (const auto &[doc, folha] : {std::pair{titulo, 77}, {vale, 77}, {valeOutraFolha, 78}}) {
        ++cpr;
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprfolhacod) "
                                  "values (5001, :0, 'CRC', :1)"),
                   VarArrayOf({Variant(cpr), Variant(folha)}));
        ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod) "
                                  "values (5001, :0, 1)"),
                   Variant(cpr));
        ExecutaSQL(QStringLiteral("insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, "
                                  "cdecprpgcod, cdedoccod) values (5001, :0, 1, :1)"),
                   VarArrayOf({Variant(cpr), Variant(doc)}));
    }
    TFormBaiRC *f = Tela();
    f->EditCxCod->SetText(QString::number(CaixaBanco));
    f->SelecionaDocumentos();
    VaiPara(f->QueryDoc, titulo);
    f->DBGrid1DblClick(f->DBGrid1);
    EsperaMensagem(QStringLiteral("Tem certeza que deseja prosseguir com a baixa?"),
                   MENS_CONFIRMACAO, mrYes);
    // The count is 1 and the value 100,00 although the voucher of 30 is settled in the same run:
    // the message reports the ticked row alone.
    EsperaMensagem(
        QStringLiteral("Baixa realizada.\r\nDocumentos baixados: 1\r\nValor pago: 100,00"),
        MENS_INFORMACAO);
    f->tbGravarClick(f->tbGravar);
    // What follows the colon is left out of the comparison. The voucher has "-" where the title
    // has its BRC part, which is how a settlement without cash shows. The voucher of payroll 78
    // and the unticked title stay as they were.
    EXPECT_EQ(Estado(titulo).left(9), QStringLiteral("BA 1 BRC:"));
    EXPECT_EQ(Estado(vale), QStringLiteral("BA 1 -"));
    EXPECT_EQ(Estado(valeOutraFolha), QStringLiteral("LA 0 -"));
    EXPECT_EQ(Estado(outro), QStringLiteral("LA 0 -"));
    EXPECT_EQ(Listados(f), QList<int>{outro});
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_TRUE(f->DBGrid1->isEnabled());
}

// What stops "&Gravar": No to the question, no register, a closed register (nothing written),
// a document settled by another workstation after the list was read (refused by its number,
// nothing of the run written).
TEST_F(FormBaiRCTest, GravarRecusas)
{
    // Ticking now suggests the due date as payment date, 10 and 20 March, so the two rows fall on
    // either side of the register's closing date, the 15th.
    ExecutaSQL(QStringLiteral("update conf set conf_sug_dtpag_venc_receber = 'S' where "
                              "confempparcod = 5001"));
    const int primeiro = Doc("CRC", 100, QDate(2026, 3, 10));
    const int segundo = Doc("CRC", 40, QDate(2026, 3, 20));
    TFormBaiRC *f = Tela();
    f->SelecionaDocumentos();
    // The title's caption carries the state of the tick-all switch. Setting it to a blank makes
    // the click tick the rows whatever the previous run left; without that, the click could untick
    // them.
    const auto marcaTodos = [f] {
        f->DBGrid1->Columns().Items(0)->Title().SetCaption(QStringLiteral(" "));
        f->DBGrid1TitleClick(f->DBGrid1->Columns().Items(0));
    };
    marcaTodos();
    EsperaMensagem(QStringLiteral("Tem certeza que deseja prosseguir com a baixa?"),
                   MENS_CONFIRMACAO, mrNo);
    f->tbGravarClick(f->tbGravar);
    EsperaMensagem(QStringLiteral("Tem certeza que deseja prosseguir com a baixa?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Informe o Caixa."));
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(f->QuantidadeMarcados(), 2); // nothing tried: the ticks stay

    // Register 7401 is closed up to 15/03/2026: the first document's payment date is refused.
    f->EditCxCod->SetText(QString::number(CaixaLoja));
    EsperaMensagem(QStringLiteral("Tem certeza que deseja prosseguir com a baixa?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Caixa fechado para a Data : 10/03/2026"));
    f->tbGravarClick(f->tbGravar);
    // The second document, paid on the 20th, would pass on its own. It stays LA because the run is
    // written as a whole or not at all.
    EXPECT_EQ(Estado(primeiro), QStringLiteral("LA 0 -"));
    EXPECT_EQ(Estado(segundo), QStringLiteral("LA 0 -"));

    // Another workstation settles the second document meanwhile.
    f->EditCxCod->SetText(QString::number(CaixaBanco));
    marcaTodos();
    TQuery outra(&TestDatabase::OutraEstacao());
    outra.SQL().SetText(QStringLiteral("update doc set docsta = 'BA' where doccod = ") +
                        QString::number(segundo));
    outra.ExecSQL();
    EsperaMensagem(QStringLiteral("Tem certeza que deseja prosseguir com a baixa?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("O Documento: N%1 já foi baixado anteriormente").arg(segundo));
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(Estado(primeiro), QStringLiteral("LA 0 -"));
    EXPECT_FALSE(dbvux().InTransaction());
    // After this refusal the list has been selected again, so the document settled elsewhere is
    // gone from it and the other can be ticked anew.
    EXPECT_EQ(Listados(f), QList<int>{primeiro});
}

// The user's register is filled in; only the support login or the mode's special privilege may
// change it; the privilege test alone never exempts the support login.
TEST_F(FormBaiRCTest, CaixaDoUsuarioEPrivilegio)
{
    // The register in funcxcod fills the box when the screen opens. Without the privilege, both
    // the box and its search button are then locked.
    ExecutaSQL(QStringLiteral("insert into fun (funparcod, funcxcod) values (5401, 7402)"));
    TFormBaiRC *f = Tela();
    EXPECT_EQ(f->EditCxCod->Text(), QStringLiteral("7402"));
    EXPECT_EQ(f->EditCxDes->Text(), QStringLiteral("BANCO"));
    EXPECT_TRUE(f->EditCxCod->ReadOnly());
    EXPECT_FALSE(f->bbCx->isEnabled());
    EXPECT_EQ(f->StatusBar1->Panels()[0].Text(),
              QStringLiteral("[F9] Atribuir mesmo valor para o campo"));
    // An open screen would be returned as it is, so it is deleted to let a new one read the rights
    // added below.
    delete f;

    // The payables' privilege frees the payables' screen only.
    ExecutaSQL(QStringLiteral("insert into privesp values (5401, :0)"),
               Variant(PrivSelecionarCaixaBaixaPagar));
    EXPECT_TRUE(Tela()->EditCxCod->ReadOnly());
    TFormBaiRC *pagar = Tela(QStringLiteral("PAGAR"));
    EXPECT_FALSE(pagar->EditCxCod->ReadOnly());
    EXPECT_TRUE(pagar->bbCx->isEnabled());
    delete FormBaiRCReceber.data();
    delete pagar;

    Sessao.Login = LoginSuporte;
    // The two checks belong together: the function answers no for the support login, yet the
    // screen is free. The exemption is therefore made outside the function, and a caller that
    // wants it must test the login as well.
    EXPECT_FALSE(PossuiPrivilegioEspecial(PrivSelecionarCaixaBaixaReceber));
    EXPECT_FALSE(Tela()->EditCxCod->ReadOnly());
}

// The settled page: filters, the receipt of the ticked documents through the print manager,
// the search by column, and "Estornar" while the reversal screen is not built.
TEST_F(FormBaiRCTest, DocumentosBaixadosReciboEEstorno)
{
    const QDate dia(2026, 5, 10);
    // Fixed codes make the receipt's parameter predictable. 12 and 15 are the expected rows; 16 is
    // still open and 17 is a payable, so neither may appear.
    Doc("CRC", 10, dia, TipoLancaCaixa, "BA", 12);
    Doc("CRC", 20, dia, TipoLancaCaixa, "BA", 15);
    Doc("CRC", 30, dia, TipoLancaCaixa, "LA", 16);
    Doc("CPF", 40, dia, TipoLancaCaixa, "BA", 17);
    QStringList pedidos;
    // Takes the place of printing: it notes operation and parameters as one text and reports
    // success. It refers to the local list, so it must not stay registered after the test.
    RegistrarGerenciadorImpressao([&pedidos](const QString &operacao, const QString &parametros) {
        pedidos << operacao + u'|' + parametros;
        return true;
    });
    TFormBaiRC *f = Tela();
    f->PageControl1->SetActivePage(f->TabSheetBaixados);
    f->CBQDataQui->SetChecked(true);
    f->CheckCrescente->SetChecked(true);
    f->ToolButton3Click(f->ToolButton3);
    TQuery *q = f->QueryDocQui;
    ASSERT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->FieldByName(QStringLiteral("doccod")).AsInteger(), 12);

    // With nothing ticked, the print button shows this message and sends nothing. The comparison
    // below, made after the second click, expects exactly one request and so covers this first
    // click too.
    EsperaMensagem(QStringLiteral("Selecione pelo menos um documento."), MENS_INFORMACAO);
    f->bbImprTitCobClick(f->bbImprTitCob);
    f->DBGrid2TitleClick(f->DBGrid2->Columns().Items(0));
    f->bbImprTitCobClick(f->bbImprTitCob);
    // The parameter is the ticked codes joined by commas, with a 0 at the end. Once 15 is unticked
    // it shrinks to "12,0".
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("RECIBO_CRECEB|P_DOCCOD=12,15,0")});
    VaiPara(q, 15);
    f->DBGrid2DblClick(f->DBGrid2);
    f->bbImprTitCobClick(f->bbImprTitCob);
    EXPECT_EQ(pedidos.last(), QStringLiteral("RECIBO_CRECEB|P_DOCCOD=12,0"));

    // The search opens from the title of column 16 and asks for its text first, so the answer is
    // queued before the click. The input box is the last but one record, because the "not found"
    // message came after it.
    dialogs.AnswerInput(QStringLiteral("n99"));
    EsperaMensagem(QStringLiteral("Documento não encontrado."), MENS_INFORMACAO);
    f->DBGrid2TitleClick(f->DBGrid2->Columns().Items(16));
    EXPECT_EQ(dialogs.Records().at(dialogs.Records().size() - 2).Caption,
              QStringLiteral("Busca de Documentos"));

    f->EditValorQui->SetText(QStringLiteral("20"));
    f->ToolButton3Click(f->ToolButton3);
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("doccod")).AsInteger(), 15);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("montante")).AsFloat(), 20);

    EsperaMensagem(MensagemTelaIndisponivel, MENS_INFORMACAO);
    f->bbEstornarClick(f->bbEstornar);
}

// The menu items open one screen per mode; the title screens' hand-over presets the filters
// and selects; Esc asks only with rows.
TEST_F(FormBaiRCTest, AberturaPeloMenuEPreajuste)
{
    const int doc = Doc("CRC", 10, QDate(2026, 5, 10));
    ExecutaSQL(QStringLiteral("update doc set doc_notafiscal = '98765' where doccod = :0"),
               Variant(doc));
    // Same client and same date as the first document, but with the invoice 4455 that Doc writes,
    // so only the invoice filter can leave it out.
    Doc("CRC", 20, QDate(2026, 5, 10));
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formbairec")));
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formbaipag")));
    ASSERT_TRUE(FormBaiRCReceber && FormBaiRCPagar);
    EXPECT_EQ(FormBaiRCReceber->TipoConta, QStringLiteral("RECEBER"));
    EXPECT_EQ(FormBaiRCPagar->TipoConta, QStringLiteral("PAGAR"));
    TFormBaiRC *antes = FormBaiRCReceber;
    EXPECT_EQ(AbreBaixaTitulos(QStringLiteral("RECEBER")), antes);

    TFormBaiRC *f = AbreBaixaTitulosPreajustada(QStringLiteral("RECEBER"), ClienteBaixa,
                                                QStringLiteral("98765"), QDate(2026, 5, 10));
    // The preset date is compared with the entry date. It finds the document because Doc stores
    // one day as both entry and due date. The list is already filled here: the hand-over runs the
    // selection itself.
    EXPECT_EQ(f->ComboData->Text(), QStringLiteral("Dt. Lançamento"));
    EXPECT_EQ(Listados(f), QList<int>{doc});

    int esc = VK_ESCAPE;
    EsperaMensagem(QStringLiteral("Deseja realmente desistir da operação?"), MENS_CONFIRMACAO,
                   mrNo);
    f->FormKeyDown(f, esc, {});
    EXPECT_TRUE(f->isVisible());
}

// The browser's window: loaded with three codes it shows the count and sums; with the interest
// flag the value columns are read-only; "Baixar" settles in TDMDoc's transaction, sets Baixou
// and closes; a refusal keeps it open.
TEST_F(FormBaiRCTest, JanelaDoNavegador)
{
    const QDate hoje = DataHoraServidor().date();
    // The three add up to 100 + 50 + 25.50 = 175.50. The fourth document, of 999, is not among the
    // codes given to the window, so it would show at once in the count and the sums.
    const int a = Doc("CRC", 100, hoje.addDays(-10));
    const int b = Doc("CRC", 50, hoje);
    const int c = Doc("CRO", 25.5, hoje.addDays(3));
    Doc("CRC", 999, hoje);
    auto *janela = CreateForm<TFormBaixaCReceb>();
    janela->CarregaDocumentos(QStringLiteral("%1,%2,%3").arg(a).arg(b).arg(c));
    janela->Show();
    EXPECT_EQ(janela->QueryDoc->RecordCount(), 3);
    EXPECT_EQ(janela->StatusLanc->Panels()[1].Text(), QStringLiteral("3"));
    EXPECT_EQ(janela->StatusLanc->Panels()[3].Text(), QStringLiteral("175,50"));
    EXPECT_EQ(janela->StatusLanc->Panels()[5].Text(), QStringLiteral("175,50"));
    // Finds a column by its field name, so the checks do not depend on the order of the columns;
    // null means there is none. The cast gives both returns the type TColumn *, which the deduced
    // return type of a lambda needs.
    const auto coluna = [](TFormBaixaCReceb *f, const char *campo) {
        for (int i = 0; i < f->DBGrid1->Columns().Count(); ++i)
            if (f->DBGrid1->Columns().Items(i)->FieldName() == QLatin1String(campo))
                return f->DBGrid1->Columns().Items(i);
        return static_cast<TColumn *>(nullptr);
    };
    EXPECT_FALSE(coluna(janela, "valor_pag")->ReadOnly());

    // No register: nothing settled, still open.
    janela->EditCxCod->SetText(QString());
    EsperaMensagem(QStringLiteral("Informe o Caixa."));
    janela->bbBaixarClick(janela->bbBaixar);
    EXPECT_FALSE(janela->Baixou);
    // A document settled elsewhere meanwhile: refused, nothing written.
    ExecutaSQL(QStringLiteral("update doc set docsta = 'BA' where doccod = :0"), Variant(c));
    janela->EditCxCod->SetText(QString::number(CaixaBanco));
    EsperaMensagem(QStringLiteral("já foi baixado anteriormente"));
    janela->bbBaixarClick(janela->bbBaixar);
    EXPECT_FALSE(janela->Baixou);
    EXPECT_TRUE(janela->isVisible());
    // The first document could be settled by itself; it stays LA because the refusal of the third
    // undoes the run.
    EXPECT_EQ(Estado(a), QStringLiteral("LA 0 -"));
    ExecutaSQL(QStringLiteral("update doc set docsta = 'LA' where doccod = :0"), Variant(c));

    EsperaMensagem(QStringLiteral("Baixa realizada com Sucesso."), MENS_INFORMACAO);
    janela->bbBaixarClick(janela->bbBaixar);
    EXPECT_TRUE(janela->Baixou);
    EXPECT_FALSE(janela->isVisible());
    for (int doc : {a, b, c})
        EXPECT_EQ(Estado(doc).left(9), QStringLiteral("BA 1 BRC:"));
    // The window has closed itself, but its members are still read above, so pending releases are
    // processed only here. Do not use janela after this line.
    ProcessaLiberacoes();

    // With the interest flag: the charges up to today, and the value columns cannot be typed.
    ExecutaSQL(QStringLiteral("update conf set conf_sug_valor_juros = 'S' where confempparcod = "
                              "5001"));
    const int atrasado = Doc("CRC", 100, hoje.addDays(-10));
    auto *juros = CreateForm<TFormBaixaCReceb>();
    juros->CarregaDocumentos(QString::number(atrasado));
    // This window holds interest and fee together in docjurosb: 1.00 for 10 days plus 2.00 gives
    // 3.00, where TFormBaiRC keeps the 2.00 apart in docmultab.
    EXPECT_DOUBLE_EQ(juros->QueryDoc->FieldByName(QStringLiteral("docjurosb")).AsFloat(), 3.0);
    EXPECT_DOUBLE_EQ(juros->QueryDoc->FieldByName(QStringLiteral("valor_pag")).AsFloat(), 103.0);
    for (const char *campo : {"docdescb", "docjurosb", "valor_pag"}) {
        EXPECT_TRUE(coluna(juros, campo)->ReadOnly()) << campo;
        EXPECT_EQ(coluna(juros, campo)->Color(), clInfoBk) << campo;
    }
    EXPECT_FALSE(coluna(juros, "docdpag")->ReadOnly());
    // Changing the payment date still asks the server: 5 days late, 0,50 + 2,00.
    TQuery *q = juros->QueryDoc;
    juros->DBGrid1->SetSelectedField(&q->FieldByName(QStringLiteral("docdpag")));
    q->Edit();
    q->FieldByName(QStringLiteral("docdpag")).SetAsDateTime(QDateTime(hoje.addDays(-5), QTime()));
    juros->DBGrid1->SetSelectedField(&q->FieldByName(QStringLiteral("docbancod")));
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("docjurosb")).AsFloat(), 2.5);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("valor_pag")).AsFloat(), 102.5);
    delete juros;
}

// Pictures of both screens with rows ticked, for the reviewers (in the build folder).
TEST_F(FormBaiRCTest, Imagens)
{
    ExecutaSQL(QStringLiteral("update conf set conf_sug_valor_juros = 'S' where confempparcod = "
                              "5001"));
    const QDate hoje = DataHoraServidor().date();
    QStringList codigos;
    // Rows with varied looks: due dates four days apart from 12 days ago to 8 days ahead, values
    // from 100 to 150, and the fourth, due today, on type 8403.
    for (int i = 0; i < 6; ++i)
        codigos << QString::number(Doc(i % 2 ? "CRO" : "CRC", 100 + 10 * i,
                                       hoje.addDays(i * 4 - 12), i == 3 ? 8403 : TipoLancaCaixa));
    // Two other statuses for the picture: AN on the second document and DR on the fifth. The fifth
    // is ticked below, so a document in DR must still be listed for settlement.
    ExecutaSQL(QStringLiteral("update doc set docsta = 'AN' where doccod = :0"),
               Variant(codigos.at(1).toInt()));
    ExecutaSQL(QStringLiteral("update doc set docsta = 'DR' where doccod = :0"),
               Variant(codigos.at(4).toInt()));
    TFormBaiRC *f = Tela();
    f->EditCxCod->SetText(QString::number(CaixaBanco));
    f->SelecionaDocumentos();
    for (int i : {0, 2, 4}) {
        VaiPara(f->QueryDoc, codigos.at(i).toInt());
        f->DBGrid1DblClick(f->DBGrid1);
    }
    f->resize(1200, 700);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormBaiRC.png")).isEmpty());
    auto *janela = CreateForm<TFormBaixaCReceb>();
    janela->CarregaDocumentos(codigos.join(u','));
    janela->Show();
    janela->resize(1100, 500);
    EXPECT_FALSE(SalvaImagem(*janela, QStringLiteral("FormBaixaCReceb.png")).isEmpty());
    delete janela;
}
