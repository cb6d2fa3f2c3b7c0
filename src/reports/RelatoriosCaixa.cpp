/*
 * Builds the cash statements and the receivables summary as listing descriptions: title, columns,
 * grouping, order and a Consulta function that turns a request's parameters into SQL with bound
 * values. The three cash statements read the same movement view and share one filter function, one
 * period and one list of filters, so a change there reaches them all. The receivables summary
 * instead wraps the query of the open receivables listing and groups its documents by a chosen
 * key. The field names in columns, groupings and orders must match the aliases that each query
 * selects.
 */
#include "reports/RelatoriosCaixa.h"

#include "core/printing/ListagemRelatorio.h"
#include "reports/RelatoriosReceber.h"

namespace {

using F = TFormatoColunaRelatorio;

// The filters of the cash statement's requests ("P_CX", "P_EMPCOD", "P_TCCOD" and "P_CCCOD" a
// code or a list of codes), on the movements of sd.vw_cxmv (reversed ones left out there).
void FiltrosExtratoCaixa(TConsultaRelatorio &c, const TParametrosRelatorio &p)
{
    // "P_TPDT" 0: the reconciliation (value) date; 1: the launch date.
    c.Periodo(p.Indice(QStringLiteral("P_TPDT")) == 1 ? QStringLiteral("cast(v.cxmv_dtlan as date)")
                                                      : QStringLiteral("v.cxmv_dtconc"),
              p.Data(QStringLiteral("P_DTDE")), p.Data(QStringLiteral("P_DTATE")));
    c.Em(QStringLiteral("v.cxmv_cx_cod"), p.Inteiros(QStringLiteral("P_CX")));
    c.Em(QStringLiteral("v.cxmv_emp_cod"), p.Inteiros(QStringLiteral("P_EMPCOD")));
    // Partner and account are single codes compared by Igual; the fields filtered through Em take
    // a list.
    c.Igual(QStringLiteral("v.cxmv_par_cod"), p.Inteiro(QStringLiteral("P_PARCOD")));
    c.Em(QStringLiteral("v.cxmv_tc_cod"), p.Inteiros(QStringLiteral("P_TCCOD")));
    c.Contem(QStringLiteral("v.cxmv_numdoc"), p.Texto(QStringLiteral("P_DOCNUM")).trimmed());
    // One non-zero end is enough: 0 and 500 give "between 0 and 500", while 0 and 0 add no
    // condition. Valor binds each number and gives back its placeholder for the text.
    const auto de = p.Valor(QStringLiteral("P_VLRINI"));
    const auto ate = p.Valor(QStringLiteral("P_VLRFIM"));
    // A value range only with both ends (an empty box travels as 0).
    if (de && ate && (*de != 0 || *ate != 0))
        c.Condicao(QStringLiteral("coalesce(v.cxmv_vl, 0) between ") + c.Valor(*de) +
                   QStringLiteral(" and ") + c.Valor(*ate));
    c.Igual(QStringLiteral("v.cxmv_conta_cod"), p.Inteiro(QStringLiteral("P_CONTACOD")));
    c.Em(QStringLiteral("v.cxmv_cc_cod"), p.Inteiros(QStringLiteral("P_CCCOD")));
}

// The last two names are the parameters that FiltrosExtratoCaixa reads for the date range, so both
// places must change together.
const QList<TPeriodoRelatorio> PeriodoExtrato = {{"Período", QString(), "P_DTDE", "P_DTATE"}};
// The order of the "P_TPDT" texts is its index: 0 is the reconciliation date and 1 the launch
// date, as FiltrosExtratoCaixa tests it.
const QList<TFiltroRelatorio> FiltrosLinhaExtrato = {
    {"P_TPDT", "Data", {"Dt. Conciliação", "Dt. Lançamento"}},
    {"P_CX", "Caixa", {}},
    {"P_EMPCOD", "Empresa", {}},
    {"P_PARCOD", "Parceiro", {}},
    {"P_TCCOD", "Cobrança", {}},
    {"P_DOCNUM", "Documento", {}},
    {"P_CONTACOD", "Conta", {}},
    {"P_CCCOD", "Centro de Custo", {}}};

} // namespace

