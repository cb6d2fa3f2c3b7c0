// The Sintegra file (records 10 to 54, 60, 70, 75 and 90) of the generated month — 20,000 notes of
// 10 items of company 1 and the days of its five fiscal printers — written by TGeradorSintegra,
// against a bare floor doing the same work: the same rows read through libpq (one statement per
// record family, every cell read), the same lines composed in plain C++ from the text of the
// results and written by plain file writes. Before the rounds both sides write once and the files
// are compared byte for byte: the run fails if they differ. The two sides are alternated round by
// round in one run; medians.
//
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_fiscal") is dropped and made by the
// month generator (GeradorMesFiscal.h).
//     scripts/pg-local run build/bench/fiscal/fiscal_sintegra_bench
// Goal: the writer within 2× the floor.

#include "../common/ComandoNuaBench.h"
#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "ArquivoBench.h"
#include "GeradorMesFiscal.h"
#include "LarguraFixaNua.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "fiscal/sintegra/GeradorSintegra.h"
#include "platform/db/StatementTrace.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/MathUtils.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Set once by Prepara and then used by each query of GeraNua. Gerador does not receive it: the
// writer reaches the database through the connection that AbreProgramaBench sets up.
PGconn *Conexao = nullptr;
// Holds the output of both sides: it is the writer's Opcoes.Pasta, and GeraNua puts nua.txt in it,
// so both write to the same file system. The directory goes away with this object.
std::unique_ptr<QTemporaryDir> Pasta;
std::unique_ptr<TGeradorSintegra> Gerador;

// Both sides take their period from this pair. GeraNua turns it into text parameters, and the
// writer gets the QDateTime values.
const QDateTime Inicio(InicioMesFiscal(), QTime(0, 0));
// The 999 milliseconds keep a note registered within the last second of the month inside the
// inclusive "between" of the statements.
const QDateTime Fim(FimMesFiscal(), QTime(23, 59, 59, 999));

// Declared ahead because Prepara ends by calling it, while its body needs GeraNua, which is
// defined further down.
void ComparaSaidas();

// The order matters: the database is created first, then the program is opened on it, then the
// writer gets its options, and only then can ComparaSaidas run both sides. GeraNua also needs
// Conexao and Pasta to be set by this point.
void Prepara()
{
    TTamanhoMesFiscal tamanho;
    Conexao = CriaBancoMesFiscal(NomeBancoBench("orvalek_bench_fiscal"), tamanho);
    Pasta = std::make_unique<QTemporaryDir>();
    AbreProgramaBench(Conexao, *Pasta);
    Gerador = std::make_unique<TGeradorSintegra>();
    // The same species that GeraNua binds as $1; a different value here would make the two sides
    // select different notes.
    Gerador->Opcoes.Especie = QStringLiteral("NF");
    Gerador->Opcoes.Pasta = Pasta->path();
    ComparaSaidas();
}

// ---- The floor.

// The families' statements: $1 species, $2 and $3 the period, $4 the company. The notes of both
// directions with their items, entries first, in the record's order.
#define NOTAS_NUA                                                                                  \
    " from nf join opnf on opnf.opnfcod = nf.nfopnfcod join par on par.parcod = nf.nfparcod "      \
    "left join mun on mun.muncod = par.parmuncod left join cli on cli.cliparcod = nf.nfparcod "    \
    "left join mun ment on ment.muncod = coalesce(cli.climuncodent, par.parmuncod) join nfi on "   \
    "nfi.nfinfcod = nf.nfcod where opnf.opnfesp = $1 and nf.nfcadhorario between $2 and $3 and "   \
    "nf.nfempparcod = $4 and nf.nfcod > 0 and opnf.opnftopnfcod not in ('AJ', 'CF') and "          \
    "opnf.opnfnat in ('E', 'S') "
// The columns that open each note statement, read by position: 0 direction, 1 note code, 2 series,
// 3 number, 4 registration time, 5 ST amount, 6 CNPJ, 7 delivery state, 8 status, 9 operation
// type, 10 origin, 11 whether a client row exists, 12 and 13 the two registrations. The text ends
// in a comma so that a family's own columns can follow directly. Moving a column here means
// changing TNotaNua, PorNotaNua, the 54 block and the ordinals in the "order by" clauses.
#define CABECALHO_NUA                                                                              \
    "select opnf.opnfnat = 'S', nf.nfcod, nf.nfserie, nf.nfnum, nf.nfcadhorario, "                 \
    "nf.nfvlicmsst, par.parcnpjcpf, ment.munufsigla, nf.nfsta, opnf.opnftopnfcod, "                \
    "opnf.opnforigem, cli.cliparcod is not null, cli.cli_ie_ent, par.parierg, "
