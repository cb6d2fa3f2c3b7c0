#pragma once

#include <QString>

#include <array>

// The codes of a visit's type, service and nature and the captions the screens show for them
// ("Tipo", "Atendimento", "Natureza"). A combo without a choice stands for NULL.
namespace CodigosVisita {

struct TCodigo
{
    const char *Codigo;
    QString Legenda;
};

inline const std::array<TCodigo, 3> Tipo{{{"N", QStringLiteral("Normal")},
                                          {"R", QStringLiteral("Retorno")},
                                          {"P", QStringLiteral("Pós Venda")}}};
inline const std::array<TCodigo, 2> Atendimento{
    {{"A", QStringLiteral("Ativo")}, {"P", QStringLiteral("Passivo")}}};
inline const std::array<TCodigo, 2> Natureza{
    {{"I", QStringLiteral("Interna")}, {"E", QStringLiteral("Externa")}}};

// The code of the item at `indice`; empty for none (-1) or out of range.
template <class Tabela> QString CodigoDe(const Tabela &tabela, int indice)
{
    if (indice < 0 || indice >= int(tabela.size()))
        return {};
    return QString::fromLatin1(tabela[size_t(indice)].Codigo);
}

// The index of `codigo` in the table; -1 for empty or unknown.
template <class Tabela> int IndiceDe(const Tabela &tabela, const QString &codigo)
{
    for (size_t i = 0; i < tabela.size(); ++i)
        if (codigo.trimmed() == QLatin1String(tabela[i].Codigo))
            return int(i);
    return -1;
}

} // namespace CodigosVisita
