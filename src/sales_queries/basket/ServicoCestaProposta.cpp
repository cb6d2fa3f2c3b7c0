/*
 * Carries a basket proposal from approval to production. AprovarProposta and Produzir each open a
 * transaction, lock the proposal's row and check its status before anything else; the other
 * routines rely on a transaction that is already open. Registering the basket must come before the
 * production order, because the order reads the basket's code from the proposal's header, where a
 * newly registered basket has just been written. Quantities are rounded once, when the items are
 * read, so composition, price, stock check and order all use the same whole numbers.
 */
#include "sales_queries/basket/ServicoCestaProposta.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTransactionScope.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "products/ProdutoCesta.h"
#include "sales/ParecerDesconto.h"
#include "sales/TravaEstoque.h"
#include "shell/Login.h"

#include <algorithm>
#include <cmath>
#include <vector>

const QString TServicoCestaProposta::MensagemJaEnviada =
    QStringLiteral("Proposta já enviada para produção!");

namespace {

// One item of the proposal as saved, with its whole quantity and weights (quantity × multiple
// × the main packaging's unit weight, to 2 decimals).
struct TItemPropostaCesta
{
    int Produto = 0;
    QString Descricao;
    double Qtde = 0; // whole
    // Kept as Variant so that a NULL in the proposal reaches the order's items as NULL and not as
    // 0.
    Variant Valor, PercDesc, ValorVenda;
    double PesoLiq = 0, PesoBruto = 0;
};

struct TCabecalhoPropostaCesta
{
    QString Descricao, CadPro, Status;
    int Cesta = 0, Livro = 0;
};

TCabecalhoPropostaCesta LeCabecalhoPropostaCesta(int proposta)
{
    // The values are taken by position, so the indexes below must follow the column order of this
    // select.
    const Variant v = RetornaValorSQL(
        QStringLiteral("select cbpropdes, cbpropcadpro, cbpropsta, cbpropcbprocod, cbproplpcod "
                       "from cbprop where cbpropcod = :0"),
        proposta);
    TCabecalhoPropostaCesta c;
    c.Descricao = v[0].AsString();
    c.CadPro = v[1].AsString();
    c.Status = v[2].AsString();
    c.Cesta = v[3].AsInteger();
    c.Livro = v[4].AsInteger();
    return c;
}

std::vector<TItemPropostaCesta> LeItensPropostaCesta(int proposta)
{
    // The left join keeps an item that has no 'P' packaging, with both weights at 0.0. The weights
    // use the quantity as stored, before rounding: 3 × multiple 12 × 0.5 gives 18.00. The product
    // code in the ordering settles equal descriptions.
    auto q = AbreConsultaSQL(
        QStringLiteral(
            "select cbpropiprocod, prodes, cbpropiqtde, cbpropivl, cbpropipercdesc, cbpropivlven, "
            "coalesce(round(cast(cbpropiqtde*uvemult*uvepesoliq as numeric),2),0.0) as pesoliq, "
            "coalesce(round(cast(cbpropiqtde*uvemult*uvepesobruto as numeric),2),0.0) as "
            "pesobruto from cbpropi join pro on cbpropiprocod = procod left join uve on procod = "
            "uveprocod and uvetipo = 'P' where cbpropicbpropcod = :0 order by prodes, "
            "cbpropiprocod"),
        proposta);
    std::vector<TItemPropostaCesta> itens;
    for (; !q->Eof(); q->Next()) {
        TItemPropostaCesta i;
        i.Produto = q->FieldByName(QStringLiteral("cbpropiprocod")).AsInteger();
        i.Descricao = q->FieldByName(QStringLiteral("prodes")).AsString();
        i.Qtde = TServicoCestaProposta::QtdeInteira(
            q->FieldByName(QStringLiteral("cbpropiqtde")).AsFloat());
        i.Valor = q->FieldByName(QStringLiteral("cbpropivl")).Value();
        i.PercDesc = q->FieldByName(QStringLiteral("cbpropipercdesc")).Value();
        i.ValorVenda = q->FieldByName(QStringLiteral("cbpropivlven")).Value();
        i.PesoLiq = q->FieldByName(QStringLiteral("pesoliq")).AsFloat();
        i.PesoBruto = q->FieldByName(QStringLiteral("pesobruto")).AsFloat();
        itens.push_back(i);
    }
    return itens;
}

// The composition rows of the basket and the items' value at their list prices.
double GravaComposicaoCesta(int cesta, const std::vector<TItemPropostaCesta> &itens)
{
    // Inserts only, so a basket that already has a composition must be emptied first. A NULL price
    // adds nothing to the sum; 2 at 10.50 and 3 at 4.00 give 33.00, which the callers store as the
    // basket's sale price.
    double valor = 0;
    for (const TItemPropostaCesta &i : itens) {
        ExecutaSQL(
            QStringLiteral("insert into cbi (cbicbprocod,cbiitemprocod,cbiqtde) values (:0,:1,:2)"),
            VarArrayOf({Variant(cesta), Variant(i.Produto), Variant(i.Qtde)}));
        valor += (i.Valor.IsNull() ? 0.0 : i.Valor.AsFloat()) * i.Qtde;
    }
    return valor;
}

std::vector<int> ProdutosItensCesta(const std::vector<TItemPropostaCesta> &itens)
{
    std::vector<int> produtos;
    for (const TItemPropostaCesta &i : itens)
        produtos.push_back(i.Produto);
    // The items arrive in description order. Sorting by code makes concurrent transactions lock
    // shared stock rows in the same sequence, which keeps them from blocking each other in a
    // circle.
    std::sort(produtos.begin(), produtos.end());
    return produtos;
}

} // namespace

