// The customer-service screen's attendance save of an approved 100-line order
// (TServicoGravarAtendimento: the checks, the locks with the begin and the reads under them, the
// attended quantities, the order and its lines with their commissions, the status history, the
// client, the reservation moved by the order's difference, the visit, the commit) against a bare
// libpq transaction writing the same rows on a fresh connection of its own (one pipeline: begin,
// the locks of the order's client and stock rows, the header, the 100 lines with their attended
// quantities and commissions in one statement, the three history rows, the client, the 100 stock
// rows' reservation in one statement, the performed visit marked on the client, commit). Pairs
// alternated in one process, the first pair discarded; medians and minima printed with the save's
// round trips. A GoogleTest program on a copy of the test template (never registered with ctest):
//     source scripts/pg-local && pg_local_start
//     export ORVALEK_TEST_TEMPLATE=orvalek_template_bench
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/crm/crm_gravar_atendimento_bench

#include "../common/ConexaoNua.h"
#include "../sales/FixtureVendasBench.h"
#include "../sales/MedidasBench.h"
#include "../sales/PipelineBench.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "crm/apoio/ServicoGravarAtendimento.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/TestDatabase.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

namespace {

constexpr int Linhas = 100;
constexpr int PrimeiroProduto = 7100;

TDadosAtendimento Atendimento()
{
    TDadosAtendimento d;
    d.Empresa = 1;
    d.Usuario = TFixtureVendas::Vendedor;
    d.TipoAtendimento = QStringLiteral("A");
    d.StatusVisita = TStatusVisita::Realizada;
    d.Visita.Texto = QStringLiteral("PEDIDO POR TELEFONE");
    d.Cliente = TFixtureVendas::Cliente;
    d.Situacao = QStringLiteral("AA");
    d.Rca = TFixtureVendas::Vendedor;
    d.Operacao = TFixtureVendas::Operacao;
    d.TipoCobranca = TFixtureVendas::TipoCobranca;
    d.Plano = TFixtureVendas::PlanoColuna1;
    d.LivroPreco = TFixtureVendas::Livro;
    d.CnpjCpfCliente = QStringLiteral("12345678000190");
    for (int k = 0; k < Linhas; ++k) {
        TLinhaAtendimento l;
        l.Produto = l.Embalagem = PrimeiroProduto + k;
        l.Qtde = 3;
        l.Valor = l.Venda = 10;
        l.Descricao = QStringLiteral("PRODUTO");
        d.Linhas.push_back(l);
    }
    d.ValorTotal = 30.0 * Linhas;
    return d;
}

} // namespace

