/*
 * Builds five financial listings over PostgreSQL data and registers them by name: document status
 * history, invoices against titles, cash flow, sales representatives' debit and credit, and
 * account totals. A builder describes the layout and stores a function that turns request
 * parameters into a statement with bound values. Cash flow and account totals sum with window
 * functions and a distinct, so filters can still be added after the statement and take effect
 * before the sums. Columns, groupings and orders refer to the select's aliases and must change
 * together with them.
 */
#include "reports/RelatoriosFinanceiros.h"

#include "core/printing/ListagemRelatorio.h"
#include "reports/FiltrosRelatorio.h"

namespace {

using F = TFormatoColunaRelatorio;

// A document's title and instalment: its first instalment link.
const QString kTituloDoDocumento = QStringLiteral(
    "left join lateral (select cdecprpgcprcod as titulo, cdecprpgcod as parcela from cde where "
    "cdedoccod = d.doccod order by cdecprpgcprcod, cdecprpgcod limit 1) t on true\n");

} // namespace

// Lists the status changes of documents, one line per docs row, under a heading for the document.
// The title and instalment come from the shared lateral join, which gives at most one row, so a
// document linked to several instalments does not repeat its history.
std::shared_ptr<TListagemRelatorio> ListagemHistoricoTitulos()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Histórico de Títulos");
    l->Paisagem = true;
    l->Colunas = {{"Título", "titulo", 1.6},          {"Parcela", "parcela", 1.3},
                  {"Documento", "docnum", 2.2},       {"Nosso Número", "docnn", 2.6},
                  {"Parceiro", "parceiro_nome", 5.0}, {"Cobrança", "tcdes", 2.8},
                  {"Status", "docsdocsta", 1.3},      {"Data", "docsd", 3.0, F::DataHora},
                  {"Usuário", "usuario", 3.5}};
    l->Periodos = {{"Período", "P_DTQD", "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_EMP", "Empresa", {}},           {"P_CLI", "Parceiro", {}},
                  {"P_TC", "Cobrança", {}},           {"P_DOC", "Documento", {}},
                  {"P_NOSSONUM", "Nosso Número", {}}, {"P_TITULO", "Título", {}},
                  {"P_PARC", "Parcela", {}}};
    // Grouped by the document's code and headed by its number, so two documents that carry the
    // same number keep separate histories.
    l->Agrupamentos = {{"Documento", "doccod", "docnum", "doccod"}};
    // The status settles the order of changes recorded at the same moment.
    l->Ordens = {{"Data", "docsd, docsdocsta"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The par table is joined twice: `p` is the document's party and `u` the user who made the
        // change. Both are left joins, as is the billing type, so a change stays in the history
        // when one of them is not found.
        TConsultaRelatorio c(
            QStringLiteral("select d.doccod, d.docnum, d.docnn, t.titulo, t.parcela, p.pardes as "
                           "parceiro_nome, tc.tcdes, s.docsdocsta, s.docsd, u.pardes as usuario\n"
                           "from docs s\n"
                           "join doc d on d.doccod = s.docsdoccod\n"
                           "left join par p on p.parcod = d.docdevparcod\n"
                           "left join tc on tc.tccod = d.doctccod\n"
                           "left join par u on u.parcod = s.docsfunparcod\n") +
            kTituloDoDocumento);
        PeriodoRelatorio(c, p, QString(), QStringLiteral("s.docsd"));
        // The filters from here on are optional: a parameter that was not given adds no condition,
        // so with none of them the period alone limits the history.
        c.Igual(QStringLiteral("d.docempparcod"), p.Inteiro(QStringLiteral("P_EMP")));
        c.Igual(QStringLiteral("d.docdevparcod"), p.Inteiro(QStringLiteral("P_CLI")));
        c.Igual(QStringLiteral("d.doctccod"), p.Inteiro(QStringLiteral("P_TC")));
        c.Contem(QStringLiteral("d.docnum"), p.Texto(QStringLiteral("P_DOC")));
        c.Contem(QStringLiteral("d.docnn"), p.Texto(QStringLiteral("P_NOSSONUM")));
        // These compare with the one link the lateral join picked, the same pair the line prints.
        // For a document whose links are instalments 1 and 2 of title 50, the pair is 50 and 1.
        c.Igual(QStringLiteral("t.titulo"), p.Inteiro(QStringLiteral("P_TITULO")));
        c.Igual(QStringLiteral("t.parcela"), p.Inteiro(QStringLiteral("P_PARC")));
        return c;
    };
    return l;
}