// The balance is a window sum per register on top of the earlier balance: with 100 before the
// period, a credit of 50 and a debit of 30 show 150 and then 120. Conditions act before the window
// sum, so a movement that is filtered out does not move the balance either.
std::shared_ptr<TListagemRelatorio> ListagemExtratoCaixa()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Extrato de Movimentação de Caixa");
    l->Paisagem = true;
    // Saldo goes without the trailing true that Crédito and Débito carry, because a running
    // balance is already accumulated and adding its lines up would mean nothing.
    l->Colunas = {
        {"Data", "cxmv_dtconc", 1.8, F::Data},     {"Lançamento", "cxmv_dtlan", 1.8, F::Data},
        {"Documento", "cxmv_numdoc", 2.2},         {"Parc.", "cxmv_parc", 1.0},
        {"Conta", "cxmv_conta_des", 3.5},          {"Parceiro", "cxmv_par_des", 4.5},
        {"Observação", "cxmv_obs", 4.5},           {"Crédito", "credito", 2.2, F::Valor, true},
        {"Débito", "debito", 2.2, F::Valor, true}, {"Saldo", "saldo", 2.4, F::Valor}};
    l->Periodos = PeriodoExtrato;
    l->Filtros = FiltrosLinhaExtrato;
    // The key is the register's code and the description is just its heading; ordering by both
    // keeps two registers of the same name apart.
    l->Agrupamentos = {{"Caixa", "cxmv_cx_cod", "cxmv_cx_des", "cxmv_cx_des, cxmv_cx_cod"}};
    // Must stay the same order as the window in the query, or the balance would no longer progress
    // from one printed line to the next.
    l->Ordens = {{"Data", "cxmv_dtconc, cxmv_cod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // Each register's balance runs from its balance before the period's first day (on the
        // value date, as the screen's) over the movements listed, in the screen's order.
        TConsultaRelatorio c(QStringLiteral(
            "select v.cxmv_cod, v.cxmv_cx_cod, v.cxmv_cx_des, v.cxmv_dtconc, cast(v.cxmv_dtlan as "
            "date) as "
            "cxmv_dtlan, v.cxmv_numdoc, v.cxmv_parc, v.cxmv_conta_des, v.cxmv_par_des, "
            "v.cxmv_obs,\n"
            "  case when v.cxmv_natureza = 'CREDITO' then v.cxmv_vl else 0 end as credito,\n"
            "  case when v.cxmv_natureza = 'DEBITO' then v.cxmv_vl else 0 end as debito,\n"
            "  coalesce(s.fretsaldovlsaldo, 0) + sum(coalesce(v.cxmv_vlnat, 0)) over "
            "(partition by v.cxmv_cx_cod order by v.cxmv_dtconc, v.cxmv_cod) as saldo\n"
            "from sd.vw_cxmv v\n"
            "left join f_retornar_saldo_anterior(cast(:0 as date)) s on s.fretsaldocxcod = "
            "v.cxmv_cx_cod"));
        // The first bound value, ":0".
        const auto inicio = p.Data(QStringLiteral("P_DTDE"));
        // Has to come before the filters, whose values take the numbers after it. Without a start
        // date a null is bound, so the numbering does not shift.
        c.Valor(inicio ? Variant(*inicio) : Variant::Null());
        FiltrosExtratoCaixa(c, p);
        return c;
    };
    return l;
}

