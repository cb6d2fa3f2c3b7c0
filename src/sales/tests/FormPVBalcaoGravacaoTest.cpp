// The counter order's save on the demonstration company, as a user at the counter lives it: the
// classic menu "Pedido Balcão", "&Novo" with the company's counter defaults, the consumer's name
// typed, two products typed with their quantities, "&Gravar" answered Yes: the order approved and
// moved to separation ("MP") with its counter loading "MT", the separation map handed to the print
// manager; "Caixa Balcão" says the counter cash register is not in this version yet.
#include "FormPVDemoTestSupport.h"

#include "core/printing/DMImpressao.h"
#include "core/text/Valores.h"
#include "platform/ui/Menus.h"
#include "sales/FormPVBalcao.h"
#include "shell/MenuClassico.h"
#include "testsupport/DemoTestSupport.h"

#include <QTest>
#include <QWidget>

namespace {

class FormPVBalcaoGravacaoTest : public TelaPVDemoTest
{
protected:
    void SetUp() override
    {
        TelaPVDemoTest::SetUp();
        // The user left the search by bar code last time.
        IniciaModoBuscaProdutoPV(QStringLiteral("C.B."));
    }

    void TearDown() override
    {
        RegistrarGerenciadorImpressao({});
        if (FormPVBalcao) {
            FormPVBalcao->QueryPV->Close();
            delete FormPVBalcao.data();
        }
        TelaPVTest::TearDown();
    }

    // The item of the classic menu bar with this caption.
    static TMenuItem *ItemMenu(QWidget &janela, const QString &titulo)
    {
        CriaMenuClassico(&janela);
        for (TMenuItem *item : janela.findChildren<TMenuItem *>())
            if (item->Caption() == titulo)
                return item;
        return nullptr;
    }

    // A product typed by code, its quantity typed and Enter: the line written.
    static void DigitaItem(TFormPVBalcao &tela, const QString &produto, const QString &qtde)
    {
        TypeAndLeave(tela.EditProCod, produto);
        ASSERT_FALSE(tela.EditProDes->Text().isEmpty()) << produto.toStdString();
        TypeAndLeave(tela.EditQtde, qtde, Qt::Key_Return);
    }

