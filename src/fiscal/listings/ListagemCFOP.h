#pragma once

#include "fiscal/listings/ListagemTextoFiscal.h"

#include <QDate>

#include <map>
#include <utility>

// "ENTRADAS / SAÍDAS POR CFOP": the entries or the exits of a company in a period summed by
// CFOP and ICMS rate (accounting value, ICMS base, ICMS at base × rate, exempt and other
// amounts) with a grand total, 122 characters wide, no margin.
class TListagemCFOP : public TListagemTextoFiscal
{
public:
    TListagemCFOP();

    int Empresa = 0; // 0: the session's company
    QDate Inicio;
    QDate Fim;
    QString Natureza = QStringLiteral("E"); // "E" entries, "S" exits
    QString Especie;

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
    // The groups in the listing's order.
    const std::map<TChave, TValores> &Grupos() const { return grupos_; }

    // Adds an item's amounts to its group (a new group at its place in the order).
    void AcumulaValores(int cfop, double aliquota, const TValores &valores);

    // "LFListaCFOP" + start "dd-mm-yyyy" + "ate" + end + ".txt".
    static QString NomeArquivoPeriodo(const QDate &inicio, const QDate &fim);

protected:
    QString NomeArquivo() const override;
    void LeDados() override;
    QStringList LinhasCabecalho() const override;
    void ImprimeCorpo() override;
    QStringList LinhasTotal() const override;
    void Libera() override;

private:
    TEmpresaListagem empresa_;
    std::map<TChave, TValores> grupos_;
    TValores total_;
};

// The first lines of the header both registers by CFOP share (122 wide): the rule, the title
// centred, the company's name, registration and CNPJ, the page and the period.
QStringList CabecalhoRegistroPeriodo(const QString &titulo, const TEmpresaListagem &empresa,
                                     int pagina, const QDate &inicio, const QDate &fim);
