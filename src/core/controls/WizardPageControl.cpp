/*
 * Drives a page control by code alone, moving the active index within its bounds. The control is
 * held through a QPointer, so once it is destroyed the navigation calls return without effect.
 */
#include "core/controls/WizardPageControl.h"

#include "platform/ui/PageControl.h"

TWizardPageControl::TWizardPageControl(TPageControl *pageControl) : pageControl_(pageControl)
{
    OcultaAbas();
    if (pageControl_ && pageControl_->PageCount() > 0)
        pageControl_->SetActivePageIndex(0);
}

void TWizardPageControl::OcultaAbas()
{
    if (!pageControl_)
        return;
    for (int i = 0; i < pageControl_->PageCount(); ++i)
        pageControl_->Pages(i)->SetTabVisible(false);
}

void TWizardPageControl::Avancar()
{
    if (!pageControl_)
        return;
    const int atual = pageControl_->ActivePageIndex();
    // With 3 pages, index 2 is the last and stays active.
    if (atual < pageControl_->PageCount() - 1)
        pageControl_->SetActivePageIndex(atual + 1);
}

void TWizardPageControl::Voltar()
{
    if (!pageControl_)
        return;
    const int atual = pageControl_->ActivePageIndex();
    if (atual > 0)
        pageControl_->SetActivePageIndex(atual - 1);
}

void TWizardPageControl::IrParaPagina(int indice)
{
    if (!pageControl_)
        return;
    // Repeated here to cover pages added since the constructor ran.
    OcultaAbas();
    if (indice >= 0 && indice < pageControl_->PageCount())
        pageControl_->SetActivePageIndex(indice);
}
