// The LFPD-style export of the generated month — 20,000 notes of 10 items of company 1 — written
// by TGeradorAtoCotepe through the kit and its validator: block 0 with block 9
// (BM_AtoCotepeBloco0) and the whole file, blocks 0 to 9 (BM_AtoCotepeArquivo); each against a
// bare floor doing the same work: the same statements with the same bound values through libpq
// (block 0's written out, blocks A to E's recorded from the writer once and sent again; every
// cell read), the same lines composed in plain C++ with their counter and written by plain file
// writes. Before the rounds both sides write once and the files are compared byte
// for byte: the run fails if they differ. The sides are alternated round by round; medians.
//
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_atocotepe") is dropped and made by the
// month generator, then given what block 0 reads beyond the Sintegra file: the invoices'
// species, the operations' status, the stock rows' genre, application, PIS/COFINS code and
// cost, the regime's type and the accountant; for block C, electronic-invoice rows (not every
// tenth invoice) and two instalments of each title.
//     scripts/pg-local run build/bench/fiscal/fiscal_atocotepe_bench
// Goal: the writer within 2× the floor.

#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "ArquivoBench.h"
#include "ComandosGravados.h"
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

#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

PGconn *Conexao = nullptr;
std::unique_ptr<QTemporaryDir> Pasta;

QString GeraNosso()
{
    const QString caminho = Pasta->filePath(QStringLiteral("nosso.txt"));
    TOpcoesAtoCotepe opcoes;
    opcoes.Inicio = InicioMesFiscal();
    opcoes.Fim = FimMesFiscal();
    TArquivoLivroPipe arquivo(caminho, std::make_unique<TValidadorAtoCotepe>(
                                           opcoes.Inicio, opcoes.Fim, QStringLiteral("09")));
    TGeradorAtoCotepe(arquivo, opcoes).GeraBloco0();
    arquivo.GravaBloco9();
    arquivo.Close();
    return caminho;
}

// ---- The floor.

// A money field from the text of a numeric: two decimals, halves away from zero decided on the
// decimal digits, "," as separator; an empty value is 0.
std::string ValorNua(const char *texto)
{
    std::string t = texto;
    const bool negativo = !t.empty() && t[0] == '-';
    if (negativo)
        t.erase(0, 1);
    const size_t ponto = t.find('.');
    std::string inteiro = ponto == std::string::npos ? t : t.substr(0, ponto);
    std::string fracao = ponto == std::string::npos ? std::string() : t.substr(ponto + 1);
    if (inteiro.empty())
        inteiro = "0";
    fracao += "000";
    long long centavos = std::stoll(inteiro) * 100 + std::stoll(fracao.substr(0, 2));
    if (fracao[2] >= '5')
        ++centavos;
    std::string dec = std::to_string(centavos % 100);
    if (dec.size() < 2)
        dec = "0" + dec;
    return (negativo && centavos ? "-" : "") + std::to_string(centavos / 100) + "," + dec;
}

// $1 the company, $2 and $3 the period, $4 the nature, $5 the operation types.
#define FILTRO_NUA(juncoes)                                                                        \
    " from nf join opnf on nf.nfopnfcod = opnf.opnfcod and nf.nfespecie = 'NF' and "               \
    "opnf.opnfsta in ('GC', 'C') and opnf.opnftopnfcod <> 'AJ' and ($4 = '' or opnf.opnfnat = "    \
    "$4) and opnf.opnftopnfcod = any(cast($5 as text[])) and nf.nfsta <> 'EX' join nfi on "        \
    "nf.nfcod = nfi.nfinfcod" juncoes " where cast(nf.nfcadhorario as date) between $2 and $3 "    \
    "and nf.nfempparcod = $1 and nf.nfcod > 0"
