// The desk order's whole life on the demonstration company, as a new user lives it: the menu
// "Pedido - Telemarketing Ativo", a new order for a demo client, one product picked from the
// product search and one typed, a discount typed on the first line, "&Gravar" (the order's number
// shown), the screen closed and the order found with "&Buscar", altered and saved again, a
// deletion cancelled and then made with a demo reason; and a new order whose window is closed
// without saving, which leaves no approved order behind.

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/FormL2.h"
#include "core/tests/FormsTestSupport.h"
#include "core/text/Texto.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "products/DMPromocao.h"
#include "products/FormPromocao.h"
#include "products/RegistroProdutos.h"
#include "products/RegistroTelasProdutos.h"
#include "registrations/DMFin.h"
#include "registrations/DMVen.h"
#include "registrations/tests/CadastrosTestSupport.h"
#include "sales/DMPVBuscaPro.h"
#include "sales/FormExc.h"
#include "sales/FormPV.h"
#include "sales/FormPVAprov.h"
#include "sales/FormPVBusca.h"
#include "sales/FormPVBuscaPro.h"
#include "sales/RegistroTelasVendas.h"
#include "sales/RegistroVendas.h"
#include "testsupport/DemoTestSupport.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestInput.h"
#include "testsupport/ValoresLidos.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using teste::Texto;

class PercursoPedidoDemoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TestDatabase::CarregaDemo();
        ConectaBancoTeste();
    }

    void SetUp() override
    {
        IniciaSessaoTeste();
        Sessao.Login = QStringLiteral("demo");
        Sessao.CodigoEmpresa = 1;
        Sessao.CodigoUsuario = 2;
        ExecutaSQL(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));
        ObtemDMVen();
        ObtemDMFin();
        // As start-up does.
        RegistrarParesColunasProdutos();
        RegistrarParesColunasVendas();
        RegistrarTelasVendas();
    }

    void TearDown() override
    {
        if (FormPV)
            delete FormPV.data();
        if (FormPVAprov) {
            FormPVAprov->QueryPV->Close();
            delete FormPVAprov.data();
        }
        EncerraTelasTeste();
    }

    // The order screen from its menu entry, active as the user's window.
    static TFormPV &Abre()
    {
        EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formpvtl")));
        if (!FormPV)
            throw std::runtime_error("the order screen did not open");
        QApplication::setActiveWindow(FormPV);
        EXPECT_TRUE(QTest::qWaitForWindowActive(FormPV));
        return *FormPV;
    }

    static void Fecha(TFormPV &tela)
    {
        tela.tbSair->Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(FormPV.isNull());
    }

    // "&Novo" with the route's seller, the supermarket and the sale operation.
    static int NovoPedido(TFormPV &tela)
    {
        // The user's window again (a dialog may have been the last one active).
        QApplication::setActiveWindow(&tela);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&tela));
        tela.tbNovo->Click();
        EXPECT_EQ(tela.QueryPV->State(), dsEdit);
        TypeAndLeave(tela.DBEditRcaCod, QStringLiteral("22"));
        TypeAndLeave(tela.DBEditCliCod, QStringLiteral("30"));
        EXPECT_EQ(tela.EditCliDes->Text(), QStringLiteral("SUPERMERCADO BOA COMPRA LTDA"));
        TypeAndLeave(tela.DBEditOpnfCod, QStringLiteral("1"));
        return tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
    }

    TScriptedDialogs dialogs;
};

