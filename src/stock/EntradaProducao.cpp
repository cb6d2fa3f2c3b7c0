/*
 * Records production entries against a production order and reverses them. GravaEntradaProducao
 * and EstornaEntradaProducao follow the same path: lock the order's row, read its items and raw
 * materials as stored, lock the stock rows of the products involved, check, queue the writes in
 * one batch, execute it and confirm the transaction. The locks come before the reads they protect,
 * so the figures checked are the figures written over. Quantities of items and lots are counted in
 * batches; the yield turns them into finished packages and the packaging multiplier turns those
 * into stock units. An entry moves finished goods in and raw materials out, and a reversal moves
 * the same amounts the other way.
 */
#include "stock/EntradaProducao.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "receiving/ServicoAtualizacaoEntrada.h"
#include "sales/ParecerDesconto.h"
#include "sales/ReservaEstoque.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>

// Sent as the origin of stock and lot movements. The update of estmv near the end of
// GravaEntradaProducao finds its rows by comparing estmvrotina with this same constant, so both
// uses must keep sharing it.
const QString OrigemEntradaProducao = QStringLiteral("ENTRADA DE PRODUÇÃO [v25.03.20.01]");

namespace {

// Quantities are doubles, so sums carry binary rounding: lots of 0.1 and 0.2 add up to slightly
// more than 0.3. Comparisons allow this margin, and a quantity that doesn't exceed it counts as
// nothing to write.
constexpr double ToleranciaEntradaProducao = 1e-9;

// Takes sixteen values by position, in the order MovimentoProducao builds them. The casts fix the
// argument types for PostgreSQL whatever type the bound value has; a change here needs the same
// change in that array.
const QString SqlMovimentoEntradaProducao = QStringLiteral(
    "select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as numeric),"
    "cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as text),cast(:10 as text),"
    ":11,:12,:13,:14,cast(:15 as text))");

// The lot counterpart, with fourteen values in the order of MovimentoLoteProducao. The lot comes
// at :6, which shifts what follows by one place compared with the stock movement.
const QString SqlLoteEntradaProducao = QStringLiteral(
    "select f_insert_estlotemv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as numeric),"
    ":6,cast(:7 as text),cast(:8 as text),cast(:9 as numeric),cast(:10 as text),cast(:11 as "
    "text),:12,:13)");

// Movement type of an entry, for finished goods and raw materials alike. The reversal passes a
// text of its own in the same position.
const QString TipoEntradaProducao = QStringLiteral("ENTRADA PRODUCAO");

// The packaging of type 'P' of a product (one, whatever the number of such rows).
QString EmbalagemPrincipalEntradaProducao(const char *alias, const char *produto)
{
    // The left join on true keeps the product's row when it has no such packaging, with nulls in
    // these columns. The limit of 1, ordered by code, stops several packagings from repeating an
    // item, which would double its movements. The arguments swap places here: %1 is the product
    // column and %2 the alias.
    return QStringLiteral(" left join lateral (select uvecod, uvedes, uveun, uvemult from uve "
                          "where uveprocod = %1 and uvetipo = 'P' order by uvecod limit 1) %2 on "
                          "true")
        .arg(QString::fromLatin1(produto), QString::fromLatin1(alias));
}

// The packaging a movement is expressed in. EmbalagemDaLinhaProducao fills it by position, so the
// order of the fields matters.
struct TEmbalagemProducao
{
    // Anything not above zero goes to the database as null, so that no movement points to a
    // packaging with code 0.
    int Codigo = 0;
    QString Descricao;
    QString Unidade;
    // Stock units in one package. The queries also read a missing multiplier as 1, which leaves
    // the quantity unchanged.
    double Multiplicador = 1;
};

// An item of the order as stored (read under the order's lock).
struct TItemGravadoProducao
{
    // Planejada, Atendida and Perda are counted in batches, the last two as running totals over
    // the entries made so far. Rendimento is how many finished packages one batch gives.
    int Produto = 0;
    double Planejada = 0;
    double Atendida = 0;
    double Perda = 0;
    double Rendimento = 0;
    // The two batch costs cover a whole batch and must be divided by the yield before they compare
    // with Custo, which is already per finished unit.
    double CustoCompraLote = 0;
    double CustoRealLote = 0;
    double Custo = 0; // one finished unit, as the entry shows it
    QString Descricao;
    bool ControleLote = false;
    TEmbalagemProducao Embalagem;
};

// One raw material of a finished product. QtdePorLote is what a single batch uses, so consumption
// is this figure times the batches produced or lost.
struct TMateriaPrimaProducao
{
    int Produto = 0;
    double QtdePorLote = 0;
    TEmbalagemProducao Embalagem;
};

// Snapshot of the order that both operations calculate from. It holds true because it is read
// after the order's row is locked, within the same transaction.
struct TOrdemGravadaProducao
{
    std::vector<TItemGravadoProducao> Itens;
    QHash<int, std::vector<TMateriaPrimaProducao>> Materias; // by finished product
};

QString DescricaoItemProducao(const TItemGravadoProducao &i)
{
    return i.Descricao + QStringLiteral(" - ") + i.Embalagem.Descricao;
}

// The order's row locked, its status read under the lock ("" when the company has no such
// order).
QString TravaOrdemProducao(int opcod, int empresa)
{
    // The row lock lasts until the transaction ends, so the callers open their TEscopoTransacao
    // before calling this. The company is part of the condition, so an order number of another
    // company gives the empty status too.
    return RetornaValorSQL(QStringLiteral("select opsta from op where opcod = :0 and opempparcod "
                                          "= :1 for update"),
                           VarArrayOf({opcod, empresa}))
        .AsString();
}

// Reads four neighbouring columns starting at `primeira`: code, description, unit and multiplier.
// The callers start at 10 for items, 3 for raw materials and 1 for stored lots, so a column added
// before them in a select means changing that number.
TEmbalagemProducao EmbalagemDaLinhaProducao(TQuery &q, int primeira)
{
    return {q.Fields(primeira).AsInteger(), q.Fields(primeira + 1).AsString(),
            q.Fields(primeira + 2).AsString(), q.Fields(primeira + 3).AsFloat()};
}

// The order's items and the raw materials of each, as stored.
TOrdemGravadaProducao LeOrdemGravadaProducao(int opcod, int empresa)
{
    TOrdemGravadaProducao r;
    {
        // The placeholders are numbered, so :0 (the company) serves the cost expression and the
        // stock join, and :1 is the order. The left join on est keeps items without a stock row,
        // which then count as not controlled by lot.
        std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral("select i.opiprocod, coalesce(i.opiqtde, 0), coalesce(i.opiqtdeate, "
                           "0), coalesce(i.opiqtdeperda, 0), coalesce(i.opiproacabqtde, 0), "
                           "coalesce(i.opicustocompra, 0), coalesce(i.opicustoreal, 0), ") +
                SqlCustoItemEntradaProducao(QStringLiteral(":0")) +
                QStringLiteral(", p.prodes, coalesce(e.estusacontrolelote, 'N'), u.uvecod, "
                               "u.uvedes, u.uveun, coalesce(u.uvemult, 1) from opi i join pro p "
                               "on p.procod = i.opiprocod left join est e on e.estprocod = "
                               "i.opiprocod and e.estempparcod = :0") +
                EmbalagemPrincipalEntradaProducao("u", "i.opiprocod") +
                QStringLiteral(" where i.opiopcod = :1 order by i.opiprocod"),
            VarArrayOf({empresa, opcod}));
        for (; !q->Eof(); q->Next()) {
            // Fields are read by position: the cost expression is a single column, number 7, and
            // the packaging takes 10 to 13.
            TItemGravadoProducao i;
            i.Produto = q->Fields(0).AsInteger();
            i.Planejada = q->Fields(1).AsFloat();
            i.Atendida = q->Fields(2).AsFloat();
            i.Perda = q->Fields(3).AsFloat();
            i.Rendimento = q->Fields(4).AsFloat();
            i.CustoCompraLote = q->Fields(5).AsFloat();
            i.CustoRealLote = q->Fields(6).AsFloat();
            i.Custo = q->Fields(7).AsFloat();
            i.Descricao = q->Fields(8).AsString();
            i.ControleLote = q->Fields(9).AsString() == QLatin1String("S");
            i.Embalagem = EmbalagemDaLinhaProducao(*q, 10);
            r.Itens.push_back(i);
        }
    }
    std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select m.opimpopiprocod, m.opimpprocod, coalesce(m.opimpqtde, 0), "
                       "u.uvecod, u.uvedes, u.uveun, coalesce(u.uvemult, 1) from opimp m") +
            EmbalagemPrincipalEntradaProducao("u", "m.opimpprocod") +
            QStringLiteral(" where m.opimpopiopcod = :0 order by m.opimpopiprocod, "
                           "m.opimpprocod"),
        opcod);
    // Grouped under the finished product's code. A product with no raw materials gets no key, and
    // value() then returns an empty list, so the loops over materials write nothing for it.
    for (; !q->Eof(); q->Next())
        r.Materias[q->Fields(0).AsInteger()].push_back(
            {q->Fields(1).AsInteger(), q->Fields(2).AsFloat(), EmbalagemDaLinhaProducao(*q, 3)});
    return r;
}

