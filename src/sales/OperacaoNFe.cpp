/*
 * Decides whether an operation issues an NF-e; the overload taking a code loads status and
 * species, then hands them with the session's company to the other, which holds the rule.
 */
#include "sales/OperacaoNFe.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/rules/OperacaoFiscal.h"

bool OperacaoEmiteNFe(int operacao)
{
    RegistroOpnf opnf;
    CarregaOpnf(operacao, opnf);
    return OperacaoEmiteNFe(opnf.Status, opnf.Especie, Sessao.CodigoEmpresa);
}

bool OperacaoEmiteNFe(const QString &status, const QString &especie, int empresa)
{
    if (status == QLatin1String("G"))
        return false;
    if (especie != QLatin1String("NF"))
        return false;
    // Queried last, once status and species have passed; any text but "S" answers false.
    return RetornaValorSQL(QStringLiteral("select conf_usa_nfe from conf where confempparcod=:0"),
                           empresa)
               .AsString() == QLatin1String("S");
}