// Must equal the number of columns in CABECALHO_NUA: a family's own column k is read at
// ColunasCabecalho + k, so the CFOP, first in each family, is at index 14.
constexpr int ColunasCabecalho = 14;

// The ordinals in "order by 1, 5" count from one, so they mean the direction and nfcadhorario
// (indexes 0 and 4); false sorts before true, which puts entries first. Having nfcod ahead of
// nfiseq keeps the rows of a note together, as PorNotaNua requires.
const char *const Registro50Nua =
    CABECALHO_NUA "nfi.nficfopcod, nfi.nfialiqicms, nfi.nfivl, nfi.nfivlipi, nfi.nfibcicms, "
                  "nfi.nfivlicms, nfi.nfivlisento, nfi.nfivldesprat, nfi.nfivldesc, "
                  "nfi.nfivlicmsst, nfi.nfivloutros, nfi.nfivlfrete, nfi.nfivlseguro" NOTAS_NUA
                  "and nf.nfsta <> 'XX' order by 1, 5, nf.nfnum, nf.nfserie, nf.nfparcod, "
                  "nf.nfempparcod, nf.nfcod, nfi.nfiseq";
// The "case" yields null for entries, so they tie on it and fall through to the registration time,
// while exits are ordered by issue date first. Both the note and the item must carry an ST amount
// for a row to appear.
const char *const Registro53Nua =
    CABECALHO_NUA "nfi.nficfopcod, nfi.nfibcicmsst, nfi.nfivlicmsst, nfi.nfivldesprat, "
                  "nfi.nfivlfrete, nfi.nfivlseguro" NOTAS_NUA
                  "and nf.nfsta <> 'XX' and nf.nfvlicmsst > 0 and nfi.nfivlicmsst > 0 order by 1, "
                  "case when opnf.opnfnat = 'S' then nf.nfdtemi end, 5, nf.nfnum, nf.nfserie, "
                  "nf.nfparcod, nf.nfempparcod, nf.nfcod, nfi.nfiseq";
// Unlike 50 and 53, this one also leaves out notes with status EX, and it orders by CNPJ, series
// and number instead of by time.
const char *const Registro54Nua =
    CABECALHO_NUA "nfi.nficfopcod, nfi.nfialiqicms, nfi.nfiprocod, nfi.nfiqtde, nfi.nficstcod, "
                  "nfi.nfivl, nfi.nfibcicms, nfi.nfibcicmsst, nfi.nfivldesc, nfi.nfivlipi, "
                  "nfi.nfivlfrete, nfi.nfivlseguro" NOTAS_NUA
                  "and nf.nfsta not in ('EX', 'XX') order by 1, par.parcnpjcpf, nf.nfserie, "
                  "nf.nfnum, nf.nfparcod, nf.nfempparcod, nf.nfcod, nfi.nfiseq";

// The freight bills of the company entered in the period ($1, $2 the period, $3 the company).
const char *const Registro70Nua =
    "select parcnpjcpf, cfrete_dlan, munufsigla, cfrete_modelo, cfrete_serie, cfrete_subserie, "
    "cfrete_conhecimento, cfrete_cfop, cfrete_comp_totalserv, cfrete_comp_bcicms, "
    "cfrete_comp_vicms, cfrete_comp_isento, cfrete_comp_outros, cfrete_frete, cfrete_situacao, "
    "cliparcod is not null, cli_ie_ent, parierg from cfrete join par on cfrete_fornecedor_cod = "
    "parcod join mun on parmuncod = muncod left join cli on cliparcod = parcod where cfrete_dlan "
    "between cast($1 as timestamp)::date and cast($2 as timestamp)::date and cfrete_empparcod = "
    "$3 order by cfrete_dlan, cfrete_demi, cfrete_conhecimento";
