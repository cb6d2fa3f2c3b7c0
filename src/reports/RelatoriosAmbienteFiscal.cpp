/*
 * Prints one company's cash movements grouped by account, reusing the general cash statement
 * instead of writing its own SQL. The listing's Consulta translates its parameters into those of
 * the statement, takes the resulting query and wraps it to add the grouping column.
 */
#include "reports/RelatoriosAmbienteFiscal.h"

#include "core/printing/ListagemRelatorio.h"
#include "reports/FiltrosRelatorio.h"
#include "reports/RelatoriosCaixa.h"

std::shared_ptr<TListagemRelatorio> ListagemExtratoCaixaSorvani()
{
    using F = TFormatoColunaRelatorio;
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Extrato de Caixa por Conta");
    l->Paisagem = true;
    l->Periodos = {{"Período", QString(), "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_EMP", "Empresa", {}}};
    l->Colunas = {
        {"Data", "cxmv_dtconc", 1.8, F::Data},       {"Caixa", "cxmv_cx_des", 3.2},
        {"Documento", "cxmv_numdoc", 2.2},           {"Parc.", "cxmv_parc", 1.0},
        {"Parceiro", "cxmv_par_des", 5.0},           {"Observação", "cxmv_obs", 5.5},
        {"Crédito", "credito", 2.4, F::Valor, true}, {"Débito", "debito", 2.4, F::Valor, true}};
    l->Agrupamentos = {{"Conta", "conta", "conta", "conta"}};
    l->Ordens = {{"Data", "cxmv_dtconc, cxmv_cod"}};
    // Built once and captured by the lambda, whose shared pointer keeps the statement alive after
    // this function returns.
    const auto extrato = ListagemExtratoCaixa();
    l->Consulta = [extrato](const TParametrosRelatorio &p) {
        // The company's statement: the cash statement's movements (its statement and bound
        // filters) for the company and the period, every register, on the value date.
        const qint64 empresa =
            CodigoObrigatorio(p, QStringLiteral("P_EMP"), QStringLiteral("a empresa"));
        const QDate de =
            DataObrigatoria(p, QStringLiteral("P_DTDE"), QStringLiteral("a data inicial"));
        const QDate ate =
            DataObrigatoria(p, QStringLiteral("P_DTATE"), QStringLiteral("a data final"));
        // Only these three parameters reach the inner statement, and the company changes name on
        // the way: P_EMP 3 becomes "P_EMPCOD=3". Dates travel as ISO text.
        const TConsultaRelatorio movimentos = extrato->Consulta(TParametrosRelatorio(
            p.Relatorio(), {QStringLiteral("P_EMPCOD=%1").arg(empresa),
                            QStringLiteral("P_DTDE=") + de.toString(Qt::ISODate),
                            QStringLiteral("P_DTATE=") + ate.toString(Qt::ISODate)}));
        // The outer select names the conta column that the grouping uses; movements with a null
        // account description gather under 'SEM CONTA'.
        return Agrega(movimentos, QStringLiteral("select x.*, coalesce(x.cxmv_conta_des, "
                                                 "'SEM CONTA') as conta from (%1) x"));
    };
    return l;
}

void RegistrarRelatoriosAmbienteFiscal()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_extrato_caixa_sorvani"),
                               ListagemExtratoCaixaSorvani());
}
