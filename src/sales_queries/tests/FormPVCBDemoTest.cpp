// The basket sales order on the demonstration company, as a user meets it: the classic menu
// opens the screen (and refuses it while a full stock count is open), a new order of the demo
// basket for the demo supermarket is saved, put into alteration, its quantity changed and saved
// again ("AA", one item per component, the mark cleared), and another user's mark refuses the
// alteration with his name.
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/listings/FormL.h"
#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "sales_queries/RegistroConsultas.h"
#include "sales_queries/basket/FormCestaEP.h"
#include "sales_queries/basket/FormCestaEPBusca.h"
#include "sales_queries/basket/FormCestaOP.h"
#include "sales_queries/basket/FormPVCB.h"
#include "shell/MenuClassico.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/DemoTestSupport.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/ValoresLidos.h"

#include <QCoreApplication>
#include <QDir>

#include <cmath>
#include <gtest/gtest.h>

namespace {

using teste::Texto;

// Fixture for the tests on the demonstration company. The database is loaded and connected once
// for the suite, while the session, the screen registry and the scripted dialogs are set again for
// each test. Neither SetUp nor TearDown removes rows, so what one test leaves in the database is
// there for the next.
class FormPVCBDemoTest : public ::testing::Test
{
protected:
    // The order matters: the demo data is loaded, then dbvux() is connected, and that connected
    // database is handed to TControleTransacao. It runs once, before the first test.
    static void SetUpTestSuite()
    {
        TestDatabase::CarregaDemo();
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
    }

    void SetUp() override
    {
        // A failure reported by the scripted dialogs becomes a failure of the running test, with
        // its text in the log.
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        Application().OnException = nullptr;
        // The tests run as user 2 of company 1; the user must differ from the 20 that a test later
        // writes as the holder of an order.
        Sessao.CodigoEmpresa = 1;
        Sessao.CodigoUsuario = 2;
        Sessao.Login = QStringLiteral("demo");
        // The last argument, false, makes the setting last for the whole connection; with true it
        // would end with the current transaction.
        ExecutaSQL(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));
        // The registry is emptied before the sales query screens are registered, so entries left
        // from elsewhere do not mix with them.
        LimpaRegistroTelas();
        RegistrarTelasConsultas();
    }

    // The screens opened through the menu live in global pointers and outlast the test body, also
    // when an ASSERT ends it early. Each is deleted if it is still there, so the next test starts
    // with none open.
    void TearDown() override
    {
        if (FormPVCB)
            delete FormPVCB.data();
        if (FormCestaOP)
            delete FormCestaOP.data();
        if (FormCestaEP)
            delete FormCestaEP.data();
        LimpaRegistroTelas();
    }

    // The next message must hold `texto`.
    void Responde(const QString &texto, TModalResult resposta = mrOk)
    {
        // The answer is only queued here; the text is checked when the message appears. It must
        // therefore be called before the click that brings the message up, and both arguments are
        // captured by copy because they are used after this method has returned.
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [texto, resposta](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().contains(texto)) << mens.DialogText().toStdString();
            return resposta;
        });
    }

    // A member, so each test starts with its own queue of answers. The tests end by checking that
    // PendingAnswers() is 0, which shows that each expected message did appear.
    TScriptedDialogs dialogs;
};