// Compares each invoice's value with the sum of the receivable documents that came from it, one
// line per invoice. The joins are left joins, so an invoice without titles is listed with its full
// value as the difference, which is the case this listing helps to find.
std::shared_ptr<TListagemRelatorio> ListagemFaturadoXFinanceiro()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Faturado X Financeiro");
    l->Paisagem = true;
    l->Colunas = {{"Emissão", "nfdtemi", 1.8, F::Data},
                  {"Nota", "nfnum", 1.6, F::Inteiro},
                  {"Série", "nfserie", 1.0},
                  {"Espécie", "nfespecie", 1.2},
                  {"Parceiro", "parceiro_nome", 5.0},
                  {"Operação", "opnfdes", 3.5},
                  {"Plano", "plpgdes", 2.8},
                  {"Valor NF", "nfvl", 2.0, F::Valor, true},
                  {"Valor Títulos", "titulos", 2.0, F::Valor, true},
                  {"Diferença", "diferenca", 2.0, F::Valor, true}};
    l->Periodos = {{"Dt. Emissão", "P_DTQD", "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_EMP", "Empresa", {}},
                  {"P_FORN", "Fornecedor", {}},
                  {"P_GRUPOCLI", "Grupo de Cliente", {}},
                  {"P_OPNF", "Operação Fiscal", {}},
                  {"P_TOPNF", "Tipo de Operação", {}},
                  {"P_PAR", "Parceiro", {}},
                  {"P_COB", "Cobrança", {}},
                  {"P_PLPG", "Plano de Pagamento", {}},
                  {"P_NFSTA", "Mostrar", {"Não Excluídas", "Excluídas"}},
                  {"P_NF", "Nota Fiscal", {}},
                  {"P_SERIE", "Série", {}},
                  {"P_ESPECIE", "Espécie", {}}};
    // "P_ORDEM" counts from one.
    l->ParametroOrdem = QStringLiteral("P_ORDEM");
    // The first entry repeats the second to fill position zero: 2 gives the order by party and 3
    // the one by load. nfdtemi is the alias already cast to a date, so invoices of one day follow
    // their codes and not the hour. nfcod and nfcarcod have no column but are selected because
    // these orders need them.
    l->Ordens = {{"Data Emissão", "nfdtemi, nfcod"},
                 {"Data Emissão", "nfdtemi, nfcod"},
                 {"Parceiro", "parceiro_nome, nfdtemi, nfcod"},
                 {"Carregamento", "nfcarcod, nfdtemi, nfcod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The documents are picked with an in over the instalment links, so one linked to three
        // instalments adds its value once: 300 and not 900. The sum is over no rows when there are
        // no titles and gives null, which becomes zero: an invoice of 1000 with titles of 900
        // shows 100, and one without titles shows 1000.
        TConsultaRelatorio c(QStringLiteral(
            "select n.nfcod, cast(n.nfdtemi as date) as nfdtemi, n.nfnum, n.nfserie, "
            "n.nfespecie, pa.pardes as parceiro_nome, o.opnfdes, pl.plpgdes, n.nfcarcod, "
            "n.nfvl, coalesce(t.valor, 0) as titulos, coalesce(n.nfvl, 0) - coalesce(t.valor, "
            "0) as diferenca\n"
            "from nf n\n"
            "left join par pa on pa.parcod = n.nfparcod\n"
            "left join opnf o on o.opnfcod = n.nfopnfcod\n"
            "left join plpg pl on pl.plpgcod = n.nfplpgcod\n"
            "left join cli on cli.cliparcod = n.nfparcod\n"
            // The receivable titles the invoice gave, each document once.
            "left join lateral (select sum(d.docv) as valor from doc d where d.docsta <> 'EX' "
            "and d.doctipo like 'CR%' and d.doccod in (select cde.cdedoccod from cpr c join "
            "cde on cde.cdecprpgcprempparcod = c.cprempparcod and cde.cdecprpgcprcod = c.cprcod "
            "where c.cprnfcod = n.nfcod)) t on true"));
        // Work copies carry no titles.
        c.Condicao(QStringLiteral("n.nfcod > 0"));
        // The condition needs the stored column n.nfdtemi, since a where cannot see the date alias
        // that the select gives under the same name.
        PeriodoRelatorio(c, p, QString(), QStringLiteral("n.nfdtemi"));
        // Several companies may be chosen, so the codes go as a list, as the fiscal operations do
        // below; the single codes use Igual.
        c.Em(QStringLiteral("n.nfempparcod"), p.Inteiros(QStringLiteral("P_EMP")));
        c.Igual(QStringLiteral("n.nfparcod"), p.Inteiro(QStringLiteral("P_FORN")));
        // The client group sits on the left joined cli: with this filter set, an invoice whose
        // party has no cli row drops out, while without it the invoice is kept.
        c.Igual(QStringLiteral("cli.cli_cg_codigo"), p.Inteiro(QStringLiteral("P_GRUPOCLI")));
        c.Em(QStringLiteral("n.nfopnfcod"), p.Inteiros(QStringLiteral("P_OPNF")));
        // The operation types travel quoted ("'0','VE'"); bound as a list, never spliced.
        if (!p.Sim(QStringLiteral("P_TOPNFA")))
            c.Em(QStringLiteral("o.opnftopnfcod"), p.Textos(QStringLiteral("P_TOPNF")));
        c.Igual(QStringLiteral("n.nfparcod"), p.Inteiro(QStringLiteral("P_PAR")));
        c.Igual(QStringLiteral("n.nftccod"), p.Inteiro(QStringLiteral("P_COB")));
        c.Igual(QStringLiteral("n.nfplpgcod"), p.Inteiro(QStringLiteral("P_PLPG")));
        // Index 1 is "Excluídas" in the filter's option list, so the options' order and this test
        // must change together. Another index shows the invoices not deleted, and the coalesce
        // keeps those with no status, which a bare comparison with null would lose.
        c.Condicao(p.Indice(QStringLiteral("P_NFSTA")) == 1
                       ? QStringLiteral("n.nfsta = 'EX'")
                       : QStringLiteral("coalesce(n.nfsta, '') <> 'EX'"));
        c.Igual(QStringLiteral("n.nfnum"), p.Inteiro(QStringLiteral("P_NF")));
        c.Igual(QStringLiteral("n.nfserie"), p.Texto(QStringLiteral("P_SERIE")));
        c.Igual(QStringLiteral("n.nfespecie"), p.Texto(QStringLiteral("P_ESPECIE")));
        return c;
    };
    return l;
}

