#pragma once

#include <QDate>
#include <QString>

#include <vector>

// The daily billing report: for the loadings of the current company invoiced ('FT') in a period
// and not yet effectivated ('EF', or exited 'AT' where the gate records exits), one summary per
// loading and per group of operations ('GC'/'C', then 'G'): invoiced value, instalments by
// collection type, invoices, localities, deliveries and the load's gross weight. Written with
// TImpressaoMatricial to a printer or the desktop's "Romaneio.txt".

// The loadings of the period, in code order (the dates bound as dates).
QString MontaSQLCarregamentosFaturados();
std::vector<int> MontaCondicaoCarregamentos(const QDate &inicio, const QDate &fim);

// The printer choice (cancelled: nothing), the wait window, then the company's layout
// (`conf.conflayoutrom` 1: layout 1, anything else the default one) over the period's loadings.
void ImprimeRelatorioFaturamentoDiario(const QDate &inicio, const QDate &fim);

// The two layouts over `carregamentos` to `impressora` (a printer or "<Arquivo>"). Without any
// invoice: "Não existe nada a ser impresso." and nothing is written.
void ImprimeRomaneioLayout1(const std::vector<int> &carregamentos, const QString &impressora);
void ImprimeRomaneioPadrao(const std::vector<int> &carregamentos, const QString &impressora);
