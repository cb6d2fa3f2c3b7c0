/*
 * Checks screen helpers that act on ordinary controls: one steps through the pages of a page
 * control, one opens and closes a group box, and others send keys and renew the focus. The resizer
 * works over time, so its tests wait for the caption, which shows the final sign once the movement
 * ends. The keyboard test needs a form that is shown and active before focus events count.
 */
#include "FormsTestSupport.h"

#include "core/controls/PainelResizer.h"
#include "core/controls/Teclado.h"
#include "core/controls/WizardPageControl.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/PageControl.h"

#include <QVBoxLayout>

namespace {

class ComponentesTelaTest : public FormsTest
{
};

TEST_F(ComponentesTelaTest, WizardAvancaEVoltaSemPassarDosLimites)
{
    TPageControl paginas;
    for (const char *nome : {"Passo1", "Passo2", "Passo3"})
        paginas.AddPage(QLatin1String(nome));
    // Starts on the last page, so the wizard's own return to the first one is visible.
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
    // Shows the tab again on purpose, to prove that going to a page hides its tab.
    paginas.Pages(1)->SetTabVisible(true);
    wizard.IrParaPagina(1);
    EXPECT_EQ(paginas.ActivePageIndex(), 1);
    EXPECT_FALSE(paginas.Pages(1)->TabVisible());
}

TEST_F(ComponentesTelaTest, PainelResizerAbreEFecha)
{
    TGroupBox grupo(QStringLiteral("Filtros"), nullptr);
    // The box is 120 high when open and 20 when closed, and it starts closed.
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

    // Left alone, the box goes up through the steps of 10 pixels and ends open.
    QList<int> alturas;
    painel.Alternar();
    // The comma expression records the height at every poll before testing the caption, which
    // collects samples of the movement.
    QTRY_VERIFY((alturas.append(grupo.Height()), grupo.Caption() == QStringLiteral(" - Filtros")));
    EXPECT_EQ(grupo.Height(), 120);
    for (int altura : alturas)
        EXPECT_TRUE(altura == 120 || (altura >= 20 && altura % 10 == 0)) << altura;
}

TEST_F(ComponentesTelaTest, TeclasPressionadasEControleReativado)
{
    TForm form;
    auto *layout = new QVBoxLayout(&form);
    auto *a = new TEdit(&form);
    auto *b = new TEdit(&form);
    layout->addWidget(a);
    layout->addWidget(b);
    QStringList eventos;
    a->OnEnter = [&](QObject *) { eventos << "enter"; };
    a->OnExit = [&](QObject *) { eventos << "exit"; };
    QList<int> teclas;
    a->OnKeyDown = [&](QObject *, int &key, TShiftState) { teclas << key; };
    MostraAtivo(form);
    a->SetFocus();
    // Drops the "enter" caused by SetFocus, leaving only the events of the reactivation.
    eventos.clear();

    // Shift applies to this call alone: 'A' types a capital and the later 'B' a small b. OnKeyDown
    // still receives the key code 'B'.
    PressionaTeclas({VK_SHIFT, 'A'});
    PressionaTeclas('B');
    EXPECT_EQ(a->Text(), QStringLiteral("Ab"));
    EXPECT_EQ(teclas, QList<int>({VK_SHIFT, 'A', 'B'}));

    ReativaControleAtivo(&form);
    EXPECT_EQ(eventos, QStringList({"exit", "enter"}));
    EXPECT_EQ(form.ActiveControl(), a);
}

} // namespace