TEST(GravarAtendimentoBench, ServicoContraTransacaoNua)
{
    TFixtureVendas fixture(dbvux());
    MontaFixtureVendasBench(fixture);
    ProdutosUnitariosBench(fixture, PrimeiroProduto, Linhas, QStringLiteral("PRODUTO "));
    for (const char *sql :
         {"insert into conf (confempparcod) values (1)", "create sequence if not exists seq_pv1",
          "insert into ce (cecod, cedes, cesigla) values (1, 'GERAL', 'G')",
          "update est set estcecod = 1",
          "insert into crce (crceempparcod, crcecrcod, crcececod, crceperccom) values (1, 1, 1, "
          "2)",
          "update par set parcnpjcpf = '12345678000190' where parcod = 20", "analyze"})
        ExecutaSQL(QString::fromLatin1(sql));
    DefineEmpresaSessao(1);
    Sessao.CodigoUsuario = TFixtureVendas::Vendedor;

    // The floor's own connection, fresh (never the one that wrote the fixture).
    PGconn *nua = ConectaNua(TestDatabase::ConnectionString().constData());
    ASSERT_EQ(PQstatus(nua), CONNECTION_OK);
    Pipeline(nua, {{"select set_config('orvalek.empresa', '1', false)", {}}});
    const QByteArray empresa = "1";
    std::vector<int> produtos;
    for (int k = 0; k < Linhas; ++k)
        produtos.push_back(PrimeiroProduto + k);
    const QByteArray arrayProdutos = ListaArrayPg(produtos);

    std::vector<double> servico, nua_;
    quint64 viagens = 0;
    const int rodadas = RodadasBench(21);
    for (int r = 0; r < rodadas + 1; ++r) {
        QElapsedTimer t;
        t.start();
        TServicoGravarAtendimento s(Atendimento());
        s.Verificar();
        const TResultadoAtendimento resultado = s.Gravar();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        viagens = s.Viagens();
        ASSERT_EQ(resultado.ItensAtendidos, Linhas);
        ASSERT_EQ(resultado.Status, QStringLiteral("AA"));

        // The same rows through bare libpq, one pipeline.
        const QByteArray pvcod = QByteArray::number(
            RetornaValorSQL(QStringLiteral("select nextval('seq_pv1')")).AsInteger());
        std::vector<TEnvio> envios;
        envios.push_back({"begin", {}});
        envios.push_back({"select 1 from cli where cliparcod = 20 for update", {}});
        envios.push_back({"select 1 from est where estempparcod = $1 and estprocod = any($2) "
                          "order by estprocod for update",
                          {empresa, arrayProdutos}});
        envios.push_back({"insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvcliparcod, "
                          "pvparcod, pvopnfcod, pvppcod, pvtccod, pvdlanc, pvvt, pvvtate, "
                          "pvvtatecar, pvqtdetitens, pvqtdetitensate, pvcanal, pvusuparcod) "
                          "values ($1, $2, $2, 'AA', 20, 10, 1, 1, 1, now(), 3000, 3000, 3000, "
                          "100, 100, 'TL', 10)",
                          {empresa, pvcod}});
        // The lines in one statement, numbered in their order, as the save writes them.
        envios.push_back({"insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                          "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivv, "
                          "pvivvate, pvicecod, pvicrcecrcod, pvicrceperccom) select $1, $2, "
                          "u.s, u.p, u.p, 1, 3, 3, 3, 10, 10, 1, 1, 2 from "
                          "unnest(cast($3 as integer[])) with ordinality as u(p, s)",
                          {empresa, pvcod, arrayProdutos}});
        for (const char *sta : {"AP", "CA"})
            envios.push_back({QByteArray("insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, "
                                         "pvspvsta, pvsdhi, pvsdhf, pvsobs, pvspvtccod, "
                                         "pvspvppcod) values ($1, $2, 10, '") +
                                  sta + "', now(), now(), 'HISTORICO', 1, 1)",
                              {empresa, pvcod}});
        envios.push_back({"insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, pvspvsta, "
                          "pvsdhi, pvsobs, pvspvtccod, pvspvppcod) values ($1, $2, 10, 'AA', "
                          "now(), 'Aceito Aprovado', 1, 1)",
                          {empresa, pvcod}});
        envios.push_back({"update cli set clibloqauto = 'S' where cliparcod = 20", {}});
        envios.push_back({"update est set estqtderes = estqtderes + 3 where estempparcod = $1 "
                          "and estprocod = any(cast($2 as integer[]))",
                          {empresa, arrayProdutos}});
        envios.push_back({"with v as (insert into visitas (visitas_cliparcod, visitas_dlan, "
                          "visitas_data_agendamento, visitas_data_realizacao, "
                          "visitas_cod_vendedor, visitas_cod_vendedor_realizou, "
                          "visitas_cod_pedido, visitas_tipo) values (20, now(), now(), now(), "
                          "10, 10, $1, 'N') returning visitas_cod) update cli set "
                          "cli_id_ult_visita = v.visitas_cod from v where cliparcod = 20",
                          {pvcod}});
        envios.push_back({"commit", {}});
        t.restart();
        Pipeline(nua, envios);
        const double msNua = double(t.nsecsElapsed()) / 1e6;

        // The floor's transaction committed its rows (a refused statement would leave it
        // aborted, and every later round would time refusals).
        ASSERT_FALSE(::testing::Test::HasFailure());
        ASSERT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pvi where pvipvcod = :0"),
                                  pvcod.toInt())
                      .AsInteger(),
                  Linhas);

        // Both orders removed and the reservation back to 0: every round starts alike.
        for (const char *sql : {"delete from pvs", "delete from pvi", "delete from pv",
                                "update cli set cli_id_ult_visita = null", "delete from visitas",
                                "update est set estqtderes = 0"})
            ExecutaSQL(QString::fromLatin1(sql));
        if (r > 0) { // the first pair warms the caches
            servico.push_back(ms);
            nua_.push_back(msNua);
        }
    }
    PQfinish(nua);
    std::printf("%d linhas, %d pares alternados (mediana / mínimo, ms)\n", Linhas, rodadas);
    std::printf("  serviço %.2f / %.2f (%llu viagens), transação nua %.2f / %.2f, razão das "
                "medianas %.2f\n",
                Mediana(servico), *std::min_element(servico.begin(), servico.end()),
                static_cast<unsigned long long>(viagens), Mediana(nua_),
                *std::min_element(nua_.begin(), nua_.end()), Mediana(servico) / Mediana(nua_));
    EXPECT_LE(Mediana(servico), 2 * Mediana(nua_));
}
