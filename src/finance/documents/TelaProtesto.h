#pragma once

#include "core/forms/FormBase.h"
#include "finance/receivables/MontagemBaixa.h"

#include <QList>
#include <QString>

class TCheckBox;
class TColumn;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TFiltroSelecao;
class TGridCustomizado;
class TGroupBox;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;

// What the protest twins share (TFormProtesta, the protest columns of the titles, and
// TFormEstProtesto, the protest statuses taken back): the box "Filtro" ("Documento", "Nota
// Fiscal", the collection type, the client and the group "Vencimento"), the cached list of
// documents `QueryDoc` with its marking grid (double click, the title of the mark column with the
// wait window, the search of another column in "Busca de Documentos"), the grid's state after a
// selection and the status line with the marked total of docv ("##,#00.00").
class TTelaProtesto : public TFormBase
{
    Q_OBJECT
public:
    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbGravar = nullptr, *tbSelecionar = nullptr, *tbSair = nullptr;
    TGroupBox *GroupBoxFiltro = nullptr;
    TEdit *EditDoc = nullptr, *EditNF = nullptr;
    TEdit *EditTCCod = nullptr, *EditTCDes = nullptr;
    TSpeedButton *bbTC = nullptr;
    TEdit *EditDev = nullptr, *EditDevDes = nullptr;
    TSpeedButton *bbDev = nullptr;
    TGroupBox *GroupBoxVenc = nullptr;
    TDateTimePicker *DTPVenc1 = nullptr, *DTPVenc2 = nullptr;
    TCheckBox *CheckQData = nullptr;
    TComboBox *ComboData = nullptr;
    TGroupBox *GroupBoxGrade = nullptr;
    TQuery *QueryDoc = nullptr;
    TDataSource *DsDoc = nullptr;
    TDBGrid *DBGrid1 = nullptr;
    TGridCustomizado *GradeDoc = nullptr;

    void FormCreate(QObject *sender) override;

    void DBGrid1DblClick(QObject *sender);
    void DBGrid1TitleClick(TColumn *coluna);
    // The sum of docv over the marked rows.
    double TotalMarcado() const { return total_; }
    // The grid after a selection: with rows editable, the input columns white; empty, read-only
    // with row selection; focus on the mark column.
    void ConfiguraGrade();

protected:
    TTelaProtesto(QWidget *parent, const QList<TColunaGradeBaixa> &colunas);

    // The toolbar and the controls: `gravar` the caption of tbGravar (before "&Selecionar" when
    // `gravarPrimeiro`), `devedor` the label of
    // the client box, `grade` the title of the list, `total` the status line's label. The
    // screen's own controls are laid by `proprios` in the filter box's grid from row 3 on.
    void MontaTelaProtesto(const QString &gravar, bool gravarPrimeiro, const char *devedor,
                           const QString &grade, const QString &total,
                           const std::function<void(TLayoutFiltros &, QGridLayout *)> &proprios);
    // The filters of the box as bound conditions on the columns of `doc`.
    void AplicaFiltroProtesto(TFiltroSelecao &filtro) const;
    // Opens the list on `sql` (its conditions bound by `filtro`), labels it, zeroes the total and
    // configures the grid.
    void AbreLista(const QString &sql, const TFiltroSelecao &filtro);
    // The status line showing its label and the total.
    void MostraTotal();
    // The mark of the current row set by the screen (the row in edit), the total following.
    void DefineMarca(bool marcado);

    const QList<TColunaGradeBaixa> &colunas_;
    double total_ = 0;
    QString rotuloTotal_;
};
