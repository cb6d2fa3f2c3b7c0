#pragma once

#include <QDate>
#include <QString>

class TQuery;

// The sales indicators of one item of a goal (the strip above the goal's items): billing of the
// month before the period and of the current month, goal value and coverage, clients and
// products in the portfolio and served, average ticket and the quarter's monthly average. Every
// code, company and date is a bound parameter; the filters present are chosen by which values
// are not 0.
struct TIndicadoresMeta
{
    int Tipo = 0;          // the goal type (index of the goal screen's type list, 0 to 3)
    int Representante = 0; // R: the row's representative (0: any)
    int Distribuicao = 0;  // D: the distribution of a "RCA / Distribuição" row (0: any)
    int Categoria = 0;     // C: the category of a "RCA / Categoria" row (0: any)
    int Empresa = 0;       // E: the current company (0, or the type "RCA": every company)
    QString TipoItem;      // the goal's item kind text: the goals whose value is averaged
    QDate Inicio, Fim;     // the goal's period

    // The statement, with the parameters :ini, :fim, :ini1, :fim1, :ini3, :ini6, :fimdia and
    // those of the filters present (:emp, :rca, :distri, :cat, :item).
    QString SQL() const;
    // Prepares the query: statement and parameters (the query is left closed).
    void Prepara(TQuery &query) const;
};
