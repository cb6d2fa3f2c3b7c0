/*
 * Registers two payroll listings, the simple one and the full one, and fills in their header when
 * one is asked for. Registration sets the columns, filters, order and query on a shared listing
 * object. When a document or a spreadsheet is asked for, the payroll's row is read first, its
 * description goes into the title of a temporary copy, and a new parameter list is built. The base
 * listing then works from that copy and that list, so the query finds the payroll's code under the
 * same parameter name that the object was constructed with.
 */
#include "salesforce/RelatorioFolhaPagamento.h"

#include "core/data/ConsultaSQL.h"
#include "core/printing/ListagemRelatorio.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "salesforce/FolhaPagamento.h"

#include <memory>

namespace {

using F = TFormatoColunaRelatorio;

// The aliases and column names here are what the simple listing's columns look up. The net pay is
// worked out in the query: 1000 salary + 200 additional + 100 allowance - 50 discount - 300
// advance gives 950. The inner join leaves out an item whose employee has no row in par.
const QString kItensFolha = QStringLiteral(
    "select folhaifunparcod, pardes, folhaisalario, folhaiadicional, folhaiajudacusto, "
    "folhaidesconto, folhaiadiantsalario, folhaisalario + folhaiadicional + folhaiajudacusto - "
    "folhaidesconto - folhaiadiantsalario as liquido, folhaiobs\n"
    "from folhai\n"
    "join par on parcod = folhaifunparcod");

// The header's fields go to the request as parameters of the filter line, the description to
// the title: the listing itself stays the one declared. `parametro` names the payroll's code;
// the simple payroll also shows its charge type.
class TRelatorioFolhaPagamento : public TListagemRelatorio
{
public:
    TRelatorioFolhaPagamento(const QString &parametro, bool cobranca)
        : parametro_(parametro), cobranca_(cobranca)
    {
    }

    TReportDocument Documento(const TParametrosRelatorio &parametros) const override
    {
        // The registered object is shared and this method is const, so the payroll's title is
        // written on a copy. The copy is a plain TListagemRelatorio, without this class's
        // overrides: drawing it runs the base code and does not come back here. Completa is
        // evaluated as an argument, so the title is in place before the base starts.
        TListagemRelatorio listagem(*this);
        return listagem.TListagemRelatorio::Documento(Completa(parametros, listagem));
    }

    void Planilha(const TParametrosRelatorio &parametros, const QString &arquivo) const override
    {
        // Same steps as Documento, so the spreadsheet gets the same title and filter values as the
        // printed report.
        TListagemRelatorio listagem(*this);
        listagem.TListagemRelatorio::Planilha(Completa(parametros, listagem), arquivo);
    }

private:
    TParametrosRelatorio Completa(const TParametrosRelatorio &parametros,
                                  TListagemRelatorio &listagem) const
    {
        parametros.Verifica();
        // A missing code becomes 0 and goes through the same lookup, so it is refused below like
        // an unknown payroll if no row has that code.
        const int folha = int(parametros.Inteiro(parametro_).value_or(0));
        const std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral("select folhades, folhames, folhaano, folhadtvenc, folhasta, "
                           "folhatccod, tcdes from folha left join tc on tccod = folhatccod "
                           "where folhacod = :0"),
            Variant(folha));
        if (q->IsEmpty())
            throw Exception(QStringLiteral("Folha de Pagamento não encontrada."));
        const auto campo = [&q](const char *nome) -> TField & {
            return q->FieldByName(QString::fromLatin1(nome));
        };
        // This changes the caller's copy, not the registered listing. Payroll 12 described as
        // "Março" gets the title "Folha de Pagamento 12 - Março".
        listagem.Titulo = QStringLiteral("Folha de Pagamento ") + QString::number(folha) +
                          QStringLiteral(" - ") + campo("folhades").AsString();
        // The left join keeps a payroll whose charge type has no row in tc. In that case the code
        // stands alone; otherwise the text is code and description, as in "3 - Boleto".
        QString cobranca = campo("folhatccod").AsString();
        if (!campo("tcdes").AsString().isEmpty())
            cobranca += QStringLiteral(" - ") + campo("tcdes").AsString();
        // The new list holds just these entries, so other parameters of the request do not reach
        // the base listing. The payroll's code has to be among them because the listing's query
        // reads it back. The names after it must match those in Filtros, and a status other than
        // "G" is shown as "Aberta".
        QStringList pecas{
            parametro_ + QLatin1Char('=') + QString::number(folha),
            QStringLiteral("P_MES=") + NomeMesFolha(campo("folhames").AsInteger()) +
                QLatin1Char('/') + campo("folhaano").AsString(),
            QStringLiteral("P_VENC=") +
                campo("folhadtvenc").AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy")),
            QStringLiteral("P_STA=") + (campo("folhasta").AsString() == QLatin1String("G")
                                            ? QStringLiteral("Gerada")
                                            : QStringLiteral("Aberta"))};
        if (cobranca_)
            pecas << QStringLiteral("P_COB=") + cobranca;
        return TParametrosRelatorio(parametros.Relatorio(), pecas);
    }