double TServicoCestaProposta::QtdeInteira(double qtde)
{
    return std::nearbyint(qtde); // the default rounding mode: to nearest, halves to even
}

int TServicoCestaProposta::RegistrarCesta(int proposta, int empresa, TOpcoes opcoes)
{
    // `empresa` matters only when a product is registered; replacing a reference basket does not
    // use it.
    if (LeCabecalhoPropostaCesta(proposta).CadPro == QLatin1String("C"))
        return CadastrarCesta(proposta, empresa, opcoes);
    return AtualizarCestaReferencia(proposta, opcoes);
}

int TServicoCestaProposta::CadastrarCesta(int proposta, int empresa, TOpcoes opcoes)
{
    const TCabecalhoPropostaCesta cab = LeCabecalhoPropostaCesta(proposta);
    const TConfiguracaoCesta conf(empresa);
    // The product comes first because the composition, the price row and the proposal all need its
    // code. The packaging's volume follows the same option as the weights.
    const int cesta =
        CriaProdutoCesta(conf, empresa, cab.Descricao,
                         TEmbalagemCesta{opcoes.PesosDaProposta ? 1.0 : 0.0, false, false});
    const std::vector<TItemPropostaCesta> itens = LeItensPropostaCesta(proposta);
    const double valor = GravaComposicaoCesta(cesta, itens);
    // The book comes from the proposal, the two sale prices from the composition's sum, and the
    // remaining columns from the company's basket configuration.
    ExecutaSQL(QStringLiteral("insert into preco (precolpcod,precoprocod,precodisp,precoperccom,"
                              "precomargideal,precovlvendafuturo,precovlvendaatual,precodesc,"
                              "precoaum) values (:0,:1,:2,:3,:4,:5,:6,:7,:8)"),
               VarArrayOf({Variant(cab.Livro), Variant(cesta), conf.Valor("contcbprecodisp"),
                           conf.Valor("contcbprecoperccom"), conf.Valor("contcbprecomargideal"),
                           Variant(valor), Variant(valor), conf.Valor("contcbprecodesc"),
                           conf.Valor("contcbprecoaum")}));
    // GerarOrdemProducao reads the header again and takes the basket from this column, so the link
    // must be in place before an order is generated.
    ExecutaSQL(QStringLiteral("update cbprop set cbpropcbprocod = :0 where cbpropcod = :1"),
               VarArrayOf({Variant(cesta), Variant(proposta)}));
    // Adds up item weights that are already rounded to 2 decimals. This is an update, so it relies
    // on the basket's 'P' packaging row being there already.
    if (opcoes.PesosDaProposta) {
        double liquido = 0, bruto = 0;
        for (const TItemPropostaCesta &i : itens) {
            liquido += i.PesoLiq;
            bruto += i.PesoBruto;
        }
        ExecutaSQL(QStringLiteral("update uve_base set uvepesoliq=:0, uvepesobruto=:1 where "
                                  "uveprocod=:2 and uvetipo='P' "),
                   VarArrayOf({Variant(liquido), Variant(bruto), Variant(cesta)}));
    }
    return cesta;
}

