/*
 * Works out how much of an order the stock can serve and keeps est.estqtderes in step with what
 * orders hold. For an edited order, the capture functions snapshot reservations and items, the
 * served list is computed against that snapshot, and AtualizaReservaEstoquePV later applies the
 * differences to the stock rows. Batched saves take another path: a guard statement records the
 * order's share before the writes and an adjustment statement moves the stock by the change. The
 * lists are ordered maps keyed by product and packaging, and quantities for reservation are held
 * in base units so that packagings of one product can be added up.
 */
#include "sales/ReservaEstoque.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/text/Valores.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "sales/TravaEstoque.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace {

// Turns a source without a dataset into an exception naming that source, so callers can use the
// reference without a null test.
TDataSet &DataSetDe(TDataSource &fonte)
{
    TDataSet *dataSet = fonte.DataSet();
    if (!dataSet)
        throw Exception(QStringLiteral("Fonte de dados sem tabela: ") + fonte.objectName());
    return *dataSet;
}

// Visits every row of the source from the first and puts the cursor back where it was, with the
// controls quiet meanwhile.
void PercorreRegistros(TDataSource &fonte, const std::function<void(TDataSet &)> &visita)
{
    TDataSet &dados = DataSetDe(fonte);
    // Leaves before the controls are touched. The visitor is then never called, so a list the
    // caller has just cleared stays empty.
    if (!dados.Active() || dados.IsEmpty())
        return;
    dados.DisableControls();
    const TBookmark marca = dados.Bookmark();
    // DisableControls needs its EnableControls on both ways out. If the visitor throws, the cursor
    // and the controls are restored before the exception continues; otherwise the screen would
    // stay frozen on the wrong row.
    try {
        for (dados.First(); !dados.Eof(); dados.Next())
            visita(dados);
    } catch (...) {
        if (dados.BookmarkValid(marca))
            dados.GotoBookmark(marca);
        dados.EnableControls();
        throw;
    }
    if (dados.BookmarkValid(marca))
        dados.GotoBookmark(marca);
    dados.EnableControls();
}

// Uses find rather than the map's index operator, so a lookup never creates a node. A missing pair
// and a pair holding 0 both read as 0.
template <class Lista> double Quantidade(const Lista &lista, int produto, int embalagem)
{
    const auto it = lista.Nos.find({produto, embalagem});
    return it == lista.Nos.end() ? 0.0 : it->second.Quantidade;
}

template <class Lista> double SomaProduto(const Lista &lista, int produto)
{
    double soma = 0;
    // Keys sort by product and then packaging, so one product's nodes are adjacent and INT_MIN
    // lands on the first of them. With keys (5,1), (7,1), (7,2) and (9,1), product 7 adds the
    // second and third and stops at the fourth.
    for (auto it = lista.Nos.lower_bound({produto, INT_MIN});
         it != lista.Nos.end() && it->first.first == produto; ++it)
        soma += it->second.Quantidade;
    return soma;
}

// The pointer leads into the map itself, so writing through it changes the list. It survives
// insertions and re-registration of the same pair, but not the clearing of the list.
template <class Lista> auto *Localiza(Lista &lista, int produto, int embalagem)
{
    const auto it = lista.Nos.find({produto, embalagem});
    return it == lista.Nos.end() ? nullptr : &it->second;
}

// The arithmetic is done by the database on the current value, so a change committed by another
// session is not overwritten by a figure read earlier. Both statements expect a positive quantity;
// the choice of statement carries the sign.
const QString SqlSomaReserva = QStringLiteral(
    "update est set estqtderes = estqtderes + cast(:0 as numeric) where estprocod = :1 and "
    "estempparcod = :2");
const QString SqlSubtraiReserva = QStringLiteral(
    "update est set estqtderes = estqtderes - cast(:0 as numeric) where estprocod = :1 and "
    "estempparcod = :2");

void AlteraReserva(const QString &sql, double quantidade, int produto, int empresa)
{
    ExecutaSQL(sql, VarArrayOf({Variant(quantidade), Variant(produto), Variant(empresa)}));
}

} // namespace

