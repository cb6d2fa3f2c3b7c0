// The counter/wholesale order screen driven as a user drives it, offscreen: the opening from the
// menu, the company's settings at creation, a new order's defaults, the search, the alteration
// against the in-use mark, the situation of a loaded order and the general discount's refusals.
#include "FormPVTestSupport.h"

#include "core/listings/FormL2.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "sales/FormPVvarejo.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

// Fixture over the one global screen pointer: the menu creates the form, the tests act on its
// controls, and the pointer turning null is how they know it is gone. The suite's rows stay for
// the whole run, while settings and the user's RCA rows go back to neutral before each test.
class FormPVvarejoTest : public FormPVTestBase
{
protected:
    static void SetUpTestSuite()
    {
        FormPVTestBase::SetUpTestSuite();
        // The collection types are chosen so that the default cannot be met by chance: 3 is the
        // lowest of the three but has tccom 'N', and 7 is inserted ahead of 4, so expecting 4
        // proves both the filter and the order by code.
        Executa({"insert into priv (privusulogin, priva, privi, prive, privmenuform) values "
                 "('ANA', 'S', 'S', 'S', 'formpvvarejo')",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit) "
                 "values (211, 'VENDA BALCAO', 'S', 'VE', 'G', 'A'), (5, 'VENDA CONF', 'S', 'VE', "
                 "'G', 'A')",
                 "insert into tc (tccod, tcdes, tccom, tctdoc) values (7, 'DINHEIRO B', 'S', "
                 "'DH'), (4, 'DINHEIRO A', 'S', 'DH'), (3, 'DINHEIRO SEM VENDA', 'N', 'DH')",
                 "insert into cx (cxcod, cxempparcod, cxdes) values (901, 1, 'CAIXA DA ANA'), "
                 "(902, 1, 'CAIXA DA EMPRESA')"});
    }

    void SetUp() override
    {
        FormPVTestBase::SetUp();
        // The product-search key outlives the form, so it has to be put back here or the test that
        // cycles it would start from whatever an earlier test left.
        IniciaModoBuscaProdutoPV();
        // Removing the fun and rca rows makes the user a plain user again. The switches get
        // explicit values because the tests change them in the shared conf row and do not restore
        // them at the end.
        Executa({"delete from fun", "delete from rca where rcaparcod = 30",
                 "update conf set conf_cli_pvvarejo = null, conf_rca_pvvarejo = null, "
                 "conf_opnf_pvvarejo = null, conf_tc_pvvarejo = null, conf_pp_pvvarejo = null, "
                 "conf_cx_pvvarejo = null, conf_efetiva_pvvarejo = 'S', conf_cestabasica = 'S', "
                 "confsubpvap = 'N', confmappv = 'N', confvenvispedoutven = 'S', "
                 "conf_ecf_usa_gaveta = 'N'"});
    }

    void TearDown() override
    {
        // Tests that never call Fecha leave the form open. Its query is closed before the form is
        // deleted, and both come before the base teardown; after Fecha the pointer is null and
        // nothing is left to do here.
        if (FormPVvarejo) {
            FormPVvarejo->QueryPV->Close();
            delete FormPVvarejo.data();
        }
        FormPVTestBase::TearDown();
    }

    // Goes through the menu item rather than the constructor, so the opening rules run too. With
    // the screen already open it gives back the same form; the reference is dead after Fecha.
    static TFormPVvarejo &AbreVarejo()
    {
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpedvarejo")),
                  TResultadoAbertura::Aberta);
        EXPECT_FALSE(FormPVvarejo.isNull());
        return *FormPVvarejo;
    }

    // Closed as the user closes it (its close and destroy handlers run).
    static void Fecha()
    {
        FormPVvarejo->Close();
        // The form is destroyed by a deferred delete, which needs an event loop to be delivered.
        // The test runs none, so the event is pushed by hand; without this the pointer would still
        // be set on the next line.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(FormPVvarejo.isNull());
    }

    // A counter order of company 1 in `canal` for the fixture's client and `rca`.
    static int PedidoVarejo(const char *sta, const char *canal = "BL", int rca = 10)
    {
        const int pvcod = Pedido(QString::fromLatin1(sta));
        // The base helper creates the order without knowing about the channel, so channel and RCA
        // are set afterwards, directly in the table. A screen opened on the order must therefore
        // load it after this call.
        ExecutaSQL(QStringLiteral("update pv set pvca = :0, pvrcaparcod = :1 where pvcod = :2"),
                   VarArrayOf({QString::fromLatin1(canal), rca, pvcod}));
        return pvcod;
    }

    static QList<int> Busca(TFormPVvarejo &tela, TScriptedDialogs &dialogs)
    {
        QList<int> listados;
        // The answer is registered before the click because the list is modal: the lambda runs
        // inside Click, fills listados by reference, and the list is complete when Click returns.
        // Answering mrCancel picks no order, so the screen keeps the one it had.
        dialogs.AnswerForm("TFormL2", [&listados](TForm &form) -> TModalResult {
            TQuery *q = dynamic_cast<TFormL2 &>(form).Consulta();
            for (q->First(); !q->Eof(); q->Next())
                listados << q->FieldByName(QStringLiteral("pvcod")).AsInteger();
            return mrCancel;
        });
        tela.tbBuscar->Click();
        return listados;
    }

    static int Inteiro(TFormPVvarejo &tela, const char *campo)
    {
        return tela.QueryPV->FieldByName(QString::fromLatin1(campo)).AsInteger();
    }
};

} // namespace

