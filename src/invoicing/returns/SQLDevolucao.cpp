/*
 * Builds, as plain text, the SQL fragments and messages shared by the client-return code, so that
 * returned quantities and the return CFOP follow one rule. The functions keep no state and run
 * nothing: a caller splices the fragments into its own statement and binds the parameters they
 * name. SQLCFOPDevolucao reads aliases that SQLJuncoesCFOP joins, so the two go into the same
 * statement.
 */
#include "invoicing/returns/SQLDevolucao.h"

#include "platform/rtl/SysUtils.h"

QString SQLEmpresaSessao()
{
    // With true as its second argument, current_setting gives null instead of an error when the
    // setting does not exist; nullif keeps a blank one from reaching the cast.
    return QStringLiteral("cast(nullif(current_setting('orvalek.empresa', true), '') as integer)");
}

QString SQLDevolvidoItens(const QString &venda, const QString &vinculo)
{
    // Both arguments are spliced in as text, not bound, so they must be SQL from the caller's
    // code. A sale without returns yields no row: use a left join and coalesce devqtde to 0.
    return QStringLiteral("(select di.nfiprocod as devprocod, di.nfiuvecod as devuvecod, "
                          "sum(di.nfiqtde) as devqtde from nf dn join nfi di on di.nfinfcod = "
                          "dn.nfcod where dn.%2 = %1 and dn.nfsta <> 'EX' group by "
                          "di.nfiprocod, di.nfiuvecod) dev")
        .arg(venda, vinculo);
}

QString SQLDevolvidoLotes(const QString &venda, const QString &vinculo)
{
    return QStringLiteral("(select dl.nfiloteprocod as devprocod, dl.nfiloteuvecod as devuvecod, "
                          "dl.nfilotelotecod as devlotecod, sum(dl.nfiloteqtde) as devqtde from "
                          "nf dn join nfilote dl on dl.nfilotenfcod = dn.nfcod where "
                          "dn.%2 = %1 and dn.nfsta <> 'EX' group by dl.nfiloteprocod, "
                          "dl.nfiloteuvecod, dl.nfilotelotecod) dev")
        .arg(venda, vinculo);
}

// The return CFOP of a sale item (alias vi of nfi, v its invoice) under the operation :op.
QString SQLCFOPDevolucao()
{
    // A null parcontricms counts as 'S'. For other values the state is not looked at; for 'S',
    // equal states give opnfcfopcode, different or unknown ones opnfcfopcodi.
    return QStringLiteral(
        "case when o.opnfcfop = 'S' then case when coalesce(c.parcontricms, 'S') <> 'S' then "
        "o.opnfcfopcodincontricms when me.munufsigla = mc.munufsigla then o.opnfcfopcode else "
        "o.opnfcfopcodi end else cf.cfop_devolucao end");
}

// The joins SQLCFOPDevolucao reads.
QString SQLJuncoesCFOP()
{
    // Left joins keep the sale item even when the operation, a town or the CFOP row is missing.
    return QStringLiteral(
        " left join opnf o on o.opnfcod = :op join par e on e.parcod = v.nfempparcod left join "
        "mun me on me.muncod = e.parmuncod join par c on c.parcod = v.nfparcod left join mun mc "
        "on mc.muncod = c.parmuncod left join cfop cf on cf.cfopcod = vi.nficfopcod ");
}

QString MensagemCFOPDevolucao()
{
    return QStringLiteral(
        "CFOP de devolução não configurado. Verificar:\r\n\r\n1- Se usa CFOP da Operação, Cliente "
        "é "
        "Contribuinte e Devolução Estadual, então verificar se CFOP Estadual foi informado.\r\n\r\n"
        "2- Se usa CFOP da Operação, Cliente é Contribuinte e Devolução Interestadual, então "
        "verificar se CFOP Interestadual foi informado.\r\n\r\n3- Se usa CFOP da Operação, Cliente "
        "Não Contribuinte então verificar se CFOP Não Contribuinte foi informado.\r\n\r\n4- Se Não "
        "usa CFOP da Operação então verificar se CFOP de Devolução foi informado no cadastro de "
        "CFOP.\r\n");
}

QString MensagemSomaLotes(int produto, double lotes, double item)
{
    return QStringLiteral(" A quantitdade devolvida do produto está inferior às somas das "
                          "quantidades devolvidas nos lotes. \r\n Produto : ") +
           QString::number(produto) +
           QStringLiteral("\r\n Quantidade devolvida calculada nos lotes  : ") + FloatToStr(lotes) +
           QStringLiteral("\r\n Quantidade devolvida no item : ") + FloatToStr(item);
}
