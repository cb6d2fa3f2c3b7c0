/*
 * Tells the user the minimum value for a bank slip when the chosen collection type is one. The
 * plan variant only looks up the number of instalments and leaves the rest to the other.
 */
#include "sales/ValorMinimoBoleto.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "platform/rtl/SysUtils.h"
#include "sales/RotinasPedido.h"

void AvisaValorMinimoBoleto(int tipoCobranca, int cliente, int plano)
{
    AvisaValorMinimoBoletoParcelas(tipoCobranca, cliente, RetornaNumParcPlpg(plano));
}

void AvisaValorMinimoBoletoParcelas(int tipoCobranca, int cliente, int parcelas)
{
    if (RetornaValorSQL(QStringLiteral("select tctdoc from tc where tccod=:0"), tipoCobranca)
            .AsString() != QLatin1String("BO"))
        return;
    const double minimo =
        RetornaValorSQL(QStringLiteral("select clidespbol from cli where cliparcod=:0"), cliente)
            .AsFloat() *
        parcelas;
    // A charge of 2.50 over 4 instalments shows 10.00; a charge or an instalment count of 0 shows
    // nothing.
    if (minimo > 0)
        MostraMensagem(QStringLiteral("Valor mínimo para boleto: ") +
                           FormatFloat(QStringLiteral("#,#00.00"), minimo),
                       MENS_INFORMACAO);
}
