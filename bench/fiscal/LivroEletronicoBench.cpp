// Block 0 and the closing blocks of the electronic fiscal book (plain) of the generated month —
// 20,000 notes of 10 items of company 1 — written by TGeradorLivroEletronico, against a bare
// floor doing the same work: the same rows read through libpq (the CFOP check, the company, the
// accountant, the participants, the items, the operations and the observation sums, every cell
// read), the same lines composed in plain C++ with their counter and written by plain file
// writes. Before the rounds both sides write once and the files are compared byte for byte: the
// run fails if they differ. The two sides are alternated round by round in one run; medians.
//
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_fiscal") is dropped and made by the
// month generator (GeradorMesFiscal.h), then given what the book reads beyond the Sintegra
// file: the invoices' species, the operations' status, the stock rows' genre and the
// accountant.
//     scripts/pg-local run build/bench/fiscal/fiscal_livro_bench
// Goal: the writer within 2× the floor.

#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "ArquivoBench.h"
#include "GeradorMesFiscal.h"
#include "LivroNuaBench.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "fiscal/book/GeradorLivroEletronico.h"
#include "platform/db/TDatabase.h"

#include <libpq-fe.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

PGconn *Conexao = nullptr;
std::unique_ptr<QTemporaryDir> Pasta;
std::unique_ptr<TGeradorLivroEletronico> Gerador;

void ComparaSaidas();

void Prepara()
{
    TTamanhoMesFiscal tamanho;
    Conexao = CriaBancoMesFiscal(NomeBancoBench("orvalek_bench_fiscal"), tamanho);
    for (const char *sql :
         {"update nf set nfespecie = nfopnfesp where nfcod > 0", "update opnf set opnfsta = 'GC'",
          "update est set estgenero = lpad(cast(estprocod % 97 as text), 2, '0')",
          "update emp set emp_cont_nome = 'ESCRITORIO CONTABIL', emp_cont_cnpj = "
          "'11111111000191', emp_cont_crc = 'SP-123456', emp_cont_uf = 'SP', emp_cont_fone = "
          "'1132320000' where empparcod = 1",
          "analyze"})
        ExecutaBench(Conexao, sql);
    Pasta = std::make_unique<QTemporaryDir>();
    qputenv("ORVALEK_HOME", Pasta->filePath(QStringLiteral("programa")).toUtf8());
    dbvux().SetConnectionString(QByteArray("host=") + PQhost(Conexao) + " port=" + PQport(Conexao) +
                                " dbname=" + PQdb(Conexao) + " user=" + PQuser(Conexao));
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    DefineEmpresaSessao(1);
    MontaCFOPLivroEletronico();
    Gerador = std::make_unique<TGeradorLivroEletronico>();
    Gerador->Opcoes.Pasta = Pasta->path();
    Gerador->Opcoes.Inicio = InicioMesFiscal();
    Gerador->Opcoes.Fim = FimMesFiscal();
    ComparaSaidas();
}

// ---- The floor.

const char *const ListaLivro =
    "{1101,1102,1117,1118,1152,1201,1202,1205,1209,1253,1256,1303,1401,1403,1407,1410,1411,1550,"
    "1551,1552,1556,1652,1653,1900,1902,1905,1908,1909,1910,1914,1922,1949,2101,2102,2113,2117,"
    "2122,2126,2151,2201,2202,2209,2303,2401,2403,2550,2551,2556,2652,2653,2908,2910,2914,2920,"
    "2922,2933,2949,3102,5403,6403,5101,5102,5114,5115,5151,5152,5202,5405,5411,5553,5556,5661,"
    "5901,5906,5908,5910,5914,5915,5917,5920,5921,5927,5949,6101,6102,6114,6115,6201,6202,6404,"
    "6411,6661,6908,6910,6914,6915,6917,6921,6927,6949}";

// $1 the company, $2 and $3 the period.
#define ESCRITURADAS_NUA                                                                           \
    " nf.nfcod > 0 and nf.nfempparcod = $1 and cast(nf.nfcadhorario as date) between $2 and $3 "   \
    "and opnf.opnfsta = 'GC' and opnf.opnftopnfcod <> 'AJ' and nf.nfsta <> 'EX' "
#define NOTAS_NUA                                                                                  \
    " from nf join opnf on opnf.opnfcod = nf.nfopnfcod join nfi on nfi.nfinfcod = nf.nfcod "

