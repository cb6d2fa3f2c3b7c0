#include "invoicing/returns/SQLDevolucao.h"

QString SQLEmpresaSessao()
{
    return QStringLiteral("cast(nullif(current_setting('orvalek.empresa', true), '') as integer)");
}

QString SQLDevolvidoItens(const QString &venda)
{
    return QStringLiteral("(select di.nfiprocod as devprocod, di.nfiuvecod as devuvecod, "
                          "sum(di.nfiqtde) as devqtde from nf dn join nfi di on di.nfinfcod = "
                          "dn.nfcod where dn.nfdevolnfcod = %1 and dn.nfsta <> 'EX' group by "
                          "di.nfiprocod, di.nfiuvecod) dev")
        .arg(venda);
}

QString SQLDevolvidoLotes(const QString &venda)
{
    return QStringLiteral("(select dl.nfiloteprocod as devprocod, dl.nfiloteuvecod as devuvecod, "
                          "dl.nfilotelotecod as devlotecod, sum(dl.nfiloteqtde) as devqtde from "
                          "nf dn join nfilote dl on dl.nfilotenfcod = dn.nfcod where "
                          "dn.nfdevolnfcod = %1 and dn.nfsta <> 'EX' group by dl.nfiloteprocod, "
                          "dl.nfiloteuvecod, dl.nfilotelotecod) dev")
        .arg(venda);
}
