// Printing 1,000 billed invoices of 10 items on layout 16 (ImprimeNFLayout16 in printer mode to
// a port mapped to a file: set-up bytes, form feeds and the print state) against a bare floor
// that does the same work: in one pipeline it opens the transaction, reads the server's time and
// the capacity, locks the same invoices, writes the same print state and reads the selection;
// in a second one every row the form prints (items, instalments, recipient with the substitute
// IE, loadings, orders, CFOPs, tax messages, the orders' note, the company's message); it
// composes the form's lines in plain C++ from the text of the results and writes them to a file.
// Before the rounds both sides print once and their bytes are compared: the run fails if they
// differ. The two sides are alternated round by round in one run. Layout 34 (ImprimeNFLayout34)
// is set against a floor of its own the same way, over the same invoices.
//
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_layout16") is dropped and made from
// the product generator (2,000 products, one company) with PreparaVendas and PreparaFaturamento
// (1,000 orders of 10 lines, billed by "f_realizar_faturamento" and committed; two instalments
// each, bank slips), the sale operation printed by layout 16 (by 34 for that layout's rounds).
//     scripts/pg-local run build/bench/printing/printing_layout16_bench
// Goal: each layout within 2× its bare pipeline.

#include "../common/ComandoNuaBench.h"
#include "../common/ExecutaBenchmarks.h"
#include "../common/PipelineNua.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/StatementTrace.h"
#include "platform/db/TDatabase.h"
#include "platform/print/TRawPrinter.h"
#include "printing/invoice_layouts/ImprimeNotasFiscais.h"
#include "printing/invoice_layouts/Layout16.h"
#include "printing/invoice_layouts/Layout34.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int Notas = 1000;
constexpr int Itens = 10;
const QString Motivo = QStringLiteral("REIMPRESSAO");

PGconn *Conexao = nullptr;
std::unique_ptr<QTemporaryDir> Pasta;
TSQLNotasLayout Selecao, Selecao34;

void ComparaSaidas();
void ComparaSaidas34();

PGresult *Executa(const QByteArray &sql, const QList<QByteArray> &valores = {})
{
    return ExecutaComandoNua(Conexao, sql, valores);
}

void Prepara()
{
    Conexao = CriaBancoFaturamento(NomeBancoBench("orvalek_bench_layout16"), 2000, Notas, Itens);
    for (const QByteArray &sql : std::initializer_list<QByteArray>{
             "begin",
             SqlFaturaPedidosBench,
             "insert into lay (laycod, laydes) values (16, 'FORMULARIO 16') on conflict do "
             "nothing",
             "insert into el (elempparcod, ellaycod, elserie, elimp, elqinf) values (1, 16, '1', "
             "'LPT1', 36)",
             "update eol set eollaycod = 16 where eolempparcod = 1 and eolopnfcod = 1",
             // layout 34 on the same form size; the instalments are bank slips, which it prints
             "insert into lay (laycod, laydes) values (34, 'FORMULARIO 34') on conflict do "
             "nothing",
             "insert into el (elempparcod, ellaycod, elserie, elimp, elqinf) values (1, 34, '1', "
             "'LPT1', 36)",
             "update tc set tctdoc = 'BO'",
             "commit",
             "analyze",
         })
        ExecutaBench(Conexao, sql);
    PGresult *r = Executa("select count(*) from nf where nfserie = '1' and nfnum > 0");
    const int faturadas = QByteArray(PQgetvalue(r, 0, 0)).toInt();
    PQclear(r);
    std::fprintf(stderr, "%d notas faturadas\n", faturadas);
    if (faturadas != Notas)
        throw std::runtime_error("o faturamento não gerou as 1.000 notas");

    Pasta = std::make_unique<QTemporaryDir>();
    TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), Pasta->filePath(QStringLiteral("lpt1"))}});
    dbvux().SetConnectionString(QByteArray("host=") + PQhost(Conexao) + " port=" + PQport(Conexao) +
                                " dbname=" + PQdb(Conexao) + " user=" + PQuser(Conexao));
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    DefineEmpresaSessao(1);
    Sessao.CodigoUsuario = 10;
    Selecao = {MontaSQLNotasLayout(MontaSelecaoNotas(1, QStringLiteral("nfserie = '1'"), QString(),
                                                     QString(), QString(), QStringLiteral("S"),
                                                     QString(), QString()),
                                   16),
               Variant()};
    Selecao34 = Selecao;
    Selecao34.Texto = MontaSQLNotasLayout(
        MontaSelecaoNotas(1, QStringLiteral("nfserie = '1'"), QString(), QString(), QString(),
                          QStringLiteral("S"), QString(), QString()),
        34);
    ComparaSaidas();
    ComparaSaidas34();
}

// ---- The floor: the same rows through libpq in two pipelines, the form's lines composed in
// plain C++ from the text of the results, the same bytes written to a file.

// The statements that read what the form prints, keyed by invoice ($1 the selection's codes,
// taken as a set). The recipient (a client, or a party read from its own address columns) comes
// with the tax-substitute IE of its state.
#define SELECAO_NUA " nf.nfcod in (select unnest(cast($1 as integer[]))) "
#define ITENS_NUA                                                                                  \
    " nfinfcod = nf.nfcod and nfinfnum = nf.nfnum and nfinfserie = nf.nfserie and nfinfparcod = "  \
    "nf.nfparcod and nfinfempparcod = nf.nfempparcod "
