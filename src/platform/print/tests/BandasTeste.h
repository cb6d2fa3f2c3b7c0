#pragma once

#include "platform/print/TRLReport.h"

#include <QString>

// Small builders of the report tests: a label, a band holding one label, and the footer with
// "fl. n/last" on the right edge of a 700-pixel band.
inline TRLLabel *Rotulo(TRLContainer *container, const QString &texto, int left = 10, int top = 0)
{
    TRLLabel *label = container->Add<TRLLabel>();
    label->Left = left;
    label->Top = top;
    label->Width = 300;
    label->Height = 15;
    label->Caption = texto;
    return label;
}

inline TRLBand *Banda(TRLReport &report, TRLBandType tipo, int altura, const QString &texto)
{
    TRLBand *band = report.AddBand(tipo);
    band->Height = altura;
    Rotulo(band, texto);
    return band;
}

inline void Rodape(TRLReport &report)
{
    TRLBand *rodape = report.AddBand(TRLBandType::Footer);
    rodape->Height = 30;
    TRLSystemInfo *folha = rodape->Add<TRLSystemInfo>();
    folha->Info = TRLInfoType::PageAndLast;
    folha->Text = QStringLiteral("fl. ");
    folha->Left = 500;
    folha->Width = 200;
    folha->Alignment = TRLAlignment::Right;
}
