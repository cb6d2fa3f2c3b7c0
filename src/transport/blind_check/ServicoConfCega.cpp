/*
 * Handles the database side of the blind check of a loading or a single order: its header, the
 * lookup and barcode queries, the quantities asked for, and the release. The Sql methods only
 * return text with numbered placeholders for the caller to run, while the reading and writing
 * methods run their statements at once. Liberar opens a transaction, locks the loading and its
 * orders, stores the quantities to load and only then marks and totals the orders through
 * LiberarUmPedido. That order matters because the totals are computed from the quantities just
 * stored. The class keeps no state, so row locks held to the end of the transaction keep two
 * stations apart.
 */
#include "transport/blind_check/ServicoConfCega.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/data/TransacaoEstacoes.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>

namespace {

// The order lines under check: :E the company, :C the loading or the order.
QString ItensConferidos(bool porCarregamento, const QString &empresa, const QString &codigo)
{
    // The fragment starts at "from" and ends inside an open where clause, so callers put a select
    // list before it and append further " and ..." conditions. Both texts are spliced in as they
    // are and must be placeholders such as ":1", not values. Their numbers vary by caller:
    // QtdeRequisitada passes ":0" and ":1", SqlLocalizarProduto ":1" and ":2".
    return QStringLiteral("from pv join pvi on pvipvcod = pvcod and pvipvempparcod = "
                          "pvempparcod where pvempparcod = ") +
           empresa +
           (porCarregamento ? QStringLiteral(" and pvcarcod = ")
                            : QStringLiteral(" and pvcod = ")) +
           codigo;
}

// Runs a query and collects its first column as integers, in the order the query gives. No rows
// yield an empty list.
QList<int> Codigos(const QString &sql, const Variant &params)
{
    QList<int> r;
    auto q = AbreConsultaSQL(sql, params);
    for (q->First(); !q->Eof(); q->Next())
        r << q->Fields(0).AsInteger();
    return r;
}

// The company's orders of the loading (or the order) locked in code order, as every writer of
// orders takes them.
QList<int> TravarPedidos(bool porCarregamento, int empresa, int codigo)
{
    // The "order by" belongs to the locking: two stations locking the same orders in opposite
    // orders could each wait for the other. The locks last until the transaction ends, so the
    // caller must have one open. For a single order the result is a list of that one code, or
    // empty if the company has no such order.
    return Codigos(
        QStringLiteral("select pvcod from pv where pvempparcod = :0 and ") +
            (porCarregamento ? QStringLiteral("pvcarcod = :1") : QStringLiteral("pvcod = :1")) +
            QStringLiteral(" order by pvcod for update"),
        VarArrayOf({Variant(empresa), Variant(codigo)}));
}

// The loading's row locked; refused when it is not the company's or already released.
void TravarCarregamento(int empresa, int carregamento)
{
    // A null flag reads as 'N', not released. The flag is read by the same statement that locks
    // the row, so a second station releasing this loading waits here until the first one's
    // transaction ends.
    auto q = AbreConsultaSQL(QStringLiteral("select coalesce(car_conf_cega_liberado, 'N') from "
                                            "car where carempparcod = :0 and carcod = :1 for "
                                            "update"),
                             VarArrayOf({Variant(empresa), Variant(carregamento)}));
    // The company is part of the condition, so a loading of another company ends here just like a
    // code that doesn't exist.
    if (q->Eof())
        throw Exception(QStringLiteral("Carregamento não encontrado: ") +
                        QString::number(carregamento));
    if (q->Fields(0).AsString() == QStringLiteral("S"))
        throw Exception(TServicoConfCega::TextoCarregamentoLiberado());
}

// The counterpart of TravarCarregamento for a check by order: locks the order's row, then refuses
// an order that is missing, belongs to another company or is already released. The lock needs an
// open transaction to outlast the statement.
void TravarPedidoLivre(int empresa, int pedido)
{
    auto q = AbreConsultaSQL(QStringLiteral("select coalesce(pv_conf_cega_liberado, 'N') from pv "
                                            "where pvempparcod = :0 and pvcod = :1 for update"),
                             VarArrayOf({Variant(empresa), Variant(pedido)}));
    if (q->Eof())
        throw Exception(QStringLiteral("Pedido não encontrado: ") + QString::number(pedido));
    if (q->Fields(0).AsString() == QStringLiteral("S"))
        throw Exception(TServicoConfCega::TextoPedidoLiberado());
}

} // namespace

