#include "sales/FormPV.h"

#include "platform/ui/Button.h"
#include "platform/ui/PageControl.h"

#include <QGridLayout>

// The items page: the item line, its grid and the item events.

void TFormPV::MontaPaginaItens()
{
    // The product button of the item line (its caption is the search mode).
    auto *gi = new QGridLayout(tsItens);
    bbPro = new TButton(tsItens);
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetCaption(QStringLiteral("Produto"));
    gi->addWidget(bbPro, 0, 0);
    gi->setRowStretch(1, 1);
    gi->setColumnStretch(1, 1);
}
