#include "FormsTestSupport.h"

#include "core/forms/FormAguarde.h"
#include "platform/ui/Label.h"

namespace {

class FormAguardeTest : public FormsTest
{
};

int JanelasAguarde()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TFormAguarde *>(w))
            ++n;
    return n;
}

TEST_F(FormAguardeTest, MostraComOTextoDaFlagEFechaLiberando)
{
    const std::vector<std::pair<int, QString>> casos = {
        {1, "Imprimindo Relatório"}, {2, "Processando Dados"}, {0, "Imprimindo Relatório"}};
    for (const auto &[flag, texto] : casos) {
        MostraAguarde(flag);
        ASSERT_FALSE(FormAguarde.isNull());
        EXPECT_TRUE(FormAguarde->isVisible());
        EXPECT_EQ(FormAguarde->Label1->Caption(), texto) << flag;
        EXPECT_EQ(FormAguarde->Label2->Caption(), QStringLiteral("Aguarde..."));
        EXPECT_EQ(FormAguarde->Caption(), QStringLiteral("Processando"));
        EXPECT_TRUE(FormAguarde->Animate1->Active());
        FechaAguarde();
        EXPECT_TRUE(FormAguarde.isNull());
        EXPECT_EQ(JanelasAguarde(), 0);
    }
    FechaAguarde(); // none shown: nothing happens
    EXPECT_EQ(JanelasAguarde(), 0);
}

// The user cannot close it; only FechaAguarde does.
TEST_F(FormAguardeTest, SoFechaAguardeFecha)
{
    MostraAguarde(2);
    FormAguarde->Close();
    ASSERT_FALSE(FormAguarde.isNull());
    EXPECT_TRUE(FormAguarde->isVisible());
    FechaAguarde();
    EXPECT_EQ(JanelasAguarde(), 0);
}

// A wait inside another one uses the same window, puts the outer text back when it ends, and
// no window is left behind when the outer one ends.
TEST_F(FormAguardeTest, AguardeAninhadoNaoDeixaJanela)
{
    MostraAguarde(1);
    MostraAguarde(2);
    EXPECT_EQ(JanelasAguarde(), 1);
    EXPECT_EQ(FormAguarde->Label1->Caption(), QStringLiteral("Processando Dados"));
    FechaAguarde();
    ASSERT_FALSE(FormAguarde.isNull());
    EXPECT_EQ(FormAguarde->Label1->Caption(), QStringLiteral("Imprimindo Relatório"));
    FechaAguarde();
    EXPECT_TRUE(FormAguarde.isNull());
    ProcessaLiberacoes();
    EXPECT_EQ(JanelasAguarde(), 0);
}

} // namespace