// The menu opens one screen in the counter channel; the invoicing by loading refuses while it is
// open, and the menu item itself during a full stock count.
TEST_F(FormPVvarejoTest, AberturaPeloMenu)
{
    TScriptedDialogs dialogs;
    TFormPVvarejo &tela = AbreVarejo();
    EXPECT_TRUE(tela.Caption().startsWith(QStringLiteral("Manutenção de Pedidos de Venda")));
    EXPECT_EQ(tela.Canal, QStringLiteral("BL"));
    // A second use of the menu item also reports Aberta, and the equal addresses show that it
    // brought back the open form instead of creating another.
    EXPECT_EQ(&AbreVarejo(), &tela);
    RespondeMensagemContendo(dialogs, MensagemTelaPedidoAberta);
    EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venfatfat")),
              TResultadoAbertura::Indisponivel);
    // The screen is closed first so that the null pointer checked at the end proves the refused
    // menu item created nothing.
    Fecha();
    Executa({"insert into inventario (inv_empparcod, inv_sta, inv_parcial) values (1, 'AB', 'N')"});
    RespondeMensagemContendo(dialogs, MensagemContagemEstoque);
    EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpedvarejo")),
              TResultadoAbertura::Indisponivel);
    EXPECT_TRUE(FormPVvarejo.isNull());
}

