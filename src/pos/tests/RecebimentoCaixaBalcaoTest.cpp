#include "../../invoicing/nfe/tests/NFeTestSupport.h"
#include "CaixaBalcaoTestSupport.h"

#include "finance/receivables/RegistroFinanceiro.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "pos/FisCMC7.h"
#include "pos/FormCaixaBalcaoRecebDetTEF.h"
#include "pos/FormCaixaBalcaoRecebTEF.h"
#include "pos/FormCaixaBalcaoTEF.h"
#include "testsupport/PastaProgramaTeste.h"
#include "testsupport/TestServers.h"

#include <QColor>
#include <QElapsedTimer>
#include <QTextBrowser>

#include <memory>

namespace caixa_balcao_teste {
namespace recebimento {
namespace {

constexpr int Caixa = 7501;
constexpr int PlanoUmaParcela = 7291; // one instalment in 30 days, offered to no client
constexpr int Dinheiro = 7261;        // settles the document
constexpr int Cartao = 7262;          // "CCR"
constexpr int Cheque = 7263;          // "CH"

// The counter receipt: the three fixed operations of its billing buttons (211 draft "G", 213
// "NF", 214 "CF", all owed by the client), a plan of one instalment, cash, card and cheque
// collection types, the user's cash register and three banks.
class RecebimentoCaixaBalcaoTest : public CaixaBalcaoTest
{
protected:
    void SetUp() override
    {
        CaixaBalcaoTest::SetUp();
        RegistrarServicosContasReceber();
        TFormCaixaBalcaoRecebTEF::EsperaModuloNFeMs = 0;
        for (const auto &[codigo, especie] :
             {std::pair{TFormCaixaBalcaoRecebTEF::OperacaoNF, "G"},
              std::pair{TFormCaixaBalcaoRecebTEF::OperacaoNFe, "NF"},
              std::pair{TFormCaixaBalcaoRecebTEF::OperacaoCupom, "CF"}}) {
            Operacao(codigo, "S", "GC",
                     (QStringLiteral("opnfcpr = 'S', opnfsit = 'A', opnfesp = '") +
                      QString::fromLatin1(especie) + QLatin1Char('\''))
                         .toLatin1()
                         .constData());
            Sequencia(codigo, 100);
        }
        for (const char *sql : {
                 "insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgcol, plpgpzmedio) values "
                 "(7291, 'UMA PARCELA', '30', 1, 900) on conflict (plpgcod) do nothing",
                 "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9201, "
                 "'EFETIVACAO', 'EF') on conflict do nothing",
                 "insert into tc (tccod, tcdes, tcbaidoc, tccancdoc, tclancx, tctdoc) values "
                 "(7261, 'DINHEIRO', 'S', 'N', 'N', 'DI'), (7262, 'CARTAO CREDITO', 'N', 'N', "
                 "'N', 'CCR'), (7263, 'CHEQUE', 'N', 'N', 'N', 'CH') on conflict (tccod) do "
                 "update set tcdes = excluded.tcdes, tctdoc = excluded.tctdoc",
                 "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (7501, 7001, "
                 "'CAIXA BALCAO', 'A') on conflict do nothing",
                 "delete from cxf where cxfcxcod = 7501",
                 // The instalments wait for the cashier.
                 "update conf set confefetivarauto = 'N' where confempparcod = 7001",
                 "insert into fun (funparcod, funcxcod) values (7003, 7501) on conflict "
                 "(funparcod) do update set funcxcod = 7501",
                 "insert into ban (bancod, bandes) values (1, 'BANCO'), (237, "
                 "'BRADESCO'), (341, 'ITAU') on conflict do nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
        // The titles' account and cost centre, which the documents take.
        const auto registro = [](const char *existente, const char *novo) {
            const int codigo = Inteiro(QString::fromLatin1(existente));
            return codigo > 0 ? codigo : Inteiro(QString::fromLatin1(novo));
        };
        const int conta =
            registro("select coalesce(max(conta_id), 0) from conta where conta_codigo = '3.01'",
                     "insert into conta (conta_codigo, conta_descricao, conta_tipo) values "
                     "('3.01', 'VENDAS', 'E') returning conta_id");
        const int centro =
            registro("select coalesce(max(cc_id), 0) from centro_custo where cc_codigo = '1.1'",
                     "insert into centro_custo (cc_codigo, cc_descricao, cc_nivel) values "
                     "('1.1', 'LOJA', 3) returning cc_id");
        ExecutaSQL(QStringLiteral("update opnf set opnf_conta_id = :0, opnf_cc_id = :1 where "
                                  "opnfcod in (211, 213, 214)"),
                   VarArrayOf({conta, centro}));
    }

    void TearDown() override
    {
        if (recebimento) {
            recebimento->Close();
            ProcessaLiberacoes();
            delete recebimento.data();
        }
        if (FormCaixaBalcaoTEF) {
            FormCaixaBalcaoTEF->Close();
            ProcessaLiberacoes();
            delete FormCaixaBalcaoTEF.data();
        }
        CaixaBalcaoTest::TearDown();
    }

    // A counter order of `valor` in one instalment, charged in cash.
    int PedidoUmaParcela(int pvcod, double valor = 100)
    {
        PedidoBalcao(pvcod, {{10, emb10[0], 1, valor, valor}});
        ExecutaSQL(QStringLiteral("update pv set pvplpgcod = :0, pvtccod = :1 where pvcod = :2"),
                   VarArrayOf({PlanoUmaParcela, Dinheiro, pvcod}));
        return pvcod;
    }

    // The receipt of the order as the list hands it over, shown and active.
    TFormCaixaBalcaoRecebTEF &Recebimento(int pvcod)
    {
        TPedidoRecebimentoBalcao pedido;
        pedido.Pedido = pvcod;
        pedido.Empresa = Empresa;
        pedido.AtualizarLista = [this] { ++listaAtualizada; };
        recebimento = CreateForm<TFormCaixaBalcaoRecebTEF>(pedido);
        MostraAtivo(*recebimento);
        return *recebimento;
    }

    // "1-&NF" answered yes: the invoice made, "Recebimento" shown.
    TFormCaixaBalcaoRecebTEF &RecebimentoFaturado(int pvcod)
    {
        TFormCaixaBalcaoRecebTEF &tela = Recebimento(pvcod);
        RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja realizar o faturamento?"),
                         mrYes);
        tela.bbNF->Click();
        EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabRecebimento);
        return tela;
    }

