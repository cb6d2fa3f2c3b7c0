#include "sales/TravaEstoque.h"

#include "core/data/ConsultaSQL.h"

#include <QStringList>

void TravaEstoqueProdutos(int empresa, const std::vector<int> &produtos)
{
    if (produtos.empty())
        return;
    QStringList codigos;
    for (int p : produtos)
        codigos << QString::number(p);
    ExecutaSQL(
        QStringLiteral("select 1 from est where estempparcod = :0 and estprocod = "
                       "any (cast(:1 as integer[])) order by estprocod for update"),
        VarArrayOf({Variant(empresa), Variant(QLatin1Char('{') + codigos.join(QLatin1Char(',')) +
                                              QLatin1Char('}'))}));
}
