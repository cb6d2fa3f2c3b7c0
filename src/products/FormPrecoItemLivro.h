#pragma once

#include "products/FormPrecoItemBase.h"

class TDBChart;
class TDataSource;
class TMemTable;

// "Preficificar Item [v19.09.17.01]": the retail price of one product in one price book worked
// out from the components of its last purchase to its margins and markups, with the cost
// policy and the retail pricing policy (no IBS/CBS, no IPI of the sale). The price-book
// screen opens it for its current row (F2, Ctrl+P), fills it (PreencheDoLivro) and takes the
// values back only when "OK" confirmed it, and OK is enabled only while the screen is
// altering; consulting, it runs as a simulation ("**** SIMULAÇÃO ****"). The book freight,
// ICMS, PIS, COFINS, IRPJ and CSLL percentages only simulate: they are not taken back.
//
// Recalcula(porMarkup): with porMarkup the ideal margin follows the typed ideal markup (4
// decimals), without it the ideal markup follows the ideal margin (2 decimals). The thirteen
// percent-and-value pairs recalculate without it.
class TFormPrecoItemLivro : public TFormPrecoItemBase
{
    Q_OBJECT
public:
    explicit TFormPrecoItemLivro(QWidget *parent = nullptr);

    // Text and colour of the last sale, price or margin edit entered.
    QString TextoAnterior;
    TColor CorAnterior = clWhite;

    TEdit *EditVlPMZ;
    // "Distribuição": one row (custo, stp, margem, descri "Preço Atual"), 50/10/40 at start.
    TMemTable *QChart;
    TDataSource *DsChart;
    TDBChart *DBChart1;

    // Fills the dialog from a row of the price-book screen (product and book, the last entry
    // of the row's stock company, the entry values, the five kinds, the credits, the costs,
    // the percentages, the prices), then CompletaPares(true) and Recalcula(true).
    void PreencheDoLivro(TDataSet &linha);
    // The exit handlers that turn the filled entry values into percentages and the sale
    // percentages into values; first the ideal markup's (porMarkup) or the ideal margin's.
    void CompletaPares(bool porMarkup);
    void CompletaPares() override { CompletaPares(false); }
    void Recalcula(bool porMarkup);
    // The edit's font red when the reference's number is greater than the edit's, else black.
    void PintaComparacao(TEdit *edit, TEdit *referencia);
    // The chart's row: custo, margem, stp.
    void AtualizaGrafico(double margem, double stp, double custo);

    // The sale, price and margin edits without a pair (and the ideal markup).
    void EditVendaEnter(QObject *sender);
    void EditVendaExit(QObject *sender);
    void rgAprValoresClick(QObject *sender);

protected:
    void Calcula() override;
    void PintaComparacao() override;

private:
    void MontaLayout();

    bool porMarkup_ = false;
    double percSTP_ = 0;
    double percMargem_ = 0;
};
