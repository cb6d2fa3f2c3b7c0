#pragma once

// The floor the document prints are measured against: the band engine drawing a plain band
// report of a given page count to a PDF in memory (header, 50 detail rows of four labels a page,
// footer with "fl. n/last"), the bandreport_bench shape.

#include "platform/print/TRLReport.h"
#include "platform/print/TReportDocument.h"

#include <QBuffer>
#include <benchmark/benchmark.h>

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