#define TRANSPORTES_NUA(frete, cte)                                                                \
    "select " frete " from cfrete where cfrete_demi between $2 and $3 and cfrete_empparcod = $1 "  \
    "union select " cte " from cte join ctexml on ctexml.ctexmlctecod = cte.ctecod where "         \
    "cte.ctesta <> 'AA' and cte.ctedtemi between $2 and $3 and cte.cteempparcod = $1 and "         \
    "(coalesce(ctexml.ctexml_infdeneg_nprot, '') <> '' or coalesce(ctexml.ctexml_infinut_nprot, "  \
    "'') <> '' or coalesce(ctexml.ctexml_infcanc_nprot, '') <> '' or "                             \
    "coalesce(ctexml.ctexml_infprot_nprot, '') <> '')"
#define SERVICOS_NUA " from serv join opnf on opnf.opnfcod = serv.servopnfcod"
#define COND_SERVICOS_NUA                                                                          \
    " cast(serv.servcadhorario as date) between $2 and $3 and serv.servempparcod = $1"
#define PARTICIPANTE_NUA                                                                           \
    "par.parcod, par.pardes, par.parcnpjcpf, mun.mundes, case when mun.muncod = 9999999 then '' "  \
    "else mun.munufsigla end as munufsigla, par.parierg, case when mun.muncod = 9999999 then 0 "   \
    "else mun.muncod end as muncodibge, par.parcep, par.parrua, par.parbai, par.parfone, "         \
    "par.parfax, case when length(regexp_replace(coalesce(par.parcnpjcpf, ''), '[^0-9]', '', "     \
    "'g')) in (11, 14) and par.parierg is not null and par.parierg <> 'ISENTO' then '1' else '0' " \
    "end as contribicms, pais.paiscodibge"
#define LOCAL_NUA                                                                                  \
    " left join mun on mun.muncod = par.parmuncod left join pais on pais.paiscod = par.parpaiscod"
#define REGIME_NUA(cst)                                                                            \
    "case regtrib.regtribtipo when 'LR' then case " cst " when '02' then '3' when '03' then '4' "  \
    "else '2' end when 'LP' then '1' else '' end"

void Bloco0Nua(TEscritaNua &e)
{
    const char *tipos = "{VE,VI,VV,CO,IM,BO,DF,SR,TF,DC,DB,AR}";
    const std::vector<const char *> valores = {"1", "2024-03-01", "2024-03-31", "", tipos};
    const auto consulta = [](const char *sql, std::vector<const char *> v) {
        return ConsultaNua(Conexao, sql, std::move(v));
    };
    const TResultadoNua empresa =
        consulta("select pardes, parcnpjcpf, parierg, munufsigla, muncod as muncodibge, parfan, "
                 "parcep, parrua, parbai, parfone, parfax, paremail from par left join mun on "
                 "parmuncod = muncod where parcod = $1",
                 {"1"});
    const std::string cnpj = Digitos(empresa.T(0, 1)), cep = Digitos(empresa.T(0, 6));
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
        e.Linha({"0100", c.T(0, 0), c.T(0, 1), c.T(0, 2), c.T(0, 3), c.T(0, 4), c.T(0, 5),
                 c.T(0, 6), "", "", c.T(0, 7), "", "", c.T(0, 8), c.T(0, 9), c.T(0, 10)});
    }
    e.Linha({"0125", "", "", "", "", "", ""});
    {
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
            const std::string documento = Digitos(p.T(l, 2));
            e.Linha(std::vector<std::string>{
                "0150", Preenche(Digitos(p.T(l, 0)), 10), p.T(l, 1),
                Preenche(Digitos(p.T(l, 13)), 5), documento.size() == 14 ? documento : "",
                documento.size() == 11 ? documento : "", "", "", p.T(l, 4), p.T(l, 5), "",
                Preenche(Digitos(p.T(l, 6)), 7), "", ""});
            e.Linha(std::vector<std::string>{"0175", Preenche(Digitos(p.T(l, 7)), 8), p.T(l, 8), "",
                                             "", p.T(l, 9), "", "", p.T(l, 10), p.T(l, 11),
                                             p.T(l, 3), "1", p.T(l, 12), "0", ""});
        }
    }
    {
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
            e.Linha(std::vector<std::string>{"0200", Preenche(Digitos(i.T(l, 0)), 10), i.T(l, 1),
                                             i.T(l, 4), ""},
                    '0');
            std::vector<std::string> r(59);
            const auto f = [&r](int n, std::string v) { r[size_t(n - 1)] = std::move(v); };
            f(1, "REG4");
            f(2, i.T(l, 2));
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
            e.Linha(std::vector<std::string>{"REG5", "DF", "0", ValorNua(i.T(l, 5))}, '0');
        }
    }
    {
        const std::string todos = ArrayCFOPEventos(CFOPsAtoCotepe()).toStdString();
        std::vector<const char *> v = valores;
        v.push_back(todos.c_str());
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
        for (const std::string &g : grupos)
            v.push_back(g.c_str());
#define SOMA_NUA(valor, n)                                                                         \
    "coalesce(sum(round(cast(" valor " as numeric), 2)) filter (where nfi.nficfopcod = "           \
    "any(cast($" n " as integer[]))), 0)"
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
        for (int c = 0; c < 9; ++c)
            if (std::stod(s.T(0, c)) > 0)
                e.Linha({"0450", informacoes[c][0], informacoes[c][1]});
    }
    e.Encerra("0990");
}

