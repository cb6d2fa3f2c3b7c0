/*
 * Lets several rows be picked by writing an X into the mark column of the dialog's own query. Keys
 * reach TeclaPropria first, which takes Enter and the marking space; the others go on to the
 * inherited search. Confirming leaves the query open so that the marks can still be read, while
 * Esc closes it.
 */
#include "core/listings/FormLAvanc.h"

#include "core/listings/SQLListagem.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/StatusBar.h"

bool TFormLAvanc::Confirmado = false;
TTipoColunaBusca TFormLAvanc::TipoColunaBusca = TTipoColunaBusca::Numerico;

TFormLAvanc::TFormLAvanc(QWidget *parent) : TFormListagemImediata(parent, true)
{
    setObjectName(QStringLiteral("FormLAvanc"));
    SetCaption(QStringLiteral("Localização"));
    resize(750, 487);
    StatusBar1->Panels()[1].SetWidth(200);
    // The marks live in the cache only: nothing is ever applied.
    QueryLoc->SetCachedUpdates(true);
    Confirmado = false;
    OnShow = [this](QObject *sender) { FormShow(sender); };
    OnClose = [this](QObject *sender, TCloseAction &action) { FormClose(sender, action); };
}

TFormLAvanc::~TFormLAvanc() = default;

void TFormLAvanc::MarcarLinha()
{
    TQuery *query = Consulta();
    if (!query->Active() || query->IsEmpty())
        return;
    TField &marca = query->FieldByName(CampoMarca());
    const QString nova = marca.AsString() == QLatin1String("X") ? QString() : QStringLiteral("X");
    query->Edit();
    marca.SetAsString(nova);
    query->Post();
}

void TFormLAvanc::MarcarTodas(const QString &marca)
{
    TQuery *query = Consulta();
    if (!query->Active() || query->IsEmpty())
        return;
    // The loop moves the current row, so its place is kept and restored. Controls are enabled
    // again on both paths, since a missed call would leave the grid without updates.
    const TBookmark posicao = query->Bookmark();
    query->DisableControls();
    try {
        for (query->First(); !query->Eof(); query->Next()) {
            query->Edit();
            query->FieldByName(CampoMarca()).SetAsString(marca);
            query->Post();
        }
        query->GotoBookmark(posicao);
    } catch (...) {
        query->EnableControls();
        throw;
    }
    query->EnableControls();
}

bool TFormLAvanc::AlgumaMarcada()
{
    TQuery *query = Consulta();
    // Lookup gives a null value when no row holds an X.
    return query->Active() &&
           !query->Lookup(CampoMarca(), Variant(QStringLiteral("X")), CampoMarca()).IsNull();
}

void TFormLAvanc::DBGridBDblClick(QObject *)
{
    MarcarLinha();
}

void TFormLAvanc::DBGridBTitleClick(TColumn *coluna)
{
    if (!coluna)
        return;
    // The title's own caption is the state of this toggle: empty turns to X and marks all rows, X
    // turns to empty and clears them. Marking single rows does not change it.
    if (coluna->Index() == 0) {
        const QString marca =
            coluna->Title().Caption() == QLatin1String("X") ? QString() : QStringLiteral("X");
        coluna->Title().SetCaption(marca);
        MarcarTodas(marca);
        return;
    }
    TFormListagemImediata::DBGridBTitleClick(coluna);
}

void TFormLAvanc::Confirma()
{
    TQuery *query = Consulta();
    if (!query->Active() || query->IsEmpty())
        return;
    if (!AlgumaMarcada())
        MarcarLinha();
    Confirmado = true;
    SetModalResult(mrOk);
}

bool TFormLAvanc::TeclaPropria(QChar &key)
{
    // Enter has to be taken here, because the base class would pass it to DBGridBDblClick, which
    // in this dialog toggles a mark instead of confirming.
    if (key.unicode() == 13) {
        key = QChar();
        Confirma();
        return true;
    }
    if (key == u' ' && DBGridB->SelectedIndex() == 0) {
        key = QChar();
        MarcarLinha();
        return true;
    }
    return false;
}

TColumn *TFormLAvanc::ColunaDeBusca() const
{
    if (DBGridB->SelectedIndex() != 0)
        return ColunaSelecionada();
    // Index 0 is the mark column itself, so it does not qualify. With a null result Busca runs no
    // search.
    if (ColunaBuscaAtual > 0 && ColunaBuscaAtual < DBGridB->Columns().Count())
        return DBGridB->Columns()[ColunaBuscaAtual];
    return nullptr;
}

void TFormLAvanc::Cancela()
{
    Consulta()->Close();
    Close();
}

void TFormLAvanc::FormShow(QObject *)
{
    const int colunas = DBGridB->Columns().Count();
    if (colunas < 2)
        return;
    if (ColunaBuscaAtual <= 0 || ColunaBuscaAtual >= colunas)
        ColunaBuscaAtual = 1;
    // The title click selects the clicked column, so moving back to the mark column has to come
    // after it.
    DBGridBTitleClick(DBGridB->Columns()[ColunaBuscaAtual]);
    DBGridB->SetSelectedIndex(0);
    DBGridB->SetFocus();
}

void TFormLAvanc::FormClose(QObject *, TCloseAction &)
{
    OrdemDecrescenteBusca = false;
}