int TServicoCestaProposta::AtualizarCestaReferencia(int proposta, TOpcoes opcoes)
{
    const TCabecalhoPropostaCesta cab = LeCabecalhoPropostaCesta(proposta);
    // Checked before the delete below, so a proposal without a basket changes nothing.
    if (cab.Cesta <= 0)
        throw Exception(QStringLiteral("Informe a cesta de referência!"));
    // The old rows go first; otherwise the new items would be added to the former composition.
    ExecutaSQL(QStringLiteral("delete from cbi where cbicbprocod=:0"), cab.Cesta);
    const double valor = GravaComposicaoCesta(cab.Cesta, LeItensPropostaCesta(proposta));
    // The weights are summed from the composition rows just inserted, so this has to follow
    // GravaComposicaoCesta. They use whole quantities: 2 × multiple 12 × 0.5 adds 12. An item
    // without 'P' packaging counts with weight 0. The single bound code serves every :0 in the
    // statement.
    if (opcoes.PesosDaProposta)
        ExecutaSQL(QStringLiteral(
                       "update uve_base set uvepesobruto = coalesce((select sum(c.cbiqtde * "
                       "coalesce(i.uvemult, 1) * coalesce(i.uvepesobruto, 0)) from cbi c left join "
                       "uve_base i on i.uveprocod = c.cbiitemprocod and i.uvetipo = 'P' where "
                       "c.cbicbprocod = :0), 0), uvepesoliq = coalesce((select sum(c.cbiqtde * "
                       "coalesce(i.uvemult, 1) * coalesce(i.uvepesoliq, 0)) from cbi c left join "
                       "uve_base i on i.uveprocod = c.cbiitemprocod and i.uvetipo = 'P' where "
                       "c.cbicbprocod = :0), 0) where uveprocod = :0"),
                   cab.Cesta);
    // Only an existing price row of this book and basket is changed; none is created.
    ExecutaSQL(
        QStringLiteral("update preco set precovlvendafuturo=:0,precovlvendaatual=:1 where "
                       "precolpcod=:2 and precoprocod=:3"),
        VarArrayOf({Variant(valor), Variant(valor), Variant(cab.Livro), Variant(cab.Cesta)}));
    return cab.Cesta;
}

int TServicoCestaProposta::GerarOrdemProducao(int proposta, int empresa, double quantidade)
{
    const TCabecalhoPropostaCesta cab = LeCabecalhoPropostaCesta(proposta);
    // The basket must already be named in the header, either as a reference or by CadastrarCesta.
    if (cab.Cesta <= 0)
        throw Exception(QStringLiteral("Informe a cesta de referência!"));
    const std::vector<TItemPropostaCesta> itens = LeItensPropostaCesta(proposta);
    // The code is drawn before the inserts because the order, its basket line and its items all
    // carry it. A rollback does not return the number to the sequence, so gaps can appear.
    const Variant ordem = RetornaValorSQL(QStringLiteral("Select nextval('op_opcod_seq')"));
    ExecutaSQL(QStringLiteral("insert into op (opcod, opempparcod, opcadusuparcod, opcadhorario, "
                              "opacao, opsta, opobs, opcbpropcod) values (:0, :1, :2, :3, :4, "
                              "'AA', :5, :6)"),
               VarArrayOf({ordem, Variant(empresa), RetornaFuncionarioUsuario(),
                           Variant(DataHoraServidor()),
                           Variant(QStringLiteral("INSERT - AUTOMATICO POR APROVACAO DA PROPOSTA")),
                           Variant(QStringLiteral("LANCADO AUTOMATICAMENTE")), Variant(proposta)}));
    // The number of baskets is stored only on this line. The item rows below hold the quantity of
    // one basket: 5 baskets with 2 of an item are stored as 5 here and 2 there, not 10.
    ExecutaSQL(QStringLiteral("insert into opi (opiopcod, opiprocod, opiqtde) values (:0, :1, :2)"),
               VarArrayOf({ordem, Variant(cab.Cesta), Variant(quantidade)}));
    for (const TItemPropostaCesta &i : itens)
        ExecutaSQL(QStringLiteral("insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, "
                                  "opimpqtde, opimpvl, opimppercdesc, opimpvlven) values (:0, :1, "
                                  ":2, :3, :4, :5, :6)"),
                   VarArrayOf({ordem, Variant(cab.Cesta), Variant(i.Produto), Variant(i.Qtde),
                               i.Valor, i.PercDesc, i.ValorVenda}));
    // The open order holds its items: their reservation recounted under their stock locks.
    const std::vector<int> produtos = ProdutosItensCesta(itens);
    // The order's rows are inserted before the recount so that it can take them into account. When
    // called from Produzir, the same transaction has already locked these products.
    TravaEstoqueProdutos(empresa, produtos);
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0, cast(:1 as integer[]))"),
               VarArrayOf({Variant(empresa), Variant(ListaInteirosSQL(produtos))}));
    return ordem.AsInteger();
}