    // A payment typed in the entry panel and Enter in "Valor".
    static void Paga(TFormCaixaBalcaoRecebTEF &tela, int tipo, const QString &valor)
    {
        tela.EditTCCod->SetText(QString::number(tipo));
        tela.EditDocV->SetText(valor);
        QChar enter(QLatin1Char('\r'));
        tela.EditDocVKeyPress(tela.EditDocV, enter);
    }

    static QString TotaisTexto(TFormCaixaBalcaoRecebTEF &tela)
    {
        return tela.EditTotal->Text() + QLatin1Char('|') + tela.EditTotalPago->Text() +
               QLatin1Char('|') + tela.EditResta->Text() + QLatin1Char('|') +
               tela.EditTroco->Text();
    }

    static int NotaDoPedido(int pvcod)
    {
        return Inteiro(QStringLiteral("select coalesce(max(nfcod), 0) from nf where nfpvcod = :0"),
                       pvcod);
    }

    static int Documentos() { return Inteiro(QStringLiteral("select count(*) from doc")); }

    QPointer<TFormCaixaBalcaoRecebTEF> recebimento;
    int listaAtualizada = 0;
};

// The list holds the company's counter orders waiting for payment, newest first: not another
// company's, not a blocked one, not the channel "FV". An operation chosen in it colours the row
// and is neither written nor kept past the next selection; an empty list's double click opens
// nothing; a double click opens the receipt modally for the row's order and releases it.
TEST_F(RecebimentoCaixaBalcaoTest, ListaDePedidosAReceber)
{
    PedidoUmaParcela(9401);
    PedidoBalcao(9402, {{10, emb10[0], 1, 10, 10}}, "BR");
    PedidoBalcao(9403, {{10, emb10[0], 1, 10, 10}}, "FV");
    PedidoBalcao(9404, {{10, emb10[0], 1, 10, 10}}, "BL", "AA", Empresa, "S");
    PedidoBalcao(9405, {{10, emb10[0], 1, 10, 10}}, "BL", "MP", Empresa2);

    TEscopoAberturaTela escopo(QStringLiteral("formcaixabalcaotef"));
    TFormCaixaBalcaoTEF *lista = MostrarForm(FormCaixaBalcaoTEF);
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->PanelTitulo->Caption(), QStringLiteral("CAIXA BALCÃO TEF [V13.10.19.1]"));
    EXPECT_EQ(lista->GroupPedidos->Caption(), QStringLiteral("Acerto pendente"));
    QList<int> pedidos;
    for (lista->QueryPV->First(); !lista->QueryPV->Eof(); lista->QueryPV->Next())
        pedidos << lista->QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
    EXPECT_EQ(pedidos, (QList<int>{9402, 9401}));
    EXPECT_EQ(lista->DBGridB->Columns().Items(TFormCaixaBalcaoTEF::ColunaOperacao)->FieldName(),
              QStringLiteral("opnfcod"));

    // The operation chosen: the row turns blue for a coupon, the order keeps its operation.
    ASSERT_TRUE(lista->QueryPV->Locate(QStringLiteral("pvcod"), 9401));
    EXPECT_EQ(lista->CorPedido(), clGreen);
    lista->DBGridB->SetSelectedIndex(TFormCaixaBalcaoTEF::ColunaOperacao);
    lista->DBGridBColEnter(lista->DBGridB);
    lista->QueryPV->Edit();
    lista->QueryPV->FieldByName(QStringLiteral("opnfcod"))
        .SetAsInteger(TFormCaixaBalcaoRecebTEF::OperacaoCupom);
    lista->DBGridBColExit(lista->DBGridB);
    lista->QueryPV->CheckBrowseMode();
    EXPECT_EQ(lista->CorPedido(), clBlue);
    SalvaImagem(*lista, QStringLiteral("FormCaixaBalcaoTEF.png"));
    EXPECT_EQ(Inteiro(QStringLiteral("select pvopnfcod from pv where pvcod = 9401")), Venda);
    lista->tbSelecionar->Click();
    ASSERT_TRUE(lista->QueryPV->Locate(QStringLiteral("pvcod"), 9401));
    EXPECT_EQ(lista->QueryPV->FieldByName(QStringLiteral("opnfcod")).AsInteger(), Venda);
    EXPECT_EQ(lista->CorPedido(), clGreen);
    // Rows are neither added nor removed from the grid.
    const int linhas = lista->QueryPV->RecordCount();
    EXPECT_THROW(lista->QueryPV->Append(), EAbort);
    EXPECT_THROW(lista->QueryPV->Delete(), EAbort);
    EXPECT_EQ(lista->QueryPV->RecordCount(), linhas);

    // The receipt for the row's order, modal, released when it returns.
    dialogs.AnswerForm(QStringLiteral("FormCaixaBalcaoRecebTEF"), [](TForm &f) {
        auto &tela = static_cast<TFormCaixaBalcaoRecebTEF &>(f);
        EXPECT_EQ(FormCaixaBalcaoRecebTEF.data(), &tela);
        EXPECT_EQ(tela.EditPvCod->Text(), QStringLiteral("9401"));
        EXPECT_EQ(tela.EditCliente->Text(), QStringLiteral("CLIENTE FAT"));
        return mrCancel;
    });
    lista->DBGridB->OnDblClick(lista->DBGridB);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ProcessaLiberacoes();
    EXPECT_TRUE(FormCaixaBalcaoRecebTEF.isNull());

    // Nothing waiting: a double click opens nothing (the responder fails on any form).
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'FT' where pvempparcod = 7001"));
    lista->tbSelecionar->Click();
    EXPECT_TRUE(lista->QueryPV->IsEmpty());
    lista->DBGridB->OnDblClick(lista->DBGridB);
    EXPECT_TRUE(dialogs.Failures().isEmpty());
}

// "1-&NF" as the cashier does it: the question, the invoice with operation 211, its draft asked
// of the print manager, "Recebimento" with the register and the first instalment proposed.
// Two payments for the one instalment of 100,00: 60,00 proposes 40,00 with the due date, 40,00
// settles: both documents written and linked to the instalment, "Parcelas Efetivadas" with
// them and the four totals, and no page change after it.
TEST_F(RecebimentoCaixaBalcaoTest, FaturaNFERecebeEmDoisPagamentos)
{
    const int pvcod = PedidoUmaParcela(9301);
    TFormCaixaBalcaoRecebTEF &tela = Recebimento(pvcod);
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabFaturamento);
    EXPECT_EQ(tela.EditVendedor->Text(), Texto(QStringLiteral("select parfan from par where "
                                                              "parcod = 7004")));
    SalvaImagem(tela, QStringLiteral("FormCaixaBalcaoRecebTEF-Faturamento.png"));

    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja realizar o faturamento?"),
                     mrYes);
    tela.bbNF->Click();
    const int nota = NotaDoPedido(pvcod);
    ASSERT_GT(nota, 0);
    EXPECT_EQ(Situacao(pvcod), QStringLiteral("FT"));
    EXPECT_EQ(Inteiro(QStringLiteral("select pvopnfcod from pv where pvcod = :0"), pvcod), 211);
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_EQ(impressos[0], qMakePair(QStringLiteral("RASCUNHO_NF"),
                                      QStringLiteral("P_NFCOD=") + QString::number(nota)));
    EXPECT_EQ(tela.EditNFCod->Text(), QString::number(nota));
    EXPECT_EQ(tela.EditOpnf->Text(), QStringLiteral("211"));

