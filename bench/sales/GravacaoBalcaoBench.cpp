// The counter order's save with 50 lines (TServicoGravacaoPVBalcao: the checks, then one
// transaction — the locks, the checks again under them, the stock cut, the header, the lines'
// attended quantities and freight shares, the counter loading "MT", the move to separation "MP",
// the reservation moved by the order's change — and the commit) against a bare libpq transaction
// writing the same rows (one pipeline: begin, the header, the 50 lines, the loading with the
// order's link and status, commit). Both orders are typed the same way beforehand (header and
// lines as the counter screen writes them while the user types: situation "DIGITANDO", no
// freight share yet, their stock held, so the save moves no reservation). Pairs alternated in
// one process, the first pair discarded; median and minimum printed, with the save's round trips
// for 1 line and for 50. A GoogleTest program on a copy of the test template (never registered
// with ctest):
//     source scripts/pg-local && pg_local_start
//     export ORVALEK_TEST_TEMPLATE=orvalek_template_bench
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/sales/sales_gravacao_balcao_bench

#include "../common/ConexaoNua.h"
#include "FixtureVendasBench.h"
#include "MedidasBench.h"
#include "PipelineBench.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "products/RegistroProdutos.h"
#include "sales/GravacaoPVBalcao.h"
#include "sales/RegistroVendas.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/TestDatabase.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

namespace {

constexpr int LinhasBalcao = 50;
constexpr int PrimeiroProdutoBalcao = 7300;
constexpr int UsuarioBalcao = 30;

// A counter order of company 1 as the screen leaves it while the user types: header "AA"
// "DIGITANDO" for the counter's client, seller, operation, plan and collection type, `linhas`
// lines of 3 × 10,00 attended in full, the order's stock held; returns its code.
int PedidoDigitadoBalcao(int linhas)
{
    const int pvcod = RetornaValorSQL(QStringLiteral("select nextval('pv_pvcod_seq')")).AsInteger();
    ExecutaSQL(QStringLiteral(
                   "insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, "
                   "pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, pvcadusuparcod, "
                   "pvcadhorario, pvdtprog, pvvltotal, pvvltotalate, pvvltotalatecar, pvvldesc, "
                   "pvvlfrete, pvvlseguro, pvbloq, pvtipofrete, pvusuparcodalterando) values (1, "
                   ":0, :0, 'AA', 'DIGITANDO', 'BL', :1, :2, :3, :4, :5, :6, now(), now(), :7, "
                   ":7, :7, 0, 0, 0, 'N', 0, :6)"),
               VarArrayOf({pvcod, TFixtureVendas::Cliente, TFixtureVendas::Vendedor,
                           TFixtureVendas::Operacao, TFixtureVendas::PlanoColuna1,
                           TFixtureVendas::TipoCobranca, UsuarioBalcao, 30.0 * linhas}));
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, "
                              "pvivltab, pvivlven, pvivltotal, pvicanal, pvicadusuparcod, "
                              "pvicadhorario) select 1, :0, g + 1, :1 + g, :1 + g, 1, 3, 3, 3, "
                              "10, 10, 30, 'BL', :2, now() from "
                              "generate_series(0, :3) g"),
               VarArrayOf({pvcod, PrimeiroProdutoBalcao, UsuarioBalcao, linhas - 1}));
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1, array(select pviprocod from pvi where "
                              "pvipvempparcod = 1 and pvipvcod = :0))"),
               pvcod);
    return pvcod;
}

