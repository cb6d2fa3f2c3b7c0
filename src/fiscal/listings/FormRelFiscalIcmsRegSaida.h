#pragma once

#include "core/forms/FormConsulta.h"

#include <QPointer>

class TRelatorioVisualizador;

// "Fiscal - Relação de Registros de Saída ICMS" (key "formrelfiscalicmsregsaida"): the viewer's
// report "ov_fiscal_icms_registro_saida" for a kind of date, a period, a company, an origin and
// an order, in the chosen format.
class TFormRelFiscalIcmsRegSaida : public TFormConsulta
{
    Q_OBJECT
public:
    explicit TFormRelFiscalIcmsRegSaida(QWidget *parent = nullptr);
    ~TFormRelFiscalIcmsRegSaida() override;

    TToolButton *tbImprimir = nullptr;
    TRadioGroup *RGTipoData; // "Dt.Entrada", "Dt.Saída"
    TDateTimePicker *DtDe, *DtAte;
    TEdit *EditEmpCod, *EditEmpDes;
    TRadioGroup *RGOrigem;  // "Todos", "Estadual", "Interestadual", "Exterior"
    TRadioGroup *RGOrdem;   // "Natureza", "Dt.Entrada", "Nota Fiscal", "Alíq.ICMS"
    TRadioGroup *RGFormato; // "Visualização", "PDF", "Excel(XLS)"

    // The request as "&Imprimir" sends it.
    TRelatorioVisualizador Relatorio() const;
    void tbImprimirClick(QObject *sender);

    void FormShow(QObject *sender) override;
};

extern QPointer<TFormRelFiscalIcmsRegSaida> FormRelFiscalIcmsRegSaida;
