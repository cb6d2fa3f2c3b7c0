#include "invoicing/ProporcionaValor.h"

#include "platform/rtl/MathUtils.h"

#include <cmath>

double ProporcionaValor(double valor, double qtde, double total)
{
    if (total <= 0)
        return 0;
    return RoundTo(valor * qtde / total, -2);
}

double ProporcionaValor(double valor, double qtde, double total, double restante, double jaTomado)
{
    // Quantities are compared to a millionth of a unit, as they are typed.
    if (restante > 0 && std::llround(qtde * 1e6) == std::llround(restante * 1e6))
        return RoundTo(valor - jaTomado, -2);
    return ProporcionaValor(valor, qtde, total);
}
