#pragma once

#include "platform/rtl/Variant.h"

#include <QList>
#include <QString>

#include <functional>

class TDatabase;

// An order line of a loading's divergence, as the screen holds it (addressed by its key).
struct TItemDivergencia
{
    int Pedido = 0;
    int Sequencia = 0; // pviseq
    int Produto = 0;
    int Embalagem = 0;
    double Atendida = 0;   // pviqtdeate
    double Carregada = 0;  // pviqtdeatecar
    double PrecoUnit = 0;  // pvivlven
    bool Alterado = false; // written with its value, the user and the time
};

// A lot of an order line (pvilote, by order, product, packaging and lot).
struct TLoteDivergencia
{
    int Pedido = 0;
    int Produto = 0;
    int Embalagem = 0;
    int Lote = 0;
    double Carregada = 0; // pviloteqtdeatecar
    bool Alterado = false;
};

// A product's new loaded total (the changed-products list of the screen).
struct TProdutoAlterado
{
    int Produto = 0;
    int Embalagem = 0;
    QString Descricao;
    double Total = 0;
};

// What a divergence save writes: the loading's (or the order's) lines and lots, and the
// products whose total was given.
struct TDivergencia
{
    int Carregamento = 0; // 0: a single order in separation (the order screen)
    int Pedido = 0;       // with Carregamento 0
    int Empresa = 0;
    Variant Usuario;
    QList<TItemDivergencia> Itens;
    QList<TLoteDivergencia> Lotes;
    QList<TProdutoAlterado> Produtos;
};

// Loading and order divergences, GUI-free, on `banco` (the shared connection when null).
class TServicoDivergencia
{
public:
    // The first product of the list whose lines' loaded quantities do not add up to its total
    // (index into Produtos, -1 when all do) and the refusal text.
    static int ProdutoQueNaoConfere(const TDivergencia &d, QString &texto);
    // The lines with lots whose loaded quantity differs from the sum of their lots' loaded
    // quantities: the report of "Produto :", "Qtde    :" and "Lotes   :" lines (empty when none).
    // `descricoes` names the products by code.
    static QString LotesQueNaoConferem(const TDivergencia &d,
                                       const std::function<QString(int)> &descricao);

    // One transaction (the caller's when open), in the program's lock order: the loading, its
    // orders in code order (or the single order), their lines. Under the locks the loading must
    // still be in MP or MT and every order of the lines still on it (the order screen: the
    // order still in MP), else nothing is written and the refusal names them. The changed lines
    // and lots are
    // written by their keys with the user and the server's time; the loaded value of the orders
    // holding a changed product (the order screen: of the order) is summed again; a loading's
    // orders (of the company, not AP, EX, FT or FN) left with nothing to load go back to AP, off
    // the loading (pvcarcodorig keeps it) with the observation appended. A failure leaves
    // everything as it was.
    static void Gravar(const TDivergencia &d, TDatabase *banco = nullptr);

    static QString TextoRemovido();
    static QString AcaoItem();
};
