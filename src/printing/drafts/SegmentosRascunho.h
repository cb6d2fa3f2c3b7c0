#pragma once

#include "printing/layouts/DescricaoLayout.h"

// Short builders for the draft layouts' descriptions: a segment of parts or of a literal, a
// segment with control bytes for both outputs, a line at a target and a cut item column.
namespace rascunho {

using P = TParteSegmento;

inline TSegmento Seg(QList<TParteSegmento> partes, int largura = 0, char alinhamento = 'e',
                     bool cortar = false)
{
    return TSegmento::De(std::move(partes), largura, alinhamento, cortar);
}

inline TSegmento Txt(const QString &texto, int largura = 0, char alinhamento = 'e',
                     bool cortar = false)
{
    return Seg({P::DeTexto(texto)}, largura, alinhamento, cortar);
}

inline TSegmento ComControle(TSegmento segmento, const QByteArray &antes, const QByteArray &depois,
                             TModoSaida modo = TModoSaida::Ambos)
{
    segmento.ControleAntes = antes;
    segmento.ControleDepois = depois;
    segmento.ModoControle = modo;
    return segmento;
}

inline TLinhaLayout Linha(int alvo, QList<TSegmento> segmentos, const QString &condicao = QString())
{
    return TLinhaLayout{alvo, std::move(segmentos), condicao};
}

// A column of the item line, cut to its width.
inline TSegmento Item(const char *campo, int largura, char alinhamento = 'e',
                      const QString &mascara = QString())
{
    return Seg({P::DeCampo(QStringLiteral("nfi"), QString::fromLatin1(campo), mascara)}, largura,
               alinhamento, true);
}

// ESC 2 (1/6-inch spacing) and ESC 0 (1/8-inch spacing).
inline const QByteArray Espaco16 = QByteArrayLiteral("\x1b\x32");
inline const QByteArray Espaco18 = QByteArrayLiteral("\x1b\x30");

// The set-up of the 44-line condensed page and of the 66-line page at 10 cpi.
inline const QByteArray Pagina44 =
    QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x43\x2c");
inline const QByteArray Pagina66 =
    QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x32\x1b\x12\x1b\x43\x42");

} // namespace rascunho