    ASSERT_EQ(tela.PageControl1->ActivePage(), tela.TabRecebimento);
    EXPECT_FALSE(tela.bbVoltar->Visible());
    EXPECT_EQ(tela.EditCxCod->Text(), QStringLiteral("7501"));
    EXPECT_EQ(tela.EditCxDes->Text(), QStringLiteral("CAIXA BALCAO"));
    ASSERT_EQ(tela.QueryCprpg->RecordCount(), 1);
    const QDate vencimento =
        tela.QueryCprpg->FieldByName(QStringLiteral("cprpgdvenc")).AsDateTime().date();
    const QString textoVencimento = vencimento.toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(tela.QueryCprpg->FieldByName(QStringLiteral("check")).AsString(),
              QStringLiteral("X"));
    EXPECT_EQ(tela.EditDocDVenc->Text(), textoVencimento);
    EXPECT_EQ(tela.EditTCCod->Text(), QString::number(Dinheiro));
    EXPECT_EQ(tela.EditTCDes->Text(), QStringLiteral("DINHEIRO"));
    EXPECT_EQ(tela.EditDocV->Text(), QStringLiteral("100,00"));
    EXPECT_EQ(tela.LabelTotalParcelas->Caption(), QStringLiteral("100,00"));
    EXPECT_EQ(TotaisTexto(tela), QStringLiteral("100,00|0,00|100,00|0,00"));

    Paga(tela, Dinheiro, QStringLiteral("60,00"));
    EXPECT_TRUE(dialogs.Failures().isEmpty());
    EXPECT_EQ(tela.QueryDoc->RecordCount(), 1);
    EXPECT_EQ(tela.EditDocV->Text(), QStringLiteral("40,00"));
    EXPECT_EQ(tela.EditDocDVenc->Text(), textoVencimento);
    EXPECT_EQ(tela.LabelTotalDocumentos->Caption(), QStringLiteral("60,00"));
    EXPECT_EQ(Documentos(), 0);
    SalvaImagem(tela, QStringLiteral("FormCaixaBalcaoRecebTEF-Recebimento.png"));

    Paga(tela, Dinheiro, tela.EditDocV->Text());
    EXPECT_TRUE(dialogs.Failures().isEmpty());
    EXPECT_EQ(Documentos(), 2);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cde join cpr on cprcod = "
                                     "cdecprpgcprcod and cprempparcod = cdecprpgcprempparcod "
                                     "where cprnfcod = :0"),
                      nota),
              2);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cprpg join cpr on cprcod = "
                                     "cprpgcprcod and cprempparcod = cprpgcprempparcod where "
                                     "cprnfcod = :0 and cprpgsta = 'A'"),
                      nota),
              0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from doc where doc_cx_ef = 7501 and "
                                     "docempparcod = 7001 and doctipo = 'CRC' and "
                                     "docfunparcod = 7003 and docdvenc::date = :0"),
                      vencimento.toString(Qt::ISODate)),
              2);
    ASSERT_EQ(tela.PageControl1->ActivePage(), tela.TabEfetivadas);
    EXPECT_EQ(tela.QueryEfetivadas->RecordCount(), 2);
    EXPECT_EQ(tela.EditTotal2->Text() + QLatin1Char('|') + tela.EditTotalPago2->Text() +
                  QLatin1Char('|') + tela.EditResta2->Text() + QLatin1Char('|') +
                  tela.EditTroco2->Text(),
              QStringLiteral("100,00|100,00|0,00|0,00"));
    SalvaImagem(tela, QStringLiteral("FormCaixaBalcaoRecebTEF-ParcelasEfetivadas.png"));
    EXPECT_FALSE(tela.MudaPagina(tela.TabRecebimento));
    EXPECT_FALSE(tela.bbVoltar->Visible());

    tela.BitBtn9->Click();
    ProcessaLiberacoes();
    EXPECT_TRUE(recebimento.isNull());
    EXPECT_EQ(listaAtualizada, 1);
}

// "No" to the billing question leaves the order as it was: status, operation, no invoice; the
// screen stays on "Faturamento". "2-&NFe" bills with 213 once both questions are answered and
// stops on "Progresso" with the send panel; passing on to "Recebimento" offers "<- Voltar".
TEST_F(RecebimentoCaixaBalcaoTest, PerguntasAntesDeGravarENFe)
{
    const int pvcod = PedidoUmaParcela(9311);
    TFormCaixaBalcaoRecebTEF &tela = Recebimento(pvcod);
    for (TBitBtn *botao : {tela.bbNF, tela.bbNFE}) {
        if (botao == tela.bbNFE)
            RespondeMensagem(dialogs,
                             QStringLiteral("Tem certeza que deseja imprimir Nota Fiscal "
                                            "Eletrônica?"),
                             mrYes);
        RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja realizar o faturamento?"),
                         mrNo);
        botao->Click();
        EXPECT_EQ(Situacao(pvcod), QStringLiteral("MP"));
        EXPECT_EQ(Inteiro(QStringLiteral("select pvopnfcod from pv where pvcod = :0"), pvcod),
                  Venda);
        EXPECT_EQ(NotaDoPedido(pvcod), 0);
        EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabFaturamento);
    }
    EXPECT_TRUE(impressos.isEmpty());

    RespondeMensagem(
        dialogs, QStringLiteral("Tem certeza que deseja imprimir Nota Fiscal Eletrônica?"), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja realizar o faturamento?"),
                     mrYes);
    // Without a certificate the module's text is shown, nothing is generated and the billed
    // invoice waits on "Progresso" with the send panel.
    RespondeMensagemContendo(dialogs, QStringLiteral("Configuração da NF-e incompleta"), mrOk);
    tela.bbNFE->Click();
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nfe where nfenfcod = :0 and "
                                     "coalesce(nfechave, '') <> ''"),
                      NotaDoPedido(pvcod)),
              0);
    EXPECT_GT(NotaDoPedido(pvcod), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select pvopnfcod from pv where pvcod = :0"), pvcod), 213);
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabProgresso);
    EXPECT_TRUE(tela.PainelEnvioNFeVisivel());
    SalvaImagem(tela, QStringLiteral("FormCaixaBalcaoRecebTEF-Progresso.png"));

    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja pular essa etapa?"),
                             mrYes);
    tela.bbNFEProximo->Click();
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabRecebimento);
    EXPECT_TRUE(tela.bbVoltar->Visible());
    EXPECT_EQ(tela.EditDocV->Text(), QStringLiteral("100,00"));
    tela.bbVoltar->Click();
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabProgresso);
    EXPECT_TRUE(dialogs.Failures().isEmpty());
}

