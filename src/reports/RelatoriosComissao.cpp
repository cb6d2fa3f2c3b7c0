/*
 * Describes the commission reports: two statements whose SQL comes from elsewhere and is merely
 * wrapped and given its values here, and a report on settled documents whose SQL is written here.
 * That last one serves both a detailed and a summarised form from the same query, so the two
 * cannot select different documents. The column names must match the fields each statement
 * returns.
 */
#include "reports/RelatoriosComissao.h"

#include "core/printing/ListagemRelatorio.h"
#include "finance/receivables/DMCxmv.h"
#include "reports/ComissaoVendedor.h"
#include "reports/FiltrosRelatorio.h"

namespace {

using F = TFormatoColunaRelatorio;

// The commission statements over a request: the period, the company (0: all) and the
// supervisor or representative (0: all), bound in the statement's order.
TConsultaRelatorio ConsultaComissao(const QString &sql, const TParametrosRelatorio &p,
                                    const QString &quarto)
{
    // The statement becomes the derived table "x", so its result columns can be ordered by name.
    // Four values are bound even when the request lacks them, as a null date or 0, because leaving
    // one out would shift the numbers of those after it.
    TConsultaRelatorio c(QStringLiteral("select * from (") + sql + QStringLiteral(") x"));
    c.Valor(Variant(p.Data(QStringLiteral("P_DTDE")).value_or(QDate())));
    c.Valor(Variant(p.Data(QStringLiteral("P_DTATE")).value_or(QDate())));
    c.Valor(Variant(p.Inteiro(QStringLiteral("P_EMP")).value_or(0)));
    // The caller names the fourth parameter: "P_SUP" for the totals by representative, "P_RCA" for
    // the invoice list.
    c.Valor(Variant(p.Inteiro(quarto).value_or(0)));
    return c;
}

// Used by all the listings below; its two parameter names are those their queries read.
const TPeriodoRelatorio kPeriodo{QStringLiteral("Período"), QString(), QStringLiteral("P_DTDE"),
                                 QStringLiteral("P_DTATE")};

} // namespace

// The first three amounts after the name concern invoicing and the next three returns, which is
// why "%Comissão" and "Vl.Comissão" appear twice over different fields. Percentages lack the
// trailing true, since rates of different lines cannot be added up.
std::shared_ptr<TListagemRelatorio> ListagemComissaoVendedor()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Comissão por RCA");
    l->Paisagem = true;
    l->Colunas = {{"RCA", "fat_rca_fan", 6.0},
                  {"Vl.Faturado", "vl_fat", 2.4, F::Valor, true},
                  {"%Comissão", "perc_com_fat", 1.8, F::Valor},
                  {"Vl.Comissão", "vl_com_fat", 2.2, F::Valor, true},
                  {"Vl.Devolução", "vl_dc", 2.4, F::Valor, true},
                  {"%Comissão", "perc_com_dc", 1.8, F::Valor},
                  {"Vl.Comissão", "vl_com_dc", 2.2, F::Valor, true},
                  {"%Penalidade", "fat_penalidade_dc", 1.9, F::Valor},
                  {"Vale", "vl_vale", 2.0, F::Valor, true},
                  {"Vl.Com.Pag", "vl_com_pag", 2.4, F::Valor, true}};
    l->Periodos = {kPeriodo};
    l->Filtros = {{"P_EMP", "Empresa", {}}, {"P_SUP", "Supervisor", {}}};
    l->Ordens = {{"", "fat_rca_fan, fat_rca_cod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        return ConsultaComissao(SQLComissaoVendedor(), p, QStringLiteral("P_SUP"));
    };
    return l;
}

std::shared_ptr<TListagemRelatorio> ListagemComissaoVendedorDoc()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Comissão por RCA - Notas Fiscais");
    l->Paisagem = true;
    l->Colunas = {{"N.Fiscal", "fat_nf_num", 1.8, F::Inteiro},
                  {"Dt.Emissão", "fat_nf_dtemi", 2.0, F::Data},
                  {"Cód", "fat_par_cod", 1.6, F::Inteiro},
                  {"Cliente", "fat_par_despadrao", 6.0},
                  {"Qt.Itens", "qt_itens", 1.6, F::Inteiro},
                  {"Natureza", "natureza", 2.2},
                  {"Valor", "vl", 2.4, F::Valor},
                  {"%Comissão", "perc_com", 1.8, F::Valor},
                  {"%Penalidade", "fat_penalidade_dc", 1.9, F::Valor},
                  {"Vl.Comissão", "vl_com", 2.2, F::Valor}};
    l->Periodos = {kPeriodo};
    l->Filtros = {{"P_EMP", "Empresa", {}}, {"P_RCA", "Vendedor", {}}};
    // The invoice code is not a column; it settles the order of invoices issued on the same day.
    l->Ordens = {{"", "fat_nf_dtemi, fat_nf_cod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        return ConsultaComissao(SQLComissaoVendedorDoc(), p, QStringLiteral("P_RCA"));
    };
    return l;
}

