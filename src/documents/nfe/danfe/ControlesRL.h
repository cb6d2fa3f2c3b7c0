#pragma once

// What the band layouts of the document prints share: the design's fonts (heights in pixels at
// 96 dpi) and the masks of documents, postal codes and telephones.

#include "documents/nfe/danfe/FisNFeDANFeRL.h"
#include "platform/print/TRLReport.h"

#include <QFont>
#include <QString>

// A font of the design, its height given in pixels at 96 dpi (kept as points, as the engine
// measures them).
QFont FonteRL(const QString &familia, double pixels, bool negrito = false);
QString SoDigitosRL(const QString &texto);
// 11 digits as a CPF, 14 as a CNPJ, anything else as stored.
QString FormatarCNPJCPFRL(const QString &documento);
// 99999-999; empty for 0.
QString FormatarCEPRL(int cep);
// (99)9999-9999, (99)99999-9999, 9999-9999 or 99999-9999 by the digits; anything else trimmed.
QString FormatarFoneRL(const QString &fone);

// A label of the design.
TRLLabel *RotuloRL(TRLContainer &dono, int esquerda, int topo, int largura, const QString &texto,
                   const QFont &fonte, TRLAlignment alinhamento = TRLAlignment::Left);
// A bordered cell: its caption (7 pixels) at the top, its value label under it (returned).
TRLLabel *CelulaRL(TRLContainer &dono, int esquerda, int topo, int largura, int altura,
                   const QString &titulo, const QFont &fonteTitulo, const QFont &fonteValor,
                   int caneta = 1);

// The text a label, rotated label or memo prints; empty for another control or none.
QString TextoRL(const TRLControl *controle);
// Sets a label's or rotated label's caption, or a memo's lines (split at line breaks).
void DefinirTextoRL(TRLControl *controle, const QString &texto);
// The font name setting on every control of the bands that has its own font: Times New Roman,
// Arial, or Courier New one point smaller.
void AplicarNomeFonteRL(const std::vector<TRLBand *> &bandas, TNomeFonte nome);
// The height a band takes as laid out (its own, or what its visible controls reach when it
// sizes itself), and where it starts on page 1 when the visible bands before it in `bandas`
// (in printing order) go first.
int AlturaBandaRL(const TRLBand &banda);
int TopoBandaRL(const std::vector<TRLBand *> &bandas, const TRLBand *banda);