// The products of the notes grouped as record 75 reads them, entries first, each direction in
// order of the group's first note.
const char *const Registro75Nua =
    "select pro.procod, max(pro.prodes), uve.uveun, nfi.nfibcicmsst, gt.gtaliqicms, "
    "gt.gtpercredbc, pro.proncm from nf join opnf on opnf.opnfcod = nf.nfopnfcod join nfi on "
    "nfi.nfinfcod = nf.nfcod join pro on pro.procod = nfi.nfiprocod join uve on uve.uvecod = "
    "nfi.nfiuvecod left join marcas on marcas.marcascod = pro.promarcascod left join (trib join "
    "regtrib on regtrib.regtribcod = trib.tribregtribcod join emp on emp.empregtribcod = "
    "regtrib.regtribcod join gt on gt.gtcod = trib.tribgtcod) on trib.tribncm = pro.proncm and "
    "trib.tribufdest = trib.tribuforig and emp.empparcod = nf.nfempparcod where opnf.opnfesp = "
    "$1 and nf.nfcadhorario between $2 and $3 and nf.nfempparcod = $4 and nf.nfcod > 0 and "
    "opnf.opnftopnfcod not in ('AJ', 'CF') and nf.nfsta not in ('EX', 'XX') and opnf.opnfnat in "
    "('E', 'S') group by opnf.opnfnat, pro.procod, uve.uvecod, marcas.marcasdes, pro.proref, "
    "pro.proncm, uve.uveun, uve.uvemult, nfi.nfibcicmsst, gt.gtcstcod, gt.gtaliqicms, "
    "gt.gtpercredbc order by opnf.opnfnat, min(nf.nfcod), pro.procod, uve.uvecod, "
    "nfi.nfibcicmsst, gt.gtcstcod, gt.gtaliqicms, gt.gtpercredbc";

// The fiscal printers' rows of the period ($1, $2 the days, $3 the company) of the company's
// printers, in the writer's orders: the days, then each table of their rows.
#define ECF_NUA(tabela)                                                                            \
    " from " tabela " where " tabela "_dtemi between cast($1 as timestamp)::date and cast($2 as "  \
    "timestamp)::date and exists (select 1 from ecf where ecfempparcod = $3 and "                  \
    "btrim(ecfnumserie) "                                                                          \
    "= btrim(" tabela "_numserie)) order by " tabela "_numserie, " tabela "_dtemi, "
// ECF_NUA is pasted between string literals and ends in an open "order by" list, so each statement
// has to supply its last sort keys after it. All four tables begin with import, serial, day, type
// and subtype at indexes 0 to 4, which lets one pair of helpers in GeraNua serve them all.
const char *const Registro60MNua =
    "select sint60m_arqid, sint60m_numserie, sint60m_dtemi, sint60m_tip, sint60m_subtip, "
    "sint60m_numordem, sint60m_modelodocfiscal, sint60m_contadoridia, sint60m_contadorfdia, "
    "sint60m_contadorz, sint60m_contadorreinicio, sint60m_valorvendabruta, "
    "sint60m_totalgeral" ECF_NUA("sint60m") "sint60m_numordem, sint60m_contadorz, sint60m_id";
const char *const Registro60ANua =
    "select sint60a_arqid, sint60a_numserie, sint60a_dtemi, sint60a_tip, sint60a_subtip, "
    "sint60a_staliq, sint60a_totalparcial, sint60a_excluido, sint60a_isento" ECF_NUA(
        "sint60a") "sint60a_staliq, sint60a_id";
const char *const Registro60DNua =
    "select sint60d_arqid, sint60d_numserie, sint60d_dtemi, sint60d_tip, sint60d_subtip, "
    "sint60d_codpro, sint60d_qtde, sint60d_valor, sint60d_bcicms, sint60d_staliq, "
    "sint60d_vicms" ECF_NUA("sint60d") "sint60d_staliq, sint60d_id";
// The sort by rate and then id fixes the order of the item lines within a day, since GeraNua
// appends them to the day's list as they arrive.
const char *const Registro60INua =
    "select sint60i_arqid, sint60i_numserie, sint60i_dtemi, sint60i_tip, sint60i_subtip, "
    "sint60i_modelodocfiscal, sint60i_numordem, sint60i_numitem, sint60i_codpro, sint60i_qtde, "
    "sint60i_valor, sint60i_bcicms, sint60i_staliq, sint60i_vicms, "
    "sint60i_excluido" ECF_NUA("sint60i") "sint60i_staliq, sint60i_id";
// The printers' products of the month, of the imports of the company's printers.
const char *const Registro75ECFNua =
    "select sint75_codpro, pro.proncm, sint75_desc, sint75_un, sint75_aliqicms, "
    "sint75_percredbcicms, sint75_bcicmsst from sint75 left join pro on pro.procod = case when "
    "btrim(sint75_codpro) ~ '^[0-9]{1,9}$' then cast(btrim(sint75_codpro) as integer) end where "
    "sint75_dti = cast($1 as timestamp)::date and sint75_dtf = cast($2 as timestamp)::date and "
    "exists (select 1 from sint60m join ecf on btrim(ecfnumserie) = btrim(sint60m_numserie) and "
    "ecfempparcod = $3 where sint60m_arqid = sint75_arqid) order by sint75_dti, sint75_dtf, "
    "sint75_id, sint75_codpro";