// The columns carry no table alias, so the query embedding this must expose them from a single est
// without ambiguity. The trailing space lets more SQL be appended directly.
QString ExprQtdeDisponivel()
{
    return QStringLiteral("((estqtde - estqtderes - estqtdebloq - estqtdepend - estqtdediverg)) ");
}

// Leaves estqtdepend out of the deduction. With 100 in stock, 20 reserved, 5 blocked, 10 pending
// and 1 divergent, this gives 74 where ExprQtdeDisponivel gives 64.
QString ExprQtdeDisponivelSemPendente()
{
    return QStringLiteral("((estqtde - estqtderes - estqtdebloq - estqtdediverg)) ");
}

// The same five statuses are written in StatusReservaEstoque and in SqlReservaPedidoPorProduto. A
// status added to one must go into all three, or listings, edited orders and batched saves would
// disagree about who holds stock.
QString ExprStatusReservaEstoque()
{
    return QStringLiteral(" ('AA','FN','MT','MP','AB') ");
}

bool StatusReservaEstoque(const QString &statusPedido)
{
    static const QStringList reservam = {QStringLiteral("AA"), QStringLiteral("AB"),
                                         QStringLiteral("MP"), QStringLiteral("MT"),
                                         QStringLiteral("FN")};
    return reservam.contains(statusPedido);
}

bool PedidoReservaEstoque(const QString &statusOperacao, const QString &statusPedido)
{
    return statusOperacao != QLatin1String("C") && StatusReservaEstoque(statusPedido);
}

// The figure is in packages of the given packaging, not base units. The stock row and the
// packaging row must both exist for the product in the session's company, since the inner join
// yields nothing otherwise.
double QtdeDisponivelItem(const QString &statusOperacao, const QString &tipoOperacao, int produto,
                          int embalagem)
{
    return RetornaValorSQL(
               QStringLiteral("select f_qtdedisp(estprocod,uvessegcod,uveestempparcod,:0,:1) "
                              "from est join uve on estempparcod = uveestempparcod and "
                              "estprocod=:2 and estempparcod=:3 and estprocod=uveestprocod and "
                              "uvessegcod=:4"),
               VarArrayOf({Variant(statusOperacao), Variant(tipoOperacao), Variant(produto),
                           Variant(Sessao.CodigoEmpresa), Variant(embalagem)}))
        .AsFloat();
}

// The quantity arrives in packages and is stored in base units: 3 packages with multiplier 12 are
// kept as 36.
void RegistraReservaItem(ListaReservaPV &lista, int produto, int embalagem, double quantidade,
                         double multiplicador)
{
    lista.Nos[{produto, embalagem}] =
        NoQuantidadePV{produto, embalagem, quantidade * multiplicador};
}

double RetornaReservaItem(const ListaReservaPV &lista, int produto, int embalagem)
{
    return Quantidade(lista, produto, embalagem);
}

double RetornaAtendimentoItem(const ListaAtendimentoPV &lista, int produto, int embalagem)
{
    return Quantidade(lista, produto, embalagem);
}

double SomaReservaProduto(const ListaReservaPV &lista, int produto)
{
    return SomaProduto(lista, produto);
}

double SomaAtendimentoProduto(const ListaAtendimentoPV &lista, int produto)
{
    return SomaProduto(lista, produto);
}

NoQuantidadePV *LocalizaReservaItem(ListaReservaPV &lista, int produto, int embalagem)
{
    return Localiza(lista, produto, embalagem);
}

NoQuantidadePV *LocalizaAtendimentoItem(ListaAtendimentoPV &lista, int produto, int embalagem)
{
    return Localiza(lista, produto, embalagem);
}

NoItemPV *LocalizaItemPV(ListaItensPV &lista, int produto, int embalagem)
{
    return Localiza(lista, produto, embalagem);
}

void RegistraItemPV(ListaItensPV &lista, int produto, int embalagem, double quantidade,
                    double valorUnitario)
{
    lista.Nos[{produto, embalagem}] = NoItemPV{produto, embalagem, quantidade, valorUnitario};
}

