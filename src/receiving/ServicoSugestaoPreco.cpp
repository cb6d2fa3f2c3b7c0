/*
 * Replaces an entry's price suggestions: constructing the service deletes the rows stored for it,
 * and each later call to InsereSugestao has the database compute one new row from the stock costs,
 * the current price and the new cost. InsereSugestao is static and deletes nothing, so the
 * construction has to come first when an entry is saved again.
 */
#include "receiving/ServicoSugestaoPreco.h"

#include "core/data/ConsultaPreparada.h"
#include "core/data/ConsultaSQL.h"
#include "platform/db/TCommandBatch.h"
#include "platform/rtl/Variant.h"

TServicoLancarSugestaoPreco::TServicoLancarSugestaoPreco(int nfcod) : nfcod_(nfcod)
{
    ExecutaSQL(QStringLiteral("delete from nfisugpr where nfisugprnfcod =:0"), nfcod_);
}

// With a purchase cost of 60, a price of 100 and fprstp 10, the margin is 100 - (60 + 10) = 30 and
// the divisor 1 - (10 + 30) / 100 = 0.6, so a new unit cost of 66 suggests 110. A divisor of 0, as
// with a purchase cost of 0, gives 0 instead of a division error.
void TServicoLancarSugestaoPreco::InsereSugestao(int nfcod, int seq, int produto, int uvecod,
                                                 double custoRealUnitario, int empresa,
                                                 TCommandBatch *lote)
{
    // Filled by position: the suggestion keeps the current margin over the new real cost, or
    // is the purchase cost itself without a current price.
    const QString sql = QStringLiteral(
        "insert into nfisugpr (nfisugprnfcod, nfisugprseq, nfisugprprocod, nfisugpruvecod, "
        "nfisugprcustocompraant, nfisugprstp, nfisugprmargatual, nfisugprvlvendasug, "
        "nfisugprvlvendaatual, nfisugprcustorealant) select :0, :1, :2, :3, estcustocompra, "
        "fprstp, round(case when precovlvendaatual > 0 then 100 - "
        "((estcustocompra/precovlvendaatual * 100) + fprstp) else 0 end,4), case when "
        "precovlvendaatual > 0 then round(case when (1-((fprstp + (100 - "
        "((estcustocompra/precovlvendaatual * 100) + fprstp)))/100))>0 then (cast(:4 as "
        "numeric))/(1-((fprstp + (100 - ((estcustocompra/precovlvendaatual * 100) + "
        "fprstp)))/100)) else 0 end,4) else estcustocompra end, precovlvendaatual, "
        "estcustoreal from est join preco on estprocod=precoprocod and precolpcod=1 join "
        "f_preco(1,null,null,null,null,cast(:5 as text),null) on fprprocod=:6 and "
        "fprembcod=:7 where estprocod=:8 and estempparcod=:9");
    const Variant valores =
        VarArrayOf({nfcod, seq, produto, uvecod, custoRealUnitario, QString::number(produto),
                    produto, uvecod, produto, empresa});
    if (lote)
        lote->Add(sql, valores);
    else
        ExecutaSQLPreparado(sql, valores);
}