// A new order's defaults by the company's settings and the user: client and RCA, the operation
// with its fallback 211, the first selling cash collection type, the user's own cash register,
// the budget by default; the settlement page and the basket controls by their switches.
TEST_F(FormPVvarejoTest, NovoPedidoComPadroesDaEmpresa)
{
    // The expected values of one opening. The statements in preparo run before the screen opens,
    // since the page and basket visibility is checked before a new order is started.
    struct Caso
    {
        const char *nome;
        std::initializer_list<const char *> preparo;
        int cliente, rca, operacao, cobranca;
        const char *caixa;
        int situacao;
        bool efetivacao, cesta;
    };
    // The second case sets both registers: the user's own 901 wins over the company's 902, and the
    // RCA row makes 30 the order's seller. The third has no fun row, so 902 applies, and its
    // collection type 1 replaces the default 4.
    const Caso casos[] = {
        {"sem padrões, usuário sem RCA", {}, 0, 0, 211, 4, "", 0, true, true},
        {"usuário RCA com caixa",
         {"insert into rca (rcaparcod, rcacrcod, rcausadebcred) values (30, 1, 'N')",
          "insert into fun (funparcod, funcxcod) values (30, 901)",
          "update conf set conf_cx_pvvarejo = 902, confsubpvap = 'S', conf_efetiva_pvvarejo = "
          "'N', conf_cestabasica = 'N'"},
         0,
         30,
         211,
         4,
         "901",
         1,
         false,
         false},
        {"padrões da empresa",
         {"update conf set conf_cli_pvvarejo = 20, conf_rca_pvvarejo = 10, conf_opnf_pvvarejo = 5, "
          "conf_tc_pvvarejo = 1, conf_cx_pvvarejo = 902"},
         20,
         10,
         5,
         1,
         "902",
         0,
         true,
         true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Executa(c.preparo);
        TFormPVvarejo &tela = AbreVarejo();
        EXPECT_EQ(tela.tsEfetivacao->TabVisible(), c.efetivacao);
        EXPECT_EQ(!tela.sbCesta->isHidden(), c.cesta);
        EXPECT_EQ(!tela.EditCesta->isHidden(), c.cesta);
        tela.tbNovo->Click();
        // Asserted, not merely expected: the field reads below make sense only on a row being
        // inserted.
        ASSERT_EQ(tela.QueryPV->State(), dsInsert);
        EXPECT_EQ(Inteiro(tela, "pvcliparcod"), c.cliente);
        EXPECT_EQ(Inteiro(tela, "pvparcod"), c.rca);
        EXPECT_EQ(Inteiro(tela, "pvopnfcod"), c.operacao);
        EXPECT_EQ(Inteiro(tela, "pvtccod"), c.cobranca);
        EXPECT_EQ(tela.EditCxCod->Text(), QString::fromLatin1(c.caixa));
        EXPECT_EQ(tela.RGSituacao->ItemIndex(), c.situacao);
        EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvca")).AsString(),
                  QStringLiteral("BL"));
        // The status starts as "AA" in the three cases, also in the second one, where the
        // situation shown is 1. The radio group's default and the stored status are separate at
        // this point.
        EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvsta")).AsString(),
                  QStringLiteral("AA"));
        EXPECT_TRUE(tela.bbCli->Enabled());
        EXPECT_TRUE(tela.EditQtde->Enabled());
        if (c.cliente == 20)
            SalvaImagem(tela, QStringLiteral("FormPVvarejo.png"));
        // The insert is dropped before closing, so no order is stored and the form has no pending
        // edit when its close handler runs.
        tela.QueryPV->Cancel();
        Fecha();
        // A case's preparo touches just the settings it names, so the neutral state is rebuilt
        // here. Otherwise the register 902 and the hidden basket of the second case would leak
        // into the third.
        Executa({"delete from fun", "delete from rca where rcaparcod = 30",
                 "update conf set conf_cli_pvvarejo = null, conf_rca_pvvarejo = null, "
                 "conf_opnf_pvvarejo = null, conf_tc_pvvarejo = null, conf_cx_pvvarejo = null, "
                 "confsubpvap = 'N', conf_efetiva_pvvarejo = 'S', conf_cestabasica = 'S'"});
    }
}