void LiberaListaReservaPV(ListaReservaPV &lista)
{
    lista.Nos.clear();
}

void LiberaListaAtendimentoPV(ListaAtendimentoPV &lista)
{
    lista.Nos.clear();
}

void LiberaListaItensPV(ListaItensPV &lista)
{
    lista.Nos.clear();
}

void CapturaReservaPV(ListaReservaPV &lista, TDataSource &pedido, TDataSource &itens,
                      const QString &statusOperacao)
{
    // Cleared before the status test, so an order that holds no stock ends with an empty list
    // instead of the previous order's nodes. Later steps read that emptiness as nothing held.
    LiberaListaReservaPV(lista);
    if (!PedidoReservaEstoque(statusOperacao,
                              DataSetDe(pedido).FieldByName(QStringLiteral("pvsta")).AsString()))
        return;
    // The served quantity pviqtdeate is captured, not the ordered pviqtde, because only what was
    // served is reserved. AtualizaReservaEstoquePV multiplies the same two columns, which makes
    // its differences comparable.
    PercorreRegistros(itens, [&](TDataSet &d) {
        RegistraReservaItem(lista, d.FieldByName(QStringLiteral("pviprocod")).AsInteger(),
                            d.FieldByName(QStringLiteral("pviuvessegcod")).AsInteger(),
                            d.FieldByName(QStringLiteral("pviqtdeate")).AsFloat(),
                            d.FieldByName(QStringLiteral("pviuvemult")).AsFloat());
    });
}

void CapturaItensPV(ListaItensPV &lista, TDataSource &itens)
{
    LiberaListaItensPV(lista);
    PercorreRegistros(itens, [&](TDataSet &d) {
        RegistraItemPV(lista, d.FieldByName(QStringLiteral("pviprocod")).AsInteger(),
                       d.FieldByName(QStringLiteral("pviuvessegcod")).AsInteger(),
                       d.FieldByName(QStringLiteral("pviqtde")).AsFloat(),
                       d.FieldByName(QStringLiteral("pvivv")).AsFloat());
    });
}

// Rows are served in product and packaging order, each one seeing what the earlier packagings
// took. Suppose nothing is reserved and 24 base units are free, which is 2 boxes of 12 or 24
// singles. An order for 1 box and 20 singles gets the box (12 units), then 24 - 12 = 12 singles. A
// different row order could share the stock differently.
void CalculaAtendimentoPV(const ListaReservaPV &reserva, ListaAtendimentoPV &atendimento,
                          int pedido, const QString &statusOperacao, const QString &tipoOperacao)
{
    LiberaListaAtendimentoPV(atendimento);
    const auto consulta = AbreConsultaSQL(
        QStringLiteral("select pviprocod, pviuvessegcod, pviuvemult, pviqtde, pvsta, "
                       "f_qtdedisp(uveestprocod,uvessegcod,uveestempparcod,:0,:1) as qtdedisp "
                       "from pv join pvi on pvipvempparcod = pvempparcod and pvipvcod = pvcod "
                       "join est on estprocod = pviprocod and estempparcod = pvipvempparcod "
                       "join uve on uveestprocod = pviprocod and uvessegcod = pviuvessegcod and "
                       "uveestempparcod = estempparcod "
                       "where pvcod = :2 and pvempparcod = :3 "
                       "order by pviprocod, pviuvessegcod"),
        VarArrayOf({Variant(statusOperacao), Variant(tipoOperacao), Variant(pedido),
                    Variant(Sessao.CodigoEmpresa)}));
    for (consulta->First(); !consulta->Eof(); consulta->Next()) {
        const int produto = consulta->FieldByName(QStringLiteral("pviprocod")).AsInteger();
        const int embalagem = consulta->FieldByName(QStringLiteral("pviuvessegcod")).AsInteger();
        const double multiplicador = consulta->FieldByName(QStringLiteral("pviuvemult")).AsFloat();
        const double pedida = consulta->FieldByName(QStringLiteral("pviqtde")).AsFloat();
        // A negative free figure is raised to 0 before the order's own reservation is added, so
        // the order keeps what it already holds: -3 free with 10 reserved gives 10, not 7. The
        // second max is needed because the other packagings may take more than is left.
        double disponivel =
            std::max(0.0, consulta->FieldByName(QStringLiteral("qtdedisp")).AsFloat());
        disponivel = std::max(
            0.0, CalculaDisponivelItemPV(
                     statusOperacao, consulta->FieldByName(QStringLiteral("pvsta")).AsString(),
                     reserva, atendimento, produto, embalagem, multiplicador, disponivel));
        disponivel = std::min(disponivel, pedida);
        AcumulaAtendimentoItem(atendimento, produto, embalagem, multiplicador, pedida, disponivel);
    }
}