TEST_F(PercursoPedidoDemoTest, VidaInteiraDoPedido)
{
    TFormPV &tela = Abre();
    // The window of a 1366×768 display.
    tela.resize(1366, 768);
    const int pvcod = NovoPedido(tela);
    ClickTab(tela.PageControl1, tela.tsItens);
    ASSERT_EQ(tela.PageControl1->ActivePage(), tela.tsItens);
    tela.bbPro->SetCaption(QStringLiteral("Pro."));

    // The first product from the list button: the search lists the company's products.
    int listados = 0;
    dialogs.AnswerForm("TFormPVBuscaPro", [&listados](TForm &f) {
        auto &busca = static_cast<TFormPVBuscaPro &>(f);
        TQuery *q = DMPVBuscaProCompartilhado().QueryPro;
        listados = q->RecordCount();
        EXPECT_TRUE(q->Locate(QStringLiteral("procod"), 9101));
        busca.DBGridBDblClick(busca.DBGridB);
        return mrOk;
    });
    tela.EditProCod->setFocus();
    tela.bbPro->Click();
    EXPECT_GE(listados, 5);
    ASSERT_EQ(tela.EditProCod->Text(), QStringLiteral("9101"));
    const double tabela = ExtraiValor(tela.EditVlProduto->Text());
    ASSERT_GT(tabela, 0);
    TypeAndLeave(tela.EditQtde, QStringLiteral("2"), Qt::Key_Return);
    ASSERT_TRUE(tela.EditPercDescAplicado->hasFocus());
    // Enter brought the discount with its "0,00" selected: 5 % typed replaces it, and Tab
    // writes the line with it.
    TypeText(tela.EditPercDescAplicado, QStringLiteral("5"));
    EXPECT_EQ(tela.EditPercDescAplicado->Text(), QStringLiteral("5"));
    QTest::keyClick(tela.EditPercDescAplicado, Qt::Key_Tab);
    ASSERT_EQ(tela.QueryPVI->RecordCount(), 1) << dialogs.LastShown().toStdString();
    EXPECT_NEAR(tela.QueryPVI->FieldByName(QStringLiteral("pvivlven")).AsFloat(), tabela * 0.95,
                0.01);

    // The second one typed, without discount.
    TypeAndLeave(tela.EditProCod, QStringLiteral("9102"));
    TypeAndLeave(tela.EditQtde, QStringLiteral("1"), Qt::Key_Return);
    QTest::keyClick(tela.EditPercDescAplicado, Qt::Key_Return);
    ASSERT_EQ(tela.QueryPVI->RecordCount(), 2);

    // The order screen on a 1366×768 display, its totals strip in view.
    auto *totais = tela.findChild<QWidget *>(QStringLiteral("PanelTotais"));
    ASSERT_NE(totais, nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(totais->visibleRegion().isEmpty());
    EXPECT_LE(totais->mapTo(&tela, QPoint(0, totais->height())).y(), tela.height());
    EXPECT_LE(tela.height(), 768);
    tela.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath("FormPV_1366x768.png"));

    // Saved: approved, within the demo client's credit, its number shown in the code panel.
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja gravar este pedido?"),
                             mrYes);
    tela.tbGravar->Click();
    ASSERT_EQ(tela.QueryPV->State(), dsBrowse) << dialogs.LastShown().toStdString();
    EXPECT_EQ(Texto(QStringLiteral("select pvsta || ' ' || pvsit from pv where pvcod = :0"), pvcod),
              QStringLiteral("AA APROVADO"));
    EXPECT_EQ(tela.PanelCodigo->Caption(), QStringLiteral(" Código => %1").arg(pvcod));
    EXPECT_TRUE(tela.PanelCodigo->isVisible());
    EXPECT_GE(tela.PanelCodigo->width(),
              tela.PanelCodigo->fontMetrics().horizontalAdvance(tela.PanelCodigo->Caption()));
    Fecha(tela);

    // Found again with "&Buscar", altered (the second line raised to 3) and saved.
    TFormPV &outra = Abre();
    dialogs.AnswerForm("TFormPVBusca", [pvcod](TForm &form) {
        auto &busca = dynamic_cast<TFormPVBusca &>(form);
        busca.Selecionar();
        EXPECT_TRUE(busca.QueryLoc->Locate(QStringLiteral("pvcod"), pvcod));
        busca.Escolher();
        return mrOk;
    });
    outra.tbBuscar->Click();
    ASSERT_EQ(outra.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), pvcod);
    ASSERT_EQ(outra.QueryPVI->RecordCount(), 2);
    outra.tbAlterar->Click();
    ASSERT_EQ(outra.QueryPV->State(), dsEdit) << dialogs.LastShown().toStdString();
    ClickTab(outra.PageControl1, outra.tsItens);
    ASSERT_EQ(outra.PageControl1->ActivePage(), outra.tsItens);
    outra.bbPro->SetCaption(QStringLiteral("Pro."));
    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"),
                             mrYes);
    TypeAndLeave(outra.EditProCod, QStringLiteral("9102"));
    TypeAndLeave(outra.EditQtde, QStringLiteral("3"), Qt::Key_Return);
    QTest::keyClick(outra.EditPercDescAplicado, Qt::Key_Return);
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja gravar este pedido?"),
                             mrYes);
    outra.tbGravar->Click();
    ASSERT_EQ(outra.QueryPV->State(), dsBrowse) << dialogs.LastShown().toStdString();
    EXPECT_EQ(Texto(QStringLiteral("select pvsta || ' ' || (select string_agg(pviqtde::text, ',' "
                                   "order by pviseq) from pvi where pvipvcod = pvcod) from pv "
                                   "where pvcod = :0"),
                    pvcod),
              QStringLiteral("AA 2,3"));

    // A deletion given up leaves "&Excluir" for the one made with a demo reason.
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja excluir esse pedido?"),
                             mrYes);
    dialogs.AnswerForm("TFormExc", mrCancel);
    outra.tbExcluir->Click();
    ASSERT_TRUE(outra.tbExcluir->Enabled());
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja excluir esse pedido?"),
                             mrYes);
    dialogs.AnswerForm("TFormExc", [](TForm &f) {
        auto &exc = static_cast<TFormExc &>(f);
        // Up as the user sees it: the code typed and left looks the reason up.
        exc.show();
        QApplication::setActiveWindow(&exc);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&exc));
        TypeAndLeave(exc.EditMotivoCod, QStringLiteral("1"));
        EXPECT_EQ(exc.EditMotivoDes->Text(), QStringLiteral("DESISTENCIA DO CLIENTE"));
        exc.MemoObs->SetText(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
        exc.tbConfirmar->Click();
        return exc.Excluiu() ? mrOk : mrCancel;
    });
    RespondeMensagemContendo(dialogs, QStringLiteral("Exclusão efetuada."));
    outra.tbExcluir->Click();
    EXPECT_EQ(
        Texto(QStringLiteral("select pvsta || ' ' || pvtmecod from pv where pvcod = :0"), pvcod),
        QStringLiteral("EX 1"));
    EXPECT_FALSE(outra.tbExcluir->Enabled());

    // A new order whose window is closed without saving: no approved order is left behind.
    const int aberto = NovoPedido(outra);
    RespondeMensagemContendo(dialogs, QStringLiteral("Deseja salvar alterações antes de sair?"),
                             mrNo);
    Fecha(outra);
    EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = :0"), aberto),
              QStringLiteral("EX"));
    EXPECT_EQ(
        Texto(QStringLiteral("select count(*) from pv where pvsta = 'AA' and pvcod <> :0"), pvcod),
        QStringLiteral("0"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A percentage promotion made from "Administrar Promoção" on a demo product prices that product
// in a new desk order, whose line records the promotion.
TEST_F(PercursoPedidoDemoTest, PromocaoPrecificaPedido)
{
    RegistrarTelasProdutos();
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formpromocao")));
    ASSERT_FALSE(FormPromocao.isNull());
    TFormPromocao &p = *FormPromocao;
    QApplication::setActiveWindow(&p);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&p));
    p.tbNovo->Click();
    TypeAndLeave(p.DBEdit1, QStringLiteral("FEIJAO EM OFERTA"));
    TypeAndLeave(p.DBEditEmp, QStringLiteral("1"));
    ClickTab(p.PageControl1, p.TabProduto);
    TypeAndLeave(p.EditProCod, QStringLiteral("9102"));
    TypeAndLeave(p.EditUveCod, QStringLiteral("9102"));
    p.EditValor->setFocus(); // clicked: its table value is loaded
    ASSERT_TRUE(p.EditValor->hasFocus()) << dialogs.LastShown().toStdString();
    const double tabela = ExtraiValor(p.EditValorTabela->Text());
    ASSERT_GT(tabela, 0);
    TypeText(p.EditValor, QStringLiteral("10"));
    QTest::keyClick(p.EditValor, Qt::Key_Return);
    ASSERT_EQ(p.DMPromocao()->QIPromocao->RecordCount(), 1);
    p.tbGravar->Click();
    const int promocao = RetornaValorSQL(QStringLiteral("select max(promcod) from promocao where "
                                                        "promdes = 'FEIJAO EM OFERTA'"))
                             .AsInteger();
    ASSERT_GT(promocao, 0) << dialogs.LastShown().toStdString();
    delete FormPromocao.data();

    TFormPV &tela = Abre();
    const int pvcod = NovoPedido(tela);
    ClickTab(tela.PageControl1, tela.tsItens);
    TypeAndLeave(tela.EditProCod, QStringLiteral("9102"));
    TypeAndLeave(tela.EditQtde, QStringLiteral("1"), Qt::Key_Return);
    QTest::keyClick(tela.EditPercDescAplicado, Qt::Key_Return);
    ASSERT_EQ(tela.QueryPVI->RecordCount(), 1) << dialogs.LastShown().toStdString();
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja gravar este pedido?"),
                             mrYes);
    tela.tbGravar->Click();
    ASSERT_EQ(tela.QueryPV->State(), dsBrowse) << dialogs.LastShown().toStdString();
    EXPECT_EQ(Texto(QStringLiteral("select pvipromcod from pvi where pvipvcod = :0"), pvcod),
              QString::number(promocao));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace

