#pragma once

// What the screens of a party's role share (companies, sales representatives, suppliers,
// supplier representatives): each keeps one party row (par) in its QueryPar beside the role's
// row, and saves both together.

#include <QString>

#include <functional>

class QObject;
class QChar;
class TCriadorLookup;
class TCustomEdit;
class TDataSet;
class TDataSource;
class TDBEdit;
class TFormBase;
class TPageControl;
class TQuery;
class TTelaCadastro;
class Variant;

// Whether the dataset, when there is one, is being edited or inserted.
bool EditandoOuInserindo(const TDataSet *d);

// The party's document while typed: a document that is neither empty nor "*" (nor, when
// `aceitaZeros`, fourteen zeros) is checked against the other parties (ValidaCNPJCPFParceiro
// with the role's dataset); a valid one (or the zeros) cannot be changed once the party is
// edited, in its field and its edit. `aoMudarEstado`, when given, runs after every state change
// of the party's source.
void LigaDocumentoParceiro(QObject *tela, TQuery *parceiro, TDataSource *fonteParceiro,
                           TDataSet *papel, TDBEdit *editDocumento, bool aceitaZeros = false,
                           std::function<void()> aoMudarEstado = {});

// The key filter of a party's document edit where "*" (a person without a document) may be
// typed: letters and digits, and "*".
void FiltraTeclaDocumentoParceiro(QChar &key);

// A code edit's lookup that looks up only while the role row `papel` is edited or inserted:
// leaving the edit otherwise only restores its colour.
void LookupSoEmEdicao(QObject *tela, TCustomEdit *codigo, TCriadorLookup *lookup, TDataSet *papel);

// Cancels the dataset's insert or edit, if it is in one (the other row of the pair, after a
// cancel of one).
void CancelaEdicao(TDataSet *d);
// The role row's after-cancel: what never reached the database dropped (AposCancelar), and the
// party's edit cancelled with it.
void AposCancelarPapel(TTelaCadastro *tela, TDataSet &papel, TDataSet *parceiro);

// Double click in the e-mail edit writes to the address, in the web edit (when the screen has
// one) opens the page.
void LigaLinksParceiro(QObject *tela, TDBEdit *email, TDBEdit *www);

// The party's before-post: a new party's document reduced to letters and digits (but "*"), the
// date of change (and of registration, when new) from the server, the party's statements built;
// then `postaPapel` posts the role row, and a new party gets its code (a retried save keeps the
// code it drew) in CodigoRegistroAtual. True when the party is new.
bool PreparaGravacaoParceiro(TDataSet &parceiro, TDataSource *fonteParceiro,
                             const std::function<void()> &postaPapel);

// Reopens the party on the role row's code, unless the party is being edited or inserted; when
// no party is found, its AfterScroll runs so that the screen clears what depends on it.
void ReabreParceiro(TQuery *parceiro, const Variant &codigo);

// "Alterar": the party and the role row shown go into edit (the role row unless it already
// is); false when there is no role row.
bool AlteraParceiroEPapel(TQuery *parceiro, TDataSet *papel);

// "Excluir" on the role row shown, if it is browsed: the screen's delete checks (its
// configuration's) in order, the first that finds a use refuses; then the question with the
// party's name and the configured object, and the role row deleted.
void ExcluiPapelParceiro(TTelaCadastro *tela, TQuery *parceiro);

// The save behind a role screen's "Gravar".
struct TGravacaoParceiro
{
    TQuery *Parceiro = nullptr;
    TQuery *Papel = nullptr;
    QString CampoCodigoPapel; // the role row's party code
    // The lookups' statements: the focused code edit must hold an existing code.
    std::function<void(QObject *, int, QString &)> SQLLookup;
    // The screen's own checks and preparations before the party is posted; false stops the
    // save quietly.
    std::function<bool()> AntesDeGravar;
    // Inside the transaction: a new role row was given its party code (before it is written).
    std::function<void(qint64 codigo)> PapelNovo;
    // Inside the transaction, after the role row: what else the screen writes.
    std::function<void(qint64 codigo)> GravaDetalhes;
    // After the commit, once both rows are marked saved.
    std::function<void()> ConfirmaDetalhes;
    // After the role row is reread.
    std::function<void()> AposGravar;
    TPageControl *Paginas = nullptr; // where a field's refusal shows its page
};

// Posts the party (its before-post posts the role row), then in one transaction writes the
// party, gives a new role row its party code and writes it with what the screen adds; a
// failure writes nothing and leaves both rows in edit with what was typed. The saved role row
// is then read again. Nothing happens while neither row is edited; failures are shown.
void GravaParceiroComPapel(TFormBase *tela, const TGravacaoParceiro &g);