// The entry's four refusals, in their order, each leaving nothing entered.
TEST_F(RecebimentoCaixaBalcaoTest, ValidacaoDaCobranca)
{
    TFormCaixaBalcaoRecebTEF &tela = RecebimentoFaturado(PedidoUmaParcela(9321));
    struct Caso
    {
        const char *caixa, *tipo, *vencimento, *valor, *mensagem;
    };
    const Caso casos[] = {
        {"", "7261", "01/04/2024", "10,00", "Informe o Caixa."},
        {"7501", "", "01/04/2024", "10,00", "Informe o Tipo de Cobrança."},
        {"7501", "7261", "", "10,00", "Informe a Data de Vencimento da Cobrança."},
        {"7501", "7261", "01/04/2024", "", "O valor da parcela deve ser maior que zero."},
        {"7501", "7261", "01/04/2024", "0,00", "O valor da parcela deve ser maior que zero."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensagem);
        tela.EditCxCod->SetText(QString::fromLatin1(c.caixa));
        tela.EditTCCod->SetText(QString::fromLatin1(c.tipo));
        tela.EditDocDVenc->SetText(QString::fromLatin1(c.vencimento));
        tela.EditDocV->SetText(QString::fromLatin1(c.valor));
        RespondeMensagem(dialogs, QString::fromUtf8(c.mensagem), mrOk);
        EXPECT_FALSE(tela.ValidaCobranca());
        EXPECT_EQ(tela.QueryDoc->RecordCount(), 0);
    }
    EXPECT_EQ(tela.EditDocV->Text(), QStringLiteral("0"));
    EXPECT_TRUE(dialogs.Failures().isEmpty());
}

// A value with thousands is read back as typed: 1.234,56 proposed and settled in one payment.
TEST_F(RecebimentoCaixaBalcaoTest, ValorComMilhar)
{
    const int pvcod = PedidoUmaParcela(9331, 1234.56);
    TFormCaixaBalcaoRecebTEF &tela = RecebimentoFaturado(pvcod);
    EXPECT_EQ(tela.EditDocV->Text(), QStringLiteral("1.234,56"));
    Paga(tela, Dinheiro, tela.EditDocV->Text());
    EXPECT_TRUE(dialogs.Failures().isEmpty());
    EXPECT_NEAR(RetornaValorSQL(QStringLiteral("select sum(docv) from doc")).AsFloat(), 1234.56,
                0.001);
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabEfetivadas);
    EXPECT_EQ(tela.EditTotalPago2->Text(), QStringLiteral("1.234,56"));
}

// Removing documents: a card document is refused; a cash one, confirmed, proposes its value
// again. A settlement the service refuses (120,00 for 100,00, or the instalment settled by
// another cashier meanwhile) removes the document just entered, shows the service's text and
// writes nothing; the list is usable for the next payment.
TEST_F(RecebimentoCaixaBalcaoTest, RemocaoEFalhaDaEfetivacao)
{
    const int pvcod = PedidoUmaParcela(9341);
    TFormCaixaBalcaoRecebTEF &tela = RecebimentoFaturado(pvcod);
    Paga(tela, Cartao, QStringLiteral("30,00"));
    Paga(tela, Dinheiro, QStringLiteral("20,00"));
    EXPECT_EQ(tela.EditDocV->Text(), QStringLiteral("50,00"));
    ASSERT_EQ(tela.QueryDoc->RecordCount(), 2);

    tela.QueryDoc->First();
    EXPECT_EQ(tela.QueryDoc->FieldByName(QStringLiteral("tctdoc")).AsString(),
              QStringLiteral("CCR"));
    RespondeMensagem(dialogs, QStringLiteral("Não é possível excluir um documento pago com TEF."),
                     mrOk);
    tela.DBGridDoc->OnDblClick(tela.DBGridDoc);
    EXPECT_EQ(tela.QueryDoc->RecordCount(), 2);
    tela.QueryDoc->Last();
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja excluir esse documento?"),
                     mrYes);
    tela.DBGridDoc->OnDblClick(tela.DBGridDoc);
    EXPECT_EQ(tela.QueryDoc->RecordCount(), 1);
    EXPECT_EQ(tela.EditDocV->Text(), QStringLiteral("70,00"));
    EXPECT_EQ(tela.LabelTotalDocumentos->Caption(), QStringLiteral("30,00"));
    tela.QueryDoc->First();
    RespondeMensagem(dialogs, QStringLiteral("Não é possível excluir um documento pago com TEF."),
                     mrOk);
    tela.DBGridDoc->OnDblClick(tela.DBGridDoc);

    // Overpaid: the service's sum check.
    RespondeMensagemContendo(dialogs,
                             QStringLiteral("Soma total das parcelas não confere com a soma "
                                            "total dos documentos."));
    Paga(tela, Dinheiro, QStringLiteral("90,00"));
    EXPECT_EQ(tela.QueryDoc->RecordCount(), 1);
    EXPECT_EQ(tela.EditDocV->Text(), QStringLiteral("70,00"));
    EXPECT_EQ(Documentos(), 0);

    // Settled by another cashier meanwhile: the instalment lock's text.
    const int conta = Inteiro(QStringLiteral("select cprcod from cpr join nf on nfcod = cprnfcod "
                                             "where nfpvcod = :0"),
                              pvcod);
    ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'E' where cprpgcprcod = :0"), conta);
    RespondeMensagemContendo(dialogs, QStringLiteral("A parcela 1 da conta ") +
                                          QString::number(conta) +
                                          QStringLiteral(" já foi efetivada."));
    Paga(tela, Dinheiro, QStringLiteral("70,00"));
    EXPECT_EQ(tela.QueryDoc->RecordCount(), 1);
    EXPECT_EQ(Documentos(), 0);
    EXPECT_NE(tela.QueryDoc->State(), dsInsert);

    // A due date that is no date: the list is left as it was.
    tela.EditTCCod->SetText(QString::number(Dinheiro));
    tela.EditDocDVenc->SetText(QStringLiteral("31/02/2024"));
    RespondeMensagemContendo(dialogs, QStringLiteral("Data inválida"));
    tela.EditDocV->SetText(QStringLiteral("10,00"));
    QChar enter(QLatin1Char('\r'));
    tela.EditDocVKeyPress(tela.EditDocV, enter);
    EXPECT_EQ(tela.QueryDoc->RecordCount(), 1);
    EXPECT_EQ(tela.QueryDoc->State(), dsBrowse);
    EXPECT_TRUE(dialogs.Failures().isEmpty());
}