// A basket production order of the demo basket from the classic menu: the basket typed and
// left, two baskets entered with Enter, "&Gravar": an open order with the basket's three items
// and their reservation as the recount has it; its production entered and cancelled (stock
// back as it was, the reservation again); then deleted, the reservation released.
TEST_F(FormPVCBDemoTest, OrdemDeProducaoDaCestaDemo)
{
    // The three components' reservations are joined into one string in product order, so a single
    // comparison covers them all. string_agg skips nulls, so a product with a null reservation
    // adds nothing to the string.
    const QString reserva =
        QStringLiteral("select string_agg(estqtderes::text, ',' order by estprocod) from est where "
                       "estempparcod = 1 and estprocod in (9101, 9102, 9103)");
    const QString antes = Texto(reserva);
    ASSERT_EQ(ExecutaItemMenuClassico(QStringLiteral("vencestaop")), TResultadoAbertura::Aberta);
    ASSERT_FALSE(FormCestaOP.isNull());
    TFormCestaOP &t = *FormCestaOP;
    t.PodeIncluir = t.PodeAlterar = t.PodeExcluir = true;
    t.tbNovo->Click();
    ASSERT_TRUE(t.QueryOP->EmEdicao());
    t.EditProCod->SetText(QStringLiteral("9500"));
    // The exit handler is called directly, with the edit as its sender, because setting the text
    // does not by itself move the focus. It must run before the checks on the description and the
    // three components.
    t.EditProCodExit(t.EditProCod);
    EXPECT_EQ(t.EditProDes->Text(), QStringLiteral("CESTA BASICA ESCOLAR"));
    EXPECT_EQ(t.QueryCBI->RecordCount(), 3);
    t.EditQtde->SetText(QStringLiteral("2"));
    QChar enter(u'\r');
    t.EditQtde->OnKeyPress(t.EditQtde, enter);
    t.tbGravar->Click();
    // Still being in edit means that the save was refused; the last message shown is then added to
    // the failure.
    ASSERT_FALSE(t.QueryOP->EmEdicao()) << dialogs.LastShown().toStdString();
    const int ordem = t.QueryOP->FieldByName(QStringLiteral("opcod")).AsInteger();
    // The order is for two baskets, yet its items hold the quantities of one: 1, 2 and 1. The
    // sales order in the next test multiplies them instead, giving 2, 4 and 2.
    EXPECT_EQ(Texto(QStringLiteral("select opsta || ' ' || (select string_agg(opimpprocod || 'x' "
                                   "|| opimpqtde, ' ' order by opimpprocod) from opimp where "
                                   "opimpopiopcod = opcod) from op where opcod = :0"),
                    ordem),
              QStringLiteral("AA 9101x1 9102x2 9103x1"));
    const QString depois = Texto(reserva);
    // The recount is run after the save and must leave the string as it was, which proves that
    // saving wrote the same figures. The comparison with the first reading makes sure that the
    // reservation did change.
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1)"));
    EXPECT_EQ(Texto(reserva), depois);
    EXPECT_NE(depois, antes);
    t.PageControl2->SetActivePage(t.tsCesta);
    QCoreApplication::processEvents();
    t.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath("FormCestaOP_demo.png"));

    // Its production entered and cancelled from the classic menu.
    const QString estoque =
        QStringLiteral("select string_agg(estqtde::text, ',' order by estprocod) from est where "
                       "estempparcod = 1 and estprocod in (9101, 9102, 9103, 9500)");
    // This string includes the basket 9500 as well as its components, so a change in any of the
    // four stocks shows in the comparison.
    const QString estoqueAntes = Texto(estoque);
    ASSERT_EQ(ExecutaItemMenuClassico(QStringLiteral("vencestaep")), TResultadoAbertura::Aberta);
    ASSERT_FALSE(FormCestaEP.isNull());
    TFormCestaEP &e = *FormCestaEP;
    // The answer for the search window, queued before the click that opens it. No proposal was
    // chosen for this order, so the proposal box is cleared and its handler run before the order
    // is looked up. Selecionado and mrOk together report the choice.
    dialogs.AnswerForm(QStringLiteral("TFormCestaEPBusca"), [ordem](TForm &f) -> TModalResult {
        auto &b = dynamic_cast<TFormCestaEPBusca &>(f);
        b.cbPossuiProposta->SetChecked(false);
        b.cbPossuiProposta->OnClick(b.cbPossuiProposta);
        EXPECT_TRUE(b.QueryLoc->Locate(QStringLiteral("opcod"), ordem));
        b.Selecionado = true;
        return mrOk;
    });
    e.tbNovo->Click();
    ASSERT_TRUE(e.EmEntrada());
    e.QueryOPI->Edit();
    // Two baskets is the full quantity of the order, and after the save its status is expected to
    // be PD.
    e.QueryOPI->FieldByName(QStringLiteral("opiqtdeate")).SetAsFloat(2);
    e.QueryOPI->Post();
    // The question comes first and the confirmation after it, so the answers are queued in that
    // order.
    Responde(QStringLiteral("Tem certeza que deseja efetivar essa ordem de produção?"), mrYes);
    Responde(QStringLiteral("Entrada de produção gravada com sucesso!"));
    e.tbGravar->Click();
    EXPECT_FALSE(e.EmEntrada());
    EXPECT_EQ(Texto(QStringLiteral("select opsta from op where opcod = :0"), ordem),
              QStringLiteral("PD"));
    EXPECT_NE(Texto(estoque), estoqueAntes);
    // Once produced, the order no longer reserves anything: the components are back at the figures
    // read before it was created.
    EXPECT_EQ(Texto(reserva), antes);
    Responde(QStringLiteral("Deseja realmente cancelar esta entrada de produção?"), mrYes);
    Responde(QStringLiteral("Entrada de Produção cancelada."));
    e.tbExcluir->Click();
    // Cancelling must undo both effects: the stock returns to its value before production, and the
    // reservation to the one held while the order was open.
    EXPECT_EQ(Texto(estoque), estoqueAntes);
    EXPECT_EQ(Texto(reserva), depois);

    Responde(QStringLiteral("Tem certeza que deseja excluir essa Ordem de Produção?"), mrYes);
    Responde(QStringLiteral("Ordem de produção excluída com sucesso!"));
    t.tbExcluir->Click();
    EXPECT_EQ(Texto(reserva), antes);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The order is first built by writing the datasets directly, without the entry line, then reopened
