// The customer-service screen's order entry over a distributor's year with a 50,000-product
// book (GeraAnoDistribuidor, ORVALEK_BENCH_PRODUTOS): the product listing of layout 1 (the
// price column of the telemarketing channel) for the first client, as the item line asks it,
// against the same statement with the same bound value through bare libpq on a fresh
// connection of its own, every cell read on both sides, alternated round by round (medians).
// Second measure: on the customer-service screen (TFrmApoio, "Pedido" tab) with 99 lines
// already typed, the 100th line added as the user adds it (the product code left, the line
// filled, Enter in Edit10: checks, the line into the order and the totals) against the
// statements that line sent, recorded by the data layer's statement trace with their bound
// values and pipelined through bare libpq on a fresh connection of its own, every cell read;
// the line taken out again untimed after each screen side.
// The database is $ORVALEK_BENCH_DB (default "orvalek_bench_pedido_apoio"), made once.
//     scripts/pg-local run build/bench/crm/crm_pedido_apoio_bench

#include "../common/CelulasQuery.h"
#include "../common/ConexaoBench.h"
#include "../common/ConexaoNua.h"
#include "../common/RodadasAlternadas.h"
#include "../fiscal/ComandosGravados.h"
#include "../reports/GeradorAnoDistribuidor.h"
#include "../reports/ListagemContraPiso.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "crm/RegistroTelasCRM.h"
#include "crm/apoio/FrmApoio.h"
#include "crm/apoio/PedidoApoio.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "products/PrecoTabelaCanal.h"
#include "sales/ItemPVVarejo.h"
#include "sales/ReservaEstoque.h"
#include "shell/RegistroTelas.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QCoreApplication>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

struct TBancoPedido
{
    QByteArray Banco;
    int Cliente = 0;
    int Plano = 0;
};

TBancoPedido &Banco()
{
    static TBancoPedido b = [] {
        TTamanhoAnoDistribuidor tamanho;
        tamanho.Produtos = qEnvironmentVariableIntValue("ORVALEK_BENCH_PRODUTOS");
        if (tamanho.Produtos <= 0)
            tamanho.Produtos = 50000;
        tamanho.Clientes = 2000;
        tamanho.Notas = 2000;
        tamanho.NotasCompra = 200;
        tamanho.ContasPagar = 200;
        TBancoPedido r;
        r.Banco = NomeBancoBench("orvalek_bench_pedido_apoio");
        PGconn *gerador = CriaBancoAnoDistribuidor(r.Banco, tamanho);
        PQclear(PQexec(gerador, "update conf set conf_lay_col_disp_pvi = 1"));
        PQclear(PQexec(gerador, "analyze"));
        PQfinish(gerador);
        AbreConexaoBench(r.Banco);
        Sessao.CodigoUsuario = 10;
        r.Cliente = PrimeiroCliente;
        r.Plano = RetornaValorSQL(QStringLiteral("select coalesce(cli_plano_pagamento, 1) from cli "
                                                 "where cliparcod = :0"),
                                  r.Cliente)
                      .AsInteger();
        return r;
    }();
    return b;
}