// The receivable documents settled in the period (status "BA", paid between the dates) that
// come from an invoice not cancelled, each once per invoice; the commission is the settled
// value at the invoice's rate (its lines' copied rates weighted by their value).
std::shared_ptr<TListagemRelatorio> ListagemComissaoQuitado(bool resumo)
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = resumo ? QStringLiteral("Comissão por Liquidez - Resumo")
                       : QStringLiteral("Comissão por Liquidez");
    // The summary's fields are those of the grouped query at the end of Consulta, where "docs"
    // first appears; the detail's are those of the inner select. Only the detail groups by
    // representative, because the summary has one line for each.
    if (resumo) {
        l->Colunas = {{"Cód", "rca", 1.6, F::Inteiro},
                      {"Vendedor", "rca_nome", 7.0},
                      {"Documentos", "docs", 2.2, F::Inteiro, true},
                      {"Vl.Quitado", "vlpag", 2.8, F::Valor, true},
                      {"Comissão", "comissao", 2.6, F::Valor, true}};
        l->Ordens = {{"", "rca_nome, rca"}};
    } else {
        l->Paisagem = true;
        l->Colunas = {{"N.Fiscal", "nfnum", 1.8, F::Inteiro},
                      {"Cliente", "cliente", 6.0},
                      {"Documento", "docnum", 2.4},
                      {"Dt.Pag", "dtpag", 2.0, F::Data},
                      {"Vl.Quitado", "vlpag", 2.6, F::Valor, true},
                      {"%Comissão", "perc", 1.8, F::Valor},
                      {"Comissão", "comissao", 2.4, F::Valor, true}};
        l->Agrupamentos = {{"Vendedor", "rca", "rca_nome", "rca_nome, rca"}};
        // "doccod" is not printed; it keeps documents of one invoice paid on the same day in a
        // fixed order.
        l->Ordens = {{"", "dtpag, nfnum, doccod"}};
    }
    l->Periodos = {kPeriodo};
    l->Filtros = {{"P_EMP", "Empresa", {}}, {"P_RCA", "Vendedor", {}}};
    // The flag is captured by value because the function runs after this one has returned.
    l->Consulta = [resumo](const TParametrosRelatorio &p) {
        // "distinct" keeps several links between a document and one invoice from repeating the
        // line. The rate is weighted by line value: 100 at 2 percent and 300 at 4 percent give
        // 1400 / 400 = 3.5, so a settled 200 earns 7.00. If the line values add up to zero, nullif
        // avoids the division and the rate becomes 0.
        TConsultaRelatorio c(
            QStringLiteral(
                "select n.nfrcaparcod as rca,\n"
                "  coalesce(nullif(trim(r.parfan), ''), r.pardes) as rca_nome,\n"
                "  n.nfnum as nfnum, d.doccod, d.docnum,\n"
                "  coalesce(nullif(trim(c.parfan), ''), c.pardes) as cliente,\n"
                "  cast(d.docdpag as date) as dtpag, cast(%1 as numeric(15,2)) as vlpag,\n"
                "  t.perc, round(cast(%1 as numeric(15,2)) * t.perc / 100.0, 2) as comissao\n"
                "from doc d\n"
                "join (select distinct e.cdedoccod, k.cprnfcod from cde e join cpr k on "
                "k.cprempparcod = e.cdecprpgcprempparcod and k.cprcod = e.cdecprpgcprcod) o on "
                "o.cdedoccod = d.doccod\n"
                "join nf n on n.nfcod = o.cprnfcod and coalesce(n.nfsta, '') <> 'EX'\n"
                "left join par r on r.parcod = n.nfrcaparcod\n"
                "left join par c on c.parcod = n.nfparcod\n"
                "cross join lateral (select coalesce(round(cast(sum(coalesce(i.nfivl, 0) * "
                "coalesce(i.nfipcrceperccom, 0)) / nullif(sum(coalesce(i.nfivl, 0)), 0) as "
                "numeric), 4), 0) as perc from nfi i where i.nfinfcod = n.nfcod) t")
                .arg(SQLValorPag(QStringLiteral("d"))));
        c.Condicao(QStringLiteral("d.docsta = 'BA'"));
        c.Condicao(QStringLiteral("d.doctipo like 'CR%'"));
        c.Periodo(QStringLiteral("d.docdpag"), p.Data(QStringLiteral("P_DTDE")),
                  p.Data(QStringLiteral("P_DTATE")));
        c.Igual(QStringLiteral("d.docempparcod"), p.Inteiro(QStringLiteral("P_EMP")));
        c.Igual(QStringLiteral("n.nfrcaparcod"), p.Inteiro(QStringLiteral("P_RCA")));
        // The summary groups the query with its conditions already in it, so it adds up the same
        // rows the detail prints. It sums commissions already rounded per document: two of 0.335
        // count as 0.34 each and give 0.68, where rounding after the sum would give 0.67.
        if (!resumo)
            return c;
        return Agrega(c, QStringLiteral("select rca, rca_nome, count(*) as docs, sum(vlpag) as "
                                        "vlpag, sum(comissao) as comissao\nfrom (%1) x\ngroup by "
                                        "rca, rca_nome"));
    };
    return l;
}

// The settled report is registered twice from one function, with the flag choosing the detailed or
// the summarised form.
void RegistrarRelatoriosComissao()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_comissao_vendedor"), ListagemComissaoVendedor());
    RegistrarListagemRelatorio(QStringLiteral("ov_comissao_vendedor_doc"),
                               ListagemComissaoVendedorDoc());
    RegistrarListagemRelatorio(QStringLiteral("ov_comissao_vendedor_doc_quitado"),
                               ListagemComissaoQuitado(false));
    RegistrarListagemRelatorio(QStringLiteral("ov_comissao_vendedor_doc_quitado_resumo"),
                               ListagemComissaoQuitado(true));
}
