// The supplier return screen's loading of what is still returnable: an entry invoice of 990
// items (each with a lot) returned ten times in part, its returnable items and lots loaded with
// their return taxes and every value read, against the same statements with the same values
// sent by bare libpq in one pipeline, every value of every row read. The statements are those
// the loading sent in the warm-up round. Rounds alternated, medians. ORVALEK_BENCH_ROUNDS sets
// the rounds (9). A GoogleTest program on a copy of the test template (never registered with
// ctest):
//     source scripts/pg-local && pg_local_start
//     build/src/app/orvalek-db create-template
//     build/bench/receiving/receiving_devolucao_nota_entrada_bench

#include "ListagemBench.h"
#include "MedidasBench.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/rtl/Alocador.h"
#include "receiving/imports/DevolucaoNotaEntrada.h"
#include "testsupport/TestDatabase.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

namespace {

// Seeds one entry and its partial returns, then times two ways of reading what is left of it.
// MontaBase fills the test database and hands back the entry's key, which Carga passes to the
// loading code. One Carga runs under a recorder, and the statements it sent are prepared on a
// second, bare connection. The timed rounds then pit Carga against a replay of that list, so the
// recording has to come first and the seeded rows must stay unchanged. The run fails when the
// loading's median exceeds twice the replay's.
constexpr int Itens = 990, Devolucoes = 10, Empresa = 5001, Operacao = 5921;

// Connects first, since every later statement goes through that connection, and returns the key
// the database gave the entry, which the caller cannot know beforehand.
int MontaBase()
{
    TestDatabase::Conecta(dbvux());
    TControleTransacao::DefinirBanco(&dbvux());
    // The order matters: the items take their nfcod from the entry already inserted, and the
    // returns copy its items. One number serves as product, unit and lot code, and the item
    // sequence is that number less 30000, so 30001 gives 1 and 30990 gives 990. Each item enters
    // with 20 boxes and loses 1 in each of ten returns, leaving 10, so no item or lot is used up.
    // The counts and codes are literals here and must change together with the constants above.
    // The closing analyze gives the planner statistics on the finished rows.
    for (const char *sql :
         {"insert into mun (muncod, mundes, munufsigla) values (5999, 'CAMPINAS', 'SP')",
          "insert into par (parcod, pardes, parcnpjcpf, parmuncod) values (5001, 'EMPRESA', "
          "'11222333000181', 5999), (5901, 'FORNECEDOR', '44555666000259', 5999)",
          "insert into regtrib (regtribcod, regtribdes) values (5990, 'LUCRO REAL')",
          "insert into emp (empparcod, empregtribcod) values (5001, 5990)",
          "insert into conf (confempparcod) values (5001)",
          "insert into forn (forparcod) values (5901)",
          "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_regtribcod, "
          "cstpiscofins_cstdevol) values ('50', 5990, '98')",
          "insert into cst_ipi (cst_ipicod, cst_ipi_devol) values ('00', '49') on conflict do "
          "nothing",
          "insert into cfop (cfopcod, cfopnat) values (1102, 'E'), (5202, 'S') on conflict do "
          "nothing",
          "insert into marcas (marcascod, marcasdes) values (5901, 'MARCA')",
          "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA'), ('DF', 'DEVOLUCAO') "
          "on conflict do nothing",
          "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit) values "
          "(5923, 'COMPRA', 'E', 'CO', 'GC', 'A'), (5921, 'DEVOLUCAO', 'S', 'DF', 'G', 'A')",
          "update opnf set opnfcfopcode = 5202, opnfcfopcodi = 6202, opnfbloqest = 'N' where "
          "opnfcod = 5921",
          "insert into pro (procod, prodes, proref, promarcascod) select g, 'PRODUTO ' || g, "
          "'R' || g, 5901 from generate_series(30001, 30990) g",
          "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) select g, "
          "g, 'P', 'CAIXA', 'CX', 6 from generate_series(30001, 30990) g",
          "insert into est (estempparcod, estprocod, estqtde, estqtdecont) select 5001, g, 600, "
          "600 from generate_series(30001, 30990) g",
          "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpecodproforn) select 5001, "
          "5901, g, 'F' || g from generate_series(30001, 30990) g",
          "insert into lote (lotecod, loteprocod, lotedes) select g, g, 'L' || g from "
          "generate_series(30001, 30990) g",
          "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfdtemi, nfopnfcod) "
          "values (5001, 5901, 1, '1', 'FT', '2026-04-01', 5923)",
          "insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, "
          "nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, nfiqtde, nfiuvemult, nfivl, nfivlunit, "
          "nficfopcod, nficstcod, nficstipicod, nficstpiscofinscod, nfivlipi, nfivlicmsst) select "
          "nfcod, g - 30000, 5001, 5901, 1, '1', g, g, 'CAIXA', 'CX', 20, 6, 200, 10, 1102, "
          "'000', '00', '50', 10, 5 from nf cross join generate_series(30001, 30990) g where "
          "nfempparcod = 5001 and nfnum = 1",
          "insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, nfiloteprocod, "
          "nfiloteuvecod, nfiloteuvedes, nfiloteuveun, nfiloteuvemult, nfiloteqtde) select "
          "nfinfcod, nfiseq, nfiprocod, nfiprocod, nfiuvecod, 'CAIXA', 'CX', 6, 20 from nfi join "
          "nf on nfcod = nfinfcod where nfempparcod = 5001 and nfnum = 1",
          // ten returns of one unit of every item, with their lots
          "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfdtemi, nfopnfcod, "
          "nfdevolnfcod) select 5001, 5901, 100 + g, '1', 'FT', '2026-04-02', 5921, (select "
          "nfcod from nf where nfempparcod = 5001 and nfnum = 1) from generate_series(1, 10) g",
          "insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, "
          "nfiprocod, nfiuvecod, nfiqtde, nfiuvemult, nfivl) select d.nfcod, i.nfiseq, 5001, "
          "5901, d.nfnum, '1', i.nfiprocod, i.nfiuvecod, 1, 6, 10 from nf d join nfi i on "
          "i.nfinfcod = d.nfdevolnfcod where d.nfdevolnfcod is not null",
          "insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, nfiloteprocod, "
          "nfiloteuvecod, nfiloteqtde) select d.nfcod, i.nfiseq, i.nfiprocod, i.nfiprocod, "
          "i.nfiuvecod, 1 from nf d join nfi i on i.nfinfcod = d.nfcod where d.nfdevolnfcod is "
          "not null",
          "analyze"})
        ExecutaSQL(QString::fromLatin1(sql));
    // The session's company has to be the one that owns the rows inserted above. The user code
    // simply takes the same number.
    DefineEmpresaSessao(Empresa);
    Sessao.CodigoUsuario = Empresa;
    // Number 1 belongs to the entry alone, as the returns are numbered 101 to 110.
    return RetornaValorSQL(QStringLiteral("select nfcod from nf where nfempparcod = 5001 and "
                                          "nfnum = 1"))
        .AsInteger();
}

// The screen's side: the load, every value of every item and lot read.
int Carga(int entrada)
{
    const TCargaDevolucao c = CarregaItensDevolucao(entrada, Operacao);
    // A running total that makes the loop touch each value's text. The added 1 per column lets a
    // null or empty value count too.
    qint64 caracteres = 0;
    for (const auto &i : c.Itens)
        for (const auto &[coluna, valor] : i.Campos)
            caracteres += (VarIsNullOrEmpty(valor) ? 0 : valor.AsString().size()) + 1;
    // The available quantity is turned into text as well, so a lot costs a number conversion
    // besides the reading of its description.
    for (const auto &l : c.Lotes)
        caracteres += l.LoteDes.size() + QString::number(l.QtdeDisponivel).size();
    // Checking the total gives the reads above a use, so they cannot be dropped as work without
    // effect.
    EXPECT_GT(caracteres, 0);
    return int(c.Itens.size() + c.Lotes.size());
}

} // namespace

