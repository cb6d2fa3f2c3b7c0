#pragma once

#include <QPair>
#include <QString>

#include <map>

class TDataSet;

// What the documents issued against a sale invoice (client returns, future-sale deliveries)
// share when they read the sale and build their rows from its items.
namespace nota_venda {

inline QString L(const char *c)
{
    return QString::fromLatin1(c);
}

double Valor(const TDataSet &d, const QString &campo);

// Quantities compared as typed (to a millionth).
bool Acima(double a, double b);
bool Difere(double a, double b);

inline QPair<int, int> ChaveItem(int produto, int embalagem)
{
    return {produto, embalagem};
}

// The sale as the checks read it (no lock); raises `naoEncontrada` when there is no such
// invoice (codes of 0 or less are work copies, never sales).
struct TVenda
{
    int Empresa = 0;
    int Parceiro = 0;
    QString Status; // the sale operation's status
    QString Especie;
};
TVenda LeVenda(int venda, const QString &naoEncontrada);

// The next number and series of the operation's sequence in the company (f_seqnf, under the
// sequence row's lock until the transaction ends); without a layout for the operation, the
// support message naming it with `descricao`.
struct TNumeroNota
{
    int Numero = 0;
    QString Serie;
};
TNumeroNota ProximoNumero(int empresa, int operacao, const QString &descricao);

// The header's totals and weights summed from its items: `valores` holds an item's money
// columns (freight and discount may come apart when the item carries the sale's whole values).
class TTotaisNota
{
public:
    TTotaisNota();
    void SomaItem(std::map<QString, double> &valores, double frete, double desconto,
                  double pesoBruto, double pesoLiq, double volume, double qtde);
    // Money to the cent (weights and volume as summed).
    void Arredonda();
    double operator[](const QString &coluna) const { return totais_.at(coluna); }
    const std::map<QString, double> &Colunas() const { return totais_; }

private:
    std::map<QString, double> totais_;
};

} // namespace nota_venda
