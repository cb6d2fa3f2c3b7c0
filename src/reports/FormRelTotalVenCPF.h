#pragma once

#include "reports/FormRelPlano.h"

#include <QPointer>

class TDateTimePicker;
class TReportCanvas;
class TToolButton;

// The four totals of the summary of sales to individuals (a CNPJ/CPF of at most 11 characters).
struct TTotaisVenCPF
{
    double Faturado = 0, FaturadoCPF = 0, Pedidos = 0, PedidosCPF = 0;
};

// "Reltório Total de Vendas para CPF" (classic item "RelReltotalVenCpf"): one page, A4
// landscape, of the current company's sales operations ("VE") invoiced in the period (work
// copies and cancelled invoices out) and of its approved orders so far, in total and for
// individuals, with their shares and the forecast adding both. Every value is bound; a share
// whose base is 0 prints "0,00 %".
class TFormRelTotalVenCPF : public TFormRelPlano
{
    Q_OBJECT
public:
    explicit TFormRelTotalVenCPF(QWidget *parent = nullptr);

    TDateTimePicker *DtmI, *DtmF;
    TToolButton *tbImprimir;
    // What "&Imprimir" read last.
    TTotaisVenCPF Totais;

    void FormShow(QObject *sender);
    void FormDestroy(QObject *sender);
    void tbImprimirClick(QObject *sender);
    // The four totals of the company in session for the period on screen.
    TTotaisVenCPF LeTotais() const;
    void RvSystem1Print(TReportCanvas &canvas);
};

extern QPointer<TFormRelTotalVenCPF> FormRelTotalVenCPF;
