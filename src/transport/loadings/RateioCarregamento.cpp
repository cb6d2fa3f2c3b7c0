#include "transport/loadings/RateioCarregamento.h"

#include <algorithm>
#include <cmath>

namespace {

// Quantities are stored as double precision: six decimals settle the sums (2,6 - 2 is
// 0,6000000000000001 in binary).
double Q6(double v)
{
    return std::round(v * 1e6) / 1e6;
}

} // namespace

QList<double> RatearQuantidadeCarregada(const QList<double> &atendidas, double total)
{
    QList<double> carregadas = atendidas;
    double atendido = 0;
    for (double a : atendidas)
        atendido = Q6(atendido + a);
    if (atendido <= 0)
        return carregadas;
    total = Q6(std::clamp(total, 0.0, atendido));
    const double diferenca = Q6(total - atendido);
    double soma = 0;
    for (double &q : carregadas) {
        // The share is settled to nine decimals before the cut, so that 10 / 40 × -20 is -5 and
        // never -4,999….
        const double parte = std::round(q / atendido * diferenca * 1e9) / 1e9;
        q = Q6(q + std::trunc(parte));
        soma = Q6(soma + q);
    }
    double resto = Q6(soma - total);
    while (resto >= 1) {
        bool tirou = false;
        for (double &q : carregadas) {
            if (resto < 1)
                break;
            if (q >= 1) {
                q = Q6(q - 1);
                resto = Q6(resto - 1);
                tirou = true;
            }
        }
        if (!tirou)
            break;
    }
    for (double &q : carregadas) {
        if (resto <= 0)
            break;
        const double tira = std::min(q, resto);
        q = Q6(q - tira);
        resto = Q6(resto - tira);
    }
    return carregadas;
}