// Finished products and raw materials together, sorted and without repeats, since one material can
// serve several items: items 7 and 9 both using 20 give 7, 9, 20. The list decides which stock
// rows are locked and which products have their reservation counted again.
std::vector<int> ProdutosOrdemProducao(const TOrdemGravadaProducao &ordem)
{
    std::vector<int> produtos;
    for (const TItemGravadoProducao &i : ordem.Itens) {
        produtos.push_back(i.Produto);
        for (const TMateriaPrimaProducao &m : ordem.Materias.value(i.Produto))
            produtos.push_back(m.Produto);
    }
    std::sort(produtos.begin(), produtos.end());
    produtos.erase(std::unique(produtos.begin(), produtos.end()), produtos.end());
    return produtos;
}

// Stock figures as they stood before the operation's own movements. A product without a stock row
// reads as zeros, through the default that value() returns.
struct TEstoqueProducao
{
    double Qtde = 0;
    double CustoCompra = 0;
    double CustoReal = 0;
    double Disponivel = 0;
};

// The company's stock rows of the products locked in product order (the program's lock order,
// as TravaEstoqueProdutos takes it) and read under the lock.
QHash<int, TEstoqueProducao> TravaEstoqueProducao(int empresa, const std::vector<int> &produtos)
{
    // With no products there is nothing to lock, and the query is skipped.
    QHash<int, TEstoqueProducao> r;
    if (produtos.empty())
        return r;
    std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select estprocod, coalesce(estqtde, 0), coalesce(estcustocompra, 0), "
                       "coalesce(estcustoreal, 0), coalesce(") +
            ExprQtdeDisponivel() +
            QStringLiteral(", 0) from est where estempparcod = :0 and estprocod = any (cast(:1 "
                           "as integer[])) order by estprocod for update"),
        VarArrayOf({empresa, ListaInteirosSQL(produtos)}));
    for (; !q->Eof(); q->Next())
        r.insert(q->Fields(0).AsInteger(), {q->Fields(1).AsFloat(), q->Fields(2).AsFloat(),
                                            q->Fields(3).AsFloat(), q->Fields(4).AsFloat()});
    return r;
}

