/*
 * Locks a company's stock rows for a list of products through one ordered select for update, run
 * at once or handed over as text; an empty list sends nothing.
 */
#include "sales/TravaEstoque.h"

#include "core/data/ConsultaSQL.h"
#include "sales/ParecerDesconto.h"

QString SqlTravaEstoqueProdutos()
{
    return QStringLiteral("select 1 from est where estempparcod = :0 and estprocod = "
                          "any (cast(:1 as integer[])) order by estprocod for update");
}

void TravaEstoqueProdutos(int empresa, const std::vector<int> &produtos)
{
    if (produtos.empty())
        return;
    ExecutaSQL(SqlTravaEstoqueProdutos(),
               VarArrayOf({Variant(empresa), ListaInteirosSQL(produtos)}));
}
