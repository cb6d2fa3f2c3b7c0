/*
 * Exercises the in-memory lists that group order items into item nodes, invoice groups and
 * batches, and that keep each order's state and its notes mark. The two builders give matching
 * item and group nodes, and the tests change one field or repeat an insertion to see whether the
 * existing node comes back. Node identity is checked by pointer, so the tests rely on the lists
 * keeping nodes at a stable address. Each test makes its own lists, so nothing passes from one
 * test to the next.
 */
#include "core/rules/ListasFaturamento.h"

#include <gtest/gtest.h>

namespace {

// All fields but the order and product are fixed. The literal lookups in the tests (5, 3, 2, 0, 0,
// 900, "SP") repeat these values, so changing one here makes those lookups miss.
NoPro Item(int pedido, int produto)
{
    NoPro no;
    no.pvipvcod = pedido;
    no.pviprocod = produto;
    no.pvopnfcod = 5;
    no.gtcod = 11;
    no.pvppcod = 3;
    no.pvtccod = 2;
    no.pvclippprorrog = 0;
    no.pvavalparcod = 0;
    no.pvparcod = 900;
    no.cfopcod = 5102;
    no.uf = "SP";
    return no;
}

// Copies the item's compared fields except the product, so Item(10, 100) and Item(10, 101) give
// equal groups.
NoGN Grupo(const NoPro &item, double indice)
{
    NoGN no;
    no.pvipvcod = item.pvipvcod;
    no.pvopnfcod = item.pvopnfcod;
    no.pvppcod = item.pvppcod;
    no.pvtccod = item.pvtccod;
    no.pvclippprorrog = item.pvclippprorrog;
    no.pvavalparcod = item.pvavalparcod;
    no.pvparcod = item.pvparcod;
    no.pv_indice = indice;
    no.uf = item.uf;
    return no;
}

} // namespace

TEST(ListasFaturamento, SameItemGroupTwiceKeepsOneNodeAndMarksTheOrderOnce)
{
    ListasFaturamento listas;
    NoPro *primeiro = listas.InsereNoPro(Item(10, 100));
    NoPro outro = Item(10, 100);
    outro.gtcod = 99;     // tax group is not compared
    outro.cfopcod = 6102; // nor the CFOP
    EXPECT_EQ(listas.InsereNoPro(outro), primeiro);
    EXPECT_EQ(listas.InsereNoPro(Item(10, 100)), primeiro);
    EXPECT_EQ(listas.ListaNoPro().size(), 1u);
    EXPECT_EQ(primeiro->gtcod, 11);
    EXPECT_TRUE(listas.LocalizaPedidoItemRepetido(10));
    // The second and third insertions both hit the existing node, yet order 10 is listed once.
    EXPECT_EQ(listas.PedidosItemRepetido(), std::list<int>{10});

    // Looking up without registering leaves the repeated list alone.
    listas.LiberaListaPedidosItemRepetido();
    // The arguments are the compared fields of Item(10, 100). A hit here also shows that releasing
    // the repeated orders leaves the item nodes in place.
    EXPECT_NE(listas.LocalizaNoPro(10, 100, 5, 3, 2, 0, 0, 900, "SP", false), nullptr);
    EXPECT_FALSE(listas.LocalizaPedidoItemRepetido(10));
}

TEST(ListasFaturamento, EveryComparedFieldSeparatesItemGroups)
{
    struct Caso
    {
        const char *campo;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*muda)(NoPro &);
    };
    const Caso casos[] = {
        {"pedido", [](NoPro &n) { n.pvipvcod = 11; }},
        {"produto", [](NoPro &n) { n.pviprocod = 101; }},
        {"operacao", [](NoPro &n) { n.pvopnfcod = 6; }},
        {"plano", [](NoPro &n) { n.pvppcod = 4; }},
        {"cobranca", [](NoPro &n) { n.pvtccod = 3; }},
        {"prorrogacao", [](NoPro &n) { n.pvclippprorrog = 15; }},
        {"avalista", [](NoPro &n) { n.pvavalparcod = 77; }},
        {"parceiro", [](NoPro &n) { n.pvparcod = 901; }},
        {"uf", [](NoPro &n) { n.uf = "RJ"; }},
    };
    for (const Caso &caso : casos) {
        ListasFaturamento listas;
        NoPro base = Item(10, 100);
        NoPro diferente = base;
        caso.muda(diferente);
        NoPro *a = listas.InsereNoPro(base);
        NoPro *b = listas.InsereNoPro(diferente);
        EXPECT_NE(a, b) << caso.campo;
        EXPECT_EQ(listas.ListaNoPro().size(), 2u) << caso.campo;
        // Except in the "pedido" case both nodes belong to order 10, so sharing an order is not
        // enough to mark it as repeated.
        EXPECT_TRUE(listas.PedidosItemRepetido().empty()) << caso.campo;
        // The newest node is at the head.
        EXPECT_EQ(&listas.ListaNoPro().front(), b) << caso.campo;

        // The invoice group ignores the product only.
        ListasFaturamento grupos;
        NoGN *ga = grupos.InsereNoGN(Grupo(base, 1));
        NoGN *gb = grupos.InsereNoGN(Grupo(diferente, 2));
        // The QString makes this a comparison of text; two const char pointers would be compared
        // by address.
        if (QString(caso.campo) == "produto") {
            EXPECT_EQ(ga, gb);
            EXPECT_EQ(gb->pv_indice, 1); // the first node stays as it was
        } else {
            EXPECT_NE(ga, gb) << caso.campo;
        }
    }
}

