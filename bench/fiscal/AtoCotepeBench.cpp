// Block 0 of the LFPD-style export of the generated month — 20,000 notes of 10 items of company
// 1 — written by TGeradorAtoCotepe (with block 9, through the kit and its validator), against a
// bare floor doing the same work: the same statements with the same bound values through libpq
// (every cell read), the same lines composed in plain C++ with their counter and written by
// plain file writes. Before the rounds both sides write once and the files are compared byte
// for byte: the run fails if they differ. The sides are alternated round by round; medians.
//
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_atocotepe") is dropped and made by the
// month generator, then given what block 0 reads beyond the Sintegra file: the invoices'
// species, the operations' status, the stock rows' genre, application, PIS/COFINS code and
// cost, the regime's type and the accountant.
//     scripts/pg-local run build/bench/fiscal/fiscal_atocotepe_bench
// Goal: the writer within 2× the floor.

#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "ArquivoBench.h"
#include "GeradorMesFiscal.h"
#include "LivroNuaBench.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "fiscal/book/ArquivoAtoCotepe.h"
#include "fiscal/book/EventosContabil.h"
#include "fiscal/book/LivroPipe.h"
#include "fiscal/book/ValidadorAtoCotepe.h"
#include "platform/db/TDatabase.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace {

// Prepara builds the generated month, fills Conexao and Pasta, and has both writers produce the
// file once for comparison; the benchmark then calls the same two writers by turns. GeraNosso goes
// through the program's shared connection and its file classes, while GeraNua sends its statements
// on Conexao and composes each line by hand from columns read by position. Both sides read the
// same database and write to their own file in Pasta, so neither disturbs the other. Both globals
// must be set before either writer runs, which is why Prepara comes first.
PGconn *Conexao = nullptr;
// Held by pointer so the directory is made in Prepara rather than at static initialization. It
// holds nosso.txt, nua.txt and the program's home, and is removed with its contents when the
// pointer is destroyed.
std::unique_ptr<QTemporaryDir> Pasta;

// Returns the path so that Prepara can read the file back; the timed rounds ignore it.
QString GeraNosso()
{
    const QString caminho = Pasta->filePath(QStringLiteral("nosso.txt"));
    TOpcoesAtoCotepe opcoes;
    // The period comes from the month generator, while GeraNua spells it out as 2024-03-01 to
    // 2024-03-31. The two must name the same month, or the comparison in Prepara stops the run.
    opcoes.Inicio = InicioMesFiscal();
    opcoes.Fim = FimMesFiscal();
    // The file takes ownership of the validator, which gets the same period as the generator's
    // options.
    TArquivoLivroPipe arquivo(caminho, std::make_unique<TValidadorAtoCotepe>(
                                           opcoes.Inicio, opcoes.Fim, QStringLiteral("09")));
    // The generator is a temporary that ends with this statement, while the file lives on to take
    // block 9. Block 9 has to follow the last line of block 0.
    TGeradorAtoCotepe(arquivo, opcoes).GeraBloco0();
    arquivo.GravaBloco9();
    // Closing here keeps the end of the writing inside the measured round and leaves the file
    // finished before Prepara reads it.
    arquivo.Close();
    return caminho;
}

// ---- The floor.

// A money field from the text of a numeric: two decimals, halves away from zero decided on the
// decimal digits, "," as separator; an empty value is 0.
std::string ValorNua(const char *texto)
{
    std::string t = texto;
    // The sign is taken off first so that the digits are rounded as a magnitude: -1.255 becomes
    // 1.255, then 126 cents, then "-1,26".
    const bool negativo = !t.empty() && t[0] == '-';
    if (negativo)
        t.erase(0, 1);
    const size_t ponto = t.find('.');
    std::string inteiro = ponto == std::string::npos ? t : t.substr(0, ponto);
    std::string fracao = ponto == std::string::npos ? std::string() : t.substr(ponto + 1);
    // std::stoll throws on an empty string, so a value with no integer digits, such as "" or ".5",
    // gets a "0" here.
    if (inteiro.empty())
        inteiro = "0";
    // Guarantees at least three decimals for the reads below: "5" becomes "5000", giving 50 cents
    // and a third digit of 0; no fraction at all becomes "000".
    fracao += "000";
    // Works in whole cents to stay clear of binary fractions: "1.255" gives 1 * 100 + 25 = 125.
    long long centavos = std::stoll(inteiro) * 100 + std::stoll(fracao.substr(0, 2));
    // The third decimal alone decides the rounding: 1.255 goes from 125 to 126, while 1.2549 stays
    // at 125. A carry needs no special case, since 1.999 goes from 199 to 200 cents.
    if (fracao[2] >= '5')
        ++centavos;
    // Keeps two decimals when the cents are below 10: 105 cents leave 5, written as "05".
    std::string dec = std::to_string(centavos % 100);
    if (dec.size() < 2)
        dec = "0" + dec;
    // The sign returns only if some cents are left, so -0.004 is written "0,00" and not "-0,00".
    return (negativo && centavos ? "-" : "") + std::to_string(centavos / 100) + "," + dec;
}