// The order as the counter screen hands it to the save: approved, as typed.
TPedidoGravacaoPVBalcao EntradaBalcao(int pvcod, int linhas)
{
    TPedidoGravacaoPVBalcao p;
    p.Pedido = pvcod;
    p.Empresa = 1;
    p.PedidoNovo = true;
    p.StatusEscolhido = p.StatusInicial = QStringLiteral("AA");
    p.Vendedor = TFixtureVendas::Vendedor;
    p.Cliente = TFixtureVendas::Cliente;
    p.Operacao = TFixtureVendas::Operacao;
    p.Plano = TFixtureVendas::PlanoColuna1;
    p.TipoCobranca = TFixtureVendas::TipoCobranca;
    p.ValorTotal = p.ValorTotalAtendido = p.Subtotal = 30.0 * linhas;
    p.NomeConsumidor = QStringLiteral("CONSUMIDOR");
    p.Usuario = UsuarioBalcao;
    for (int k = 0; k < linhas; ++k)
        p.Itens.push_back(
            {k + 1, PrimeiroProdutoBalcao + k, PrimeiroProdutoBalcao + k, 3, 3, 10, 0, 0});
    return p;
}

struct TGravacaoBalcaoMedida
{
    quint64 Verificacao = 0;
    quint64 Gravacao = 0;
};

// The save through the service (the checks and the transaction); its round trips.
TGravacaoBalcaoMedida GravaPedidoBalcaoBench(int pvcod, int linhas)
{
    TServicoGravacaoPVBalcao s(EntradaBalcao(pvcod, linhas));
    s.Verificar();
    const TResultadoGravacaoPVBalcao r = s.Gravar({});
    EXPECT_TRUE(r.EnviadoSeparacao);
    EXPECT_GT(r.Carregamento, 0);
    return {s.ViagensVerificacao(), s.ViagensGravacao()};
}

QString TextoBalcaoBench(const QString &sql, const Variant &parametros)
{
    return RetornaValorSQL(sql, parametros).AsString();
}

} // namespace

