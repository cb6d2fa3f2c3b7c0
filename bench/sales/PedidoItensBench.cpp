// The desk order's item line through the screen (TFormPV offscreen) on the product generator's
// 50,000 products with the order benchmarks' selling setting (GeradorProdutos, PreparaVendas):
//   - leaving the product code with a bar code of one packaging: the line filled (price row,
//     stock, quantity bands, ST), with its round trips;
//   - writing lines at Enter: the 1st and the 100th line of an order (checks, row, totals and
//     the order's write), with their round trips;
//   - a general discount spread over 100 lines (RatearDescontoGeral) against the same
//     statements sent through bare libpq: the reads in one pipeline, then the header update and
//     the lines' updates pipelined in one transaction.
// A GoogleTest program (never registered with ctest); the server is the one libpq finds through
// the environment, the database $ORVALEK_BENCH_DB (default "orvalek_bench_pedido") is dropped
// and recreated:
//     scripts/pg-local run build/bench/sales/sales_pedido_bench

#include "../common/ConexaoNua.h"
#include "GeradorProdutos.h"
#include "MedidasBench.h"
#include "PedidoGravacaoBench.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "core/rules/OperacaoFiscal.h"
#include "core/text/ValoresSQL.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/MathUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "products/RegistroProdutos.h"
#include "sales/FormPV.h"
#include "sales/RegistroTelasVendas.h"
#include "sales/RegistroVendas.h"
#include "shell/MenuClassico.h"
#include "shell/RegistroTelas.h"

#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <string>
#include <vector>

namespace {

constexpr int Produtos = 50000;

double Maximo(const std::vector<double> &v)
{
    return *std::max_element(v.begin(), v.end());
}

QByteArray Banco()
{
    return NomeBancoBench("orvalek_bench_pedido");
}

void PreparaBanco()
{
    PGconn *conn = CriaBancoBench(Banco());
    TTamanhoProdutos tamanho;
    tamanho.Produtos = Produtos;
    GeraProdutos(conn, tamanho);
    PreparaVendas(conn, tamanho);
    for (const char *sql :
         {"insert into conf (confempparcod) values (1) on conflict do nothing",
          "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit) values "
          "(1, 'VENDA', 'S', 'VE', 'G', 'A')",
          "insert into tc (tccod, tcdes, tccom, tctdoc) values (1, 'CARTEIRA', 'S', 'CA')",
          "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_descricao, "
          "cstpiscofins_regtribcod) values ('01', 'TRIBUTAVEL', 1) on conflict do nothing",
          "update est set estcstpiscofinscod = '01'",
          "insert into par (parcod, pardes) values (30, 'VENDEDORA ANA')",
          "insert into usu (usulogin, ususenha, usufunparcod) values ('ANA', md5('1'), 30)",
          "insert into usuemp values (30, 1)",
          "insert into priv (privusulogin, priva, privi, prive, privmenuform) values ('ANA', "
          "'S', 'S', 'S', 'formpvtl')",
          "analyze"})
        ExecutaBench(conn, sql);
    PQfinish(conn);
}

// A new order of client 20, seller 10, plan 1, collection type 1, operation 1, on the items
// page, the product search mode given.
TFormPV &NovoPedido(const char *modo)
{
    if (!FormPV) {
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpvpvoa")), TResultadoAbertura::Aberta);
    }
    TFormPV &tela = *FormPV;
    tela.tbNovo->Click();
    for (const auto &[campo, valor] :
         std::initializer_list<std::pair<const char *, int>>{{"pvcliparcod", 20},
                                                             {"pvrcaparcod", 10},
                                                             {"pvopnfcod", 1},
                                                             {"pvplpgcod", 1},
                                                             {"pvtccod", 1}})
        tela.QueryPV->FieldByName(QString::fromLatin1(campo)).SetAsInteger(valor);
    tela.LivroPreco = LivroBase;
    CarregaOpnf(1, tela.OperacaoAtual);
    tela.GravarCabecalhoPedido();
    tela.PageControl1->SetActivePageIndex(1);
    tela.bbPro->SetCaption(QString::fromLatin1(modo));
    tela.PermiteUveRepetida = true;
    return tela;
}

// A product of the generated data with free stock, spread over the range.
int Produto(int i)
{
    return 1 + (i * 7919) % Produtos;
}

// The bare libpq side: statements with $n placeholders, sent in pipeline mode.
class Pipeline
{
public:
    explicit Pipeline(PGconn *conn) : conn_(conn) {}
    // A statement prepared once on the connection (as the data layer prepares its batches'),
    // or run unprepared (begin, commit); sent without waiting.
    void Envia(const QByteArray &sql, const std::vector<std::string> &valores)
    {
        std::vector<const char *> v;
        for (const std::string &s : valores)
            v.push_back(s.c_str());
        int ok = 0;
        if (valores.empty()) {
            ok =
                PQsendQueryParams(conn_, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        } else {
            QByteArray &nome = preparadas()[sql];
            if (nome.isEmpty()) {
                nome = "nua" + QByteArray::number(preparadas().size());
                if (!PQsendPrepare(conn_, nome.constData(), sql.constData(), 0, nullptr))
                    throw std::runtime_error(PQerrorMessage(conn_));
                ++enviados_;
            }
            ok = PQsendQueryPrepared(conn_, nome.constData(), int(v.size()), v.data(), nullptr,
                                     nullptr, 0);
        }
        if (!ok)
            throw std::runtime_error(PQerrorMessage(conn_));
        ++enviados_;
    }
    // Syncs and reads every answer.
    void Conclui()
    {
        PQpipelineSync(conn_);
        for (int i = 0; i < enviados_; ++i) {
            PGresult *r = PQgetResult(conn_);
            const ExecStatusType st = PQresultStatus(r);
            if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
                throw std::runtime_error(PQresultErrorMessage(r));
            PQclear(r);
            PQclear(PQgetResult(conn_)); // the null that ends a statement's results
        }
        PGresult *sync = PQgetResult(conn_);
        PQclear(sync);
        enviados_ = 0;
    }

private:
    static QHash<QByteArray, QByteArray> &preparadas()
    {
        static QHash<QByteArray, QByteArray> nomes;
        return nomes;
    }

    PGconn *conn_;
    int enviados_ = 0;
};

void Executa(PGconn *conn, const char *sql)
{
    PGresult *r = PQexec(conn, sql);
    PQclear(r);
}

} // namespace

TEST(PedidoItensBench, LinhaLinhasEDescontoGeral)
{
    PreparaBanco();
    // A message the path does not expect fails the run instead of waiting for a user.
    TScriptedDialogs dialogs;
    ConectaVendasBench(Banco());
    Sessao.Login = QStringLiteral("ANA");
    ExecutaSQL(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));
    LimpaRegistroTelas();
    RegistrarTelasVendas();