// $1 the company, $2 and $3 the period, $4 the nature, $5 the operation types.
#define FILTRO_NUA(juncoes)                                                                        \
    " from nf join opnf on nf.nfopnfcod = opnf.opnfcod and nf.nfespecie = 'NF' and "               \
    "opnf.opnfsta in ('GC', 'C') and opnf.opnftopnfcod <> 'AJ' and ($4 = '' or opnf.opnfnat = "    \
    "$4) and opnf.opnftopnfcod = any(cast($5 as text[])) and nf.nfsta <> 'EX' join nfi on "        \
    "nf.nfcod = nfi.nfinfcod" juncoes " where cast(nf.nfcadhorario as date) between $2 and $3 "    \
    "and nf.nfempparcod = $1 and nf.nfcod > 0"
// A subquery for use inside "in (...)": the caller names, as string literals, the column to take
// from each table. A cte row counts when its status is not 'AA' and its ctexml row has at least
// one of the four protocol columns filled; the inner join drops a cte with no ctexml row.
#define TRANSPORTES_NUA(frete, cte)                                                                \
    "select " frete " from cfrete where cfrete_demi between $2 and $3 and cfrete_empparcod = $1 "  \
    "union select " cte " from cte join ctexml on ctexml.ctexmlctecod = cte.ctecod where "         \
    "cte.ctesta <> 'AA' and cte.ctedtemi between $2 and $3 and cte.cteempparcod = $1 and "         \
    "(coalesce(ctexml.ctexml_infdeneg_nprot, '') <> '' or coalesce(ctexml.ctexml_infinut_nprot, "  \
    "'') <> '' or coalesce(ctexml.ctexml_infcanc_nprot, '') <> '' or "                             \
    "coalesce(ctexml.ctexml_infprot_nprot, '') <> '')"
// Kept apart from COND_SERVICOS_NUA because the callers put their own joins between the two. The
// condition has no "where" of its own, so each caller writes it.
#define SERVICOS_NUA " from serv join opnf on opnf.opnfcod = serv.servopnfcod"
#define COND_SERVICOS_NUA                                                                          \
    " cast(serv.servcadhorario as date) between $2 and $3 and serv.servempparcod = $1"
// Fourteen columns, read by position as 0 to 13 in the 0150 and 0175 lines, so a column added or
// moved here shifts those indexes. The three branches of the participants' union share this list,
// which keeps their columns matched. Municipality 9999999 gives a blank state and code 0.
#define PARTICIPANTE_NUA                                                                           \
    "par.parcod, par.pardes, par.parcnpjcpf, mun.mundes, case when mun.muncod = 9999999 then '' "  \
    "else mun.munufsigla end as munufsigla, par.parierg, case when mun.muncod = 9999999 then 0 "   \
    "else mun.muncod end as muncodibge, par.parcep, par.parrua, par.parbai, par.parfone, "         \
    "par.parfax, case when length(regexp_replace(coalesce(par.parcnpjcpf, ''), '[^0-9]', '', "     \
    "'g')) in (11, 14) and par.parierg is not null and par.parierg <> 'ISENTO' then '1' else '0' " \
    "end as contribicms, pais.paiscodibge"
