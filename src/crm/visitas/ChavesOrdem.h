#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>

// The order keys of a customer-relations list: the caption a combo box shows and the column
// the statement orders by; the columns never come from what is typed.
namespace OrdemConsulta {

struct TChaveOrdem
{
    const char *caption;
    const char *coluna;
};

template <std::size_t N> QStringList Captions(const TChaveOrdem (&chaves)[N])
{
    QStringList lista;
    for (const TChaveOrdem &c : chaves)
        lista.append(QString::fromUtf8(c.caption));
    return lista;
}

// " order by " the key's column; an index outside the table falls back to the first key.
template <std::size_t N> QString Ordem(const TChaveOrdem (&chaves)[N], int indice, bool crescente)
{
    const std::size_t i = indice >= 0 && std::size_t(indice) < N ? std::size_t(indice) : 0;
    return QStringLiteral(" order by ") + QString::fromLatin1(chaves[i].coluna) +
           (crescente ? QString() : QStringLiteral(" desc"));
}

} // namespace OrdemConsulta