double CalculaDisponivelItemPV(const QString &statusOperacao, const QString &statusPedido,
                               const ListaReservaPV &reserva, const ListaAtendimentoPV &atendimento,
                               int produto, int embalagem, double multiplicador, double disponivel)
{
    // A packaging without a multiplier counts in base units rather than dividing by zero.
    const double m = multiplicador > 0 ? multiplicador : 1.0;
    // The pair's own node is taken out of the sum, so recalculating a line does not count its
    // previous result against itself. The result is in base units and still has to be divided by
    // the multiplier.
    const double outrasEmbalagens = SomaAtendimentoProduto(atendimento, produto) -
                                    RetornaAtendimentoItem(atendimento, produto, embalagem);
    // The reservation of the whole product counts, not just this packaging's, because units held
    // in one packaging can serve another. With 5 packages free, multiplier 12, 24 units reserved
    // and 12 taken by other packagings, the line may have 5 + 2 - 1 = 6. The result can be
    // negative, and limiting it is left to the caller.
    if (PedidoReservaEstoque(statusOperacao, statusPedido))
        return disponivel + SomaReservaProduto(reserva, produto) / m - outrasEmbalagens / m;
    return disponivel - outrasEmbalagens / m;
}

// Ordered and available are both in packages and the node is stored in base units: 10 ordered, 4
// available and multiplier 6 store 24. There is no lower limit here, so the caller passes an
// available quantity of at least 0, as CalculaAtendimentoPV does.
void AcumulaAtendimentoItem(ListaAtendimentoPV &atendimento, int produto, int embalagem,
                            double multiplicador, double pedido, double disponivel)
{
    atendimento.Nos[{produto, embalagem}] =
        NoQuantidadePV{produto, embalagem, std::min(pedido, disponivel) * multiplicador};
}

// The node is kept with quantity 0 instead of being erased, so pointers from
// LocalizaAtendimentoItem stay valid and the product's sum simply loses this share.
void ZeraAtendimentoItem(ListaAtendimentoPV &atendimento, int produto, int embalagem)
{
    if (NoQuantidadePV *no = LocalizaAtendimentoItem(atendimento, produto, embalagem))
        no->Quantidade = 0;
}

