#pragma once

#include "platform/print/TRvSystem.h"
#include "printing/MarcaNotasImpressas.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class TQuery;
class TReportCanvas;

// What a caller hands the graphic print module before it runs one of its print systems; each
// keeps its last value until the next caller overwrites it.
// The layout SELECT of the invoices to print (one row per invoice) and its bound parameters.
extern TSQLNotasLayout SQLNotasRave;
// The loading code(s) of a map, comma-separated; empty for a map of orders.
extern QString CarregamentosMapa;
// The order codes of a map, comma-separated; empty when none.
extern QString PedidosMapa;
// The SELECT of the product lines of a map.
extern QString SQLProdutosMapa;

// The graphic print module, created at start-up and living until the program ends: one print
// system per document, each drawing the whole document when executed. The own-form invoices
// (layout codes 39, 41 and 42) read SQLNotasRave; the separation maps read CarregamentosMapa,
// PedidosMapa and SQLProdutosMapa.
class TDMMapa : public QObject
{
    Q_OBJECT
public:
    explicit TDMMapa(QObject *parent = nullptr);
    ~TDMMapa() override;

    TRvSystem RvSystemNF;
    TRvSystem RvSystemNFGalmeron;
    TRvSystem RvSystemSarvinel;
    TRvSystem RvSysMapa;
    TRvSystem RvSysMapa2;
    TRvSystem RvSysMapa3;
    TRvSystem RvSysMapa4;
    TRvSystem RvSysMapaQuintaro;

    // The own-form invoice of code 39: every invoice of SQLNotasRave in two copies, each
    // invoice from a new page; no print state.
    void RvSystemNFPrint(TReportCanvas &canvas);
    // Codes 41 and 42: every invoice once, each from a new page.
    void RvSystemNFGalmeronPrint(TReportCanvas &canvas);
    void RvSystemSarvinelPrint(TReportCanvas &canvas);
    // The separation maps over CarregamentosMapa, PedidosMapa and SQLProdutosMapa: without
    // groups (with the packaging), by stock address, by address without the fractional flag,
    // by order, and by address in larger type with the loading's dates and observation.
    void RvSysMapaPrint(TReportCanvas &canvas);
    void RvSysMapa2Print(TReportCanvas &canvas);
    void RvSysMapa3Print(TReportCanvas &canvas);
    void RvSysMapa4Print(TReportCanvas &canvas);
    void RvSysMapaQuintaroPrint(TReportCanvas &canvas);

    // Runs an invoice print system over SQLNotasRave (its output-options dialog first) and,
    // for codes 41 and 42, records the print state of the invoices drawn once the pages were
    // delivered. False when the dialog was cancelled: nothing drawn, nothing written.
    bool ExecutaNotaGrafica(TRvSystem &sistema);
    // The print state of the invoices of the last drawing: status 'IM' and one open 'IM'
    // history row each with the logged user, all of them or none.
    void MarcaNotasImpressasGrafica();

    // The invoice print dispatcher's entry for layout codes 39, 41 and 42: the layout SELECT
    // into SQLNotasRave, the printer as default destination, then the print system.
    void ImprimeNotasGraficas(int codigo, const TSQLNotasLayout &sql);

private:
    void DesenhaNotas(TReportCanvas &canvas, int codigo);

    std::unique_ptr<TQuery> desenhadas_;
};

extern QPointer<TDMMapa> DMMapa;
// The module, created when start-up has not created it (tests, tools).
TDMMapa *ObtemDMMapa();
