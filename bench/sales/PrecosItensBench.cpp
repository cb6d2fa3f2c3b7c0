// The prices of 50 order items for one client on the channel price tables, on the product
// generator's 50,000 products with the order benchmarks' selling setting (GeradorProdutos,
// PreparaVendas: three packagings per product, plans of columns 1 and 3, a general 3 % promotion
// and a 10 % promotion of every 50th product), side by side in one run:
//   - the list form of the item price (RetornaPrecosItensTabela, channel "TL", plan 2 of column
//     3, promotions applied) against one bare statement computing the same 50 prices straight
//     from preco, uve_base, plpg and the promotion rows, through libpq;
//   - the repricing of a 50-line order (RecalculaPrecosItensPV, channel "BL", plan 2, no
//     promotion) against the bare statement of the same column prices;
//   - the repricing's reads alone (RetornaPrecosPlanoCliente), without the dataset writes;
//   - the plan of a single item's lookup, which must reach the indexes of preco and uve_base.
// Both sides give the same prices (checked before timing). A GoogleTest program (never
// registered with ctest); the server is the one libpq finds through the environment, the
// database $ORVALEK_BENCH_DB (default "orvalek_bench_precos_itens") is dropped and recreated:
//     scripts/pg-local run build-rel/bench/sales/sales_precos_itens_bench
// ORVALEK_BENCH_ROUNDS sets the rounds (default 201).

#include "../common/ConexaoNua.h"
#include "GeradorProdutos.h"
#include "MedidasBench.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "products/PrecoTabelaCanal.h"
#include "products/RegistroProdutos.h"
#include "sales/RecalculoPrecosPV.h"
#include "sales/RegistroVendas.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int Produtos = 50000;
constexpr int Itens = 50;
constexpr int Cliente = 20;
constexpr int Vendedor = 10;
constexpr int Plano = 2; // price column 3, factor 1.035
constexpr int Coluna = 3;

QByteArray Banco()
{
    return NomeBancoBench("orvalek_bench_precos_itens");
}

// 50 lines spread over the products and their three packagings (uvecod = procod, N + procod,
// 2N + procod); every fifth product is one of the 10 % promotion (procod % 50 = 0).
std::vector<TItemPrecoTabela> Linhas()
{
    std::vector<TItemPrecoTabela> itens;
    for (int i = 0; i < Itens; ++i) {
        const int produto = i % 5 == 0 ? 50 * (1 + (i * 37) % 999) : 1 + (i * 7919) % Produtos;
        itens.push_back({produto, produto + (i % 3) * Produtos});
    }
    return itens;
}

std::string Lista(const std::vector<TItemPrecoTabela> &itens, bool produto)
{
    QStringList l;
    for (const TItemPrecoTabela &i : itens)
        l << QString::number(produto ? i.Produto : i.Embalagem);
    return (QStringLiteral("{") + l.join(u',') + u'}').toStdString();
}

// The bare statements: the lines unnested with their order, the book's row, the packaging, the
// column's factor (its first principal plan) and, with promotions, the promotion that applies
// (valid today, active, conditions of company, book, client, plan and seller; the product's own
// item before a general one, then the newest start, then the highest code). Parameters: the
// products and the packagings as integer arrays.
const char *const SQLNuaColuna =
    "select round(round(pc.precovlvendaatual * u.uvemult::numeric * (1 + "
    "coalesce(u.uvepercdifpreco, 0)::numeric / 100), 4) * coalesce((select case when "
    "f.plpgpercfin > 0 then f.plpgpercfin else 1 end from plpg f where f.plpgtipo = 'P' and "
    "f.plpgcol = 3 order by f.plpgcod limit 1), 1)::numeric, 4) as preco "
    "from unnest($1::integer[], $2::integer[]) with ordinality i(procod, uvecod, ord) "
    "left join preco pc on pc.precolpcod = 1 and pc.precoprocod = i.procod and pc.precodisp = 'S' "
    "left join uve_base u on u.uvecod = i.uvecod and u.uveprocod = i.procod and u.uvedispven = 'S' "
    "order by i.ord";