    QString parametro_;
    bool cobranca_;
};

// The full payroll's rows with the statement's values worked out from the saved items: the
// calculation base, then earnings, deductions (INSS, union fee, vouchers, alimony, absences),
// IRRF (never below 0), employer INSS and FGTS; the net pay as saved.
const QString kItensFolhaCompleta = QStringLiteral(
    "select folhaifunparcod, pardes, folhaivlsalario, folhaivlsalario + folhaivlsalariofam + "
    "folhaivlgratificacao + folhaivlquinquenio + folhaiajudacusto + folhaipercinsalubridade / "
    "100 * folhaivlsalario + folhaivlhoraextra + folhaivlassiduidade + "
    "folhaivladicionalnoturno + folhaivldescansosemanalremunerado + folhaivlcomissao as "
    "recebimentos, folhaipercinss / 100 * b.base + folhaivlmensalidsind + "
    "(folhaipercvaletransp + folhaipercvaleref + folhaipercvalealim) / 100 * folhaivlsalario + "
    "folhaivlpensaoalimenticia + folhaivlfalta as descontos, greatest(folhaipercirrf / 100 * "
    "(b.base - folhaipercinss / 100 * b.base - folhaivldependirrf) - folhaivldescirrf, 0) as "
    "irrf, folhaiadiantsalario, folhaisalarioliq, folhaipercinssempregador / 100 * b.base as "
    "inssempregador, folhaivlvaletranspempregador, folhaivlvalerefempregador, "
    "folhaivlvalealimempregador, folhaipercfgts / 100 * b.base as fgts\n"
    "from folhai\n"
    "join par on parcod = folhaifunparcod\n"
    "cross join lateral (select folhaivlsalario + folhaivlgratificacao + folhaivlquinquenio + "
    "folhaipercinsalubridade / 100 * folhaivlsalario + folhaivlhoraextra + folhaivlassiduidade + "
    "folhaivladicionalnoturno as base) b");

} // namespace

