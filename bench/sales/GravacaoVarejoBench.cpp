// The counter/wholesale order's save with 50 lines (TServicoGravacaoPVVarejo: the checks, the
// locks and the reads under them, the header and lines as the screen's update objects send them,
// the served quantities, the commissions, the history, the client and the reservation, the
// commit) against a bare libpq transaction writing the same rows (one pipeline: begin, the header,
// the 50 lines with their served quantities and commissions, the history row, the client, the 50
// stock rows' reservation, commit). Pairs alternated in one process, the first pair discarded;
// median and minimum printed. A GoogleTest program on a copy of the test template (never
// registered with ctest):
//     source scripts/pg-local && pg_local_start
//     export ORVALEK_TEST_TEMPLATE=orvalek_template_bench
//     build/src/app/orvalek-db create-template
//     QT_QPA_PLATFORM=offscreen build/bench/sales/sales_gravacao_varejo_bench

#include "../common/ConexaoNua.h"
#include "FixtureVendasBench.h"
#include "MedidasBench.h"
#include "PipelineBench.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "products/RegistroProdutos.h"
#include "sales/GravacaoPVVarejo.h"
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

constexpr int Linhas = 50;
constexpr int PrimeiroProduto = 7100;

TPedidoGravacaoPVVarejo Pedido()
{
    TPedidoGravacaoPVVarejo p;
    p.Empresa = 1;
    p.Usuario = 30;
    p.Inserindo = true;
    p.Rca = TFixtureVendas::Vendedor;
    p.Cliente = TFixtureVendas::Cliente;
    p.Plano = TFixtureVendas::PlanoColuna1;
    p.TipoCobranca = TFixtureVendas::TipoCobranca;
    p.Operacao = TFixtureVendas::Operacao;
    p.LivroPreco = TFixtureVendas::Livro;
    p.CnpjCpfCliente = QStringLiteral("12345678000190");
    p.DataProgramada = QDateTime::currentDateTime();
    for (int k = 0; k < Linhas; ++k)
        p.Itens.push_back(
            {PrimeiroProduto + k, PrimeiroProduto + k, 3, 1, 10, 10, QStringLiteral("PRODUTO")});
    p.ValorTotal = 30.0 * Linhas;
    return p;
}

// The screen's header and lines, one statement each, as its update objects send them.
void EscritasTela(const TPedidoGravacaoPVVarejo &p, TCommandBatch &lote, int pvcod)
{
    lote.Add(QStringLiteral("insert into pv (pvempparcod, pvcod, pvca, pvsta, pvcliparcod, "
                            "pvparcod, pvopnfcod, pvppcod, pvtccod, pvdprog, pvdlanc, pvvt) "
                            "values (:0, :1, 'BL', 'AA', :2, :3, :4, :5, :6, now(), now(), :7)"),
             VarArrayOf({p.Empresa, pvcod, p.Cliente, p.Rca, p.Operacao, p.Plano, p.TipoCobranca,
                         p.ValorTotal}));
    for (const TItemGravacaoPVVarejo &i : p.Itens)
        lote.Add(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, "
                                "pviuvessegcod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, "
                                "pvivv, pvivvate) values (:0, :1, :2, :3, :4, :5, :5, :5, :6, "
                                ":7)"),
                 VarArrayOf({p.Empresa, pvcod, i.Produto, i.Embalagem, i.Multiplicador, i.Qtde,
                             i.ValorVenda, i.ValorAtendido}));
}

} // namespace

TEST(GravacaoVarejoBench, ServicoContraTransacaoNua)
{
    TFixtureVendas fixture(dbvux());
    MontaFixtureVendasBench(fixture);
    ProdutosUnitariosBench(fixture, PrimeiroProduto, Linhas, QStringLiteral("PRODUTO "));
    for (const char *sql :
         {"insert into conf (confempparcod, conftravaprodutosemestoque) values (1, 'S')",
          "create sequence if not exists seq_pv1",
          "insert into par (parcod, pardes) values (30, 'VENDEDORA ANA')",
          "insert into ce (cecod, cedes, cesigla) values (1, 'GERAL', 'G')",
          "update est set estcecod = 1",
          "insert into crce (crceempparcod, crcecrcod, crcececod, crceperccom) values (1, 1, 1, "
          "2)",
          "analyze"})
        ExecutaSQL(QString::fromLatin1(sql));
    DefineEmpresaSessao(1);
    Sessao.CodigoUsuario = 30;

    PGconn *nua = ConectaNua(TestDatabase::ConnectionString().constData());
    ASSERT_EQ(PQstatus(nua), CONNECTION_OK);
    const QByteArray empresa = "1";

    std::vector<double> servico, nua_;
    quint64 viagens = 0;
    const int rodadas = RodadasBench(21);
    for (int r = 0; r < rodadas + 1; ++r) {
        QElapsedTimer t;
        t.start();
        TServicoGravacaoPVVarejo s(Pedido());
        s.Verificar();
        viagens = s.Viagens();
        const TPedidoGravacaoPVVarejo p = s.Pedido();
        const TResultadoGravacaoPVVarejo resultado = s.Gravar(
            QString(), [&p](TCommandBatch &lote, int pvcod) { EscritasTela(p, lote, pvcod); });
        const double ms = double(t.nsecsElapsed()) / 1e6;
        viagens += s.Viagens();
        ASSERT_EQ(resultado.ItensAtendidos, Linhas);

        // The same rows through bare libpq, one pipeline.
        const QByteArray pvcod = QByteArray::number(
            RetornaValorSQL(QStringLiteral("select nextval('seq_pv1')")).AsInteger());
        std::vector<TEnvio> envios;
        envios.push_back({"begin", {}});
        envios.push_back({"insert into pv (pvempparcod, pvcod, pvca, pvsta, pvcliparcod, "
                          "pvparcod, pvopnfcod, pvppcod, pvtccod, pvdprog, pvdlanc, pvvt, "
                          "pvvtate, pvqtdetitensate) values ($1, $2, 'BL', 'AA', 20, 10, 1, 1, "
                          "1, now(), now(), 1500, 1500, 50)",
                          {empresa, pvcod}});
        for (int k = 0; k < Linhas; ++k)
            envios.push_back({"insert into pvi (pvipvempparcod, pvipvcod, pviprocod, "
                              "pviuvessegcod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, "
                              "pvivv, pvivvate, pvicecod, pvicrcecrcod, pvicrceperccom) values "
                              "($1, $2, $3, $3, 1, 3, 3, 3, 10, 10, 1, 1, 2)",
                              {empresa, pvcod, QByteArray::number(PrimeiroProduto + k)}});
        envios.push_back({"insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, pvspvsta, "
                          "pvsdhi, pvsobs, pvspvtccod, pvspvppcod) values ($1, $2, 30, 'AA', "
                          "now(), 'Pedido Aceito e Aprovado', 1, 1)",
                          {empresa, pvcod}});
        envios.push_back({"update cli set clibloqauto = 'S', cliultpvcod = $1 where cliparcod "
                          "= 20",
                          {pvcod}});
        for (int k = 0; k < Linhas; ++k)
            envios.push_back({"update est set estqtderes = estqtderes + 3 where estprocod = $1 "
                              "and estempparcod = $2",
                              {QByteArray::number(PrimeiroProduto + k), empresa}});
        envios.push_back({"commit", {}});
        t.restart();
        Pipeline(nua, envios);
        const double msNua = double(t.nsecsElapsed()) / 1e6;

        // Both orders removed and the reservation back to 0: every round starts alike.
        for (const char *sql : {"delete from pvs", "delete from pvi", "delete from pv",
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
