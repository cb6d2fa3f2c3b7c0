#include "sales/OperacaoNFe.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/rules/OperacaoFiscal.h"

bool OperacaoEmiteNFe(int operacao)
{
    RegistroOpnf opnf;
    CarregaOpnf(operacao, opnf);
    if (opnf.Status == QLatin1String("G"))
        return false;
    if (opnf.Especie != QLatin1String("NF"))
        return false;
    return RetornaValorSQL(QStringLiteral("select conf_usa_nfe from conf where confempparcod=:0"),
                           Sessao.CodigoEmpresa)
               .AsString() == QLatin1String("S");
}
