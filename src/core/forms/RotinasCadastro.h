#pragma once

#include "platform/rtl/Variant.h"
#include "platform/ui/Form.h"

#include <QList>
#include <QString>

#include <functional>

class Exception;
class QObject;
class QWidget;
class TDataSet;
class TDataSource;
class TField;
class TForm;
class TFormBase;
class TPageControl;

// The routines of the maintenance screens that have their own toolbar and wire each button and
// dataset event to them (and of the simple registration base, TFormBaseCadastro): start of the
// screen, toolbar and status bar by state and rights, keys, the questions before a row is lost
// or deleted, copying a row, filling controls from one row. Buttons and the status bar are
// found by component name (tbNovo, tbAlterar, tbGravar, tbExcluir, tbImprimir, tbBuscar,
// tbListagem, tbSair; StatusBar1); a screen without one of them simply has it skipped.

// Start of a screen, from its show handler: balloon hints; the data source's query closed,
// every parameter set to 0 and opened (a query by key opens empty); the caption decorated once
// with " - [" + the login in upper case + "] - [" + the company's trade name + "]";
// LookupConcluido := true; panel 0 of StatusBar1 cleared.
void IniciaFormulario(TForm *form, TDataSource *fonte = nullptr);

// Toolbar of a screen by the data source's state, its emptiness and the screen's rights:
// tbNovo not editing and insert; tbAlterar not editing, rows and alter; tbGravar editing;
// tbExcluir not editing, rows and delete; tbImprimir not editing and rows; tbBuscar,
// tbListagem and tbSair not editing. Then MostraEstadoStatusBar.
// The rights are the screen's own: those given by DefinePrivilegiosForm, else the program-wide
// triple (DireitoIncluir, DireitoAlterar, DireitoExcluir) as it stands at the screen's first
// toolbar update, just after the screen read its rights; a screen opened later never lends its
// rights to one opened before.
void AtualizaBotoesToolbar(TDataSource *fonte, TForm *form);
void DefinePrivilegiosForm(TForm *form, bool incluir, bool alterar, bool excluir);

// As AtualizaBotoesToolbar with the rights given (in this order: insert, delete, alter); a row
// is shown when the dataset's first field is not NULL; tbListagem is left alone.
void AtualizaBotoesToolbarPermissoes(TDataSource *fonte, TForm *form, bool incluir, bool excluir,
                                     bool alterar);

// Panel 1 of StatusBar1: "Consultando" (browse), "Alterando" (edit), "Incluindo" (insert); the
// last two also clear panel 0.
void MostraEstadoStatusBar(TDataSource *fonte, TForm *form);

// The keys of a screen's key-down handler: Ctrl sets TeclaCtrlPressionada; Esc while the data
// source's dataset is editing asks "Deseja realmente desistir da operação?" (Sim cancels, and
// after an edit runs the dataset's AfterScroll), otherwise closes the form; Ctrl+Left and
// Ctrl+Right move to the previous and next page of the page control, wrapping around; F1
// opens the help context `contextoAjuda`.
void TrataTeclasFormulario(TDataSource *fonte, int tecla, int contextoAjuda, TPageControl *paginas,
                           TForm *form);

// The key-down handler of a screen whose Esc and F1 are its own, not the base form's: both are
// taken (key set to 0) and given to TrataTeclasFormulario alone; any other key goes first to
// the base form's handler (`teclaBase`) and then, as it came back, to TrataTeclasFormulario.
void TrataTeclasCadastro(TDataSource *fonte, int &key, int contextoAjuda, TPageControl *paginas,
                         TForm *form, const std::function<void()> &teclaBase);

// The data source of a registration dataset: named, on the dataset, typing never starting an
// edit by itself (AutoEdit off).
TDataSource *CriaFonteCadastro(QObject *dono, const QString &nome, TDataSet *dataSet);

// The save behind a screen's "Gravar" button: a silent abort stays silent, any other failure is
// shown as a warning with its message and the screen goes on.
void GravaMostrandoFalha(const std::function<void()> &grava);

// The AfterDelete of a screen whose dataset keeps its changes in cache: the delete is written in
// a transaction; when the database refuses it the row comes back on the screen (its pending
// change dropped) and the failure goes on to the caller. `atualiza` refreshes the screen either
// way.
void AplicaExclusaoCadastro(TDataSource &fonte, TDataSet &dataSet,
                            const std::function<void()> &atualiza);