void AtualizaReservaEstoquePV(const ListaReservaPV &reserva, TDataSource &pedido,
                              TDataSource &itens, const QString &statusOperacaoAntes,
                              const QString &statusOperacaoAtual, const QString &statusPedidoAntes)
{
    const QString c = QStringLiteral("C");
    // Under "C" an order holds nothing whatever its status, so there is nothing to release or to
    // add when both sides are "C".
    if (statusOperacaoAntes == c && statusOperacaoAtual == c)
        return;

    TDataSet &dadosPedido = DataSetDe(pedido);
    const int empresaPedido = dadosPedido.FieldByName(QStringLiteral("pvempparcod")).AsInteger();
    const QString statusPedidoNovo = dadosPedido.FieldByName(QStringLiteral("pvsta")).AsString();

    // What the item source holds now: (company, product, packaging, reservation in base units).
    struct ItemAtual
    {
        int Empresa;
        int Produto;
        int Embalagem;
        double Reserva;
    };
    // The items are copied first because every product must be known before the locks are taken,
    // and the locks must precede the first update.
    std::vector<ItemAtual> atuais;
    PercorreRegistros(itens, [&](TDataSet &d) {
        atuais.push_back({d.FieldByName(QStringLiteral("pvipvempparcod")).AsInteger(),
                          d.FieldByName(QStringLiteral("pviprocod")).AsInteger(),
                          d.FieldByName(QStringLiteral("pviuvessegcod")).AsInteger(),
                          d.FieldByName(QStringLiteral("pviqtdeate")).AsFloat() *
                              d.FieldByName(QStringLiteral("pviuvemult")).AsFloat()});
    });

    // Either change ends the order's hold on stock, for example a status going from "AA" to "FT".
    // The two flags below exclude this case, so a captured quantity is not released a second time
    // by the adjustment or by the removed items.
    const bool liberaTudo =
        (statusOperacaoAntes != c && statusOperacaoAtual == c) ||
        (StatusReservaEstoque(statusPedidoAntes) && !StatusReservaEstoque(statusPedidoNovo));
    // When the operation leaves "C", a list captured under it is empty, so each difference below
    // is the item's full quantity and the order starts to reserve from nothing.
    const bool ajusta = !liberaTudo && StatusReservaEstoque(statusPedidoNovo);
    const bool liberaRemovidos = !liberaTudo && statusOperacaoAntes != c;

    // The relative updates below run after the reservation locks of every product they touch,
    // the same locks the recompute (f_tratar_reserva) takes, in one transaction.
    std::map<int, std::set<int>> produtosPorEmpresa;
    // Captured nodes carry no company and are taken as the order's own, while item rows bring
    // theirs. Going through the captured list also locks products whose lines were removed and
    // which no longer appear among the current items.
    for (const auto &[chave, no] : reserva.Nos)
        if (no.Quantidade > 0)
            produtosPorEmpresa[empresaPedido].insert(chave.first);
    if (ajusta)
        for (const ItemAtual &item : atuais)
            produtosPorEmpresa[item.Empresa].insert(item.Produto);

    TEscopoTransacao transacao;
    // The map and the sets iterate in ascending order, so two saves sharing products ask for their
    // locks in the same sequence, which avoids each waiting for the other.
    for (const auto &[empresa, produtos] : produtosPorEmpresa)
        TravaEstoqueProdutos(empresa, std::vector<int>(produtos.begin(), produtos.end()));

    if (liberaTudo) {
        for (const auto &[chave, no] : reserva.Nos)
            if (no.Quantidade > 0)
                AlteraReserva(SqlSubtraiReserva, no.Quantidade, chave.first, empresaPedido);
        // This branch leaves the function early, so it has to confirm the transaction itself.
        transacao.Confirmar();
        return;
    }
    if (ajusta) {
        for (const ItemAtual &item : atuais) {
            // If 24 units were held and the line now serves 3 packages of 12, the difference is 12
            // and is added; at 1 package it is -12 and is subtracted. A pair that was not captured
            // reads as 0, so a new item reserves its full quantity.
            const double diferenca =
                item.Reserva - RetornaReservaItem(reserva, item.Produto, item.Embalagem);
            // Multiplying fractional quantities leaves tiny floating-point remainders; a
            // difference that rounds to 0 causes no update.
            if (ArredondaDuasCasas(diferenca) == 0)
                continue;
            if (diferenca > 0)
                AlteraReserva(SqlSomaReserva, diferenca, item.Produto, item.Empresa);
            else
                AlteraReserva(SqlSubtraiReserva, std::fabs(diferenca), item.Produto, item.Empresa);
        }
    }
    // Presence is judged by pair, not by product. If a line changes from (7,1) to (7,2), the
    // adjustment above adds the new packaging's units and this step releases the old ones, leaving
    // product 7 with only what it now holds.
    if (liberaRemovidos) {
        std::set<ChaveItemPV> presentes;
        for (const ItemAtual &item : atuais)
            presentes.insert({item.Produto, item.Embalagem});
        for (const auto &[chave, no] : reserva.Nos)
            if (!presentes.count(chave) && no.Quantidade > 0)
                AlteraReserva(SqlSubtraiReserva, no.Quantidade, chave.first, empresaPedido);
    }
    transacao.Confirmar();
}