// Shows realised and forecast money per day, month or year, with the balance of the period and the
// one accumulated since the start of the list. Periods without movements get no line, because the
// lines come from the movements themselves.
std::shared_ptr<TListagemRelatorio> ListagemFluxoCaixa()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Demonstrativo de Fluxo de Caixa");
    l->Paisagem = true;
    // The accumulated balance is the one amount without a total: it already holds the earlier
    // periods, and adding it up would count them again.
    l->Colunas = {{"Período", "periodo_texto", 2.4},
                  {"Entradas Realizadas", "realizado_entrada", 3.0, F::Valor, true},
                  {"Saídas Realizadas", "realizado_saida", 3.0, F::Valor, true},
                  {"Entradas Previstas", "previsto_entrada", 3.0, F::Valor, true},
                  {"Saídas Previstas", "previsto_saida", 3.0, F::Valor, true},
                  {"Saldo", "saldo", 3.0, F::Valor, true},
                  {"Saldo Acumulado", "saldo_acumulado", 3.0, F::Valor}};
    l->Periodos = {{"Período", QString(), "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_EMP", "Empresa", {}},
                  {"P_APR", "Apresentação", {"", "Por Dia", "Por Mês", "Por Ano"}}};
    l->Ordens = {{"Período", "periodo"}};
    // The window sums give the same values to the rows of one period, and the distinct folds them
    // into one line; the running sum takes in the whole period too, since rows equal in its order
    // are counted together. With 100 in and 30 out on the first day, then a forecast of 50 in and
    // 20 out on the second, the balances are 70 and 30 and the accumulated ones 70 and 100.
    l->Consulta = [](const TParametrosRelatorio &p) {
        // By day (1), month (2) or year (3): the unit and how the period is written.
        static const char *const unidades[][2] = {
            {"day", "DD/MM/YYYY"}, {"day", "DD/MM/YYYY"}, {"month", "MM/YYYY"}, {"year", "YYYY"}};
        // Absent means by day. The table's position zero is also by day, matching the empty first
        // option of "P_APR", so 2 picks the month without subtracting one.
        const int apr = p.Indice(QStringLiteral("P_APR"), 1);
        // A number outside 1 to 3 falls back to the day and keeps the index within the table. The
        // texts put into the statement by arg come from this table and not from the request; the
        // '%' that ends the like patterns has no digit after it, so arg leaves it alone.
        const auto &u = unidades[apr >= 1 && apr <= 3 ? apr : 1];
        // The movements already in the cash books are realised; the open documents forecast.
        // Each period's sums, and the balance carried over the periods up to it.
        TConsultaRelatorio c(
            QStringLiteral(
                "select distinct x.periodo, to_char(x.periodo, '%2') as periodo_texto,\n"
                "  sum(x.re) over (partition by x.periodo) as realizado_entrada,\n"
                "  sum(x.rs) over (partition by x.periodo) as realizado_saida,\n"
                "  sum(x.pe) over (partition by x.periodo) as previsto_entrada,\n"
                "  sum(x.ps) over (partition by x.periodo) as previsto_saida,\n"
                "  sum(x.re - x.rs + x.pe - x.ps) over (partition by x.periodo) as saldo,\n"
                "  sum(x.re - x.rs + x.pe - x.ps) over (order by x.periodo) as saldo_acumulado\n"
                "from (select cast(date_trunc('%1', v.dt) as date) as periodo, v.dt, v.empresa,\n"
                "  case when not v.previsto and v.tipo = 'ENTRADA' then v.vl else 0 end as re,\n"
                "  case when not v.previsto and v.tipo = 'SAIDA' then v.vl else 0 end as rs,\n"
                "  case when v.previsto and v.tipo <> 'SAIDA' then v.vl else 0 end as pe,\n"
                "  case when v.previsto and v.tipo = 'SAIDA' then v.vl else 0 end as ps\n"
                "  from (select f.*, f.descricao like 'A PAGAR - %' or f.descricao like "
                "'A RECEBER - %' as previsto from sd.vw_fluxo_caixa f) v) x")
                .arg(QString::fromLatin1(u[0]), QString::fromLatin1(u[1])));
        // Tests the movement's own day, not the truncated period, which is why dt is carried out
        // of the inner select. By month from the 10th, the first line is still that month but sums
        // from the 10th on. The where runs before the window sums, so the accumulated balance
        // starts from zero at the first date and brings in no earlier balance.
        c.Periodo(QStringLiteral("x.dt"), p.Data(QStringLiteral("P_DTDE")),
                  p.Data(QStringLiteral("P_DTATE")));
        c.Igual(QStringLiteral("x.empresa"), p.Inteiro(QStringLiteral("P_EMP")));
        return c;
    };
    return l;
}