// Builds the values for SqlMovimentoEntradaProducao. `natureza` is "E" for goods coming in and "S"
// for goods going out, so `qtde` is passed as a positive number. It is counted in packages, not
// stock units, because the multiplier travels beside it: 2 batches yielding 5 packages of 12 go as
// 10 with multiplier 12.
Variant MovimentoProducao(int empresa, int produto, const TEmbalagemProducao &e,
                          const QString &natureza, double qtde, const QString &historico, int opcod,
                          int usuario, const QString &tipo)
{
    return VarArrayOf({empresa, produto, e.Codigo > 0 ? Variant(e.Codigo) : Variant::Null(),
                       e.Descricao, e.Unidade, e.Multiplicador, natureza, QStringLiteral("G"), qtde,
                       OrigemEntradaProducao, historico, opcod, usuario, empresa, 0, tipo});
}

// Same conventions as MovimentoProducao, for one lot of a finished product. Raw materials get no
// lot movement in either operation.
Variant MovimentoLoteProducao(int empresa, int produto, const TEmbalagemProducao &e, int lote,
                              const QString &natureza, double qtde, const QString &historico,
                              int opcod, int usuario)
{
    return VarArrayOf({empresa, produto, e.Codigo > 0 ? Variant(e.Codigo) : Variant::Null(),
                       e.Descricao, e.Unidade, e.Multiplicador, lote, natureza, QStringLiteral("G"),
                       qtde, OrigemEntradaProducao, historico, opcod, usuario});
}

} // namespace

