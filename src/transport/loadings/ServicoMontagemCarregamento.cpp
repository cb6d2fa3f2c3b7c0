/*
 * Attaches orders to a loading and supplies the queries for choosing them. Vincular runs in two
 * steps: Travar locks and tests the orders, and Anexar writes only if none was refused. Both steps
 * belong in one transaction of the caller, because the locks end with it. The writes depend on
 * confcarregpvsta, the mode set for each company, which the SQL reads for itself. The list and the
 * candidate count share the four filter parameters and the status conditions, pasted into their
 * SQL as text.
 */
#include "transport/loadings/ServicoMontagemCarregamento.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "products/GravacaoPreco.h"
#include "sales/DMCarregamento.h"
#include "sales/ServicoCarregamento.h"

#include <QStringList>

namespace {

// The filter's four code lists, each bound as an array (:0 to :3); an empty one keeps every
// order.
const QString CondicaoFiltro =
    QStringLiteral("and (cardinality(cast(:0 as integer[])) = 0 or pvempparcod = any(cast(:0 as "
                   "integer[]))) and (cardinality(cast(:1 as integer[])) = 0 or pvrcaparcod = "
                   "any(cast(:1 as integer[]))) and (cardinality(cast(:2 as integer[])) = 0 or "
                   "cli_cg_codigo = any(cast(:2 as integer[]))) and (cardinality(cast(:3 as "
                   "integer[])) = 0 or pvopnfcod = any(cast(:3 as integer[]))) ");

// The order here must follow :0 to :3 in CondicaoFiltro: companies, sellers, client groups,
// operations. All four are integer arrays, so two swapped lists would raise no error and would
// simply filter the wrong columns.
Variant ParametrosFiltro(const TFiltroMontagem &filtro)
{
    return VarArrayOf(
        {Variant(ListaInteiros(filtro.Empresas)), Variant(ListaInteiros(filtro.Vendedores)),
         Variant(ListaInteiros(filtro.GruposCliente)), Variant(ListaInteiros(filtro.Operacoes))});
}

} // namespace

// All or nothing: if order 6 of 5, 6 and 7 is refused, the list returned holds 6, and 5 and 7 are
// not attached either. An empty result means that the writes were made.
QList<int> TServicoMontagemCarregamento::Vincular(const TVinculoCarregamento &vinculo,
                                                  TDatabase *banco)
{
    const QList<int> recusados = Travar(vinculo, banco);
    if (recusados.isEmpty())
        Anexar(vinculo, banco);
    return recusados;
}

// The loading is locked before its orders, the same sequence TServicoDivergencia::Gravar uses.
// Keeping it stops the two from each waiting for a row the other holds.
QList<int> TServicoMontagemCarregamento::Travar(const TVinculoCarregamento &vinculo,
                                                TDatabase *banco)
{
    TDatabase &b = banco ? *banco : dbvux();
    if (vinculo.Alterando) {
        TCommandBatch trava(b);
        // The code read is not used; the statement is there for its row lock, which holds off
        // other changes to the loading while it is being altered.
        trava.Add(QStringLiteral("select carcod from car where carcod = :0 and carempparcod = :1 "
                                 "for update"),
                  VarArrayOf({Variant(vinculo.Carregamento), Variant(vinculo.Empresa)}));
        trava.Read();
    }
    TRegraPedidosLivres regra;
    regra.Empresa = vinculo.Empresa;
    regra.StatusDoModo = true;
    regra.ConferenciaCega = vinculo.ConferenciaCega;
    return TServicoCarregamento::TravarPedidosLivres(b, vinculo.Pedidos, regra);
}

// Does not test whether the orders are free, so it relies on Travar having run first in the same
// transaction. VincularPedidos must come before FinalizarCarregamentoFaturado, which finds the
// orders through the pvcarcod written by it.
void TServicoMontagemCarregamento::Anexar(const TVinculoCarregamento &vinculo, TDatabase *banco)
{
    TDatabase &b = banco ? *banco : dbvux();
    VincularPedidos(b, vinculo.Carregamento, vinculo.Pedidos);
    BloquearMotoristaPendente(b, vinculo.Motorista, vinculo.DiasBloqueioMotorista);
    FinalizarCarregamentoFaturado(b, vinculo.Carregamento, vinculo.Empresa);
}