bool TServicoConfCega::PorCarregamento(int empresa)
{
    // Only the value 1 means a check by loading. Null counts as 0 and so, like other values, means
    // a check by order.
    return RetornaValorSQL(QStringLiteral("select coalesce(conf_tipo_conf_cega, 0) from conf "
                                          "where confempparcod = :0"),
                           empresa)
               .AsInteger() == 1;
}

bool TServicoConfCega::LeituraUnitaria(int empresa)
{
    return RetornaValorSQL(QStringLiteral("select coalesce(conf_modo_produto, 0) from conf where "
                                          "confempparcod = :0"),
                           empresa)
               .AsInteger() == 1;
}

// Fills the header from one of two queries. By loading, the totals are computed from its orders
// and lines; by order, the client and the order's own stored value are read, and QtdePedidos,
// Peso, Volume and QtdeEntregas stay 0.
TCabecalhoConfCega TServicoConfCega::DadosCabecalho(bool porCarregamento, int empresa, int codigo)
{
    TCabecalhoConfCega c;
    // Here the code is :0 and the company :1, the reverse of the lock and release statements, and
    // both queries below number their placeholders to match.
    const Variant params = VarArrayOf({Variant(codigo), Variant(empresa)});
    if (porCarregamento) {
        // Both fragments refer to the outer row "c" and only work inside the select below. Sharing
        // one fragment makes the order count and the value cover the same orders, those with a
        // value to load above zero. The weight and volume use the lines with a quantity to load
        // above zero.
        const QString pedidos =
            QStringLiteral("from pv where pvcarcod = c.carcod and pvempparcod = c.carempparcod and "
                           "pvvltotalatecar > 0");
        const QString itens = QStringLiteral(
            "from pv join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod join "
            "uve_base on uveprocod = pviprocod and uvecod = pviuvecod where pvcarcod = c.carcod "
            "and pvempparcod = c.carempparcod and pviqtdeatecar > 0");
        // Weight and volume are per packaging and multiplied by the quantity to load: 10
        // packagings of 2.5 gross weight add 25. The sums are coalesced, so a loading with nothing
        // to load shows 0 instead of null.
        auto q = AbreConsultaSQL(
            QStringLiteral("select carcadhorario, (select count(*) ") + pedidos +
                QStringLiteral(") as qtdepv, (select coalesce(sum(pvvltotalatecar), 0) ") +
                pedidos +
                QStringLiteral(") as valorate, (select coalesce(sum(uvepesobruto * "
                               "pviqtdeatecar), 0) ") +
                itens +
                QStringLiteral(") as pesob, (select coalesce(sum(uvevolume * pviqtdeatecar), "
                               "0) ") +
                itens +
                QStringLiteral(") as vol, (select count(*) from pv join opnf on opnfcod = "
                               "pvopnfcod where pvcarcod = c.carcod and pvempparcod = "
                               "c.carempparcod and pvvltotalatecar > 0 and opnftopnfcod in "
                               "('VE')) as qtdeentrega, carsta from car c where carcod = :0 and "
                               "carempparcod = :1"),
            params);
        // A loading that isn't found gives the default header, with zeros, empty texts and a null
        // date, and no exception. The order branch below does the same.
        if (q->Eof())
            return c;
        c.Data = q->FieldByName(QStringLiteral("carcadhorario")).AsDateTime();
        c.QtdePedidos = q->FieldByName(QStringLiteral("qtdepv")).AsInteger();
        c.Valor = q->FieldByName(QStringLiteral("valorate")).AsFloat();
        c.Peso = q->FieldByName(QStringLiteral("pesob")).AsFloat();
        c.Volume = q->FieldByName(QStringLiteral("vol")).AsFloat();
        c.QtdeEntregas = q->FieldByName(QStringLiteral("qtdeentrega")).AsInteger();
        c.Status = q->FieldByName(QStringLiteral("carsta")).AsString();
        return c;
    }
    // The join with "par" is an inner one, so an order whose client has no row there also comes
    // back as not found.
    auto q = AbreConsultaSQL(QStringLiteral("select pvcliparcod, pardes, pvcadhorario, "
                                            "pvvltotalate, pvsta from pv join par on parcod = "
                                            "pvcliparcod where pvcod = :0 and pvempparcod = :1"),
                             params);
    if (q->Eof())
        return c;
    c.Cliente = q->FieldByName(QStringLiteral("pvcliparcod")).AsInteger();
    c.NomeCliente = q->FieldByName(QStringLiteral("pardes")).AsString();
    c.Data = q->FieldByName(QStringLiteral("pvcadhorario")).AsDateTime();
    c.Valor = q->FieldByName(QStringLiteral("pvvltotalate")).AsFloat();
    c.Status = q->FieldByName(QStringLiteral("pvsta")).AsString();
    return c;
}