// Returns a fragment for a query in which opi has the alias `i`; `parametroEmpresa` is the
// placeholder's text, such as ":0", not the company's code. With cost items of 10, one material
// using 4 at a cost of 20 and a yield of 5, it gives (10 + 80) / 5 = 18.00. The rounding has two
// steps, four decimals and then two: 10.00496 becomes 10.0050 and then 10.01. A material without a
// stock row in the company costs 0.
QString SqlCustoItemEntradaProducao(const QString &parametroEmpresa)
{
    // Per unit of yield (a yield of 0 counts as 1): the cost items plus each raw material at its
    // current real cost in the company.
    return QStringLiteral(
               "round(cast(((select coalesce(sum(cast(c.opiicpicpv as numeric)), 0) from opiicp c "
               "where "
               "c.opiicpopiopcod = i.opiopcod and c.opiicpopiprocod = i.opiprocod) + (select "
               "coalesce(sum(cast(coalesce(em.estcustoreal, 0) as numeric) * cast(m.opimpqtde as "
               "numeric)), 0) from opimp m left join est em on em.estprocod = m.opimpprocod and "
               "em.estempparcod = %1 where m.opimpopiopcod = i.opiopcod and m.opimpopiprocod = "
               "i.opiprocod)) / cast(coalesce(nullif(i.opiproacabqtde, 0), 1) as numeric) as "
               "numeric(14,4)), 2)")
        .arg(parametroEmpresa);
}

QString MensagemQtdeAcimaRestante(const QString &descricao)
{
    return QStringLiteral("A Quantidade Produzida deve ser menor ou igual a Quantidade "
                          "Disponível: ") +
           descricao + QStringLiteral("!");
}

QString MensagemQtdeNegativa(const QString &descricao)
{
    return QStringLiteral("A quantidade produzida não pode ser negativa: ") + descricao +
           QStringLiteral("!");
}

QString MensagemLotesDiferentes(const QString &produto, double qtde, double qtdeLotes)
{
    return QStringLiteral("A quantidade atendida informada no produto \r\né diferente da "
                          "quantidade atendida informada nos lotes.\r\nProduto     : ") +
           produto + QStringLiteral("\r\n") + QStringLiteral("Qtde Produto: ") +
           FormatFloat(QStringLiteral("#,##0.00"), qtde) + QStringLiteral("\r\n") +
           QStringLiteral("Qtde Lote   : ") + FormatFloat(QStringLiteral("#,##0.00"), qtdeLotes);
}

QString MensagemPerdaDiminuida(const QString &produto, double anterior, double informada)
{
    return QStringLiteral("Não é permitido diminuir a quantidade perda.\r\nProduto: ") + produto +
           QStringLiteral("\r\n") + QStringLiteral("Qtde. Perda Anterior : ") +
           FormatFloat(QStringLiteral("#,##0.00"), anterior) + QStringLiteral("\r\n") +
           QStringLiteral("Qtde. Perda Informada: ") +
           FormatFloat(QStringLiteral("#,##0.00"), informada) + QStringLiteral("\r\n");
}

