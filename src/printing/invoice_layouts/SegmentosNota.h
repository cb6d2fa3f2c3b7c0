#pragma once

#include "printing/drafts/SegmentosRascunho.h"

#include <array>

// Short builders for the invoice forms' descriptions: a cut field of the invoice ("nf"), a field
// or a literal part, a cut segment, a blank column, a conditioned segment, a cut value.
namespace segmentos_nota {

using namespace rascunho;

inline const QString Valores = QStringLiteral("#,##0.00");
inline const QString Data = QStringLiteral("dd/mm/yyyy");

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

// A field of the recipient ("cli"), cut to its width.
inline TSegmento Cli(const char *campo, int largura, char alinhamento = 'e')
{
    return S({C("cli", campo)}, largura, alinhamento);
}

// Five fields of the invoice right-aligned in `larguras` with "#,##0.00", after `recuo`.
inline TLinhaLayout LinhaValores(int linha, std::array<const char *, 5> campos,
                                 std::array<int, 5> larguras, const QList<TSegmento> &recuo)
{
    QList<TSegmento> segmentos = recuo;
    for (std::size_t i = 0; i < campos.size(); ++i)
        segmentos << Nf(campos[i], larguras[i], 'd', Valores);
    return Linha(linha, segmentos);
}

// The tax line of the totals: ICMS base and value, substitution base and value, products.
inline TLinhaLayout LinhaImpostos(int linha, std::array<int, 5> larguras,
                                  const QList<TSegmento> &recuo = {})
{
    return LinhaValores(linha, {"nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub", "nfvp"},
                        larguras, recuo);
}

// The expense line of the totals: freight, insurance, other expenses, IPI, the invoice's total.
inline TLinhaLayout LinhaDespesas(int linha, std::array<int, 5> larguras,
                                  const QList<TSegmento> &recuo = {})
{
    return LinhaValores(linha, {"nfvf", "nfvs", "nfvodesp", "nfvipi", "nfvc"}, larguras, recuo);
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