const char *const LeiturasNua[] = {
    // 0 items
    "select nf.nfcod, proref, prodes, gtlegenda, nfigtcfopcod, nfigtcst, nfipuveun, nfiqtde, "
    "nfivt / nullif(nfiqtde, 0), nfivt, nfippcod, coalesce(est_agrupamento, 0) from nf join nfi "
    "on" ITENS_NUA "left join vw_produto on procod = nfipprocod and ssegcod = nfipuvessegcod and "
    "estempparcod = nfinfempparcod left join gt on gtcod = nfigtcod where" SELECAO_NUA
    "order by 1, 12 desc, prodes, nfiseq",
    // 1 instalments
    "select nf.nfcod, cprpgcod, cprpgdvenc, cprpgv, tctdoc from nf join cpr on cprtipo = 'CRC' "
    "and cprdocnum = nf.nfnum and cprdocserie = nf.nfserie and cprparcod = nf.nfparcod and "
    "cprempparcod = nf.nfempparcod join cprpg on cprpgcprempparcod = cprempparcod and "
    "cprpgcprcod = cprcod and cprpgsta <> 'D' join tc on tccod = cprpgtccod where" SELECAO_NUA
    "order by 1, cprpgcprcod, cprpgcod",
    // 2 recipient and substitute IE
    "select nf.nfcod, parcod, pardes, parcnpjcpf, parierg, parfan, case when cliparcod is null "
    "then parrua else cliruaent end, case when cliparcod is null then parbai else clibaient end, "
    "case when cliparcod is null then parcep else clicepent end, mundes, case when cliparcod is "
    "null then parfone else clifoneent end, munufsigla, ufie from nf join par on parcod = "
    "nf.nfparcod left join cli on cliparcod = parcod join mun on muncod = case when cliparcod is "
    "null then parmuncod else climuncodent end left join uf on ufsigla = munufsigla "
    "where" SELECAO_NUA "order by 1",
    // 3 loadings with their carriers
    "select nf.nfcod, carparcod, pardes, parcnpjcpf, parrua, parbai, mundes, munufsigla, "
    "parierg from nf join car on carcod = nf.nfpvcarcod and carempparcod = nf.nfempparcod join "
    "par on parcod = carparcod join mun on muncod = parmuncod where" SELECAO_NUA "order by 1",
    // 4 the orders of each invoice's items
    "select nf.nfcod, pvcod, pvpedcli, pvcodrem, pardes, parcel from nf join lateral (select "
    "distinct nfippcod from nfi where" ITENS_NUA ") i on true join pv on pvcod = i.nfippcod and "
    "pvempparcod = nf.nfempparcod join par on parcod = pvparcod where" SELECAO_NUA "order by 1, 2",
    // 5 CFOPs
    "select nf.nfcod, count(distinct nfigtcfopcod), min(nfigtcfopcod) from nf join nfi "
    "on" ITENS_NUA "where" SELECAO_NUA "group by 1",
    // 6 the ICMS contributor's tax messages
    "select distinct nf.nfcod, nfigtmens from nf join nfi on" ITENS_NUA "join cli on cliparcod "
    "= nfinfparcod and clicontricms = 'S' where trim(nfigtmens) <> '' and" SELECAO_NUA
    "order by 1, 2",
    // 7 the first note of the invoice's orders
    "select distinct on (nf.nfcod) nf.nfcod, cast(pvobs as varchar(255)) from nf join lateral "
    "(select distinct nfippcod from nfi where" ITENS_NUA ") i on true join pv on pvcod = "
    "i.nfippcod and pvempparcod = nf.nfempparcod where" SELECAO_NUA "order by 1, 2",
    // 8 the company's message
    "select confmensnf from conf where confempparcod = 1",
};
// What layout 34 prints beyond them, the same way: its items (the stored total per unit and the
// sold total), the recipient with its contact, every distinct tax message of the items.
const char *const Leituras34Nua[] = {
    // 0 items
    "select nf.nfcod, nfipprocod, prodes, nfigtcfopcod, nfigtcst, nfipuveun, nfiqtde, nfivt / "
    "nullif(nfiqtde, 0), nfi_val_vendido * nfiqtde, nfialiqicms, nfippcod from nf join nfi "
    "on" ITENS_NUA "left join vw_produto on procod = nfipprocod and ssegcod = nfipuvessegcod and "
    "estempparcod = nfinfempparcod where" SELECAO_NUA "order by 1, prodes, nfiseq",
    // 1 recipient with its contact (a party that is no client: one blank)
    "select nf.nfcod, parcod, pardes, parcnpjcpf, parierg, parfan, case when cliparcod is null "
    "then parrua else cliruaent end, case when cliparcod is null then parbai else clibaient end, "
    "case when cliparcod is null then parcep else clicepent end, mundes, case when cliparcod is "
    "null then parfone else clifoneent end, munufsigla, case when cliparcod is null then ' ' else "
    "clicontato end from nf join par on parcod = nf.nfparcod left join cli on cliparcod = parcod "
    "join mun on muncod = case when cliparcod is null then parmuncod else climuncodent end "
    "where" SELECAO_NUA "order by 1",
    // 2 every distinct tax message of the items
    "select distinct nf.nfcod, nfigtmens from nf join nfi on" ITENS_NUA "where trim(nfigtmens) <> "
    "'' and" SELECAO_NUA "order by 1, 2",
};
#undef SELECAO_NUA
#undef ITENS_NUA

// Sends the statements in one pipeline and returns every result (the caller clears them).
std::vector<PGresult *> PipelineLeitura(const std::vector<TInstrucaoNua> &instrucoes)
{
    if (PQenterPipelineMode(Conexao) != 1)
        throw std::runtime_error(PQerrorMessage(Conexao));
    for (const auto &[sql, valores] : instrucoes) {
        std::vector<const char *> v;
        for (const QByteArray &b : valores)
            v.push_back(b.constData());
        if (PQsendQueryParams(Conexao, sql.constData(), int(v.size()), nullptr, v.data(), nullptr,
                              nullptr, 0) != 1)
            throw std::runtime_error(PQerrorMessage(Conexao));
    }
    PQpipelineSync(Conexao);
    std::vector<PGresult *> resultados;
    std::string erro;
    for (size_t i = 0; i < instrucoes.size(); ++i) {
        PGresult *ultimo = nullptr;
        while (PGresult *r = PQgetResult(Conexao)) {
            const ExecStatusType estado = PQresultStatus(r);
            if (estado != PGRES_TUPLES_OK && estado != PGRES_COMMAND_OK && erro.empty())
                erro = PQresultErrorMessage(r);
            PQclear(ultimo);
            ultimo = r;
        }
        resultados.push_back(ultimo);
    }
    PQclear(PQgetResult(Conexao)); // the sync
    PQexitPipelineMode(Conexao);
    if (!erro.empty()) {
        for (PGresult *r : resultados)
            PQclear(r);
        throw std::runtime_error(erro);
    }
    return resultados;
}

// A cell in the form's one-byte code page (the rows come in UTF-8); "" for NULL or no row.
std::string Cel(const PGresult *r, int linha, int coluna)
{
    if (linha < 0 || PQgetisnull(r, linha, coluna))
        return {};
    const auto *p = reinterpret_cast<const unsigned char *>(PQgetvalue(r, linha, coluna));
    std::string s;
    while (*p) {
        unsigned c = *p++;
        if (c >= 0x80) {
            unsigned n = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : 1;
            c &= 0x3fu >> n;
            for (; n > 0 && (*p & 0xc0) == 0x80; --n)
                c = (c << 6) | (*p++ & 0x3fu);
            if (c > 0xff)
                c = '?';
        }
        s += char(c);
    }
    return s;
}

double Num(const PGresult *r, int linha, int coluna)
{
    return linha < 0 || PQgetisnull(r, linha, coluna)
               ? 0
               : std::strtod(PQgetvalue(r, linha, coluna), nullptr);
}