// Groups by account group across registers, so the register becomes a column and no running
// balance is selected.
std::shared_ptr<TListagemRelatorio> ListagemExtratoCaixaLayout2()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Extrato de Movimentação de Caixa - Layout 2");
    l->Paisagem = true;
    l->Colunas = {{"Data", "cxmv_dtconc", 1.8, F::Data},
                  {"Lançamento", "cxmv_dtlan", 1.8, F::Data},
                  {"Documento", "cxmv_numdoc", 2.2},
                  {"Parc.", "cxmv_parc", 1.0},
                  {"Caixa", "cxmv_cx_des", 3.0},
                  {"Conta", "cxmv_conta_des", 4.0},
                  {"Parceiro", "cxmv_par_des", 4.5},
                  {"Crédito", "credito", 2.2, F::Valor, true},
                  {"Débito", "debito", 2.2, F::Valor, true}};
    l->Periodos = PeriodoExtrato;
    l->Filtros = FiltrosLinhaExtrato;
    // Appending changes this listing's own copy; the shared constant list stays as it is for the
    // other statements. The texts follow the index tested in Consulta.
    l->Filtros.append({"P_VISAO", "Visão", {"Todos", "Débito", "Crédito"}});
    // The movements by account group, each group with its credits and debits.
    l->Agrupamentos = {{"Grupo de Contas", "cxmv_grupoconta_cod", "cxmv_grupoconta_des",
                        "cxmv_grupoconta_des, cxmv_grupoconta_cod"}};
    l->Ordens = {{"Data", "cxmv_dtconc, cxmv_cod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // A movement whose group has no description is headed 'SEM GRUPO'. The value goes to the
        // credit or the debit column by its nature, and the other column gets 0.
        TConsultaRelatorio c(QStringLiteral(
            "select v.cxmv_cod, v.cxmv_cx_cod, v.cxmv_cx_des, v.cxmv_grupoconta_cod, "
            "coalesce(v.cxmv_grupoconta_des, 'SEM GRUPO') as cxmv_grupoconta_des, v.cxmv_dtconc, "
            "cast(v.cxmv_dtlan as date) as cxmv_dtlan, v.cxmv_numdoc, v.cxmv_parc, "
            "v.cxmv_conta_des, v.cxmv_par_des, v.cxmv_cc_desc,\n"
            "  case when v.cxmv_natureza = 'CREDITO' then v.cxmv_vl else 0 end as credito,\n"
            "  case when v.cxmv_natureza = 'DEBITO' then v.cxmv_vl else 0 end as debito\n"
            "from sd.vw_cxmv v"));
        FiltrosExtratoCaixa(c, p);
        // "P_VISAO": 0 every movement, 1 the debits, 2 the credits.
        const int visao = p.Indice(QStringLiteral("P_VISAO"));
        // Any other index adds no condition, so an unexpected value lists both natures.
        if (visao == 1 || visao == 2)
            c.Igual(QStringLiteral("v.cxmv_natureza"),
                    visao == 1 ? QStringLiteral("DEBITO") : QStringLiteral("CREDITO"));
        return c;
    };
    return l;
}

// The sums are window sums made single by "distinct", because a "group by" would have to follow
// the conditions that are added after this text. Credits of 100 and 50 and a debit of 30 on one
// account give three equal rows of 150, 30 and 120, which collapse into one line.
std::shared_ptr<TListagemRelatorio> ListagemExtratoCaixaResumo()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Extrato de Movimentação de Caixa - Resumo");
    l->Colunas = {{"Conta", "cxmv_conta_cod", 1.6, F::Inteiro},
                  {"Descrição", "cxmv_conta_des", 6.0},
                  {"Crédito", "credito", 2.6, F::Valor, true},
                  {"Débito", "debito", 2.6, F::Valor, true},
                  {"Diferença", "diferenca", 2.6, F::Valor, true}};
    l->Periodos = PeriodoExtrato;
    l->Filtros = FiltrosLinhaExtrato;
    l->Agrupamentos = {{"Caixa", "cxmv_cx_cod", "cxmv_cx_des", "cxmv_cx_des, cxmv_cx_cod"}};
    l->Ordens = {{"Conta", "cxmv_conta_des, cxmv_conta_cod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // One line per register and account: the sums over the movements that pass the filters.
        TConsultaRelatorio c(QStringLiteral(
            "select distinct v.cxmv_cx_cod, v.cxmv_cx_des, v.cxmv_conta_cod, v.cxmv_conta_des,\n"
            "  sum(case when v.cxmv_natureza = 'CREDITO' then v.cxmv_vl else 0 end) over "
            "(partition by v.cxmv_cx_cod, v.cxmv_conta_cod) as "
            "credito,\n"
            "  sum(case when v.cxmv_natureza = 'DEBITO' then v.cxmv_vl else 0 end) over (partition "
            "by v.cxmv_cx_cod, v.cxmv_conta_cod) as "
            "debito,\n"
            "  sum(case when v.cxmv_natureza = 'CREDITO' then v.cxmv_vl when v.cxmv_natureza = "
            "'DEBITO' then -v.cxmv_vl else 0 end) over (partition by v.cxmv_cx_cod, "
            "v.cxmv_conta_cod) as diferenca\n"
            "from sd.vw_cxmv v"));
        FiltrosExtratoCaixa(c, p);
        return c;
    };
    return l;
}