// While the dataset is being inserted or edited, what its controls hold (the focused one too)
// is written to its fields (UpdateRecord), so that the checks before a post see it.
void RegistraDigitado(TDataSet *dataSet);

// After a failed save: a row posted to the cache but not written goes back to edit, with what
// was typed, to be saved again or given up (`falhou`, when given, is set first); true then.
bool VoltaEdicaoAposFalha(TDataSet *dataSet, bool *falhou = nullptr);

// Posts the row; when the post fails for any reason but a silent abort, a row that reached the
// cache but not the database goes back to edit (VoltaEdicaoAposFalha with `falhou`). The
// failure goes on to the caller.
void PostaVoltandoAEditar(TDataSet *dataSet, bool *falhou = nullptr);

// A save's failure shown to the user: a dataset error with its field (on its page of
// `paginas`), anything else as a warning with its message.
void MostraFalhaGravacao(const Exception &e, TPageControl *paginas = nullptr);

// The close handler's question: while the dataset is editing, "Deseja salvar alterações antes
// de sair?": Cancelar keeps the screen open (EAbort); Sim clicks tbGravar, and a save that
// left the row in edit (it failed and said so) keeps the screen open too; Não cancels. Then
// the dataset is closed and the form taken out of the list of open screens.
void FechaFormularioDataSet(TForm *form, TDataSet *dataSet);

// "tem certeza que deseja excluir " + oQue + CR LF + the description in double quotes + "?";
// on Sim the current row is deleted (the dataset's delete handlers write it).
void ConfirmaExcluiRegistro(TDataSource *fonte, const QString &descricao, const QString &oQue);
// The same question; true after the row was deleted. A refusal or failure of the delete is
// shown as a warning (a silent abort stays silent) and gives false.
bool ExcluiComConfirmacao(TDataSource *fonte, const QString &descricao, const QString &oQue);
// When the dataset has rows and "Tem certeza que deseja excluir?" is answered Sim: the
// statement (with its bound parameters) runs in a transaction, the dataset's cache is cleared
// and the dataset reopened; true then. A failure rolls back, is shown as a warning and gives
// false.
bool ConfirmaExcluiSQL(TDataSource *fonte, const QString &sql, const Variant &params = Variant());

// What a copy does with the copied row, given by the screen that copies. By default the third
// field is kept as the code being worked on and " - COPIA" is appended to the second; a screen
// whose copy is a new key (products: field 6 and descriptions from the fifth control on; goals:
// field 3; product composition: field 0) names its code field and zeroes the key instead.
struct TRegraCopia
{
    int CampoCodigo = 2;      // the field kept as the code being worked on (CodigoLookupAtual)
    bool ZeraChave = false;   // the key (first field) := 0
    bool MarcaCopia = true;   // the second field gets " - COPIA"
    int PrimeiroControle = 0; // the first control whose description is remembered again
};

// Inserts a copy of the row the statement selects: every field of the new row takes the
// same-named column when it is not NULL (a column missing from the statement stops the copy
// with the row left in insert). Then the rule applies. The controls get back the texts they had
// and their descriptions are remembered again (MemorizaDescricoes 'r').
void CopiaRegistro(TDataSource *fonte, const QList<QWidget *> &controles, const QString &sql,
                   const Variant &params = Variant(), const TRegraCopia &regra = TRegraCopia());

// Deletes every row of the dataset, its controls disabled meanwhile.
void ExcluiTodosRegistros(TDataSource *fonte);

// Fills controls from the first row of a SELECT: column i to control i (one column: only the
// first control), an empty value (ValorVazio) clearing it. When the parameter, or any element
// of an array of parameters, is empty, every control is cleared and nothing runs.
void PreencheControlesSQL(const QString &sql, const Variant &params,
                          const QList<QWidget *> &controles);
void CarregaControlesSQL(const QString &sql, const Variant &params,
                         const QList<QWidget *> &controles);

// The record-search dialog of the registration screens (the same as PesquisaRegistro).
bool PesquisaRegistroBase(const QString &sql, TDataSource *fonte, TField *campoFoco, bool limitar);