TEST(ListasFaturamento, GroupLookupsFindOnlyEqualNodes)
{
    ListasFaturamento listas;
    listas.InsereNoGN(Grupo(Item(10, 100), 1.5));
    EXPECT_NE(listas.LocalizaNoGN(10, 5, 3, 2, 0, 0, 900, "SP"), nullptr);
    EXPECT_EQ(listas.LocalizaNoGN(10, 5, 3, 2, 0, 0, 900, "MG"), nullptr);
    // Only a group was inserted, so the item search with the same values finds nothing: the two
    // lists are separate.
    EXPECT_EQ(listas.LocalizaNoPro(10, 100, 5, 3, 2, 0, 0, 900, "SP", true), nullptr);
    listas.LiberaListaNoGN();
    EXPECT_EQ(listas.LocalizaNoGN(10, 5, 3, 2, 0, 0, 900, "SP"), nullptr);
}

TEST(ListasFaturamento, BatchKeepsItsFirstValuesAndTheQuantityTaken)
{
    ListasFaturamento listas;
    EXPECT_EQ(listas.LocalizaNoLote(7), nullptr);
    NoLote *lote = listas.InsereNoLote(7, "L-01", 100, 30, QDate(2030, 5, 1), "A", 1);
    // The returned pointer is the stored node, so the subtraction changes the list itself: 30 - 12
    // = 18. The next insertion of batch 7 offers 500 and must not undo what was taken.
    lote->quantidade -= 12;
    NoLote *denovo = listas.InsereNoLote(7, "L-99", 200, 500, QDate(2031, 1, 1), "B", 2);
    EXPECT_EQ(denovo, lote);
    EXPECT_EQ(denovo->quantidade, 18);
    EXPECT_EQ(denovo->ltnumero, "L-01");
    EXPECT_EQ(denovo->ltprocod, 100);
    EXPECT_EQ(denovo->ltvalidade, QDate(2030, 5, 1));
    NoLote *outro = listas.InsereNoLote(8, "L-02", 100, 5, QDate(2030, 6, 1), "A", 1);
    EXPECT_NE(outro, lote);
    EXPECT_EQ(listas.LocalizaNoLote(7), lote); // earlier nodes stay valid
    listas.LiberaListaNoLote();
    EXPECT_EQ(listas.LocalizaNoLote(7), nullptr);
}

TEST(ListasFaturamento, OrderUFKeepsTheFirstAndUnknownOrdersGiveEmpty)
{
    ListasFaturamento listas;
    // Starts with a value so that the failed lookup is seen to overwrite it.
    QString uf = "XX";
    EXPECT_FALSE(listas.RetornaUFPedido(10, uf));
    EXPECT_EQ(uf, "");
    listas.RegistraUFPedido(10, "SP");
    listas.RegistraUFPedido(10, "RJ");
    EXPECT_TRUE(listas.RetornaUFPedido(10, uf));
    EXPECT_EQ(uf, "SP");
    listas.LiberaListaUFPedidos();
    EXPECT_FALSE(listas.RetornaUFPedido(10, uf));
    EXPECT_EQ(uf, "");
}

TEST(ListasFaturamento, OrdersWithNotes)
{
    ListasFaturamento listas;
    EXPECT_FALSE(listas.PedidoComObservacao(10));
    listas.RegistraPedidoComObservacao(10);
    listas.RegistraPedidoComObservacao(10);
    EXPECT_TRUE(listas.PedidoComObservacao(10));
    EXPECT_FALSE(listas.PedidoComObservacao(11));
    // One release is enough although the order was registered twice.
    listas.LiberaListaPedidosComObservacao();
    EXPECT_FALSE(listas.PedidoComObservacao(10));
}
