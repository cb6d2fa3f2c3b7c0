#pragma once

// The floor the document prints are measured against: the band engine drawing a plain band
// report to a PDF in memory through the document's PDF writer. RelatorioBandasSimplesPDF(paginas)
// is the bandreport_bench shape (a given page count: header, 50 detail rows of four short labels
// a page, footer with "fl. n/last"); the other form prints given cells, for a report whose lines
// carry many more glyphs than four short labels (a wide listing): the same header and footer, the
// titles as a column header on every page, then the lines as they are given, so many a page.

#include "platform/print/TRLReport.h"
#include "platform/print/TReportDocument.h"

#include <QBuffer>
#include <QList>
#include <QStringList>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

inline void RelatorioBandasSimplesPDF(int paginas)
{
    const int linhas = paginas * 50;
    TRLReport report;
    TRLBand *cabecalho = report.AddBand(TRLBandType::Header);
    cabecalho->Height = 40;
    cabecalho->Add<TRLLabel>()->Caption = QStringLiteral("RELATORIO DE TESTE");
    TRLBand *detalhe = report.AddBand(TRLBandType::Detail);
    detalhe->Height = 20;
    TRLLabel *celulas[4];
    for (int c = 0; c < 4; ++c) {
        celulas[c] = detalhe->Add<TRLLabel>();
        celulas[c]->Left = 10 + c * 180;
        celulas[c]->Width = 170;
    }
    TRLBand *rodape = report.AddBand(TRLBandType::Footer);
    rodape->Height = 40;
    TRLSystemInfo *folha = rodape->Add<TRLSystemInfo>();
    folha->Info = TRLInfoType::PageAndLast;
    folha->Text = QStringLiteral("fl. ");
    int linha = 0;
    report.OnNeedData = [&](TRLReport &) {
        if (linha == linhas)
            return false;
        ++linha;
        for (int c = 0; c < 4; ++c)
            celulas[c]->Caption = QStringLiteral("Item %1 col %2").arg(linha).arg(c);
        return true;
    };
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TRLPDFFilter().Save(report.Prepare(), &buffer);
    benchmark::DoNotOptimize(buffer.data().size());
}

// The plain band report of given cells: `titulos` (one label each) under the header of every
// page, then each of `linhas` (a label per cell, as many cells as titles) `linhasPagina` lines a
// page, portrait or landscape, in Arial 8. The labels of a line stand side by side in equal
// shares of the page's width, as they are (no cut, no alignment, no format). Gives the page count.
// `cabecalho`, when given, are the page header's texts, one label each one under the other, the
// first and the third in bold (a listing's company name, date line, title and filter line); the
// column titles are then in bold too.
inline int RelatorioBandasSimplesPDF(const QStringList &titulos, const QList<QStringList> &linhas,
                                     int linhasPagina, bool paisagem,
                                     const QStringList &cabecalhoTextos = {})
{
    TRLReport report;
    report.SetLandscape(paisagem);
    report.DefaultFont = QFont(QStringLiteral("Arial"), 8);
    TRLBand *cabecalho = report.AddBand(TRLBandType::Header);
    cabecalho->Height = 40;
    if (cabecalhoTextos.isEmpty())
        cabecalho->Add<TRLLabel>()->Caption = QStringLiteral("RELATORIO DE TESTE");
    for (int i = 0; i < cabecalhoTextos.size(); ++i) {
        TRLLabel *l = cabecalho->Add<TRLLabel>();
        l->Top = i * 10;
        l->Caption = cabecalhoTextos.at(i);
        if (i == 0 || i == 2) {
            l->Font = report.DefaultFont;
            l->Font.setBold(true);
        }
    }
    const int colunas = std::max<int>(1, int(titulos.size()));
    const int largura = report.PageWidth / colunas;
    TRLBand *titulo = report.AddBand(TRLBandType::ColumnHeader);
    titulo->Height = 20;
    for (int c = 0; c < titulos.size(); ++c) {
        TRLLabel *l = titulo->Add<TRLLabel>();
        l->Left = c * largura;
        l->Width = largura;
        l->Caption = titulos.at(c);
        if (!cabecalhoTextos.isEmpty()) {
            l->Font = report.DefaultFont;
            l->Font.setBold(true);
        }
    }
    TRLBand *rodape = report.AddBand(TRLBandType::Footer);
    rodape->Height = 40;
    // As many lines a page as asked: the detail band no taller than the page's share of a line,
    // and a new page after each `linhasPagina` lines.
    linhasPagina = std::max(1, linhasPagina);
    TRLBand *detalhe = report.AddBand(TRLBandType::Detail);
    detalhe->Height =
        std::min(20, (report.PageHeight - cabecalho->Height - titulo->Height - rodape->Height) /
                         linhasPagina);
    std::vector<TRLLabel *> celulas;
    for (int c = 0; c < titulos.size(); ++c) {
        TRLLabel *l = detalhe->Add<TRLLabel>();
        l->Left = c * largura;
        l->Width = largura;
        celulas.push_back(l);
    }
    TRLSystemInfo *folha = rodape->Add<TRLSystemInfo>();
    folha->Info = TRLInfoType::PageAndLast;
    folha->Text = QStringLiteral("fl. ");
    qsizetype linha = 0;
    report.OnNeedData = [&](TRLReport &r) {
        if (linha == linhas.size())
            return false;
        if (linha > 0 && linha % linhasPagina == 0)
            r.NewPage();
        const QStringList &texto = linhas.at(linha++);
        for (size_t c = 0; c < celulas.size(); ++c)
            celulas[c]->Caption = texto.value(qsizetype(c));
        return true;
    };
    const TReportDocument documento = report.Prepare();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TRLPDFFilter().Save(documento, &buffer);
    benchmark::DoNotOptimize(buffer.data().size());
    return documento.PageCount();
}
