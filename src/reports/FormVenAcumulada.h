#pragma once

#include "core/forms/FormConsulta.h"

#include <QPointer>

// "Consultar Nota Fiscal" (form key "formvenacumulada"): for the session's company and a period,
// one row per day with the served and cut value of the day's sales orders, the served value not
// yet invoiced, the invoiced value with its cost and profit, and the bonus, cancelled and
// returned invoices. The grid shows every column of the result; a click on a title searches it.
class TFormVenAcumulada : public TFormConsulta
{
    Q_OBJECT
public:
    explicit TFormVenAcumulada(QWidget *parent = nullptr);
    ~TFormVenAcumulada() override;

    TQuery *QueryPai;
    TDataSource *DsPai;
    TDBGrid *DBGrid2;
    TToolButton *ToolButton3 = nullptr, *tbAjuda = nullptr;
    // Filters kept on the screen that the selection does not read.
    TEdit *Editnfnum, *EditSerie, *Edit2, *Editpar, *EditparDes, *EditOpnfCod, *EditOPNFDes,
        *EditContrato, *Edit1, *Edit3;
    TSpeedButton *bbpar, *bbOPNF;
    TComboBox *ComboData, *ComboFlagV, *ComboBox1, *CBApresentacao;
    TCheckBox *CheckBox1;

    // The day rows of the period, as "&Selecionar" opens them.
    TSQLParametrizado MontaSQL() const;
    void Selecionar();

    void FormShow(QObject *sender) override;
};

extern QPointer<TFormVenAcumulada> FormVenAcumulada;