void BM_ListaProdutosLayout1(benchmark::State &state)
{
    TBancoPedido &b = Banco();
    TContextoVarejo c;
    c.Canal = QStringLiteral("TL");
    c.Empresa = 1;
    c.Cliente = b.Cliente;
    c.Plano = b.Plano;
    c.Livro =
        RetornaValorSQL(QStringLiteral("select f_livro_do_cliente(:0)"), b.Cliente).AsInteger();
    c.LivroCliente = c.Livro;
    c.ColunaPreco = RetornaColunaPrecoPlano(b.Cliente, b.Plano);
    c.Layout = 1;
    const QString sql = SQLBuscaVarejo(TLookupVarejo::Produtos, 2, c);
    const QByteArray padrao = "%";
    // ORVALEK_BENCH_MOSTRA_SQL=1 prints the statement (to explain it with the same value).
    if (qEnvironmentVariableIntValue("ORVALEK_BENCH_MOSTRA_SQL") > 0)
        fprintf(stderr, "%s\n", sql.toUtf8().constData());
    // The floor: the same text with the bound value as $1, on a fresh connection.
    QByteArray nua = sql.toUtf8();
    nua.replace(":0", "$1");
    PGconn *piso = ConectaNua("dbname=" + b.Banco);
    if (PQstatus(piso) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(piso));
    // The session's company, as the login sets it (the packaging views read it).
    PQclear(PQexec(piso, "select set_config('orvalek.empresa', '1', false)"));
    TQuery lista(&dbvux());
    int linhas = 0;
    qint64 celulasTela = 0;
    size_t celulasPiso = 0;
    TRodadasAlternadas rodadas("tela", "piso");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                lista.Close();
                lista.SQL().SetText(sql);
                lista.Params().Items(0).SetAsString(QString::fromLatin1(padrao));
                lista.Open();
                celulasTela = LeCelulasQuery(&lista);
            },
            [&] {
                const char *valores[] = {padrao.constData()};
                PGresult *r =
                    PQexecParams(piso, nua.constData(), 1, nullptr, valores, nullptr, nullptr, 0);
                linhas = PQntuples(r);
                celulasPiso = LeTodasCelulas(r);
                PQclear(r);
            });
    }
    rodadas.Registra(state);
    state.counters["produtos"] = linhas;
    state.counters["produtos_tela"] = lista.RecordCount();
    benchmark::DoNotOptimize(celulasTela);
    benchmark::DoNotOptimize(celulasPiso);
    if (lista.RecordCount() != linhas || linhas == 0) {
        fprintf(stderr, "screen %d rows, bare %d rows\n", lista.RecordCount(), linhas);
        state.SkipWithError("the screen and the bare statement read different rows");
    }
    PQfinish(piso);
}
BENCHMARK(BM_ListaProdutosLayout1)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

// The line's setup as the order screens need it on the generated year: operation 213, a
// commission category for the representatives' category and every product, stock without lock
// or restriction lists, no promotions, the company's order series.
void PreparaPedidoApoio()
{
    for (const char *sql : {
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit) "
             "values (213, 'VENDA TELE', 'S', 'VE', 'G', 'A') on conflict do nothing",
             "insert into ce (cecod, cedes, cesigla) values (1, 'GERAL', 'G') on conflict do "
             "nothing",
             "insert into crce (crceempparcod, crcecrcod, crcececod, crceperccom) select 1, 1, 1, "
             "2 where not exists (select 1 from crce where crceempparcod = 1 and crcecrcod = 1 "
             "and crcececod = 1)",
             "update est set estcecod = 1, estqtde = 500, estqtderes = 0, estqtdebloq = 0, "
             "estqtdepend = 0, estqtdediverg = 0 where estempparcod = 1 and estprocod <= 400",
             "update conf set conftravaprodutosemestoque = 'N'",
             "delete from rcapro",
             "delete from promocao",
         })
        ExecutaSQL(QString::fromUtf8(sql));
    if (!ExisteRegistroSQL(
            QStringLiteral("select 1 from pg_sequences where sequencename = 'seq_pv1'")))
        ExecutaSQL(QStringLiteral("select f_criar_series_empresa(1)"));
}

// The product's main packaging (the lowest code) in company 1.
int EmbalagemPrincipal(int produto)
{
    return RetornaValorSQL(QStringLiteral("select min(uvessegcod) from uve where uveestempparcod "
                                          "= 1 and uveestprocod = :0"),
                           produto)
        .AsInteger();
}

// The product and its packaging typed into the line, the code left (the line fills in),
// quantity 2, Enter in Edit10.
void DigitaLinha(TFrmApoio &f, int produto, int embalagem)
{
    f.EditcodproEnter(f.Editcodpro);
    f.Editcodpro->SetText(QString::number(produto));
    f.EditEmb->SetText(QString::number(embalagem));
    f.EditcodproExit(f.Editcodpro);
    f.EditQtde->SetText(QStringLiteral("2"));
    f.IncluiItem();
}