// The search lists the counter channel's open orders ("FN" too, "MP" with confmappv), and only
// the user's own when he is an RCA who may not see the others'.
TEST_F(FormPVvarejoTest, BuscaPorStatusCanalERCA)
{
    TScriptedDialogs dialogs;
    // This row is what makes the user an RCA. It has no effect on the first two searches and
    // decides the last one, when seeing other sellers' orders is switched off.
    Executa({"insert into rca (rcaparcod, rcacrcod, rcausadebcred) values (30, 1, 'N')"});
    const int ap = PedidoVarejo("AP");
    const int aa = PedidoVarejo("AA");
    const int mp = PedidoVarejo("MP");
    const int fn = PedidoVarejo("FN");
    const int daAna = PedidoVarejo("AA", "BL", Usuario);
    // These two orders differ from the listed ones in one point each, the channel "TL" and the
    // status "FT". Their codes are not kept because they must not appear in a result.
    PedidoVarejo("AA", "TL");
    PedidoVarejo("FT");
    TFormPVvarejo &tela = AbreVarejo();
    // The codes are sorted before comparing, so the test fixes which orders are listed and leaves
    // the order of the rows open.
    auto ordenados = [&] {
        QList<int> l = Busca(tela, dialogs);
        std::sort(l.begin(), l.end());
        return l;
    };
    EXPECT_EQ(ordenados(), QList<int>({ap, aa, fn, daAna}));
    // The screen stays open while the setting changes, so the next result also proves that the
    // setting is read at the search and not once at the opening.
    Executa({"update conf set confmappv = 'S'"});
    EXPECT_EQ(ordenados(), QList<int>({ap, aa, mp, fn, daAna}));
    Executa({"update conf set confvenvispedoutven = 'N'"});
    EXPECT_EQ(ordenados(), QList<int>({daAna}));
}

// "&Alterar" refuses any mark, the user's own left behind included; a free order is marked and
// its situation follows its status.
TEST_F(FormPVvarejoTest, AlterarESituacaoDoPedido)
{
    TScriptedDialogs dialogs;
    TFormPVvarejo &tela = AbreVarejo();
    // "FN" and "AA" show as situation 0, "AP" and "RE" as 1. Four statuses share two positions, so
    // the radio group alone does not tell which status is stored.
    const std::pair<const char *, int> situacoes[] = {{"FN", 0}, {"AA", 0}, {"AP", 1}, {"RE", 1}};
    for (const auto &[sta, indice] : situacoes) {
        tela.AbrePedido(PedidoVarejo(sta), 1);
        EXPECT_EQ(tela.RGSituacao->ItemIndex(), indice) << sta;
    }
    const int pvcod = PedidoVarejo("AP");
    // The mark is written straight to the table with the user's own code, as a session that ended
    // without releasing it would leave it. The refusals below therefore name the user herself.
    ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = :0 where pvcod = :1"),
               VarArrayOf({Usuario, pvcod}));
    tela.AbrePedido(pvcod, 1);
    RespondeMensagemContendo(dialogs,
                             QStringLiteral("Este pedido não pode ser alterado pois já está "
                                            "sendo pelo usuário :VENDEDORA ANA!"));
    tela.tbAlterar->Click();
    EXPECT_EQ(tela.QueryPV->State(), dsBrowse);
    RespondeMensagemContendo(dialogs,
                             QStringLiteral("Exclusão Rejeitada. Pedido está sendo manipulado "
                                            "pelo usuário :VENDEDORA ANA!"));
    // The same mark stops the deletion with its own text. The order being reloaded and altered
    // further down shows that it is still there.
    tela.tbExcluir->Click();

    ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = 0 where pvcod = :0"), pvcod);
    // The mark was cleared in the table behind the screen's back, so the order is loaded again
    // before altering it.
    tela.AbrePedido(pvcod, 1);
    tela.tbAlterar->Click();
    ASSERT_EQ(tela.QueryPV->State(), dsEdit);
    EXPECT_EQ(Marca(pvcod), Usuario);
    EXPECT_TRUE(tela.DBEdit4->ReadOnly());
    EXPECT_TRUE(tela.RGSituacao->Enabled());
    tela.QueryPV->Cancel();
    // Cancelling the edit releases the mark in the database too; if it stayed, the next alteration
    // of this order would be refused like the first one.
    EXPECT_EQ(Marca(pvcod), 0);
}