// The note's columns: the state, the registration and the party's fields of 50 and 53.
struct TNotaNua
{
    // True for an exit; it also decides which item expenses and which rounding the record totals
    // use.
    bool saida;
    std::string uf;
    std::string inscricao;
    std::string cnpj;
    std::string serie;
    long numero;
    std::string data;
    char situacao;
    char emitente;

    // Built from a single row, normally the first of a note, as the header columns repeat on each
    // of its item rows. The strings are copies, so a note does not depend on the result's buffers.
    TNotaNua(const TResultadoNua &r, int l)
    {
        saida = r.B(l, 0);
        // An origin beginning with E replaces the state by EX; otherwise the state is that of the
        // delivery city, which the query takes from the party's own city when the client has none.
        uf = r.T(l, 10)[0] == 'E' ? "EX" : r.T(l, 7);
        // The client's delivery registration is used whenever a client row exists, even if it is
        // empty; the party's own is not tried after it. libpq returns a null cell as an empty
        // string, so a missing value, or one without digits, ends up as ISENTO.
        inscricao = Digitos(r.B(l, 11) ? r.T(l, 12) : r.T(l, 13));
        if (inscricao.empty())
            inscricao = "ISENTO";
        cnpj = r.T(l, 6);
        serie = r.T(l, 2);
        // Keeps the last six digits, the width of the field: note 1234567 is written as 234567.
        numero = r.I(l, 3) % 1000000;
        data = r.T(l, 4);
        // S marks a note whose status is EX; the statements of 50 and 53 have already dropped XX.
        situacao = std::strcmp(r.T(l, 8), "EX") == 0 ? 'S' : 'N';
        // P for an exit, and for an entry whose operation type is DC; T for the other entries.
        emitente = saida || std::strcmp(r.T(l, 9), "DC") == 0 ? 'P' : 'T';
    }

    // Appends the stretch that 50 and 53 share. The caller must already have put the record type
    // in the line, and adds the amounts and the status afterwards. The CFOP is a parameter because
    // one note yields a line for each group.
    void Campos(std::string &linha, long cfop) const
    {
        NDigitos(linha, 14, cnpj.c_str());
        X(linha, 14, inscricao);
        Data(linha, data.c_str());
        X(linha, 2, uf);
        linha += "01";
        X(linha, 3, serie);
        N(linha, 6, numero);
        N(linha, 4, cfop);
        linha += emitente;
    }
};

// Each note of a result (its consecutive rows): `item` for each of its rows, then `fim`.
template <typename Item, typename Fim> void PorNotaNua(const TResultadoNua &r, Item item, Fim fim)
{
    // The outer loop has no step of its own: the inner one moves l past the note. It always
    // consumes at least one row, since the first row matches its own code, so the loop ends. Rows
    // of one note that were not consecutive would be treated as separate notes, each with its own
    // `fim`.
    for (int l = 0; l < r.Linhas();) {
        const TNotaNua nota(r, l);
        const long codigo = r.I(l, 1);
        for (; l < r.Linhas() && r.I(l, 1) == codigo; ++l)
            item(nota, l);
        fim(nota);
    }
}

