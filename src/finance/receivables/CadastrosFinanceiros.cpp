#include "finance/receivables/CadastrosFinanceiros.h"

int ConverteTipoCaixa(const QString &tipo)
{
    const QString texto = tipo.trimmed().toUpper();
    if (texto == QStringLiteral("TEMPORARIO"))
        return TipoCaixaTemporario;
    if (texto == QStringLiteral("BANCO"))
        return TipoCaixaBanco;
    return TipoCaixaCaixa;
}

QString SQLListagemTiposCobranca()
{
    return QStringLiteral(
        "select tccod,tcdes,(case when tcbaidoc='S' then cast('BAIXA AUTOMATICA' as char(20)) "
        "else cast('-' as char(20)) end) as tcbaidoc,(case when tclancx='S' then cast('LANC NO "
        "CAIXA' as char(20)) else cast('-' as char(20)) end) as tclancx from tc where tcdes like "
        ":0 order by tcdes");
}