void RegistrarRelatorioFolhaPagamento()
{
    // The parameter name given here must be the one the query below reads, since Completa writes
    // the code under it. The flag adds P_COB, which this listing's filters show.
    auto l = std::make_shared<TRelatorioFolhaPagamento>(QStringLiteral("P_FCOD"), true);
    l->Titulo = QStringLiteral("Folha de Pagamento");
    l->Paisagem = true;
    // The second entry of a column is a field or alias of kItensFolha, so the two change together.
    // The widths add up to 25.4, which is why the page is landscape.
    l->Colunas = {{"Cód.Func", "folhaifunparcod", 1.6, F::Inteiro},
                  {"Funcionário", "pardes", 6.0},
                  {"Salário Base", "folhaisalario", 2.3, F::Valor, true},
                  {"Adicional Fixo", "folhaiadicional", 2.3, F::Valor, true},
                  {"Adicional Variável", "folhaiajudacusto", 2.6, F::Valor, true},
                  {"Desconto", "folhaidesconto", 2.0, F::Valor, true},
                  {"Adiantamentos", "folhaiadiantsalario", 2.3, F::Valor, true},
                  {"Salário Liq.", "liquido", 2.3, F::Valor, true},
                  {"Observação", "folhaiobs", 4.0}};
    l->Filtros = {{"P_MES", "Mês/Ano", {}},
                  {"P_VENC", "Vencimento", {}},
                  {"P_COB", "Cobrança", {}},
                  {"P_STA", "Status", {}}};
    // The employee's code after the name gives people with equal names a fixed order.
    l->Ordens = {
        TOrdemRelatorio{QStringLiteral("Funcionário"), QStringLiteral("pardes, folhaifunparcod")}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        TConsultaRelatorio c(kItensFolha);
        c.Condicao(QStringLiteral("folhaivalida = 'S'"));
        // The optional handed over is filled even when the parameter is missing: the condition
        // then compares with 0 instead of having no value.
        c.Igual(QStringLiteral("folhaifolhacod"),
                std::optional<qint64>(p.Inteiro(QStringLiteral("P_FCOD")).value_or(0)));
        return c;
    };
    RegistrarListagemRelatorio(QStringLiteral("ov_folha_pagamento"), l);
}

void RegistrarRelatorioFolhaPagamentoCompleta()
{
    // The full payroll has its own parameter name, and the false flag leaves out P_COB, which its
    // filters do not list either.
    auto l = std::make_shared<TRelatorioFolhaPagamento>(QStringLiteral("P_FOLHACOD"), false);
    l->Titulo = QStringLiteral("Folha de Pagamento");
    l->Paisagem = true;
    // Most values are aliases computed in kItensFolhaCompleta. For the IRRF, a base of 3000 with
    // 10% INSS (300), 200 for dependants, a 15% rate and a saved reduction of 100 gives 0.15 *
    // 2500 - 100 = 275; a reduction of 400 would give -25, which is printed as 0.
    l->Colunas = {{"Cód.Func", "folhaifunparcod", 1.3, F::Inteiro},
                  {"Funcionário", "pardes", 4.4},
                  {"Salário", "folhaivlsalario", 1.9, F::Valor, true},
                  {"Recebimentos", "recebimentos", 1.9, F::Valor, true},
                  {"Descontos", "descontos", 1.9, F::Valor, true},
                  {"IRRF", "irrf", 1.9, F::Valor, true},
                  {"Adiantamentos", "folhaiadiantsalario", 1.9, F::Valor, true},
                  {"Salário Liq.", "folhaisalarioliq", 1.9, F::Valor, true},
                  {"INSS Empr.", "inssempregador", 1.9, F::Valor, true},
                  {"VT Empr.", "folhaivlvaletranspempregador", 1.9, F::Valor, true},
                  {"VR Empr.", "folhaivlvalerefempregador", 1.9, F::Valor, true},
                  {"VA Empr.", "folhaivlvalealimempregador", 1.9, F::Valor, true},
                  {"FGTS", "fgts", 1.9, F::Valor, true}};
    l->Filtros = {{"P_MES", "Mês/Ano", {}}, {"P_VENC", "Vencimento", {}}, {"P_STA", "Status", {}}};
    l->Ordens = {
        TOrdemRelatorio{QStringLiteral("Funcionário"), QStringLiteral("pardes, folhaifunparcod")}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        TConsultaRelatorio c(kItensFolhaCompleta);
        // Restricts the rows, and so the totals, to the items marked valid, as in the simple
        // listing.
        c.Condicao(QStringLiteral("folhaivalida = 'S'"));
        c.Igual(QStringLiteral("folhaifolhacod"),
                std::optional<qint64>(p.Inteiro(QStringLiteral("P_FOLHACOD")).value_or(0)));
        return c;
    };
    RegistrarListagemRelatorio(QStringLiteral("ov_folha_pagamento_completa"), l);
}
