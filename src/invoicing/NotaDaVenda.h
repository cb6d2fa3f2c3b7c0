#pragma once

#include "invoicing/LinhaInsert.h"

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QString>

#include <initializer_list>
#include <map>
#include <span>
#include <vector>

class TCommandBatch;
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
// columns, its scaled freight and discount among them.
class TTotaisNota
{
public:
    TTotaisNota();
    void SomaItem(std::map<QString, double> &valores, double pesoBruto, double pesoLiq,
                  double volume, double qtde);
    // Money to the cent (weights and volume as summed).
    void Arredonda();
    double operator[](const QString &coluna) const { return totais_.at(coluna); }
    const std::map<QString, double> &Colunas() const { return totais_; }

private:
    std::map<QString, double> totais_;
};

// The first line (from 0) of each product and packaging in a query of the sale's items.
QHash<QPair<int, int>, int> LinhasDosItens(TDataSet &itens);

// A sale item may leave again: it has a CFOP under the return rule (`campoCfop`), and a return
// CST when it carries a PIS/COFINS CST.
void VerificaTributosDevolucao(const TDataSet &item, const QString &campoCfop);

// How a document issued against the sale builds its items from the sale items.
struct TRegraItensDaVenda
{
    std::span<const char *const> Copiadas;      // as they stand on the sale item
    std::span<const char *const> ZeradasNoDF;   // copied, but 0 for a party in the DF
    std::span<const char *const> Proporcionais; // scaled to the quantity
    QString CampoCfop;                          // the query's CFOP under the return rule
    QString CampoTomado;                        // what stored documents took of the item
    QString CSTPadrao;                          // when the sale item has no ICMS CST
    int PrimeiroSeq = 1;
};

// The items of one such document: each row (its key columns, the columns copied and scaled
// from the sale item, quantity, CFOP, CSTs of the return rules, who and when) and the lists the
// stock movement of all of them takes.
class TItensDaNota
{
public:
    struct TCabecalho
    {
        int Nfcod = 0;
        int Empresa = 0;
        int Parceiro = 0;
        int Numero = 0;
        QString Serie;
        int Usuario = 0;
        QDateTime Agora;
    };
    TItensDaNota(const TRegraItensDaVenda &regra, const TCabecalho &cabecalho);

    // The row of the sale item `vi` leaving with `qtde`; `valores` gets its scaled columns.
    // Scaled columns take the stored documents' part into account (the last takes the rest);
    // in the DF the ICMS ST base and value are 0 and the ST value travels as other expenses.
    TLinhaInsert &Adiciona(const TDataSet &vi, int produto, int embalagem, double qtde,
                           std::map<QString, double> &valores);

    int Seq(int produto, int embalagem) const { return seq_.value(ChaveItem(produto, embalagem)); }
    const std::vector<TLinhaInsert> &Linhas() const { return linhas_; }
    // By item in the order added.
    const QList<Variant> &Produtos() const { return produtos_; }
    const QList<Variant> &Descricoes() const { return descricoes_; }
    const QList<Variant> &Unidades() const { return unidades_; }
    const QList<Variant> &Multiplicadores() const { return multiplicadores_; }

    // One call of "f_insert_estmv_lista" for every item ('E' or 'S' in `es`), with the
    // parameters of `ParametrosEstoque`.
    static QString SQLEstoque(char es);
    Variant ParametrosEstoque(const QString &status, const QString &titulo,
                              const QString &historico, int operacao, const QString &tipo) const;

    // A lot's movement through `funcao` ('E' or 'S' in `es`) from its row in the sale: the
    // parameters company, status, quantity, title, history, number, user, the document,
    // product, packaging and lot.
    static QString SQLMovimentoLote(const QString &funcao, char es);

private:
    const TRegraItensDaVenda &regra_;
    TCabecalho c_;
    int seq_proximo_;
    std::vector<TLinhaInsert> linhas_;
    QHash<QPair<int, int>, int> seq_;
    QList<Variant> produtos_, embalagens_, descricoes_, unidades_, multiplicadores_, quantidades_;
};

// The header row of such a document: key, parties, number and series, status, dates and who,
// operation, species, emission type, model 55, the totals (freight, insurance and discount 0)
// and the columns `copiadas` as they stand on the sale's header `venda`.
TLinhaInsert LinhaCabecalho(const TItensDaNota::TCabecalho &c, const Variant &status, int operacao,
                            const QString &especie, const QString &tipoEmissao,
                            const TTotaisNota &totais, const TDataSet &venda,
                            std::initializer_list<const char *> copiadas);

// The document's NF-e row (`chave`: a third party's access key, or null).
void AdicionaLinhaNFe(TCommandBatch &linhas, const TItensDaNota::TCabecalho &c,
                      const Variant &chave);

} // namespace nota_venda
