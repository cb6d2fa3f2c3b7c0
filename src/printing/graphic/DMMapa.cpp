/*
 * Connects each print system to the method that draws its document and records which invoices were
 * printed. An invoice job stores its SELECT in SQLNotasRave and executes a print system, whose
 * OnPrint comes back to DesenhaNotas; the query drawn stays in desenhadas_ until the marking has
 * used it. A map job only picks a frame and hands it to TMapaGrafico, which reads the other
 * globals, so callers must fill those before executing.
 */
#include "printing/graphic/DMMapa.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "printing/graphic/MapaGrafico.h"
#include "printing/graphic/NotaGrafica.h"

#include <QCoreApplication>

TSQLNotasLayout SQLNotasRave;
QString CarregamentosMapa;
QString PedidosMapa;
QString SQLProdutosMapa;

QPointer<TDMMapa> DMMapa;

TDMMapa::TDMMapa(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMMapa"));
    // ObtemDMMapa relies on this assignment: it discards the result of new and returns the global.
    DMMapa = this;
    for (TRvSystem *sistema : {&RvSystemNF, &RvSystemNFGalmeron, &RvSystemSarvinel, &RvSysMapa,
                               &RvSysMapa2, &RvSysMapa3, &RvSysMapa4, &RvSysMapaQuintaro})
        sistema->Title = QStringLiteral("ReportPrinter Report");
    RvSystemNF.OnPrint = [this](TReportCanvas &canvas) { RvSystemNFPrint(canvas); };
    RvSystemNFGalmeron.OnPrint = [this](TReportCanvas &canvas) { RvSystemNFGalmeronPrint(canvas); };
    RvSystemSarvinel.OnPrint = [this](TReportCanvas &canvas) { RvSystemSarvinelPrint(canvas); };
    RvSysMapa.OnPrint = [this](TReportCanvas &canvas) { RvSysMapaPrint(canvas); };
    RvSysMapa2.OnPrint = [this](TReportCanvas &canvas) { RvSysMapa2Print(canvas); };
    RvSysMapa3.OnPrint = [this](TReportCanvas &canvas) { RvSysMapa3Print(canvas); };
    RvSysMapa4.OnPrint = [this](TReportCanvas &canvas) { RvSysMapa4Print(canvas); };
    RvSysMapaQuintaro.OnPrint = [this](TReportCanvas &canvas) { RvSysMapaQuintaroPrint(canvas); };
}

TDMMapa::~TDMMapa()
{
    if (DMMapa == this)
        DMMapa = nullptr;
}

void TDMMapa::DesenhaNotas(TReportCanvas &canvas, int codigo)
{
    // Dropped before the new query opens, so a failure while opening or drawing leaves nothing to
    // be marked as printed.
    desenhadas_.reset();
    auto selecao = AbreConsultaSQL(SQLNotasRave.Texto, SQLNotasRave.Parametros);
    TNotaGrafica nota(codigo == 41   ? QuadroNotaGraficaGalmeron()
                      : codigo == 42 ? QuadroNotaGraficaSarvinel()
                                     : QuadroNotaGrafica39(),
                      canvas);
    nota.Executa(*selecao);
    // Kept only once the whole drawing has succeeded; the marking works on this same result
    // instead of running the SELECT again.
    desenhadas_ = std::move(selecao);
}

void TDMMapa::RvSystemNFPrint(TReportCanvas &canvas)
{
    DesenhaNotas(canvas, 39);
}

void TDMMapa::RvSystemNFGalmeronPrint(TReportCanvas &canvas)
{
    DesenhaNotas(canvas, 41);
}

void TDMMapa::RvSystemSarvinelPrint(TReportCanvas &canvas)
{
    DesenhaNotas(canvas, 42);
}

void TDMMapa::RvSysMapaPrint(TReportCanvas &canvas)
{
    TMapaGrafico(QuadroMapaGrafico(), canvas).Executa();
}

void TDMMapa::RvSysMapa2Print(TReportCanvas &canvas)
{
    TMapaGrafico(QuadroMapaGrafico2(), canvas).Executa();
}

void TDMMapa::RvSysMapa3Print(TReportCanvas &canvas)
{
    TMapaGrafico(QuadroMapaGrafico3(), canvas).Executa();
}

void TDMMapa::RvSysMapa4Print(TReportCanvas &canvas)
{
    TMapaGrafico(QuadroMapaGrafico4(), canvas).Executa();
}

void TDMMapa::RvSysMapaQuintaroPrint(TReportCanvas &canvas)
{
    TMapaGrafico(QuadroMapaGraficoQuintaro(), canvas).Executa();
}

bool TDMMapa::ExecutaNotaGrafica(TRvSystem &sistema)
{
    desenhadas_.reset();
    const bool executou = sistema.Execute();
    // Execute must have returned true before anything is written, and RvSystemNF is left out
    // because code 39 keeps no print state.
    if (executou && &sistema != &RvSystemNF)
        MarcaNotasImpressasGrafica();
    desenhadas_.reset();
    return executou;
}

void TDMMapa::MarcaNotasImpressasGrafica()
{
    if (desenhadas_)
        MarcaNotasImpressas(*desenhadas_, QString());
}

void TDMMapa::ImprimeNotasGraficas(int codigo, const TSQLNotasLayout &sql)
{
    // A code other than 41 or 42 falls to RvSystemNF, the same default DesenhaNotas uses for its
    // frame.
    TRvSystem &sistema = codigo == 41   ? RvSystemNFGalmeron
                         : codigo == 42 ? RvSystemSarvinel
                                        : RvSystemNF;
    SQLNotasRave = sql;
    sistema.DefaultDestination = TRvDestination::Printer;
    ExecutaNotaGrafica(sistema);
}

TDMMapa *ObtemDMMapa()
{
    // The application object becomes the parent and so destroys the module at the end.
    if (!DMMapa)
        new TDMMapa(QCoreApplication::instance());
    return DMMapa;
}
