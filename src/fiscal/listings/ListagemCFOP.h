#pragma once

#include "fiscal/listings/ListagemTextoFiscal.h"

#include <QDate>

#include <map>
#include <utility>

class TQuery;

// The registers of a period of invoices of one species (by CFOP, by item and CFOP): the
// company, the period, the species, the file name and the first lines of the header they share.
class TListagemPeriodo : public TListagemTextoFiscal
{
public:
    int Empresa = 0; // 0: the session's company
    QDate Inicio;
    QDate Fim;
    QString Especie;

    // "LFListaCFOP" + start "dd-mm-yyyy" + "ate" + end + ".txt".
    static QString NomeArquivoPeriodo(const QDate &inicio, const QDate &fim);

protected:
    TListagemPeriodo();
    QString NomeArquivo() const override;
    // Reads the company and sets `sql` on `q`, binding :empresa, :inicio (the first day's
    // start), :fim (the start of the day after the last) and :especie.
    void PreparaItens(TQuery &q, const char *sql);
    // The rule, the title centred, the company's name, registration and CNPJ, the page and the
    // period, and the rule under them (122 wide).
    QStringList CabecalhoPeriodo(const QString &titulo) const;

private:
    TEmpresaListagem empresa_;
};

// "ENTRADAS / SAÍDAS POR CFOP": the entries or the exits of a company in a period summed by
// CFOP and ICMS rate (accounting value, ICMS base, ICMS at base × rate, exempt and other
// amounts) with a grand total, 122 characters wide, no margin.
class TListagemCFOP : public TListagemPeriodo
{
public:
    QString Natureza = QStringLiteral("E"); // "E" entries, "S" exits

    struct TValores
    {
        double ValorContabil = 0;
        double Base = 0;
        double Imposto = 0;
        double Isentas = 0;
        double Outras = 0;
    };
    // A group's key: CFOP, then the rate (exactly equal rates only).
    using TChave = std::pair<int, double>;

    // Adds an item's amounts to its group (a new group at its place in the order).
    void AcumulaValores(int cfop, double aliquota, const TValores &valores);

protected:
    void LeDados() override;
    QStringList LinhasCabecalho() const override;
    void ImprimeCorpo() override;
    QStringList LinhasTotal() const override;
    void Libera() override;

private:
    std::map<TChave, TValores> grupos_;
    TValores total_;
};
