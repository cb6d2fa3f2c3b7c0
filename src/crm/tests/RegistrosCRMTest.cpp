#include "../../registrations/tests/CadastrosTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "core/printing/FormImpr.h"
#include "crm/FormArea_Venda.h"
#include "crm/RegistroTelasCRM.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/DMVen.h"

#include <QKeyEvent>

namespace {

class RegistrosCRMTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        RegistrarTelasCRM();
        ObtemDMVen();
        for (const char *sql :
             {"delete from cli where cliparcod = 5301", "update cli set cli_av_codigo = null",
              "delete from area_venda",
              "insert into area_venda values (1, 'LITORAL'), (2, 'SERRA')",
              "select setval('seq_area_venda', 2)",
              "insert into par (parcod, pardes, parcnpjcpf) values (5301, 'CLIENTE AREA', '9')",
              "insert into cli (cliparcod, cli_av_codigo) values (5301, 1)"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void TearDown() override
    {
        delete FormArea_Venda;
        EncerraTelasTeste();
    }

    void Responde(const QString &texto, TModalResult resultado)
    {
        dialogs.AnswerForm("TFormMens", [texto, resultado](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().contains(texto)) << mens.DialogText().toStdString();
            return resultado;
        });
    }

    void Busca(TFormCadastroVenda &f, int codigo)
    {
        dialogs.AnswerForm("TFormL2", [codigo](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL2 &>(form);
            EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("av_codigo"), Variant(codigo)));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d.DBGridB, &enter);
            return mrNone;
        });
        f.tbBuscar->Click();
    }

    static QString Descricao(int codigo)
    {
        return VarToStr(
            RetornaValorSQL(QStringLiteral("select coalesce((select av_descricao from area_venda "
                                           "where av_codigo = :0), '(nenhum)')"),
                            codigo));
    }

    TScriptedDialogs dialogs;
};

// The sales areas, as a user meets them: opened by their key, a new area typed and saved with
// the sequence's code, listed, searched, an area in use by a client refused with its text,
// a free one deleted after the confirmation.
TEST_F(RegistrosCRMTest, AreaDeVenda)
{
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formarea_venda")));
    TFormArea_Venda *f = FormArea_Venda;
    ASSERT_NE(f, nullptr);
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Manutenção de Área de Venda")));
    TDataSet *q = DMVen->QueryArea_Venda;

    f->tbNovo->Click();
    EXPECT_EQ(q->State(), dsInsert);
    f->DBEdit1->setFocus();
    TypeText(f->DBEdit1, QStringLiteral("planalto"));
    f->tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(q->Fields(0).AsInteger(), 3);
    EXPECT_EQ(Descricao(3), QStringLiteral("PLANALTO"));

    dialogs.AnswerForm("TFormImpr", [](TForm &form) -> TModalResult {
        auto &impr = dynamic_cast<TFormImpr &>(form);
        EXPECT_EQ(impr.TituloListagem, QStringLiteral("Listagem de Áreas de Venda"));
        QStringList linhas;
        for (impr.Query1->First(); !impr.Query1->Eof(); impr.Query1->Next())
            linhas << impr.Query1->Fields(1).AsString();
        EXPECT_EQ(linhas, (QStringList{"LITORAL", "PLANALTO", "SERRA"}));
        return mrCancel;
    });
    f->tbListagem->Click();

    Busca(*f, 1);
    EXPECT_EQ(q->Fields(0).AsInteger(), 1);
    Responde(QStringLiteral("Exclusão Rejeitada. Área de Venda está sendo utilizada em Cliente!"),
             mrOk);
    f->tbExcluir->Click();
    EXPECT_EQ(Descricao(1), QStringLiteral("LITORAL"));

    Busca(*f, 2);
    Responde(QStringLiteral("a Área de Venda"), mrYes);
    f->tbExcluir->Click();
    EXPECT_EQ(Descricao(2), QStringLiteral("(nenhum)"));
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    QPixmap png = f->grab();
    png.save(QStringLiteral("crm-area-venda.png"));
}

} // namespace