// TOTAL is every title of the invoice, so RESTA and TROCO hold for an invoice of two titles:
// the first paid leaves the second's 50,00 to pay, then both are settled.
TEST_F(RecebimentoCaixaBalcaoTest, TotalSomaOsTitulosDaNota)
{
    TFormCaixaBalcaoRecebTEF &tela = RecebimentoFaturado(PedidoUmaParcela(9381));
    const int nota = tela.NotaFiscal();
    const int segundo = Inteiro(
        QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cpr_conta_id, cpr_cc_id, "
                       "cprparcod, cprdevparcod, cprnfcod, cprvt, cprdocnum, cprdocserie, "
                       "cprdemi) select cprempparcod, nextval('seq_cpr7001'), cprtipo, "
                       "cpr_conta_id, cpr_cc_id, cprparcod, cprdevparcod, cprnfcod, 50, "
                       "cprdocnum, cprdocserie, cprdemi from cpr where cprnfcod = :0 returning "
                       "cprcod"),
        nota);
    ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                              "cprpgv, cprpgsta, cprpgtccod, cprpgdvenc) values (7001, :0, 1, 50, "
                              "'A', 7261, current_date + 60)"),
               segundo);
    tela.CarregaRecebimento(nota);
    EXPECT_EQ(TotaisTexto(tela), QStringLiteral("150,00|0,00|150,00|0,00"));
    EXPECT_EQ(tela.QueryCprpg->RecordCount(), 2);

    Paga(tela, Dinheiro, QStringLiteral("100,00"));
    EXPECT_EQ(TotaisTexto(tela), QStringLiteral("150,00|100,00|50,00|0,00"));
    ASSERT_EQ(tela.QueryCprpg->RecordCount(), 1);
    EXPECT_EQ(tela.EditDocV->Text(), QStringLiteral("50,00"));
    Paga(tela, Dinheiro, tela.EditDocV->Text());
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabEfetivadas);
    EXPECT_EQ(tela.EditTotal2->Text() + QLatin1Char('|') + tela.EditTotalPago2->Text() +
                  QLatin1Char('|') + tela.EditResta2->Text() + QLatin1Char('|') +
                  tela.EditTroco2->Text(),
              QStringLiteral("150,00|150,00|0,00|0,00"));
    EXPECT_TRUE(dialogs.Failures().isEmpty());
}

// An invoice with no open instalment goes straight on to "Parcelas Efetivadas".
TEST_F(RecebimentoCaixaBalcaoTest, NotaSemParcelasAbertas)
{
    ExecutaSQL(QStringLiteral("update opnf set opnfcpr = 'N' where opnfcod = 211"));
    TFormCaixaBalcaoRecebTEF &tela = Recebimento(PedidoUmaParcela(9351));
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja realizar o faturamento?"),
                     mrYes);
    tela.bbNF->Click();
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabEfetivadas);
    EXPECT_TRUE(tela.QueryEfetivadas->Active());
    EXPECT_TRUE(tela.QueryEfetivadas->IsEmpty());
    EXPECT_EQ(tela.EditTotal2->Text(), QStringLiteral("0,00"));
}

// The instalment grid of an invoice of two (30 and 60 days): the first proposed and marked, the
// mark's title marks all (the one already marked counted once) and, clicked again, none; a
// click on another title searches. A user without a register of his own gets the registers'
// listing on entering "Recebimento".
TEST_F(RecebimentoCaixaBalcaoTest, GradeDeParcelasECaixaSemFuncionario)
{
    ExecutaSQL(QStringLiteral("update fun set funcxcod = null where funparcod = 7003"));
    const int pvcod = PedidoUmaParcela(9371);
    ExecutaSQL(QStringLiteral("update pv set pvplpgcod = :0 where pvcod = :1"),
               VarArrayOf({Plano, pvcod}));
    TFormCaixaBalcaoRecebTEF &tela = Recebimento(pvcod);
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja realizar o faturamento?"),
                     mrYes);
    dialogs.AnswerForm(QStringLiteral("TFormL"), mrCancel);
    tela.bbNF->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ASSERT_EQ(tela.PageControl1->ActivePage(), tela.TabRecebimento);
    EXPECT_TRUE(tela.EditCxCod->Text().isEmpty());
    ASSERT_EQ(tela.QueryCprpg->RecordCount(), 2);
    EXPECT_EQ(tela.Marcadas().Quantidade, 1);
    EXPECT_EQ(tela.EditDocV->Text(), QStringLiteral("50,00"));

    TColumn *marca = tela.DBGridCprpg->Columns().Items(0);
    tela.DBGridCprpg->OnTitleClick(marca);
    EXPECT_EQ(marca->Title().Caption(), QStringLiteral("X"));
    EXPECT_EQ(tela.Marcadas().Quantidade, 2);
    EXPECT_EQ(tela.LabelTotalParcelas->Caption(), QStringLiteral("100,00"));
    tela.DBGridCprpg->OnTitleClick(marca);
    EXPECT_EQ(tela.Marcadas().Quantidade, 0);
    EXPECT_EQ(tela.LabelTotalParcelas->Caption(), QStringLiteral("0,00"));

    tela.QueryCprpg->Last();
    const QDate segunda =
        tela.QueryCprpg->FieldByName(QStringLiteral("cprpgdvenc")).AsDateTime().date();
    tela.QueryCprpg->First();
    dialogs.AnswerInput(segunda.toString(QStringLiteral("dd/MM/yyyy")));
    tela.DBGridCprpg->OnTitleClick(tela.DBGridCprpg->Columns().Items(1));
    EXPECT_EQ(tela.QueryCprpg->RecNo(), 2);
    dialogs.AnswerInput(QStringLiteral("01/01/1999"));
    RespondeMensagem(dialogs, QStringLiteral("Parcela não encontrada."), mrOk);
    tela.DBGridCprpg->OnTitleClick(tela.DBGridCprpg->Columns().Items(1));
    EXPECT_TRUE(dialogs.Failures().isEmpty());
}