void GravaItensExcluidosPV(const ListaItensPV &lista, TDataSource &pedido, TDataSource &itens)
{
    TDataSet &dadosPedido = DataSetDe(pedido);
    const int empresa = dadosPedido.FieldByName(QStringLiteral("pvempparcod")).AsInteger();
    const int codigo = dadosPedido.FieldByName(QStringLiteral("pvcod")).AsInteger();
    std::set<ChaveItemPV> presentes;
    PercorreRegistros(itens, [&](TDataSet &d) {
        presentes.insert({d.FieldByName(QStringLiteral("pviprocod")).AsInteger(),
                          d.FieldByName(QStringLiteral("pviuvessegcod")).AsInteger()});
    });
    // The pointers lead to nodes of the caller's list, which stays unchanged until the inserts are
    // done.
    std::vector<const NoItemPV *> removidos;
    for (const auto &[chave, no] : lista.Nos)
        if (!presentes.count(chave))
            removidos.push_back(&no);
    // With nothing removed, neither the server's clock is asked nor a transaction opened.
    if (removidos.empty())
        return;
    // Read once, so all lines removed by the same save carry one identical time.
    const QDateTime agora = DataHoraServidor();
    TEscopoTransacao transacao;
    for (const NoItemPV *no : removidos)
        ExecutaSQL(
            QStringLiteral("insert into pvix values (:0,:1,:2,:3,:4,:5,:6,:7)"),
            VarArrayOf({Variant(empresa), Variant(codigo), Variant(no->Produto),
                        Variant(no->Embalagem), Variant(no->Quantidade), Variant(no->ValorUnitario),
                        Variant(Sessao.CodigoUsuario), Variant(agora)}));
    transacao.Confirmar();
}

// Only queues the inserts; they run when the caller executes the batch, in the transaction the
// caller chose. In PostgreSQL now() is the transaction's start time, so all the rows share one
// timestamp without a separate query.
void AdicionaItensExcluidosPV(TCommandBatch &lote, const ListaItensPV &lista,
                              const std::set<ChaveItemPV> &presentes, int empresa, int pedido,
                              int usuario)
{
    for (const auto &[chave, no] : lista.Nos)
        if (!presentes.count(chave))
            lote.Add(QStringLiteral("insert into pvix values (:0,:1,:2,:3,:4,:5,:6,now())"),
                     VarArrayOf({empresa, pedido, no.Produto, no.Embalagem, no.Quantidade,
                                 no.ValorUnitario, usuario}));
}