TEST(DevolucaoNotaEntradaBench, EntradaDe990ItensComDezDevolucoes)
{
    ConfiguraAlocadorPrograma(); // the program's own setting (app/main.cpp)
    const int entrada = MontaBase();
    // A second connection to the same database, owned by this test until PQfinish. It keeps the
    // replay apart from the connection the loading uses.
    PGconn *conn = ConexaoNuaEmpresa(TestDatabase::ConnectionString().constData(), Empresa);
    std::vector<TEnvio> comandos;
    {
        // The recorder lives only in this block and brackets a single load, so the list holds one
        // load's statements and no recording is active in the timed rounds. The list is kept
        // outside the block because the replay needs it later.
        TGravacaoComandos gravacao;
        gravacao.Inicia();
        // 990 items and 990 lots make 1980. A smaller count would mean that the seeded returns had
        // used something up.
        EXPECT_EQ(Carga(entrada), 2 * Itens);
        gravacao.Para();
        comandos = gravacao.Comandos();
    }
    // Done once, ahead of the rounds, so that preparing is not part of the replay's measured time.
    PreparaComandos(conn, comandos, "devolucao");
    // 990 + 990 + 1 = 1981 rows, which shows that the replay fetches the same data as the loading
    // before the two are compared.
    EXPECT_EQ(ListagemNua(conn, comandos), 2 * Itens + 1); // and the operation's row

    // The row counts returned inside the rounds are ignored, having been checked just above.
    const TRodadasListagem r = MedeRodadasListagem(
        RodadasBench(9), [&] { Carga(entrada); }, [&] { ListagemNua(conn, comandos); });
    PQfinish(conn);
    // The ratio of these medians can differ from the median of the rounds' ratios, so both are
    // printed. With 10, 20 and 30 ms against 10, 10 and 30 ms, the medians give 20 / 10 = 2, while
    // the ratios 1, 2 and 1 have a median of 1.
    const double g = Mediana(r.Tela), b = Mediana(r.Nua);
    std::printf("Supplier return, loading %d items and lots of an entry returned %d times: %.1f "
                "ms in %llu round trips (%zu statements); bare pipeline %.1f ms; %.2fx (rounds' "
                "ratios: median %.2fx, %.2f-%.2fx)\n",
                Itens, Devolucoes, g, static_cast<unsigned long long>(r.Viagens), comandos.size(),
                b, g / b, Mediana(r.Razoes), *std::min_element(r.Razoes.begin(), r.Razoes.end()),
                *std::max_element(r.Razoes.begin(), r.Razoes.end()));
    // Comes after the printing, so the figures are shown even when the limit is broken. 30 ms
    // against 15 ms still passes, 31 ms against 15 ms does not.
    EXPECT_LE(g / b, 2.0);
}
