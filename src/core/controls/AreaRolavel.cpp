#include "core/controls/AreaRolavel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

TAreaRolavel::TAreaRolavel(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    auto *conteudo = new QWidget;
    setWidget(conteudo);
    focoMudou_ = connect(qApp, &QApplication::focusChanged, this,
                         [this](QWidget *, QWidget *agora) { MostraFoco(agora); });
}

TAreaRolavel::~TAreaRolavel()
{
    // The base destructors move the focus away from the area's children, and the application
    // says so before the connection would end with the object: this is no area any more then.
    disconnect(focoMudou_);
}

void TAreaRolavel::keyPressEvent(QKeyEvent *event)
{
    // The arrows and page keys a control leaves go on to the screen, never scroll the area.
    event->ignore();
}

void TAreaRolavel::MostraFoco(QWidget *foco)
{
    if (foco && widget() && widget()->isAncestorOf(foco))
        ensureWidgetVisible(foco);
}

QWidget *ConteudoRolavel(QWidget *pagina)
{
    auto *area = new TAreaRolavel(pagina);
    auto *l = new QVBoxLayout(pagina);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(area);
    return area->Conteudo();
}