// The mode is looked up per order, from the company of that order. In mode F only pvcarcod
// changes, and status and value stay as they are. In A or M the order goes to MT and its loaded
// value is summed from its lines: 2 at 10 and 3 at 5 give 35. Under another mode, or with no conf
// row for the company, the order is left untouched.
void TServicoMontagemCarregamento::VincularPedidos(TDatabase &banco, int carregamento,
                                                   const QList<int> &pedidos)
{
    if (pedidos.isEmpty())
        return;
    TCommandBatch escrita(banco);
    escrita.Add(
        QStringLiteral(
            "update pv set pvsta = case when m.modo = 'F' then pvsta else 'MT' end, pvcarcod = "
            ":0, pvvltotalatecar = case when m.modo = 'F' then pvvltotalatecar else (select "
            "sum(pvivlven * pviqtdeatecar) from pvi where pvipvempparcod = pvempparcod and "
            "pvipvcod = pvcod) end from (select "
            "pvcod as cod, (select confcarregpvsta from conf where confempparcod = pvempparcod) "
            "as modo from pv where pvcod = any(cast(:1 as integer[]))) m where pvcod = m.cod and "
            "m.modo in ('A', 'M', 'F')"),
        VarArrayOf({Variant(carregamento), Variant(ListaInteiros(pedidos))}));
    escrita.Execute();
}

void TServicoMontagemCarregamento::BloquearMotoristaPendente(TDatabase &banco, int motorista,
                                                             int dias)
{
    // A code of 0 or less means that no driver was given, so there is nobody to test or block.
    if (motorista <= 0)
        return;
    // The model gets the same connection as the other writes, so its work belongs to the same
    // transaction.
    const ModeloMotorista modelo(motorista, &banco);
    if (modelo.PossuiCarregamentoPendente(dias))
        modelo.Bloquear();
}

// Both statements test for mode F in their own conditions, so this can be called whatever the mode
// is; in the others it changes no row.
void TServicoMontagemCarregamento::FinalizarCarregamentoFaturado(TDatabase &banco, int carregamento,
                                                                 int empresa)
{
    const Variant chave = VarArrayOf({Variant(carregamento), Variant(empresa)});
    TCommandBatch escrita(banco);
    escrita.Add(QStringLiteral("update car set carsta = 'FT' where carcod = :0 and carempparcod "
                               "= :1 and (select confcarregpvsta from conf where confempparcod = "
                               ":1) = 'F'"),
                chave);
    // Copies the loading, driver and vehicle to the invoices of the orders now on it, matched by
    // order and company. An order with several invoices has all of them updated, and one without
    // an invoice adds nothing.
    escrita.Add(QStringLiteral("update nf set nfcarcod = u.pvcarcod, nfmotparcod = "
                               "u.carmotparcod, nfveicod = u.carveicod, nfcarcodorig = u.pvcarcod "
                               "from (select pvcod, pvempparcod, pvcarcod, carmotparcod, "
                               "carveicod from pv join car on pvcarcod = carcod and pvempparcod "
                               "= carempparcod where carcod = :0 and carempparcod = :1 and "
                               "(select confcarregpvsta from conf where confempparcod = :1) = "
                               "'F') as u where nfpvcod = u.pvcod and nfempparcod = "
                               "u.pvempparcod"),
                chave);
    escrita.Execute();
}

