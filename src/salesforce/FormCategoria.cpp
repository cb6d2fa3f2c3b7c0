/*
 * Extends a sales register screen with labelled, data-bound edits stacked in its grid, and
 * subscribes the screen to its query in the sales data module from creation until destruction.
 */
#include "salesforce/FormCategoria.h"

#include "core/controls/CompCtrl.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "registrations/DMVen.h"

#include <QGridLayout>

TFormCategoria::TFormCategoria(TConfiguracao configuracao, TQuery *query, TDataSource *fonte,
                               QWidget *parent)
    : TFormCadastroVenda(std::move(configuracao), query, fonte, parent)
{
    resize(520, 250); // room for the category's further edits
}

TFormCategoria::~TFormCategoria()
{
    // Without a data module there is nothing to cancel, so a null DMVen is skipped.
    if (TDMVen *dm = DMVen)
        dm->CancelaInscricaoTela(Query(), this);
}

void TFormCategoria::FormCreate(QObject *sender)
{
    // The base goes first because the rights passed below are read at creation.
    TFormCadastroVenda::FormCreate(sender);
    ObtemDMVen()->InscreveTela(Query(), this, DireitoIncluirTela(), DireitoExcluirTela(),
                               DireitoAlterarTela());
}

TDBEdit *TFormCategoria::AdicionaCampo(const QString &nome, const QString &rotulo,
                                       const QString &campo, bool maiusculas)
{
    QWidget *p = DBEdit1->parentWidget();
    auto *label = new TLabel(rotulo, p);
    // The name must start with "DBEdit", whose length is cut off: "DBEditSigla" gives
    // "LabelSigla".
    label->SetName(QStringLiteral("Label") + nome.mid(QStringLiteral("DBEdit").size()));
    auto *edit = new TDBEdit(p);
    edit->SetName(nome);
    edit->SetDataSource(Fonte());
    edit->SetDataField(campo);
    if (maiusculas)
        edit->SetCharCase(ecUpperCase);
    edit->setMaximumWidth(100);
    Grade()->addWidget(label, linha_, 0);
    Grade()->addWidget(edit, linha_, 1, Qt::AlignLeft);
    // Each call takes the next row, so the order of calls is the order on screen.
    ++linha_;
    edit->OnEnter = [](QObject *s) { DestacaControle(s); };
    edit->OnExit = [](QObject *s) { RestauraCorControle(s); };
    return edit;
}