QString TServicoConfCega::SqlLookupCarregamento()
{
    // The code is cast to text so that LIKE can match part of it: "12%" finds 12, 120 and 1234.
    // The newest codes come first.
    return QStringLiteral("select carcod, carempparcod, carsta from car where cast(carcod as "
                          "varchar(254)) like :0 and carempparcod = :1 and carsta = 'MP' and "
                          "car_conf_cega_liberado = 'N' order by carcod desc");
}

QString TServicoConfCega::SqlLookupPedido()
{
    // An order with a check in any state but 'EX' is left out, so an order returns to this list
    // once its checks have gone through ExcluirConferencia.
    return QStringLiteral(
        "select pvcod as \"Codigo\", pvempparcod as \"Empresa\", pardes as \"Cliente\" from pv "
        "join opnf on opnfcod = pvopnfcod join par on parcod = pvcliparcod where cast(pvcod as "
        "varchar(254)) like :0 and pvempparcod = :1 and opnfsta in ('G', 'GC') and pvsta in "
        "('MP') and pv_conf_cega_liberado = 'N' and not exists (select 1 from confcega where "
        "ccpvcod = pvcod and ccempparcod = pvempparcod and ccsta <> 'EX') order by pvcod desc");
}

QString TServicoConfCega::SqlLocalizarProduto(bool porCarregamento)
{
    const QString itens =
        ItensConferidos(porCarregamento, QStringLiteral(":1"), QStringLiteral(":2"));
    // The inner count repeats the conditions of the outer query, so a returned row has qtde of at
    // least 1. Only one row comes back even when several packagings share the barcode: with qtde 2
    // it is just one of the two, and the choice has to be made from SqlEmbalagensProduto. A
    // condition changed in one half must change in the other, or the count no longer matches the
    // row.
    return QStringLiteral(
               "select prodes, u.uvecod, u.uvedes, (select count(distinct u2.uvecod) from "
               "uve_base u2 where u2.uvecodbar = cast(:0 as varchar(254)) and u2.uveprocod = "
               "procod and u2.uvedispven = 'S' and exists (select 1 from est e2 where "
               "e2.estprocod = u2.uveprocod and e2.estempparcod = :1 and e2.estdispven = 'S') "
               "and exists (select 1 ") +
           itens +
           QStringLiteral(" and pviprocod = u2.uveprocod and pviuvecod = u2.uvecod)) as qtde, "
                          "procod, u.uvecodbar from pro join uve_base u on u.uveprocod = procod "
                          "and u.uvedispven = 'S' and u.uvecodbar = cast(:0 as varchar(254)) "
                          "join est e on e.estprocod = procod and e.estempparcod = :1 and "
                          "e.estdispven = 'S' where exists (select 1 ") +
           itens + QStringLiteral(" and pviprocod = u.uveprocod and pviuvecod = u.uvecod) limit 1");
}

QString TServicoConfCega::SqlEmbalagensProduto(bool porCarregamento)
{
    // Keeps the on-sale, stock row and asked-for conditions of SqlLocalizarProduto, so both accept
    // the same packagings, but filters by product instead of barcode.
    return QStringLiteral(
               "select procod as \"Código\", uvecod as \"EmbCod\", prodes as \"Descrição\", "
               "uvedes as \"Embalagem\", uvecodbar as \"Código_Barras\", proref as "
               "\"Referência\" from pro join uve_base on uveprocod = procod where procod = :0 "
               "and uvedispven = 'S' and exists (select 1 from est where estprocod = procod and "
               "estempparcod = :1 and estdispven = 'S') and exists (select 1 ") +
           ItensConferidos(porCarregamento, QStringLiteral(":1"), QStringLiteral(":2")) +
           QStringLiteral(" and pviprocod = procod and pviuvecod = uvecod) order by prodes, "
                          "uvedes");
}

QString TServicoConfCega::SqlDescricaoItem(bool porCarregamento)
{
    // Unlike the two queries above, this one doesn't ask whether the packaging is still for sale,
    // so an item taken off sale during the check still gets its description.
    return QStringLiteral("select prodes, uvedes, uvecodbar from pro join uve_base on uveprocod "
                          "= procod where procod = :0 and uvecod = :1 and exists (select 1 ") +
           ItensConferidos(porCarregamento, QStringLiteral(":2"), QStringLiteral(":3")) +
           QStringLiteral(" and pviprocod = procod and pviuvecod = uvecod)");
}

