/*
 * Builds the descriptions of the fiscal, service, freight, loading, access and contract listings
 * and registers them under their report names. Each builder fills a shared TListagemRelatorio with
 * title, columns, filters and orders, and gives it a Consulta lambda that turns a request's
 * parameters into SQL. The lambdas capture nothing and build a new TConsultaRelatorio per call, so
 * no request state stays in the shared description. Columns, groupings and orders name the aliases
 * of the final select, so an alias must be renamed in both places. Where a second level is needed,
 * Agrega wraps the conditioned query as a subselect.
 */
#include "reports/RelatoriosFiscais.h"

#include "core/printing/ListagemRelatorio.h"
#include "platform/rtl/Exceptions.h"
#include "reports/FiltrosRelatorio.h"
#include "reports/ProdutoRelatorio.h"
#include "reports/RelatorioIndisponivel.h"

namespace {

using F = TFormatoColunaRelatorio;

// The invoice lines that count in the fiscal figures: of invoices that are no user's work copy
// (code above zero) and not cancelled, with their operation's nature ("E" entry, "S" exit).
const char *const kItensFiscais =
    "from nfi i join nf n on n.nfcod = i.nfinfcod join opnf o on o.opnfcod = n.nfopnfcod";

// The coalesce matters because in SQL a null compared with 'EX' is neither true nor false, so an
// invoice whose status was never filled would drop out of the totals. The condition uses alias n,
// so it fits queries built on kItensFiscais.
void SoValidas(TConsultaRelatorio &c)
{
    c.Condicao(QStringLiteral("n.nfcod > 0 and coalesce(n.nfsta, '') <> 'EX'"));
}

// The company of a request that names one.
void Empresa(TConsultaRelatorio &c, const TParametrosRelatorio &p, const QString &coluna)
{
    // A company that is asked for but does not read as a number goes to RecusaParametro before the
    // condition is built, so a bad value is not treated like a request without a company.
    if (p.Filtra(QStringLiteral("P_EMP")) && !p.Inteiro(QStringLiteral("P_EMP")))
        RecusaParametro(p, QStringLiteral("P_EMP"));
    // The caller passes the column because the company sits under a different alias in each query,
    // such as n.nfempparcod for invoices and x.carempparcod for loadings.
    c.Igual(coluna, p.Inteiro(QStringLiteral("P_EMP")));
}

// A credit (entries) and a debit (exits) of `valor`, and the balance to pay (debit less credit).
QString CreditoDebito(const QString &valor)
{
    // arg puts the value in all the %1 places, and none is left over, so the text can be joined to
    // a "from (%1) x" whose marker is still to be filled. The brackets after the minus are needed
    // because the value can be a sum: with x.pis 10 and x.cofins 40, -(10 + 40) gives -50, while
    // -10 + 40 would give 30. The caller's subselect must be named x and carry nat.
    return QStringLiteral("sum(case when x.nat = 'E' then %1 else 0 end) as credito,\n"
                          "  sum(case when x.nat = 'S' then %1 else 0 end) as debito,\n"
                          "  sum(case when x.nat = 'S' then %1 else -(%1) end) as saldo")
        .arg(valor);
}

// The field names are the aliases that CreditoDebito writes, so the two change together. The
// PIS/COFINS and IPI listings append these columns after their own.
const QList<TColunaRelatorio> kColunasSaldo = {{"Créditos", "credito", 2.3, F::Valor, true},
                                               {"Débitos", "debito", 2.3, F::Valor, true},
                                               {"Saldo", "saldo", 2.3, F::Valor, true}};

} // namespace

