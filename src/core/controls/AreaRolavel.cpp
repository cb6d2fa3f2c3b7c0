/*
 * Wraps a page's contents in a frameless scrolling area and keeps the focused control in view. It
 * listens to the application's focus changes, since the area itself takes no focus.
 */
#include "core/controls/AreaRolavel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

TAreaRolavel::TAreaRolavel(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // The contents stretch with the area and scroll once it is smaller than their minimum size.
    setWidgetResizable(true);
    auto *conteudo = new QWidget;
    setWidget(conteudo);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *agora) { MostraFoco(agora); });
}

void TAreaRolavel::keyPressEvent(QKeyEvent *event)
{
    // The arrows and page keys a control leaves go on to the screen, never scroll the area.
    event->ignore();
}

void TAreaRolavel::MostraFoco(QWidget *foco)
{
    // The signal reports focus moves of the whole program, with null when no widget has it, so
    // other screens' controls are filtered out here.
    if (foco && widget() && widget()->isAncestorOf(foco))
        ensureWidgetVisible(foco);
}

QWidget *ConteudoRolavel(QWidget *pagina)
{
    auto *area = new TAreaRolavel(pagina);
    // The page must not have a layout yet: Qt keeps the first one and would not install this one.
    auto *l = new QVBoxLayout(pagina);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(area);
    return area->Conteudo();
}