std::shared_ptr<TListagemRelatorio> ListagemCRecebResumo()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Contas a Receber - Resumo");
    l->Colunas = {{"Apresentação", "descricao", 7.0},
                  {"Títulos", "quantidade", 1.6, F::Inteiro, true},
                  {"Valor", "valor", 2.6, F::Valor, true},
                  {"Juros", "juros", 2.4, F::Valor, true},
                  {"Total", "total", 2.6, F::Valor, true}};
    // Built once and captured by the function below, which keeps it alive as long as this listing.
    // Taking its periods keeps the date parameters shown here the same as those its query filters
    // by.
    const auto aberto = ListagemCRecebAberto(false, false);
    l->Periodos = aberto->Periodos;
    // The texts of "P_APR" stand at the same positions as the rows of the key table in Consulta; a
    // new presentation needs an entry in both.
    l->Filtros = {{"P_EMP", "Empresa", {}},
                  {"P_CLI", "Cliente", {}},
                  {"P_GRUPOCLI", "Grupo de Cliente", {}},
                  {"P_RCA", "Vendedor", {}},
                  {"P_TCTDOC", "Tipo de Cobrança", {}},
                  {"P_COB", "Cobrança", {}},
                  {"P_SIT", "Situação", {"Todas", "Vencidas", "A Vencer"}},
                  {"P_POSICAO", "Posição", {"Todas", "Efetivadas", "Em Trânsito"}},
                  {"P_STA", "Status", {}},
                  {"P_APR",
                   "Apresentação",
                   {"", "Área de Venda", "Cliente", "Cobrança", "Dt.Venc", "Grupo de Cliente",
                    "Mês", "Supervisor", "Vendedor", "Localidade"}}};
    // "ordem" comes first since the text may sort wrongly: by month, "01/2024" would precede
    // "12/2023", while their keys "2024-01" and "2023-12" sort by time.
    l->Ordens = {{"Apresentação", "ordem, descricao"}};
    l->Consulta = [aberto](const TParametrosRelatorio &p) {
        // The open receivables' listing selects the documents (its filters, bound); the summary
        // counts and sums them per presentation. Its "P_ANTECIPAR" means other choices than this
        // request's, so it is left out there and applied here.
        QStringList pecas;
        // Just the parameters named here reach the inner query, each passed on unconverted as
        // "name=value" when the request has it. A new filter of the open receivables listing has
        // no effect on the summary until it is added.
        for (const char *nome :
             {"P_DTQD1",  "P_DTDE1",   "P_DTATE1", "P_DTQD2",    "P_DTDE2",
              "P_DTATE2", "P_EMP",     "P_CLI",    "P_GRUPOCLI", "P_RCA",
              "P_NF",     "P_DOCNUM",  "P_NNUM",   "P_POSICAO",  "P_TCTDOC",
              "P_CARCOD", "P_CARTCLI", "P_CRFORN", "P_CRVALE",   "P_CRCLI",
              "P_COB",    "P_CART",    "P_SIT",    "P_CUSTODIA", "P_DEPOSITAR"}) {
            const QString n = QString::fromLatin1(nome);
            if (p.Presente(n))
                pecas << n + QLatin1Char('=') + p.Bruto(n);
        }
        const TConsultaRelatorio documentos =
            aberto->Consulta(TParametrosRelatorio(p.Relatorio(), pecas));
        // Each presentation's key, its text and its order (fixed expressions, chosen by index).
        static const char *const chaves[][3] = {
            {"cli.cli_av_codigo", "coalesce(av.av_descricao, '')", "av.av_descricao"},
            {"cli.cli_av_codigo", "coalesce(av.av_descricao, '')", "av.av_descricao"},
            {"x.cliente", "x.cliente_nome", "x.cliente_nome"},
            {"x.doctccod", "coalesce(x.tcdes, '')", "x.tcdes"},
            {"x.docdvenc", "to_char(x.docdvenc, 'DD/MM/YYYY')", "x.docdvenc"},
            {"x.cli_cg_codigo", "coalesce(x.cg_descricao, '')", "x.cg_descricao"},
            {"to_char(x.docdvenc, 'YYYY-MM')", "to_char(x.docdvenc, 'MM/YYYY')",
             "to_char(x.docdvenc, 'YYYY-MM')"},
            {"rca.rcasupparcod", "coalesce(sp.pardes, '')", "sp.pardes"},
            {"x.docrcaparcod", "coalesce(x.rca_nome, '')", "x.rca_nome"},
            {"x.cliloccod", "coalesce(x.locdes, '')", "x.locdes"}};
        // Without the parameter, or with an index outside 1 to 9, the sales area is used: 12 falls
        // back to row 1. Row 0 repeats row 1 so that the rest can be read by their own number.
        const int apr = p.Indice(QStringLiteral("P_APR"), 1);
        const auto &k = chaves[apr >= 1 && apr <= 9 ? apr : 1];
        const QString chave = QString::fromLatin1(k[0]);
        // The inner SQL is joined on after arg has run, so a percent sign inside it cannot be
        // taken for a marker. Counts and sums run after the joins: each join must find at most one
        // row per document, or that document would be counted twice.
        TConsultaRelatorio c(
            QStringLiteral("select distinct %1 as chave, %2 as descricao, %3 as ordem,\n"
                           "  count(*) over (partition by %1) as quantidade,\n"
                           "  sum(x.docv) over (partition by %1) as valor,\n"
                           "  sum(x.juros) over (partition by %1) as juros,\n"
                           "  sum(x.total) over (partition by %1) as total\n"
                           "from (")
                .arg(chave, QString::fromLatin1(k[1]), QString::fromLatin1(k[2])) +
            documentos.Sql(QString()) +
            QStringLiteral(") x\n"
                           "left join cli on cli.cliparcod = x.cliente\n"
                           "left join area_venda av on av.av_codigo = cli.cli_av_codigo\n"
                           "left join rca on rca.rcaparcod = x.docrcaparcod\n"
                           "left join par sp on sp.parcod = rca.rcasupparcod\n"
                           "left join tc on tc.tccod = x.doctccod"));
        // The documents' values, bound in their order (":0" … as the listing numbered them).
        for (const Variant &v : documentos.Valores())
            c.Valor(v);
        // From here on the conditions apply to the outer query. They must follow the loop above,
        // because the inner text already refers to its values by number from ":0".
        c.Igual(QStringLiteral("x.docsta"), p.Texto(QStringLiteral("P_STA")));
        // "Não Antecipáveis" (1) or "Antecipáveis" (2, or the box ticked): by the collection type.
        const int antecipar = p.Indice(QStringLiteral("P_ANTECIPAR"));
        // The ticked box wins over choice 1. A document whose collection type has no flag, or is
        // not found by the left join, counts as not anticipable.
        if (antecipar == 2 || p.Indice(QStringLiteral("P_ANTECIPACAO")) == 1)
            c.Condicao(QStringLiteral("tc.tcantecipavel = 'S'"));
        else if (antecipar == 1)
            c.Condicao(QStringLiteral("coalesce(tc.tcantecipavel, 'N') <> 'S'"));
        return c;
    };
    return l;
}

// The listings are built here, before any request, so whatever depends on a request must stay
// inside Consulta.
void RegistrarRelatoriosCaixa()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_extrato_caixa"), ListagemExtratoCaixa());
    RegistrarListagemRelatorio(QStringLiteral("ov_extrato_caixa_resumo"),
                               ListagemExtratoCaixaResumo());
    RegistrarListagemRelatorio(QStringLiteral("ov_extrato_cx_layout_II"),
                               ListagemExtratoCaixaLayout2());
    RegistrarListagemRelatorio(QStringLiteral("ov_creceb_resumo"), ListagemCRecebResumo());
}