void BM_CentesimaLinha(benchmark::State &state)
{
    TBancoPedido &b = Banco();
    // A message the path does not expect ends the run instead of waiting for a user.
    TScriptedDialogs dialogs;
    PreparaPedidoApoio();
    LimpaRegistroTelas();
    RegistrarTelasCRM();
    AbreFrmApoio(QStringLiteral("OR"));
    TFrmApoio &f = *FrmApoio;
    f.show();
    f.tbNovo->Click();
    f.AbreCliente(b.Cliente);
    const int rca = RetornaValorSQL(QStringLiteral("select clircaparcod from cli where "
                                                   "cliparcod = :0"),
                                    b.Cliente)
                        .AsInteger();
    f.QueryPV->FieldByName(QStringLiteral("pvparcod")).SetAsInteger(rca);
    f.RCAEscolhido();
    f.QueryPV->FieldByName(QStringLiteral("pvppcod")).SetAsInteger(b.Plano);
    f.PageControlPV->SetActivePage(f.TabSheetPV);
    for (int i = 0; i < 99; ++i)
        DigitaLinha(f, 2 * i + 1, EmbalagemPrincipal(2 * i + 1));
    const int antes = f.QueryPVI->RecordCount();
    constexpr int Centesimo = 199;
    const int embalagem = EmbalagemPrincipal(Centesimo);
    const double peso =
        RetornaValorSQL(QStringLiteral("select uvepesob from uve where uveestempparcod = 1 and "
                                       "uveestprocod = :0 and uvessegcod = :1"),
                        VarArrayOf({Centesimo, embalagem}))
            .AsFloat();
    auto tiraLinha = [&] {
        if (f.QueryPVI->RecordCount() == antes)
            return;
        ZeraAtendimentoItem(f.AtendimentoPV, Centesimo, embalagem);
        f.PesoTotal -= ExcluiItemApoio(*f.QueryPV, *f.QueryPVI, Centesimo, embalagem, peso);
    };
    // The statements of the 100th line, recorded on an untimed line.
    std::vector<TComandoGravado> comandos;
    GravaComandos(comandos);
    DigitaLinha(f, Centesimo, embalagem);
    SetStatementTrace({});
    const int depois = f.QueryPVI->RecordCount();
    tiraLinha();
    if (qEnvironmentVariableIntValue("ORVALEK_BENCH_MOSTRA_SQL") > 0)
        for (const TComandoGravado &c : comandos)
            fprintf(stderr, "%s\n", c.Sql.constData());
    PGconn *piso = ConectaNua("dbname=" + b.Banco);
    if (PQstatus(piso) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(piso));
    PQclear(PQexec(piso, "select set_config('orvalek.empresa', '1', false)"));
    size_t celulas = 0;
    int linhasTela = 0;
    TRodadasAlternadas rodadas("tela", "piso");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                DigitaLinha(f, Centesimo, embalagem);
                linhasTela = f.QueryPVI->RecordCount();
            },
            [&] {
                for (PGresult *r : PipelineGravados(piso, comandos, celulas))
                    PQclear(r);
            },
            tiraLinha, [] {});
    }
    rodadas.Registra(state);
    state.counters["linhas_antes"] = antes;
    state.counters["instrucoes"] = double(comandos.size());
    benchmark::DoNotOptimize(celulas);
    tiraLinha();
    PQfinish(piso);
    delete FrmApoio.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (antes != 99 || depois != 100 || linhasTela != 100 || comandos.empty()) {
        fprintf(stderr, "lines before %d, after the recorded one %d, after a round %d\n", antes,
                depois, linhasTela);
        state.SkipWithError("the screen did not add the 100th line");
    }
}
BENCHMARK(BM_CentesimaLinha)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

} // namespace