    // 1. The line filled on leaving the product code (bar code of the main packaging).
    TFormPV &tela = NovoPedido("C.B.");
    std::vector<double> preenche, idasPreenche;
    for (int i = 0; i < 40; ++i) {
        tela.LimparLinhaItem();
        tela.EditProCod->SetText(QStringLiteral("789%1").arg(Produto(i), 9, 10, QLatin1Char('0')));
        const quint64 antes = dbvux().RoundTrips();
        QElapsedTimer t;
        t.start();
        tela.EditProCodExit(tela.EditProCod);
        preenche.push_back(t.nsecsElapsed() / 1e6);
        idasPreenche.push_back(double(dbvux().RoundTrips() - antes));
        ASSERT_EQ(tela.EditProCod->Text(), QString::number(Produto(i)));
        ASSERT_FALSE(tela.EditVlVenda->Text().isEmpty());
    }
    // The first fill also plans the statements on the server; the others find them prepared.
    const double primeiroPreenchimento = preenche.front();
    preenche.erase(preenche.begin());
    std::printf("preenchimento da linha: o primeiro %.2f ms; os outros: mediana %.2f ms, máximo "
                "%.2f ms; %g idas e voltas\n",
                primeiroPreenchimento, Mediana(preenche), Maximo(preenche), Maximo(idasPreenche));

    // 2. Lines written at Enter: the 1st and the 100th of three orders.
    std::vector<double> primeira, centesima, idasPrimeira, idasCentesima;
    std::vector<int> pedidos;
    int pedido = 0;
    for (int rodada = 0; rodada < 3; ++rodada) {
        TFormPV &t = NovoPedido("Pro.");
        pedido = t.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
        pedidos.push_back(pedido);
        for (int linha = 0; linha < 100; ++linha) {
            const int produto = Produto(1000 * rodada + linha);
            t.EditProCod->SetText(QString::number(produto));
            t.EditUVECod->SetText(QString::number(produto));
            t.EditProCodExit(t.EditProCod);
            t.EditQtde->SetText(QStringLiteral("1"));
            const quint64 antes = dbvux().RoundTrips();
            QElapsedTimer relogio;
            relogio.start();
            t.IncluirItem();
            const double ms = relogio.nsecsElapsed() / 1e6;
            const double idas = double(dbvux().RoundTrips() - antes);
            if (linha == 0) {
                primeira.push_back(ms);
                idasPrimeira.push_back(idas);
            } else if (linha == 99) {
                centesima.push_back(ms);
                idasCentesima.push_back(idas);
            }
        }
        ASSERT_EQ(
            RetornaValorSQL(QStringLiteral("select count(*) from pvi where pvipvcod = :0"), pedido)
                .AsInteger(),
            100);
    }
    std::printf("1ª linha: mediana %.2f ms, %g idas e voltas; 100ª linha: mediana %.2f ms, %g "
                "idas e voltas (razão %.2f)\n",
                Mediana(primeira), Maximo(idasPrimeira), Mediana(centesima), Maximo(idasCentesima),
                Mediana(centesima) / Mediana(primeira));
    EXPECT_LE(Maximo(idasCentesima), Maximo(idasPrimeira));

