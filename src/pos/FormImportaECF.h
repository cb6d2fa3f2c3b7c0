#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TComboBox;
class TDataSet;
class TDataSource;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TLabel;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;

// "Importar dados ECF" (key "formimportaecf", classic item "contImportarECF"): the registered
// fiscal printers of the logged company (QECF over the view ecf, only the mark changes), a month
// and a year (the month before the server's by default); "&Importar" runs, for every marked
// printer in list order, the pending-month Sintegra import (ImportaSintegraECFPendente) up to the
// first day of that month, and shows every printer's outcome line in one warning. Marking: double
// click or space on a row, the mark column's title for all; another column's title searches
// ("Busca de Parcelas", "ECF não encontrado."). Help context 38. One instance, its own taskbar
// button.
class TFormImportaECF : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormImportaECF(QWidget *parent = nullptr);
    ~TFormImportaECF() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo; // "&Importar"
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TLabel *LabelMes, *LabelAno;
    TComboBox *ComboMes; // January to December
    TEdit *EditAno;
    TQuery *QECF;
    TDataSource *DsECF;
    TDBGrid *DBGrid1;
    TGridCustomizado *Marcacao;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormPaint(QObject *sender) override;
    void FormDestroy(QObject *sender) override;
    void tbNovoClick(QObject *sender);
    void tbAjudaClick(QObject *sender);
    void tbSairClick(QObject *sender);
    // Rows are neither added nor deleted: both attempts end in the silent abort.
    void QECFBeforeDelete(TDataSet &dataSet);
};

extern QPointer<TFormImportaECF> FormImportaECF;