// The cheque's band: valid bands of three banks fill bank (with its name), agency, account and
// number; a short band and one that does not decode are refused with their texts and fill
// nothing. The dialog is one for the run: confirmed once, then cancelled, the receipt takes
// nothing from the second showing. "Banco" takes three digits only.
TEST_F(RecebimentoCaixaBalcaoTest, DetalhesDoChequePelaBandaCMC7)
{
    struct Caso
    {
        const char *banda, *banco, *nome, *agencia, *conta, *numero;
        QString erro;
    };
    const Caso casos[] = {
        {"<23712345<0186543215>200012345674:", "237", "BRADESCO", "1234", "123456-7", "654321", {}},
        {"<00112345<0186543215>200876543216:", "001", "BANCO", "1234", "8765432-1", "654321", {}},
        {"<34112345<0186543215>298765432103:", "341", "ITAU", "1234", "987654321-0", "654321", {}},
        {"<23712345<0186543215>200012345674", "", "", "", "", "", TFisCMC7::TextoTamanho},
        {"<23712345<0186543215>200012345675:", "", "", "", "", "", TFisCMC7::TextoInvalido},
        {"<23796886<6970994429>0000-0000014:", "", "", "", "", "", TFisCMC7::TextoInvalido},
    };
    TFormCaixaBalcaoRecebDetTEF *dialogo = CriaDetalhesCheque();
    ASSERT_NE(dialogo, nullptr);
    EXPECT_EQ(CriaDetalhesCheque(), dialogo);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.banda);
        for (TEdit *e : {dialogo->EditBanCod, dialogo->EditBanDes, dialogo->EditAgencia,
                         dialogo->EditConta, dialogo->EditNumCheque})
            e->Clear();
        dialogo->EditCMC7->SetText(QString::fromLatin1(c.banda));
        try {
            dialogo->EditCMC7Exit(dialogo->EditCMC7);
            EXPECT_TRUE(c.erro.isEmpty());
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.erro);
        }
        EXPECT_EQ(dialogo->EditBanCod->Text(), QString::fromLatin1(c.banco));
        EXPECT_EQ(dialogo->EditBanDes->Text(), QString::fromLatin1(c.nome));
        EXPECT_EQ(dialogo->EditAgencia->Text(), QString::fromLatin1(c.agencia));
        EXPECT_EQ(dialogo->EditConta->Text(), QString::fromLatin1(c.conta));
        EXPECT_EQ(dialogo->EditNumCheque->Text(), QString::fromLatin1(c.numero));
    }

    TFormCaixaBalcaoRecebTEF &tela = RecebimentoFaturado(PedidoUmaParcela(9361));
    tela.EditTCCod->SetText(QString::number(Cheque));
    dialogs.AnswerForm(QStringLiteral("FormCaixaBalcaoRecebDetTEF"), [](TForm &f) {
        auto &d = static_cast<TFormCaixaBalcaoRecebDetTEF &>(f);
        EXPECT_FALSE(d.Confirmado);
        d.EditCMC7->SetText(QStringLiteral("<34112345<0186543215>298765432103:"));
        d.EditCMC7Exit(d.EditCMC7);
        // Letters and a fourth character are refused in "Banco".
        d.EditBanCod->Clear();
        QApplication::setActiveWindow(&d);
        d.EditBanCod->SetFocus();
        QTest::keyClicks(d.EditBanCod, QStringLiteral("3a4,19"));
        EXPECT_EQ(d.EditBanCod->Text(), QStringLiteral("34,"));
        d.EditBanCod->SetText(QStringLiteral("341"));
        SalvaImagem(d, QStringLiteral("FormCaixaBalcaoRecebDetTEF.png"));
        d.bbOk->Click();
        return mrNone;
    });
    tela.BitBtn7->Click();
    EXPECT_EQ(tela.EditDocNum->Text(), QStringLiteral("654321"));
    EXPECT_EQ(tela.EditBanCod->Text(), QStringLiteral("341"));
    EXPECT_EQ(tela.EditDocAg->Text(), QStringLiteral("1234"));
    EXPECT_EQ(tela.EditDocCC->Text(), QStringLiteral("987654321-0"));

    for (TEdit *e : {tela.EditDocNum, tela.EditBanCod, tela.EditDocAg, tela.EditDocCC})
        e->Clear();
    dialogs.AnswerForm(QStringLiteral("FormCaixaBalcaoRecebDetTEF"), [](TForm &f) {
        auto &d = static_cast<TFormCaixaBalcaoRecebDetTEF &>(f);
        EXPECT_FALSE(d.Confirmado);
        EXPECT_EQ(d.EditNumCheque->Text(), QStringLiteral("654321"));
        d.bbCancel->Click();
        return mrNone;
    });
    tela.BitBtn7->Click();
    for (TEdit *e : {tela.EditDocNum, tela.EditBanCod, tela.EditDocAg, tela.EditDocCC})
        EXPECT_TRUE(e->Text().isEmpty()) << e->Name().toStdString();
    EXPECT_TRUE(dialogs.Failures().isEmpty());
}

