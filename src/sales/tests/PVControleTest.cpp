/*
 * Checks the discount total kept over an order's items, the change detection on the price edits,
 * the arithmetic of a single item and the conversions between status codes and texts. The first
 * test loads a stored line into the item control, then changes and removes lines while a recording
 * fake plays the order, so the running total and the notifications can be compared separately. The
 * edit policy needs its calls in order: the enter handlers run first, and a change is judged
 * against what they remembered.
 */
#include "RegrasPedidoTestSupport.h"

#include "platform/ui/Edit.h"
#include "sales/PVControle.h"

namespace {

class PVControleTest : public RegrasPedidoTest
{
};

// Keeps each reported discount in call order, so a missing notification and a repeated one both
// show up in the comparison.
struct PedidoFalso : IDescontoPedido
{
    std::vector<double> valores;
    void DefineValorDesconto(double valor) override { valores.push_back(valor); }
};

} // namespace

// The item control keeps the order's discount as Σ (table − sold) × loaded quantity.
TEST_F(PVControleTest, DescontoDosItensESaldoFlexivel)
{
    const int un10 = Produto(10, {1})[0];
    Pedido(900, QStringLiteral("AA"));
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pvivltab, pvivlven, pviqtdeatecar) values (1, 900, 1, "
                              "10, :0, 10, 9, 3)"),
               un10);
    PedidoFalso pedido;
    TPVControle controle(&pedido);
    controle.CarregaItens(0, 1);
    EXPECT_TRUE(controle.Itens().empty());
    EXPECT_EQ(controle.TotalDesconto(), 0);
    controle.CarregaItens(900, 1);
    ASSERT_EQ(controle.Itens().size(), 1u);
    EXPECT_EQ(controle.TotalDesconto(), 3);
    EXPECT_TRUE(pedido.valores.empty()); // loading tells the order nothing

    // Product 11 adds (20 − 15) × 2 = 10 to the loaded 3, so the order is told 13.
    controle.AtualizaItem(11, 1, 20, 15, 2);
    // The new (10 − 8) × 5 = 10 takes the place of the old 3, which makes 20, and the replaced
    // line ends up behind product 11.
    controle.AtualizaItem(10, un10, 10, 8, 5); // replaces the loaded line
    EXPECT_EQ(controle.Itens().size(), 2u);
    EXPECT_EQ(controle.Itens().back().Produto, 10);
    EXPECT_EQ(pedido.valores, (std::vector<double>{13, 20}));
    controle.ExcluiItem(11, 1);
    // Removing an item that is not in the list changes nothing but still notifies the order, hence
    // the second 10.
    controle.ExcluiItem(99, 1);
    EXPECT_EQ(pedido.valores, (std::vector<double>{13, 20, 10, 10}));
    EXPECT_EQ(controle.LocalizaItem(11, 1), nullptr);

    // Table total 1,000.00 against a balance of 100.00.
    TPVControle saldo(nullptr);
    // Built without an order, the control has nobody to notify and must still keep its table
    // total.
    saldo.AtualizaItem(10, 1, 100, 100, 10);
    struct Caso
    {
        double saldo;
        double percentual;
        bool aceito;
    };
    // 10% of 1,000.00 is exactly the balance of 100.00, while 10.01% needs 100.10. The balance
    // counts in whole cents: 99.995 passes as 100.00 and 99.994 fails as 99.99.
    for (const Caso &c : {Caso{100, 10, true}, Caso{100, 10.01, false}, Caso{100.004, 10, true},
                          Caso{99.995, 10, true}, Caso{99.994, 10, false}, Caso{0, 0, true}})
        EXPECT_EQ(saldo.ValidaSaldoFlexivel(c.saldo, c.percentual), c.aceito)
            << c.saldo << " " << c.percentual;
}