// Left joins, so a participant with no municipality or country still gets its lines. It must
// follow a "from" that already brings in par.
#define LOCAL_NUA                                                                                  \
    " left join mun on mun.muncod = par.parmuncod left join pais on pais.paiscod = par.parpaiscod"
// Under 'LR' the code '02' gives '3', '03' gives '4' and anything else, null included, gives '2';
// 'LP' gives '1' whatever the code. Prepara sets every regime to 'LR' and code '03' on products
// divisible by 3, so product 3 gets '4' and product 4 gets '2'.
#define REGIME_NUA(cst)                                                                            \
    "case regtrib.regtribtipo when 'LR' then case " cst " when '02' then '3' when '03' then '4' "  \
    "else '2' end when 'LP' then '1' else '' end"

// Writes the block in the order of the generator's file, one query for each group of lines, with
// results and helper strings living until their lines are out. Any change in order, padding or a
// constant field shows up as a differing byte in Prepara.
std::string GeraNua()
{
    const std::string caminho = Pasta->filePath(QStringLiteral("nua.txt")).toStdString();
    // Binary mode writes the bytes as composed, and "w" empties the file of the round before.
    TEscritaNua e{std::fopen(caminho.c_str(), "wb"), {}, {}};
    const char *tipos = "{VE,VI,VV,CO,IM,BO,DF,SR,TF,DC,DB,AR}";
    // Bound by position to $1 through $5 of the filter macros. The vector holds bare pointers, so
    // whatever is added to a copy of it must outlive the query.
    const std::vector<const char *> valores = {"1", "2024-03-01", "2024-03-31", "", tipos};
    // Takes the values by copy and moves that copy on, so callers can pass `valores` again to the
    // next query.
    const auto consulta = [](const char *sql, std::vector<const char *> v) {
        return ConsultaNua(Conexao, sql, std::move(v));
    };
    const TResultadoNua empresa =
        consulta("select pardes, parcnpjcpf, parierg, munufsigla, muncod as muncodibge, parfan, "
                 "parcep, parrua, parbai, parfone, parfax, paremail from par left join mun on "
                 "parmuncod = muncod where parcod = $1",
                 {"1"});
    // Kept in named strings because the lines below take their c_str(), which must stay valid
    // while Linha runs.
    const std::string cnpj = Digitos(empresa.T(0, 1)), cep = Digitos(empresa.T(0, 6));
    // The dates are those of `valores` written day first. Blank and constant fields are spelled
    // out, since leaving one out would move every field after it.
    e.Linha({"0000", "LFPD", "003", "002", "00", "01032024", "31032024", "0", "0", empresa.T(0, 0),
             cnpj.c_str(), "", "", empresa.T(0, 3), empresa.T(0, 2), empresa.T(0, 4), "", "", "N"});
    e.Linha({"0001", "0"});
    e.Linha({"0005", empresa.T(0, 5), cep.c_str(), empresa.T(0, 7), "", "", empresa.T(0, 8), "", "",
             empresa.T(0, 9), empresa.T(0, 10), empresa.T(0, 11)});
    {
        const TResultadoNua c = consulta(
            "select emp_cont_nome, emp_cont_cnpj, emp_cont_cpf, emp_cont_crc, emp_cont_uf, "
            "emp_cont_cep, emp_cont_rua, emp_cont_bairro, emp_cont_fone, emp_cont_fax, "
            "emp_cont_email from emp where empparcod = $1",
            {"1"});
        // The blanks after the street and after the district hold their places in the line; the
        // query's columns continue on either side of them.
        e.Linha({"0100", c.T(0, 0), c.T(0, 1), c.T(0, 2), c.T(0, 3), c.T(0, 4), c.T(0, 5),
                 c.T(0, 6), "", "", c.T(0, 7), "", "", c.T(0, 8), c.T(0, 9), c.T(0, 10)});
    }
    e.Linha({"0125", "", "", "", "", "", ""});
    {
        // Participants come from three sources: the invoices, the freights and cte rows, and the
        // services' customers. The invoice branch joins nfi and so repeats a participant for every
        // item; "union" without "all" folds those repeats, and a participant found in several
        // sources, into one row.
        const TResultadoNua p = consulta(
            "select * from (select " PARTICIPANTE_NUA FILTRO_NUA(
                " join par on par.parcod = "
                "nf.nfparcod" LOCAL_NUA) " union "
                                         "select"
                                         " " PARTICIPANTE_NUA " from "
                                         "par" LOCAL_NUA " where "
                                         "par.parcod in "
                                         "(" TRANSPORTES_NUA("cfrete_"
                                                             "remetente_"
                                                             "cod",
                                                             "cte."
                                                             "ctedestparco"
                                                             "d") ") union "
                                                                  "select"
                                                                  " " PARTICIPANTE_NUA SERVICOS_NUA
                                                                  " join "
                                                                  "par on "
                                                                  "par."
                                                                  "parcod "
                                                                  "= "
                                                                  "serv."
                                                                  "servclip"
                                                                  "arco"
                                                                  "d" LOCAL_NUA " wher"
                                                                  "e" COND_SERVICOS_NUA ") "
                                                                  "particip"
                                                                  "antes "
                                                                  "order "
                                                                  "by "
                                                                  "parcod",
            valores);
        for (int l = 0; l < p.Linhas(); ++l) {
            // The number of digits picks the field: 14 fill the first of the two document fields,
            // 11 the second, and any other length leaves both empty.
            const std::string documento = Digitos(p.T(l, 2));
            e.Linha(std::vector<std::string>{
                "0150", Preenche(Digitos(p.T(l, 0)), 10), p.T(l, 1),
                Preenche(Digitos(p.T(l, 13)), 5), documento.size() == 14 ? documento : "",
                documento.size() == 11 ? documento : "", "", "", p.T(l, 4), p.T(l, 5), "",
                Preenche(Digitos(p.T(l, 6)), 7), "", ""});
            // This line carries no participant code, so it has to come straight after the 0150 it
            // belongs to.
            e.Linha(std::vector<std::string>{"0175", Preenche(Digitos(p.T(l, 7)), 8), p.T(l, 8), "",
                                             "", p.T(l, 9), "", "", p.T(l, 10), p.T(l, 11),
                                             p.T(l, 3), "1", p.T(l, 12), "0", ""});
        }
    }
    {
        // Groups the invoice items down to one row per distinct set of columns, then adds the
        // services in the same 13 columns. The code is cast to text for both branches and sorted
        // by bytes, so "10" comes before "2" whatever the database's locale. The joins to est,
        // app, marcas and uve_base are inner, so a product lacking one of those rows gives no
        // line.
        const TResultadoNua i = consulta(
            "select * from (select cast(pro.procod as text) as procod, pro.prodes, uve.uveun, "
            "pro.proncm, est.estgenero, gt.gtaliqicms, gt.gtpercredbc, gt.gtcst as gtcstcod, "
            "est.estcstpiscofinscod, cstpiscofins.cstpiscofins_cstdevol, est.estnatreceita, case "
            "when est.estcustocompra > 0 then est.estcustocompra else coalesce(est.estcustoreal, "
            "0) end as estcustoreal, " REGIME_NUA(
                "est.estcstpiscofinscod") " as "
                                          "regime_federal" FILTRO_NUA(
                                              " join pro on pro.procod = nfi.nfiprocod join est on "
                                              "est.estprocod = pro.procod "
                                              "and est.estempparcod = nfi.nfinfempparcod join app "
                                              "on app.appcod = "
                                              "est.estappcod join marcas on marcas.marcascod = "
                                              "pro.promarcascod join emp on "
                                              "emp.empparcod = nf.nfempparcod join regtrib on "
                                              "regtrib.regtribcod = "
                                              "emp.empregtribcod left join cstpiscofins on "
                                              "cstpiscofins.cstpiscofinscod = "
                                              "est.estcstpiscofinscod and "
                                              "cstpiscofins.cstpiscofins_regtribcod = "
                                              "regtrib.regtribcod join uve_base uve on "
                                              "uve.uveprocod = nfi.nfiprocod and "
                                              "uve.uvetipo = 'P' left join trib on "
                                              "trib.tribregtribcod = regtrib.regtribcod and "
                                              "trib.tribncm = pro.proncm and trib.tribuforig = "
                                              "'DF' and trib.tribufdest = 'DF' "
                                              "left join gt on gt.gtcod = trib.tribgtcod left join "
                                              "scat on scat.scatcod = "
                                              "pro.proscatcod") " group by 1, 2, 3, 4, 5, 6, 7, 8, "
                                                                "9, 10, 11, 12, 13 union "
                                                                "select distinct "
                                                                "cast(proserv.proservcod as text), "
                                                                "proserv.proservdes, "
                                                                "proserv.proservun, "
                                                                "proserv.proservncm, "
                                                                "'', gt.gtaliqicms, "
                                                                "gt.gtpercredbc, gt.gtcst, "
                                                                "opnf.opnfpis_cst, '98', '', "
                                                                "0, " REGIME_NUA("opnf.opnfpis_cst")
                                                                    SERVICOS_NUA
            " join servi on servi.serviservcod = serv.servcod join proserv on proserv.proservcod "
            "= servi.serviproservcod join emp on emp.empparcod = serv.servempparcod join regtrib "
            "on regtrib.regtribcod = emp.empregtribcod join cli on cli.cliparcod = "
            "serv.servcliparcod join par empresa on empresa.parcod = emp.empparcod left join mun "
            "munempresa on munempresa.muncod = empresa.parmuncod left join mun muncliente on "
            "muncliente.muncod = cli.climuncodent left join gt on gt.gtcod = case when "
            "munempresa.munufsigla = muncliente.munufsigla then opnf.opnfgtcode else "
            "opnf.opnfgtcodi end where" COND_SERVICOS_NUA ") itens order by procod collate \"C\"",
            valores);
        for (int l = 0; l < i.Linhas(); ++l) {
            // Each item yields three lines in a row: 0200, REG4 and REG5.
            e.Linha(std::vector<std::string>{"0200", Preenche(Digitos(i.T(l, 0)), 10), i.T(l, 1),
                                             i.T(l, 4), ""},
                    '0');
            // All 59 fields exist from the start as empty strings, so the ones not set below still
            // take their place in the line.
            std::vector<std::string> r(59);
            // Counts fields from 1, so f(3, ...) fills r[2]. The index is not checked: n must stay
            // within 1 to 59.
            const auto f = [&r](int n, std::string v) { r[size_t(n - 1)] = std::move(v); };
            f(1, "REG4");
            f(2, i.T(l, 2));
            // Column 11 is the purchase cost when above zero, else the real cost. Prepara
            // multiplies by 1.255, so product 1 exercises the half-cent rounding ("1,26"), and
            // product 50, whose purchase cost is 0, falls back to the real cost.
            f(3, ValorNua(i.T(l, 11)));
            f(4, "0,00");
            f(5, Digitos(i.T(l, 3)));
            f(6, "0");
            f(7, "9");
            f(8, "0,00");
            f(10, "0");
            f(14, i.T(l, 7));
            f(15, ValorNua(i.T(l, 5)));
            f(16, ValorNua(i.T(l, 6)));
            f(17, "0");
            f(19, "0");
            f(23, "52");
            f(24, "0");
            f(43, "0");
            f(44, "0");
            // One regime value, column 12, serves both 48 and 49; likewise the pair of codes in 51
            // and 52 is repeated in 53 and 54.
            f(48, i.T(l, 12));
            f(49, i.T(l, 12));
            f(51, i.T(l, 8));
            f(52, i.T(l, 9));
            f(53, i.T(l, 8));
            f(54, i.T(l, 9));
            f(55, "01");
            f(56, i.T(l, 10));
            f(59, "0");
            e.Linha(r, '0');
            // Repeats the rate of REG4's field 15, with the state fixed to 'DF' as in the query's
            // tax join.
            e.Linha(std::vector<std::string>{"REG5", "DF", "0", ValorNua(i.T(l, 5))}, '0');
        }
    }
    {
        // The CFOP list comes from the program's own function, so a change there reaches both
        // sides. The string must outlive the query, because `v` keeps a pointer into it.
        const std::string todos = ArrayCFOPEventos(CFOPsAtoCotepe()).toStdString();
        std::vector<const char *> v = valores;
        v.push_back(todos.c_str());
        // Spells out its invoice filter instead of using FILTRO_NUA, because the two differ: this
        // one does not test nf.nfsta, and it keeps items whose CFOP is in $6. The freight and
        // service branches then add their own operations, and the union removes repeats.
        const TResultadoNua o = consulta(
            "select opnf.opnfcod, opnf.opnfdes from nf join opnf on nf.nfopnfcod = opnf.opnfcod "
            "and nf.nfespecie = 'NF' and opnf.opnfsta in ('GC', 'C') and opnf.opnftopnfcod <> "
            "'AJ' and ($4 = '' or opnf.opnfnat = $4) and opnf.opnftopnfcod = any(cast($5 as "
            "text[])) join nfi on nf.nfcod = nfi.nfinfcod and nfi.nficfopcod = any(cast($6 as "
            "integer[])) join cfop on nfi.nficfopcod = cfop.cfopcod where cast(nf.nfcadhorario "
            "as date) between $2 and $3 and nf.nfempparcod = $1 and nf.nfcod > 0 group by "
            "opnf.opnfcod, opnf.opnfdes union select opnf.opnfcod, opnf.opnfdes from opnf where "
            "opnf.opnfcod in (" TRANSPORTES_NUA(
                "cfrete_opnfcod",
                "cte.cteopnfcod") ") union select distinct opnf.opnfcod, opnf.opnfdes" SERVICOS_NUA
                                  " where" COND_SERVICOS_NUA " order by opnfcod",
            v);
        for (int l = 0; l < o.Linhas(); ++l)
            e.Linha({"0400", o.T(l, 0), o.T(l, 1)});
    }
    {
        // Runs in parallel with `grupos` and with the sums of the query: entry c goes with
        // parameter $(c + 6) and result column c. Entry 0 is thus $6 and entry 8 is $14, and all
        // three must change together.
        const char *const informacoes[][2] = {
            {"000", "Debito: saidas internas"},
            {"001", "Debito: saidas interestaduais"},
            {"002", "Debito: saidas internas com ICMS da substituicao tributaria"},
            {"003", "Debito: saidas interestaduais com ICMS da substituicao tributaria"},
            {"102", "Outro debito: pagamento de debito proprio - TARE"},
            {"299", "Outros estornos de creditos - Estorno das Entradas"},
            {"300", "Credito: entradas internas"},
            {"301", "Credito: entradas interestaduais"},
            {"599", "Outros estornos de debitos - Estorno das Saidas"}};
        const std::string grupos[] = {ArrayCFOPEventos(CFOPsSaidasInternas()).toStdString(),
                                      ArrayCFOPEventos(CFOPsSaidasInterestaduais()).toStdString(),
                                      ArrayCFOPEventos(CFOPSTSaidaInterna()).toStdString(),
                                      ArrayCFOPEventos(CFOPSTSaidaInterestadual()).toStdString(),
                                      ArrayCFOPEventos(CFOPsSaidas()).toStdString(),
                                      ArrayCFOPEventos(CFOPsEntradas()).toStdString(),
                                      ArrayCFOPEventos(CFOPsEntradasInternas()).toStdString(),
                                      ArrayCFOPEventos(CFOPsEntradasInterestaduais() +
                                                       QLatin1Char(',') + CFOPsEntradasExterior())
                                          .toStdString(),
                                      ArrayCFOPEventos(CFOPsSaidas()).toStdString()};
        std::vector<const char *> v = valores;
        // Must iterate by reference: with a copy, each c_str() would point into a string destroyed
        // at the end of its turn.
        for (const std::string &g : grupos)
            v.push_back(g.c_str());
// Rounds each item before adding, so two items of 0.125 give 0.26 and not 0.25. The coalesce turns
// the null of a group with no items into 0. `n` is pasted into the text, so it is passed as a
// string literal.
#define SOMA_NUA(valor, n)                                                                         \
    "coalesce(sum(round(cast(" valor " as numeric), 2)) filter (where nfi.nficfopcod = "           \
    "any(cast($" n " as integer[]))), 0)"
        // One pass over the items gives all nine sums, and an aggregate without "group by" returns
        // one row even for an empty month, so row 0 can be read. The fifth sum multiplies by 0 and
        // so never gives code 102 a line; the ninth adds two amounts over the same $14 list.
        const TResultadoNua s =
            consulta("select " SOMA_NUA("nfi.nfivlicms", "6") ", " SOMA_NUA("nfi.nfivlicms", "7") ", " SOMA_NUA("nfi.nfivlicmsst", "8") ", " SOMA_NUA(
                         "nfi.nfivlicmsst",
                         "9") ", " SOMA_NUA("nfi.nfivl*0/100",
                                            "10") ", " SOMA_NUA("nfi."
                                                                "nfivl"
                                                                "icms",
                                                                "11") ", " SOMA_NUA("nfi.nfivlicms",
                                                                                    "12") ","
                                                                                          " " SOMA_NUA("nfi.nfivlicms", "13") ", " SOMA_NUA(
                                                                                              "nfi."
                                                                                              "nfiv"
                                                                                              "licm"
                                                                                              "s",
                                                                                              "14") " + " SOMA_NUA("nfi.nfivlicmsst",
                                                                                                                   "14")
                                                                                              FILTRO_NUA(
                                                                                                  ""),
                     v);
        // A code is listed only when its sum is above zero; a zero or negative total writes
        // nothing.
        for (int c = 0; c < 9; ++c)
            if (std::stod(s.T(0, c)) > 0)
                e.Linha({"0450", informacoes[c][0], informacoes[c][1]});
    }
    // Both calls come after the last line of block 0, with 0990 ahead of block 9.
    e.Encerra("0990");
    e.Bloco9();
    return caminho;
}