    TScriptedDialogs dialogs;
};

TEST_F(FormPVBalcaoGravacaoTest, PedidoGravadoVaiParaSeparacao)
{
    const auto reserva = [](int produto) {
        return Numero(QStringLiteral("select estqtderes from est where estempparcod = 1 and "
                                     "estprocod = :0"),
                      produto);
    };
    const double reserva9101 = reserva(9101), reserva9103 = reserva(9103);

    // The menu as the user sees it.
    QWidget principal;
    TMenuItem *item = ItemMenu(principal, QStringLiteral("Pedido Balcão"));
    ASSERT_NE(item, nullptr);
    item->Click();
    ASSERT_FALSE(FormPVBalcao.isNull());
    TFormPVBalcao &tela = *FormPVBalcao;
    tela.resize(1366, 768);
    AtivaJanela(tela);

    // "&Novo": the counter's client, seller, operation, collection type and plan.
    tela.tbNovo->Click();
    ASSERT_EQ(tela.QueryPV->State(), dsEdit) << dialogs.LastShown().toStdString();
    const int pvcod = tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
    ASSERT_GT(pvcod, 0);
    const auto conf = AbreConsultaSQL(
        QStringLiteral("select conf_cli_pvvarejo, conf_rca_pvvarejo, conf_opnf_pvvarejo, "
                       "conf_tc_pvvarejo, conf_pp_pvvarejo from conf where confempparcod = 1"));
    ASSERT_FALSE(conf->Eof());
    int k = 0;
    for (const char *campo : {"pvcliparcod", "pvrcaparcod", "pvopnfcod", "pvtccod", "pvplpgcod"})
        EXPECT_EQ(tela.QueryPV->FieldByName(QString::fromLatin1(campo)).AsInteger(),
                  conf->Fields(k++).AsInteger())
            << campo;
    EXPECT_EQ(tela.EditCliDes->Text(), QStringLiteral("SUPERMERCADO BOA COMPRA LTDA"));
    EXPECT_EQ(tela.ActiveControl(), tela.DBEditNomeCliente);
    TypeText(tela.DBEditNomeCliente, QStringLiteral("MARIA DA CONCEI"));
    TypeText(tela.DBEditNomeCliente, QStringLiteral("ÇÃO"));
    // The edit keeps letters without accents.
    EXPECT_EQ(tela.DBEditNomeCliente->Text(), QStringLiteral("MARIA DA CONCEICAO"));

    // Two products typed on the items page, by code, each with its quantity and Enter.
    ClickTab(tela.PageControl1, tela.TabSheet2);
    ASSERT_EQ(tela.PageControl1->ActivePage(), tela.TabSheet2);
    // The search by product code: the screen opened on the mode the user left last, the arrow
    // beside the button turns it.
    ASSERT_EQ(tela.bbPro->Caption(), QStringLiteral("C.B."));
    QTest::mouseClick(tela.bbseta, Qt::LeftButton);
    ASSERT_EQ(tela.bbPro->Caption(), QStringLiteral("Pro."));
    DigitaItem(tela, QStringLiteral("9101"), QStringLiteral("2"));
    DigitaItem(tela, QStringLiteral("9103"), QStringLiteral("3"));
    ASSERT_EQ(tela.QueryPVI->RecordCount(), 2) << dialogs.LastShown().toStdString();
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pviprocod||'x'||pviqtde::int, ' ' order by "
                                   "pviseq) from pvi where pvipvcod = :0"),
                    pvcod),
              QStringLiteral("9101x2 9103x3"));
    EXPECT_EQ(Texto(QStringLiteral("select pvsta||' '||pvsit from pv where pvcod = :0"), pvcod),
              QStringLiteral("AA DIGITANDO"));

    // "&Gravar", Yes: approved, its loading "MT", moved to separation, the map to the print
    // manager.
    QStringList impressoes;
    RegistrarGerenciadorImpressao([&impressoes](const QString &operacao, const QString &param) {
        impressoes << operacao + u' ' + param;
        return true;
    });
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja gravar este pedido?"),
                             mrYes);
    Clica(tela.tbGravar);
    ASSERT_EQ(dialogs.PendingAnswers(), 0);
    ASSERT_FALSE(tela.Editando()) << dialogs.LastShown().toStdString();
    EXPECT_EQ(Texto(QStringLiteral("select pvsta||' '||pvsit||' '||pvbloq||' '||pvnomecliente||' "
                                   "'||pvusuparcodalterando from pv where pvcod = :0"),
                    pvcod),
              QStringLiteral("MP APROVADO N MARIA DA CONCEICAO 0"));
    EXPECT_EQ(Texto(QStringLiteral("select count(*)||' '||min(carsta)||' '||min(carobs)||' '||"
                                   "min(caracao)||' '||bool_and(carcod = pvcarcod)||' '||"
                                   "bool_and(carempparcod = 1) from car join pv on pvcarcod = "
                                   "carcod where pvcod = :0"),
                    pvcod),
              QStringLiteral("1 MT Carregamento Balcão CARREGAMENTO VIA PEDIDO BALCAO true true"));
    EXPECT_EQ(impressoes, QStringList{QStringLiteral("MAPA_SEP_PED P_PVCOD=%1").arg(pvcod)});
    // The order holds its stock: 2 bales of six and 3 boxes of twenty.
    EXPECT_DOUBLE_EQ(reserva(9101) - reserva9101, 12);
    EXPECT_DOUBLE_EQ(reserva(9103) - reserva9103, 60);
    // The screen shows the saved order.
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvsta")).AsString(), QStringLiteral("MP"));
    EXPECT_EQ(tela.QueryPVI->RecordCount(), 2);
    // Its header page: the code, the client's credit limit and what is left of it after this
    // order.
    EXPECT_EQ(tela.PanelCodigo->Caption(), QStringLiteral(" Código => %1").arg(pvcod));
    const int cliente = tela.QueryPV->FieldByName(QStringLiteral("pvcliparcod")).AsInteger();
    EXPECT_EQ(tela.EditCliLimite->Text(),
              FormataValor(
                  Numero(QStringLiteral("select clilim from cli where cliparcod = :0"), cliente)));
    EXPECT_EQ(tela.EditCliLimiteDisp->Text(),
              FormataValor(Numero(QStringLiteral("select f_calc_clilimdisp(1, :0)"), cliente)));
    SalvaImagem(tela, QStringLiteral("FormPVBalcao_gravado.png"));
    ClickTab(tela.PageControl1, tela.TabSheet2);
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabSheet2);
    SalvaImagem(tela, QStringLiteral("FormPVBalcao_gravado_itens.png"));

    // "Caixa Balcão": the counter cash register is not in this version.
    ASSERT_TRUE(tela.tbCaixaBalcao->isVisible());
    ASSERT_TRUE(tela.tbCaixaBalcao->Enabled());
    RespondeMensagemContendo(dialogs, QStringLiteral("Tela ainda não disponível nesta versão."));
    Clica(tela.tbCaixaBalcao);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
