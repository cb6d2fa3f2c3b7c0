#include "reports/RelatoriosCaixa.h"

#include "core/printing/ListagemRelatorio.h"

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
    c.Igual(QStringLiteral("v.cxmv_par_cod"), p.Inteiro(QStringLiteral("P_PARCOD")));
    c.Em(QStringLiteral("v.cxmv_tc_cod"), p.Inteiros(QStringLiteral("P_TCCOD")));
    c.Contem(QStringLiteral("v.cxmv_numdoc"), p.Texto(QStringLiteral("P_DOCNUM")).trimmed());
    const auto de = p.Valor(QStringLiteral("P_VLRINI"));
    const auto ate = p.Valor(QStringLiteral("P_VLRFIM"));
    // A value range only with both ends (an empty box travels as 0).
    if (de && ate && (*de != 0 || *ate != 0))
        c.Condicao(QStringLiteral("coalesce(v.cxmv_vl, 0) between ") + c.Valor(*de) +
                   QStringLiteral(" and ") + c.Valor(*ate));
    c.Igual(QStringLiteral("v.cxmv_conta_cod"), p.Inteiro(QStringLiteral("P_CONTACOD")));
    c.Em(QStringLiteral("v.cxmv_cc_cod"), p.Inteiros(QStringLiteral("P_CCCOD")));
}

const QList<TPeriodoRelatorio> PeriodoExtrato = {{"Período", QString(), "P_DTDE", "P_DTATE"}};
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

std::shared_ptr<TListagemRelatorio> ListagemExtratoCaixa()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Extrato de Movimentação de Caixa");
    l->Paisagem = true;
    l->Colunas = {
        {"Data", "cxmv_dtconc", 1.8, F::Data},     {"Lançamento", "cxmv_dtlan", 1.8, F::Data},
        {"Documento", "cxmv_numdoc", 2.2},         {"Parc.", "cxmv_parc", 1.0},
        {"Conta", "cxmv_conta_des", 3.5},          {"Parceiro", "cxmv_par_des", 4.5},
        {"Observação", "cxmv_obs", 4.5},           {"Crédito", "credito", 2.2, F::Valor, true},
        {"Débito", "debito", 2.2, F::Valor, true}, {"Saldo", "saldo", 2.4, F::Valor}};
    l->Periodos = PeriodoExtrato;
    l->Filtros = FiltrosLinhaExtrato;
    l->Agrupamentos = {{"Caixa", "cxmv_cx_cod", "cxmv_cx_des", "cxmv_cx_des, cxmv_cx_cod"}};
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
        c.Valor(inicio ? Variant(*inicio) : Variant::Null());
        FiltrosExtratoCaixa(c, p);
        return c;
    };
    return l;
}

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

void RegistrarRelatoriosCaixa()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_extrato_caixa"), ListagemExtratoCaixa());
    RegistrarListagemRelatorio(QStringLiteral("ov_extrato_caixa_resumo"),
                               ListagemExtratoCaixaResumo());
}