// Prints one representative per line with the amounts that the database function f_calc_debcred
// works out; nothing is summed here except the totals of the columns.
std::shared_ptr<TListagemRelatorio> ListagemDebitoCredito()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Débito/Crédito dos Vendedores");
    l->Colunas = {{"Dt.Base", "dt_base", 2.0, F::Data},
                  {"Vendedor", "rca_nome", 5.0},
                  {"Pedidos", "pedido", 2.3, F::Valor, true},
                  {"Faturado", "faturado", 2.3, F::Valor, true},
                  {"Devolvido", "devolvido", 2.3, F::Valor, true},
                  {"Saldo", "saldo", 2.3, F::Valor, true}};
    l->Periodos = {{"Dt.Emissão", "P_DTQD", "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_SUP", "Supervisor", {}}, {"P_RCA", "Vendedor", {}}};
    // "P_CLASSIF" counts from one.
    l->ParametroOrdem = QStringLiteral("P_CLASSIF");
    // Position zero repeats the base date order, so 2 gives the representative and 3 the balance.
    // In the second order the code separates representatives with the same name.
    l->Ordens = {{"Dt.Base", "dt_base, rca_nome"},
                 {"Dt.Base", "dt_base, rca_nome"},
                 {"Vendedor", "rca_nome, rcaparcod"},
                 {"Saldo", "saldo, rca_nome"}};
    // The function is called for each representative through the lateral join. The base date is
    // the later of the representative's own date and the start of the period: the 10th against a
    // start on the 1st gives the 10th. PostgreSQL's greatest skips nulls, so without a start it is
    // the representative's date. The casts tell the database the type of a value that may be null.
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The representatives that count a debit/credit, each over the period (all of it with
        // "Qualquer data").
        TConsultaRelatorio c(QStringLiteral(
            "select r.rcaparcod, rp.pardes as rca_nome,\n"
            "  cast(greatest(r.rca_d_debcred, cast(:0 as date)) as date) as dt_base,\n"
            "  d.dc_pv_vldebcred as pedido, d.dc_fat_vldebcred as faturado,\n"
            "  d.dc_devol_vldebcred as devolvido, d.dc_saldo as saldo\n"
            "from rca r\n"
            "join par rp on rp.parcod = r.rcaparcod\n"
            "cross join lateral f_calc_debcred(null, r.rcaparcod, cast(:0 as date), cast(:1 as "
            "date), null) d"));
        const bool qualquer = p.Sim(QStringLiteral("P_DTQD"));
        // "Qualquer data" wins over dates that came along with it. Null is bound instead of
        // binding nothing, because ":0" and ":1" are in the statement either way.
        const auto data = [&](const char *nome) {
            const auto d = qualquer ? std::nullopt : p.Data(QString::fromLatin1(nome));
            return d ? Variant(*d) : Variant::Null();
        };
        // These two go before the conditions below, whose values take the next numbers; a filter
        // placed above them would take ":0" for itself. ":0" appears twice in the statement and is
        // bound once.
        c.Valor(data("P_DTDE"));
        c.Valor(data("P_DTATE"));
        c.Condicao(QStringLiteral("r.rca_d_debcred is not null"));
        c.Igual(QStringLiteral("r.rcasupparcod"), p.Inteiro(QStringLiteral("P_SUP")));
        c.Igual(QStringLiteral("r.rcaparcod"), p.Inteiro(QStringLiteral("P_RCA")));
        return c;
    };
    return l;
}