// Stores one entry and returns whether the whole order is now complete. In `itens`, Qtde is what
// was produced now, while Perda is the item's total loss including earlier entries. A null
// `observacao` leaves the stored text alone; an empty one replaces it. A refused check throws
// before a write is queued.
bool GravaEntradaProducao(int opcod, const std::vector<TItemEntradaProducao> &itens,
                          const QString *observacao)
{
    const int empresa = Sessao.CodigoEmpresa;
    const int usuario = Sessao.CodigoUsuario;
    const double tol = ToleranciaEntradaProducao;
    // Holds pointers into `itens`, which outlives the map. If a product appears twice the last one
    // counts, and a product missing from the entry gives a null pointer.
    QHash<int, const TItemEntradaProducao *> entrada;
    for (const TItemEntradaProducao &i : itens)
        entrada.insert(i.Produto, &i);

    TEscopoTransacao transacao(&itens);
    // The order's row first, its status checked under the lock: a second workstation entering
    // the same order waits here and then sees what the first one stored.
    const QString status = TravaOrdemProducao(opcod, empresa);
    // A missing order has an empty status and is refused here as well.
    if (status != QLatin1String("AA") && status != QLatin1String("SP"))
        throw Exception(QStringLiteral("Esta Ordem de Produção não está mais disponível para "
                                       "entrada de produção."));
    const TOrdemGravadaProducao ordem = LeOrdemGravadaProducao(opcod, empresa);
    const std::vector<int> produtos = ProdutosOrdemProducao(ordem);
    // Taken after the order's row, in the same sequence as the reversal. The average costs below
    // depend on these figures not changing before the transaction ends.
    const QHash<int, TEstoqueProducao> estoque = TravaEstoqueProducao(empresa, produtos);

    // The checks, each over every item, against what is stored.
    for (const TItemGravadoProducao &g : ordem.Itens)
        if (const TItemEntradaProducao *e = entrada.value(g.Produto)) {
            // Each lot is tested separately because the sum check further down would accept lots
            // of 12 and -2 for a quantity of 10.
            bool negativa = e->Qtde < 0;
            for (const TLoteEntradaProducao &l : e->Lotes)
                negativa = negativa || l.Qtde < 0;
            if (negativa)
                throw Exception(MensagemQtdeNegativa(DescricaoItemProducao(g)));
            // e->Perda already includes the stored loss, so g.Perda isn't subtracted as well. With
            // 10 planned, 4 produced and a total loss of 1, up to 5 are accepted. An excessive
            // loss is caught too: a loss of 7 leaves -1, which even a quantity of 0 exceeds.
            if (e->Qtde > g.Planejada - g.Atendida - e->Perda + tol)
                throw Exception(MensagemQtdeAcimaRestante(DescricaoItemProducao(g)));
        }
    for (const TItemGravadoProducao &g : ordem.Itens) {
        const TItemEntradaProducao *e = entrada.value(g.Produto);
        if (!e || !g.ControleLote)
            continue;
        // For a product controlled by lot, an entry without lots sums to 0 and passes only with a
        // quantity of 0, as when just a loss is recorded.
        double lotes = 0;
        for (const TLoteEntradaProducao &l : e->Lotes)
            lotes += l.Qtde;
        if (std::abs(lotes - e->Qtde) > tol)
            throw Exception(MensagemLotesDiferentes(g.Descricao, e->Qtde, lotes));
    }
    // The loss may grow or stay. Its increase is what takes raw materials out below, and lowering
    // a loss has no movement here that would return them.
    for (const TItemGravadoProducao &g : ordem.Itens)
        if (const TItemEntradaProducao *e = entrada.value(g.Produto))
            if (g.Perda > e->Perda + tol)
                throw Exception(MensagemPerdaDiminuida(g.Descricao, g.Perda, e->Perda));

    // Statements run in the order they are added. The stock costs were read before this point, so
    // the averages use the balance without this entry's own movement.
    TCommandBatch lote(dbvux());
    if (observacao)
        lote.Add(QStringLiteral("update op set opobsentrada = :0 where opcod = :1 "),
                 VarArrayOf({*observacao, opcod}));
    // Items missing from the entry are judged too, by their stored figures, so an order finished
    // over several entries closes with the last one.
    bool completa = true;
    for (const TItemGravadoProducao &g : ordem.Itens) {
        const TItemEntradaProducao *e = entrada.value(g.Produto);
        const double qtde = e ? e->Qtde : 0;
        const double perda = e ? e->Perda : g.Perda;
        const double produzida = g.Atendida + qtde;
        // Lost batches count towards completion: with 10 planned, 6 stored, 3 produced now and 1
        // lost, the item is complete.
        const bool itemCompleto = produzida + perda >= g.Planejada - tol;
        completa = completa && itemCompleto;
        if (!e)
            continue;
        // A completed item's costs: the planned cost spread over the batches produced. Every
        // batch lost leaves nothing produced to carry a cost: the costs stay.
        if (itemCompleto && produzida > tol) {
            // Planned over produced, so the good batches absorb the cost of the lost ones: 10
            // planned and 9 produced turn a unit cost of 18.00 into 20.00. The test above keeps
            // the divisor away from zero.
            const double r = g.Planejada / produzida;
            // A yield of 0 counts as 1, the same rule the SQL cost expression applies, so the
            // division is always defined.
            const double rendimento = g.Rendimento > 0 ? g.Rendimento : 1;
            const double vl = g.Custo * r;
            const double cc = g.CustoCompraLote / rendimento * r;
            const double cr = g.CustoRealLote / rendimento * r;
            const TEstoqueProducao s = estoque.value(g.Produto);
            // Converted to stock units, the measure of the balance it is averaged with: 2 batches
            // yielding 5 packages of 12 are 120.
            const double unidades = qtde * g.Rendimento * g.Embalagem.Multiplicador;
            const double medioCompra =
                TPoliticaCustoMedio(s.Qtde, s.CustoCompra).CalcularCustoMedio(unidades, vl);
            const double medioReal =
                TPoliticaCustoMedio(s.Qtde, s.CustoReal).CalcularCustoMedio(unidades, vl);
            // The order stands in as the product's last entry document: its number as the invoice,
            // 'OP' as the series and the company as the supplier. Freight, taxes and other charges
            // are zeroed so that those of an earlier purchase don't stay beside this cost.
            lote.Add(QStringLiteral("update est set estcustocompra = :0, estcustoreal = :1, "
                                    "estdtultentr = now(), estqtdeultentr = :2, estnfultentr = "
                                    ":3, estserieultentr = 'OP', estvlnfultentr = :4, "
                                    "estforparcodultentr = :5, estcustocompramedio = :6, "
                                    "estcustorealmedio = :7, estvlfreteultentr = 0, "
                                    "estvlipiultentr = 0, estvloutrosultentr = 0, estvlstultentr "
                                    "= 0, estvlcredicmsultentr = 0, estperccredicmsultentr = 0 "
                                    "where estprocod = :8 and estempparcod = :9"),
                     VarArrayOf({cc, cr, qtde, opcod, vl, empresa, medioCompra, medioReal,
                                 g.Produto, empresa}));
        }
        // The finished goods come in; lost batches add nothing here.
        if (qtde > tol)
            lote.Add(SqlMovimentoEntradaProducao,
                     MovimentoProducao(empresa, g.Produto, g.Embalagem, QStringLiteral("E"),
                                       qtde * g.Rendimento,
                                       QStringLiteral("LANCAMENTO DE ENTRADA DE PRODUCAO"), opcod,
                                       usuario, TipoEntradaProducao));
        // The raw materials of the batches produced now, then of the batches lost since the
        // last entry.
        for (const double q : {qtde, perda - g.Perda}) {
            // Either part may be nothing. With 3 batches produced, the loss rising from 1 to 2 and
            // a material using 4 per batch, two movements go out, of 12 and 4.
            if (q <= tol)
                continue;
            for (const TMateriaPrimaProducao &m : ordem.Materias.value(g.Produto))
                lote.Add(SqlMovimentoEntradaProducao,
                         MovimentoProducao(empresa, m.Produto, m.Embalagem, QStringLiteral("S"),
                                           q * m.QtdePorLote,
                                           QStringLiteral("LANCAMENTO ENTRADA DE PRODUCAO DE "
                                                          "CESTA BASICA - Saida de Item de Cesta "
                                                          "Basica"),
                                           opcod, usuario, TipoEntradaProducao));
        }
        // Writes the new totals, not the increments, which is right only because the old ones were
        // read under the order's lock.
        if (qtde > tol || std::abs(perda - g.Perda) > tol)
            lote.Add(QStringLiteral("update opi set opiqtdeate = :0, opiqtdeperda = :1 where "
                                    "opiopcod = :2 and opiprocod = :3"),
                     VarArrayOf({produzida, perda, opcod, g.Produto}));
        // EstornaEntradaProducao looks for rows in opmv to tell that an order was produced through
        // entries, so an entry that produces must leave one.
        if (qtde > tol || perda > tol)
            lote.Add(QStringLiteral(" insert into opmv (opmvcadusuparcod,opmvcadhorario,opmvopcod,"
                                    "opmvprocod,opmvqtde,opmvqtdeperda)  values (:0,now(),:1,:2,"
                                    ":3,:4) "),
                     VarArrayOf({usuario, opcod, g.Produto, qtde, perda}));
        // A lot used again in a later entry adds to its row instead of failing on the key: 3
        // stored plus 2 now gives 5, with this user and time recorded as the change. The quantity
        // is kept in batches, and the reversal relies on that.
        for (const TLoteEntradaProducao &l : e->Lotes) {
            if (l.Qtde <= tol)
                continue;
            lote.Add(
                QStringLiteral(
                    "insert into opilote (opiloteopempparcod, opiloteopcod, opiloteprocod, "
                    "opiloteuvecod, opiloteuvedes, opiloteuveun, opiloteuvemult, "
                    "opilotelotecod, opiloteqtde, opilotecadusuparcod, opilotecadhorario) "
                    "values (:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,now()) on conflict "
                    "(opiloteopcod, opiloteprocod, opiloteuvecod, opilotelotecod) do update "
                    "set opiloteqtde = opilote.opiloteqtde + excluded.opiloteqtde, "
                    "opilotealtusuparcod = excluded.opilotecadusuparcod, opilotealthorario "
                    "= excluded.opilotecadhorario"),
                VarArrayOf({empresa, opcod, g.Produto,
                            g.Embalagem.Codigo > 0 ? Variant(g.Embalagem.Codigo) : Variant::Null(),
                            g.Embalagem.Descricao, g.Embalagem.Unidade, g.Embalagem.Multiplicador,
                            l.Lote, l.Qtde, usuario}));
            // The lot movement is in packages, like the stock movement of the product, hence the
            // yield.
            lote.Add(SqlLoteEntradaProducao,
                     MovimentoLoteProducao(empresa, g.Produto, g.Embalagem, l.Lote,
                                           QStringLiteral("E"), l.Qtde * g.Rendimento,
                                           QStringLiteral("ALIMENTANDO LOTE - ENTRADA DE PRODUÇÃO"),
                                           opcod, usuario));
        }
    }
    // 'PD' closes the order to further entries and is the status the reversal requires.
    if (completa)
        lote.Add(QStringLiteral("update op set opsta='PD',opacao = 'TELA DE ENTRADA DE PRODUÇÃO - "
                                "UPDATE ENTRADA DE PRODUÇÃO ' where opcod =:0 and opempparcod = "
                                ":1"),
                 VarArrayOf({opcod, empresa}));
    // The movements this entry wrote (its document at this transaction's moment), and no other.
    lote.Add(QStringLiteral("update estmv set estmvbloqest = 'N' where estmvempparcod = :0 and "
                            "estmvdoccod = :1 and estmvcadhorario = now() and estmvrotina = :2"),
             VarArrayOf({empresa, opcod, OrigemEntradaProducao}));
    // What the order still reserves, counted again under the stock locks.
    if (!produtos.empty())
        lote.Add(QStringLiteral("select f_tratar_reserva(:0, cast(:1 as integer[]))"),
                 VarArrayOf({empresa, ListaInteirosSQL(produtos)}));
    // Confirmar is reached only if the batch ran without an exception. The batch must stay in a
    // single transaction: now() is constant within one, and the update of estmv uses it to
    // recognise the rows just written.
    lote.Execute();
    transacao.Confirmar();
    return completa;
}