std::string GeraNua()
{
    const std::string caminho = Pasta->filePath(QStringLiteral("nua.txt")).toStdString();
    TEscritaNua e{std::fopen(caminho.c_str(), "wb"), {}, {}};
    Bloco0Nua(e);
    e.Bloco9();
    return caminho;
}

// ---- The whole file: block 0 as above, then blocks A to E from the writer's own statements
// (recorded once, sent again with their bound values), H, 8 and 9.

std::vector<TComandoGravado> ComandosBlocos; // A001, A020, B001, the four of C, D020, E310–E360

QString GeraNossoArquivo()
{
    const QString caminho = Pasta->filePath(QStringLiteral("nosso-arquivo.txt"));
    TOpcoesAtoCotepe opcoes;
    opcoes.Inicio = InicioMesFiscal();
    opcoes.Fim = FimMesFiscal();
    TArquivoLivroPipe arquivo(caminho,
                              std::make_unique<TValidadorAtoCotepe>(opcoes.Inicio, opcoes.Fim));
    TGeradorAtoCotepe(arquivo, opcoes).GeraArquivo();
    arquivo.Close();
    return caminho;
}

// An amount or quantity from a double with `casas` decimals, halves away from zero (a sum of
// binary values a hair from the half counts as the half).
std::string DecimaisNua(double valor, int casas)
{
    const double escalado = valor * std::pow(10.0, casas);
    double inteiro = std::trunc(escalado);
    if (std::fabs(escalado - inteiro) + 1e-7 + std::fabs(escalado) * 1e-15 >= 0.5)
        inteiro += escalado < 0 ? -1 : 1;
    const long long n = std::llabs((long long)inteiro);
    long long divisor = 1;
    for (int i = 0; i < casas; ++i)
        divisor *= 10;
    std::string fracao = std::to_string(n % divisor);
    fracao.insert(0, size_t(casas) - fracao.size(), '0');
    return (inteiro < 0 ? "-" : "") + std::to_string(n / divisor) + "," + fracao;
}

double NumeroNua(const char *texto)
{
    return *texto ? std::strtod(texto, nullptr) : 0;
}

std::string V(const char *texto)
{
    return DecimaisNua(NumeroNua(texto), 2);
}

// "2024-03-05" or "2024-03-05 10:00:00" as 05032024; empty stays empty.
std::string DataNua(const char *texto)
{
    if (std::strlen(texto) < 10)
        return std::string();
    return std::string(texto + 8, 2) + std::string(texto + 5, 2) + std::string(texto, 4);
}