// The selling value and discount edits report a change only against what they held when
// entered; the edits' earlier enter handlers still run first.
TEST_F(PVControleTest, PoliticaDasEdicoesDeValorEDesconto)
{
    TEdit produto, venda, desconto;
    QStringList chamadas;
    // Assigned before the policy is built, since the policy has to find this handler in order to
    // chain it.
    venda.OnEnter = [&](QObject *) { chamadas << QStringLiteral("venda:") + venda.Text(); };
    TPoliticaCalculoEditValorDesc politica(&produto, &venda, &desconto);
    produto.SetText(QStringLiteral("10,00"));
    venda.SetText(QStringLiteral("9,50"));
    desconto.SetText(QStringLiteral("5"));
    // Calling the handlers stands for entering the edits; 9,50 and 5 become the values later
    // changes are compared with.
    venda.OnEnter(&venda);
    desconto.OnEnter(&desconto);
    EXPECT_EQ(chamadas, QStringList{QStringLiteral("venda:9,50")});
    EXPECT_FALSE(politica.ValorAlterado());
    EXPECT_FALSE(politica.DescontoAlterado());

    venda.SetText(QStringLiteral("9,00"));
    EXPECT_TRUE(politica.ValorAlterado());
    // Clearing the edit counts as a change from 5, and the text is then filled in as 0.
    desconto.SetText(QString());
    EXPECT_TRUE(politica.DescontoAlterado());
    EXPECT_EQ(desconto.Text(), QStringLiteral("0"));

    // No product value: never a change.
    produto.SetText(QString());
    EXPECT_FALSE(politica.ValorAlterado());
    EXPECT_FALSE(politica.DescontoAlterado());
}

TEST_F(PVControleTest, ValoresDoItem)
{
    struct Caso
    {
        double venda, tabela, divUnit, qtde, st, ipi;
        double unitario, perc, desc, stUnit, ipiUnit, finalTotal, finalUnit;
    };
    // The second case has no table price, so the percentage is 0 instead of a division by zero,
    // and its unit price is 9 / 3 = 3. In the third, (30 − 10) / 30 gives 66.67 after rounding to
    // two decimals, and with quantity 0 the final total is just 4 + 2 = 6.
    for (const Caso &c : {
             Caso{9, 10, 0, 2, 1, 0.5, 9, 10, 1, 1, 0.5, 19.5, 10.5},
             Caso{9, 0, 3, 2, 0, 0, 3, 0, -9, 0, 0, 18, 9},
             Caso{10, 30, 2, 0, 4, 2, 5, 66.67, 20, 0, 0, 6, 10},
         }) {
        TPoliticaPVI p;
        p.VlVenda = c.venda;
        p.VlTabela = c.tabela;
        p.DivUnit = c.divUnit;
        p.Qtde = c.qtde;
        p.VlST = c.st;
        p.VlIPI = c.ipi;
        SCOPED_TRACE(std::to_string(c.venda) + " " + std::to_string(c.tabela));
        EXPECT_DOUBLE_EQ(p.VlUnitario(), c.unitario);
        EXPECT_NEAR(p.PercDesc(), c.perc, 1e-9);
        EXPECT_DOUBLE_EQ(p.VlDesc(), c.desc);
        EXPECT_DOUBLE_EQ(p.VlSTUnitario(), c.stUnit);
        EXPECT_DOUBLE_EQ(p.VlIPIUnitario(), c.ipiUnit);
        EXPECT_DOUBLE_EQ(p.VlFinalTotal(), c.finalTotal);
        EXPECT_DOUBLE_EQ(p.VlFinalUnitario(), c.finalUnit);
    }
}

TEST_F(PVControleTest, SituacaoDoPedido)
{
    EXPECT_EQ(SituacaoPVParaTexto(0), QStringLiteral("DIGITANDO"));
    EXPECT_EQ(SituacaoPVParaTexto(1), QStringLiteral("APROVADO"));
    EXPECT_EQ(SituacaoPVParaTexto(2), QStringLiteral("BLOQUEADO"));
    EXPECT_EQ(SituacaoPVParaTexto(3), QString());
    EXPECT_EQ(SituacaoPVParaTexto(-1), QString());
    struct Caso
    {
        const char *texto;
        int situacao;
    };
    // Case is ignored when reading, and an empty or unknown text falls back to 0, so the two
    // conversions are not exact inverses.
    for (const Caso &c : {Caso{"DIGITANDO", 0}, Caso{"", 0}, Caso{"aprovado", 1},
                          Caso{"Bloqueado", 2}, Caso{"OUTRO", 0}})
        EXPECT_EQ(TextoParaSituacaoPV(QString::fromLatin1(c.texto)), c.situacao) << c.texto;
    EXPECT_EQ(SituacaoPorStatusPV(QString()), 0);
    EXPECT_EQ(SituacaoPorStatusPV(QStringLiteral("AP")), 2);
    EXPECT_EQ(SituacaoPorStatusPV(QStringLiteral("AA")), 1);
    EXPECT_EQ(SituacaoPorStatusPV(QStringLiteral("FT")), 1);
}