// Sums the cash book movements per account, with credits, debits and their difference. An account
// without movements in the period has no line, since the statement starts from the movements.
std::shared_ptr<TListagemRelatorio> ListagemDemonstrativoConta()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Demonstrativo de Conta");
    l->Colunas = {{"Conta", "conta_codigo", 2.2},
                  {"Descrição", "conta_descricao", 5.0},
                  {"Grupo", "gc_descricao", 3.5},
                  {"Créditos", "creditos", 2.4, F::Valor, true},
                  {"Débitos", "debitos", 2.4, F::Valor, true},
                  {"Saldo", "saldo", 2.4, F::Valor, true}};
    l->Periodos = {{"Período", QString(), "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_EMP", "Empresa", {}},
                  {"P_GRUPOCONTA", "Grupo de Conta", {}},
                  {"P_CONTA", "Conta Gerencial", {}}};
    l->ParametroAgrupamento = QStringLiteral("P_APR");
    // The first choice gathers the accounts under their group's description. The second names no
    // column to group by, which leaves one list in the order of the classification.
    l->Agrupamentos = {{"Grupo de Conta", "conta_gc_id", "gc_descricao", "gc_descricao"},
                       {"Classificação de Conta", "", "", ""}};
    l->Ordens = {{"Classificação", "conta_codigo, conta_descricao"}};
    // As in the cash flow, the window sums repeat on each movement of an account and the distinct
    // reduces them to one line. Credits of 500 and 200 with a debit of 300 give three equal rows
    // of 700, 300 and 400, printed once. A column that differs between movements, such as a date,
    // would split the account into several lines if it were selected. Accounts without a group
    // stay, through the left join.
    l->Consulta = [](const TParametrosRelatorio &p) {
        // Each account's credits and debits in the cash books over the period.
        TConsultaRelatorio c(QStringLiteral(
            "select distinct m.cxmv_conta_id, ct.conta_codigo, ct.conta_descricao, "
            "ct.conta_gc_id, gc.gc_descricao,\n"
            "  sum(case when m.cxmvtipo = 'C' then m.cxmvv else 0 end) over (partition by "
            "m.cxmv_conta_id) as creditos,\n"
            "  sum(case when m.cxmvtipo = 'D' then m.cxmvv else 0 end) over (partition by "
            "m.cxmv_conta_id) as debitos,\n"
            "  sum(case when m.cxmvtipo = 'C' then m.cxmvv else -m.cxmvv end) over (partition "
            "by m.cxmv_conta_id) as saldo\n"
            "from cxmv m\n"
            "join cx on cx.cxcod = m.cxmvcxcod\n"
            "join conta ct on ct.conta_id = m.cxmv_conta_id\n"
            "left join grupo_conta gc on gc.gc_id = ct.conta_gc_id"));
        // "is distinct from" keeps movements with a null status, which a plain <> would drop.
        // Limiting the kinds to 'C' and 'D' is what lets the balance treat whatever is not a
        // credit as a debit.
        c.Condicao(QStringLiteral("m.cxmvsta is distinct from 'X' and m.cxmvtipo in ('C', 'D')"));
        // A movement counts on its cxmv_d_conc date when it has one, otherwise on the day of
        // cxmvdlanc, so filling that date in can move an amount to another period.
        c.Periodo(QStringLiteral("coalesce(m.cxmv_d_conc, cast(m.cxmvdlanc as date))"),
                  p.Data(QStringLiteral("P_DTDE")), p.Data(QStringLiteral("P_DTATE")));
        // The company belongs to the cash book, which is why cx is joined. This filter acts before
        // the sums, so the amounts of an account cover that company alone.
        c.Igual(QStringLiteral("cx.cxempparcod"), p.Inteiro(QStringLiteral("P_EMP")));
        c.Igual(QStringLiteral("ct.conta_gc_id"), p.Inteiro(QStringLiteral("P_GRUPOCONTA")));
        c.Igual(QStringLiteral("m.cxmv_conta_id"), p.Inteiro(QStringLiteral("P_CONTA")));
        return c;
    };
    return l;
}

// Builds the five listings and registers them under the names that requests use. The statements
// are not made here but when Consulta receives parameters, so this needs no query to run.
void RegistrarRelatoriosFinanceiros()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_demonstrativo_conta"),
                               ListagemDemonstrativoConta());
    RegistrarListagemRelatorio(QStringLiteral("ov_debito_credito"), ListagemDebitoCredito());
    RegistrarListagemRelatorio(QStringLiteral("ov_demonstrativo_fluxo_caixa"),
                               ListagemFluxoCaixa());
    RegistrarListagemRelatorio(QStringLiteral("ov_historico_titulos"), ListagemHistoricoTitulos());
    RegistrarListagemRelatorio(QStringLiteral("ov_consulta_faturado_x_financeiro"),
                               ListagemFaturadoXFinanceiro());
}