void BlocosNua(TEscritaNua &e)
{
    std::deque<TResultadoNua> r;
    std::vector<const char *> v;
    std::vector<int> tamanhos;
    for (const TComandoGravado &c : ComandosBlocos) {
        v.clear();
        tamanhos.clear();
        for (size_t i = 0; i < c.Valores.size(); ++i) {
            v.push_back(c.Nulos[i] ? nullptr : c.Valores[i].constData());
            tamanhos.push_back(int(c.Valores[i].size()));
        }
        r.emplace_back(PQexecParams(Conexao, c.Sql.constData(), int(v.size()), c.Tipos.data(),
                                    v.data(), tamanhos.data(), nullptr, 0));
    }
    const std::string zero = "0,00";
    // Block A.
    e.Linha({"A001", "1", r[0].T(0, 0)});
    for (int l = 0; l < r[1].Linhas(); ++l) {
        const TResultadoNua &a = r[1];
        e.Linha(
            std::vector<std::string>{"A020",        "1",
                                     "0",           Preenche(Digitos(a.T(l, 1)), 10),
                                     "55",          std::strcmp(a.T(l, 2), "EX") == 0 ? "02" : "00",
                                     a.T(l, 3),     a.T(l, 3),
                                     a.T(l, 4),     DataNua(a.T(l, 5)),
                                     "9101",        a.T(l, 6),
                                     a.T(l, 7),     V(a.T(l, 8)),
                                     "0",           zero,
                                     V(a.T(l, 9)),  V(a.T(l, 8)),
                                     zero,          zero,
                                     zero,          V(a.T(l, 10)),
                                     V(a.T(l, 11)), zero,
                                     zero,          ""});
    }
    e.Encerra("A990");
    e.Linha({"B001", "1", r[2].T(0, 0)});
    e.Encerra("B990");
    // Block C: invoices, titles, instalments and items walked together by invoice.
    e.Linha({"C001", "0"});
    const TResultadoNua &n = r[3], &t = r[4], &p = r[5], &i = r[6];
    int lt = 0, lp = 0, li = 0;
    const auto semBase = [](const char *cst) {
        static const char *const csts[] = {"060", "160", "260", "040", "140", "240",
                                           "041", "141", "241", "090", "190", "290"};
        for (const char *c : csts)
            if (std::strcmp(c, cst) == 0)
                return true;
        return false;
    };
    for (int ln = 0; ln < n.Linhas(); ++ln) {
        const char *nota = n.T(ln, 0);
        const bool cancelada = std::strcmp(n.T(ln, 5), "EX") == 0;
        const bool entrada = std::strcmp(n.T(ln, 1), "E") == 0;
        const bool prazo = std::atoi(n.T(ln, 17)) > 0;
        const std::string tipo = n.T(ln, 2);
        const bool comPrazo = tipo == "CO" || tipo == "VE" || tipo == "VI" || tipo == "VV";
        const std::string vpro = cancelada ? zero : V(n.T(ln, 14));
        std::vector<std::string> c020(26);
        c020[0] = "C020";
        c020[1] = entrada ? "0" : "1";
        c020[2] = entrada && !cancelada ? "1" : "0";
        c020[3] = cancelada ? "" : Preenche(Digitos(n.T(ln, 3)), 10);
        c020[4] = n.T(ln, 4);
        c020[5] = cancelada ? "02" : "00";
        c020[6] = n.T(ln, 6);
        c020[7] = n.T(ln, 7);
        c020[8] = DataNua(n.T(ln, 8));
        c020[9] = DataNua(n.T(ln, 9));
        c020[10] = n.T(ln, 10);
        c020[11] = vpro;
        c020[12] = comPrazo && prazo && !cancelada ? "1" : "0";
        c020[13] = cancelada ? zero : V(n.T(ln, 11));
        c020[14] = vpro;
        c020[15] = cancelada || std::strcmp(n.T(ln, 12), "C") == 0 ? "0" : "1";
        c020[25] = n.T(ln, 16);
        e.Linha(c020);
        std::vector<std::string> reg2(43);
        reg2[0] = "REG2";
        for (int k : {2, 3, 5, 6, 7, 15, 19, 20, 21, 22, 23, 24, 25, 34})
            reg2[size_t(k - 1)] = "0";
        reg2[3] = reg2[25] = "N";
        reg2[32] = "1";
        reg2[34] = cancelada ? "C" : !comPrazo ? "O" : prazo ? "P" : "V";
        reg2[35] = NumeroNua(n.T(ln, 15)) > 0 ? "1" : "N";
        reg2[39] = "00";
        reg2[40] = Digitos(n.T(ln, 13));
        e.Linha(reg2, 'C');
        for (; lt < t.Linhas() && std::strcmp(t.T(lt, 0), nota) == 0; ++lt) {
            const std::string tctdoc = t.T(lt, 5), cprtipo = t.T(lt, 2);
            e.Linha(std::vector<std::string>{"C030",
                                             cprtipo == "CPF" || cprtipo == "CPO" ? "1" : "0",
                                             tctdoc == "DP"   ? "00"
                                             : tctdoc == "CH" ? "01"
                                             : tctdoc == "PR" ? "02"
                                             : tctdoc == "RE" ? "03"
                                                              : "99",
                                             t.T(lt, 6), t.T(lt, 1), t.T(lt, 4), V(t.T(lt, 3))});
            for (; lp < p.Linhas() && std::strcmp(p.T(lp, 0), nota) == 0 &&
                   std::strcmp(p.T(lp, 1), t.T(lt, 1)) == 0;
                 ++lp)
                e.Linha(std::vector<std::string>{"C035", p.T(lp, 2), DataNua(p.T(lp, 3)),
                                                 V(p.T(lp, 4))});
        }
        for (int item = 0; li < i.Linhas() && std::strcmp(i.T(li, 0), nota) == 0; ++li) {
            const char *cst = i.T(li, 8);
            const double valor = NumeroNua(i.T(li, 5));
            const double base = semBase(cst) ? valor + NumeroNua(i.T(li, 20))
                                : std::strcmp(cst, "060") == 0 && NumeroNua(i.T(li, 11)) == 0
                                    ? valor
                                    : NumeroNua(i.T(li, 10));
            e.Linha(std::vector<std::string>{"C300",
                                             std::to_string(++item),
                                             Preenche(Digitos(i.T(li, 1)), 10),
                                             DecimaisNua(NumeroNua(i.T(li, 2)), 4),
                                             DecimaisNua(NumeroNua(i.T(li, 3)), 4),
                                             i.T(li, 4),
                                             DecimaisNua(valor, 2),
                                             V(i.T(li, 6)),
                                             "0",
                                             i.T(li, 7),
                                             "",
                                             "",
                                             cst,
                                             i.T(li, 9),
                                             DecimaisNua(base, 2),
                                             V(i.T(li, 11)),
                                             V(i.T(li, 12)),
                                             V(i.T(li, 13)),
                                             zero,
                                             V(i.T(li, 14)),
                                             i.T(li, 15),
                                             DecimaisNua(valor, 2),
                                             V(i.T(li, 16)),
                                             V(i.T(li, 17)),
                                             i.T(li, 18),
                                             "",
                                             V(i.T(li, 19))});
            const std::string regime = i.T(li, 23), cstPC = i.T(li, 24);
            const std::string basePC = V(i.T(li, 25));
            std::vector<std::string> reg3(40);
            reg3[0] = "REG3";
            reg3[1] = V(i.T(li, 20));
            reg3[2] = V(i.T(li, 21));
            reg3[3] = V(i.T(li, 22));
            if (regime != "1") {
                reg3[4] = "02";
                reg3[5] = "1";
                for (int k = 15; k <= 18; ++k)
                    reg3[size_t(k - 1)] = "0";
            }
            reg3[18] = reg3[19] = "0";
            reg3[20] = regime;
            reg3[23] = reg3[27] = cstPC;
            reg3[24] = reg3[28] = basePC;
            reg3[25] = V(i.T(li, 26));
            reg3[26] = V(i.T(li, 27));
            reg3[29] = V(i.T(li, 28));
            reg3[30] = V(i.T(li, 29));
            reg3[31] = "01";
            reg3[32] = i.T(li, 30);
            reg3[33] = cstPC == "04" || cstPC == "05" ? "0" : "1";
            reg3[34] = "1";
            reg3[35] = "0";
            e.Linha(reg3, 'C');
        }
    }
    e.Encerra("C990");
    // Block D.
    e.Linha({"D001", "0"});
    for (int l = 0; l < r[7].Linhas(); ++l) {
        const TResultadoNua &d = r[7];
        e.Linha(std::vector<std::string>{"D020",
                                         d.T(l, 0),
                                         d.T(l, 1),
                                         d.T(l, 2),
                                         d.T(l, 3),
                                         d.T(l, 4),
                                         d.T(l, 5),
                                         d.T(l, 6),
                                         d.T(l, 7),
                                         DataNua(d.T(l, 8)),
                                         DataNua(d.T(l, 9)),
                                         d.T(l, 10),
                                         V(d.T(l, 11)),
                                         zero,
                                         d.T(l, 12),
                                         V(d.T(l, 11)),
                                         d.T(l, 13),
                                         d.T(l, 14),
                                         V(d.T(l, 15)),
                                         V(d.T(l, 16)),
                                         V(d.T(l, 17)),
                                         "",
                                         V(d.T(l, 18)),
                                         V(d.T(l, 19))});
    }
    e.Encerra("D990");
    // Block E.
    e.Linha({"E001", "0"});
    e.Linha({"E300", "01032024", "31032024"});
    for (int l = 0; l < r[8].Linhas(); ++l) {
        const TResultadoNua &c = r[8];
        e.Linha(std::vector<std::string>{"E310", c.T(l, 0), V(c.T(l, 1)), V(c.T(l, 2)),
                                         V(c.T(l, 3)), V(c.T(l, 4)), zero, V(c.T(l, 5)), zero});
    }
    const char *const ajustes[][2] = {
        {"000", "Debito: saídas internas"},
        {"001", "Debito: saídas interestaduais"},
        {"002", "Debito: saidas internas com ICMS da substituicao tributaria"},
        {"003", "Debito: saidas interestaduais com ICMS da substituicao tributaria"},
        {"102", "Outro debito: pagamento de debito proprio - TARE"},
        {"299", "Outros estornos de creditos - Estorno das Entradas"},
        {"300", "Credito: entradas internas"},
        {"301", "Credito: entradas interestaduais"},
        {"599", "Outros estornos de debitos - Estorno das Saidas"}};
    for (int k = 0; k < 9; ++k)
        if (NumeroNua(r[9].T(0, k)) > 0)
            e.Linha(std::vector<std::string>{"E340", ajustes[k][0], V(r[9].T(0, k)), "", "", "0",
                                             ajustes[k][1], ajustes[k][0]});
    for (int l = 0; l < r[10].Linhas(); ++l) {
        const TResultadoNua &c = r[10];
        if (NumeroNua(c.T(l, 2)) <= 0)
            continue;
        const bool interna = std::strcmp(c.T(l, 0), "002") == 0;
        e.Linha(std::vector<std::string>{
            "E350", c.T(l, 0), V(c.T(l, 2)), "21042024", interna ? "1350" : "100048", c.T(l, 1), "",
            "0", "ICMS da substituição tributária pelas saídas para o Estado", "000"});
    }
    double a[22] = {};
    const TResultadoNua &s = r[11];
    a[1] = a[7] = NumeroNua(s.T(0, 0));
    a[2] = NumeroNua(s.T(0, 1));
    a[3] = a[5] = NumeroNua(s.T(0, 2));
    a[4] = a[1] + a[2] + a[3];
    a[8] = a[5] + a[6] + a[7];
    a[10] = a[8] + a[9];
    a[11] = a[10] >= a[4] ? a[10] - a[4] : 0;
    a[12] = a[4] >= a[10] ? a[4] - a[10] : 0;
    a[14] = a[12] - a[13];
    a[16] = NumeroNua(s.T(0, 3));
    a[21] = NumeroNua(s.T(0, 4));
    std::vector<std::string> e360{"E360"};
    for (int k = 1; k <= 21; ++k)
        e360.push_back(DecimaisNua(a[k], 2));
    e.Linha(e360);
    e.Encerra("E990");
    e.Linha({"H001", "1"});
    e.Linha({"H020", "31032024", "0,00"});
    e.Encerra("H990");
    e.Linha({"8001", "1", "DF"});
    e.Encerra("8990");
}