double TServicoConfCega::QtdeRequisitada(bool porCarregamento, int empresa, int codigo, int produto,
                                         int embalagem)
{
    // Lines of the same product and packaging are added up across the orders: lines of 3 and 4.5
    // give 7.5. It sums the attended quantity (pviqtdeate), not the quantity to load that the
    // release writes.
    return RetornaValorSQL(
               QStringLiteral("select coalesce(sum(pviqtdeate), 0) ") +
                   ItensConferidos(porCarregamento, QStringLiteral(":0"), QStringLiteral(":1")) +
                   QStringLiteral(" and pviprocod = :2 and pviuvecod = :3"),
               VarArrayOf(
                   {Variant(empresa), Variant(codigo), Variant(produto), Variant(embalagem)}))
        .AsFloat();
}

QList<QPair<int, int>> TServicoConfCega::ProdutosPedidos(bool porCarregamento, int empresa,
                                                         int codigo)
{
    QList<QPair<int, int>> r;
    // A product asked for in two packagings gives two pairs, such as (10, 1) and (10, 2), while
    // several lines of the same pair give one.
    auto q = AbreConsultaSQL(
        QStringLiteral("select distinct pviprocod, pviuvecod ") +
            ItensConferidos(porCarregamento, QStringLiteral(":0"), QStringLiteral(":1")) +
            QStringLiteral(" order by pviprocod, pviuvecod"),
        VarArrayOf({Variant(empresa), Variant(codigo)}));
    for (q->First(); !q->Eof(); q->Next())
        r << qMakePair(q->Fields(0).AsInteger(), q->Fields(1).AsInteger());
    return r;
}

void TServicoConfCega::ExcluirConferencia(int cccod, int empresa)
{
    // The row is marked rather than deleted, and SqlLookupPedido skips checks with this mark when
    // it looks for a live one.
    ExecutaSQL(QStringLiteral("update confcega set ccsta = :0 where cccod = :1 and ccempparcod = "
                              ":2"),
               VarArrayOf({Variant(QStringLiteral("EX")), Variant(cccod), Variant(empresa)}));
}

void TServicoConfCega::LiberarCarregamento(int empresa, int carregamento,
                                           const QList<TPedidoVolume> &volumes,
                                           const QString &texto)
{
    // When called from Liberar, the same transaction already holds these locks, so taking them
    // again doesn't wait. The released test passes again because the flag is only set below.
    TravarCarregamento(empresa, carregamento);
    TravarPedidos(true, empresa, carregamento);
    ExecutaSQL(QStringLiteral("update car set car_conf_cega_liberado = 'S' where carempparcod = "
                              ":0 and carcod = :1"),
               VarArrayOf({Variant(empresa), Variant(carregamento)}));
    // All the orders of the loading are locked above, but only those with at least one attended
    // line are released. An order with nothing attended keeps its flag and totals.
    const QList<int> pedidos =
        Codigos(QStringLiteral("select pvcod from pv where pvempparcod = :0 and pvcarcod = :1 "
                               "and exists (select 1 from pvi where pvipvempparcod = "
                               "pvempparcod and pvipvcod = pvcod and pviqtdeate > 0) order by "
                               "pvcod"),
                VarArrayOf({Variant(empresa), Variant(carregamento)}));
    for (int p : pedidos) {
        // An order missing from the list gets 0 volumes. If it appears twice the last entry wins:
        // (10, 2) followed by (10, 5) stores 5. Entries for orders outside the loop are ignored.
        int volume = 0;
        for (const TPedidoVolume &v : volumes)
            if (v.Pedido == p)
                volume = v.Volume;
        LiberarUmPedido(empresa, p, volume, texto);
    }
}

void TServicoConfCega::LiberarPedido(int empresa, int pedido, int volume, const QString &texto)
{
    TravarPedidoLivre(empresa, pedido);
    LiberarUmPedido(empresa, pedido, volume, texto);
}