// and changed on the same form. The last part needs the order saved earlier, so the steps depend
// on each other.
TEST_F(FormPVCBDemoTest, PedidoDaCestaDemoCriadoAlteradoERegravado)
{
    // A full stock count of the company refuses the menu item.
    ExecutaSQL(QStringLiteral("insert into inventario (inv_empparcod, inv_sta, inv_parcial) "
                              "values (1, 'AB', 'N')"));
    // The open count inserted above must bring this refusal, and the form must not have been
    // created either.
    Responde(QStringLiteral("Esta tela não pode ser aberta!"));
    EXPECT_NE(ExecutaItemMenuClassico(QStringLiteral("venpvcb")), TResultadoAbertura::Aberta);
    EXPECT_TRUE(FormPVCB.isNull());
    // The count has to go before the menu item is tried again, or the next opening would be
    // refused too.
    ExecutaSQL(QStringLiteral("delete from inventario"));

    ASSERT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpvcb")), TResultadoAbertura::Aberta);
    ASSERT_FALSE(FormPVCB.isNull());
    TFormPVCB &t = *FormPVCB;
    t.PodeIncluir = t.PodeAlterar = t.PodeExcluir = true;

    t.tbNovoClick(nullptr);
    ASSERT_TRUE(t.Editando());
    t.QueryPV->FieldByName(QStringLiteral("pvrcaparcod")).SetAsInteger(22);
    t.QueryPV->FieldByName(QStringLiteral("pvcliparcod")).SetAsInteger(30);
    t.QueryPV->FieldByName(QStringLiteral("pvplpgcod")).SetAsInteger(1);
    t.QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(1);
    // The demo basket at its book price, as the entry line posts it.
    const auto preco = AbreConsultaSQL(
        QStringLiteral("select fprembcod, fprvltab from f_preco(f_livro_do_cliente(30, 1), 22, "
                       "30, 1, 1) where fprprocod = 9500"));
    // Without a price row for product 9500 the field reads below would mean nothing, so the test
    // stops here.
    ASSERT_FALSE(preco->Eof());
    const double valor = preco->Fields(1).AsFloat();
    TQuery &l = *t.QueryPVICB;
    l.Append();
    l.FieldByName(QStringLiteral("pviprocod")).SetAsInteger(9500);
    l.FieldByName(QStringLiteral("pviuvecod")).SetAsInteger(preco->Fields(0).AsInteger());
    l.FieldByName(QStringLiteral("pviuvedes")).SetAsString(QStringLiteral("CESTA"));
    l.FieldByName(QStringLiteral("pviuveun")).SetAsString(QStringLiteral("UN"));
    l.FieldByName(QStringLiteral("pviuvemult")).SetAsFloat(1);
    l.FieldByName(QStringLiteral("pviqtde")).SetAsFloat(1);
    // Table price, sale price and line total all take the same value: one basket, no discount.
    l.FieldByName(QStringLiteral("pvivltab")).SetAsFloat(valor);
    l.FieldByName(QStringLiteral("pvivlven")).SetAsFloat(valor);
    l.FieldByName(QStringLiteral("pvivltotal")).SetAsFloat(valor);
    l.FieldByName(QStringLiteral("appsigla")).SetAsString(QStringLiteral("CB"));
    l.Post();
    t.tbGravar->Click();
    ASSERT_FALSE(t.Editando()) << dialogs.LastShown().toStdString();
    const int pvcod = t.CodigoPedido();
    ASSERT_GT(pvcod, 0);
    QCoreApplication::processEvents();
    t.PageControl1->SetActivePage(t.tsPedido);
    t.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath("FormPVCB_demo.png"));

    t.tbAlterar->Click();
    ASSERT_TRUE(t.Editando());
    t.QueryPVICB->Edit();
    t.QueryPVICB->FieldByName(QStringLiteral("pviqtde")).SetAsFloat(2);
    // Quantity and total are changed together so that the line still holds quantity times price.
    // The later check on the sum of the items expects this total rounded to cents.
    t.QueryPVICB->FieldByName(QStringLiteral("pvivltotal")).SetAsFloat(2 * valor);
    t.QueryPVICB->Post();
    t.tbGravar->Click();
    ASSERT_FALSE(t.Editando()) << dialogs.LastShown().toStdString();
    // Read left to right: status, channel, alteration mark, number of items and their quantities.
    // Two baskets of 1, 2 and 1 give 2,4,2. concat_ws leaves out nulls, so a null mark would
    // shorten the string and fail; the mark must be a real 0.
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(' ', pvsta, pvcanal, "
                                   "pvusuparcodalterando, (select count(*) from pvi where "
                                   "pvipvcod = pvcod), (select string_agg(pviqtde::text, ',' "
                                   "order by pviseq) from pvi where pvipvcod = pvcod)) from pv "
                                   "where pvcod = :0"),
                    pvcod),
              QStringLiteral("AA BR 0 3 2,4,2"));
    // The items add up to the basket line's value.
    EXPECT_NEAR(RetornaValorSQL(QStringLiteral("select sum(pvivltotal) from pvi where pvipvcod "
                                               "= :0"),
                                pvcod)
                    .AsFloat(),
                std::round(2 * valor * 100) / 100, 0.001);

    // Another user holds it.
    ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = 20 where pvcod = :0"), pvcod);
    // The session is user 2 and the mark now says 20, so the message has to name the other user.
    Responde(QStringLiteral("Este pedido não pode ser alterado pois já está sendo pelo usuário "
                            ":CARLOS ALBERTO MENDES!"));
    t.tbAlterar->Click();
    EXPECT_FALSE(t.Editando());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The basket line typed as a user types it on the demo company: "&Novo", the representative