    // 3. A general discount over the 100 lines of the last order on the screen, against bare
    // libpq on the first order (another order, so that neither overwrites the other's rows).
    TFormPV &t = *FormPV;
    const double tabela = RetornaValorSQL(QStringLiteral("select sum(pviqtde * pvivltab) from pvi "
                                                         "where pvipvcod = :0"),
                                          pedido)
                              .AsFloat();
    const int pedidoNu = pedidos.front();
    const double tabelaNua =
        RetornaValorSQL(QStringLiteral("select sum(pviqtde * pvivltab) from pvi where pvipvcod "
                                       "= :0"),
                        pedidoNu)
            .AsFloat();
    PGconn *nua = ConectaNua(("dbname=" + Banco()).constData());
    ASSERT_EQ(PQstatus(nua), CONNECTION_OK);
    Executa(nua, "select set_config('orvalek.empresa', '1', false)");
    auto linhas = AbreConsultaSQL(
        QStringLiteral("select pviprocod, pviuvecod, pviseq, pviqtde, pvivltab from pvi where "
                       "pvipvcod = :0 order by pviseq"),
        pedidoNu);
    std::vector<double> tela5, nua5, idasDesconto;
    for (int rodada = 0; rodada < 7; ++rodada) {
        const double p = 5 + rodada % 2;
        // The discount as the order stores it (two decimals), as the screen's exit sets it.
        const double desconto = SimpleRoundTo(tabela * p / 100, -2);
        t.QueryPV->FieldByName(QStringLiteral("pvvldesc")).SetAsFloat(desconto);
        const quint64 antes = dbvux().RoundTrips();
        QElapsedTimer relogio;
        relogio.start();
        t.RatearDescontoGeral(desconto, p);
        tela5.push_back(relogio.nsecsElapsed() / 1e6);
        idasDesconto.push_back(double(dbvux().RoundTrips() - antes));

        // The same statements through libpq (the other percentage, so that rows change).
        const double pn = 5 + (rodada + 1) % 2;
        relogio.restart();
        PQenterPipelineMode(nua);
        Pipeline leitura(nua);
        std::vector<std::string> vendas;
        for (linhas->First(); !linhas->Eof(); linhas->Next()) {
            const std::string produto = linhas->Fields(0).AsString().toStdString();
            const double qtde = linhas->Fields(3).AsFloat();
            const double venda =
                linhas->Fields(4).AsFloat() - linhas->Fields(4).AsFloat() * pn / 100;
            vendas.push_back(FormataValorSQL(venda).toStdString());
            leitura.Envia("select fprindicest, fprindiceipi from f_preco(1, 10, 20, 1, 1, "
                          "$1::text, null) where fprprocod = $2::integer and fprembcod = "
                          "$3::integer",
                          {produto, produto, linhas->Fields(1).AsString().toStdString()});
            leitura.Envia("select frrstvlst from f_retornar_st(1, 1, $1::integer, $2::numeric, "
                          "$3::numeric)",
                          {produto, FormataValorSQL(qtde * venda).toStdString(),
                           FormataValorSQL(qtde).toStdString()});
        }
        leitura.Envia("select now()", {});
        leitura.Envia("select string_agg(estprocod || '=' || coalesce(estcalcdebcred,''), ';') "
                      "from est where estempparcod = 1 and estprocod = any($1::integer[])",
                      {"{1,2,3}"});
        leitura.Conclui();
        Pipeline escrita(nua);
        escrita.Envia("begin", {});
        escrita.Envia("update pv set pvvldesc = $1, pvvltotal = $2, pvvltotalate = $2, "
                      "pvvltotalatecar = $2 where pvcod = $3",
                      {FormataValorSQL(tabelaNua * pn / 100).toStdString(),
                       FormataValorSQL(tabelaNua - tabelaNua * pn / 100).toStdString(),
                       std::to_string(pedidoNu)});
        escrita.Conclui();
        size_t i = 0;
        for (linhas->First(); !linhas->Eof(); linhas->Next(), ++i)
            escrita.Envia("update pvi set pvivlven = $1, pvivltotal = $1::numeric * pviqtde, "
                          "pvivlst = 0, pvivlipi = 0, pvialtusuparcod = 30, pvialthorario = "
                          "now() where pvipvempparcod = 1 and pvipvcod = $2 and pviuvecod = $3 "
                          "and pviseq = $4",
                          {vendas[i], std::to_string(pedidoNu),
                           linhas->Fields(1).AsString().toStdString(),
                           linhas->Fields(2).AsString().toStdString()});
        escrita.Conclui();
        escrita.Envia("commit", {});
        escrita.Conclui();
        PQexitPipelineMode(nua);
        nua5.push_back(relogio.nsecsElapsed() / 1e6);
    }
    PQfinish(nua);
    std::printf("desconto geral sobre 100 linhas: tela mediana %.2f ms, %g idas e voltas; libpq "
                "nua mediana %.2f ms (razão %.2f)\n",
                Mediana(tela5), Maximo(idasDesconto), Mediana(nua5),
                Mediana(tela5) / Mediana(nua5));
    EXPECT_LE(Maximo(idasDesconto), 5);
    delete FormPV.data();
    LiberaListaForms(ListaFormsAbertos);
}