void ConverteEmbalagemItensPV(const QString &condicaoJuncao)
{
    // The condition is pasted at the start of the join and followed by "and", so a condition
    // containing "or" must bring its own parentheses, or the company and served-quantity filters
    // would bind to its last part only. Placeholder :0 is already taken by the company.
    const auto consulta = AbreConsultaSQL(
        QStringLiteral("select pvipvcod, pvipvempparcod, pviseq, pviprocod, pviuvessegcod, "
                       "pviuveun, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivv, "
                       "pvivvate from pv join pvi on ") +
            condicaoJuncao +
            QStringLiteral(" and pvempparcod = :0 and pvvtatecar > 0 and pvipvcod = pvcod and "
                           "pvipvempparcod = pvempparcod and pviqtdeatecar > 0 "
                           "join uve on uveestprocod = pviprocod and uvessegcod = pviuvessegcod "
                           "and uveestempparcod = pvempparcod "
                           "join est on estprocod = pviprocod and estempparcod = pvempparcod "
                           "order by pvipvcod, pviprocod"),
        Variant(Sessao.CodigoEmpresa));
    TEscopoTransacao transacao;
    for (consulta->First(); !consulta->Eof(); consulta->Next()) {
        auto campo = [&](const char *nome) -> TField & {
            return consulta->FieldByName(QString::fromLatin1(nome));
        };
        const int produto = campo("pviprocod").AsInteger();
        const int empresa = campo("pvipvempparcod").AsInteger();
        const int destino =
            RetornaValorSQL(
                QStringLiteral("select uve_conv_ssegcod from uve where uveestprocod "
                               "=:0 and uvessegcod =:1 and uveestempparcod =:2"),
                VarArrayOf({Variant(produto), Variant(campo("pviuvessegcod").AsInteger()),
                            Variant(empresa)}))
                .AsInteger();
        // A packaging without a conversion target leaves the line as it was, including its
        // pvi_orig_ columns.
        if (destino <= 0)
            continue;
        const Variant nova = RetornaValorSQL(
            QStringLiteral("select uvessegcod,uveun,uvemult from uve where uveestprocod =:0 and "
                           "uvessegcod =:1 and uveestempparcod =:2"),
            VarArrayOf({Variant(produto), Variant(destino), Variant(empresa)}));
        const int novaEmbalagem = nova[0].AsInteger();
        const double n = nova[2].AsFloat();
        // The target must exist for the same product and company and have a positive multiplier,
        // since n is the divisor of the new quantities.
        if (novaEmbalagem <= 0 || n <= 0)
            continue;
        const double o = campo("pviuvemult").AsFloat();
        const double qtde = campo("pviqtde").AsFloat();
        const double qtdeAte = campo("pviqtdeate").AsFloat();
        const double qtdeAteCar = campo("pviqtdeatecar").AsFloat();
        const double vv = campo("pvivv").AsFloat();
        const double vvAte = campo("pvivvate").AsFloat();
        // Base units stay the same while the package changes: 24 packages of multiplier 1 become
        // 24 * 1 / 12 = 2 of multiplier 12. The three quantities are converted separately because
        // ordered, served and loaded amounts may differ.
        const double novaQtde = qtde * o / n;
        const double novaQtdeAte = qtdeAte * o / n;
        const double novaQtdeAteCar = qtdeAteCar * o / n;
        // The unit value is rebuilt from the line's total: 24 at 5.00 is 120, so 2 packages cost
        // 60.00 each. A quantity of 0 has no total to spread, so the old unit value is kept
        // instead of dividing by zero.
        const double novoVv = novaQtde != 0 ? qtde * vv / novaQtde : vv;
        const double novoVvAte = novaQtdeAte != 0 ? qtdeAte * vvAte / novaQtdeAte : vvAte;
        // Old and new figures go into one statement, and the old ones come from the row read
        // above, so pvi_orig_ receives the values from before the conversion.
        ExecutaSQL(
            QStringLiteral("update pvi set pvi_orig_uvessegcod = :0, pvi_orig_uveun = :1, "
                           "pvi_orig_uvemult = :2, pvi_orig_qtde = :3, pvi_orig_qtdeate = :4, "
                           "pvi_orig_qtdeatecar = :5, pvi_orig_vv = :6, pvi_orig_vvate = :7, "
                           "pviuvessegcod = :8, pviuveun = :9, pviuvemult = :10, pviqtde = :11, "
                           "pviqtdeate = :12, pviqtdeatecar = :13, pvivv = :14, pvivvate = :15 "
                           "where pvipvempparcod = :16 and pvipvcod = :17 and pviseq = :18"),
            VarArrayOf(
                {Variant(campo("pviuvessegcod").AsInteger()), Variant(campo("pviuveun").AsString()),
                 Variant(o), Variant(qtde), Variant(qtdeAte), Variant(qtdeAteCar), Variant(vv),
                 Variant(vvAte), Variant(novaEmbalagem), Variant(nova[1].AsString()), Variant(n),
                 Variant(novaQtde), Variant(novaQtdeAte), Variant(novaQtdeAteCar), Variant(novoVv),
                 Variant(novoVvAte), Variant(empresa), Variant(campo("pvipvcod").AsInteger()),
                 Variant(campo("pviseq").AsInteger())}));
    }
    transacao.Confirmar();
}

