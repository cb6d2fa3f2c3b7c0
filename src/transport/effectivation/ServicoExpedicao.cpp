/*
 * Finds the loadings that can be expedited, summarises one for display and moves it to AT. The
 * search and Expedivel share one set of conditions, so a loading offered by the first also passes
 * the second while its data stays the same. Both read without a lock, which is why Expedir looks
 * for an AT row again once it holds the loading row. Its writes keep the status in car and the
 * history in cars in step within one transaction.
 */
#include "transport/effectivation/ServicoExpedicao.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/TransacaoEstacoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

namespace {

// The conditions on the loading's history that make it expeditable (carcod and carempparcod
// of the outer statement).
const QString &CondicoesHistorico()
{
    // The closing space matters: SqlBuscaExpedicao appends "order by" directly to this text. A
    // history of MT, FT and MP qualifies, MT and FT alone do not, and an added AT row takes the
    // loading out again.
    static const QString sql = QStringLiteral(
        "carsta <> 'EX' and exists (select 1 from cars where carscarcod = carcod and "
        "carscarempparcod = carempparcod and carscarsta = 'FT') and exists (select 1 from cars "
        "where carscarcod = carcod and carscarempparcod = carempparcod and carscarsta = 'MP') "
        "and not exists (select 1 from cars where carscarcod = carcod and carscarempparcod = "
        "carempparcod and carscarsta = 'AT') ");
    return sql;
}

} // namespace

QString TServicoExpedicao::SqlBuscaExpedicao(int empresa)
{
    // The company is written into the text as a number, leaving :0 as the only parameter. The code
    // is cast to text for "like", so a pattern 12% finds 12 and 120, while the ordering still uses
    // the code itself.
    return QStringLiteral("select carcod,carempparcod,carsta from car where carempparcod = ") +
           QString::number(empresa) +
           QStringLiteral(" and cast(carcod as varchar(254)) like :0 and ") + CondicoesHistorico() +
           QStringLiteral("order by carcod desc");
}

// Expedir itself tests only that the loading exists and has no AT row; the FT, MP and EX
// conditions are tested here, so call this first.
bool TServicoExpedicao::Expedivel(int empresa, int carregamento)
{
    return RetornaValorSQL(QStringLiteral("select count(*) from car where carempparcod = :0 and "
                                          "carcod = :1 and ") +
                               CondicoesHistorico(),
                           VarArrayOf({Variant(empresa), Variant(carregamento)}))
               .AsInteger() > 0;
}

TResumoExpedicao TServicoExpedicao::Resumo(int empresa, int carregamento)
{
    // Aggregates without grouping give one row even when the loading has no invoices: the count is
    // 0 and coalesce turns the null sums into 0. The earliest MT row is taken if there are
    // several.
    auto q = AbreConsultaSQL(
        QStringLiteral("select (select min(carsdhi) from cars where carscarempparcod = :0 and "
                       "carscarcod = :1 and carscarsta = 'MT'), count(nfcod), "
                       "coalesce(sum(nfvc), 0), coalesce(sum(nfpesob), 0), "
                       "coalesce(sum(nfvol), 0) from nf where nfempparcod = :0 and nfpvcarcod = "
                       ":1"),
        VarArrayOf({Variant(empresa), Variant(carregamento)}));
    TResumoExpedicao r;
    if (q->Eof())
        return r;
    // Without an MT row the date stays invalid, which the screen can tell from a real one.
    if (!q->Fields(0).IsNull())
        r.DataHora = q->Fields(0).AsDateTime();
    r.Qtde = q->Fields(1).AsInteger();
    r.Valor = q->Fields(2).AsFloat();
    r.Peso = q->Fields(3).AsFloat();
    r.Volume = q->Fields(4).AsFloat();
    return r;
}

void TServicoExpedicao::Expedir(int empresa, int carregamento, int usuario, TDatabase *banco)
{
    TDatabase &b = banco ? *banco : dbvux();
    const Variant chave = VarArrayOf({Variant(empresa), Variant(carregamento)});
    // Leaving the function before Confirmar, by a refusal or a database error, rolls everything
    // back.
    TEscopoTransacaoEm transacao(b);
    // The loading row first (the program's lock order), then what another station may have
    // done before the lock was granted.
    TCommandBatch leitura(b);
    // Add returns the position by which Value later finds the result. This statement must stay
    // first, since the AT count is reliable only once the row is locked.
    const int sta = leitura.Add(QStringLiteral("select carsta from car where carempparcod = :0 "
                                               "and carcod = :1 for update"),
                                chave);
    const int at = leitura.Add(QStringLiteral("select count(*) from cars where carscarempparcod "
                                              "= :0 and carscarcod = :1 and carscarsta = 'AT'"),
                               chave);
    leitura.Read();
    if (leitura.Value(sta).IsNull())
        throw TRecusaExpedicao(QStringLiteral("Carregamento não encontrado."));
    if (leitura.Value(at).AsInteger() > 0)
        throw TRecusaExpedicao(TextoJaExpedido);
    // The status is taken before the update to AT, as it selects the history row to close: for a
    // loading in MP, the MP row gets its end.
    const QString atual = leitura.Value(sta).AsString();
    TCommandBatch escrita(b);
    escrita.Add(QStringLiteral("update cars set carsdhf = now() where carscarempparcod = :0 and "
                               "carscarcod = :1 and carscarsta = :2"),
                VarArrayOf({Variant(empresa), Variant(carregamento), Variant(atual)}));
    // A user code of 0 or less is stored as null.
    escrita.Add(QStringLiteral("insert into cars (carscarempparcod, carscarcod, carscarsta, "
                               "carsdhi, carsobs, carsparcod) values (:0, :1, 'AT', now(), "
                               "'Carregamento Expedido.', :2)"),
                VarArrayOf({Variant(empresa), Variant(carregamento),
                            usuario > 0 ? Variant(usuario) : Variant()}));
    escrita.Add(QStringLiteral("update car set carsta = 'AT' where carempparcod = :0 and carcod "
                               "= :1"),
                chave);
    escrita.Execute();
    transacao.Confirmar();
}
