// Invoice generation from orders inside the program: FaturaPedidos and RetornaProximoNumeroNota
// (see FaturaPedidos.h). The item rules (destination, tax group and CFOP, taxes, messages,
// freight retention) are the invoicing server functions, read with the client's items in one
// statement; the rows go through TDMVen's invoice datasets, whose post writes them.
#include "sales/FaturaPedidos.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaPreparada.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/rules/ListasFaturamento.h"
#include "core/rules/OperacaoFiscal.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTransactionScope.h"
#include "platform/rtl/Exceptions.h"
#include "registrations/DMVen.h"
#include "sales/ParecerDesconto.h"
#include "sales/ReservaEstoque.h"
#include "sales/TravaEstoque.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

// The most items one invoice receives. MontaNotasGrupo opens another invoice when the count
// reaches it, so a group of 1000 items gives one invoice of 990 and one of 10.
constexpr int MaximoItensNota = 990;

// The order codes of the callers' filter "pvcod in (1,2,…)"; refused otherwise.
std::vector<int> PedidosDoFiltro(const QString &filtro)
{
    // The pattern is anchored at both ends and accepts nothing but a list of digits, in any letter
    // case and spacing. An empty list, a trailing comma or a second condition does not match and
    // is refused.
    static const QRegularExpression forma(
        QStringLiteral("^\\s*pvcod\\s+in\\s*\\(\\s*(\\d+(?:\\s*,\\s*\\d+)*)\\s*\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = forma.match(filtro);
    if (!m.hasMatch())
        throw Exception(QStringLiteral("Filtro de pedidos inválido para o faturamento: \"%1\". "
                                       "Informe \"pvcod in (...)\" com os códigos dos pedidos.")
                            .arg(filtro));
    std::vector<int> pedidos;
    for (const QString &codigo : m.captured(1).split(QLatin1Char(','))) {
        bool ok = false;
        // The pattern does not bound the length of a code, so one too large for an int is caught
        // here through `ok`.
        const int valor = codigo.trimmed().toInt(&ok);
        if (!ok)
            throw Exception(
                QStringLiteral("Código de pedido inválido no filtro: %1").arg(codigo.trimmed()));
        pedidos.push_back(valor);
    }
    // Sorted and without repeats: "pvcod in (7, 3, 7)" gives 3 and 7.
    std::sort(pedidos.begin(), pedidos.end());
    pedidos.erase(std::unique(pedidos.begin(), pedidos.end()), pedidos.end());
    return pedidos;
}

// The client's items with their destination, tax group, CFOP and taxes (the invoicing server
// functions, as billing computes them), supplier and the order's header values; in product,
// then order order. The quantity billed is the loaded one for an order on a loading, else the
// attended one. :0 company, :1 orders, :2 client.
const char *const SqlItensCliente = R"(
select p.pvcod, p.pvopnfcod, coalesce(p.pvplpgcod, 0) as pvppcod, coalesce(p.pvtccod, 0) as pvtccod,
       coalesce(p.pvclippprorrog, 0) as pvclippprorrog,
       coalesce(p.pvavalparcod, 0) as pvavalparcod, coalesce(p.pvrcaparcod, 0) as pvparcod,
       coalesce(p.pvindice, 0) as pv_indice, p.pvrcaauxparcod, p.pvsupparcod, p.pv_tipo_venda,
       p.pv_qtde_cestas, p.pv_av_codigo, p.pv_cg_codigo, p.pvecfnumserie, p.pvecfcpf,
       p.pv_apelido, p.pvobsnf, coalesce(p.pvvlfrete, 0) as pvvlfrete,
       coalesce(p.pvvlseguro, 0) as pvvlseguro, o.opnfesp, d.uf_destino, d.contribuinte,
       i.pviprocod, q.qtde, i.pviuvecod, u.uvedes, u.uveun, coalesce(i.pviuvemult, u.uvemult, 1) as mult,
       i.pvivv, i.pvicustoreal, i.pvivcfi, i.pvivcme, i.pvivcmf, i.pvivccb, i.pvicecod,
       i.pvicrcecrcod, i.pvicrceperccom, i.pvicrcepercdesc, i.pvicrcepercded,
       i.pvicrcepercinter, i.pvicrcepercmin, i.pvicrcecarencia, i.pvialtcrcecrcod,
       i.pvialtcrceperccom, i.pvialtcrcepercdesc, i.pvialtcrcepercded, i.pvialtcrcepercinter,
       i.pvialtcrcepercmin, i.pvialtcrcecarencia, i.pvicrtcperccom, i.pvicrtcpercdesc,
       i.pvicrtcpercded, i.pvi_lpclp_perc_com, i.pvi_qtde_bon, i.pvi_val_vendido,
       i.pvi_cesta_id, i.pvi_orig_uvessegcod, i.pvi_orig_uveun, i.pvi_orig_uvemult,
       i.pvi_orig_qtde, i.pvi_orig_qtdeate, i.pvi_orig_qtdeatecar, i.pvi_orig_vv,
       i.pvi_orig_vvate,
       q.qtde::numeric * coalesce(i.pvivlven, 0) as valortotal,
       q.qtde * coalesce(u.uvepesoliq, 0) as pesoliq,
       q.qtde * coalesce(u.uvepesobruto, 0) as pesobruto,
       q.qtde * coalesce(u.uvevolume, 0) as volume,
       coalesce(i.pviqtde, 0)::numeric * coalesce(i.pvi_vvinculado, 0) as vinculado,
       coalesce((select f.fpeforparcod from fpe f where f.fpeempparcod = p.pvempparcod
                   and f.fpeprocod = i.pviprocod
                 order by f.fpetipo = 'P' desc, f.fpeforparcod limit 1), 0) as fornecedor,
       t.gtcod, t.cfop, t.erro, x.*, a.*
from pv p
join pvi i on i.pvipvempparcod = p.pvempparcod and i.pvipvcod = p.pvcod
join opnf o on o.opnfcod = p.pvopnfcod
left join uve_base u on u.uvecod = i.pviuvecod
left join est e on e.estempparcod = p.pvempparcod and e.estprocod = i.pviprocod
cross join lateral (select case when coalesce(p.pvcarcod, 0) > 0 then i.pviqtdeatecar
                                else i.pviqtdeate end as qtde) q
cross join lateral f_fat_destino(p.pvempparcod, p.pvopnfcod, p.pvcliparcod, p.pvufmf) d
cross join lateral f_fat_tributacao_item(p.pvempparcod, p.pvopnfcod, i.pviprocod, d.uf_empresa,
                                         d.uf_destino, d.contribuinte, d.beneficio, e) t
cross join lateral f_fat_impostos_item(p.pvempparcod, p.pvopnfcod, t.gtcod, d.contribuinte,
                                       i.pviprocod, d.livro, d.uf_empresa, d.uf_destino,
                                       q.qtde::numeric,
                                       q.qtde::numeric * coalesce(i.pvivlven, 0), e) x
cross join lateral (select coalesce(cast(x.nfivt as numeric(15,4)), 0) as vl,
                           cast(coalesce(x.nfipis_cst, x.nficofins_cst) as varchar(4)) as cst,
                           coalesce(cast(x.nfipis_aliqvalor as numeric(15,4)), 0) as pautapis,
                           coalesce(cast(x.nficofins_aliqvalor as numeric(15,4)), 0) as pautacofins,
                           coalesce(cast(x.nfivbcicms as numeric(15,4)), 0) as bcicms,
                           case when coalesce(q.qtde, 0) <> 0
                                then round(coalesce(cast(x.nfivt as numeric(15,4)), 0)
                                           / q.qtde::numeric, 4) end as unitario) b
cross join lateral (select case when b.cst in ('01', '02') then f_arredonda_par(b.vl * (1 -
                               coalesce(x.nfipis_percred, 0)::numeric / 100), 2) else 0 end as bcpis,
                           case when b.cst in ('01', '02') then f_arredonda_par(b.vl * (1 -
                               coalesce(x.nficofins_percred, 0)::numeric / 100), 2) else 0 end as bccofins) c
cross join lateral (
    select u.uvedes as c_nfiuvedes,
           coalesce(b.unitario, 0) as c_nfivlunit,
           coalesce(cast(i.pvivv as numeric(15,4)), b.unitario, 0) as c_nfivltabunit,
           coalesce(cast(i.pvivv as numeric(15,4)), b.unitario, 0) as c_nfivv,
           b.cst as c_nfipis_cst,
           cast(coalesce(x.nficofins_cst, b.cst) as varchar(4)) as c_nficofins_cst,
           cast(x.nfiipi_cst as varchar(4)) as c_nficstipicod,
           coalesce(cast(x.nfigtpauta as numeric(15,4)), 0) as c_nfivlpautaicms,
           coalesce(cast(x.nfigtpautaret as numeric(15,4)), 0) as c_nfivlpautaicmsst,
           coalesce(case when coalesce(cast(x.nfivret as numeric(15,4)), 0) <> 0
                         then x.nfigtaliqicmsret end, 0) as c_nfialiqicmsst,
           b.bcicms as c_nfivbcicms,
           coalesce(x.nfialiqicms, 0) as c_nfialiqicms,
           f_arredonda_par(b.bcicms * coalesce(x.nfialiqicms, 0)::numeric / 100, 2) as c_nfivlicms,
           coalesce(x.nfigtpercrbcicms, 0) as c_nfigtpercrbcicms,
           coalesce(x.nfigtpercrbcicmsret, 0) as c_nfigtpercrbcicmsret,
           coalesce(cast(x.nfivbcicmsret as numeric(15,4)), 0) as c_nfivbcicmsret,
           coalesce(cast(x.nfivret as numeric(15,4)), 0) as c_nfivret,
           coalesce(x.nfipcredsn, 0) as c_nfipcredsn,
           coalesce(cast(x.nfivcredicmssn as numeric(15,4)), 0) as c_nfivcredicmssn,
           coalesce(x.nfipercipi, 0) as c_nfipercipi,
           coalesce(cast(x.nfivipi as numeric(15,4)), f_arredonda_par(b.vl *
               coalesce(x.nfipercipi, 0)::numeric / 100, 2)) as c_nfivipi,
           coalesce(x.nfipis, 0) as c_nfipis,
           coalesce(x.nficofins, 0) as c_nficofins,
           b.pautapis as c_nfivlpautapis,
           b.pautacofins as c_nfivlpautacofins,
           c.bcpis as c_nfibcpis,
           c.bccofins as c_nfibccofins,
           f_nf_valor_piscofins(b.cst, c.bcpis, x.nfipis::numeric, q.qtde::numeric,
                                b.pautapis) as c_nfivlpis,
           f_nf_valor_piscofins(b.cst, c.bccofins, x.nficofins::numeric, q.qtde::numeric,
                                b.pautacofins) as c_nfivlcofins,
           coalesce(x.nfivt, 0) as c_nfivt,
           coalesce(cast(x.nfivdesc as numeric(15,4)), 0) as c_nfivdesc,
           0 as c_nfivodesp,
           coalesce(cast(x.nfivisento as numeric(15,4)), 0) as c_nfivisento,
           coalesce(cast(x.nfivoutros as numeric(15,4)), 0) as c_nfivoutros) a
where p.pvempparcod = :0 and p.pvcod = any (cast(:1 as integer[])) and p.pvcliparcod = :2
  and coalesce(q.qtde, 0) > 0
order by i.pviprocod, p.pvcod, i.pviseq
)";

// The columns of an item the item tax function gives under the item's own names, copied as
// they come (those it may leave empty are among the completed columns below).
const char *const ColunasImpostos[] = {"nfigtcst",
                                       "nfigtcsosncod",
                                       "nfigtmens",
                                       "nfimodbcicms",
                                       "nfigtpauta",
                                       "nfiipi_cst",
                                       "nfimodbcicmsret",
                                       "nfigtpautaret",
                                       "nfigtaliqiva",
                                       "nfigtaliqicmsret",
                                       "nfipis_aliqvalor",
                                       "nfipis_percred",
                                       "nficofins_aliqvalor",
                                       "nficofins_percred",
                                       "nficcsa",
                                       "nfialiqtare",
                                       "nfi_tp_perc_cred_extra",
                                       "nfiitem"};

// Order line columns copied to the item under another name (item, order line).
const char *const ColunasPedido[][2] = {{"nficre", "pvicustoreal"},
                                        {"nfipvcfi", "pvivcfi"},
                                        {"nfipvcme", "pvivcme"},
                                        {"nfipvcmf", "pvivcmf"},
                                        {"nfipvccb", "pvivccb"},
                                        {"nficecod", "pvicecod"},
                                        {"nfipcrcecrcod", "pvicrcecrcod"},
                                        {"nfipcrceperccom", "pvicrceperccom"},
                                        {"nfipcrcepercdesc", "pvicrcepercdesc"},
                                        {"nfipcrcepercded", "pvicrcepercded"},
                                        {"nfipcrcepercinter", "pvicrcepercinter"},
                                        {"nfipcrcepercmin", "pvicrcepercmin"},
                                        {"nfipcrcecarencia", "pvicrcecarencia"},
                                        {"nfipaltcrcecrcod", "pvialtcrcecrcod"},
                                        {"nfipaltcrceperccom", "pvialtcrceperccom"},
                                        {"nfipaltcrcepercdesc", "pvialtcrcepercdesc"},
                                        {"nfipaltcrcepercded", "pvialtcrcepercded"},
                                        {"nfipaltcrcepercinter", "pvialtcrcepercinter"},
                                        {"nfipaltcrcepercmin", "pvialtcrcepercmin"},
                                        {"nfipaltcrcecarencia", "pvialtcrcecarencia"},
                                        {"nfipcrtcperccom", "pvicrtcperccom"},
                                        {"nfipcrtcpercdesc", "pvicrtcpercdesc"},
                                        {"nfipcrtcpercded", "pvicrtcpercded"},
                                        {"nfi_lpclp_perc_com", "pvi_lpclp_perc_com"},
                                        {"nfi_qtde_bon", "pvi_qtde_bon"},
                                        {"nfi_val_vendido", "pvi_val_vendido"},
                                        {"nfi_cesta_id", "pvi_cesta_id"},
                                        {"nfi_orig_uvessegcod", "pvi_orig_uvessegcod"},
                                        {"nfi_orig_uveun", "pvi_orig_uveun"},
                                        {"nfi_orig_uvemult", "pvi_orig_uvemult"},
                                        {"nfi_orig_qtde", "pvi_orig_qtde"},
                                        {"nfi_orig_qtdeate", "pvi_orig_qtdeate"},
                                        {"nfi_orig_qtdeatecar", "pvi_orig_qtdeatecar"},
                                        {"nfi_orig_vv", "pvi_orig_vv"},
                                        {"nfi_orig_vvate", "pvi_orig_vvate"},
                                        {"nfipuvessegcod", "pviuvecod"},
                                        {"nfipuvedes", "uvedes"},
                                        {"nfipuveun", "uveun"},
                                        {"nfipuvemult", "mult"},
                                        {"nfiforparcod", "fornecedor"},
                                        {"nfigtcod", "gtcod"},
                                        {"nfigtcfopcod", "cfop"},
                                        {"nfippcod", "pvcod"},
                                        {"nfipprocod", "pviprocod"},
                                        {"nfiqtde", "qtde"},
                                        {"nfi_vvinculado", "vinculado"}};

// The item's columns as the invoice's completion (f_atualizar_nfidet) would leave them, worked out
// by the items query (column "c_" + name): written with the item, the completion finds nothing
// to rewrite. The sold unit value, the list and gross unit values, the CSTs from their other
// column, guideline values, ICMS/IPI/PIS/COFINS values, and 0 for what the tax rules leave empty.
const char *const ColunasCompletas[] = {"nfiuvedes",
                                        "nfivlunit",
                                        "nfivltabunit",
                                        "nfivv",
                                        "nfipis_cst",
                                        "nficofins_cst",
                                        "nficstipicod",
                                        "nfivlpautaicms",
                                        "nfivlpautaicmsst",
                                        "nfialiqicmsst",
                                        "nfivbcicms",
                                        "nfialiqicms",
                                        "nfivlicms",
                                        "nfigtpercrbcicms",
                                        "nfigtpercrbcicmsret",
                                        "nfivbcicmsret",
                                        "nfivret",
                                        "nfipcredsn",
                                        "nfivcredicmssn",
                                        "nfipercipi",
                                        "nfivipi",
                                        "nfipis",
                                        "nficofins",
                                        "nfivlpautapis",
                                        "nfivlpautacofins",
                                        "nfibcpis",
                                        "nfibccofins",
                                        "nfivlpis",
                                        "nfivlcofins",
                                        "nfivt",
                                        "nfivdesc",
                                        "nfivodesp",
                                        "nfivisento",
                                        "nfivoutros"};

// The header sums an item adds (header column, column of the item query).
const char *const SomasCabecalho[][2] = {{"nfvp", "cab_vp"},
                                         {"nfvodesc", "cab_vodesc"},
                                         {"nfbcicms", "cab_bcicms"},
                                         {"nfvicms", "cab_vicms"},
                                         {"nfvisento", "cab_visento"},
                                         {"nfvoutros", "cab_voutros"},
                                         {"nfvipi", "cab_vipi"},
                                         {"nfbcicmssub", "cab_bcicmssub"},
                                         {"nfvicmssub", "cab_vicmssub"},
                                         {"nf_vvinculado", "vinculado"},
                                         {"nfpesob", "pesobruto"},
                                         {"nfpesol", "pesoliq"},
                                         {"nfvol", "volume"}};

// The invoice group of an item group (its order's index carried).
NoGN GrupoDoItem(const NoPro &no, double indice)
{
    // Product, tax group and CFOP are left out on purpose of the grouping, so that items differing
    // in them can share an invoice. The order code is part of it, so a group belongs to one order.
    NoGN g;
    g.pvipvcod = no.pvipvcod;
    g.pvopnfcod = no.pvopnfcod;
    g.pvppcod = no.pvppcod;
    g.pvtccod = no.pvtccod;
    g.pvclippprorrog = no.pvclippprorrog;
    g.pvavalparcod = no.pvavalparcod;
    g.pvparcod = no.pvparcod;
    g.pv_indice = indice;
    g.uf = no.uf;
    g.opnfesp = no.opnfesp;
    return g;
}

class TFaturamentoPedidos;
// The run in progress, or null outside one. The constructor sets it and the destructor clears it,
// which lets RetornaProximoNumeroNota reach the invoice being built. There is room for one run at
// a time.
TFaturamentoPedidos *execucao_ = nullptr;

// One billing run, created inside the transaction that FaturaPedidos owns. Fatura locks the orders
// and goes client by client; FaturaCliente groups the client's items; MontaNotasGrupo walks the
// rows once for each group, opening invoices with NovaNota, filling them with InsereItem and
// closing them with FinalizaNota. The invoice under construction lives in the shared datasets of
// TDMVen and in the fields below, so just one can be open, and it must be finalised before the
// next begins.
class TFaturamentoPedidos
{
public:
    TFaturamentoPedidos(int empresa, int transportadora, int veiculo, int motorista)
        : empresa_(empresa)
        , transportadora_(transportadora)
        , veiculo_(veiculo)
        , motorista_(motorista)
        , dm_(*ObtemDMVen())
    {
        // Published here so that code called during the run can find it.
        execucao_ = this;
        // the items' product description is the screens' (one read per item and move): a run
        // shows none
        descricaoItem_ = dm_.QueryNFI->OnCalcFields;
        // Cleared for the whole run; the destructor puts the saved handler back.
        dm_.QueryNFI->OnCalcFields = nullptr;
    }
    // Also runs when an exception leaves the run, so the shared datasets do not stay open on
    // half-built rows and the screens get their handler back. The handler returns after the
    // datasets are closed, so it is not called for the run's rows.
    ~TFaturamentoPedidos()
    {
        execucao_ = nullptr;
        for (TQuery *q : {dm_.QueryNF, dm_.QueryNFI, dm_.QueryNFILote})
            q->Close();
        dm_.QueryNFI->OnCalcFields = descricaoItem_;
    }

    // Bills the orders (already filtered by code or loading); the orders still billable after
    // their locks are the ones invoiced.
    void Fatura(const std::vector<int> &pedidosPedidos, int carregamento);
    // Public because RetornaProximoNumeroNota calls it from outside the class.
    void FinalizaNota();

private:
    void Trava(const std::vector<int> &pedidos);
    void FaturaCliente(int cliente);
    void MontaNotasGrupo(TQuery &itens, const NoGN &grupo, int pedidoRepetido);
    void NovaNota(TQuery &itens, const NoGN &grupo);
    void InsereItem();
    void ApontaLotes(int produto, int embalagem, double quantidade);
    void AbreVazia(TQuery &q);
    void DevolveReserva();
    NoPro *NoDoItem(TQuery &itens);

    // The client's item rows in the query's order, with what the passes over them compare: the
    // order and the item's node (found once, after the grouping pass: each group's pass would
    // otherwise look every row's node up again).
    struct TLinhaItens
    {
        int pedido = 0;
        const NoPro *no = nullptr;
    };
    // Entry k belongs to row k of the client's query. A pass that uses it must start at the first
    // row and advance its index on every row, skipped ones included.
    std::vector<TLinhaItens> linhasCliente_;

    int empresa_;
    int transportadora_;
    int veiculo_;
    int motorista_;
    // The data module is shared with the screens, so its datasets and events must be left as they
    // were found.
    TDMVen &dm_;
    // The handler taken from QueryNFI, held until the destructor restores it.
    TDataSetNotifyEvent descricaoItem_;
    // The server's time, read once so that the invoices of a run carry the same date and time.
    QDateTime momento_;
    // The orders to bill as a PostgreSQL array literal such as "{3,9}", or "{}" when none is left.
    // Trava sets it, and the later queries of the run select by it.
    QString pedidosTexto_;
    // The lists of items, groups, repeated orders and states last for one client; the list of
    // orders whose note was taken and the lots last for the whole run.
    ListasFaturamento listas_;
    // Lots of each product read in the run (lot ids in expiry, then lot-number order).
    std::map<int, std::vector<int>> lotesProduto_;

    // The invoice being built.
    bool construindo_ = false;
    // Items already in the open invoice. It drives the split at MaximoItensNota and is handed to
    // the header's post.
    int contadorItens_ = 0;
    // The fields an item is written from, found once an invoice (its datasets are opened anew
    // for each one, and an invoice takes its items from one client's query): header sum and
    // item value pairs (destination, source), then the item's lot arguments.
    std::vector<std::pair<TField *, TField *>> somasItem_;
    // Destination in the item dataset and source in the client's query, copied in InsereItem.
    std::vector<std::pair<TField *, TField *>> copiasItem_;
    // Written with each item but not copied from the query: number, series and apportioned
    // expense.
    TField *itemNumero_ = nullptr;
    TField *itemSerie_ = nullptr;
    TField *itemDespesa_ = nullptr;
    // Read from the client's query for the lots: product, packaging, quantity and multiplier.
    TField *itensProduto_ = nullptr;
    TField *itensEmbalagem_ = nullptr;
    TField *itensQuantidade_ = nullptr;
    TField *itensMultiplicador_ = nullptr;
    // The tax groups whose messages the invoice must carry, in the order its items came.
    std::vector<int> gruposNota_;
    // The orders' notes, each one preceded by a line break; FinalizaNota drops the first break.
    QString notasTexto_;
    // Filled by NovaNota, completed with the item count and handed to the data module just before
    // the header is posted.
    TContextoFaturamento contexto_;
    QString ufEmpresa_;
    // The destination state of the open invoice's group, needed with the company's for the freight
    // retention.
    QString ufDestino_;
    // The client being billed, used in the header and in the update of his purchase dates.
    int cliente_ = 0;
};

// Opens a dataset with zeros for its parameters so that its fields exist and rows can be appended.
// The second parameter is text and receives "0", the same value the items and lots carry as series
// until the invoice has a number.
void TFaturamentoPedidos::AbreVazia(TQuery &q)
{
    q.Close();
    for (int i = 0; i < q.Params().Count(); ++i)
        q.Params()[i].SetValue(i == 1 ? Variant(QStringLiteral("0")) : Variant(0));
    q.Open();
}

// Takes the locks of the run in a fixed sequence: orders, clients, number sequences, stock rows,
// each in ascending key order. Two runs sharing some of these rows then wait for each other;
// changing the sequence or a sort here could make them deadlock.
void TFaturamentoPedidos::Trava(const std::vector<int> &pedidos)
{
    const QString lista = ListaInteirosSQL(pedidos);
    // the orders in code order, their status checked again under the lock
    const auto travados = AbreConsultaSQL(
        QStringLiteral("select pvcod from pv where pvempparcod = :0 and pvcod = any (cast(:1 as "
                       "integer[])) and pvsta in ('AA', 'MP', 'FN') order by pvcod for update"),
        VarArrayOf({empresa_, lista}));
    // Of the orders asked for, just those still in one of the three statuses remain. If 3, 7 and 9
    // were asked for and 7 has left them, pedidosTexto_ becomes "{3,9}" and 7 is skipped without
    // an error.
    std::vector<int> faturaveis;
    for (travados->First(); !travados->Eof(); travados->Next())
        faturaveis.push_back(travados->Fields(0).AsInteger());
    pedidosTexto_ = ListaInteirosSQL(faturaveis);
    // With nothing to bill no further lock is taken. pedidosTexto_ was set before this test
    // because Fatura decides by it.
    if (faturaveis.empty())
        return;
    // their clients (the purchase dates written), the number sequences of their operations'
    // layouts, the stock rows of their products in product order
    ExecutaSQL(QStringLiteral("select 1 from cli where cliparcod in (select pvcliparcod from pv "
                              "where pvempparcod = :0 and pvcod = any (cast(:1 as integer[]))) "
                              "order by cliparcod for update"),
               VarArrayOf({empresa_, pedidosTexto_}));
    ExecutaSQL(QStringLiteral("select 1 from el where elempparcod = :0 and ellaycod in (select "
                              "eollaycod from eol where eolempparcod = :0 and eolopnfcod in "
                              "(select pvopnfcod from pv where pvempparcod = :0 and pvcod = any "
                              "(cast(:1 as integer[])))) order by ellaycod for update"),
               VarArrayOf({empresa_, pedidosTexto_}));
    const auto produtos = AbreConsultaSQL(
        QStringLiteral("select distinct pviprocod from pvi where pvipvempparcod = :0 and pvipvcod "
                       "= any (cast(:1 as integer[])) and pviprocod is not null order by 1"),
        VarArrayOf({empresa_, pedidosTexto_}));
    // The products come distinct and ascending from the query, and the locking relies on that
    // order.
    std::vector<int> codigos;
    for (produtos->First(); !produtos->Eof(); produtos->Next())
        codigos.push_back(produtos->Fields(0).AsInteger());
    TravaEstoqueProdutos(empresa_, codigos);
}

// Reads what is constant for the run, locks, bills each client and then returns the reservations
// of the orders left over. It opens no transaction and catches nothing, so an exception in one
// client undoes the whole run in FaturaPedidos.
void TFaturamentoPedidos::Fatura(const std::vector<int> &pedidos, int carregamento)
{
    // Read before the locks, so the invoices bear the time at which the run began and not the time
    // a wait ended.
    momento_ = DataHoraServidor();
    ufEmpresa_ = RetornaValorSQL(QStringLiteral("select munufsigla from par, mun where parcod = "
                                                ":0 and parmuncod = muncod"),
                                 empresa_)
                     .AsString();
    Trava(pedidos);
    // The comparison depends on ListaInteirosSQL writing an empty list as "{}". Without billable
    // orders the clients are skipped, while the closing steps below still run and find nothing to
    // return.
    if (pedidosTexto_ != QLatin1String("{}")) {
        // The packaging conversion belongs after the locks and before FaturaCliente, so that the
        // items are read as the conversion leaves them. The filter it receives reads pvcod = any
        // ('{3,9}'::integer[]).
        if (RetornaValorSQL(QStringLiteral("select conf_conversao_de_emb_auto from conf where "
                                           "confempparcod = :0"),
                            empresa_)
                .AsString() == QLatin1String("S"))
            ConverteEmbalagemItensPV(QStringLiteral("pvcod = any ('") + pedidosTexto_ +
                                     QStringLiteral("'::integer[])"));
        // route, locality sequence, client; a client without route or locality last
        const auto clientes = AbreConsultaSQL(
            QStringLiteral("select x.pvcliparcod from (select distinct p.pvcliparcod, r.rotacod, "
                           "l.locseq from pv p join cli c on c.cliparcod = p.pvcliparcod left "
                           "join loc l on l.loccod = c.cliloccod left join rota r on r.rotacod = "
                           "l.locrotacod where p.pvempparcod = :0 and p.pvcod = any (cast(:1 as "
                           "integer[]))) x order by x.rotacod nulls last, x.locseq nulls last, "
                           "x.pvcliparcod"),
            VarArrayOf({empresa_, pedidosTexto_}));
        if (!clientes->IsEmpty()) {
            OpnfAtual.Codigo = -1; // no operation loaded: the first one is read
            // The order of this loop is the order in which the invoices draw their numbers.
            for (clientes->First(); !clientes->Eof(); clientes->Next())
                FaturaCliente(clientes->Fields(0).AsInteger());
        }
    }
    Q_UNUSED(carregamento);
    // Must follow the loop over the clients: it recognises the orders left over by their status,
    // which would still fit before they are billed.
    DevolveReserva();
    // Released only now, because the list tells through the whole run which orders have already
    // given their note, freight and insurance to an invoice.
    listas_.LiberaListaPedidosComObservacao();
}

// Finds the node that the grouping pass stored for the current row. The key repeats the fields
// given to InsereNoPro, apart from the tax group, CFOP and special text, so a field added to the
// grouping has to be added here too.
NoPro *TFaturamentoPedidos::NoDoItem(TQuery &itens)
{
    auto campo = [&](const char *nome) -> TField & {
        return itens.FieldByName(QString::fromLatin1(nome));
    };
    return listas_.LocalizaNoPro(campo("pvcod").AsInteger(), campo("pviprocod").AsInteger(),
                                 campo("pvopnfcod").AsInteger(), campo("pvppcod").AsInteger(),
                                 campo("pvtccod").AsInteger(), campo("pvclippprorrog").AsInteger(),
                                 campo("pvavalparcod").AsInteger(), campo("pvparcod").AsInteger(),
                                 campo("uf_destino").AsString(), false);
}

// Reads the client's items once and goes over the same open query several times: to group them, to
// note each row's order and node, and then once for each group to write invoices. Orders in which
// an item group repeats are kept out of the common groups and billed one by one afterwards.
void TFaturamentoPedidos::FaturaCliente(int cliente)
{
    cliente_ = cliente;
    // prepared: planned once for the run's clients instead of at every client
    const auto itens = AbreConsultaPreparada(QString::fromLatin1(SqlItensCliente),
                                             VarArrayOf({empresa_, pedidosTexto_, cliente}));
    auto campo = [&](const char *nome) -> TField & {
        return itens->FieldByName(QString::fromLatin1(nome));
    };
    // grouping pass
    for (itens->First(); !itens->Eof(); itens->Next()) {
        // Rows are sorted by product before order, so the operation can alternate from row to row;
        // it is loaded again only when it differs from the one in memory.
        const int operacao = campo("pvopnfcod").AsInteger();
        if (operacao != OpnfAtual.Codigo)
            CarregaOpnfAtual(operacao);
        // An item without a tax group, or with an error text from the tax rules, stops the whole
        // run with that text. This happens in the grouping pass, before an invoice of this client
        // is begun.
        if (campo("gtcod").AsInteger() == 0 || !campo("erro").IsNull())
            throw Exception(campo("erro").AsString());
        NoPro no;
        no.pvipvcod = campo("pvcod").AsInteger();
        no.pviprocod = campo("pviprocod").AsInteger();
        no.pvopnfcod = operacao;
        no.gtcod = campo("gtcod").AsInteger();
        no.pvppcod = campo("pvppcod").AsInteger();
        no.pvtccod = campo("pvtccod").AsInteger();
        no.pvclippprorrog = campo("pvclippprorrog").AsInteger();
        no.pvavalparcod = campo("pvavalparcod").AsInteger();
        no.pvparcod = campo("pvparcod").AsInteger();
        no.cfopcod = campo("cfop").AsInteger();
        no.uf = campo("uf_destino").AsString();
        no.opnfesp = campo("opnfesp").AsString();
        listas_.InsereNoPro(no);
        listas_.InsereNoGN(GrupoDoItem(no, campo("pv_indice").AsFloat()));
        // The state is registered from the order's first row only; later rows of the order find it
        // and leave it unchanged.
        QString uf;
        if (!listas_.RetornaUFPedido(no.pvipvcod, uf))
            listas_.RegistraUFPedido(no.pvipvcod, no.uf);
    }
    linhasCliente_.clear();
    // Needs the complete item list, so it cannot be merged into the pass above.
    for (itens->First(); !itens->Eof(); itens->Next())
        linhasCliente_.push_back({campo("pvcod").AsInteger(), NoDoItem(*itens)});
    // the groups, newest first, without the orders with a repeated item group
    const std::vector<NoGN> grupos(listas_.ListaNoGN().begin(), listas_.ListaNoGN().end());
    for (const NoGN &g : grupos)
        MontaNotasGrupo(*itens, g, 0);
    // then each order with a repeated item group on its own
    const std::vector<int> repetidos(listas_.PedidosItemRepetido().begin(),
                                     listas_.PedidosItemRepetido().end());
    for (int pedido : repetidos) {
        // Emptied so that only the groups of this order are found when the list is read back.
        listas_.LiberaListaNoGN();
        size_t k = 0;
        for (itens->First(); !itens->Eof(); itens->Next(), ++k) {
            // The index k still advances on the rows skipped here, because it is stepped in the
            // loop header together with the query.
            if (linhasCliente_[k].pedido != pedido)
                continue;
            listas_.InsereNoGN(GrupoDoItem(*linhasCliente_[k].no, campo("pv_indice").AsFloat()));
        }
        const std::vector<NoGN> doPedido(listas_.ListaNoGN().begin(), listas_.ListaNoGN().end());
        // Passing the order's code makes MontaNotasGrupo accept this order alone, which the calls
        // with 0 have left out.
        for (const NoGN &g : doPedido)
            MontaNotasGrupo(*itens, g, pedido);
    }
    listas_.LiberaListaNoGN();
    // The entries point at nodes of the item list, so they are dropped before the list is
    // released. The list of orders with their note taken is deliberately absent from these
    // releases.
    linhasCliente_.clear();
    listas_.LiberaListaNoPro();
    listas_.LiberaListaPedidosItemRepetido();
    listas_.LiberaListaUFPedidos();
}

// Writes the invoices of one group: goes over the client's rows, keeps those that match, opens an
// invoice when one is needed and finalises the last. With pedidoRepetido 0 it serves the common
// groups and skips orders with a repeated item group; with a code it serves just that order. The
// caller must have filled linhasCliente_ for the same open query.
void TFaturamentoPedidos::MontaNotasGrupo(TQuery &itens, const NoGN &grupo, int pedidoRepetido)
{
    size_t k = 0;
    for (itens.First(); !itens.Eof(); itens.Next(), ++k) {
        const int pedido = linhasCliente_[k].pedido;
        // The conditional picks the test: a code given compares the order with it, and 0 asks
        // whether the order is in the repeated list.
        if (pedidoRepetido ? pedido != pedidoRepetido : listas_.LocalizaPedidoItemRepetido(pedido))
            continue;
        const NoPro *no = linhasCliente_[k].no;
        // The comparison covers the fields that separate invoices: order, operation, plan,
        // collection type, extension, guarantor, representative and state. The index and the
        // special text travel in the group without being compared.
        if (!no || no->pvipvcod != grupo.pvipvcod || no->pvopnfcod != grupo.pvopnfcod ||
            no->pvppcod != grupo.pvppcod || no->pvtccod != grupo.pvtccod ||
            no->pvclippprorrog != grupo.pvclippprorrog || no->pvavalparcod != grupo.pvavalparcod ||
            no->pvparcod != grupo.pvparcod || no->uf != grupo.uf)
            continue;
        // Opened at the first matching row, so a group without any produces no invoice and draws
        // no number. The count is tested before the item is added: item 991 finds 990 and starts
        // the second invoice.
        if (!construindo_ || contadorItens_ == MaximoItensNota)
            NovaNota(itens, grupo);
        // Must come after NovaNota, which asks the same list whether this is the order's first
        // invoice and would otherwise withhold the freight. The order is registered even when its
        // note is empty. A second invoice of the order does not repeat the note.
        if (!listas_.PedidoComObservacao(pedido)) {
            const QString obs = itens.FieldByName(QStringLiteral("pvobsnf")).AsString();
            if (!obs.isEmpty())
                notasTexto_ += QStringLiteral("\r\n") + obs;
            listas_.RegistraPedidoComObservacao(pedido);
        }
        // Only a repeat of the last group is dropped, so items of groups 5, 5, 8, 5 leave 5, 8, 5.
        if (gruposNota_.empty() || gruposNota_.back() != no->gtcod)
            gruposNota_.push_back(no->gtcod);
        InsereItem();
    }
    // Closes the group's last invoice, so groups do not share one; it does nothing when no row
    // matched.
    FinalizaNota();
}

// Closes the invoice still open, empties the datasets and starts a header from the group and the
// current row of `itens`, which is the first item of the new invoice. The header stays in
// insertion, unposted, while the items accumulate into it.
void TFaturamentoPedidos::NovaNota(TQuery &itens, const NoGN &grupo)
{
    // First of all, because finalising still needs the old invoice's notes, tax groups, context
    // and item count, and the operation loaded for it. The lines that follow overwrite these.
    FinalizaNota();
    gruposNota_.clear();
    notasTexto_.clear();
    // Reopening gives new field objects, which is why the pointers gathered below are found again
    // for each invoice.
    for (TQuery *q : {dm_.QueryNF, dm_.QueryNFI, dm_.QueryNFILote})
        AbreVazia(*q);
    // The grouping pass left loaded the operation of the client's last row, which may not be this
    // group's. The header's flag below and the client's update in FinalizaNota both read
    // OpnfAtual.
    if (grupo.pvopnfcod != OpnfAtual.Codigo)
        CarregaOpnfAtual(grupo.pvopnfcod);
    auto campo = [&](const char *nome) -> TField & {
        return itens.FieldByName(QString::fromLatin1(nome));
    };
    TQuery &nf = *dm_.QueryNF;
    nf.Append();
    auto poe = [&](const char *nome, const Variant &valor) {
        nf.FieldByName(QString::fromLatin1(nome)).SetValue(valor);
    };
    // The query and the callers use 0 for no code, and the header stores null there instead.
    auto nulo = [](int codigo) { return codigo > 0 ? Variant(codigo) : Variant::Null(); };
    poe("nfopnfesp", grupo.opnfesp);
    poe("nfempparcod", empresa_);
    poe("nfparcod", cliente_);
    poe("nf_apelido", campo("pv_apelido").Value());
    poe("nf_cnpjcpf_ecf", campo("pvecfcpf").Value());
    poe("nfrcaparcod", nulo(grupo.pvparcod));
    poe("nfrcaaltparcod", campo("pvrcaauxparcod").Value());
    poe("nfsupparcod", campo("pvsupparcod").Value());
    poe("nf_av_codigo", campo("pv_av_codigo").Value());
    poe("nf_cg_codigo", campo("pv_cg_codigo").Value());
    poe("nftranspcod", nulo(transportadora_));
    poe("nfveicod", nulo(veiculo_));
    poe("nfmotcod", nulo(motorista_));
    poe("nf_tipo_venda", campo("pv_tipo_venda").Value());
    poe("nf_qtde_cestas", campo("pv_qtde_cestas").Value());
    poe("nf_numserieecf", campo("pvecfnumserie").Value());
    // The issue and exit dates are stored at midnight; the time of day goes to the exit time and
    // the posting moment.
    poe("nfdemi", QDateTime(momento_.date(), QTime(0, 0)));
    poe("nfdsai", QDateTime(momento_.date(), QTime(0, 0)));
    // now() of the run's transaction, as the server would tell it again
    poe("nfhsai", momento_.time());
    poe("nfdlan", momento_);
    poe("nfopnfcod", grupo.pvopnfcod);
    // The header takes "S" when the operation loaded just above has status "GC" or "C", so that
    // load must have been done by now.
    poe("nf_p_form",
        OpnfAtual.Status == QLatin1String("GC") || OpnfAtual.Status == QLatin1String("C")
            ? QStringLiteral("S")
            : QStringLiteral("N"));
    poe("nffunparcod", Sessao.CodigoUsuario);
    poe("nfqtdediasp", 0);
    poe("nfsta", QStringLiteral("FT"));
    poe("nfpvcod", grupo.pvipvcod);
    // what the header's before-post takes: the group's plan, charge type, extension, guarantor
    // and representative, the order's freight and insurance (on its first invoice only)
    contexto_ = TContextoFaturamento();
    contexto_.PlanoPagamentoFaturamento = grupo.pvppcod;
    contexto_.TipoCobrancaFaturamento = grupo.pvtccod;
    contexto_.DiasAcrescimoVencimento = grupo.pvclippprorrog;
    contexto_.DevedorFaturamento = grupo.pvavalparcod;
    contexto_.RCAFaturamento = grupo.pvparcod;
    // True until the order's note is registered, which MontaNotasGrupo does right after this call.
    // An order with freight 50 and 1000 items puts 50 on its first invoice and 0 on the second.
    const bool primeira = !listas_.PedidoComObservacao(grupo.pvipvcod);
    contexto_.FreteFaturamento = primeira ? campo("pvvlfrete").AsFloat() : 0;
    contexto_.SeguroFaturamento = primeira ? campo("pvvlseguro").AsFloat() : 0;
    ufDestino_ = grupo.uf;
    contadorItens_ = 0;
    TQuery &nfi = *dm_.QueryNFI;
    somasItem_.clear();
    // Each pair holds fields and not values: the source is a field of the client's query and
    // follows its cursor, so InsereItem reads the row the loop stands on.
    for (const auto &c : SomasCabecalho)
        somasItem_.emplace_back(&nf.FieldByName(QString::fromLatin1(c[0])), &campo(c[1]));
    copiasItem_.clear();
    // Source and destination have the same name here, while the order line's columns and the
    // completed ones are mapped by name below.
    for (const char *c : ColunasImpostos)
        copiasItem_.emplace_back(&nfi.FieldByName(QString::fromLatin1(c)), &campo(c));
    for (const auto &c : ColunasPedido)
        copiasItem_.emplace_back(&nfi.FieldByName(QString::fromLatin1(c[0])), &campo(c[1]));
    // The "c_" prefix keeps these results apart from the tax function's own columns, which the
    // query also returns under the plain names.
    for (const char *c : ColunasCompletas)
        copiasItem_.emplace_back(&nfi.FieldByName(QString::fromLatin1(c)),
                                 &itens.FieldByName(QStringLiteral("c_") + QLatin1String(c)));
    itemNumero_ = &nfi.FieldByName(QStringLiteral("nfinfnum"));
    itemSerie_ = &nfi.FieldByName(QStringLiteral("nfinfserie"));
    itemDespesa_ = &nfi.FieldByName(QStringLiteral("nfivdesprat"));
    itensProduto_ = &campo("pviprocod");
    itensEmbalagem_ = &campo("pviuvecod");
    itensQuantidade_ = &campo("qtde");
    itensMultiplicador_ = &campo("mult");
    // Set last: if something above raises, FinalizaNota does not take a half-filled header for an
    // invoice.
    construindo_ = true;
}

// Adds the current row of the client's query to the open invoice: its values into the header sums,
// a new item row and then its lots. NovaNota must have found the fields first.
void TFaturamentoPedidos::InsereItem()
{
    // The header still being in insertion is what allows the sums to grow item by item: items of
    // 100 and 50 take nfvp from 0 to 100 and then to 150.
    for (const auto &[cabecalho, item] : somasItem_)
        cabecalho->SetAsFloat(cabecalho->AsFloat() + item->AsFloat());
    TQuery &nfi = *dm_.QueryNFI;
    nfi.Append();
    // The item is written with number 0 and series "0", since the real ones are drawn only in
    // FinalizaNota, once the invoice is complete.
    itemNumero_->SetAsInteger(0);
    itemSerie_->SetAsString(QStringLiteral("0"));
    for (const auto &[destino, origem] : copiasItem_)
        destino->SetValue(origem->Value());
    itemDespesa_->SetAsFloat(0);
    nfi.Post();
    // Lots are counted in base units: 3 boxes with multiplier 12 ask for 36.
    ApontaLotes(itensProduto_->AsInteger(), itensEmbalagem_->AsInteger(),
                itensQuantidade_->AsFloat() * itensMultiplicador_->AsFloat());
    // Counted after the item and its lots are in, so the test in MontaNotasGrupo sees the items
    // actually present.
    ++contadorItens_;
}

// Spreads the item's base quantity over the product's lots, earliest expiry first, with one lot
// row for each lot used. With lots of 10 and 4 and a need of 12 it takes 10 and 2, and the next
// item of the product finds 0 and 2. When the lots run out, the remainder simply gets no lot row.
void TFaturamentoPedidos::ApontaLotes(int produto, int embalagem, double quantidade)
{
    // Absent means not read yet. A product without lots is remembered with an empty list, so it is
    // not queried again.
    auto lidos = lotesProduto_.find(produto);
    if (lidos == lotesProduto_.end()) {
        // read once a run: what is left of each lot stays in the run's list. A lot's stock in
        // the company is its estlote row, less the pending part (as f_apontar_lote takes it).
        std::vector<int> ids;
        const auto lotes = AbreConsultaPreparada(
            QStringLiteral("select ltid, ltnumero, ltprocod, coalesce(estloteqtde, 0) - "
                           "coalesce(estloteqtdepend, 0), ltvalidade, ltclassificacao from "
                           "estlote join lote on lotecod = estlotelotecod where estloteprocod = "
                           ":0 and estloteempparcod = :1 and coalesce(estloteqtde, 0) - "
                           "coalesce(estloteqtdepend, 0) > 0 order by ltvalidade, ltnumero"),
            VarArrayOf({produto, empresa_}));
        for (lotes->First(); !lotes->Eof(); lotes->Next()) {
            const int id = lotes->Fields(0).AsInteger();
            listas_.InsereNoLote(id, lotes->Fields(1).AsString(), produto,
                                 std::trunc(lotes->Fields(3).AsFloat()), lotes->Fields(4).AsDate(),
                                 lotes->Fields(5).AsString(), empresa_);
            ids.push_back(id);
        }
        lidos = lotesProduto_.emplace(produto, std::move(ids)).first;
    }
    double falta = quantidade;
    for (int id : lidos->second) {
        if (falta <= 0)
            break;
        // The list returns the node itself, so the subtraction below lasts for the rest of the run
        // and two items or invoices do not take the same units.
        NoLote *lote = listas_.LocalizaNoLote(id);
        if (!lote || lote->quantidade <= 0)
            continue;
        // The smaller of what is missing and what the lot has, so neither goes below zero.
        const double tomada = std::min(falta, lote->quantidade);
        lote->quantidade -= tomada;
        falta -= tomada;
        TQuery &l = *dm_.QueryNFILote;
        l.Append();
        auto poe = [&](const char *nome, const Variant &valor) {
            l.FieldByName(QString::fromLatin1(nome)).SetValue(valor);
        };
        // Number 0 and series "0" match the item's row, which has no real number yet either.
        poe("nfiltnfnum", 0);
        poe("nfiltnfserie", QStringLiteral("0"));
        poe("nfiltid", lote->ltid);
        poe("nfiltnumero", lote->ltnumero);
        poe("nfiltprocod", produto);
        poe("nfiltclassificacao", lote->ltclassificacao);
        poe("nfiltvalidade", lote->ltvalidade);
        // The quantity is already in base units, hence multiplier 1, although the packaging code
        // is the one sold.
        poe("nfiltuvemult", 1);
        poe("nfiltuvessegcod", embalagem);
        poe("nfiltqtde", tomada);
        l.Post();
    }
}

// Completes the open invoice: totals it, draws its number, adds messages and freight retention,
// posts the header and updates the client. Without an open invoice it returns at once, so it can
// be called at the start of NovaNota, at the end of a group and from outside without checks.
void TFaturamentoPedidos::FinalizaNota()
{
    if (!construindo_)
        return;
    // Lowered before the work, so a call arriving through RetornaProximoNumeroNota while the
    // header is being posted does not finalise the same invoice twice.
    construindo_ = false;
    TQuery &nf = *dm_.QueryNF;
    auto valor = [&](const char *nome) {
        return nf.FieldByName(QString::fromLatin1(nome)).AsFloat();
    };
    // The total adds goods, IPI, the substitution tax and the other charges, and takes off the
    // discount. With nfvp 100, nfvipi 5, nfvicmssub 10, nfvodesc 3 and the rest 0 it is 112. It is
    // worked out before the query, which needs it for the freight retention.
    const double nfvc = valor("nfvp") + valor("nfvipi") + valor("nfvf") + valor("nfvs") +
                        valor("nfvodesp") + valor("nf_vvinculado") + valor("nfvicmssub") -
                        valor("nfvodesc");
    // the number, the notes (the tax groups' messages and the orders' notes) and the freight
    // retention in one trip; the notes are written with the invoice
    const Variant lido = RetornaValorSQLPreparado(
        QStringLiteral(
            "select s.numero, s.obs, r.codigo, r.valor, r.icms, s.obs is null from (select "
            "f_elseqserie(:0, :1) as numero, f_fat_mensagens(cast(:2 as integer[]), "
            "cast(:3 as text)) as obs) s left join lateral f_fat_frete_retido(:4, :5, "
            "cast(:6 as numeric)) r on true"),
        VarArrayOf({empresa_, nf.FieldByName(QStringLiteral("nfopnfcod")).AsInteger(),
                    ListaInteirosSQL(gruposNota_),
                    notasTexto_.isEmpty() ? Variant::Null() : Variant(notasTexto_.mid(2)),
                    ufEmpresa_, ufDestino_, nfvc}));
    // The sequence answers with number and series in one text: "1523;1" gives number 1523 and
    // series "1".
    const QString numeroSerie = lido[0].AsString();
    bool ok = false;
    const int numero = numeroSerie.section(QLatin1Char(';'), 0, 0).toInt(&ok);
    // A text without the separator, or whose first part is not an integer, ends the run before the
    // header is posted.
    if (!numeroSerie.contains(QLatin1Char(';')) || !ok)
        throw Exception(
            QStringLiteral("Número de nota inválido na sequência: \"%1\".").arg(numeroSerie));
    // Takes everything after the first separator, so a series that contains one is kept whole.
    const QString serie = numeroSerie.section(QLatin1Char(';'), 1);
    nf.FieldByName(QStringLiteral("nfnum")).SetAsInteger(numero);
    nf.FieldByName(QStringLiteral("nfserie")).SetAsString(serie);
    nf.FieldByName(QStringLiteral("nfvc")).SetAsFloat(nfvc);
    // The null flag comes as a column of its own, so that missing notes leave the field untouched
    // instead of writing an empty text.
    if (!lido[5].AsBoolean())
        nf.FieldByName(QStringLiteral("nfobs")).SetAsString(lido[1].AsString());
    // The code tells whether there is a retention; at 0 the three fields stay as the new header
    // had them.
    if (lido[2].AsInteger() > 0) {
        nf.FieldByName(QStringLiteral("nf_freteret_cod")).SetAsInteger(lido[2].AsInteger());
        nf.FieldByName(QStringLiteral("nf_freteret_valor")).SetAsFloat(lido[3].AsFloat());
        nf.FieldByName(QStringLiteral("nf_freteret_icms")).SetAsFloat(lido[4].AsFloat());
    }
    // The context has to be in the data module before Post, because the header's before-post event
    // reads it there.
    contexto_.QuantidadeItens = contadorItens_;
    dm_.ContextoFaturamento = contexto_;
    nf.Post();
    // Only for operations of type "VE" or "VV". The first purchase date is written once and kept
    // by the coalesce; the last purchase and last invoice are replaced by each invoice. Trava
    // already holds the client's row.
    if (OpnfAtual.TipoOperacao == QLatin1String("VE") ||
        OpnfAtual.TipoOperacao == QLatin1String("VV"))
        ExecutaSQLPreparado(QStringLiteral("update cli set clidpcomp = coalesce(clidpcomp, now()), "
                                           "cliducomp = now(), cliultnfnum = :0, cliultnfserie = "
                                           ":1 where cliparcod = :2"),
                            VarArrayOf({numero, serie, cliente_}));
    // the rows are written: the next invoice starts from empty datasets
    for (TQuery *q : {dm_.QueryNF, dm_.QueryNFI, dm_.QueryNFILote})
        q->Close();
}

// Works on the orders Trava accepted that are still in a billable status, on a loading and with
// lines of loaded quantity 0. For each product the attended quantity times its multiplier is
// summed: 2 boxes of 12 and 5 single units give 29, which leaves the reserved stock and enters the
// divergence.
void TFaturamentoPedidos::DevolveReserva()
{
    // the lines not loaded of the orders left unbilled give their reservation back into the
    // divergence (not under an operation of status 'C'), under the stock rows' locks
    const auto linhas = AbreConsultaSQL(
        QStringLiteral("select i.pviprocod, sum(coalesce(i.pviqtdeate, 0) * coalesce("
                       "i.pviuvemult, 1)) from pvi i join pv p on p.pvempparcod = "
                       "i.pvipvempparcod and p.pvcod = i.pvipvcod join opnf o on o.opnfcod = "
                       "p.pvopnfcod where p.pvempparcod = :0 and p.pvcod = any (cast(:1 as "
                       "integer[])) and p.pvsta in ('AA', 'MP', 'FN') and coalesce("
                       "i.pviqtdeatecar, 0) = 0 and coalesce(p.pvcarcod, 0) > 0 and "
                       "coalesce(o.opnfsta, '') <> 'C' and i.pviprocod is not null group by "
                       "i.pviprocod order by i.pviprocod"),
        VarArrayOf({empresa_, pedidosTexto_}));
    // Gathered first, so that the stock rows are locked together before any of them is changed.
    std::vector<std::pair<int, double>> devolucoes;
    for (linhas->First(); !linhas->Eof(); linhas->Next())
        if (linhas->Fields(1).AsFloat() != 0)
            devolucoes.emplace_back(linhas->Fields(0).AsInteger(), linhas->Fields(1).AsFloat());
    if (devolucoes.empty())
        return;
    std::vector<int> produtos;
    for (const auto &d : devolucoes)
        produtos.push_back(d.first);
    // The products keep the ascending order of the query, as in Trava.
    TravaEstoqueProdutos(empresa_, produtos);
    for (const auto &d : devolucoes)
        ExecutaSQL(QStringLiteral("update est set estqtderes = coalesce(estqtderes, 0) - cast(:0 "
                                  "as numeric), estqtdediverg = coalesce(estqtdediverg, 0) + "
                                  "cast(:0 as numeric) where estprocod = :1 and estempparcod = "
                                  ":2"),
                   VarArrayOf({d.second, d.first, empresa_}));
}

// Put before the reason in the two failure messages of FaturaPedidos.
const QString TextoFalha =
    QStringLiteral("Problema no faturamento! Contate o suporte técnico.\r\n");

} // namespace