// What the NF-e module reports, as the receipt shows it: the question whether to generate
// answered yes without a dialog, the closing count hidden, the other kinds asked; progress
// lines and result blocks appended as text in the situation's colour.
TEST_F(RecebimentoCaixaBalcaoTest, ObservadorDoModuloNFe)
{
    TFormCaixaBalcaoRecebTEF &tela = Recebimento(PedidoUmaParcela(9321));
    EXPECT_EQ(tela.Mensagem(QStringLiteral("Tem certeza que deseja gerar a(s) NFe(s)?"),
                            MENS_CONFIRMACAO, 6),
              mrYes);
    EXPECT_EQ(tela.Mensagem(QStringLiteral("1 nota(s) gerada(s)"), MENS_INFORMACAO, 7), 0);
    RespondeMensagem(dialogs, QStringLiteral("Erro de schema"), mrOk);
    EXPECT_EQ(tela.Mensagem(QStringLiteral("Erro de schema"), MENS_ADVERTENCIA, 4), mrOk);

    const struct
    {
        const char *situacao;
        const char *cor;
    } casos[] = {{"confirmada", "green"},
                 {"denegada", "#FF9933"},
                 {"não confirmada", "red"},
                 {"cancelada", "red"}};
    for (const auto &caso : casos) {
        const QString situacao = QString::fromUtf8(caso.situacao);
        for (bool consulta : {false, true}) {
            tela.WebProgresso->clear();
            tela.Informar(QStringLiteral("Enviando <lote> & aguardando"));
            if (consulta)
                tela.ResultadoConsulta(QStringLiteral("15"), QStringLiteral("3526"), situacao,
                                       QStringLiteral("Motivo <b>&"), QStringLiteral("P"),
                                       QStringLiteral("D"), QStringLiteral("R"));
            else
                tela.ResultadoEnvio(QStringLiteral("15"), QStringLiteral("3526"), situacao,
                                    QStringLiteral("Motivo <b>&"), 100);
            const QString texto = tela.WebProgresso->toPlainText();
            const QString pad = consulta ? QStringLiteral("   ") : QStringLiteral(" ");
            for (const QString &linha :
                 {QStringLiteral("Enviando <lote> & aguardando"),
                  QStringLiteral("Numero") + pad + QStringLiteral(":15"),
                  QStringLiteral("Chave ") + pad + QStringLiteral(":3526"),
                  QStringLiteral("Status") + pad + QStringLiteral(":") + situacao,
                  QStringLiteral("Motivo") + pad + QStringLiteral(":Motivo <b>&")})
                EXPECT_TRUE(texto.contains(linha))
                    << linha.toStdString() << " em " << texto.toStdString();
            EXPECT_FALSE(texto.contains(QStringLiteral(":P")));
            EXPECT_TRUE(tela.WebProgresso->toHtml().contains(
                QColor(QString::fromLatin1(caso.cor)).name(), Qt::CaseInsensitive))
                << caso.situacao;
        }
    }
    EXPECT_TRUE(dialogs.Failures().isEmpty());
}

// "2-&NFe" through the invoices' NF-e module against the tax authority (mock), in homologation.
// A refused batch and then a refused note leave the billed invoice on "Progresso" with the send
// panel and the reason in red; "Enviar" once the authority accepts records the protocol and goes
// on to "Recebimento" without the panel. A send whose answer comes too late leaves the panel;
// "Consultar" generates the note again and records the protocol the authority kept.
TEST_F(RecebimentoCaixaBalcaoTest, NFeEmitidaNoFisco)
{
    const TPastaProgramaTeste pasta;
    nfe_teste::PreparaEmissoraFaturamento();
    nfe_teste::EscreveIniNFe(1);
    TTaxAuthorityMock fisco;
    TFiscoConsultasMock consultas{PastaSchemasNFeTeste()};
    nfe_teste::PreparaFiscoEPastas(fisco, consultas, pasta.Caminho(), Empresa);

    const auto emite = [&](int pvcod) -> TFormCaixaBalcaoRecebTEF & {
        TFormCaixaBalcaoRecebTEF &tela = Recebimento(pvcod);
        nfe_teste::ConfiguraNoMock(*tela.DMNFe(), fisco.Url(QString()),
                                   pasta.Arquivo(QStringLiteral("xml")));
        tela.DMNFe()->FisNFe1->Configuracoes().WebServices().SetAmbiente(
            TFisTipoAmbiente::taHomologacao);
        RespondeMensagem(dialogs,
                         QStringLiteral("Tem certeza que deseja imprimir Nota Fiscal Eletrônica?"),
                         mrYes);
        RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja realizar o faturamento?"),
                         mrYes);
        tela.bbNFE->Click();
        return tela;
    };
    const auto coluna = [](const char *nome, int nfcod) {
        return Texto(QStringLiteral("select coalesce(cast(%1 as text), '') from nfe where "
                                    "nfenfcod = :0")
                         .arg(QString::fromLatin1(nome)),
                     nfcod);
    };
    const auto esperaPanel = [](TFormCaixaBalcaoRecebTEF &tela) {
        EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabProgresso);
        EXPECT_TRUE(tela.PainelEnvioNFeVisivel());
    };

    // The batch refused whole, then the note itself.
    consultas.StatusLote = 225;
    TFormCaixaBalcaoRecebTEF &tela = emite(PedidoUmaParcela(9331));
    const int nfcod = NotaDoPedido(9331);
    ASSERT_GT(nfcod, 0);
    esperaPanel(tela);
    const QString chave = coluna("nfechave", nfcod).mid(3);
    ASSERT_EQ(chave.size(), 44) << tela.WebProgresso->toPlainText().toStdString();
    EXPECT_TRUE(coluna("nfe_infprot_nprot", nfcod).isEmpty());

    consultas.StatusLote = 0;
    consultas.StatusPorChave[chave] = 539;
    consultas.MotivoPorChave[chave] = QStringLiteral("Rejeicao: Duplicidade de NF-e");
    tela.bbNFEEnviar->Click();
    esperaPanel(tela);
    EXPECT_EQ(coluna("nfe_infprot_cstat", nfcod), QStringLiteral("539"));
    EXPECT_TRUE(
        tela.WebProgresso->toPlainText().contains(QStringLiteral("Rejeicao: Duplicidade de NF-e")))
        << tela.WebProgresso->toPlainText().toStdString();
    EXPECT_TRUE(tela.WebProgresso->toHtml().contains(QColor(Qt::red).name(), Qt::CaseInsensitive));
    // The module's text as it stands: "->" is not shown as an entity.
    EXPECT_TRUE(tela.WebProgresso->toPlainText().contains(
        QStringLiteral("->539-Rejeicao: Duplicidade de NF-e")));
    SalvaImagem(tela, QStringLiteral("FormCaixaBalcaoRecebTEF-ProgressoRejeitada.png"));

    consultas.StatusPorChave.remove(chave);
    tela.bbNFEEnviar->Click();
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabRecebimento);
    EXPECT_FALSE(tela.PainelEnvioNFeVisivel());
    EXPECT_EQ(coluna("nfe_infprot_cstat", nfcod), QStringLiteral("100"));
    EXPECT_FALSE(coluna("nfe_infprot_nprot", nfcod).isEmpty());
    EXPECT_EQ(coluna("nfechave", nfcod).mid(3), chave); // the same number and key
    tela.bbVoltar->Click();
    SalvaImagem(tela, QStringLiteral("FormCaixaBalcaoRecebTEF-ProgressoAutorizada.png"));
    EXPECT_TRUE(tela.WebProgresso->toHtml().contains(QColor(QStringLiteral("green")).name(),
                                                     Qt::CaseInsensitive));
    tela.Close();
    ProcessaLiberacoes();
    delete recebimento.data();

    // The answer comes after the module gave up; the authority has kept the protocol.
    fisco.AtrasoMs = 2500;
    TFormCaixaBalcaoRecebTEF &outra = [&]() -> TFormCaixaBalcaoRecebTEF & {
        TFormCaixaBalcaoRecebTEF &t = Recebimento(PedidoUmaParcela(9332));
        nfe_teste::ConfiguraNoMock(*t.DMNFe(), fisco.Url(QString()),
                                   pasta.Arquivo(QStringLiteral("xml")));
        TConfiguracoesNFe &conf = t.DMNFe()->FisNFe1->Configuracoes();
        conf.WebServices().SetAmbiente(TFisTipoAmbiente::taHomologacao);
        conf.WebServices().SetTimeOut(1000);
        RespondeMensagem(dialogs,
                         QStringLiteral("Tem certeza que deseja imprimir Nota Fiscal Eletrônica?"),
                         mrYes);
        RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja realizar o faturamento?"),
                         mrYes);
        t.bbNFE->Click();
        return t;
    }();
    const int atrasada = NotaDoPedido(9332);
    esperaPanel(outra);
    EXPECT_TRUE(coluna("nfe_infprot_nprot", atrasada).isEmpty());
    fisco.AtrasoMs = 0;
    outra.bbNFEConsultar->Click();
    EXPECT_EQ(outra.PageControl1->ActivePage(), outra.TabRecebimento);
    EXPECT_EQ(coluna("nfe_infprot_cstat", atrasada), QStringLiteral("100"));
    EXPECT_FALSE(coluna("nfe_infprot_nprot", atrasada).isEmpty());
    EXPECT_TRUE(dialogs.Failures().isEmpty()) << dialogs.Failures().join(u'\n').toStdString();
}

