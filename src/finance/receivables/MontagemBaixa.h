#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QGridLayout;
class QWidget;
class TCheckBox;
class TComboBox;
class TDBGrid;
class TDataSet;
class TDateTimePicker;
class TEdit;
class TGradeBaixa;
class TSpeedButton;

// Building blocks shared by the settlement screens (TFormBaiRC, TFormBaixaCReceb): the filter
// rows, the grid's columns and the coupling of the grouping check boxes.

// One column of a settlement grid: its field, its title (also the field's label, which "Mesmo
// valor" and the title search show) and whether the user types into it.
struct TColunaGradeBaixa
{
    const char *campo;
    const char *titulo;
    bool editavel;
};

void AdicionaColunasBaixa(TDBGrid *grid, const QList<TColunaGradeBaixa> &colunas);
// The fields of the freshly opened dataset labelled with the columns' titles.
void RotulaCamposBaixa(TDataSet &dados, const QList<TColunaGradeBaixa> &colunas);
// After every open of the grid's dataset: the labels, the field checks of the grid and the
// look: with rows the grid edits cell by cell, the editable columns white and the others
// read-only; without rows it is read-only with whole-row selection and the editable columns
// take the info-background colour.
void PreparaGradeBaixa(TGradeBaixa &grade, const QList<TColunaGradeBaixa> &colunas);

// "Agrupa Lançamento" visible with conf_agrup_doc_baixa and checked exactly when visible;
// "Permite Agrupamento com Cobranças Distintas" visible with conf_permite_agrup_cob_dist.
// Unchecking the first or "Desconto de Cheque" unchecks the second; checking the second checks
// the first.
void AcoplaChecksBaixa(TCheckBox *agrupa, TCheckBox *outras, TCheckBox *descontoCheque,
                       bool agrupaVisivel, bool outrasVisivel);

// Labelled filter controls laid on a grid of rows and columns (label, then control).
class TLayoutFiltros
{
public:
    TLayoutFiltros(QWidget *pai, QGridLayout *grade) : pai_(pai), grade_(grade) {}

    TComboBox *Combo(int linha, int coluna, const char *nome, const char *rotulo,
                     const QStringList &itens);
    TDateTimePicker *Data(int linha, int coluna, const char *nome, const char *rotulo);
    TCheckBox *Check(int linha, int coluna, const char *nome, const char *titulo);
    TEdit *Edit(int linha, int coluna, const char *nome, const char *rotulo);
    // A code edit, its description and its list button (three grid columns after the label).
    void Codigo(int linha, int coluna, const char *rotulo, const char *nomeCodigo, TEdit *&codigo,
                const char *nomeDescricao, TEdit *&descricao, const char *nomeBotao,
                TSpeedButton *&botao);

private:
    void Rotulo(int linha, int coluna, const char *rotulo, QWidget *controle);

    QWidget *pai_;
    QGridLayout *grade_;
};
