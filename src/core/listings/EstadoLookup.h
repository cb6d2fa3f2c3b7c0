#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

class QObject;
class QWidget;
class TDataSet;
class TDataSource;
class TField;

// The program-wide memory of code edits (a short edit holding a code, with description edits
// beside it and a list button). GUI thread only: one code edit has the focus at a time.
//
// The usual calls on one code edit: OnEnter RegistraCodigoEntrada; OnChange
// LimpaDescricoesCodigo; OnKeyPress EspacoAbreListagem, then the key filter; OnExit: when the
// code without leading zeros differs from CodigoLookupAtual, the code search (BuscaPorCodigo),
// otherwise MemorizaDescricoes with 'p' and LookupConcluido := true.

// The code the edit held when it was entered or last resolved, without leading zeros; empty
// for none.
extern QString CodigoLookupAtual;
// True once a lookup, a listing choice or a clearing has finished: the next code edit entered
// registers its code (and clears the flag). Screen start sets it.
extern bool LookupConcluido;
// True while a listing dialog is being prepared or shown: the code searches do nothing then,
// so the focus changes the dialog causes start no second search.
extern bool ListagemAberta;
// The saved texts of the description controls of the edit being worked on.
extern QStringList DescricoesMemorizadas;

// The text of a control that shows one (edits, memos, combo boxes, labels); empty for others.
QString TextoControle(const QObject *controle);
// Sets it; controls without a text are left alone.
void DefineTextoControle(QObject *controle, const QString &texto);

// OnEnter of a code edit: restores its colour; when LookupConcluido, records its code (without
// leading zeros), saves the descriptions ('r') or empties the buffer ('l') when the code is
// empty, and clears LookupConcluido. The descriptions may be empty or start with a null.
void RegistraCodigoEntrada(QObject *sender, const QList<QWidget *> &descricoes);
// A grid cell holding a code: when LookupConcluido, records the field's text (leading zeros
// kept) and clears the flag.
void RegistraCodigoCampo(TField *campo);
// OnChange of a code edit: empties the descriptions once the typed code differs from the one
// stored (a data-aware edit compares its text with its field, leading zeros ignored). Nothing
// happens while the first description is already empty.
void LimpaDescricoesCodigo(QObject *sender, const QList<QWidget *> &descricoes);
// OnKeyPress of a code edit: a space runs the list button's click handler (for a data-aware
// edit only while the dataset is being edited or inserted; never for a read-only edit) and is
// always swallowed. Other keys pass.
void EspacoAbreListagem(QObject *sender, QChar &tecla, TDataSet *dataSet, QObject *botao);
// Empties CodigoLookupAtual and focuses the field's control.
void FocaCampoCodigo(TField *campo);
// The description buffer: 'r' saves the controls' texts, 'p' puts them back (and releases the
// buffer), 'l' empties it. An empty CodigoLookupAtual makes every mode 'l'; a buffer of another
// size is first remade with one empty entry per control.
void MemorizaDescricoes(const QList<QWidget *> &controles, QChar modo);

// Loads the current row of the data source into the edits (campos: one field name per edit,
// or one name for all), running each edit's exit handler; unless semEnter, the last edit's key
// handler then receives Enter; the last edit takes the focus (the first when the last is
// disabled or hidden). Nothing happens while the first edit is disabled.
void CarregaRegistroGridEdits(TDataSource *fonte, const QList<QWidget *> &edits, bool semEnter,
                              const QStringList &campos);
// The same load without exit handlers; then the focused edit moves the focus on.
void CarregaRegistroGridEditsAvanca(TDataSource *fonte, const QList<QWidget *> &edits,
                                    bool semEnter, const QStringList &campos);
// The load without exit handlers, then only the first edit's exit handler; the first edit
// takes the focus. (The flag has no effect.)
void CarregaRegistroGridPrimeiroEdit(TDataSource *fonte, const QList<QWidget *> &edits, bool,
                                     const QStringList &campos);