// Undoes the entries of a completed order as a whole, not one at a time, and opens it for entry
// again. It works from the accumulated totals of the items and from the stored lots.
void EstornaEntradaProducao(int opcod)
{
    const int empresa = Sessao.CodigoEmpresa;
    const int usuario = Sessao.CodigoUsuario;
    const double tol = ToleranciaEntradaProducao;
    TEscopoTransacao transacao(&opcod);
    // Of two workstations reversing the same order, the second waits on the lock, then reads 'AA'
    // and stops here, so the goods aren't taken out twice.
    if (TravaOrdemProducao(opcod, empresa) != QLatin1String("PD"))
        throw Exception(QStringLiteral("Ordem de Produção já estornada"));
    // Only what production entries put into stock is reversed: an order born produced (a stock
    // conversion, the basket line's production) has no entry movement rows.
    if (!ExisteRegistroSQL(QStringLiteral("select 1 from opmv where opmvopcod = :0"), opcod))
        throw Exception(QStringLiteral("Esta Ordem de Produção não foi produzida pela entrada de "
                                       "produção e não pode ser estornada."));
    const TOrdemGravadaProducao ordem = LeOrdemGravadaProducao(opcod, empresa);
    const std::vector<int> produtos = ProdutosOrdemProducao(ordem);
    const QHash<int, TEstoqueProducao> estoque = TravaEstoqueProducao(empresa, produtos);
    // Checked for every item before anything is queued. Production of 10 batches yielding 5
    // packages of 2 needs 100 available units. A finished product without a stock row has 0
    // available and is refused.
    for (const TItemGravadoProducao &g : ordem.Itens) {
        const double unidades = g.Atendida * g.Rendimento * g.Embalagem.Multiplicador;
        if (unidades > tol && estoque.value(g.Produto).Disponivel < unidades - tol)
            throw Exception(
                QStringLiteral("Estoque disponível insuficiente para estornar o produto: ") +
                QString::number(g.Produto) + QStringLiteral("."));
    }

    TCommandBatch lote(dbvux());
    const QString tipo = QStringLiteral("ESTORNO ENTRADA PRODUCAO");
    for (const TItemGravadoProducao &g : ordem.Itens) {
        // The accumulated production leaves in one movement, even if it came in over several
        // entries.
        if (g.Atendida > tol)
            lote.Add(SqlMovimentoEntradaProducao,
                     MovimentoProducao(empresa, g.Produto, g.Embalagem, QStringLiteral("S"),
                                       g.Atendida * g.Rendimento,
                                       QStringLiteral("ESTORNO DE ENTRADA DE PRODUCAO"), opcod,
                                       usuario, tipo));
        // Lost batches used raw materials as well, so both totals return: 9 produced and 1 lost,
        // at 4 per batch, bring back 40.
        const double consumidos = g.Atendida + g.Perda;
        if (consumidos > tol)
            for (const TMateriaPrimaProducao &m : ordem.Materias.value(g.Produto))
                lote.Add(SqlMovimentoEntradaProducao,
                         MovimentoProducao(empresa, m.Produto, m.Embalagem, QStringLiteral("E"),
                                           consumidos * m.QtdePorLote,
                                           QStringLiteral("ESTORNO DE ENTRADA DE PRODUCAO - "
                                                          "Retorno de Matéria Prima"),
                                           opcod, usuario, tipo));
        // The negative quantity cancels the earlier rows in a sum: entries of 6 and 3 followed by
        // -9 give 0.
        if (g.Atendida > tol || g.Perda > tol)
            lote.Add(QStringLiteral("insert into opmv (opmvcadusuparcod,opmvcadhorario,opmvopcod,"
                                    "opmvprocod,opmvqtde,opmvqtdeperda) values (:0,now(),:1,:2,"
                                    ":3,0)"),
                     VarArrayOf({usuario, opcod, g.Produto, -g.Atendida}));
    }
    {
        // opilote keeps batches and has no yield, so the yield is looked up by product to turn
        // each lot into packages.
        QHash<int, double> rendimentos;
        for (const TItemGravadoProducao &g : ordem.Itens)
            rendimentos.insert(g.Produto, g.Rendimento);
        // Rows already at zero from an earlier reversal are left out. The packaging comes from the
        // lot's own row, as recorded at the entry, and not from the product's current one.
        std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral("select opiloteprocod, opiloteuvecod, opiloteuvedes, opiloteuveun, "
                           "coalesce(opiloteuvemult, 1), opilotelotecod, opiloteqtde from "
                           "opilote where opiloteopcod = :0 and opiloteqtde > 0 order by "
                           "opiloteprocod, opilotelotecod"),
            opcod);
        for (; !q->Eof(); q->Next()) {
            const int produto = q->Fields(0).AsInteger();
            lote.Add(SqlLoteEntradaProducao,
                     MovimentoLoteProducao(empresa, produto, EmbalagemDaLinhaProducao(*q, 1),
                                           q->Fields(5).AsInteger(), QStringLiteral("S"),
                                           q->Fields(6).AsFloat() * rendimentos.value(produto),
                                           QStringLiteral("ESTORNO DE LOTE - ENTRADA DE PRODUÇÃO"),
                                           opcod, usuario));
        }
    }
    // Zeroed after being read above. If the old quantity stayed, a new entry of 5 in the same lot
    // would add to the earlier 5, and the next reversal would take out 10.
    lote.Add(QStringLiteral("update opilote set opiloteqtde = 0, opilotealtusuparcod = :0, "
                            "opilotealthorario = now() where opiloteopcod = :1 and opiloteqtde "
                            "<> 0"),
             VarArrayOf({usuario, opcod}));
    // 'AA' is one of the two statuses GravaEntradaProducao accepts, so the order can be produced
    // again.
    lote.Add(QStringLiteral("Update op set opsta = 'AA',opacao = 'TELA DE ENTRADA DE PRODUÇÃO - "
                            "Ordem de Produção Estornada' where opempparcod=:0 and opcod=:1"),
             VarArrayOf({empresa, opcod}));
    // The next entry starts from zero, with the full planned quantity open and no stored loss to
    // respect.
    lote.Add(QStringLiteral("Update opi set opiqtdeate = 0,opiqtdeperda = 0 where opiopcod=:0"),
             opcod);
    // Queued after the order's status and totals are reset, so the reservation is counted with the
    // order open again.
    if (!produtos.empty())
        lote.Add(QStringLiteral("select f_tratar_reserva(:0, cast(:1 as integer[]))"),
                 VarArrayOf({empresa, ListaInteirosSQL(produtos)}));
    lote.Execute();
    transacao.Confirmar();
}