// The order matters: the data is completed before "analyze", the folder exists before the
// program's home is placed in it, and the program's connection is open before GeraNosso runs. An
// exception from the comparison leaves no round measured.
void Prepara()
{
    TTamanhoMesFiscal tamanho;
    Conexao = CriaBancoMesFiscal(NomeBancoBench("orvalek_bench_atocotepe"), tamanho);
    // These values let the rows through the filters and joins: species and status for the invoice
    // filter, and application 1 for the inner join to app. The rest varies the output, such as
    // genre '03' for product 100 (100 % 97 = 3). "analyze" goes last so the planner's statistics
    // cover the updated rows.
    for (const char *sql :
         {"update nf set nfespecie = nfopnfesp where nfcod > 0", "update opnf set opnfsta = 'GC'",
          "insert into app (appcod, appdes) values (1, 'REVENDA') on conflict do nothing",
          "update est set estgenero = lpad(cast(estprocod % 97 as text), 2, '0'), estappcod = 1, "
          "estcstpiscofinscod = case when estprocod % 3 = 0 then '03' else '01' end, "
          "estcustocompra = (estprocod % 50) * 1.255",
          "update regtrib set regtribtipo = 'LR'",
          "update emp set emp_cont_nome = 'ESCRITORIO CONTABIL', emp_cont_cnpj = "
          "'11111111000191', emp_cont_crc = 'SP-123456', emp_cont_uf = 'SP', emp_cont_fone = "
          "'1132320000' where empparcod = 1",
          "analyze"})
        ExecutaBench(Conexao, sql);
    Pasta = std::make_unique<QTemporaryDir>();
    AbreProgramaBench(Conexao, *Pasta);
    // The program's file goes first, as the parameter order decides which side is labelled "nosso"
    // and which "piso" when a difference is printed.
    ComparaArquivosBench(LeArquivoBench(GeraNosso()),
                         LeArquivoBench(QString::fromStdString(GeraNua())));
}

void BM_AtoCotepeBloco0(benchmark::State &state)
{
    // The name becomes part of the counter "cpu_atocotepe_ms", beside "cpu_nua_ms". Statement
    // counting stays at its default, off, and the lambda drops the path GeraNua returns.
    RodadasArquivoBench(state, "atocotepe", GeraNosso, [] { GeraNua(); });
}
// Seven fixed rounds, an odd number, so a median is the value of a real round and not an average
// of two. Manual time is used because one iteration runs both sides.
BENCHMARK(BM_AtoCotepeBloco0)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before ExecutaBenchmarks gets QApplication as its application type, since Qt picks its
    // platform when that object is built. The offscreen platform needs no display, and a value
    // already in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<decltype(&Prepara), QApplication>(argc, argv, &Prepara);
}