TEST(GravacaoBalcaoBench, ServicoContraTransacaoNua)
{
    TFixtureVendas fixture(dbvux());
    MontaFixtureVendasBench(fixture);
    ProdutosUnitariosBench(fixture, PrimeiroProdutoBalcao, LinhasBalcao,
                           QStringLiteral("PRODUTO BALCAO "));
    for (const char *sql :
         {"insert into conf (confempparcod, conftravaprodutosemestoque, conf_cli_pvvarejo, "
          "conf_rca_pvvarejo, conf_opnf_pvvarejo, conf_tc_pvvarejo, conf_pp_pvvarejo) values (1, "
          "'S', 20, 10, 1, 1, 1) on conflict (confempparcod) do update set "
          "conftravaprodutosemestoque = 'S'",
          "update tc set tcpzmediomin = 0, tcpzmediomax = 999", "update cli set clilim = 1e9",
          "insert into par (parcod, pardes) values (30, 'VENDEDORA ANA') on conflict do nothing",
          "analyze"})
        ExecutaSQL(QString::fromLatin1(sql));
    DefineEmpresaSessao(1);
    Sessao.CodigoUsuario = UsuarioBalcao;

    PGconn *nua = ConectaNua(TestDatabase::ConnectionString().constData());
    ASSERT_EQ(PQstatus(nua), CONNECTION_OK);
    const QByteArray empresa = "1";
    const QByteArray usuario = QByteArray::number(UsuarioBalcao);

    // The round trips of a 1-line order's save (the 50-line ones come with the rounds).
    const TGravacaoBalcaoMedida umaLinha = GravaPedidoBalcaoBench(PedidoDigitadoBalcao(1), 1);
    std::vector<double> servico, nua_;
    quint64 viagens = 0;
    const int rodadas = RodadasBench(21);
    for (int r = 0; r < rodadas + 1; ++r) {
        const int pedido = PedidoDigitadoBalcao(LinhasBalcao);
        const int outro = PedidoDigitadoBalcao(LinhasBalcao);

        QElapsedTimer t;
        t.start();
        const TGravacaoBalcaoMedida medida = GravaPedidoBalcaoBench(pedido, LinhasBalcao);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        viagens = medida.Verificacao + medida.Gravacao;
        ASSERT_EQ(
            TextoBalcaoBench(QStringLiteral("select pvsta||' '||pvsit||' '||(pvcarcod > 0) from pv "
                                            "where pvcod = :0"),
                             pedido),
            QStringLiteral("MP APROVADO true"));
        // Every line written with its freight share.
        ASSERT_EQ(TextoBalcaoBench(QStringLiteral("select count(*) from pvi where pvipvcod = :0 "
                                                  "and pvivlfrete = 0"),
                                   pedido),
                  QString::number(LinhasBalcao));

        // The same rows through bare libpq, one pipeline.
        const QByteArray pvcod = QByteArray::number(outro);
        std::vector<TEnvio> envios;
        envios.push_back({"begin", {}});
        envios.push_back({"update pv set pvsta = 'AA', pvsit = 'APROVADO', pvbloq = 'N', "
                          "pvsupparcod = null, pvvltotal = 1500, pvvltotalate = 1500, "
                          "pvvltotalatecar = 1500, pvusuparcodalterando = 0 where pvempparcod = "
                          "$1 and pvcod = $2",
                          {empresa, pvcod}});
        for (int k = 0; k < LinhasBalcao; ++k)
            envios.push_back({"update pvi set pviqtde = 3, pviqtdeate = 3, pviqtdeatecar = 3, "
                              "pvivltotal = 30 where pvipvempparcod = $1 and pvipvcod = $2 and "
                              "pviseq = $3",
                              {empresa, pvcod, QByteArray::number(k + 1)}});
        envios.push_back({"with c as (insert into car (carempparcod, carcod, carsta, cartf, "
                          "car_conf_cega_liberado, carobs, caracao, carcadusuparcod, "
                          "carcadhorario) values ($1, nextval('car_carcod_seq'), 'MT', 'F', 'N', "
                          "'Carregamento Balcão', 'CARREGAMENTO VIA PEDIDO BALCAO', $3, now()) "
                          "returning carcod) update pv set pvcarcod = c.carcod, pvsta = 'MP', "
                          "pvaltusuparcod = $3, pvalthorario = now() from c where pvempparcod = "
                          "$1 and pvcod = $2",
                          {empresa, pvcod, usuario}});
        envios.push_back({"commit", {}});
        t.restart();
        Pipeline(nua, envios);
        const double msNua = double(t.nsecsElapsed()) / 1e6;

        // Both orders and their loadings removed, the reservation back to 0: every round starts
        // alike.
        for (const char *sql :
             {"delete from pvs", "delete from pvi", "update pv set pvcarcod = null",
              "delete from car", "delete from pv", "update est set estqtderes = 0"})
            ExecutaSQL(QString::fromLatin1(sql));
        if (r > 0) { // the first pair warms the caches
            servico.push_back(ms);
            nua_.push_back(msNua);
        }
    }
    PQfinish(nua);
    std::printf("%d linhas, %d pares alternados (mediana / mínimo, ms)\n", LinhasBalcao, rodadas);
    std::printf("  viagens do serviço (verificação + gravação): 1 linha %llu + %llu, %d linhas "
                "%llu\n",
                static_cast<unsigned long long>(umaLinha.Verificacao),
                static_cast<unsigned long long>(umaLinha.Gravacao), LinhasBalcao,
                static_cast<unsigned long long>(viagens));
    std::printf("  serviço %.2f / %.2f (%llu viagens), transação nua %.2f / %.2f, razão das "
                "medianas %.2f\n",
                Mediana(servico), *std::min_element(servico.begin(), servico.end()),
                static_cast<unsigned long long>(viagens), Mediana(nua_),
                *std::min_element(nua_.begin(), nua_.end()), Mediana(servico) / Mediana(nua_));
    EXPECT_EQ(umaLinha.Verificacao + umaLinha.Gravacao, viagens);
    EXPECT_LE(Mediana(servico), 2 * Mediana(nua_));
}