// --- PIS/COFINS summary ------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemApuracaoPISCOFINS()
{
    // The result takes two levels: an inner query with one row per invoice line, holding its
    // nature and taxes, and an outer one that sums them per CST. Nature has to come out of the
    // inner query because the outer one splits credit from debit by it.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Apuração de PIS/COFINS");
    l->Colunas = {{"CST", "cst", 1.4},
                  {"Base", "base", 2.6, F::Valor, true},
                  {"PIS", "pis", 2.2, F::Valor, true},
                  {"COFINS", "cofins", 2.2, F::Valor, true}};
    l->Colunas += kColunasSaldo;
    // The second field, the name of a ready-made period parameter, is empty here, so the lambda
    // reads the two dates itself and calls Periodo. Listings that name P_DTQD go through
    // PeriodoRelatorio instead.
    l->Periodos = {{"Período", QString(), "P_DTINI", "P_DTFIM"}};
    l->Filtros = {{"P_EMP", "Empresa", {}}};
    l->Ordens = {{"CST", "cst"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // Each line of the period by its PIS/COFINS situation: the entries' taxes are credits,
        // the exits' debits.
        TConsultaRelatorio i(QStringLiteral("select coalesce(i.nficstpiscofinscod, '') as cst, "
                                            "o.opnfnat as nat, coalesce(i.nfibcpis, 0) as base, "
                                            "coalesce(i.nfivlpis, 0) as pis, "
                                            "coalesce(i.nfivlcofins, 0) as cofins\n") +
                             QString::fromLatin1(kItensFiscais));
        SoValidas(i);
        Empresa(i, p, QStringLiteral("n.nfempparcod"));
        // The cast drops any time of day. Without it, an invoice stamped 14:00 on the closing day
        // would compare as later than that day's midnight and fall out of the period.
        i.Periodo(QStringLiteral("cast(n.nfdtemi as date)"), p.Data(QStringLiteral("P_DTINI")),
                  p.Data(QStringLiteral("P_DTFIM")));
        // Base, PIS and COFINS add entries and exits together; only the last three columns tell
        // them apart. An entry with PIS 10 and COFINS 40 and an exit with 15 and 60 under the same
        // CST give PIS 25, COFINS 100, credit 50, debit 75 and balance 25.
        return Agrega(i, QStringLiteral("select x.cst, sum(x.base) as base, sum(x.pis) as pis, "
                                        "sum(x.cofins) as cofins,\n  ") +
                             CreditoDebito(QStringLiteral("x.pis + x.cofins")) +
                             QStringLiteral("\nfrom (%1) x group by x.cst"));
    };
    return l;
}

// --- analytic ICMS -----------------------------------------------------------------------

namespace {

// The text has an accent, so it must be read with fromUtf8, unlike the plain SQL fragments here
// that go through fromLatin1. It refers to x.nat, so it belongs in the outer select.
const char *const kNatureza = "case when x.nat = 'E' then 'Entradas' else 'Saídas' end as natureza";

} // namespace

// One query shape serves three presentations. The lambda first picks SQL expressions for the key,
// description and sort text, writes them into the inner select, and the outer select sums the ICMS
// values by nature and by those three.
std::shared_ptr<TListagemRelatorio> ListagemApuracaoICMSAnalitico()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Apuração de ICMS Analítico");
    l->Paisagem = true;
    l->Colunas = {{"Código", "chave", 2.2},
                  {"Descrição", "descricao", 7.0},
                  {"Base ICMS", "base", 2.5, F::Valor, true},
                  {"ICMS", "icms", 2.3, F::Valor, true},
                  {"Base ST", "basest", 2.5, F::Valor, true},
                  {"ICMS ST", "icmsst", 2.3, F::Valor, true},
                  {"Isento", "isento", 2.3, F::Valor, true},
                  {"Outras", "outras", 2.3, F::Valor, true}};
    l->Periodos = {{"Período", "P_DTQD", "P_DTDE", "P_DTATE"}};
    // The empty first option keeps position zero free, so the positions match the numbers that
    // Escolha1 is compared with below: 1 is issue and 2 is entry. P_APR works the same way, with 1
    // product, 2 NCM and 3 date.
    l->Filtros = {{"P_TPDT", "Tipo de Data", {"", "Dt.Emissão", "Dt.Lançamento"}},
                  {"P_EMP", "Empresa", {}},
                  {"P_APR", "Apresentação", {"", "Produto", "NCM", "Data"}}};
    l->Agrupamentos = {{"Natureza", "natureza", "natureza", "natureza"}};
    // The rows sort by the helper column ordem, which is selected but not shown; chave then
    // separates rows with the same sort text, such as two products with one description.
    l->Ordens = {{"", "ordem, chave"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The chosen date expression is used twice, for the period condition and for the key of
        // the date presentation, so the days listed are those of the date that was filtered.
        const QString data = Escolha1(p, QStringLiteral("P_TPDT"), 2) == 2
                                 ? QStringLiteral("cast(n.nfcadhorario as date)")
                                 : QStringLiteral("cast(n.nfdtemi as date)");
        // The key of a line by presentation: product, NCM or date (ordered by the date itself).
        QString chave, descricao, ordem;
        switch (Escolha1(p, QStringLiteral("P_APR"), 3)) {
        case 1:
            chave = QStringLiteral("cast(i.nfiprocod as text)");
            descricao = QStringLiteral("coalesce(pr.prodes, '')");
            // Products are listed alphabetically by description, not by code.
            ordem = descricao;
            break;
        case 2:
            // Products without an NCM, and lines whose product has no pro record, share the empty
            // key and add up in one row.
            chave = QStringLiteral("coalesce(pr.proncm, '')");
            // A constant empty description keeps the grouping at one row per NCM; the product's
            // own description here would split the NCM again by product.
            descricao = QStringLiteral("''");
            ordem = chave;
            break;
        default:
            // Day-first text sorts wrongly across months, as "01/03" comes before "28/02". The
            // year-first form in ordem sorts as text in calendar order, so both are selected.
            chave = QStringLiteral("to_char(%1, 'DD/MM/YYYY')").arg(data);
            descricao = QStringLiteral("''");
            ordem = QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(data);
        }
        // The three expressions are filled in by one arg call before the other fragments are
        // appended. The product is left joined, so an invoice line without a product record still
        // counts in the tax totals.
        TConsultaRelatorio i(
            QStringLiteral("select o.opnfnat as nat, %1 as chave, %2 as descricao, %3 as ordem,\n"
                           "  coalesce(i.nfibcicms, 0) as base, coalesce(i.nfivlicms, 0) as icms,\n"
                           "  coalesce(i.nfibcicmsst, 0) as basest, coalesce(i.nfivlicmsst, 0) as "
                           "icmsst,\n  coalesce(i.nfivlisento, 0) as isento, "
                           "coalesce(i.nfivloutros, 0) as outras\n")
                .arg(chave, descricao, ordem) +
            QString::fromLatin1(kItensFiscais) +
            QStringLiteral(" left join pro pr on pr.procod = i.nfiprocod"));
        SoValidas(i);
        Empresa(i, p, QStringLiteral("n.nfempparcod"));
        // The period is tested on the same expression chosen above, so emission and entry date
        // need no separate branches.
        PeriodoRelatorio(i, p, QString(), data);
        // The first arg value is "%1" itself, which puts the marker back for Agrega to fill with
        // the inner query. A single arg with only the nature would replace the lowest marker, %1,
        // and the nature text would land where the subselect belongs. The grouping numbers are
        // positions in the select: nature, key, description and sort text.
        return Agrega(i, QStringLiteral("select %2, x.chave, x.descricao, x.ordem, sum(x.base) as "
                                        "base, sum(x.icms) as icms, sum(x.basest) as basest, "
                                        "sum(x.icmsst) as icmsst, sum(x.isento) as isento, "
                                        "sum(x.outras) as outras\nfrom (%1) x group by 1, 2, 3, 4")
                             .arg(QStringLiteral("%1"), QString::fromUtf8(kNatureza)));
    };
    return l;
}

// --- IPI ---------------------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemApuracaoIPI()
{
    // Follows the same two levels as the PIS/COFINS listing, with CFOP as the key and IPI as the
    // only tax split into credit and debit.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Apuração de IPI");
    l->Colunas = {{"CFOP", "cfop", 1.6},
                  {"Base IPI", "base", 2.8, F::Valor, true},
                  {"IPI", "ipi", 2.5, F::Valor, true}};
    l->Colunas += kColunasSaldo;
    l->Periodos = {{"Período", QString(), "P_DTINI", "P_DTFIM"}};
    l->Filtros = {{"P_EMP", "Empresa", {}}};
    l->Ordens = {{"CFOP", "cfop"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        TConsultaRelatorio i(QStringLiteral("select i.nficfopcod as cfop, o.opnfnat as nat, "
                                            "coalesce(i.nfibcipi, 0) as base, "
                                            "coalesce(i.nfivlipi, 0) as ipi\n") +
                             QString::fromLatin1(kItensFiscais));
        SoValidas(i);
        Empresa(i, p, QStringLiteral("n.nfempparcod"));
        i.Periodo(QStringLiteral("cast(n.nfdtemi as date)"), p.Data(QStringLiteral("P_DTINI")),
                  p.Data(QStringLiteral("P_DTFIM")));
        // The IPI column is the total of both directions, not the balance. With 30 of IPI on
        // entries and 80 on exits of one CFOP, it shows 110, the credit is 30, the debit 80 and
        // the balance 50.
        return Agrega(i,
                      QStringLiteral("select x.cfop, sum(x.base) as base, sum(x.ipi) as ipi,\n  ") +
                          CreditoDebito(QStringLiteral("x.ipi")) +
                          QStringLiteral("\nfrom (%1) x group by x.cfop"));
    };
    return l;
}

// --- entries and exits by product --------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemEntradaSaidaProduto()
{
    // Entries and exits come out side by side in one row per key: the inner query keeps each
    // line's nature, and the outer sums put its quantity and value in one pair of columns and zero
    // in the other.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Entrada/Saída por Produto");
    l->Paisagem = true;
    l->Colunas = {{"Código", "chave", 2.0, F::Inteiro},
                  {"Descrição", "descricao", 8.0},
                  {"Qtde Entrada", "qtent", 2.6, F::Quantidade, true},
                  {"Valor Entrada", "vlent", 2.8, F::Valor, true},
                  {"Qtde Saída", "qtsai", 2.6, F::Quantidade, true},
                  {"Valor Saída", "vlsai", 2.8, F::Valor, true}};
    l->Periodos = {{"Período", QString(), "P_DTDE", "P_DTATE"}};
    // The options after the blank one, the rows of the chaves table and the limit of 5 passed to
    // Escolha1 must keep the same order and count, since the choice is used directly as a table
    // index.
    l->Filtros = {{"P_EMP", "Empresa", {}},
                  {"P_APR",
                   "Apresentação",
                   {"", "Produto", "Departamento", "Seção", "Categoria", "Subcategoria"}}};
    l->Ordens = {{"", "descricao, chave"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The key of a line: the product or a level of its classification.
        static const char *const chaves[][2] = {{"pr.procod", "pr.prodes"},
                                                {"pr.prodeppcod", "depp.deppdes"},
                                                {"pr.prosecpcod", "secp.secpdes"},
                                                {"pr.procatcod", "cat.catdes"},
                                                {"pr.proscatcod", "scat.scatdes"}};
        // The choice counts from one and the table from zero, so 3, "Seção", takes chaves[2], the
        // section code and its description. These strings become SQL text, which is why they come
        // from a fixed table and not from the request.
        const auto &k = chaves[Escolha1(p, QStringLiteral("P_APR"), 5) - 1];
        // Quantities in base units.
        TConsultaRelatorio i(
            QStringLiteral("select %1 as chave, coalesce(%2, '') as descricao, o.opnfnat as nat, "
                           "coalesce(i.nfiqtde, 0) * coalesce(nullif(i.nfiuvemult, 0), 1) as qt, "
                           "coalesce(i.nfivl, 0) as vl\n")
                .arg(QString::fromLatin1(k[0]), QString::fromLatin1(k[1])) +
            QString::fromLatin1(kItensFiscais) +
            QStringLiteral(" join pro pr on pr.procod = i.nfiprocod left join depp on deppcod = "
                           "pr.prodeppcod left join secp on secpcod = pr.prosecpcod left join cat "
                           "on catcod = pr.procatcod left join scat on scatcod = pr.proscatcod"));
        // The join with pro above is an inner one, so lines without a product record are left out
        // here. The classification tables are left joined: a product without a section stays,
        // under a null key and an empty description.
        SoValidas(i);
        Empresa(i, p, QStringLiteral("n.nfempparcod"));
        i.Periodo(QStringLiteral("cast(n.nfdtemi as date)"), p.Data(QStringLiteral("P_DTDE")),
                  p.Data(QStringLiteral("P_DTATE")));
        // The quantity is already multiplied by the line's unit multiplier, so different
        // packagings can be added: 3 boxes of 12 and 5 single units give 41. A null or zero
        // multiplier counts as 1. Grouping by code as well as description keeps apart two keys
        // that share a name.
        return Agrega(i,
                      QStringLiteral("select x.chave, x.descricao,\n"
                                     "  sum(case when x.nat = 'E' then x.qt else 0 end) as qtent,\n"
                                     "  sum(case when x.nat = 'E' then x.vl else 0 end) as vlent,\n"
                                     "  sum(case when x.nat = 'S' then x.qt else 0 end) as qtsai,\n"
                                     "  sum(case when x.nat = 'S' then x.vl else 0 end) as vlsai\n"
                                     "from (%1) x group by x.chave, x.descricao"));
    };
    return l;
}

// --- service invoices --------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemNFServico()
{
    // The rows are service items, not notes: a note with services of 100 and 50 appears twice
    // under the same number, and each row carries its own item's value, so the total is still 150.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Relação de Nota Fiscal de Serviço");
    l->Paisagem = true;
    l->Colunas = {{"Nota", "servnfnum", 1.6, F::Inteiro},
                  {"Emissão", "servdtemi", 2.0, F::Data},
                  {"Cliente", "cliente", 5.0},
                  {"Prestador", "prestador", 4.5},
                  {"Serviço", "proservdes", 4.5},
                  {"Valor", "valor", 2.3, F::Valor, true},
                  {"Situação", "situacao", 2.0},
                  {"Frete", "frete", 2.4}};
    l->Periodos = {{"Período", "P_DTQD", "P_DTDE", "P_DTATE"}};
    // These date options have no blank first entry, so they count from zero and are read with
    // Escolha0; their order is that of the datas table in the lambda.
    l->Filtros = {{"P_TPDT", "Tipo de Data", {"Dt.Emissão", "Dt.Vencimento", "Dt.Lançamento"}},
                  {"P_EMP", "Empresa", {}},
                  {"P_CLI", "Cliente", {}},
                  {"P_PREST", "Prestador", {}},
                  {"P_PROSERV", "Serviço", {}},
                  {"P_OPNF", "Operação", {}},
                  {"P_TPFRETE", "Tipo de Frete", {}}};
    l->ParametroAgrupamento = QStringLiteral("P_AGRUP");
    // The grouping "Geral" has an empty key, label and order. The other two put the code after the
    // name in the order, so two clients with the same name do not have their rows mixed.
    l->Agrupamentos = {{"Geral", "", "", ""},
                       {"Cliente", "cliparcod", "cliente", "cliente, cliparcod"},
                       {"Prestador", "prestcod", "prestador", "prestador, prestcod"}};
    l->Ordens = {{"", "servnfnum, servcod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The due date is the earliest of the note's instalments: with instalments due on the 10th
        // and the 20th, only the 10th is compared with the period. A note without instalments
        // yields null, which satisfies no date comparison.
        static const char *const datas[] = {
            "s.servdtemi",
            "(select min(servplpgdtvenc) from servplpg where servplpgpvcod = s.servcod)",
            "s.servdtlanc"};
        const int tipo = Escolha0(p, QStringLiteral("P_TPDT"), 3);
        // Items join on company as well as service code, so a code that is used in two companies
        // does not pair one's note with the other's items. The people and the service are left
        // joined, so an item without them still shows, with empty text.
        TConsultaRelatorio c(QStringLiteral(
            "select s.servcod, s.servnfnum, s.servdtemi, s.servcliparcod as cliparcod, "
            "coalesce(pc.pardes, '') as cliente, si.serviprestcod as prestcod, coalesce(pp.pardes, "
            "'') as prestador, coalesce(ps.proservdes, '') as proservdes, "
            "coalesce(si.servivltotal, 0) as valor,\n"
            "  case s.servsta when 'FT' then 'Faturado' when 'EX' then 'Cancelado' else s.servsta "
            "end as situacao,\n"
            "  case s.servtipofrete when '0' then 'Emitente' when '1' then 'Destinatário' when '2' "
            "then 'Terceiros' when '9' then 'Sem Frete' end as frete\n"
            "from serv s join servi si on si.serviservcod = s.servcod and si.serviservempparcod = "
            "s.servempparcod\n"
            " left join par pc on pc.parcod = s.servcliparcod left join par pp on pp.parcod = "
            "si.serviprestcod left join proserv ps on ps.proservcod = si.serviproservcod"));
        // Service notes only (a utility bill has its model).
        c.Condicao(QStringLiteral("s.servmodelo is null"));
        PeriodoRelatorio(c, p, QString(), QString::fromLatin1(datas[tipo]));
        Empresa(c, p, QStringLiteral("s.servempparcod"));
        // Client and operation belong to the note, while provider and service belong to the item.
        // Filtering by provider therefore lists just that provider's items of a note, not the
        // whole note.
        c.Igual(QStringLiteral("s.servcliparcod"), p.Inteiro(QStringLiteral("P_CLI")));
        c.Igual(QStringLiteral("si.serviprestcod"), p.Inteiro(QStringLiteral("P_PREST")));
        c.Igual(QStringLiteral("si.serviproservcod"), p.Inteiro(QStringLiteral("P_PROSERV")));
        c.Igual(QStringLiteral("s.servopnfcod"), p.Inteiro(QStringLiteral("P_OPNF")));
        // The situation: "FT", "EX"; "0" (quoted or not) any.
        QString situacao = p.Texto(QStringLiteral("P_STA"));
        // A value sent as 'FT' with its quotes becomes FT. The size test is there because a single
        // quote character both starts and ends with a quote without being a pair.
        if (situacao.size() >= 2 && situacao.startsWith(QLatin1Char('\'')) &&
            situacao.endsWith(QLatin1Char('\'')))
            situacao = situacao.mid(1, situacao.size() - 2);
        // The comparison uses the stored codes, not the words shown in the column. An empty value
        // or "0" adds no condition, and anything else goes to RecusaParametro.
        if (situacao == QStringLiteral("FT") || situacao == QStringLiteral("EX"))
            c.Igual(QStringLiteral("s.servsta"), situacao);
        else if (!situacao.isEmpty() && situacao != QStringLiteral("0"))
            RecusaParametro(p, QStringLiteral("P_STA"));
        // The freight type by its text; "4" any.
        static const char *const fretes[][2] = {
            {"Emitente", "0"}, {"Destinatário", "1"}, {"Terceiros", "2"}, {"Sem Frete", "9"}};
        // The request sends the words shown by the report, so they are matched against the table
        // as UTF-8, which "Destinatário" needs, and turned back into the stored code.
        const QString frete = p.Texto(QStringLiteral("P_TPFRETE"));
        if (!frete.isEmpty() && frete != QStringLiteral("4")) {
            QString codigo;
            for (const auto &f : fretes)
                if (frete == QString::fromUtf8(f[0]))
                    codigo = QString::fromLatin1(f[1]);
            // The code stays empty when no word matched, which is how an unknown freight type is
            // told from a known one; no valid type has an empty code.
            if (codigo.isEmpty())
                RecusaParametro(p, QStringLiteral("P_TPFRETE"));
            c.Igual(QStringLiteral("s.servtipofrete"), codigo);
        }
        return c;
    };
    return l;
}

// --- outgoing CT-e -----------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemCTeSaida()
{
    // The situation is not a stored column but is worked out from cte.ctesta and the protocol
    // numbers in ctexml. The first test that holds wins, so a CT-e that was authorised and later
    // cancelled reads as cancelled even though it still has its authorisation protocol.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Listagem de CTe de Saída");
    l->Colunas = {{"Nº CTe", "ctenum", 1.8, F::Inteiro},
                  {"Emissão", "ctedtemi", 2.0, F::Data},
                  {"Cliente", "cliente", 6.0},
                  {"Valor", "ctevl", 2.4, F::Valor, true},
                  {"Situação", "situacao", 2.6}};
    l->Periodos = {{"Período", "P_DTQD", "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_TPDT", "Tipo de Data", {"", "Dt.Emissão", "Dt.Vencimento"}},
                  {"P_EMP", "Empresa", {}},
                  {"P_CLI", "Cliente", {}},
                  {"P_STA", "Situação", {}}};
    l->ParametroOrdem = QStringLiteral("P_ORDEM");
    // The first entry is repeated so that an order counted from one finds its place: 1 sorts by
    // number and 2 by issue date, while position zero also sorts by number.
    l->Ordens = {{"Nº CTE", "ctenum, ctecod"},
                 {"Nº CTE", "ctenum, ctecod"},
                 {"Dt.Emissão", "ctedtemi, ctenum, ctecod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The due date is the earliest instalment of the receivable linked to the CT-e. Both
        // expressions refer to x, the outer name of the subselect, because the period condition is
        // added outside it.
        const QString data =
            Escolha1(p, QStringLiteral("P_TPDT"), 2) == 2
                ? QStringLiteral("(select min(pg.cprpgdvenc) from cpr r join cprpg pg on "
                                 "pg.cprpgcprempparcod = r.cprempparcod and pg.cprpgcprcod = "
                                 "r.cprcod where r.cprctecod = x.ctecod)")
                : QStringLiteral("x.ctedtemi");
        // The situation read from the stored state: denial, voiding, cancellation, authorisation.
        TConsultaRelatorio c(QStringLiteral(
            "select * from (select t.ctecod, t.ctenum, t.ctedtemi, t.cteempparcod, "
            "t.ctedestparcod, coalesce(d.pardes, '') as cliente, t.ctevl,\n"
            "  case when coalesce(m.ctexml_infdeneg_nprot, '') <> '' then 'DENEGADO'\n"
            "       when coalesce(m.ctexml_infinut_nprot, '') <> '' then 'INUTILIZADO'\n"
            "       when t.ctesta = 'EX' or coalesce(m.ctexml_infcanc_nprot, '') <> '' then "
            "'CANCELADO'\n"
            "       when coalesce(m.ctexml_infprot_nprot, '') <> '' then 'AUTORIZADO'\n"
            "       else 'PENDENTE' end as situacao\n"
            "  from cte t left join ctexml m on m.ctexmlctecod = t.ctecod left join par d on "
            "d.parcod = t.ctedestparcod) x"));
        PeriodoRelatorio(c, p, QString(), data);
        Empresa(c, p, QStringLiteral("x.cteempparcod"));
        c.Igual(QStringLiteral("x.ctedestparcod"), p.Inteiro(QStringLiteral("P_CLI")));
        // Upper case lets the request send the situation in any case, since the query produces it
        // in capitals.
        const QString situacao = p.Texto(QStringLiteral("P_STA")).toUpper();
        if (!situacao.isEmpty()) {
            // "PENDENTE" is what the query shows when no other state applies, but it is not among
            // the values taken as a filter.
            if (situacao != QStringLiteral("AUTORIZADO") &&
                situacao != QStringLiteral("CANCELADO") &&
                situacao != QStringLiteral("INUTILIZADO") && situacao != QStringLiteral("DENEGADO"))
                RecusaParametro(p, QStringLiteral("P_STA"));
            // This filter is the reason for the "select * from (...) x" wrapper: SQL does not let
            // a where clause use an alias computed in the same select, so the situation has to
            // come from an inner one.
            c.Igual(QStringLiteral("x.situacao"), situacao);
        }
        return c;
    };
    return l;
}

// --- freight -----------------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemRelacaoFrete()
{
    // A bill of 900 with three instalments of 300 gives three rows of 300, and a bill without
    // instalments gives one row of 900 with no due date. The document is the number and series, as
    // in "123/1"; an empty series becomes null, which drops the slash too and leaves "123".
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Relação de Frete");
    l->Paisagem = true;
    l->Colunas = {{"Conhecimento", "documento", 2.8},
                  {"Emissão", "cfrete_demi", 2.0, F::Data},
                  {"Vencimento", "cfpgdvenc", 2.0, F::Data},
                  {"Cobrança", "tcdes", 3.5},
                  {"Frete", "tipo", 1.4},
                  {"Valor", "valor", 2.4, F::Valor, true}};
    l->Periodos = {{"Período", "P_DTQD", "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_TPDT", "Tipo de Data", {"Dt. Emissão", "Dt. Vencimento"}},
                  {"P_EMP", "Empresa", {}},
                  {"P_FORN", "Fornecedor", {}},
                  {"P_COB", "Cobrança", {}},
                  {"P_OPNF", "Operação", {}},
                  {"P_TFRETE", "Tipo de Frete", {"Todos", "CIF", "FOB"}}};
    l->Agrupamentos = {{"Fornecedor", "forn_cod", "fornecedor", "fornecedor, forn_cod"}};
    // The instalment code comes last so that the instalments of one bill, which share issue date
    // and document, keep a fixed order.
    l->Ordens = {{"", "cfrete_demi, documento, cfpgcod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // One line per instalment of a bill (the bill's service total when it has none).
        TConsultaRelatorio c(QStringLiteral(
            "select f.cfrete_fornecedor_cod as forn_cod, coalesce(fp.pardes, '') as fornecedor, "
            "cast(f.cfrete_conhecimento as text) || coalesce('/' || nullif(f.cfrete_serie, ''), "
            "'') as documento, f.cfrete_demi, g.cfpgcod, g.cfpgdvenc, coalesce(tc.tcdes, '') as "
            "tcdes, case f.cfrete_frete when '0' then 'CIF' when '1' then 'FOB' else '' end as "
            "tipo, coalesce(g.cfpgv, f.cfrete_comp_totalserv, 0) as valor\n"
            "from cfrete f left join cfpg g on g.cfpg_cfrete_id = f.cfrete_id left join par fp "
            "on fp.parcod = f.cfrete_fornecedor_cod left join tc on tc.tccod = g.cfpgtccod"));
        const int tipo = Escolha0(p, QStringLiteral("P_TPDT"), 2);
        // Bills without instalments have a null due date, so a period on the due date leaves them
        // out, while a period on the issue date keeps them.
        PeriodoRelatorio(c, p, QString(),
                         tipo == 1 ? QStringLiteral("g.cfpgdvenc")
                                   : QStringLiteral("f.cfrete_demi"));
        // The company parameter is read as a list here, so the condition is a set of companies and
        // does not go through Empresa, which reads one number.
        c.Em(QStringLiteral("f.cfrete_empparcod"), p.Inteiros(QStringLiteral("P_EMP")));
        c.Igual(QStringLiteral("f.cfrete_fornecedor_cod"), p.Inteiro(QStringLiteral("P_FORN")));
        // The billing type is on the instalment, so filtering by it also removes the bills that
        // have none, in spite of the left join.
        c.Igual(QStringLiteral("g.cfpgtccod"), p.Inteiro(QStringLiteral("P_COB")));
        c.Igual(QStringLiteral("f.cfrete_opnfcod"), p.Inteiro(QStringLiteral("P_OPNF")));
        switch (Escolha0(p, QStringLiteral("P_TFRETE"), 3)) {
        case 1:
            c.Igual(QStringLiteral("f.cfrete_frete"), QStringLiteral("0"));
            break;
        case 2:
            c.Igual(QStringLiteral("f.cfrete_frete"), QStringLiteral("1"));
            break;
        default:
            break;
        }
        return c;
    };
    return l;
}

// --- loading position --------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemPosicaoCarregamento()
{
    // Orders, weight and value come from separate subselects over the loading's orders that are
    // not excluded, and the status from its invoices. Joining orders and invoices in one query
    // would repeat each order per invoice and inflate the sums.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Posição de Carregamento");
    l->Paisagem = true;
    l->Colunas = {{"Carreg.", "carcod", 1.6, F::Inteiro},
                  {"Data", "carcadhorario", 2.0, F::Data},
                  {"Motorista", "motorista", 5.5},
                  {"Pedidos", "pedidos", 1.6, F::Inteiro, true},
                  {"Peso", "peso", 2.2, F::Quantidade, true},
                  {"Valor", "valor", 2.4, F::Valor, true},
                  {"Status", "status", 2.2}};
    l->Periodos = {{"Período", QString(), "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_EMP", "Empresa", {}}, {"P_MOT", "Motorista", {}}};
    l->ParametroOrdem = QStringLiteral("P_CLASSIF");
    // No entry is repeated here, so the positions count from zero: 0 loading, 1 date, 2 driver.
    l->Ordens = {{"Carregamento", "carcod"},
                 {"Dt.Emissão", "carcadhorario, carcod"},
                 {"Motorista", "motorista, carcod"}};
    // Two tests on invoices are needed because "none without an effectivation date" is also true
    // of a loading with no invoices. With three invoices and one still without the date the
    // loading is PEND, with all three dated it is EFET, and with none it is PEND.
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The status of a loading: assembled, mapped, excluded; past them, effectivated when
        // every invoice of it is effectivated, otherwise pending.
        TConsultaRelatorio c(QStringLiteral(
            "select * from (select c.carcod, c.carempparcod, c.carmotparcod, c.carcadhorario, "
            "coalesce(m.pardes, '') as motorista,\n"
            "  (select count(*) from pv where pvcarcod = c.carcod and pvempparcod = "
            "c.carempparcod and coalesce(pvsta, '') <> 'EX') as pedidos,\n"
            "  (select coalesce(sum(pvpesobruto), 0) from pv where pvcarcod = c.carcod and "
            "pvempparcod = c.carempparcod and coalesce(pvsta, '') <> 'EX') as peso,\n"
            "  (select coalesce(sum(coalesce(pvvltotalatecar, pvvltotal)), 0) from pv where "
            "pvcarcod = c.carcod and pvempparcod = c.carempparcod and coalesce(pvsta, '') <> "
            "'EX') as valor,\n"
            "  case when c.carsta in ('MT', 'MP', 'EX') then c.carsta\n"
            "       when exists (select 1 from nf where nfcarcod = c.carcod and nfempparcod = "
            "c.carempparcod and nfcod > 0 and coalesce(nfsta, '') <> 'EX') and not exists "
            "(select 1 from nf where nfcarcod = c.carcod and nfempparcod = c.carempparcod and "
            "nfcod > 0 and coalesce(nfsta, '') <> 'EX' and nfefetdt is null) then 'EFET'\n"
            "       else 'PEND' end as sit\n"
            "  from car c left join par m on m.parcod = c.carmotparcod) x"));
        c.Periodo(QStringLiteral("cast(x.carcadhorario as date)"), p.Data(QStringLiteral("P_DTDE")),
                  p.Data(QStringLiteral("P_DTATE")));
        Empresa(c, p, QStringLiteral("x.carempparcod"));
        c.Igual(QStringLiteral("x.carmotparcod"), p.Inteiro(QStringLiteral("P_MOT")));
        // Only the statuses sent.
        QStringList situacoes;
        // Each status has its own parameter, such as P_SIT_MT, and counts as ticked either when
        // Sim accepts it or when its raw value is "1". The codes must be those the query gives in
        // sit.
        for (const char *s : {"MT", "MP", "PEND", "EFET", "EX"})
            if (p.Sim(QStringLiteral("P_SIT_") + QString::fromLatin1(s)) ||
                p.Bruto(QStringLiteral("P_SIT_") + QString::fromLatin1(s)) == QStringLiteral("1"))
                situacoes << QString::fromLatin1(s);
        // When no status is ticked, the list holds "-", a value that sit does not take, so the
        // listing comes out empty instead of showing all the loadings.
        c.Em(QStringLiteral("x.sit"),
             situacoes.isEmpty() ? QStringList{QStringLiteral("-")} : situacoes);
        // Agrega sums nothing here; it adds an outer level that turns the code into the text
        // shown. The filters stay inside and compare codes, so the wording can change without
        // touching them.
        return Agrega(
            c, QStringLiteral("select y.*, case y.sit when 'MT' then 'MT - Montado' when 'MP' "
                              "then 'MP - Mapeado' when 'EX' then 'EX - Excluído' when 'EFET' then "
                              "'Efetivado' else 'Pendente' end as status from (%1) y"));
    };
    return l;
}

// --- consolidated separation map ---------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemMapaSepConsolidado()
{
    // There is no period: the listing covers exactly the loadings named in P_CARCODS. Quantities
    // stay in the packaging unit, while weight goes through the base unit: 2 boxes of 12 units
    // weighing 0.5 each give quantity 2 and weight 12.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Mapa de Separação - Consolidado");
    l->Colunas = {{"Código", "procod", 1.8, F::Inteiro},
                  {"Produto", "prodes", 7.0},
                  {"Embalagem", "embalagem", 3.0},
                  {"Quantidade", "qtde", 2.4, F::Quantidade, true},
                  {"Peso", "peso", 2.4, F::Quantidade, true}};
    l->Filtros = {{"P_CARCODS", "Carregamentos", {}}};
    // The address is the one in the stock record of the loading's company. Products with no such
    // record, or with a blank address, are gathered under "SEM ENDEREÇO".
    l->Agrupamentos = {{"Endereço", "endereco", "endereco", "endereco"}};
    l->Ordens = {{"", "prodes, procod, embalagem"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        QList<qint64> cargas = p.Inteiros(QStringLiteral("P_CARCODS"));
        // Zeros are dropped from the list before it is tested for being empty, so a request that
        // sends just 0 is treated as naming no loading.
        cargas.removeAll(0);
        // The attended lines of the loadings' orders, summed per product and packaging under
        // the product's stock address in the loading's company.
        TConsultaRelatorio i(QStringLiteral(
            "select coalesce(nullif(e.estendresumido, ''), 'SEM ENDEREÇO') as endereco, "
            "i.pviprocod as procod, coalesce(pr.prodes, '') as prodes, coalesce(i.pviuvedes, '') "
            "as embalagem, coalesce(i.pviqtdeate, 0) as qtde, coalesce(i.pviqtdeate, 0) * "
            "coalesce(nullif(i.pviuvemult, 0), 1) * coalesce(pr.propesobruto, 0) as peso\n"
            "from car c join pv v on v.pvcarcod = c.carcod and v.pvempparcod = c.carempparcod "
            "join pvi i on i.pvipvempparcod = v.pvempparcod and i.pvipvcod = v.pvcod left join pro "
            "pr on pr.procod = i.pviprocod left "
            "join est e on e.estempparcod = c.carempparcod and e.estprocod = i.pviprocod"));
        // An excluded order, and a line of which nothing was attended, leaves nothing to pick, so
        // neither reaches the map.
        i.Condicao(QStringLiteral("coalesce(v.pvsta, '') <> 'EX' and coalesce(i.pviqtdeate, 0) > "
                                  "0"));
        // With no loading named, the list becomes the single code -1, so the condition is still
        // applied and the query does not run over all the loadings.
        i.Em(QStringLiteral("c.carcod"), cargas.isEmpty() ? QList<qint64>{-1} : cargas);
        // Packaging is part of the key because quantities in different packagings cannot be added:
        // 2 boxes and 5 units of one product stay as two lines. The same product and packaging
        // from several orders or loadings become one.
        return Agrega(i, QStringLiteral("select x.endereco, x.procod, x.prodes, x.embalagem, "
                                        "sum(x.qtde) as qtde, sum(x.peso) as peso from (%1) x "
                                        "group by 1, 2, 3, 4"));
    };
    return l;
}

// --- access control ----------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemControleAcesso()
{
    // The access history holds the form name, not the menu entry. The query finds the routine by
    // that form name, skipping entries that are their own group, and then finds the environment
    // through the routine's menugrupo.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Controle de Acesso");
    l->Colunas = {{"Usuário", "usuario", 5.0},
                  {"Ambiente", "ambiente", 4.0},
                  {"Rotina", "rotina", 5.5},
                  {"Data/Hora", "ha_data", 3.4, F::DataHora}};
    l->Filtros = {{"P_EMP", "Empresa", {}},
                  {"P_FUNCOD", "Usuário", {}},
                  {"P_AMB", "Ambiente", {}},
                  {"P_ROT", "Rotina", {}}};
    l->ParametroAgrupamento = QStringLiteral("P_GRUPO");
    // "P_GRUPO" counts from one.
    l->Agrupamentos = {{"Usuário", "usucod", "usuario", "usuario, usucod"},
                       {"Usuário", "usucod", "usuario", "usuario, usucod"},
                       {"Rotina", "rotcod", "rotina", "rotina, rotcod"}};
    // The latest accesses come first.
    l->Ordens = {{"", "ha_data desc"}};
    // The company is tested on the user's links in usuemp, not on the access itself, so an access
    // is listed for each company its user belongs to. Using exists and not a join keeps one access
    // from being repeated when several links match.
    l->Consulta = [](const TParametrosRelatorio &p) {
        TConsultaRelatorio c(QStringLiteral(
            "select h.ha_usuparcod as usucod, coalesce(u.pardes, '') as usuario, g.menucod as "
            "ambcod, coalesce(g.menudes, '') as ambiente, m.menucod as rotcod, m.menudes as "
            "rotina, h.ha_data\n"
            "from hist_acesso h join menu m on m.menuform = h.ha_menuform and m.menucod <> "
            "m.menugrupo left join menu g on g.menucod = m.menugrupo left join par u on u.parcod "
            "= h.ha_usuparcod"));
        // The company: its users.
        if (const auto empresa = p.Inteiro(QStringLiteral("P_EMP")))
            c.Condicao(QStringLiteral("exists (select 1 from usuemp where usuempfunparcod = "
                                      "h.ha_usuparcod and usuempempparcod = %1)")
                           .arg(c.Valor(*empresa)));
        else if (p.Filtra(QStringLiteral("P_EMP")))
            RecusaParametro(p, QStringLiteral("P_EMP"));
        c.Igual(QStringLiteral("h.ha_usuparcod"), p.Inteiro(QStringLiteral("P_FUNCOD")));
        // The environment is the group entry g and the routine is the entry m; both live in the
        // menu table, so the alias decides which of the two is filtered.
        c.Igual(QStringLiteral("g.menucod"), p.Inteiro(QStringLiteral("P_AMB")));
        c.Igual(QStringLiteral("m.menucod"), p.Inteiro(QStringLiteral("P_ROT")));
        return c;
    };
    return l;
}

// --- funding contracts -------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemContratoVerba()
{
    // The used amount is the sum of the contract's invoices at any date: the period chooses which
    // contracts are listed and does not limit what counts as used. A contract without invoices
    // gets 0, not null, so its balance can still be computed.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Relação de Contrato Verba");
    l->Paisagem = true;
    l->Colunas = {{"Contrato", "contratoverbacod", 1.8, F::Inteiro},
                  {"Fornecedor", "fornecedor", 5.5},
                  {"Tipo", "contratoverbatipoverba", 3.8},
                  {"Início", "contratoverbadtinicio", 2.0, F::Data},
                  {"Fim", "contratoverbadtfim", 2.0, F::Data},
                  {"Valor", "valor", 2.4, F::Valor, true},
                  {"Utilizado", "utilizado", 2.4, F::Valor, true},
                  {"Saldo", "saldo", 2.4, F::Valor, true}};
    l->Periodos = {{"Período", QString(), "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_VERBA", "Contrato", {}},
                  {"P_FORN", "Fornecedor", {}},
                  {"P_STA", "Status", {"Ativos", "Inativos", "Todos"}}};
    l->ParametroOrdem = QStringLiteral("P_ORDEM");
    // The first entry is repeated so that an order counted from one works: 1 date, 2 type, 3
    // supplier, with position zero also by date.
    l->Ordens = {{"Data", "contratoverbadtinicio, contratoverbacod"},
                 {"Data", "contratoverbadtinicio, contratoverbacod"},
                 {"Tipo", "contratoverbatipoverba, contratoverbacod"},
                 {"Fornecedor", "fornecedor, contratoverbacod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // Used: the invoices (not cancelled) the contract is used on.
        TConsultaRelatorio c(QStringLiteral(
            "select * from (select v.contratoverbacod, v.contratoverbaforparcod, "
            "coalesce(fp.pardes, '') as fornecedor, coalesce(v.contratoverbatipoverba, '') as "
            "contratoverbatipoverba, v.contratoverbadtinicio, v.contratoverbadtfim, "
            "coalesce(v.contratoverbastatus, '') as status, coalesce(v.contratoverbavalortotal, "
            "0) as valor,\n"
            "  coalesce((select sum(n.nfvl) from utilizacaonota u join nf n on n.nfcod = "
            "u.utilizacaonotanfcod where u.utilizacaonotacontrverbacod = v.contratoverbacod and "
            "coalesce(n.nfsta, '') <> 'EX'), 0) as utilizado\n"
            "  from contratoverba v left join par fp on fp.parcod = v.contratoverbaforparcod) x"));
        // Finance's request names one contract and nothing else.
        if (p.Presente(QStringLiteral("P_VERBA"))) {
            const auto verba = p.Inteiro(QStringLiteral("P_VERBA"));
            // The branch is entered because the parameter is present, whatever it holds, so a
            // contract that does not read as a number is refused here and not passed over in
            // favour of the period filters.
            if (!verba)
                RecusaParametro(p, QStringLiteral("P_VERBA"));
            // With a contract named, the period, supplier and status are not read, so an inactive
            // contract or one from another period is still found.
            c.Igual(QStringLiteral("x.contratoverbacod"), verba);
        } else {
            // A contract in force at some moment of the period.
            const auto de = p.Data(QStringLiteral("P_DTDE")),
                       ate = p.Data(QStringLiteral("P_DTATE"));
            // Two conditions make the overlap: the contract starts by the end of the period and
            // ends no earlier than its start. For the 15th to the 30th, a contract from the 10th
            // to the 20th is listed and one that ended on the 14th is not. A missing start date is
            // replaced by the bound itself, so it passes.
            if (ate)
                c.Condicao(QStringLiteral("coalesce(x.contratoverbadtinicio, %1) <= %1")
                               .arg(c.Valor(*ate)));
            // An absent end date also takes the value of the bound, so a contract without an end
            // counts as still in force. Each bound is tested only when sent, so a period can be
            // open on either side.
            if (de)
                c.Condicao(
                    QStringLiteral("coalesce(x.contratoverbadtfim, %1) >= %1").arg(c.Valor(*de)));
            c.Igual(QStringLiteral("x.contratoverbaforparcod"),
                    p.Inteiro(QStringLiteral("P_FORN")));
            switch (Escolha0(p, QStringLiteral("P_STA"), 3)) {
            case 0:
                // Active means any status other than 'Inativa', the blank one included. The query
                // has already turned a null status into '', without which this comparison would
                // drop those contracts.
                c.Condicao(QStringLiteral("x.status <> 'Inativa'"));
                break;
            case 1:
                c.Condicao(QStringLiteral("x.status = 'Inativa'"));
                break;
            default:
                break;
            }
        }
        // The balance needs an outer level because utilizado is an alias of the inner select. A
        // contract of 1000 with 350 used shows 650, and one used beyond its value shows a negative
        // balance.
        return Agrega(c, QStringLiteral("select y.*, y.valor - y.utilizado as saldo from (%1) y"));
    };
    return l;
}

// Each builder runs once per call of this function, and the resulting description is handed over
// under its report name. A new listing needs its builder above and its registration here.
void RegistrarRelatoriosFiscais()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_apura_piscofins_resumo"),
                               ListagemApuracaoPISCOFINS());
    RegistrarListagemRelatorio(QStringLiteral("ov_apuracao_icms_analitico"),
                               ListagemApuracaoICMSAnalitico());
    RegistrarListagemRelatorio(QStringLiteral("ov_apuracao_ipi"), ListagemApuracaoIPI());
    RegistrarListagemRelatorio(QStringLiteral("ov_fiscal_entradasaida_produto"),
                               ListagemEntradaSaidaProduto());
    RegistrarListagemRelatorio(QStringLiteral("ov_rel_nf_serv"), ListagemNFServico());
    RegistrarListagemRelatorio(QStringLiteral("ov_cte_saida"), ListagemCTeSaida());
    RegistrarListagemRelatorio(QStringLiteral("ov_relacao_frete"), ListagemRelacaoFrete());
    RegistrarListagemRelatorio(QStringLiteral("ov_posicao_carregamento"),
                               ListagemPosicaoCarregamento());
    RegistrarListagemRelatorio(QStringLiteral("ov_mapa_sep_consolidado"),
                               ListagemMapaSepConsolidado());
    RegistrarListagemRelatorio(QStringLiteral("ov_controle_acesso"), ListagemControleAcesso());
    RegistrarListagemRelatorio(QStringLiteral("ov_contrato_verba"), ListagemContratoVerba());
    // This name is registered through RegistrarRelatorioJasper with a report object of its own,
    // not a TListagemRelatorio, so it has no columns or query here. The name is given twice, as
    // the registration key and to the object, and both must match.
    RegistrarRelatorioJasper(
        QStringLiteral("ov_anual_lavra"),
        std::make_shared<TRelatorioIndisponivel>(QStringLiteral("ov_anual_lavra")));
}