std::string Alinha(const std::string &s, int largura, char alinhamento, bool cortar = true)
{
    const int n = largura - int(s.size());
    if (n < 0) {
        if (!cortar)
            return s;
        return alinhamento == 'd' ? s.substr(s.size() - size_t(largura)) : s.substr(0, largura);
    }
    if (alinhamento == 'd')
        return std::string(size_t(n), ' ') + s;
    if (alinhamento == 'e')
        return s + std::string(size_t(n), ' ');
    return std::string(size_t(n / 2), ' ') + s + std::string(size_t(n - n / 2), ' ');
}

// A value's decimal digits at 15 significant digits, rounded half away from zero to `casas`
// places (none when negative): digits and the point's place.
std::pair<std::string, int> Digitos(double v, int casas)
{
    std::string d;
    v = std::fabs(v);
    if (v == 0)
        return {d, 0};
    char buf[64];
    const auto r = std::to_chars(buf, buf + 63, v, std::chars_format::scientific, 14);
    *r.ptr = '\0';
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d += *p;
    int ponto = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    const int fica = ponto + casas;
    if (casas >= 0 && fica < int(d.size())) {
        if (fica < 0)
            return {std::string(), 0};
        const bool sobe = d[size_t(fica)] >= '5';
        d.resize(size_t(fica));
        if (sobe) {
            int i = fica - 1;
            for (; i >= 0 && d[size_t(i)] == '9'; --i)
                d[size_t(i)] = '0';
            if (i >= 0)
                ++d[size_t(i)];
            else {
                d.insert(d.begin(), '1');
                ++ponto;
            }
        }
    }
    while (!d.empty() && d.back() == '0')
        d.pop_back();
    return {d, ponto};
}

// A number with at least `minimo` integer digits, `casas` decimals and, if asked, thousands
// grouped ("#,##0.00" is Numero(v, 1, 2, true)).
std::string Numero(double v, int minimo, int casas, bool milhar)
{
    const auto [d, ponto] = Digitos(v, casas);
    const auto digito = [&](int k) { return k >= 0 && k < int(d.size()) ? d[size_t(k)] : '0'; };
    std::string inteiro;
    for (int k = 0; k < ponto; ++k)
        inteiro += digito(k);
    if (int(inteiro.size()) < minimo)
        inteiro.insert(0, size_t(minimo) - inteiro.size(), '0');
    std::string s;
    for (size_t k = 0; k < inteiro.size(); ++k) {
        if (milhar && k > 0 && (inteiro.size() - k) % 3 == 0)
            s += '.';
        s += inteiro[k];
    }
    if (casas > 0) {
        s += ',';
        for (int k = 0; k < casas; ++k)
            s += digito(ponto + k);
    }
    return v < 0 && !d.empty() ? "-" + s : s;
}

std::string Valor(double v)
{
    return Numero(v, 1, 2, true);
}

// A numeric cell as the form shows one without a mask: its 15 significant digits.
std::string Real(const PGresult *r, int linha, int coluna)
{
    if (linha < 0 || PQgetisnull(r, linha, coluna))
        return {};
    const double v = Num(r, linha, coluna);
    const auto [d, ponto] = Digitos(v, -1);
    if (d.empty())
        return "0";
    std::string s;
    if (ponto <= 0)
        s = "0," + std::string(size_t(-ponto), '0') + d;
    else if (ponto >= int(d.size()))
        s = d + std::string(size_t(ponto) - d.size(), '0');
    else
        s = d.substr(0, size_t(ponto)) + "," + d.substr(size_t(ponto));
    return v < 0 ? "-" + s : s;
}

// "yyyy-mm-dd" as "dd/mm/yyyy".
std::string Data(const std::string &iso)
{
    return iso.size() < 10 ? std::string()
                           : iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4);
}