// "3-&Cupom Fiscal" against a counter order terminal on loopback, one case per way the
// exchange ends: the order stays handed over (214, "EP") once a connection was made, goes back
// to the cashier when none could be, and is not touched when host or port are missing.
TEST_F(RecebimentoCaixaBalcaoTest, PedidoEntregueAoPDV)
{
    const TPastaProgramaTeste pasta;
    TFormCaixaBalcaoRecebTEF::EsperaLeituraPDVMs = 300;
    enum class TModo { Fim, FechaSemFim, Silencio, Recusa, SemPorta };
    const struct
    {
        TModo modo;
        const char *mensagem;
        const char *situacao;
        bool fecha;
    } casos[] = {
        {TModo::Fim, "Favor efetivar pedido no PDV.", "EP", true},
        {TModo::FechaSemFim, "", "EP", true},
        {TModo::Silencio, "O PDV não confirmou o recebimento do pedido.", "EP", true},
        {TModo::Recusa, "Não foi possível conectar ao PDV. O pedido voltou para o caixa.", "MP",
         true},
        {TModo::SemPorta, "Informe o endereço e a porta do PDV em Configurações ECF.", "MP", false},
    };
    int pvcod = 9330;
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.mensagem);
        TTestLineServer servidor;
        ASSERT_TRUE(servidor.Listen());
        quint16 porta = servidor.Port();
        QFile::remove(TDMNFe::ArquivoIni());
        switch (caso.modo) {
        case TModo::Fim:
            servidor.Answers.insert("i!", "ok\r\nfim\r\n");
            break;
        case TModo::FechaSemFim:
            servidor.Greeting = {"linha\r\n"};
            servidor.CloseAfterGreeting = true;
            break;
        case TModo::Silencio:
            // The installation's setting bounds the exchange (the default waits a minute).
            nfe_teste::EscreveIniNFe(0, QStringLiteral("0"),
                                     QStringLiteral("[PDV]\nLimiteTrocaSegundos=2\n"));
            break;
        case TModo::Recusa:
            porta = UnusedLocalPort();
            break;
        case TModo::SemPorta:
            break;
        }
        listaAtualizada = 0;
        TFormCaixaBalcaoRecebTEF &tela = Recebimento(PedidoUmaParcela(++pvcod));
        tela.EditHost->SetText(QStringLiteral("127.0.0.1"));
        tela.EditPorta->SetText(caso.modo == TModo::SemPorta ? QString() : QString::number(porta));
        RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja imprimir Cupom Fiscal?"),
                         mrYes);
        RespondeMensagemContendo(dialogs, QString::fromUtf8(caso.mensagem), mrOk);
        QElapsedTimer relogio;
        relogio.start();
        tela.bbECF->Click();
        const qint64 decorrido = relogio.elapsed();
        EXPECT_EQ(Situacao(pvcod), QString::fromLatin1(caso.situacao));
        EXPECT_EQ(Inteiro(QStringLiteral("select pvopnfcod from pv where pvcod = :0"), pvcod),
                  QString::fromLatin1(caso.situacao) == QStringLiteral("EP")
                      ? TFormCaixaBalcaoRecebTEF::OperacaoCupom
                      : Venda);
        EXPECT_EQ(listaAtualizada, caso.fecha ? 1 : 0);
        EXPECT_EQ(!recebimento || !recebimento->Visible(), caso.fecha);
        if (caso.modo == TModo::Fim) {
            EXPECT_EQ(servidor.Received, (QList<QByteArray>{"i!"}));
            EXPECT_EQ(tela.MemoPDV->Lines()
                          .Text()
                          .split(QStringLiteral("\n"), Qt::SkipEmptyParts)
                          .join(u'|')
                          .remove(u'\r'),
                      QStringLiteral("ok|fim"));
        }
        if (caso.modo == TModo::Silencio) {
            EXPECT_GE(decorrido, 1900);
            EXPECT_LT(decorrido, 4500);
        }
        if (caso.modo == TModo::SemPorta) {
            EXPECT_EQ(servidor.Connections, 0);
        }
        if (recebimento) {
            recebimento->Close();
            ProcessaLiberacoes();
            delete recebimento.data();
        }
    }
    TFormCaixaBalcaoRecebTEF::EsperaLeituraPDVMs = 2000;
    EXPECT_TRUE(dialogs.Failures().isEmpty());
}

} // namespace
} // namespace recebimento
} // namespace caixa_balcao_teste
