// The general discount of the counter/wholesale and approval screens spread over the order's
// lines (RateiaDescontoGeralPV): every line's net price from its gross one, and the lines adding
// up to the order's total to the cent whatever their quantities.
#include "sales/ItemPVVarejo.h"

#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/rtl/MathUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using Linhas = std::vector<std::pair<double, double>>; // quantity, gross unit price

double Campo(TDataSet &d, const char *nome)
{
    return d.FieldByName(QString::fromLatin1(nome)).AsFloat();
}

long long Centavos(double valor)
{
    return std::llround(valor * 100);
}

TEST(RateioDescontoPV, LinhasSomamOTotalDoPedido)
{
    const struct
    {
        const char *nome;
        Linhas linhas;
        double desconto;
        double total; // pvvt afterwards
    } casos[] = {
        {"linhas pequenas", {{3, 3.33}, {7, 1.11}}, 1.78, 15.98},
        {"primeira linha sem quantidade", {{0, 10}, {250, 0.37}, {130, 1.19}}, 9.99, 237.21},
        {"resto maior que a primeira linha leva", {{300, 1.17}, {1, 5}}, 12.34, 343.66},
        {"resto repartido", {{1000, 0.3333}, {7, 2.49}}, 23.45, 327.28},
        {"quantidades fracionadas", {{2.5, 3.99}, {1.25, 7.77}}, 1.11, 18.58},
        // 300 units move by 0,03 at least: the nearest the lines reach, the discount with it
        {"desconto que as linhas nao alcancam", {{300, 1}}, 0.01, 300},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        TMemTable pedido;
        for (const char *f : {"pvvt", "pvdesc"})
            pedido.AddField(QString::fromLatin1(f), ftFloat);
        pedido.Open();
        pedido.Append();
        TMemTable itens;
        for (const char *f : {"pviqtde", "pvivv", "pvivvate"})
            itens.AddField(QString::fromLatin1(f), ftFloat);
        itens.Open();
        double subtotal = 0;
        for (const auto &[qtde, bruto] : c.linhas) {
            itens.Append();
            itens.FieldByName(QStringLiteral("pviqtde")).SetAsFloat(qtde);
            itens.FieldByName(QStringLiteral("pvivv")).SetAsFloat(bruto);
            itens.FieldByName(QStringLiteral("pvivvate")).SetAsFloat(bruto);
            itens.Post();
            subtotal += qtde * bruto;
        }
        pedido.FieldByName(QStringLiteral("pvdesc")).SetAsFloat(c.desconto);
        RateiaDescontoGeralPV(pedido, itens, subtotal, c.desconto, c.desconto / subtotal * 100);

        const double total = Campo(pedido, "pvvt");
        EXPECT_DOUBLE_EQ(total, c.total);
        EXPECT_EQ(Centavos(subtotal - Campo(pedido, "pvdesc")), Centavos(total));
        double soma = 0;
        for (itens.First(); !itens.Eof(); itens.Next()) {
            const double venda = Campo(itens, "pvivvate");
            EXPECT_DOUBLE_EQ(venda, SimpleRoundTo(venda, -4)) << "a price of four decimals";
            soma += Campo(itens, "pviqtde") * venda;
        }
        EXPECT_EQ(Centavos(soma), Centavos(total)) << soma;
    }
}

} // namespace