// and client codes typed and left, the demo basket's code, quantity and Enter, "&Gravar": an
// approved order with one item per component and their reservation. Then the same from
// "Importar Proposta" of a produced order of a proposal for the demo supermarket.
TEST_F(FormPVCBDemoTest, LinhaDigitadaEImportadaDeProposta)
{
    ASSERT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpvcb")), TResultadoAbertura::Aberta);
    TFormPVCB &t = *FormPVCB;
    t.PodeIncluir = t.PodeAlterar = t.PodeExcluir = true;
    // The reservation kept equals the recount of the components' live orders.
    auto reservaEmDia = [] {
        // Counts the products whose kept reservation differs from the recount; zero means up to
        // date. A null reservation counts as 0, and "is distinct from" still compares when the
        // recount is null. The join is an inner one, so products present on both sides are
        // compared.
        return RetornaValorSQL(QStringLiteral("select count(*) from est join "
                                              "f_reserva_produtos(1, array[9101, 9102, 9103]) r "
                                              "on r.procod = estprocod where estempparcod = 1 and "
                                              "coalesce(estqtderes, 0) is distinct from r.qtde"))
                   .AsInteger() == 0;
    };

    t.tbNovo->Click();
    ASSERT_TRUE(t.Editando());
    t.QueryPV->FieldByName(QStringLiteral("pvrcaparcod")).SetAsInteger(22);
    t.bbRCAClick(t.DBEdit1);
    t.QueryPV->FieldByName(QStringLiteral("pvcliparcod")).SetAsInteger(30);
    t.bbCliClick(t.DBEdit4);
    // The code must still be 30 after its handler has run; otherwise the client was not accepted
    // and the rest of the test has no basis.
    ASSERT_EQ(t.QueryPV->FieldByName(QStringLiteral("pvcliparcod")).AsInteger(), 30)
        << dialogs.LastShown().toStdString();
    // Plan and collection type are filled with 1 only when the client's lookup left them empty, so
    // values brought by the screen are kept.
    if (t.QueryPV->FieldByName(QStringLiteral("pvplpgcod")).AsInteger() <= 0)
        t.QueryPV->FieldByName(QStringLiteral("pvplpgcod")).SetAsInteger(1);
    if (t.QueryPV->FieldByName(QStringLiteral("pvtccod")).AsInteger() <= 0)
        t.QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(1);
    t.PageControl1->SetActivePage(t.tsItens);
    t.EditProCod->SetText(QStringLiteral("9500"));
    // Leaving the product code must bring the selling unit and the price; both are asserted before
    // the quantity, because Enter posts the line with them.
    t.EditProCodExit(t.EditProCod);
    ASSERT_FALSE(t.EditUVECod->Text().isEmpty());
    ASSERT_GT(ExtraiValor(t.EditVlProduto->Text()), 0);
    t.EditQtde->SetText(QStringLiteral("2"));
    QChar enter(u'\r');
    t.EditQtdeKeyPress(t.EditQtde, enter);
    ASSERT_EQ(t.QueryPVICB->RecordCount(), 1) << dialogs.LastShown().toStdString();
    t.tbGravar->Click();
    ASSERT_FALSE(t.Editando()) << dialogs.LastShown().toStdString();
    const int pvcod = t.CodigoPedido();
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(' ', pvsta, (select count(*) from pvi where "
                                   "pvipvcod = pvcod), (select string_agg(pviqtde::text, ',' "
                                   "order by pviseq) from pvi where pvipvcod = pvcod)) from pv "
                                   "where pvcod = :0"),
                    pvcod),
              QStringLiteral("AA 3 2,4,2"));
    EXPECT_TRUE(reservaEmDia());

    // A produced order of a proposal for the supermarket, imported.
    ExecutaSQL(QStringLiteral(
        "insert into cbprop (cbpropdes, cbpropsta, cbpropcadusuparcod, cbpropcliparcod, "
        "cbpropplpgcod, cbproptccod, cbpropcbprocod, cbpropvl, cbpropvlven, cbproppercdesc) "
        "values ('CESTA ESCOLAR PROPOSTA', 'A', 2, 30, 1, 3, 9500, 50, 50, 0)"));
    // The insert does not give the code, so the highest one is taken as the proposal just made.
    // This holds as long as nothing else inserts proposals in between.
    const int proposta =
        RetornaValorSQL(QStringLiteral("select max(cbpropcod) from cbprop")).AsInteger();
    ExecutaSQL(QStringLiteral("insert into op (opcod, opempparcod, opsta, opcbpropcod) values "
                              "(9901, 1, 'PD', :0)"),
               proposta);
    ExecutaSQL(QStringLiteral("insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values "
                              "(9901, 9500, 1, 1)"));
    // One 9101 at 20 and three 9102 at 10 make 50, the proposal's value. The mix differs on
    // purpose from the demo basket's 1, 2 and 1, so the final check can tell items taken from the
    // order from items taken from the basket.
    ExecutaSQL(QStringLiteral("insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, "
                              "opimpqtde, opimpvl, opimppercdesc, opimpvlven) values (9901, 9500, "
                              "9101, 1, 20, 0, 20), (9901, 9500, 9102, 3, 10, 0, 10)"));
    // Gives the client representative 22 only if he has none; an existing one stays.
    ExecutaSQL(QStringLiteral("update cli set clircaparcod = 22 where cliparcod = 30 and "
                              "coalesce(clircaparcod, 0) = 0"));
    // The cast decides: a form that is not the list is cancelled. In the list, order 9901 is found
    // first, because the double click acts on the current row.
    dialogs.AnswerForm(QString(), [](TForm &form) -> TModalResult {
        auto *lista = dynamic_cast<TFormL *>(&form);
        if (!lista)
            return mrCancel;
        EXPECT_TRUE(lista->QueryLoc->Locate(QStringLiteral("OP"), 9901));
        lista->DBGridBDblClick(lista->DBGridB);
        return mrNone;
    });
    t.tbImportarOP->Click();
    ASSERT_TRUE(t.Editando()) << dialogs.LastShown().toStdString();
    ASSERT_EQ(t.QueryPVICB->RecordCount(), 1) << dialogs.LastShown().toStdString();
    t.tbGravar->Click();
    ASSERT_FALSE(t.Editando()) << dialogs.LastShown().toStdString();
    // The sales order keeps the number of the production order, 9901, and has two items with that
    // order's quantities, not the three of the demo basket.
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(' ', pvsta, pvcbopcod, (select "
                                   "string_agg(pviprocod || 'x' || pviqtde, ',' order by pviseq) "
                                   "from pvi where pvipvcod = pvcod)) from pv where pvcod = :0"),
                    t.CodigoPedido()),
              QStringLiteral("AA 9901 9101x1,9102x3"));
    EXPECT_TRUE(reservaEmDia());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