// Runs the billing in a transaction of its own and reports to the user. With carregamento above 0
// the orders are those of that loading and `filtro` is not read; otherwise `filtro` must have the
// form "pvcod in (...)". False means a failure that has already been shown and undone. True does
// not prove that an invoice was issued: it is also the answer for an unavailable loading and when
// no order was still billable.
bool FaturaPedidos(int carregamento, int empresa, int transportadora, int veiculo, int motorista,
                   const QString &filtro, const QString &chaveOrigem, bool mostraMensagem)
{
    TDatabase &banco = dbvux();
    // never joins a transaction open on the connection: the run owns its own
    if (banco.InTransaction()) {
        // On each way out the wait form is closed before a message is shown.
        FechaAguarde();
        MostraMensagem(TextoFalha + QStringLiteral("Há uma transação aberta no banco de dados: "
                                                   "o faturamento precisa de uma transação "
                                                   "própria."),
                       MENS_ADVERTENCIA);
        return false;
    }
    // Only its address matters: it identifies this call as the owner of the transaction in
    // Assumir, Confirmar and Cancelar, so the three must receive the same variable.
    const int dono = 0;
    // Declared outside the try so that it is still alive in the handler, where the rollback comes
    // before the scope is released.
    std::unique_ptr<TTransactionScope> escopo;
    try {
        // Refused before the transaction begins, like a malformed filter below.
        if (chaveOrigem.trimmed().isEmpty())
            throw Exception(QStringLiteral("Origem do faturamento não informada."));
        std::vector<int> pedidos;
        if (carregamento > 0) {
            const Variant car = RetornaValorSQL(
                QStringLiteral("select carcod, coalesce(carsta, '') from car where carcod = :0 and "
                               "carempparcod = :1"),
                VarArrayOf({carregamento, empresa}));
            // A code read as 0, or a loading in status "EX" or "FT", cannot be billed. The user is
            // told so as information and the call does not count as a failure.
            if (car[0].AsInteger() == 0 || car[1].AsString() == QLatin1String("EX") ||
                car[1].AsString() == QLatin1String("FT")) {
                FechaAguarde();
                MostraMensagem(QStringLiteral("Este carregamento não mais está disponível para "
                                              "faturamento."),
                               MENS_INFORMACAO);
                return true;
            }
        } else {
            pedidos = PedidosDoFiltro(filtro);
        }
        escopo = std::make_unique<TTransactionScope>(banco, TTransactionScope::tmNew);
        // From here until Confirmar or Cancelar the transaction belongs to this call.
        TControleTransacao::Assumir(&dono);
        {
            if (carregamento > 0) {
                // Read inside the transaction, but Trava still checks each order's status under
                // its lock. A loading without orders goes on with an empty list and bills nothing.
                const auto doCarregamento = AbreConsultaSQL(
                    QStringLiteral("select pvcod from pv where pvempparcod = :0 and pvcarcod = :1 "
                                   "order by pvcod"),
                    VarArrayOf({empresa, carregamento}));
                for (doCarregamento->First(); !doCarregamento->Eof(); doCarregamento->Next())
                    pedidos.push_back(doCarregamento->Fields(0).AsInteger());
            }
            // The inner block ends the run's life before the commit: its destructor closes the
            // datasets and restores the handler first. When an exception is raised the same
            // happens before the handler below runs.
            TFaturamentoPedidos execucao(empresa, transportadora, veiculo, motorista);
            execucao.Fatura(pedidos, carregamento);
        }
        // Commit first, then release the scope; the success message comes after both, so it is not
        // shown for work that is still uncommitted.
        TControleTransacao::Confirmar(&dono);
        escopo.reset();
        FechaAguarde();
        if (mostraMensagem)
            MostraMensagem(QStringLiteral("Faturamento realizado."), MENS_INFORMACAO);
        return true;
    } catch (const std::exception &e) {
        // A failure of the rollback itself is swallowed, so that the user sees the original cause
        // and the scope is still released.
        try {
            TControleTransacao::Cancelar(&dono);
        } catch (...) {
        }
        escopo.reset();
        FechaAguarde();
        // The message waits until the transaction is over, so no row stays locked while the user
        // reads it.
        MostraMensagem(TextoFalha + MensagemExcecao(e), MENS_ADVERTENCIA);
        return false;
    }
}

// Finalises the invoice being built by the run in progress, drawing its number. Outside a run, or
// with no invoice open, it does nothing.
void RetornaProximoNumeroNota()
{
    if (execucao_)
        execucao_->FinalizaNota();
}
