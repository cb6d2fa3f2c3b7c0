#pragma once

#include <QString>

#include <vector>

// One source of a stock conversion: the product, its main packaging (code, description, unit),
// its conversion multiplier (final units per source unit) and the quantity typed.
struct TOrigemConversao
{
    int Produto = 0;
    int Embalagem = 0;
    QString EmbalagemDes;
    QString Unidade;
    double Multiplicador = 0;
    double Quantidade = 0;
};

struct TProdutoFinalConversao
{
    int Produto = 0;
    int Embalagem = 0;
    QString EmbalagemDes;
    QString Unidade;
};

// The screen's banner: the origin every movement of a conversion records.
extern const QString OrigemConversao;

// Converts the sources' stock into the final product, in the session's company, in one
// transaction (joining the caller's when one is open): the stock rows of the final product and
// the sources locked in product order and each source's available quantity read again under
// the lock ("Estoque disponível insuficiente para o produto: " + code + " - " + description +
// "." when a quantity is above it, nothing written); the conversion order born produced ("PD")
// with its item (the converted total) and one raw-material row per source; the sources' exits
// and the final product's entry ("GC"); the final product's costs, the sources' costs weighted
// by their converted quantities per final unit; the reservation of the products moved
// recomputed. Sources at 0 are left out; none left raises "Informe a quantidade em pelo menos
// um dos itens". Returns the order's number.
int GravaConversaoEstoque(const TProdutoFinalConversao &final,
                          const std::vector<TOrigemConversao> &origens);