std::string GeraNua()
{
    const std::string caminho = Pasta->filePath(QStringLiteral("nua.txt")).toStdString();
    TEscritaNua e{std::fopen(caminho.c_str(), "wb"), {}, {}};
    const char *inicio = "2024-03-01", *fim = "2024-03-31";
    {
        const TResultadoNua cfop = ConsultaNua(
            Conexao,
            "select cfopcod, cfopdes from nf join nfi on nfi.nfinfcod = nf.nfcod join cfop on "
            "nfi.nficfopcod = cfop.cfopcod where cast(nf.nfcadhorario as date) between $1 and $2 "
            "and nf.nfempparcod = $3 and nf.nfcod > 0 and cfopcod <> all(cast($4 as integer[])) "
            "group by cfopcod, cfopdes order by cfopcod",
            {inicio, fim, "1", ListaLivro});
        if (cfop.Linhas() > 0)
            throw std::runtime_error("CFOP fora das listas do livro");
    }
    const TResultadoNua empresa = ConsultaNua(
        Conexao,
        "select pardes, parcnpjcpf, parierg, munufsigla, muncod, parfan, parcep, parrua, "
        "parbai, parfone, parfax, paremail from par left join mun on parmuncod = muncod "
        "where parcod = $1",
        {"1"});
    const std::string cnpj = Digitos(empresa.T(0, 1)), cep = Digitos(empresa.T(0, 6));
    const std::string ibge = empresa.T(0, 4);
    e.Linha({"0000", "LFPD", "002", "", "00", "01032024", "31032024", "0", "0", empresa.T(0, 0),
             cnpj.c_str(), "", "", empresa.T(0, 3), empresa.T(0, 2), ibge.c_str(), "", "0"});
    e.Linha({"0001", "0"});
    e.Linha({"0005", empresa.T(0, 5), cep.c_str(), empresa.T(0, 7), "", "", empresa.T(0, 8), "", "",
             empresa.T(0, 9), empresa.T(0, 10), empresa.T(0, 11)});
    e.Linha({"0020", "DF001", ""});
    {
        const TResultadoNua c = ConsultaNua(
            Conexao,
            "select emp_cont_nome, emp_cont_cnpj, emp_cont_cpf, emp_cont_crc, emp_cont_uf, "
            "emp_cont_cep, emp_cont_rua, emp_cont_bairro, emp_cont_fone, emp_cont_fax, "
            "emp_cont_email from emp where empparcod = $1",
            {"1"});
        e.Linha({"0100", c.T(0, 0), c.T(0, 1), c.T(0, 2), c.T(0, 3), c.T(0, 4), c.T(0, 5),
                 c.T(0, 6), "", "", c.T(0, 7), "", "", c.T(0, 8), c.T(0, 9), c.T(0, 10)});
    }
    e.Linha({"0125", "", "", "", "", "", ""});
    {
        const TResultadoNua p = ConsultaNua(
            Conexao,
            "select par.parcod, par.pardes, par.parcnpjcpf, mun.munufsigla, par.parierg, "
            "mun.muncod, par.parcep, par.parrua, par.parbai, par.parfone, par.parfax" NOTAS_NUA
            "join par on par.parcod = nf.nfparcod left join mun on par.parmuncod = mun.muncod "
            "where" ESCRITURADAS_NUA "and nf.nfespecie = 'NF' group by par.parcod, par.pardes, "
            "par.parcnpjcpf, mun.munufsigla, par.parierg, mun.muncod, par.parcep, par.parrua, "
            "par.parbai, par.parfone, par.parfax order by par.parcod",
            {"1", inicio, fim});
        for (int l = 0; l < p.Linhas(); ++l) {
            const std::string codigo = Preenche(p.T(l, 0), 11), documento = Digitos(p.T(l, 2));
            const std::string cepParte = Preenche(Digitos(p.T(l, 6)), 8);
            e.Linha({"0150", codigo.c_str(), p.T(l, 1), "01058",
                     documento.size() == 14 ? documento.c_str() : "",
                     documento.size() == 11 ? documento.c_str() : "", "", "", p.T(l, 3), p.T(l, 4),
                     "", p.T(l, 5), "", ""});
            e.Linha({"0175", cepParte.c_str(), p.T(l, 7), "", "", p.T(l, 8), "00000000", "",
                     p.T(l, 9), p.T(l, 10)});
        }
    }
    {
        const TResultadoNua i = ConsultaNua(
            Conexao,
            "select pro.procod, pro.prodes, est.estgenero" NOTAS_NUA
            "join pro on pro.procod = nfi.nfiprocod join marcas on pro.promarcascod = "
            "marcas.marcascod join est on est.estprocod = pro.procod and est.estempparcod = "
            "nf.nfempparcod where" ESCRITURADAS_NUA "and opnf.opnfesp = 'NF' and nfi.nficfopcod "
            "= any(cast($4 as integer[])) and exists (select 1 from uve_base u where u.uveprocod = "
            "nfi.nfiprocod and u.uvetipo = 'P') group by pro.procod, pro.prodes, est.estgenero "
            "order by pro.procod",
            {"1", inicio, fim, ListaLivro});
        for (int l = 0; l < i.Linhas(); ++l) {
            const std::string codigo = Preenche(i.T(l, 0), 10);
            e.Linha({"0200", codigo.c_str(), i.T(l, 1), i.T(l, 2), ""});
        }
    }
    {
        const TResultadoNua o = ConsultaNua(
            Conexao,
            "select opnf.opnfcod, opnf.opnfdes" NOTAS_NUA
            "join cfop on nfi.nficfopcod = cfop.cfopcod where" ESCRITURADAS_NUA
            "and nf.nfespecie = 'NF' and nfi.nficfopcod = any(cast($4 as integer[])) group by "
            "opnf.opnfcod, opnf.opnfdes order by opnf.opnfcod",
            {"1", inicio, fim, ListaLivro});
        for (int l = 0; l < o.Linhas(); ++l)
            e.Linha({"0400", o.T(l, 0), o.T(l, 1)});
    }
    {
#define SOMA_NUA(valor, lista)                                                                     \
    "coalesce(sum(round(coalesce(" valor ", 0), 2)) filter (where nfi.nficfopcod = any('" lista    \
    "')), 0) > 0"
#define SAIDAS_INTERNAS                                                                            \
    "{5101,5102,5114,5115,5151,5152,5202,5405,5411,5553,5556,5661,5901,5906,5908,5910,5914,5915,"  \
    "5917,5920,5921,5927,5949}"
#define SAIDAS_INTERESTADUAIS                                                                      \
    "{6101,6102,6114,6115,6201,6202,6404,6411,6661,6908,6910,6914,6915,6917,6921,6927,6949}"
#define ENTRADAS_INTERNAS                                                                          \
    "{1101,1102,1117,1118,1152,1201,1202,1205,1209,1253,1256,1303,1401,1403,1407,1410,1411,1550,"  \
    "1551,1552,1556,1652,1653,1900,1902,1905,1908,1909,1910,1914,1922,1949}"
#define ENTRADAS_INTERESTADUAIS                                                                    \
    "{2101,2102,2113,2117,2122,2126,2151,2201,2202,2209,2303,2401,2403,2550,2551,2556,2652,2653,"  \
    "2908,2910,2914,2920,2922,2933,2949,3102}"
        const TResultadoNua s = ConsultaNua(
            Conexao,
            "select " SOMA_NUA("nfi.nfivlicms", SAIDAS_INTERNAS) ", " SOMA_NUA("nfi.nfivlicms", SAIDAS_INTERESTADUAIS) ", " SOMA_NUA(
                "nfi.nfivlicmsst",
                "{5403}") ", " SOMA_NUA("nfi.nfivlicmsst",
                                        "{6403}") ", " SOMA_NUA("nfi.nfivlicms",
                                                                ENTRADAS_INTERNAS) ", " SOMA_NUA("n"
                                                                                                 "f"
                                                                                                 "i"
                                                                                                 "."
                                                                                                 "n"
                                                                                                 "f"
                                                                                                 "i"
                                                                                                 "v"
                                                                                                 "l"
                                                                                                 "i"
                                                                                                 "c"
                                                                                                 "m"
                                                                                                 "s",
                                                                                                 ENTRADAS_INTERESTADUAIS)
                NOTAS_NUA "where" ESCRITURADAS_NUA "and nf.nfespecie = 'NF'",
            {"1", inicio, fim});
        const char *const observacoes[][2] = {
            {"000", "Debito: saidas internas"},
            {"001", "Debito: saidas interestaduais"},
            {"002", "Debito: saidas internas com ICMS da substituicao tributaria"},
            {"003", "Debito: saidas interestaduais com ICMS da substituicao tributaria"},
            {"300", "Credito: entradas internas"},
            {"301", "Credito: entradas interestaduais"}};
        for (int c = 0; c < 6; ++c)
            if (s.T(0, c)[0] == 't')
                e.Linha({"0450", observacoes[c][0], observacoes[c][1]});
    }
    e.Encerra("0990");
    e.Linha({"A001", "1", ibge.c_str()});
    e.Encerra("A990");
    e.Linha({"B001", "1", ibge.c_str()});
    e.Encerra("B990");
    e.Linha({"C001", "0"});
    e.Encerra("C990");
    e.Linha({"D001", "1"});
    e.Encerra("D990");
    e.Linha({"E001", "0"});
    e.Encerra("E990");
    e.Linha({"H001", "1"});
    e.Linha({"H020", "31032024", "0,00"});
    e.Encerra("H990");
    e.Linha({"8001", "1", "DF"});
    e.Encerra("8990");
    e.Bloco9();
    return caminho;
}

void ComparaSaidas()
{
    if (!Gerador->GeraLivroEletronico())
        throw std::runtime_error("o livro não foi gerado");
    ComparaArquivosBench(LeArquivoBench(TGeradorLivroEletronico::CaminhoArquivo(
                             Pasta->path(), InicioMesFiscal(), FimMesFiscal())),
                         LeArquivoBench(QString::fromStdString(GeraNua())));
}

void BM_LivroAlternado(benchmark::State &state)
{
    TRodadasAlternadas rodadas("livro", "nua");
    std::vector<double> cpu, cpuNua;
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                const double antes = CpuProcessoMs();
                Gerador->GeraLivroEletronico();
                cpu.push_back(CpuProcessoMs() - antes);
            },
            [&] {
                const double antes = CpuProcessoMs();
                GeraNua();
                cpuNua.push_back(CpuProcessoMs() - antes);
            });
    }
    state.counters["cpu_livro_ms"] = MedianaRodadas(cpu);
    state.counters["cpu_nua_ms"] = MedianaRodadas(cpuNua);
    rodadas.Registra(state);
}
BENCHMARK(BM_LivroAlternado)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<decltype(&Prepara), QApplication>(argc, argv, &Prepara);
}