const char *const SQLNuaPromocao =
    "select case when pr.promcod is null then round(round(pc.precovlvendaatual * "
    "u.uvemult::numeric * (1 + coalesce(u.uvepercdifpreco, 0)::numeric / 100), 4) * "
    "coalesce((select case when f.plpgpercfin > 0 then f.plpgpercfin else 1 end from plpg f "
    "where f.plpgtipo = 'P' and f.plpgcol = 3 order by f.plpgcod limit 1), 1)::numeric, 4) "
    "when pr.fixa then pr.valor "
    "else (1 - pr.valor / 100) * pc.precovlvendaatual * u.uvemult::numeric * (1 + "
    "coalesce(u.uvepercdifvv, 0)::numeric / 100) end as preco "
    "from unnest($1::integer[], $2::integer[]) with ordinality i(procod, uvecod, ord) "
    "left join preco pc on pc.precolpcod = 1 and pc.precoprocod = i.procod and pc.precodisp = 'S' "
    "left join uve_base u on u.uvecod = i.uvecod and u.uveprocod = i.procod and u.uvedispven = 'S' "
    "left join lateral (select p.promcod, p.promtipovalor = 'F' as fixa, "
    "  case when p.promtipo = 'P' then pi.promivalor else p.promvalor end::numeric as valor "
    "  from promocao p left join promocaoi pi on p.promtipo = 'P' and pi.promipromcod = "
    "  p.promcod and pi.promiprocod = i.procod "
    "  where p.promsta = 'A' and current_date between p.promdtini and p.promdtfim "
    "  and coalesce(p.prompvcod, 0) = 0 and coalesce(p.promempparcod, 1) in (0, 1) "
    "  and coalesce(p.promlivrocod, 1) in (0, 1) and coalesce(p.promcliparcod, 20) in (0, 20) "
    "  and coalesce(p.promplpgcod, 2) in (0, 2) and coalesce(p.promrcaparcod, 10) in (0, 10) "
    "  and ((p.promtipo = 'P' and pi.promivalor > 0) or (p.promtipo = 'G' and p.promvalor > 0 "
    "  and coalesce(p.promprocod, 0) in (0, i.procod))) "
    "  order by case when p.promtipo = 'P' or coalesce(p.promprocod, 0) > 0 then 1 else 3 end, "
    "  p.promdtini desc, p.promcod desc limit 1) pr on pc.precoprocod is not null "
    "order by i.ord";

class Nua
{
public:
    explicit Nua(PGconn *conn) : conn_(conn) {}

    // Runs a statement prepared once (as the data layer prepares its statements) and reads its
    // prices.
    std::vector<double> Precos(const char *nome, const char *sql,
                               const std::vector<TItemPrecoTabela> &itens)
    {
        if (!preparadas_.contains(QByteArray(nome))) {
            PGresult *p = PQprepare(conn_, nome, sql, 2, nullptr);
            const bool ok = PQresultStatus(p) == PGRES_COMMAND_OK;
            const std::string erro = PQresultErrorMessage(p);
            PQclear(p);
            if (!ok)
                throw std::runtime_error(erro);
            preparadas_ << QByteArray(nome);
        }
        const std::string produtos = Lista(itens, true);
        const std::string embalagens = Lista(itens, false);
        const char *valores[] = {produtos.c_str(), embalagens.c_str()};
        PGresult *r = PQexecPrepared(conn_, nome, 2, valores, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            const std::string erro = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(erro);
        }
        std::vector<double> precos;
        for (int i = 0; i < PQntuples(r); ++i)
            precos.push_back(PQgetisnull(r, i, 0) ? 0.0 : std::atof(PQgetvalue(r, i, 0)));
        PQclear(r);
        return precos;
    }

private:
    PGconn *conn_;
    QList<QByteArray> preparadas_;
};

void PreparaBanco()
{
    PGconn *conn = CriaBancoBench(Banco());
    TTamanhoProdutos tamanho;
    tamanho.Produtos = Produtos;
    GeraProdutos(conn, tamanho);
    PreparaVendas(conn, tamanho);
    // The packagings' own difference for promotions, so that the rule's every term counts.
    ExecutaBench(conn, "update uve_base set uvepercdifvv = 1.5 where uvemult = 6");
    ExecutaBench(conn, "analyze");
    PQfinish(conn);
}

// The order's lines as the counter screens hold them.
void MontaPedido(TMemTable &linhas, const std::vector<TItemPrecoTabela> &itens)
{
    linhas.AddField(QStringLiteral("pviprocod"), ftInteger);
    linhas.AddField(QStringLiteral("pviuvessegcod"), ftInteger);
    linhas.AddField(QStringLiteral("pvivv"), ftFloat);
    linhas.Open();
    for (const TItemPrecoTabela &i : itens) {
        linhas.Append();
        linhas.FieldByName(QStringLiteral("pviprocod")).SetAsInteger(i.Produto);
        linhas.FieldByName(QStringLiteral("pviuvessegcod")).SetAsInteger(i.Embalagem);
        linhas.FieldByName(QStringLiteral("pvivv")).SetAsFloat(0);
        linhas.Post();
    }
}

std::vector<double> PrecosPedido(TMemTable &linhas)
{
    std::vector<double> v;
    for (linhas.First(); !linhas.Eof(); linhas.Next())
        v.push_back(linhas.FieldByName(QStringLiteral("pvivv")).AsFloat());
    return v;
}

void ConfereIguais(const char *nome, const std::vector<double> &a, const std::vector<double> &b)
{
    ASSERT_EQ(a.size(), b.size()) << nome;
    int comPreco = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i], b[i], 1e-6) << nome << " line " << i + 1;
        comPreco += a[i] > 0;
    }
    EXPECT_EQ(comPreco, int(a.size())) << nome << ": every line has a price";
}