std::string GeraNuaArquivo()
{
    const std::string caminho = Pasta->filePath(QStringLiteral("nua-arquivo.txt")).toStdString();
    TEscritaNua e{std::fopen(caminho.c_str(), "wb"), {}, {}};
    Bloco0Nua(e);
    BlocosNua(e);
    e.Bloco9();
    return caminho;
}

void Prepara()
{
    TTamanhoMesFiscal tamanho;
    Conexao = CriaBancoMesFiscal(NomeBancoBench("orvalek_bench_atocotepe"), tamanho);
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
          // For block C: electronic-invoice rows (not every tenth invoice), the titles' issue
          // dates and two instalments each, of two collection types.
          "insert into nfe (nfenfcod, nfechave) select nfcod, 'NFe' || lpad(cast(nfcod as text), "
          "43, '0') from nf where nfcod > 0 and nfcod % 10 <> 0",
          "insert into tc (tccod, tcdes, tctdoc) values (91, 'DUPLICATA', 'DP'), (92, 'CHEQUE', "
          "'CH') on conflict do nothing",
          "update cpr set cprdemi = nf.nfdtemi from nf where nf.nfcod = cpr.cprnfcod and "
          "cpr.cprempparcod = 1",
          "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, "
          "cprpgtccod) select cprempparcod, cprcod, p, cast(cprdemi as date) + 30 * p, "
          "round(cprvt / 2, 2), case when (cprcod + p) % 3 = 0 then 92 else 91 end from cpr, "
          "(values (1), (2)) v(p) where cprempparcod = 1 and cprnfcod is not null",
          "analyze"})
        ExecutaBench(Conexao, sql);
    Pasta = std::make_unique<QTemporaryDir>();
    AbreProgramaBench(Conexao, *Pasta);
    ComparaArquivosBench(LeArquivoBench(GeraNosso()),
                         LeArquivoBench(QString::fromStdString(GeraNua())));
    // The writer's statements of blocks A to E, recorded once for the whole file's floor.
    {
        const QString caminho = Pasta->filePath(QStringLiteral("gravacao.txt"));
        TOpcoesAtoCotepe opcoes;
        opcoes.Inicio = InicioMesFiscal();
        opcoes.Fim = FimMesFiscal();
        TArquivoLivroPipe arquivo(caminho,
                                  std::make_unique<TValidadorAtoCotepe>(opcoes.Inicio, opcoes.Fim));
        TGeradorAtoCotepe gerador(arquivo, opcoes);
        gerador.GeraBloco0();
        GravaComandos(ComandosBlocos);
        gerador.GeraBlocoA();
        gerador.GeraBlocoB();
        gerador.GeraBlocoC();
        gerador.GeraBlocoD();
        gerador.GeraBlocoE();
        SetStatementTrace({});
        gerador.GeraBlocoH();
        gerador.GeraBloco8();
        gerador.GeraBloco9();
        arquivo.Close();
        if (ComandosBlocos.size() != 12)
            throw std::runtime_error("blocos A a E: esperados 12 comandos, gravados " +
                                     std::to_string(ComandosBlocos.size()));
    }
    ComparaArquivosBench(LeArquivoBench(GeraNossoArquivo()),
                         LeArquivoBench(QString::fromStdString(GeraNuaArquivo())));
}

// Block 0 with block 9.
void BM_AtoCotepeBloco0(benchmark::State &state)
{
    RodadasArquivoBench(state, "atocotepe", GeraNosso, [] { GeraNua(); });
}
BENCHMARK(BM_AtoCotepeBloco0)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole file, blocks 0 to 9.
void BM_AtoCotepeArquivo(benchmark::State &state)
{
    RodadasArquivoBench(state, "atocotepe", GeraNossoArquivo, [] { GeraNuaArquivo(); });
}
BENCHMARK(BM_AtoCotepeArquivo)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<decltype(&Prepara), QApplication>(argc, argv, &Prepara);
}