// Takes no lock and checks nothing itself: the caller must already hold the order's lock and have
// made sure it isn't released.
void TServicoConfCega::LiberarUmPedido(int empresa, int pedido, int volume, const QString &texto)
{
    // Each line is rounded to two places as an exact decimal before the sum: 1.25 × 2.5 = 3.125
    // becomes 3.13. Both statements use this one expression, so the order's value is the sum of
    // the line totals written below.
    const QString total = QStringLiteral("round(cast(pvivlven as numeric) * cast(pviqtdeatecar "
                                         "as numeric), 2)");
    ExecutaSQL(QStringLiteral("update pv set pv_conf_cega_liberado = 'S', pvvol = :0, "
                              "pvvltotalatecar = (select coalesce(sum(") +
                   total +
                   QStringLiteral("), 0) from pvi where pvipvempparcod = pvempparcod and "
                                  "pvipvcod = pvcod) where pvempparcod = :1 and pvcod = :2"),
               VarArrayOf({Variant(volume), Variant(empresa), Variant(pedido)}));
    // "is distinct from" also catches lines whose stored total is null, which "<>" would skip.
    // Lines that already hold the right total keep their previous user, time and action.
    ExecutaSQL(QStringLiteral("update pvi set pvivltotal = ") + total +
                   QStringLiteral(", pvialtusuparcod = :0, pvialthorario = localtimestamp, "
                                  "pviacao = :1 where pvipvempparcod = :2 and pvipvcod = :3 and "
                                  "pvivltotal is distinct from ") +
                   total,
               VarArrayOf({Variant(Sessao.CodigoUsuario),
                           Variant(QStringLiteral("ATUALIZACAO DE VALOR TOTAL - ") + texto),
                           Variant(empresa), Variant(pedido)}));
}

void TServicoConfCega::Liberar(bool porCarregamento, int empresa, int codigo,
                               const QList<TQtdeCarregarConf> &itens,
                               const QList<TPedidoVolume> &volumes, int volumePedido,
                               const QString &texto)
{
    // Every refusal below is an exception that leaves before Confirmar, so quantities already
    // stored for earlier lines are undone with the rest.
    TEscopoTransacaoEm transacao(dbvux());
    if (porCarregamento)
        TravarCarregamento(empresa, codigo);
    else
        TravarPedidoLivre(empresa, codigo);
    // Locks the orders before their lines are touched, and gives the list the lines are checked
    // against. In a check by order this locks the same row again and returns that one code.
    const QList<int> pedidos = TravarPedidos(porCarregamento, empresa, codigo);
    for (const TQtdeCarregarConf &i : itens) {
        if (!pedidos.contains(i.Pedido))
            throw Exception(QStringLiteral("O pedido ") + QString::number(i.Pedido) +
                            QStringLiteral(" não pertence a esta conferência."));
        if (i.Quantidade < 0)
            throw Exception(TextoQtdeNegativa());
        // The limit is read from the locked line, not taken from the caller, so a change made
        // since the analysis was loaded counts.
        auto q = AbreConsultaSQL(
            QStringLiteral("select coalesce(pviqtdeate, 0) from pvi where "
                           "pvipvempparcod = :0 and pvipvcod = :1 and "
                           "pviseq = :2 for update"),
            VarArrayOf({Variant(empresa), Variant(i.Pedido), Variant(i.Sequencia)}));
        if (q->Eof())
            throw Exception(QStringLiteral("Item do pedido não encontrado: ") +
                            QString::number(i.Pedido));
        // The small margin lets floating-point sums through: 0.1 + 0.2 is slightly above 0.3 and
        // must still pass for an attended 0.3, while 10.001 against 10 is refused.
        if (i.Quantidade > q->Fields(0).AsFloat() + 1e-9)
            throw Exception(TextoQtdeAcimaDoPedido());
        // Only the lines passed in are written; other lines of the orders keep the quantity to
        // load they had, and it counts in the totals.
        ExecutaSQL(QStringLiteral("update pvi set pviqtdeatecar = :0 where pvipvempparcod = :1 "
                                  "and pvipvcod = :2 and pviseq = :3"),
                   VarArrayOf({Variant(i.Quantidade), Variant(empresa), Variant(i.Pedido),
                               Variant(i.Sequencia)}));
    }
    // Must come after the loop, as LiberarUmPedido computes the totals from pviqtdeatecar. The
    // single order goes straight to LiberarUmPedido because its lock and released test were done
    // above.
    if (porCarregamento)
        LiberarCarregamento(empresa, codigo, volumes, texto);
    else
        LiberarUmPedido(empresa, codigo, volumePedido, texto);
    transacao.Confirmar();
}

// The refusal texts are public because the lock helpers, which are outside the class, raise them
// too.
QString TServicoConfCega::TextoCarregamentoLiberado()
{
    return QStringLiteral("Este carregamento já foi liberado.");
}

QString TServicoConfCega::TextoPedidoLiberado()
{
    return QStringLiteral("Este pedido já foi liberado.");
}

QString TServicoConfCega::TextoQtdeAcimaDoPedido()
{
    return QStringLiteral("A qtde. atendida no carregamento não pode ser maior que a qtde. "
                          "atendida no pedido.");
}

QString TServicoConfCega::TextoQtdeNegativa()
{
    return QStringLiteral("A qtde. atendida no carregamento não pode ser negativa.");
}
