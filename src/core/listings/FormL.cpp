/*
 * Runs a listing dialog whose grid is searched by typing. Each accepted key changes the search
 * text and restarts a timer; when it fires, Filtrar orders the statement by the selected column if
 * needed and reopens the query with the new pattern. The last column and text searched are
 * remembered, so an unchanged search is not repeated. Confirming leaves the query open on the
 * chosen row for the caller, while other ways of closing the dialog close the query.
 */
#include "core/listings/FormL.h"

#include "core/forms/RegistroForms.h"
#include "core/listings/SQLListagem.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Timer.h"

QPointer<TFormL> FormL;
bool TFormL::Confirmado = false;
TTipoColunaBusca TFormL::TipoColunaBusca = TTipoColunaBusca::Numerico;

TFormL::TFormL(QWidget *parent) : TFormListagem(parent, true)
{
    setObjectName(QStringLiteral("FormL"));
    resize(690, 487);
    Confirmado = false;
    Timer1->SetEnabled(false);
    Timer1->SetInterval(400);
    FormL = this;
    // The function reads FormL at the time of the call, so it returns null once the form is
    // destroyed.
    DefineJanelaAuxiliar(TJanelaAuxiliar::FormL, []() -> TForm * { return FormL.data(); });

    DBGridB->OnKeyPress = [this](QObject *sender, QChar &key) { DBGridBKeyPress(sender, key); };
    DBGridB->OnDblClick = [this](QObject *sender) { DBGridBDblClick(sender); };
    DBGridB->OnColEnter = [this](QObject *sender) { DBGridBColEnter(sender); };
    DBGridB->OnTitleClick = [this](TColumn *coluna) { DBGridBTitleClick(coluna); };
    Timer1->OnTimer = [this](QObject *sender) { Timer1Timer(sender); };
    OnShow = [this](QObject *sender) { FormShow(sender); };
    OnClose = [this](QObject *sender, TCloseAction &action) { FormClose(sender, action); };
}

TFormL::~TFormL() = default;

// Changes the statement and records its column, but does not reopen the query; that is left to the
// callers.
void TFormL::ReescreveOrdenacao(const QString &nomeCampo)
{
    TQuery *query = Consulta();
    query->SQL().SetText(
        ReescreveSQLColuna(query->SQL().Text(), nomeCampo, TDirecaoBusca::Decrescente));
    colunaOrdenada_ = nomeCampo;
}

void TFormL::SelecionarColuna(TColumn *coluna)
{
    if (coluna && coluna->Field())
        ReescreveOrdenacao(coluna->Field()->FieldName());
}

void TFormL::OrdenarPorCampo(const QString &nomeCampo)
{
    TQuery *query = Consulta();
    // Read before the statement changes, so that the change cannot affect the answer.
    const bool aberta = query->Active();
    ReescreveOrdenacao(nomeCampo);
    if (aberta)
        ReabreComPadrao(QStringLiteral("%"));
}

void TFormL::Filtrar(bool forcado)
{
    TColumn *coluna = ColunaSelecionada();
    TField *campo = coluna ? coluna->Field() : nullptr;
    if (!campo)
        return;
    const int indice = DBGridB->SelectedIndex();
    const QString texto = TextoBusca().trimmed();
    if (indice == ultimaColuna_ && texto == ultimoTexto_)
        return;
    // One letter in a text column waits for a second one, unless Enter forces the search. An empty
    // text passes, which brings the full listing back.
    if (!texto.isEmpty() && !forcado && CampoTexto(campo) && texto.size() < 2)
        return;
    const QString padrao = Padrao(texto, campo);
    if (campo->FieldName().compare(colunaOrdenada_, Qt::CaseInsensitive) != 0)
        SelecionarColuna(coluna);
    ReabreComPadrao(padrao);
    // Remembered only after the reopening, so a search that throws can be tried again with the
    // same text.
    ultimaColuna_ = indice;
    ultimoTexto_ = texto;
}

void TFormL::Confirma()
{
    TQuery *query = Consulta();
    // With no row to choose, the dialog stays open.
    if (!query->Active() || query->IsEmpty())
        return;
    Confirmado = true;
    SetModalResult(mrOk);
}

void TFormL::DBGridBKeyPress(QObject *, QChar &key)
{
    FiltraTeclaBusca(key, true);
    if (key.isNull())
        return;
    const char16_t c = key.unicode();
    key = QChar();
    if (c == 13) {
        // Enter pressed before the 400 ms are over runs the waiting search first, so the row
        // confirmed belongs to the text typed.
        if (Timer1->Enabled()) {
            Timer1->SetEnabled(false);
            Filtrar(true);
        }
        Confirma();
        return;
    }
    if (c == 27) {
        Timer1->SetEnabled(false);
        Consulta()->Close();
        Close();
        return;
    }
    if (AtualizaTextoBusca(QChar(c))) {
        // Stopping and starting begins the wait anew: keys at 0, 300 and 500 ms give one search,
        // at 900 ms.
        Timer1->SetEnabled(false);
        Timer1->SetEnabled(true);
    }
}

void TFormL::DBGridBDblClick(QObject *)
{
    Confirma();
}

void TFormL::DBGridBColEnter(QObject *)
{
    Timer1->SetEnabled(false);
    AtualizaStatusColuna(ColunaSelecionada());
}

void TFormL::DBGridBTitleClick(TColumn *coluna)
{
    if (!coluna || !coluna->Field())
        return;
    Timer1->SetEnabled(false);
    SelecionarColuna(coluna);
    ReabreComPadrao(QStringLiteral("%"));
    AtualizaStatusColuna(coluna);
    // Recorded as already searched with an empty text, so Filtrar does not reopen the same full
    // listing.
    ultimaColuna_ = coluna->Index();
    ultimoTexto_.clear();
    DBGridB->SetSelectedIndex(coluna->Index());
}

void TFormL::Timer1Timer(QObject *)
{
    Timer1->SetEnabled(false);
    Filtrar(false);
}

void TFormL::FormShow(QObject *)
{
    if (!PreparaAoMostrar || !Consulta()->Active())
        return;
    if (!ColunaSelecionada() && DBGridB->Columns().Count() > 0)
        DBGridB->SetSelectedIndex(0);
    Timer1->SetEnabled(false);
    AtualizaStatusColuna(ColunaSelecionada());
    ultimaColuna_ = DBGridB->SelectedIndex();
    ultimoTexto_.clear();
    DBGridB->SetFocus();
}

void TFormL::FormClose(QObject *, TCloseAction &)
{
    Timer1->SetEnabled(false);
    // The caller reads the chosen row from the open query, so only a close without mrOk closes it.
    if (ModalResult() != mrOk)
        Consulta()->Close();
}