// The general discount: a value equal to the subtotal and a percentage of 100 are refused and
// the previous value comes back; an order without value shows 0 % instead of dividing by zero.
TEST_F(FormPVvarejoTest, DescontoGeralRecusado)
{
    TScriptedDialogs dialogs;
    TFormPVvarejo &tela = AbreVarejo();
    const int pvcod = PedidoVarejo("AA");
    ExecutaSQL(QStringLiteral("update pv set pvvtate = 0 where pvcod = :0"), pvcod);
    // A line with quantity 4 and all values at 0 gives the order an item but a subtotal of 0,
    // which is the divisor of the discount percentage.
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivv, "
                              "pvivvate) values (1, :0, 1, 100, 1001, 1, 4, 0, 0, 0, 0)"),
               pvcod);
    // The order is chosen as from the keyboard: the lambda places the list on it and sends Return
    // to the grid. It answers mrNone itself, so the choice comes from the key's handler and the
    // load takes the path of a real search.
    dialogs.AnswerForm("TFormL2", [pvcod](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("pvcod"), pvcod));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    tela.tbBuscar->Click();
    ASSERT_EQ(Inteiro(tela, "pvcod"), pvcod);
    EXPECT_EQ(tela.Edit10->Text(), QStringLiteral("0,00"));

    // The line is now worth 4 x 25 = 100, which gives the discount checks below a subtotal to
    // reach exactly.
    ExecutaSQL(QStringLiteral("update pvi set pvivv = 25, pviqtdeate = 4, pvivvate = 25, pvivt "
                              "= 100, pvivunit = 25, pviprodes = 'PRODUTO 100 CX' where pvipvcod "
                              "= :0"),
               pvcod);
    tela.AbrePedido(pvcod, 1);
    tela.PageControl1->SetActivePage(tela.tsItens);
    SalvaImagem(tela, QStringLiteral("FormPVvarejoItens.png"));
    tela.PageControl1->SetActivePage(tela.tsCabecalho);
    tela.tbAlterar->Click();
    ASSERT_EQ(tela.QueryPV->State(), dsEdit);
    tela.Edit11->SetText(QStringLiteral("100,00"));
    // The enter and exit handlers are called by hand because no focus moves in this test. The
    // order matters: entering keeps the current discount, here 0, and leaving puts it back when
    // the new one, 100 against a subtotal of 100, is not smaller.
    tela.DBEdit19Enter(tela.DBEdit19);
    tela.QueryPV->FieldByName(QStringLiteral("pvdesc")).SetAsFloat(100);
    RespondeMensagemContendo(
        dialogs, QStringLiteral("Só é possível conceder um desconto menor que o valor do "
                                "pedido"));
    tela.DBEdit19Exit(tela.DBEdit19);
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvdesc")).AsFloat(), 0);

    // The percentage follows the same pattern with text: "5" is in the box on entering, "100" on
    // leaving, and the box returns to "5" exactly as typed, without being reformatted.
    tela.Edit10->SetText(QStringLiteral("5"));
    tela.Edit10Enter(tela.Edit10);
    tela.Edit10->SetText(QStringLiteral("100"));
    RespondeMensagemContendo(dialogs,
                             QStringLiteral("Só é possível conceder um desconto menor que 100%"));
    tela.Edit10Exit(tela.Edit10);
    EXPECT_EQ(tela.Edit10->Text(), QStringLiteral("5"));
    tela.QueryPV->Cancel();
}

// The product-search key cycles and is kept for the next opening.
TEST_F(FormPVvarejoTest, ChaveDeBuscaDoProduto)
{
    TFormPVvarejo &tela = AbreVarejo();
    ASSERT_EQ(tela.bbPro->Caption(), QStringLiteral("Pro."));
    // Three keys make the cycle. The fourth click stops on "Ref." on purpose: it differs from the
    // starting "Pro.", so finding it after reopening shows it was kept and not just initialised.
    for (const char *seguinte : {"Ref.", "C.B.", "Pro.", "Ref."}) {
        tela.bbsetaClick(tela.bbseta);
        EXPECT_EQ(tela.bbPro->Caption(), QString::fromLatin1(seguinte));
    }
    Fecha();
    EXPECT_EQ(AbreVarejo().bbPro->Caption(), QStringLiteral("Ref."));
}
