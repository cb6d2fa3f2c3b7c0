// The counter/wholesale order screen on the demonstration company, as a new user meets it: the
// classic menu refuses it during a full stock count, then opens it; "&Novo" takes the company's
// counter defaults (the route's seller, the sale operation, cash and the cash plan); the invoicing
// by loading is refused while the screen is open.
#include "FormPVDemoTestSupport.h"

#include "sales/FormPVvarejo.h"
#include "testsupport/DemoTestSupport.h"

namespace {

class FormPVvarejoDemoTest : public TelaPVDemoTest
{
protected:
    void TearDown() override
    {
        if (FormPVvarejo) {
            FormPVvarejo->QueryPV->Close();
            delete FormPVvarejo.data();
        }
        ExecutaSQL(QStringLiteral("delete from inventario"));
        TelaPVTest::TearDown();
    }

    TScriptedDialogs dialogs;
};

TEST_F(FormPVvarejoDemoTest, AbreComOsPadroesDoBalcao)
{
    ExecutaSQL(QStringLiteral("insert into inventario (inv_empparcod, inv_sta, inv_parcial) "
                              "values (1, 'AB', 'N')"));
    RespondeMensagemContendo(dialogs, MensagemContagemEstoque);
    EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpedvarejo")),
              TResultadoAbertura::Indisponivel);
    EXPECT_TRUE(FormPVvarejo.isNull());
    ExecutaSQL(QStringLiteral("delete from inventario"));

    ASSERT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpedvarejo")), TResultadoAbertura::Aberta);
    ASSERT_FALSE(FormPVvarejo.isNull());
    TFormPVvarejo &tela = *FormPVvarejo;
    tela.tbNovo->Click();
    ASSERT_EQ(tela.QueryPV->State(), dsInsert) << dialogs.LastShown().toStdString();
    const auto inteiro = [&tela](const char *campo) {
        return tela.QueryPV->FieldByName(QString::fromLatin1(campo)).AsInteger();
    };
    const auto conf = AbreConsultaSQL(
        QStringLiteral("select conf_rca_pvvarejo, conf_opnf_pvvarejo, conf_tc_pvvarejo from "
                       "conf where confempparcod = 1"));
    ASSERT_FALSE(conf->Eof());
    EXPECT_EQ(inteiro("pvparcod"), conf->Fields(0).AsInteger());
    EXPECT_EQ(inteiro("pvopnfcod"), conf->Fields(1).AsInteger());
    EXPECT_EQ(inteiro("pvtccod"), conf->Fields(2).AsInteger());
    EXPECT_GT(inteiro("pvparcod"), 0);
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvca")).AsString(), QStringLiteral("BL"));
    SalvaImagem(tela, QStringLiteral("FormPVvarejo_demo.png"));

    RespondeMensagemContendo(dialogs, MensagemTelaPedidoAberta);
    EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venfatfat")),
              TResultadoAbertura::Indisponivel);
    tela.QueryPV->Cancel();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
