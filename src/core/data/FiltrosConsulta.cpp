/*
 * Builds the optional conditions of a query from the text typed into filter fields. Each filter
 * adds its line to a TSQLParametrizado and registers the value under a name, and AtribuiParametros
 * later hands those values to the query. A blank filter adds nothing, and text that is not a valid
 * code raises.
 */
#include "core/data/FiltrosConsulta.h"

#include "core/text/Texto.h"
#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

#include <limits>

QString TSQLParametrizado::Parametro(const QString &nome, const Variant &valor)
{
    // A name registered again keeps one entry with the latest value, so every place that uses it
    // sees the same value.
    for (auto &p : Parametros)
        if (p.first == nome) {
            p.second = valor;
            return QLatin1Char(':') + nome;
        }
    Parametros.append({nome, valor});
    return QLatin1Char(':') + nome;
}

void TSQLParametrizado::AtribuiParametros(TQuery &query) const
{
    for (const auto &p : Parametros)
        if (TParam *param = query.Params().FindParam(p.first))
            param->SetValue(p.second);
}

qlonglong CodigoLongoFiltroConsulta(const QString &texto)
{
    bool ok = false;
    const qlonglong codigo = texto.trimmed().toLongLong(&ok);
    if (!ok)
        throw Exception(QStringLiteral("Código inválido: ") + texto);
    return codigo;
}

int CodigoFiltroConsulta(const QString &texto)
{
    const qlonglong codigo = CodigoLongoFiltroConsulta(texto);
    // Checked before narrowing, so "3000000000" raises instead of wrapping to another code.
    if (codigo < std::numeric_limits<int>::min() || codigo > std::numeric_limits<int>::max())
        throw Exception(QStringLiteral("Código inválido: ") + texto);
    return int(codigo);
}

void FiltroCodigoConsulta(TSQLParametrizado &sql, const QString &texto, const char *linha,
                          const char *nome)
{
    if (texto.trimmed().isEmpty())
        return;
    sql.Add(QString::fromLatin1(linha).arg(
        sql.Parametro(QString::fromLatin1(nome), CodigoFiltroConsulta(texto))));
}

QString PadraoContem(const QString &texto)
{
    QString escapado = texto;
    // Backslashes go first, or those added for the wildcards would be doubled. "10%_a" becomes
    // "%10\%\_a%".
    escapado.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escapado.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escapado.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escapado + QLatin1Char('%');
}

void FiltroValorConsulta(TSQLParametrizado &sql, const QString &coluna, int item,
                         const QString &valor1, const QString &valor2)
{
    // A range (item 2) applies when either end is filled; the other choices need valor1.
    const bool entre = item == 2;
    if (valor1.trimmed().isEmpty() && !(entre && !valor2.trimmed().isEmpty()))
        return;
    // A NULL column compares as 0, so ">= 0" also finds rows without a value.
    const QString valor =
        QStringLiteral(" and cast(case when %1 is null then 0 else %1 end as numeric(14,4))")
            .arg(coluna);
    const QString v1 = QStringLiteral("cast(%1 as numeric)")
                           .arg(sql.Parametro(QStringLiteral("valor1"), ExtraiValor(valor1)));
    if (item == 0)
        sql.Add(valor + QStringLiteral(">=") + v1);
    else if (item == 1)
        sql.Add(valor + QStringLiteral("<") + v1);
    else
        sql.Add(valor + QStringLiteral(" between ") + v1 + QStringLiteral(" and ") +
                QStringLiteral("cast(%1 as numeric)")
                    .arg(sql.Parametro(QStringLiteral("valor2"), ExtraiValor(valor2))));
}
