#include "FormsTestSupport.h"

#include "core/PainelResizer.h"
#include "core/WizardPageControl.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/PageControl.h"

namespace {

class ComponentesTelaTest : public FormsTest
{
};

TEST_F(ComponentesTelaTest, WizardAvancaEVoltaSemPassarDosLimites)
{
    TPageControl paginas;
    for (const char *nome : {"Passo1", "Passo2", "Passo3"})
        paginas.AddPage(QLatin1String(nome));
    paginas.SetActivePageIndex(2);
    TWizardPageControl wizard(&paginas);
    EXPECT_EQ(paginas.ActivePageIndex(), 0);
    for (int i = 0; i < paginas.PageCount(); ++i)
        EXPECT_FALSE(paginas.Pages(i)->TabVisible());
    wizard.Voltar();
    EXPECT_EQ(paginas.ActivePageIndex(), 0);
    wizard.Avancar();
    wizard.Avancar();
    EXPECT_EQ(paginas.ActivePageIndex(), 2);
    wizard.Avancar();
    EXPECT_EQ(paginas.ActivePageIndex(), 2);
    paginas.Pages(1)->SetTabVisible(true);
    wizard.IrParaPagina(1);
    EXPECT_EQ(paginas.ActivePageIndex(), 1);
    EXPECT_FALSE(paginas.Pages(1)->TabVisible());
}

TEST_F(ComponentesTelaTest, PainelResizerAbreEFecha)
{
    TGroupBox grupo(QStringLiteral("Filtros"), nullptr);
    TPainelResizer painel(&grupo, 120, 20);
    EXPECT_EQ(grupo.Height(), 20);
    EXPECT_EQ(grupo.Caption(), QStringLiteral(" + Filtros"));
    EXPECT_FALSE(painel.Aberto());

    painel.Alternar();
    EXPECT_TRUE(painel.Aberto());
    painel.Aguarda();
    QTRY_COMPARE(grupo.Caption(), QStringLiteral(" - Filtros"));
    EXPECT_EQ(grupo.Height(), 120);

    painel.Alternar();
    painel.Aguarda();
    QTRY_COMPARE(grupo.Caption(), QStringLiteral(" + Filtros"));
    EXPECT_EQ(grupo.Height(), 20);
    EXPECT_FALSE(painel.Aberto());
}

} // namespace