// A pending telesales order of the demo supermarket reviewed on the approval screen: the menu
// entry, "&Buscar" with the company's statuses, "&Alterar" and "Aprovado": approved, its history
// row written and its stock reserved as the recount counts it.
TEST_F(PercursoPedidoDemoTest, AprovacaoDePedidoPendente)
{
    const int pvcod = RetornaValorSQL(QStringLiteral("select nextval('pv_pvcod_seq')")).AsInteger();
    ExecutaSQL(QStringLiteral(
                   "insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, "
                   "pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, pvcadusuparcod, "
                   "pvcadhorario, pvvltotal, pvbloq, pvdtprog) select 1, :0, :0, 'AP', 'APROVADO', "
                   "'TA', 30, 22, 1, cli_plano_pagamento, coalesce(clitccod, (select "
                   "clitctccod from clitc where clitccliparcod = 30 order by clitcseq limit 1)), "
                   "2, now(), 20, 'N', now() from cli where cliparcod = 30"),
               pvcod);
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, "
                              "pvivltab, pvivlven) select 1, :0, 1, 9101, uvecod, "
                              "coalesce(uvemult, 1), 2, 0, 0, 10, 10 from uve_base where "
                              "uveprocod = 9101 order by uvecod limit 1"),
               pvcod);
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formpvaprov")));
    ASSERT_FALSE(FormPVAprov.isNull());
    TFormPVAprov &tela = *FormPVAprov;
    dialogs.AnswerForm("TFormL2", [pvcod](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("pvcod"), pvcod));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    tela.tbBuscar->Click();
    ASSERT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), pvcod);
    tela.tbAlterar->Click();
    ASSERT_EQ(tela.QueryPV->State(), dsEdit) << dialogs.LastShown().toStdString();
    tela.RadioGroupSituacao->SetItemIndex(0);
    RespondeMensagemContendo(dialogs, QStringLiteral("Pedido gravado com sucesso."));
    tela.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = :0"), pvcod),
              QStringLiteral("AA"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pvspvsta, ',') from pvs where pvspvcod = "
                                   ":0"),
                    pvcod),
              QStringLiteral("AA"));
    const QString reserva =
        QStringLiteral("select estqtderes from est where estprocod = 9101 and estempparcod = 1");
    const QString antes = Texto(reserva);
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1, array[9101])"));
    EXPECT_EQ(Texto(reserva), antes);
}