TServicoCestaProposta::TResultadoProducao TServicoCestaProposta::Produzir(int proposta, int empresa,
                                                                          int quantidade)
{
    TResultadoProducao r;
    TTransactionScope transacao(dbvux(), TTransactionScope::tmNew);
    // Locking the proposal first puts simultaneous requests in a queue: the second waits here and
    // then meets the first one's order in the check below.
    const Variant status = RetornaValorSQL(
        QStringLiteral("select cbpropsta from cbprop where cbpropcod = :0 for update"), proposta);
    if (status.AsString() != QLatin1String("A")) {
        r.Recusa = QStringLiteral("Proposta ainda não foi aprovada.");
        return r;
    }
    // An order with status 'EX' does not count, so a proposal whose orders all have that status
    // can be produced again.
    if (ExisteRegistroSQL(
            QStringLiteral("select opcbpropcod from op where opcbpropcod=:0 and opsta <> 'EX' "),
            proposta)) {
        r.Recusa = MensagemJaEnviada;
        return r;
    }
    const std::vector<TItemPropostaCesta> itens = LeItensPropostaCesta(proposta);
    // The locks come before the stock is read, so the figures compared below still hold when the
    // order is written.
    TravaEstoqueProdutos(empresa, ProdutosItensCesta(itens));
    // The loop goes through all items instead of stopping at the first shortage, so the user gets
    // the complete list at once.
    for (const TItemPropostaCesta &i : itens) {
        const double disponivel =
            RetornaValorSQL(
                QStringLiteral("select trunc((estqtde-estqtderes-estqtdebloq-estqtdepend-"
                               "estqtdediverg)/uvemult) as estqtdedisp from pro join est on "
                               "procod=estprocod and estempparcod=:0 join uve on procod=uveprocod "
                               "and uvedispven='S' and uvetipo='P' where procod=:1"),
                VarArrayOf({Variant(empresa), Variant(i.Produto)}))
                .AsFloat();
        const double necessario = i.Qtde * quantidade;
        // Both sides are in packagings. With 130 free units and a multiple of 12, 10 are
        // available; at 2 per basket, 5 baskets need 10 and pass, while 6 need 12 and are
        // reported.
        if (necessario > disponivel)
            r.Critica +=
                QStringLiteral("** Produto (") + QString::number(i.Produto) + QStringLiteral(") ") +
                i.Descricao + QStringLiteral(" com estoque insuficiente.\r\n[Qt.Ven: ") +
                FormatFloat(QStringLiteral("0"), necessario) + QStringLiteral(", Qt.Estoque: ") +
                FormatFloat(QStringLiteral("0"), disponivel) + QStringLiteral("]\r\n");
    }
    // Leaves without Commit and before the first insert; Ordem stays 0.
    if (!r.Critica.isEmpty())
        return r;
    // Raises when the proposal names no basket, in which case Commit is not reached.
    r.Ordem = GerarOrdemProducao(proposta, empresa, quantidade);
    transacao.Commit();
    return r;
}

void TServicoCestaProposta::AprovarProposta(int proposta, int empresa, int produzir,
                                            const QString &acao)
{
    TTransactionScope transacao(dbvux(), TTransactionScope::tmNew);
    // The lock makes a second approval of the same proposal wait; it then finds a status other
    // than 'P' and raises, so the basket is not registered twice.
    const Variant status = RetornaValorSQL(
        QStringLiteral("select cbpropsta from cbprop where cbpropcod = :0 for update"), proposta);
    if (status.AsString() != QLatin1String("P"))
        throw Exception(QStringLiteral("Proposta já aprovada ou excluída por outro usuário."));
    ExecutaSQL(QStringLiteral("update cbprop set cbpropaltusuparcod = :0, cbpropalthorario = :1, "
                              "cbpropacao = :2, cbpropsta = 'A' where cbpropcod = :3"),
               VarArrayOf({RetornaFuncionarioUsuario(), Variant(DataHoraServidor()), Variant(acao),
                           Variant(proposta)}));
    TOpcoes opcoes;
    // Gives a new basket volume 0 and skips the weight updates in both registration paths.
    opcoes.PesosDaProposta = false;
    // Must precede the order, which needs the basket's code in the header and raises without it.
    RegistrarCesta(proposta, empresa, opcoes);
    // Zero or less approves without an order. Stock is not compared here as it is in Produzir; the
    // order is written whatever the available quantity.
    if (produzir > 0)
        GerarOrdemProducao(proposta, empresa, produzir);
    // Status, basket and order become permanent together; an exception in any step above skips
    // this.
    transacao.Commit();
}
