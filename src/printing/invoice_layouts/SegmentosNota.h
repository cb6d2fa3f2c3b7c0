#pragma once

#include "printing/drafts/SegmentosRascunho.h"

// Short builders for the invoice forms' descriptions: a cut field of the invoice ("nf"), a field
// or a literal part, a cut segment, a blank column, a conditioned segment, a cut value.
namespace segmentos_nota {

using namespace rascunho;

inline const QString Valores = QStringLiteral("#,##0.00");

inline TSegmento Nf(const char *campo, int largura, char alinhamento, const QString &mascara = {})
{
    return Seg({P::DeCampo(QStringLiteral("nf"), QString::fromLatin1(campo), mascara)}, largura,
               alinhamento, true);
}

inline TParteSegmento C(const char *conjunto, const char *campo, const QString &mascara = {})
{
    return P::DeCampo(QString::fromLatin1(conjunto), QString::fromLatin1(campo), mascara);
}

inline TParteSegmento T(const char *texto)
{
    return P::DeTexto(QString::fromUtf8(texto));
}

inline TSegmento S(QList<TParteSegmento> partes, int largura, char alinhamento, bool cortar = true)
{
    return Seg(std::move(partes), largura, alinhamento, cortar);
}

inline TSegmento Brancos(int largura)
{
    return Txt(QString(), largura, 'e', true);
}

inline TSegmento Condicionado(TSegmento segmento, const char *condicao)
{
    segmento.Condicao = QString::fromLatin1(condicao);
    return segmento;
}

inline TSegmento V(const char *valor, int largura, char alinhamento, const QString &mascara = {})
{
    return S({P::DeValor(QString::fromLatin1(valor), mascara)}, largura, alinhamento);
}

// "FOLHA " (or " FOLHA "), the page number and the page count, "00" each.
inline QList<TParteSegmento> Folha(const char *rotulo)
{
    return {T(rotulo), P::DeValor(QStringLiteral("pagina"), QStringLiteral("00")), T("/"),
            P::DeValor(QStringLiteral("paginas"), QStringLiteral("00"))};
}

} // namespace segmentos_nota
