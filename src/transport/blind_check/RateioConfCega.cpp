/*
 * Spreads the quantity separated of a product over the lines that asked for it, and checks a
 * spread made elsewhere. Each line is first cut in proportion, then the rounding difference is
 * settled from the first line on, so the result adds up to the separated total.
 */
#include "transport/blind_check/RateioConfCega.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

#include <cmath>

namespace {

// Quantities are counts typed or read; a product of two doubles that should be whole is cut
// after a tolerance, so 4 × -0.5 never becomes -1.
double Inteiro(double v)
{
    // The nudge away from zero makes 2.9999999999 count as 3, while -1.25 is still cut to -1.
    return std::trunc(v + (v < 0 ? -1e-9 : 1e-9));
}

QString Numero(double v)
{
    return FormatFloat(QStringLiteral("#,##0.00"), v);
}

} // namespace

std::optional<QList<double>> RatearProduto(const QList<double> &atendidas, double separada)
{
    double romaneio = 0;
    for (double a : atendidas)
        romaneio += a;
    // Refusing a total of zero or less also protects the division below.
    if (romaneio < separada || romaneio <= 0)
        return std::nullopt;
    const double fator = (separada - romaneio) / romaneio;
    QList<double> r;
    double soma = 0;
    for (double a : atendidas) {
        r << a + Inteiro(a * fator);
        soma += r.back();
    }
    double resto = separada - soma;
    if (std::fabs(resto) < 1e-9 || r.isEmpty())
        return r;
    if (resto > 0) {
        r[0] += resto;
        return r;
    }
    // The excess comes off the front, at most what a line holds, so no positive line drops below
    // zero; in the example 4 and 3 end as 3 and 3.
    for (qsizetype i = 0; i < r.size() && resto < 0; ++i) {
        const double tirar = std::min(-resto, r[i]);
        r[i] -= tirar;
        resto += tirar;
    }
    return r;
}

QString ValidarRateioProduto(double separada, double romaneio, double somaCarregar,
                             const QString &produto)
{
    const QString crlf = QStringLiteral("\r\n");
    if (romaneio < separada)
        return QStringLiteral("A quantidade separada não pode ser maior que a quantidade pedida "
                              "no romaneio.") +
               crlf + QStringLiteral("Produto: ") + produto + crlf +
               QStringLiteral("Qtde Separada : ") + Numero(separada) + crlf +
               QStringLiteral("Qtde Romaneio: ") + Numero(romaneio);
    // The sums are doubles, so they are compared with a tolerance; an empty text returned means
    // the spread is accepted.
    if (std::fabs(somaCarregar - separada) > 1e-9)
        return QStringLiteral("A quantidade separada não está rateada corretamente.") + crlf +
               QStringLiteral("Produto: ") + produto + crlf + QStringLiteral("Qtde Separada : ") +
               Numero(separada) + crlf + QStringLiteral("Qtde informada: ") + Numero(somaCarregar);
    return {};
}
