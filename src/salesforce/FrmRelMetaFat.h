#pragma once

#include "reports/FormRelPlano.h"

#include <QDate>
#include <QPointer>

class TCheckBox;
class TComboBox;
class TCriadorLookup;
class TDateTimePicker;
class TEdit;
class TQuery;
class TReportCanvas;
class TSpeedButton;
class TSQLParametrizado;

// "Relatório Meta de Faturamento." (classic item "RelMeta"): the invoiced orders ("FT") of a
// sales period and a billing period, optionally of one representative, each with the moments
// it was confirmed ("AP"), approved ("AA") and invoiced ("FT"), its invoice number and value,
// drawn in inches with the total. An order with two invoices is listed once per invoice; one
// without an approval entry is not listed. Dates and the representative are bound values.
class TFrmRelMetaFat : public TFormRelPlano
{
    Q_OBJECT
public:
    explicit TFrmRelMetaFat(QWidget *parent = nullptr);

    TDateTimePicker *DTPVendaIni, *DTPVendaFim;
    TCheckBox *CheckQualquerDataVenda;
    TDateTimePicker *DTPFatIni, *DTPFatFim;
    TCheckBox *CheckQualquerDataFat;
    TEdit *EditRCACod, *EditRCADes;
    TSpeedButton *bbRCA;
    TComboBox *CBOrdem; // "Nenhum" … "Pedido"
    TQuery *QueryPed;

    // The representative lookup: by code (kind 1) or the listing (kind 2), any situation.
    static QString SQLBusca(int tipo);
    // The statement of the chosen filters with their bound values.
    TSQLParametrizado SQLPedidos() const;
    // Opens QueryPed, draws the report and closes it.
    void ToolButton1Click(QObject *sender);
    // The pages of QueryPed as it stands (rows per page, header on each, the total last).
    void Desenha(TReportCanvas &canvas);

    static constexpr int LinhasPorPagina = 40;

    void FormDestroy(QObject *sender);

private:
    TCriadorLookup *lookupRCA_ = nullptr;
};

extern QPointer<TFrmRelMetaFat> FrmRelMetaFat;