// Only prepares the query: it is left closed, with text and parameters set, for the caller to
// open. Lines with no loaded quantity are dropped by the join, so an order with nothing to load is
// not listed. The order's own gross weight wins when it is above 0; otherwise the weight is summed
// from the packagings, so 3 at 2 and 1 at 5 give 11.
void TServicoMontagemCarregamento::PreparaListaPedidos(TQuery &lista, int carregamento,
                                                       const TFiltroMontagem &filtro)
{
    // Each order's items are summed first and only then joined to the client's name, its
    // locality and route (one row per order, not per item). The items are reached by their
    // whole key (company and order), which the items' primary key serves; every item has its
    // product (a required key), so the product table is not read.
    QString sql = QStringLiteral(
        "select o.pvcod, o.pvpedcli, o.pvdlanc, o.pvcliparcod, 1 as qtdecli, o.qtdeitens, "
        "o.valor, o.peso, o.volume, o.pvcarcod, rotacod, rotades, loccod, locdes, pardes, "
        "parfan, o.opnfcod, o.opnftopnfcod, coalesce((select min(nfnum) from nf where nfpvcod = "
        "o.pvcod and nfempparcod = o.pvempparcod), 0) as nfnum, o.pvempparcod from (select "
        "pvcod, pvempparcod, pvcliparcod, pvcliendcod, cliloccod, opnfcod, opnftopnfcod, "
        "max(pvpedcli) as pvpedcli, max(pvcadhorario) as pvdlanc, count(*) as qtdeitens, "
        "coalesce(sum(pviqtdeatecar * pvivlven), 0) as valor, case when max(pvpesobruto) > 0 "
        "then max(pvpesobruto) else coalesce(sum(uvepesobruto * pviqtdeatecar), 0) end as peso, "
        "coalesce(sum(uvevolume * pviqtdeatecar), 0) as volume, coalesce(pvcarcod, 0) as "
        "pvcarcod from pv join pvi on pvipvempparcod = pvempparcod and pvipvcod = pvcod and "
        "pviqtdeatecar > 0 left join uve on uveprocod = pviprocod and uvecod = pviuvecod "
        "join cli on cliparcod = pvcliparcod join opnf on "
        "opnfcod = pvopnfcod where coalesce(pvcanal, '') <> 'BL' and pvsta <> 'EX' and pvbloq = "
        "'N' and pvdtprog <= now() ");
    Variant params;
    // For an existing loading the list holds the orders already on it, and the filter is not
    // applied at all. :0 is the loading here but the company list in the other branch, so each
    // branch must set its text and parameters together.
    if (carregamento > 0) {
        sql += QStringLiteral("and pvcarcod = :0 ");
        params = VarArrayOf({Variant(carregamento)});
    } else {
        // Orders not yet on a loading. pvcarcod may be null or 0 when free, so both are tested.
        // The only values bound in this branch are the four filter lists, so the conditions pasted
        // in must not bring placeholders of their own.
        sql += QStringLiteral("and ") + CondicaoStatusCarregavel() +
               QStringLiteral(" and (pvcarcod is null or pvcarcod = 0) ");
        if (filtro.ConferenciaCega)
            sql += QStringLiteral("and ") + CondicaoConferenciaCega() + QLatin1Char(' ');
        sql += CondicaoFiltro;
        params = ParametrosFiltro(filtro);
    }
    // The locality is that of the delivery address when the order has one, and the client's
    // otherwise; the left join to cliend keeps the orders without one. Sorting by route, locality
    // and client puts the orders of one stop next to each other.
    sql += QStringLiteral(
        "group by pvcod, pvempparcod, pvcliparcod, pvcliendcod, pvcarcod, cliloccod, opnfcod, "
        "opnftopnfcod) o join par on parcod = o.pvcliparcod left join cliend on cliendcod = "
        "o.pvcliendcod join loc on loccod = case when coalesce(o.pvcliendcod, 0) > 0 then "
        "cliendloccod else o.cliloccod end join rota on rotacod = locrotacod order by rotacod, "
        "loccod, o.pvcliparcod, o.pvcod");
    // The old result is closed before the text changes, and the values go in last because they
    // fill the placeholders of the new text.
    lista.Close();
    lista.SQL().SetText(sql);
    lista.Params().SetValues(params);
}

// One query returns a single row with both answers: the number of free orders and the codes of the
// blocked ones, joined by commas. Its conditions are written separately from those of
// PreparaListaPedidos (here a served value above 0 and an order no longer being typed), so a
// change to one does not reach the other.
TPedidosCandidatos TServicoMontagemCarregamento::PedidosCandidatos(const TFiltroMontagem &filtro)
{
    QString sql = QStringLiteral(
        "select count(*) filter (where pvbloq = 'N'), coalesce(string_agg(pvcod::text, ',' order "
        "by pvcod) filter (where pvbloq <> 'N'), '') from pv join opnf on opnfcod = pvopnfcod "
        "join cli on cliparcod = pvcliparcod where pvdtprog <= now() and ");
    sql += CondicaoStatusCarregavel() +
           QStringLiteral(" and (pvcarcod is null or pvcarcod = 0) and pvvltotalate > 0 and "
                          "coalesce(pvsit, '') <> 'DIGITANDO' ");
    if (filtro.ConferenciaCega)
        sql += QStringLiteral("and ") + CondicaoConferenciaCega() + QLatin1Char(' ');
    sql += CondicaoFiltro;
    const Variant r = RetornaValorSQL(sql, ParametrosFiltro(filtro));
    TPedidosCandidatos c;
    c.Livres = r[0].AsInteger();
    // "12,15" becomes 12 and 15. With no blocked order the text is empty, and skipping empty parts
    // keeps a false code 0 out of the list.
    for (const QString &p : r[1].AsString().split(QLatin1Char(','), Qt::SkipEmptyParts))
        c.Bloqueados << p.toInt();
    return c;
}

// Expects at least one code, since an empty list would give the plural sentence without numbers.
// One code gives "O pedido 12 não está disponível", and two give "Os pedidos 12, 15 não estão
// disponíveis", both followed by the same ending.
QString TServicoMontagemCarregamento::TextoPedidosIndisponiveis(const QList<int> &pedidos)
{
    const QString fim = QStringLiteral(" para esta montagem de carregamento. Complete seu "
                                       "carregamento e clique novamente em \"Gravar\"");
    if (pedidos.size() == 1)
        return QStringLiteral("O pedido ") + QString::number(pedidos.first()) +
               QStringLiteral(" não está disponível") + fim;
    QStringList codigos;
    for (int c : pedidos)
        codigos << QString::number(c);
    return QStringLiteral("Os pedidos ") + codigos.join(QStringLiteral(", ")) +
           QStringLiteral(" não estão disponíveis") + fim;
}
