#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>

class TCheckBox;
class TColumn;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TQuery;
class TRelatorioVisualizador;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Imprimir Promissórias" (classic item "venfatimprNpromissoria", tree key
// "formimprpromissoria"): the open receivable instalments ("Não Efetivados") or the open
// receivable documents ("Efetivados") of every company, filtered, marked and printed as
// promissory notes: through the text layout on a printer or into "Promissoria.txt", or through
// the report "ov_promissoria" for ink-jet printers. Printing writes nothing to the database.
class TFormImprPromissoria : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormImprPromissoria(QWidget *parent = nullptr);
    ~TFormImprPromissoria() override;

    TToolBar *ToolBar1;
    TToolButton *ToolButton3; // "&Selecionar"
    TToolButton *tbImprimir;
    TToolButton *ToolButton5; // "Exportar"
    TToolButton *tbAjuda, *tbSair;

    TGroupBox *GroupBoxFiltro;
    TComboBox *ComboLay;
    TEdit *Editnfnum;
    TEdit *Editpar, *EditparDes;
    TSpeedButton *bbpar;
    TEdit *EditTcCod, *EditTcDes;
    TSpeedButton *bbTC;
    TComboBox *CBSit;
    TEdit *EditCar;
    TSpeedButton *bbCar;
    TComboBox *ComboData;
    TDateTimePicker *Dti, *Dtf;
    TCheckBox *CheckQData;
    TComboBox *ComboBoxOrdem;

    TQuery *QDoc;
    TDataSource *DsDoc;
    TDBGrid *DBGrid1;
    TGridCustomizado *Marcas;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormClose(QObject *sender, TCloseAction &action) override;

    void ToolButton3Click(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void ToolButton5Click(QObject *sender);
    void QDocAfterOpen();

    // The request "&Imprimir" sends the viewer on "Layout Jato-Tinta": "P_CODIGO" "0" and the
    // marked rows' codes in grid order, "P_STA" the selection's situation ("A" or "E"),
    // "P_PARCELA" "0" and the marked rows' instalments in the same order.
    TRelatorioVisualizador RelatorioPromissorias();
    // The union of open instalments (sta "A") and open documents (sta "E") the selection
    // filters from outside, as the derived table `p`.
    static QString SQLPromissorias();
    void RetornaSQL(QObject *sender, int tipo, QString &sql) const;

private:
    void MontaTela();
    // The codes of the marked rows in grid order, after "0".
    QString CodigosMarcados();
};

extern QPointer<TFormImprPromissoria> FormImprPromissoria;