// Runs one block per record family in the order the records stand in the file, each block freeing
// its result on leaving. The 90 line has to come last because it reports the counts gathered by
// the others. One string serves as the line buffer throughout, so each line starts by assigning or
// clearing it.
std::string GeraNua()
{
    const std::string caminho = Pasta->filePath(QStringLiteral("nua.txt")).toStdString();
    // Opened in binary so that line ends reach the disk as composed, and truncated so that each
    // round replaces the previous file.
    std::FILE *arquivo = std::fopen(caminho.c_str(), "wb");
    // The bounds travel as text with milliseconds, such as 2024-03-31 23:59:59.999. The freight
    // and printer statements cast them to a date, which drops the time.
    const QByteArray inicio = Inicio.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    const QByteArray fim = Fim.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    // The four parameters of the note statements: species, start, end, company. The freight and
    // printer statements have no species and number theirs from the start date, hence the shorter
    // list passed to them.
    const QList<QByteArray> periodo = {"NF", inicio, fim, "1"};
    int linhas = 0;
    std::string linha;
    linha.reserve(128);

    // Stays alive until the function returns, because the 90 line at the end reads the CNPJ and
    // registration from it again.
    TResultadoNua empresa(ExecutaComandoNua(
        Conexao, "select parcnpjcpf, parierg, pardes, mundes, munufsigla, parfax, parrua, parbai, "
                 "parcep, empcontdes, empconttel from par join mun on parmuncod = muncod join emp "
                 "on empparcod = parcod where parcod = 1"));
    linha = "10";
    NDigitos(linha, 14, empresa.T(0, 0));
    NDigitos(linha, 14, empresa.T(0, 1));
    X(linha, 35, empresa.T(0, 2));
    X(linha, 30, empresa.T(0, 3));
    X(linha, 2, empresa.T(0, 4));
    NDigitos(linha, 10, empresa.T(0, 5));
    // The first sixteen characters are the first and last day of the month, fixed in the text.
    // They do not follow Inicio and Fim, so a different generated month needs this line and the
    // prefix of record 75 changed too.
    linha += "2024030120240331131";
    EscreveNua(arquivo, linha, linhas);
    linha = "11";
    X(linha, 34, empresa.T(0, 6));
    linha += "00001";
    linha.append(22, ' ');
    X(linha, 15, empresa.T(0, 7));
    NDigitos(linha, 8, empresa.T(0, 8));
    X(linha, 28, empresa.T(0, 9));
    NDigitos(linha, 12, empresa.T(0, 10));
    EscreveNua(arquivo, linha, linhas);

    int contagem50 = 0, contagem53 = 0, contagem54 = 0;
    // Short name for the offset of a family's own columns. Some inner scopes below declare another
    // c for their own use.
    const int c = ColunasCabecalho;
    {
        struct TGrupo
        {
            long cfop;
            double aliquota, total, base, icms, isento, outras;
        };
        // Lives outside the callbacks so that its capacity is reused from note to note; it holds
        // the groups of one note at a time.
        std::vector<TGrupo> grupos;
        TResultadoNua r(ExecutaComandoNua(Conexao, Registro50Nua, periodo));
        PorNotaNua(
            r,
            [&](const TNotaNua &nota, int l) {
                // The rates are compared exactly, which works because equal text parses to equal
                // doubles. The reference is taken anew for each row, since adding a group to the
                // vector may move the others.
                TGrupo &g = GrupoNua(grupos, TGrupo{r.I(l, c), r.F(l, c + 1), 0, 0, 0, 0, 0},
                                     [](const TGrupo &a, const TGrupo &b) {
                                         return a.cfop == b.cfop && a.aliquota == b.aliquota;
                                     });
                // The apportioned expenses count only for exits; an entry contributes zero here.
                const double despesas = nota.saida ? r.F(l, c + 7) : 0.0;
                // IPI, ST amount, freight and insurance, added for both directions.
                const double acrescimos =
                    r.F(l, c + 3) + r.F(l, c + 9) + r.F(l, c + 11) + r.F(l, c + 12);
                // For an exit item of 100 with 4 of apportioned expenses, 10 of additions and a
                // discount of 10, the total grows by 100 + 4 + 10 - 10 = 104.
                g.total += r.F(l, c + 2) + despesas + acrescimos - r.F(l, c + 8);
                // Exits are rounded to cents item by item, entries are summed as they are. Two
                // items with a base of 10.004 give 20.00 on an exit and 20.008 on an entry, so
                // rounding only the sum could change the written cents.
                g.base += nota.saida ? RoundTo(r.F(l, c + 4), -2) : r.F(l, c + 4);
                g.icms += r.F(l, c + 5);
                g.isento += r.F(l, c + 6);
                // The expenses and additions go here as well as into the total, but the discount
                // is not taken off: the item of the example above adds 14 to its own nfivloutros.
                g.outras += r.F(l, c + 10) + despesas + acrescimos;
            },
            [&](const TNotaNua &nota) {
                // Walks the groups from the back, an order the byte comparison with the writer's
                // file depends on.
                for (auto g = grupos.rbegin(); g != grupos.rend(); ++g) {
                    linha = "50";
                    nota.Campos(linha, g->cfop);
                    for (const double valor : {g->total, g->base, g->icms, g->isento, g->outras})
                        N(linha, 13, Escala(valor, 2));
                    N(linha, 4, Escala(g->aliquota, 2));
                    linha += nota.situacao;
                    EscreveNua(arquivo, linha, linhas);
                    ++contagem50;
                }
                // Without this the next note would add to these groups and write them again.
                grupos.clear();
            });
    }
    {
        struct TGrupo
        {
            long cfop;
            double base, retido, despesas;
        };
        std::vector<TGrupo> grupos;
        TResultadoNua r(ExecutaComandoNua(Conexao, Registro53Nua, periodo));
        PorNotaNua(
            r,
            [&](const TNotaNua &nota, int l) {
                // Grouped by CFOP alone, so items of different rates share a line, unlike in
                // record 50.
                TGrupo &g =
                    GrupoNua(grupos, TGrupo{r.I(l, c), 0, 0, 0},
                             [](const TGrupo &a, const TGrupo &b) { return a.cfop == b.cfop; });
                g.base += r.F(l, c + 1);
                g.retido += r.F(l, c + 2);
                // With 4 apportioned, 3 of freight and 2 of insurance, an exit adds 9 and an entry
                // 5.
                g.despesas += (nota.saida ? r.F(l, c + 3) : 0.0) + r.F(l, c + 4) + r.F(l, c + 5);
            },
            [&](const TNotaNua &nota) {
                for (auto g = grupos.rbegin(); g != grupos.rend(); ++g) {
                    linha = "53";
                    nota.Campos(linha, g->cfop);
                    for (const double valor : {g->base, g->retido, g->despesas})
                        N(linha, 13, Escala(valor, 2));
                    linha += nota.situacao;
                    linha.append(30, ' ');
                    EscreveNua(arquivo, linha, linhas);
                    ++contagem53;
                }
                grupos.clear();
            });
    }
    {
        TResultadoNua r(ExecutaComandoNua(Conexao, Registro54Nua, periodo));
        // Zero cannot match the first row, since the statement only returns codes above zero.
        long anterior = 0;
        int item = 0;
        for (int l = 0; l < r.Linhas(); ++l) {
            const long codigo = r.I(l, 1);
            // The number is the item's position among the rows of its note, not its nfiseq: codes
            // 7, 7, 9 give 1, 2, 1. It relies on the rows of a note being consecutive.
            item = codigo == anterior ? item + 1 : 1;
            anterior = codigo;
            linha = "54";
            NDigitos(linha, 14, r.T(l, 6));
            linha += "01";
            X(linha, 3, r.T(l, 2));
            N(linha, 6, r.I(l, 3) % 1000000);
            N(linha, 4, r.I(l, c));
            X(linha, 3, r.T(l, c + 4));
            N(linha, 3, item);
            X(linha, 14, r.T(l, c + 2));
            N(linha, 11, Escala(r.F(l, c + 3), 3));
            // Value plus freight and insurance. The discount is not subtracted as it is in record
            // 50; it has its own field right after this one.
            N(linha, 12, Escala(r.F(l, c + 5) + r.F(l, c + 10) + r.F(l, c + 11), 2));
            N(linha, 12, Escala(r.F(l, c + 8), 2));
            N(linha, 12, Escala(r.F(l, c + 6), 2));
            N(linha, 12, Escala(r.F(l, c + 7), 2));
            N(linha, 12, Escala(r.F(l, c + 9), 2));
            N(linha, 4, Escala(r.F(l, c + 1), 2));
            EscreveNua(arquivo, linha, linhas);
            ++contagem54;
        }
    }
    int contagem60 = 0;
    {
        // The first four columns of every table: import, serial, day, type; the day's key is
        // the first three.
        const auto chave = [](const TResultadoNua &r, int l) {
            // The separators keep neighbouring parts from running together: without them, import 1
            // with serial 23 would give the same start as import 12 with serial 3.
            return std::string(r.T(l, 0)) + '|' + r.T(l, 1) + '|' + r.T(l, 2);
        };
        const auto inicioLinha = [](std::string &linha, const TResultadoNua &r, int l,
                                    const char *subtipo) {
            // The helpers that follow append, and the buffer still holds the previous line.
            linha.clear();
            N(linha, 2, r.I(l, 3));
            X(linha, 1, subtipo);
            Data(linha, r.T(l, 2));
            X(linha, 20, r.T(l, 1));
        };
        std::unordered_map<std::string, std::vector<std::string>> filhas;
        {
            TResultadoNua a(ExecutaComandoNua(Conexao, Registro60ANua, {inicio, fim, "1"}));
            for (int l = 0; l < a.Linhas(); ++l) {
                inicioLinha(linha, a, l, a.T(l, 4));
                // Both texts are four characters, the width of the rate they stand in for.
                // Exclusion is tested first, so a row flagged as excluded and exempt shows CANC.
                if (a.T(l, 7)[0] == 'S')
                    linha += "CANC";
                else if (a.T(l, 8)[0] == 'S')
                    linha += "I   ";
                else
                    N(linha, 4, Escala(a.F(l, 5), 2));
                N(linha, 12, Escala(a.F(l, 6), 2));
                linha.append(79, ' ');
                filhas[chave(a, l)].push_back(linha);
            }
        }
        {
            TResultadoNua d(ExecutaComandoNua(Conexao, Registro60DNua, {inicio, fim, "1"}));
            for (int l = 0; l < d.Linhas(); ++l) {
                inicioLinha(linha, d, l, d.T(l, 4));
                X(linha, 14, d.T(l, 5));
                N(linha, 13, Escala(d.F(l, 6), 3));
                N(linha, 16, Escala(d.F(l, 7), 2));
                N(linha, 16, Escala(d.F(l, 8), 2));
                N(linha, 4, Escala(d.F(l, 9), 2));
                N(linha, 13, Escala(d.F(l, 10), 2));
                linha.append(19, ' ');
                filhas[chave(d, l)].push_back(linha);
            }
        }
        {
            TResultadoNua i(ExecutaComandoNua(Conexao, Registro60INua, {inicio, fim, "1"}));
            for (int l = 0; l < i.Linhas(); ++l) {
                inicioLinha(linha, i, l, i.T(l, 4));
                X(linha, 2, i.T(l, 5));
                N(linha, 6, i.I(l, 6));
                N(linha, 3, i.I(l, 7));
                X(linha, 14, i.T(l, 8));
                N(linha, 13, Escala(i.F(l, 9), 3));
                N(linha, 13, Escala(i.F(l, 10), 2));
                N(linha, 12, Escala(i.F(l, 11), 2));
                // Only the rate gives way to CANC; the quantity and amounts of an excluded item
                // are still written.
                if (i.T(l, 14)[0] == 'S')
                    linha += "CANC";
                else
                    N(linha, 4, Escala(i.F(l, 12), 2));
                N(linha, 12, Escala(i.F(l, 13), 2));
                linha.append(16, ' ');
                filhas[chave(i, l)].push_back(linha);
            }
        }
        // Read after the other three because each M line is followed at once by its day's lines,
        // which must be ready by then.
        TResultadoNua m(ExecutaComandoNua(Conexao, Registro60MNua, {inicio, fim, "1"}));
        for (int l = 0; l < m.Linhas(); ++l) {
            inicioLinha(linha, m, l, m.T(l, 4));
            N(linha, 3, m.I(l, 5));
            X(linha, 2, m.T(l, 6));
            for (int c = 7; c <= 9; ++c)
                N(linha, 6, m.I(l, c));
            N(linha, 3, m.I(l, 10));
            N(linha, 16, Escala(m.F(l, 11), 2));
            N(linha, 16, Escala(m.F(l, 12), 2));
            linha.append(37, ' ');
            EscreveNua(arquivo, linha, linhas);
            ++contagem60;
            // A day without stored lines leaves just its M line. Stored lines whose key matches no
            // M row are neither written nor counted.
            const auto dia = filhas.find(chave(m, l));
            if (dia == filhas.end())
                continue;
            for (const std::string &filha : dia->second) {
                EscreveNua(arquivo, filha, linhas);
                ++contagem60;
            }
        }
    }
    int contagem70 = 0;
    {
        TResultadoNua r(ExecutaComandoNua(Conexao, Registro70Nua, {inicio, fim, "1"}));
        for (int l = 0; l < r.Linhas(); ++l) {
            linha = "70";
            NDigitos(linha, 14, r.T(l, 0));
            // An empty registration is passed on as it is; the ISENTO of TNotaNua is not applied
            // to freight bills.
            X(linha, 14, Digitos(r.B(l, 15) ? r.T(l, 16) : r.T(l, 17)));
            Data(linha, r.T(l, 1));
            X(linha, 2, r.T(l, 2));
            const std::string modelo = r.T(l, 3);
            // Only a model made up entirely of digits is converted, which keeps std::stol from
            // throwing on an empty or alphabetic text: "08" gives 8, while "8A" and an empty model
            // give 0.
            N(linha, 2,
              !modelo.empty() && Digitos(modelo.c_str()) == modelo ? std::stol(modelo) : 0);
            X(linha, 1, r.T(l, 4));
            X(linha, 2, r.T(l, 5));
            N(linha, 6, r.I(l, 6));
            NDigitos(linha, 4, r.T(l, 7));
            N(linha, 13, Escala(r.F(l, 8), 2));
            // ICMS base, ICMS, exempt and other amounts, one digit wider than the service total
            // before them.
            for (int c = 9; c <= 12; ++c)
                N(linha, 14, Escala(r.F(l, c), 2));
            X(linha, 1, r.T(l, 13));
            X(linha, 1, r.T(l, 14));
            EscreveNua(arquivo, linha, linhas);
            ++contagem70;
        }
    }
    int contagem75 = 0;
    {
        // This result and the next must outlive the writing loop, because the list keeps pointers
        // to them rather than copies of their cells.
        TResultadoNua r(ExecutaComandoNua(Conexao, Registro75Nua, periodo));
        TResultadoNua ecf(ExecutaComandoNua(Conexao, Registro75ECFNua, {inicio, fim, "1"}));
        // The first row of each code, from the notes' products then the printers'; written from
        // the last added. Columns: code, NCM, description, unit, rate, reduction, ST base.
        struct TProdutoNua
        {
            const TResultadoNua *r;
            int l;
            // Maps each written field to its column in the row's own query, so one loop can write
            // both sources. The notes' statement has the NCM at index 6 and the ST base at 3; the
            // printers' statement already follows the written order.
            int colunas[7];
        };
        // Codes are compared as text, so "12" and "012" count as two products. A product present
        // in both sources keeps the row from the notes, as they are entered first.
        std::unordered_set<std::string> vistos;
        std::vector<TProdutoNua> lista;
        for (int l = 0; l < r.Linhas(); ++l)
            if (vistos.insert(r.T(l, 0)).second)
                lista.push_back({&r, l, {0, 6, 1, 2, 4, 5, 3}});
        for (int l = 0; l < ecf.Linhas(); ++l)
            if (vistos.insert(ecf.T(l, 0)).second)
                lista.push_back({&ecf, l, {0, 1, 2, 3, 4, 5, 6}});
        // Going backwards puts the printers' products ahead of those of the notes.
        for (auto p = lista.rbegin(); p != lista.rend(); ++p) {
            const TResultadoNua &q = *p->r;
            const int *c = p->colunas;
            linha = "752024030120240331";
            X(linha, 14, q.T(p->l, c[0]));
            X(linha, 8, q.T(p->l, c[1]));
            X(linha, 53, q.T(p->l, c[2]));
            X(linha, 6, q.T(p->l, c[3]));
            linha += "00000";
            N(linha, 4, Escala(q.F(p->l, c[4]), 2));
            N(linha, 5, Escala(q.F(p->l, c[5]), 2));
            N(linha, 13, Escala(q.F(p->l, c[6]), 2));
            EscreveNua(arquivo, linha, linhas);
            ++contagem75;
        }
    }
    linha = "90";
    X(linha, 14, Digitos(empresa.T(0, 0)));
    X(linha, 14, Digitos(empresa.T(0, 1)));
    // Runs parallel to the list of types below, so the two must keep the same order and length.
    // Types 51 and 74 are reported with zero, as no block writes them.
    const int contagens[] = {contagem50, 0,          contagem53, contagem54,
                             contagem60, contagem70, 0,          contagem75};
    const char *tipos[] = {"50", "51", "53", "54", "60", "70", "74", "75"};
    // Starts at 3 for the lines without a counter: 10, 11 and this 90. With two lines of 50 and
    // three of 54 and nothing else, the total is 8.
    int total = 3;
    for (int i = 0; i < 8; ++i) {
        linha += tipos[i];
        N(linha, 8, contagens[i]);
        total += contagens[i];
    }
    linha += "99";
    N(linha, 8, total);
    linha += "     1";
    EscreveNua(arquivo, linha, linhas);
    // Flushes the buffered lines; ComparaSaidas opens the file by the returned path and needs it
    // complete.
    std::fclose(arquivo);
    return caminho;
}

// Each side produces its file from the same period, so a change to a layout, sort order or
// rounding on one side alone shows up here, before anything is timed.
void ComparaSaidas()
{
    ComparaArquivosBench(LeArquivoBench(Gerador->GeraArquivo(Inicio, Fim)),
                         LeArquivoBench(QString::fromStdString(GeraNua())));
}

// The two callbacks drop the returned paths, as the rounds need only the work of writing. Both
// depend on the globals that Prepara fills.
void BM_SintegraAlternado(benchmark::State &state)
{
    RodadasArquivoBench(
        state, "sintegra", [] { Gerador->GeraArquivo(Inicio, Fim); }, [] { GeraNua(); }, true);
}
// Manual time makes the reported figure the one the rounds set on the state, since an iteration
// covers both sides and its wall time would mix them.
BENCHMARK(BM_SintegraAlternado)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Lets the benchmark run without a display, while a platform already chosen in the environment
    // is respected. It has to be set before the QApplication is constructed, which is when Qt
    // reads it.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<decltype(&Prepara), QApplication>(argc, argv, &Prepara);
}
