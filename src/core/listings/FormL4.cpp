/*
 * Shows rows held by a shared data module rather than by the dialog, so closing detaches the grid
 * and leaves the query alone. Overriding Consulta is what makes the inherited search and title
 * clicks work on that shared query.
 */
#include "core/listings/FormL4.h"

#include "core/listings/DMLoc.h"
#include "core/listings/SQLListagem.h"
#include "platform/db/TQuery.h"

TTipoColunaBusca TFormL4::TipoColunaBusca = TTipoColunaBusca::Numerico;

TFormL4::TFormL4(QWidget *parent) : TFormListagemImediata(parent, false)
{
    setObjectName(QStringLiteral("FormL4"));
    resize(728, 487);
    DBGridB->SetDataSource(DMLocCompartilhado().DsLoc);
    OnShow = [this](QObject *sender) { FormShow(sender); };
    OnClose = [this](QObject *sender, TCloseAction &action) { FormClose(sender, action); };
}

TFormL4::~TFormL4() = default;

TQuery *TFormL4::Consulta() const
{
    return DMLocCompartilhado().QueryLoc;
}

void TFormL4::DBGridBDblClick(QObject *)
{
    TQuery *query = Consulta();
    if (!query->Active() || query->IsEmpty())
        return;
    Escolhido = true;
    SetModalResult(mrOk);
}

void TFormL4::Cancela()
{
    Escolhido = false;
    Close();
}

void TFormL4::FormShow(QObject *)
{
    // The saved index may come from a listing with more columns: 5 saved against 3 columns is
    // ignored and the selection stays as it was.
    if (ColunaListagemSalva >= 0 && ColunaListagemSalva < DBGridB->Columns().Count())
        DBGridB->SetSelectedIndex(ColunaListagemSalva);
    AtualizaStatusColuna(ColunaSelecionada());
    DBGridB->SetFocus();
}

void TFormL4::FormClose(QObject *, TCloseAction &)
{
    ColunaListagemSalva = DBGridB->SelectedIndex();
    OrdemDecrescenteBusca = false;
    DBGridB->SetDataSource(nullptr);
}