namespace {

// What the lines of one order hold, by product (f_tratar_reserva's rule): an order being typed
// holds what its lines held when its typing began (pviqtderes), unless deleted or billed; any
// other order its attended quantity while its status reserves and its operation's status is not
// "C"; in stock units. Rows (procod, qtde); :0 company, :1 order.
const QString SqlReservaPedidoPorProduto = QStringLiteral(
    "select i.pviprocod as procod, sum(case when p.pvsit = 'DIGITANDO' then case when "
    "coalesce(p.pvsta,'') not in ('EX','FT') then coalesce(i.pviqtderes,0) else 0 end when "
    "p.pvsta in ('AA','AB','MP','MT','FN') and coalesce(o.opnfsta,'') <> 'C' then "
    "coalesce(i.pviqtdeate,0) else 0 end * coalesce(i.pviuvemult,1)) as qtde from pvi i join pv "
    "p on p.pvempparcod = i.pvipvempparcod and p.pvcod = i.pvipvcod left join opnf o on "
    "o.opnfcod = p.pvopnfcod where i.pvipvempparcod = :0 and i.pvipvcod = :1 group by "
    "i.pviprocod");

// The share kept by the guard, for the rest of the transaction.
const QString NomeGuardaReservaPedido = QStringLiteral("orvalek.reserva_pedido");

// The change of the order's share by product since the guard: rows (procod, qtde) of d. A
// missing guard fails (an empty setting is no JSON), never counts the whole share again.
QString SqlDiferencaReservaPedido()
{
    // Each JSON pair is read by position, product first and quantity second. The full join keeps
    // products found on one side only: a guard of [[7,24],[8,6]] against current shares of 36 for
    // 7 and 12 for 9 gives +12 for 7, -6 for 8 and +12 for 9. The text ends after the with list,
    // so the caller must append the main statement; :0 and :1 are already the company and the
    // order.
    return QStringLiteral("with a as (select cast(x->>0 as integer) as procod, cast(x->>1 as "
                          "float8) as qtde from json_array_elements(cast(current_setting('") +
           NomeGuardaReservaPedido + QStringLiteral("') as json)) x), n as (") +
           SqlReservaPedidoPorProduto +
           QStringLiteral("), d as (select coalesce(n.procod, a.procod) as procod, "
                          "coalesce(n.qtde,0) - coalesce(a.qtde,0) as qtde from a full join n on "
                          "n.procod = a.procod) ");
}

} // namespace

int AdicionaGuardaReservaPedido(TCommandBatch &lote, int empresa, int pedido)
{
    // json_agg over no rows gives null, so an order holding nothing is stored as '[]', a valid
    // empty array that the adjustment can read. The final true limits the setting to the current
    // transaction, so it is gone if the guard and the adjustment are committed separately.
    return lote.Add(QStringLiteral("select set_config('") + NomeGuardaReservaPedido +
                        QStringLiteral("', cast(coalesce((select json_agg(json_build_array(procod, "
                                       "qtde)) from (") +
                        SqlReservaPedidoPorProduto +
                        QStringLiteral(") r where qtde <> 0), '[]') as text), true)"),
                    VarArrayOf({empresa, pedido}));
}

void AdicionaAjusteReservaPedido(TCommandBatch &lote, int empresa, int pedido, bool travaEstoque)
{
    const Variant chave = VarArrayOf({empresa, pedido});
    // Locks just the rows the update below will change, found with the same difference query.
    // Ordering by product makes concurrent saves wait for one another in sequence instead of
    // deadlocking.
    if (travaEstoque)
        lote.Add(SqlDiferencaReservaPedido() +
                     QStringLiteral("select 1 from est e join d on d.procod = e.estprocod where "
                                    "e.estempparcod = :0 and d.qtde <> 0 order by e.estprocod for "
                                    "update of e"),
                 chave);
    // A null estqtderes counts as 0, since adding to null would leave it null. Only existing stock
    // rows are moved: a product without an est row in the company is not matched, and none is
    // created.
    lote.Add(SqlDiferencaReservaPedido() +
                 QStringLiteral("update est e set estqtderes = coalesce(e.estqtderes,0) + d.qtde "
                                "from d where e.estempparcod = :0 and e.estprocod = d.procod and "
                                "d.qtde <> 0"),
             chave);
    // Spent: an adjustment without a guard of its own fails.
    lote.Add(QStringLiteral("select set_config('") + NomeGuardaReservaPedido +
             QStringLiteral("', '', true)"));
}
