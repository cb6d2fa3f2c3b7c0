#pragma once

#include <QPointer>

class TPageControl;

// Turns a page control into a step-by-step wizard: the tabs are hidden and the pages are
// reached by code.
class TWizardPageControl
{
public:
    // Hides every tab and shows page 0.
    explicit TWizardPageControl(TPageControl *pageControl);

    TPageControl *PageControl() const { return pageControl_; }

    // The next page, unless the active one is the last.
    void Avancar();
    // The previous page, unless the active one is the first.
    void Voltar();
    // Hides every tab and makes page `indice` active.
    void IrParaPagina(int indice);
    void OcultaAbas();

private:
    QPointer<TPageControl> pageControl_;
};