// A new telesales order typed on the approval screen of the demo company by its user: the
// representative, the supermarket (his plan and collection type come with him), the plan, the
// operation and a product with 3 packages, saved "Pendente"; found again by "&Buscar", altered
// and approved when only one package is left: approved with the one package served, the cut
// report shown instead of the success and the package reserved.
TEST_F(PercursoPedidoDemoTest, NovoPedidoNaAprovacao)
{
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formpvaprov")));
    ASSERT_FALSE(FormPVAprov.isNull());
    TFormPVAprov &tela = *FormPVAprov;
    tela.resize(1366, 768);
    QApplication::setActiveWindow(&tela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tela));
    tela.tbNovo->Click();
    ASSERT_EQ(tela.QueryPV->State(), dsInsert);
    TypeAndLeave(tela.DBEditRcaCod, QStringLiteral("22"));
    TypeAndLeave(tela.DBEditCliCod, QStringLiteral("30"));
    EXPECT_EQ(tela.EditCliDes->Text(), QStringLiteral("SUPERMERCADO BOA COMPRA LTDA"));
    // A plan of the client's book within his term, as the plan list offers them.
    const QString plano = Texto(QStringLiteral(
        "select min(ppcod) from lpclp join pp on ppcom = 'S' and lpclplpcod = "
        "f_livro_do_cliente(30, 1) and lpclpclpcod = ppclpcod join cli on cliparcod = 30 and "
        "pp_pz_medio <= clipz"));
    TypeAndLeave(tela.DBEditPPCod, plano);
    TypeAndLeave(tela.DBEditOpnfCod, QStringLiteral("1"));
    ASSERT_EQ(dialogs.PendingAnswers(), 0) << dialogs.Shown().join(" | ").toStdString();
    ClickTab(tela.PageControl1, tela.tsItens);
    tela.bbPro->SetCaption(QStringLiteral("Pro."));
    TypeAndLeave(tela.EditProCod, QStringLiteral("9101"));
    ASSERT_GT(ExtraiValor(tela.EditValor->Text()), 0) << dialogs.Shown().join(" | ").toStdString();
    tela.EditQtde->selectAll();
    TypeAndLeave(tela.EditQtde, QStringLiteral("3"), Qt::Key_Return);
    ASSERT_EQ(tela.QueryPVI->RecordCount(), 1) << dialogs.Shown().join(" | ").toStdString();
    tela.RadioGroupSituacao->SetItemIndex(1);
    RespondeMensagemContendo(dialogs, QStringLiteral("Pedido gravado com sucesso."));
    tela.tbGravar->Click();
    ASSERT_EQ(tela.QueryPV->State(), dsBrowse) << dialogs.Shown().join(" | ").toStdString();
    const int pvcod = tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
    EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = :0"), pvcod),
              QStringLiteral("AP"));

    // One package left free.
    const QString livre = QStringLiteral(
        "select f_qtdedisp(9101, 9101, 1, 'G', 'VE') from est where estprocod = 9101 and "
        "estempparcod = 1");
    ExecutaSQL(QStringLiteral("update est set estqtde = estqtde - :0 + 6 where estprocod = 9101 "
                              "and estempparcod = 1"),
               RetornaValorSQL(livre).AsFloat() * 6);
    const QString reserva =
        QStringLiteral("select estqtderes from est where estprocod = 9101 and estempparcod = 1");
    const double reservado = RetornaValorSQL(reserva).AsFloat();
    tela.AbrePedido(0, 0);
    dialogs.AnswerForm("TFormL2", [pvcod](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("pvcod"), pvcod));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    tela.tbBuscar->Click();
    ASSERT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), pvcod);
    tela.tbAlterar->Click();
    ASSERT_EQ(tela.QueryPV->State(), dsEdit) << dialogs.LastShown().toStdString();
    tela.RadioGroupSituacao->SetItemIndex(0);
    tela.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.Shown().join(" | ").toStdString();
    EXPECT_EQ(tela.QueryPV->State(), dsBrowse);
    EXPECT_EQ(Texto(QStringLiteral("select pvsta || ':' || (select pviqtdeate from pvi where "
                                   "pvipvcod = pvcod) from pv where pvcod = :0"),
                    pvcod),
              QStringLiteral("AA:1"));
    EXPECT_TRUE(tela.MemoCorte->isVisibleTo(&tela));
    EXPECT_TRUE(tela.MemoCorte->Text().contains(QStringLiteral("Valor Atendido : ")))
        << tela.MemoCorte->Text().toStdString();
    EXPECT_EQ(RetornaValorSQL(reserva).AsFloat(), reservado + 6);
    tela.grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath("FormPVAprovCorteDemo.png"));
}
