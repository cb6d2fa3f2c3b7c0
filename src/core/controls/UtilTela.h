#pragma once

#include <QString>

class QLineEdit;
class TColumn;
class TComboBox;
class TDBGrid;
class TDataSet;
class TField;
class TDataSource;
class TForm;
class TTreeNode;

// Small screen helpers: the question asked when a typed key already exists, codes in combo
// boxes, the code caption of a screen, the Ctrl-key flag, a tree-node test, and the sorting and
// renumbering of a grid's rows.

// A grid column bound to the field; an empty title keeps the field's own.
TColumn *AdicionaColuna(TDBGrid *grid, const char *campo, const QString &titulo = QString());

// Asks "Registro já existente. O que deseja fazer?" with the buttons Alterar, Excluir and
// Cancelar. Alterar gives "mrAlterar"; Excluir asks "Tem certeza que deseja excluir?" and
// gives "mrExcluir" on yes, "mrCancelar" on no; Cancelar or closing gives "mrCancelar".
QString PerguntaRegistroExistente();

// The index of the first item whose leading code (the text before " - ") equals `codigo`;
// -1 when none.
int LocalizaCodigoCombo(TComboBox *combo, const QString &codigo);

// When the form has a panel "PanelCodigo", its caption becomes " Código => " and the integer
// value of the dataset's first field, formatted with that field's display format.
void MostraCodigoPainel(TForm *form, TDataSet *dataSet);
// The same with the code of `campo`, for a dataset whose code is not its first field.
void MostraCodigoPainel(TForm *form, const TField &campo);

// However the edit is entered (Tab, Enter, a click into it), its whole text is selected, so that
// what the user types replaces the value shown instead of being added to it ("0,00" + "5"). A
// click that selects part of the text keeps that selection.
void SelecionaTextoAoEntrar(QLineEdit *edit);

// True while Ctrl is held: the form key handler sets it on the Ctrl key-down (the Ctrl+arrow
// page switching reads it), SoltaTeclaCtrl clears it on the key-up.
extern bool TeclaCtrlPressionada;
void SoltaTeclaCtrl(int tecla);
// The right-arrow hook of the screens: it does nothing.
void TrataTeclaDireita(int tecla);

// True when a child of the node's parent (the node itself included) has image index 1 (the
// marked image); for a top-level node, its top-level siblings.
bool IrmaoMarcado(TTreeNode *no);

// True while OrdenaRenumeraDataSet rewrites a dataset: the screens' dataset handlers test it
// to skip their own work.
extern bool RenumerandoDataSet;

// Puts the rows of the source's dataset in ascending order of `campoOrdem` (rows with equal
// values keep their order) and numbers `campoNumero` 1, 2, 3 … in that order, when some row is
// out of order or not numbered by its position; rows already in order and numbered are left as
// they are. Values compare as values (numbers numerically, texts as text, dates as dates; NULL
// before everything). Returns the number of rows (0 when the dataset is not open).
//
// The rows are rewritten in place, each row taking the values of the row that belongs at its
// position, so the rows keep their identity in the dataset (and a cached update writes changed
// rows, not deletions and new rows). An error while rewriting puts the rows already rewritten
// back as they were and is passed on: nothing is lost.
int OrdenaRenumeraDataSet(TDataSource *fonte, const QString &campoNumero,
                          const QString &campoOrdem);
