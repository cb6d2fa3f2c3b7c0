#pragma once

#include "core/data/FiltrosConsulta.h"

#include <QDate>
#include <QString>

#include <array>

// The PIS/COFINS selection, GUI-free: the filters of the screen as values, the statement of the
// invoice list (one row per invoice with its taxed, exempt and due amounts), the statement of
// its five totals and the statement of one invoice's items. Every filter is a bound value and
// the order a clause of our own list; the work copies (nfcod < 0) and the adjustments ("AJ")
// are never selected.

struct TFiltrosPISCOFINS
{
    int Empresa = 0;
    QString Natureza = QStringLiteral("E"); // "E" entries, "S" exits
    bool Excluidas = false;                 // "Excluídas": only status "EX"; else all but "EX"
    int TipoData = 0;                       // 0 nfdlan, 1 nfdemi, 2 nfdsai
    bool QualquerData = false;
    QDate De;
    QDate Ate;
    QString Carregamento; // codes as typed; empty: no filter
    QString Numero;
    QString Serie;
    QString Parceiro;
    QString Especie = QStringLiteral("NF");
    QString Operacao;
    int CondicaoValor = 0; // 0 ">=", 1 "<", 2 between
    QString Valor1;
    QString Valor2;
    int Ordem = 0; // 0 nfdlan, 1 nfdemi, 2 nfdsai, 3 partner, 4 loading
    bool Crescente = true;
};

// The totals of a selection, in the order the status bar and the reports name them.
struct TTotaisPISCOFINS
{
    enum { TotalNotas, TotalProdutos, Isento, Tributado, Apuracao };
    std::array<double, 5> Valores{};
    double operator[](int i) const { return Valores[size_t(i)]; }
};

// The invoice list. A code that is no whole number raises "Código inválido: " + the text.
TSQLParametrizado SQLNotasPISCOFINS(const TFiltrosPISCOFINS &filtros);
// One row of five sums over the same invoices.
TSQLParametrizado SQLTotaisPISCOFINS(const TFiltrosPISCOFINS &filtros);
// The items of one invoice; :0 number, :1 series, :2 partner, :3 company.
QString SQLItensPISCOFINS();
// Runs the totals statement.
TTotaisPISCOFINS TotaisPISCOFINS(const TFiltrosPISCOFINS &filtros);
