/*
 * Turns register text into a kind code and builds SQL text for the finance screens. Nothing runs
 * here: the functions hold no state, and the caller opens the statement and binds parameter 0.
 */
#include "finance/receivables/CadastrosFinanceiros.h"

int ConverteTipoCaixa(const QString &tipo)
{
    const QString texto = tipo.trimmed().toUpper();
    // The comparison uses a trimmed, upper-cased copy, so " banco " gives 2.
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

void SQLLookupConta(int tipo, const QString &condicao, QString &sql)
{
    // In SQL, || with a null operand gives null, so coalesce keeps an account whose group has no
    // description visible as "Name () - Debito".
    const QString descricao =
        QStringLiteral("conta_descricao || ' (' || coalesce(gc_descricao, '') || ')' || ' - ' || "
                       "case when conta_tipo in ('R','E') then 'Credito' else 'Debito' end");
    // The caller's condition must land inside the where clause, so kind 2 adds its order by after
    // it.
    if (tipo == 1)
        sql = QStringLiteral("select ") + descricao +
              QStringLiteral(" as descricao from conta join grupo_conta on conta_gc_id = gc_id "
                             "where conta_id = :0") +
              condicao;
    else if (tipo == 2)
        sql = QStringLiteral("select conta_id as Codigo, ") + descricao +
              QStringLiteral(" as Descrição, conta_codigo, gc_descricao, gc_codigo from conta "
                             "join grupo_conta on conta_gc_id = gc_id where conta_descricao like "
                             ":0") +
              condicao + QStringLiteral(" order by conta_descricao");
}