double Cronometra(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

TEST(PrecosItensBench, ListaEPedidoContraSQLNua)
{
    PreparaBanco();
    dbvux().SetConnectionString("dbname=" + Banco());
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    RegistrarParesColunasProdutos();
    RegistrarParesColunasVendas();
    DefineEmpresaSessao(1);
    ExecutaSQL(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));

    PGconn *conn = ConectaNua(("dbname=" + Banco()).constData());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    Nua nua(conn);

    const std::vector<TItemPrecoTabela> itens = Linhas();
    const auto lista = [&] {
        return RetornaPrecosItensTabela(QStringLiteral("TL"), Cliente, LivroBase, Coluna, Plano,
                                        Vendedor, true, itens);
    };
    TMemTable pedido;
    MontaPedido(pedido, itens);
    TDataSource fonte;
    fonte.SetDataSet(&pedido);
    const auto repreco = [&] {
        RecalculaPrecosItensPV(&fonte, Cliente, Plano, QStringLiteral("BL"));
    };

    // The same prices on both sides; some lines under each promotion.
    ConfereIguais("list form", lista(), nua.Precos("nua_promocao", SQLNuaPromocao, itens));
    repreco();
    ConfereIguais("repricing", PrecosPedido(pedido), nua.Precos("nua_coluna", SQLNuaColuna, itens));
    int promovidos = 0;
    const std::vector<double> comPromocao = lista();
    const std::vector<double> colunas = nua.Precos("nua_coluna", SQLNuaColuna, itens);
    for (int i = 0; i < Itens; ++i)
        promovidos += std::abs(comPromocao[i] - colunas[i]) > 1e-6;
    EXPECT_EQ(promovidos, Itens) << "every line is under the general or the product promotion";

    // The plan of one item's lookup reaches the indexes of preco and uve_base.
    {
        const std::vector<TItemPrecoTabela> um = {itens[1]};
        auto plano =
            AbreConsultaSQL(QStringLiteral("explain ") + SQLPrecosItensTabela(),
                            ParametrosPrecosItensTabela(QStringLiteral("TL"), Cliente, LivroBase,
                                                        Coluna, Plano, Vendedor, um));
        QString texto;
        for (plano->First(); !plano->Eof(); plano->Next())
            texto += plano->Fields(0).AsString() + u'\n';
        std::printf("Plan of one item's lookup:\n%s\n", qPrintable(texto));
        for (const char *tabela : {"preco", "uve_base", "pro"}) {
            EXPECT_FALSE(
                texto.contains(QStringLiteral("Seq Scan on ") + QLatin1String(tabela) + u' '))
                << tabela << " read whole";
            EXPECT_TRUE(texto.contains(
                QRegularExpression(QStringLiteral("Index (Only )?Scan using \\w+ on ") +
                                   QLatin1String(tabela) + u' ')))
                << tabela << "'s index";
        }
    }

    const int rodadas = RodadasBench(201);
    std::vector<double> tLista, tNuaPromocao, tRepreco, tNuaColuna, tColunas;
    quint64 idasLista = 0, idasRepreco = 0;
    for (int r = 0; r < rodadas; ++r) {
        quint64 antes = dbvux().RoundTrips();
        tLista.push_back(Cronometra([&] { lista(); }));
        idasLista = dbvux().RoundTrips() - antes;
        tNuaPromocao.push_back(
            Cronometra([&] { nua.Precos("nua_promocao", SQLNuaPromocao, itens); }));
        antes = dbvux().RoundTrips();
        tRepreco.push_back(Cronometra(repreco));
        idasRepreco = dbvux().RoundTrips() - antes;
        tNuaColuna.push_back(Cronometra([&] { nua.Precos("nua_coluna", SQLNuaColuna, itens); }));
        tColunas.push_back(Cronometra(
            [&] { RetornaPrecosPlanoCliente(QStringLiteral("BL"), Cliente, Plano, itens); }));
    }
    const double lista50 = Mediana(tLista), nuaPromocao = Mediana(tNuaPromocao);
    const double repreco50 = Mediana(tRepreco), nuaColuna = Mediana(tNuaColuna);
    std::printf("%d rounds, medians:\n"
                "  list form, 50 items with promotions   %8.3f ms (%llu round trips)\n"
                "  bare statement with promotions        %8.3f ms  ratio %.2f\n"
                "  repricing a 50-line order             %8.3f ms (%llu round trips)\n"
                "  bare statement of the column prices   %8.3f ms  ratio %.2f\n"
                "  (the repricing's reads alone          %8.3f ms)\n",
                rodadas, lista50, static_cast<unsigned long long>(idasLista), nuaPromocao,
                lista50 / nuaPromocao, repreco50, static_cast<unsigned long long>(idasRepreco),
                nuaColuna, repreco50 / nuaColuna, Mediana(tColunas));
    PQfinish(conn);
    dbvux().Close();
}