std::string Apara(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

// A CPF (11 digits) or CNPJ punctuated.
std::string Documento(const std::string &documento)
{
    std::string t = Apara(documento);
    const auto insere = [&](const char *c, size_t posicao) {
        t.insert(std::min(posicao - 1, t.size()), c);
    };
    if (t.size() == 11) {
        insere(".", 4);
        insere(".", 8);
        insere("-", 12);
    } else {
        insere(".", 3);
        insere(".", 7);
        insere("/", 11);
        insere("-", 16);
    }
    return t;
}

// The observations' text broken into lines of `largura` at the spaces, its own breaks joined.
std::vector<std::string> QuebraLinhas(std::string s, size_t largura)
{
    for (size_t k; (k = s.find("\r\n")) != std::string::npos;)
        s.replace(k, 2, " ");
    std::vector<std::string> linhas;
    const auto emite = [&](const std::string &linha) {
        std::string t = Apara(linha);
        if (!t.empty())
            linhas.push_back(std::move(t));
    };
    std::string linha;
    for (size_t i = 0; i < s.size();) {
        std::string palavra;
        bool quebra = false;
        for (bool primeiro = true; i < s.size(); primeiro = false) {
            const char c = s[i];
            if (c == '\n') {
                ++i;
                continue;
            }
            if (c == '\r' && !primeiro) {
                ++i;
                quebra = true;
                break;
            }
            if (!primeiro && c == ' ')
                break;
            palavra += c;
            ++i;
        }
        const size_t total = linha.size() + palavra.size();
        if (!quebra && total < largura) {
            linha += palavra;
        } else if (total <= largura) {
            linha += palavra;
            emite(linha);
            linha.clear();
        } else {
            if (!linha.empty())
                emite(linha);
            linha = palavra;
            if (quebra) {
                emite(linha);
                linha.clear();
            }
        }
    }
    if (!linha.empty())
        emite(linha);
    return linhas;
}

// The rows of each invoice in a result ordered by it: first row and end.
std::unordered_map<std::string, std::pair<int, int>> Faixas(const PGresult *r)
{
    std::unordered_map<std::string, std::pair<int, int>> faixas;
    for (int k = 0; k < PQntuples(r); ++k) {
        auto [it, nova] = faixas.try_emplace(PQgetvalue(r, k, 0), k, k + 1);
        if (!nova)
            it->second.second = k + 1;
    }
    return faixas;
}

// What the bare forms share: the selection's rows, the reads keyed by invoice with the company's
// message last, each invoice's rows found by its key, the selection's columns found by name once.
class TFormularioBaseNua
{
public:
    std::string Saida;

    const PGresult *Notas = nullptr;
    std::vector<PGresult *> R;
    std::string Hora, MensagemEmpresa;
    int Elqinf = 0;

    void Prepara()
    {
        faixas_.clear();
        for (size_t k = 0; k + 1 < R.size(); ++k)
            faixas_.push_back(Faixas(R[k]));
        MensagemEmpresa = Cel(R.back(), PQntuples(R.back()) > 0 ? 0 : -1, 0);
    }

protected:
    explicit TFormularioBaseNua(std::string controle) : Saida(std::move(controle)) {}

    int n_ = 0;

    // The selection's row `n` is the current invoice: its code.
    std::string Seleciona(int n)
    {
        n_ = n;
        return PQgetvalue(Notas, n, Coluna("nfcod"));
    }
    // The rows of read `k` of the invoice `codigo`: first and end.
    std::pair<int, int> Faixa(int k, const std::string &codigo) const
    {
        const auto it = faixas_[size_t(k)].find(codigo);
        return it == faixas_[size_t(k)].end() ? std::pair<int, int>(0, 0) : it->second;
    }
    int Coluna(const char *nome)
    {
        const auto it = colunas_.find(nome);
        if (it != colunas_.end())
            return it->second;
        const int c = PQfnumber(Notas, nome);
        if (c < 0)
            throw std::runtime_error(std::string("coluna ausente: ") + nome);
        return colunas_[nome] = c;
    }
    std::string CampoNota(const char *nome) { return Cel(Notas, n_, Coluna(nome)); }
    double ValorNota(const char *nome) { return Num(Notas, n_, Coluna(nome)); }

    // The row of the orders' read `pedidos` (the order in column 1) of item row `item` (its order
    // in column 10 of read 0) of the invoice `codigo`; -1 for none.
    int PedidoDoItem(int item, int pedidos, const std::string &codigo) const
    {
        if (item < 0)
            return -1;
        const std::string pedido = Cel(R[0], item, 10);
        const auto faixa = Faixa(pedidos, codigo);
        for (int k = faixa.first; k < faixa.second; ++k)
            if (Cel(R[size_t(pedidos)], k, 1) == pedido)
                return k;
        return -1;
    }
    // The observation's text: a blank, the tax messages of read `mensagens` (column 1) of the
    // invoice `codigo`, the company's message, one to a line.
    std::string TextoObservacao(int mensagens, const std::string &codigo) const
    {
        std::string texto = " ";
        const auto faixa = Faixa(mensagens, codigo);
        for (int k = faixa.first; k < faixa.second; ++k)
            texto += "\r\n" + Cel(R[size_t(mensagens)], k, 1);
        return texto + "\r\n" + MensagemEmpresa;
    }

private:
    std::vector<std::unordered_map<std::string, std::pair<int, int>>> faixas_;
    std::unordered_map<std::string, int> colunas_;
};

// The form of layout 16 in printer mode, composed invoice by invoice.
class TFormularioNua : public TFormularioBaseNua
{
public:
    TFormularioNua()
        : TFormularioBaseNua(
              std::string("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x4f\x1b\x2b\x64", 14))
    {
    }

    void Nota(int n)
    {
        const std::string codigo = Seleciona(n);
        const std::string tipo = Apara(CampoNota("opnftopnfcod"));
        if (tipo == "VV" || tipo == "DF")
            throw std::runtime_error("o piso compõe as notas de venda comum");
        const auto faixa = [&](int k) { return Faixa(k, codigo); };
        itens_ = faixa(0);
        parcelas_ = faixa(1);
        const auto cliente = faixa(2);
        cliente_ = cliente.first < cliente.second ? cliente.first : -1;
        const auto carga = faixa(3);
        carga_ = carga.first < carga.second ? carga.first : -1;
        const auto cfop = faixa(5);
        cfop_ = cfop.first == cfop.second      ? "0"
                : Num(R[5], cfop.first, 1) > 1 ? "Diversos"
                                               : Cel(R[5], cfop.first, 2);
        // the order of the last item
        pedido_ = PedidoDoItem(itens_.first < itens_.second ? itens_.second - 1 : -1, 4, codigo);

        // observations: a blank, the tax messages, the company's message, the orders' note
        std::string texto = TextoObservacao(6, codigo);
        const auto nota = faixa(7);
        texto += "\r\n" + Cel(R[7], nota.first < nota.second ? nota.first : -1, 1);
        std::vector<std::string> observacoes = QuebraLinhas(texto, 131);

        int proprios = 0;
        for (int k = itens_.first; k < itens_.second; ++k)
            if (Num(R[0], k, 11) >= 1)
                throw std::runtime_error("o piso não agrupa itens");
            else
                ++proprios;
        contagem_ = int(observacoes.size()) + proprios + (Num(Notas, n, Coluna("nfvodesc")) > 0);
        paginas_ = Paginas(proprios, int(observacoes.size()));

        pagina_ = 1;
        Cabecalho();
        quantidade_ = 0;
        for (int k = itens_.first; k < itens_.second; ++k) {
            Encaixa(true);
            Item(k);
        }
        for (const std::string &linha : observacoes) {
            Encaixa(false);
            Escreve(linha, 28);
        }
        Rodape();
        Escreve({}, 0);
        Saida += '\x0c';
    }

private:
    int linha_ = 1, linhaItem_ = 1, contagem_ = 0, pagina_ = 1, paginas_ = 1;
    int cliente_ = -1, carga_ = -1, pedido_ = -1;
    std::pair<int, int> itens_, parcelas_;
    std::string cfop_;
    double quantidade_ = 0;

    void Linha(const std::string &texto)
    {
        Saida += texto;
        Saida += "\r\n";
        ++linha_;
    }
    void Escreve(const std::string &texto, int alvo)
    {
        while (alvo > linha_)
            Linha(" ");
        Linha("  " + texto);
    }

    int Paginas(int linhasItens, int linhasObservacao) const
    {
        int paginas = 1, contador = 1;
        const auto quebra = [&] {
            if (contagem_ == Elqinf || contador <= Elqinf - 1)
                return;
            ++paginas;
            contador = 1;
        };
        for (int i = 0; i < linhasItens; ++i, ++contador)
            quebra();
        for (int i = 0; i < linhasObservacao; ++i)
            quebra();
        return paginas;
    }

    void Encaixa(bool item)
    {
        if (!(contagem_ == Elqinf || linhaItem_ <= Elqinf - 1)) {
            Escreve(std::string(105, '*') + " Continua " + std::string(6, '*'), 64);
            const std::string asteriscos(120, '*'), curtos(51, '*');
            for (int alvo : {70, 72, 75, 78, 80})
                Escreve(asteriscos, alvo);
            Escreve(" FOLHA " + Numero(pagina_, 2, 0, false) + "/" + Numero(paginas_, 2, 0, false),
                    83);
            for (int alvo : {84, 85, 86, 87, 88})
                Escreve(curtos, alvo);
            Escreve({}, 0);
            Saida += '\x0c';
            ++pagina_;
            Cabecalho();
        }
        if (item)
            ++linhaItem_;
    }

    void Cabecalho()
    {
        linha_ = 1;
        linhaItem_ = 1;
        Saida += "\x1b\x4a\x12";
        const PGresult *c = R[2];
        Escreve({}, 2);
        const bool entrada = Apara(CampoNota("opnfnat")) == "E";
        Escreve(std::string(86, ' ') + (entrada ? std::string(14, ' ') + "X" : std::string()) +
                    (entrada ? std::string() : "X" + std::string(14, ' ')),
                5);
        Escreve(Alinha(CampoNota("opnfdes"), 47, 'e') + Alinha(cfop_, 9, 'c') +
                    Alinha(Cel(c, cliente_ < 0 ? -1 : cliente_, 12), 47, 'e'),
                11);
        Escreve(Alinha(Cel(c, cliente_, 2) + " - " + Cel(c, cliente_, 1), 77, 'e') +
                    Alinha(Documento(Cel(c, cliente_, 3)), 23, 'c') + std::string(3, ' ') +
                    Alinha(Data(CampoNota("nfdemi")), 23, 'd'),
                14);
        Escreve(Alinha(Cel(c, cliente_, 6) + " " + Cel(c, cliente_, 7) + " " + Cel(c, cliente_, 8),
                       100, 'e') +
                    std::string(3, ' ') + Alinha(Data(CampoNota("nfdsai")), 23, 'd'),
                16);
        Escreve(Alinha(Cel(c, cliente_, 9), 54, 'e') + Alinha(Cel(c, cliente_, 10), 23, 'e') +
                    Alinha(Cel(c, cliente_, 11), 5, 'c') + Alinha(Cel(c, cliente_, 4), 26, 'c') +
                    Alinha(Hora, 25, 'c'),
                18);
        // instalments: three to a line, three lines from 21
        std::string linha;
        int celulas = 0, linhas = 0;
        for (int k = parcelas_.first; k < parcelas_.second; ++k) {
            if (celulas == 3) {
                Escreve(linha, 21);
                linha.clear();
                celulas = 0;
                if (++linhas == 3)
                    break;
            }
            linha += Alinha(CampoNota("nfnum") + "-" + Cel(R[1], k, 1), 15, 'd') +
                     Alinha(Valor(Num(R[1], k, 3)) + " ", 14, 'd') +
                     Alinha(Data(Cel(R[1], k, 2)), 14, 'd');
            ++celulas;
        }
        if (linhas < 3 && celulas > 0)
            Escreve(linha, 21);
        Escreve(Alinha("CFOP", 75, 'd'), 26);
    }

    void Item(int k)
    {
        const PGresult *i = R[0];
        Escreve(Alinha(Cel(i, k, 1), 9, 'e') + Alinha(Cel(i, k, 2) + " " + Cel(i, k, 3), 61, 'e') +
                    Alinha(Cel(i, k, 4), 7, 'c') + Alinha(Cel(i, k, 5), 5, 'c') +
                    Alinha(Cel(i, k, 6), 6, 'c') +
                    Alinha(Numero(Num(i, k, 7), 3, 0, false), 6, 'd') +
                    Alinha(Valor(Num(i, k, 8)), 16, 'd') + Alinha(Valor(Num(i, k, 9)), 12, 'd'),
                28);
        quantidade_ += Num(i, k, 7);
    }

    void Rodape()
    {
        Escreve(std::string(92, ' ') + Alinha(Valor(ValorNota("nfvp")), 30, 'd'), 70);
        Escreve(Alinha(Valor(ValorNota("nfvf")), 19, 'd') +
                    Alinha(Valor(ValorNota("nfvs")), 20, 'd') +
                    Alinha(Valor(ValorNota("nfvodesp")), 29, 'd') +
                    Alinha(Valor(ValorNota("nfvipi")), 24, 'd') +
                    Alinha(Valor(ValorNota("nfvc")), 30, 'd'),
                72);
        const PGresult *c = R[3];
        if (carga_ >= 0 && Num(c, carga_, 1) > 0) {
            Escreve(Alinha(Cel(c, carga_, 2), 73, 'e') +
                        Alinha(Apara(CampoNota("nftf")) == "C" ? "1" : "2", 10, 'e') +
                        std::string(19, ' ') + Alinha(Documento(Cel(c, carga_, 3)), 30, 'c'),
                    75);
            Escreve(Alinha(Cel(c, carga_, 4) + ", " + Cel(c, carga_, 5), 62, 'e') +
                        Alinha(Cel(c, carga_, 6), 30, 'e') + Alinha(Cel(c, carga_, 7), 2, 'c') +
                        Alinha(Cel(c, carga_, 8), 25, 'c'),
                    78);
        }
        Escreve(Alinha(Valor(quantidade_) + " ", 11, 'c') + Alinha("Diversas", 30, 'c') +
                    Alinha("Diversas", 24, 'c') + Alinha(" ", 16, 'c') +
                    Alinha(Real(Notas, n_, Coluna("nfpesob")), 28, 'c') +
                    Alinha(Real(Notas, n_, Coluna("nfpesol")), 19, 'c'),
                80);
        const PGresult *p = R[4];
        Escreve(
            Alinha("FOLHA " + Numero(pagina_, 2, 0, false) + "/" + Numero(paginas_, 2, 0, false),
                   41, 'e') +
                Alinha("Ped Cliente: " + Cel(p, pedido_, 2), 22, 'e'),
            83);
        const std::string numero =
            Numero(ValorNota("nfnum"), 6, 0, false) + "-" + CampoNota("nfserie");
        if (ValorNota("nfpvcarcod") < 1)
            Escreve(Alinha(" ", 41, 'e') + Alinha("Num NF: " + numero, 20, 'e'), 84);
        else
            Escreve(
                Alinha("Carregamento: " + Numero(ValorNota("nfpvcarcod"), 8, 0, false), 41, 'e') +
                    Alinha("Controle: " + numero, 20, 'e'),
                84);
        const int ultimo = itens_.first < itens_.second ? itens_.second - 1 : -1;
        Escreve(Alinha("Pedido Interno: " + Numero(Num(R[0], ultimo, 10), 8, 0, false), 41, 'e') +
                    Alinha("Ped Remoto: " + Cel(p, pedido_, 3), 22, 'e'),
                85);
        Escreve(Alinha("Cliente: " + Cel(R[2], cliente_, 5), 41, 'e') + Cel(p, pedido_, 4), 86);
        const int parcela = parcelas_.first < parcelas_.second ? parcelas_.second - 1 : -1;
        Escreve(Alinha("Tipo de Cobr.: " + Cel(R[1], parcela, 4), 41, 'e') + Cel(p, pedido_, 5),
                87);
        Escreve(" ", 88);
    }
};

// The form of layout 34 in printer mode, composed invoice by invoice: the invoices this database
// has (sales on one page each); it stops on any other.
// Its reads: items, instalments, recipient, loadings, orders, CFOPs, tax messages, the company's
// message.
class TFormulario34Nua : public TFormularioBaseNua
{
public:
    TFormulario34Nua()
        : TFormularioBaseNua(std::string("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x43\x60", 12))
    {
    }

    void Nota(int n)
    {
        const std::string codigo = Seleciona(n);
        const std::string tipo = Apara(CampoNota("opnftopnfcod"));
        if (tipo == "DF" || tipo == "AR")
            throw std::runtime_error("o piso compõe as notas de venda");
        const auto faixa = [&](int k) { return Faixa(k, codigo); };
        const auto primeira = [&](int k) {
            const auto f = faixa(k);
            return f.first < f.second ? f.first : -1;
        };
        itens_ = faixa(0);
        parcelas_ = faixa(1);
        cliente_ = primeira(2);
        carga_ = primeira(3);
        const auto cfop = faixa(5);
        cfop_ = cfop.first == cfop.second      ? "0"
                : Num(R[5], cfop.first, 1) > 1 ? "Diversos"
                                               : Cel(R[5], cfop.first, 2);
        // the order of the first item
        pedido_ = PedidoDoItem(itens_.first < itens_.second ? itens_.first : -1, 4, codigo);
        // observations: a blank line, then a blank, the tax messages and the company's message
        std::vector<std::string> observacoes{" "};
        for (std::string &linha : QuebraLinhas(TextoObservacao(6, codigo), 136))
            observacoes.push_back(std::move(linha));
        if (itens_.second - itens_.first > Elqinf - 2)
            throw std::runtime_error("o piso compõe as notas de uma folha");

        linha_ = 1;
        Saida += "\x1b\x4a\x05";
        Cabecalho();
        Parcelas();
        double quantidade = 0;
        const PGresult *i = R[0];
        for (int k = itens_.first; k < itens_.second; ++k) {
            Escreve(Alinha(Cel(i, k, 1), 7, 'e') + Alinha(Cel(i, k, 2), 80, 'e') +
                        Alinha(Cel(i, k, 3), 5, 'd') + Alinha(Cel(i, k, 4), 4, 'd') +
                        Alinha(Cel(i, k, 5), 3, 'd') +
                        Alinha(Numero(Num(i, k, 6), 3, 0, false), 10, 'd') +
                        Alinha(Valor(Num(i, k, 7)), 10, 'd') +
                        Alinha(Valor(Num(i, k, 8)), 14, 'd') +
                        Alinha(Numero(Num(i, k, 9), 2, 0, false), 4, 'd'),
                    29);
            quantidade += Num(i, k, 6);
        }
        for (const std::string &linha : observacoes)
            Escreve(linha, 29);
        Rodape(quantidade);
        Saida += '\x0c';
    }

private:
    int linha_ = 1, cliente_ = -1, carga_ = -1, pedido_ = -1;
    std::pair<int, int> itens_, parcelas_;
    std::string cfop_;

    // `texto` on line `alvo` (blank lines up to it; 0: the next line).
    void Escreve(const std::string &texto, int alvo)
    {
        for (; alvo > linha_; ++linha_)
            Saida += " \r\n";
        Saida += texto;
        Saida += "\r\n";
        ++linha_;
    }

    void Cabecalho()
    {
        const PGresult *c = R[2];
        const bool entrada = Apara(CampoNota("opnfnat")) == "E";
        Escreve(std::string(85, ' ') + (entrada ? Alinha("X", 19, 'd') : Alinha("X", 19, 'e')) +
                    Alinha(Numero(ValorNota("nfnum"), 6, 0, false), 32, 'd'),
                1);
        Escreve(Alinha(CampoNota("opnfdes"), 39, 'e') + Alinha(cfop_, 9, 'c'), 8);
        Escreve(Alinha(Cel(c, cliente_, 2) + " - " + Cel(c, cliente_, 1), 82, 'e') +
                    Alinha(Documento(Cel(c, cliente_, 3)), 34, 'c') +
                    Alinha(Data(CampoNota("nfdemi")), 20, 'd'),
                12);
        Escreve(Alinha(Cel(c, cliente_, 6), 67, 'e') + Alinha(Cel(c, cliente_, 7), 32, 'c') +
                    Alinha(Cel(c, cliente_, 8), 16, 'c') +
                    Alinha(Data(CampoNota("nfdsai")), 20, 'd'),
                15);
        Escreve(Alinha(Cel(c, cliente_, 9), 49, 'e') + Alinha(Cel(c, cliente_, 10), 27, 'c') +
                    Alinha(Cel(c, cliente_, 11), 6, 'c') + Alinha(Cel(c, cliente_, 4), 33, 'c') +
                    Alinha(Hora, 20, 'd'),
                17);
    }

    // The bank slips "nnnn i/N", due date and value, three to a row at 22, four rows at most, the
    // first after 2 blanks and the later ones after 4; none: a row of the 2 blanks.
    void Parcelas()
    {
        const PGresult *p = R[1];
        const auto boleto = [&](int k) { return Apara(Cel(p, k, 4)) == "BO"; };
        int total = 0;
        for (int k = parcelas_.first; k < parcelas_.second; ++k)
            total += boleto(k);
        const std::string numero = Numero(ValorNota("nfnum"), 4, 0, false) + " ";
        std::string linha;
        int celulas = 0, linhas = 0, ordem = 0;
        for (int k = parcelas_.first; k < parcelas_.second; ++k) {
            if (!boleto(k))
                continue;
            if (celulas == 3) {
                Escreve(linha, 22);
                linha.clear();
                celulas = 0;
                if (++linhas == 4)
                    break;
            }
            if (celulas == 0)
                linha = linhas > 0 ? "    " : "  ";
            linha +=
                Alinha(numero + std::to_string(++ordem) + "/" + std::to_string(total), 13, 'd') +
                Alinha(Data(Cel(p, k, 2)), 16, 'd') + Alinha(Valor(Num(p, k, 3)), 16, 'd');
            ++celulas;
        }
        if (linhas < 4 && celulas > 0)
            Escreve(linha, 22);
        if (total == 0)
            Escreve("  ", 22);
    }

    void Rodape(double quantidade)
    {
        const auto valores = [&](std::initializer_list<const char *> campos) {
            const int larguras[] = {24, 27, 26, 26, 32};
            std::string linha;
            int k = 0;
            for (const char *campo : campos)
                linha += Alinha(Valor(ValorNota(campo)), larguras[k++], 'd');
            return linha;
        };
        Escreve(valores({"nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub", "nfvp"}), 65);
        Escreve(valores({"nfvf", "nfvs", "nfvodesp", "nfvipi", "nfvc"}), 68);
        const PGresult *c = R[3];
        Escreve(Alinha(Cel(c, carga_, 2), 65, 'e') +
                    Alinha(Apara(CampoNota("nftf")) == "C" ? "1" : "2", 14, 'd') +
                    std::string(22, ' ') + Alinha(Documento(Cel(c, carga_, 3)), 34, 'c'),
                72);
        Escreve(Alinha(Cel(c, carga_, 4) + " " + Cel(c, carga_, 5), 65, 'e') +
                    Alinha(Cel(c, carga_, 6), 32, 'c') + Alinha(Cel(c, carga_, 7), 6, 'c') +
                    Alinha(Cel(c, carga_, 8), 34, 'c'),
                75);
        Escreve(Alinha(Valor(quantidade), 14, 'c') + Alinha("Diversas", 26, 'c') +
                    Alinha("Diversas", 20, 'c') + std::string(28, ' ') +
                    Alinha(Valor(ValorNota("nfpesob")), 21, 'c') +
                    Alinha(Valor(ValorNota("nfpesol")), 22, 'c'),
                77);
        Escreve(Alinha("FOLHA 01/01", 70, 'e'), 80);
        const PGresult *d = R[2];
        Escreve(Alinha("Car.: " + Numero(ValorNota("nfpvcarcod"), 4, 0, false), 70, 'e'), 0);
        Escreve(Alinha("Fantasia: " + Cel(d, cliente_, 5), 70, 'e'), 0);
        Escreve(Alinha("Ped.Cli.: " + Cel(R[4], pedido_, 2), 70, 'e'), 0);
        Escreve(Alinha("Contato: " + Cel(d, cliente_, 12), 70, 'e'), 0);
        if (ValorNota("nfdevnum") >= 1)
            Escreve(Alinha("Dev.NF:" + Numero(ValorNota("nfdevnum"), 6, 0, false) + "-" +
                               CampoNota("nfdevserie"),
                           70, 'e'),
                    0);
        Escreve(std::string(28, ' ') +
                    Alinha("CNPJ: " + Cel(d, cliente_, 3) + "  " + Cel(d, cliente_, 5) + " - " +
                               Cel(d, cliente_, 1),
                           89, 'e') +
                    Alinha(Numero(ValorNota("nfnum"), 6, 0, false), 19, 'd'),
                91);
    }
};

// The bare pipeline's first half: the transaction, the server's time, the capacity of the bound
// layout, the selected invoices locked in code order, their print state written, the layout
// SELECT read (`selecao`). The results (the caller clears them) and the selection's codes.
std::vector<PGresult *> MarcaNua(const QString &selecao, QByteArray &codigos)
{
    const QByteArray notas = "nfserie = '1' and nfnum > 0 and nfempparcod = 1";
    std::vector<PGresult *> marca = PipelineLeitura({
        {"begin", {}},
        {"select to_char(now(), 'HH24:MI:SS')", {}},
        {"select elqinf from el join eol on eolopnfcod = 1 and eolempparcod = 1 and eollaycod = "
         "ellaycod and eolempparcod = elempparcod",
         {}},
        {"select nfcod from nf where " + notas + " order by nfcod for update", {}},
        {"update nfs set nfsdhf = now() from nf where " + notas +
             " and nfsnfempparcod = nfempparcod and nfsnfparcod = nfparcod and nfsnfnum = nfnum "
             "and nfsnfserie = nfserie and nfsdhf is null",
         {}},
        {"insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, "
         "nfsobs, nfsparcod) select nfempparcod, nfparcod, nfnum, nfserie, 'IM', now(), $1, 10 "
         "from nf where " +
             notas,
         {Motivo.toUtf8()}},
        {selecao.toUtf8(), {}},
    });
    const PGresult *r = marca[6];
    codigos = "{";
    for (int n = 0; n < PQntuples(r); ++n)
        codigos += QByteArray(n ? "," : "") + PQgetvalue(r, n, PQfnumber(r, "nfcod"));
    codigos += "}";
    return marca;
}

// The statements keyed by the selection's codes (`semCodigos`: the one that takes none), in one
// pipeline.
std::vector<PGresult *> LeNua(const std::vector<const char *> &sqls, const QByteArray &codigos,
                              const char *semCodigos)
{
    std::vector<TInstrucaoNua> leituras;
    for (const char *sql : sqls)
        leituras.push_back({sql, sql == semCodigos ? QList<QByteArray>{} : QList{codigos}});
    return PipelineLeitura(leituras);
}

// The bare pipeline's end: the bytes written to `nome` in the bench's folder, the results
// cleared, the commit.
void GravaNua(const std::string &saida, const char *nome, std::vector<PGresult *> &resultados)
{
    for (PGresult *r : resultados)
        PQclear(r);
    const std::string caminho = Pasta->filePath(QString::fromLatin1(nome)).toStdString();
    std::FILE *arquivo = std::fopen(caminho.c_str(), "wb");
    const bool gravou =
        arquivo && std::fwrite(saida.data(), 1, saida.size(), arquivo) == saida.size();
    if (!arquivo || std::fclose(arquivo) != 0 || !gravou)
        throw std::runtime_error("a saída nua não foi gravada");
    PQclear(Executa("commit"));
}

// A bare pipeline: the marking of the layout SELECT `selecao`, the form's reads `leituras` (the
// company's message last) in one pipeline, the form composed invoice by invoice and its bytes
// written to `arquivo`. `hora` given: printed instead of the server's time (read all the same).
template <typename Formulario>
std::string ImprimeNuaCom(const QString &selecao, const std::vector<const char *> &leituras,
                          const char *arquivo, const std::string &hora)
{
    QByteArray codigos;
    std::vector<PGresult *> marca = MarcaNua(selecao, codigos);
    Formulario formulario;
    formulario.Hora = hora.empty() ? Cel(marca[1], 0, 0) : hora;
    formulario.Elqinf = int(Num(marca[2], 0, 0));
    PGresult *notas = marca[6];
    formulario.Notas = notas;
    formulario.R = LeNua(leituras, codigos, leituras.back());
    formulario.Prepara();
    for (int n = 0; n < PQntuples(notas); ++n)
        formulario.Nota(n);
    marca.insert(marca.end(), formulario.R.begin(), formulario.R.end());
    GravaNua(formulario.Saida, arquivo, marca);
    return formulario.Saida;
}

// The bare pipeline of layout 16: the same locks and print state, the same rows, the same bytes.
std::string ImprimeNua(const std::string &hora = {})
{
    return ImprimeNuaCom<TFormularioNua>(
        Selecao.Texto, std::vector<const char *>(std::begin(LeiturasNua), std::end(LeiturasNua)),
        "nua.prn", hora);
}

// The bare pipeline of layout 34 (bound to the operation): the same marking, its rows, its bytes.
std::string ImprimeNua34(const std::string &hora = {})
{
    return ImprimeNuaCom<TFormulario34Nua>(Selecao34.Texto,
                                           {Leituras34Nua[0], LeiturasNua[1], Leituras34Nua[1],
                                            LeiturasNua[3], LeiturasNua[4], LeiturasNua[5],
                                            Leituras34Nua[2], LeiturasNua[8]},
                                           "nua34.prn", hora);
}

// The port's bytes against the floor's: the run stops, showing the first difference, when they
// differ.
void ComparaBytes(const char *lado, const std::string &nua)
{
    QFile arquivo(Pasta->filePath(QStringLiteral("lpt1")));
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error("a saída do layout não foi lida");
    const QByteArray layout = arquivo.readAll();
    if (layout.size() == qsizetype(nua.size()) &&
        std::memcmp(layout.constData(), nua.data(), nua.size()) == 0) {
        std::fprintf(stderr, "%s: saídas iguais: %zu bytes\n", lado, nua.size());
        return;
    }
    qsizetype k = 0;
    while (k < layout.size() && k < qsizetype(nua.size()) && layout.at(k) == nua[size_t(k)])
        ++k;
    const qsizetype inicio = qMax<qsizetype>(0, k - 200);
    std::fprintf(stderr,
                 "%s: saídas diferentes: layout %lld bytes, nua %zu; primeira diferença em %lld\n"
                 "layout: [%s]\nnua:    [%s]\n",
                 lado, static_cast<long long>(layout.size()), nua.size(), static_cast<long long>(k),
                 layout.mid(inicio, 400).constData(),
                 QByteArray::fromStdString(nua).mid(inicio, 400).constData());
    throw std::runtime_error("o piso não escreve os mesmos bytes que o layout");
}

// Both sides of a layout once, their bytes compared; both print the same time of day in the
// header (the program's server clock held, the floor's reading replaced) so that a second
// ticking between them does not count.
template <typename Layout, typename Nua> void ComparaLados(const char *lado, Layout layout, Nua nua)
{
    const QDateTime instante(QDate(2026, 12, 16), QTime(12, 34, 56));
    const TRelogioServidor anterior = DefineRelogioServidor([instante] { return instante; });
    layout();
    DefineRelogioServidor(anterior);
    ComparaBytes(lado, nua("12:34:56"));
}

void ComparaSaidas()
{
    ComparaLados(
        "layout 16", [] { ImprimeNFLayout16(Selecao, Motivo, QStringLiteral("LPT1"), false); },
        [](const std::string &hora) { return ImprimeNua(hora); });
}

// Layout 34 bound to the operation for the time of `corpo`.
template <typename Corpo> void ComLayout34(Corpo corpo)
{
    PQclear(Executa("update eol set eollaycod = 34 where eolempparcod = 1 and eolopnfcod = 1"));
    corpo();
    PQclear(Executa("update eol set eollaycod = 16 where eolempparcod = 1 and eolopnfcod = 1"));
}

void ComparaSaidas34()
{
    ComLayout34([] {
        ComparaLados(
            "layout 34",
            [] { ImprimeNFLayout34(Selecao34, Motivo, QStringLiteral("LPT1"), false); },
            [](const std::string &hora) { return ImprimeNua34(hora); });
    });
}

double CpuProcessoMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// A layout (`nome`) alternated round by round with its floor ("nua"): both sides' bytes, the
// medians of each side and of the ratio, the layout side's round trips and each side's process
// CPU time.
template <typename Layout, typename Nua>
void Alterna(benchmark::State &state, const std::string &nome, Layout layout, Nua nua)
{
    TRodadasAlternadas rodadas(nome, "nua");
    qint64 bytesLayout = 0;
    qint64 bytesNua = 0;
    std::vector<double> idas, cpu, cpuNua;
    // ORVALEK_BENCH_STATEMENTS set: the statements of the first layout round on stderr
    const bool lista = qEnvironmentVariableIsSet("ORVALEK_BENCH_STATEMENTS");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                if (lista && idas.empty())
                    SetStatementTrace(
                        [](const TDatabase &, const QByteArray &sql, const TPgParams &) {
                            std::fprintf(stderr, "  %s\n", sql.left(160).simplified().constData());
                        });
                const quint64 antes = dbvux().RoundTrips();
                const double cpuAntes = CpuProcessoMs();
                layout();
                cpu.push_back(CpuProcessoMs() - cpuAntes);
                idas.push_back(double(dbvux().RoundTrips() - antes));
                SetStatementTrace({});
                bytesLayout = QFile(Pasta->filePath(QStringLiteral("lpt1"))).size();
            },
            [&] {
                const double cpuAntes = CpuProcessoMs();
                bytesNua = qint64(nua().size());
                cpuNua.push_back(CpuProcessoMs() - cpuAntes);
            });
    }
    state.counters["bytes_layout"] = double(bytesLayout);
    state.counters["bytes_nua"] = double(bytesNua);
    // the layout side's round trips and the process's CPU time while each side ran (medians)
    state.counters["idas_layout"] = MedianaRodadas(idas);
    state.counters["cpu_layout_ms"] = MedianaRodadas(cpu);
    state.counters["cpu_nua_ms"] = MedianaRodadas(cpuNua);
    rodadas.Registra(state);
}

void BM_Layout16Alternado(benchmark::State &state)
{
    Alterna(
        state, "layout16",
        [] { ImprimeNFLayout16(Selecao, Motivo, QStringLiteral("LPT1"), false); },
        [] { return ImprimeNua(); });
}
BENCHMARK(BM_Layout16Alternado)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Layout34Alternado(benchmark::State &state)
{
    ComLayout34([&] {
        Alterna(
            state, "layout34",
            [] { ImprimeNFLayout34(Selecao34, Motivo, QStringLiteral("LPT1"), false); },
            [] { return ImprimeNua34(); });
    });
}
BENCHMARK(BM_Layout34Alternado)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<decltype(&Prepara), QApplication>(argc, argv, &Prepara);
}
