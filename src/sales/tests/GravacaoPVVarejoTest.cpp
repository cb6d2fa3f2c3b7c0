// The counter/wholesale save's pieces without database: the served quantities of the lines by
// the order's kind, stock lock and operation, and the report of the cut lines.
#include "sales/GravacaoPVVarejo.h"

#include <gtest/gtest.h>

namespace {

// Two lines: 3 of product 100 at 10,00 (2,6 free) and 2 of product 102 at 5,00 (none free).
std::vector<TItemAtendimentoPV> Itens()
{
    return {{100, 1001, 3, 1, 10, 2.6, 0}, {102, 1021, 2, 1, 5, 0, 0}};
}

} // namespace

TEST(GravacaoPVVarejo, AtendimentoPorSituacaoTravaEOperacao)
{
    struct Caso
    {
        const char *nome, *operacao, *status;
        bool trava;
        double atendida1, atendida2;
        int itens;
        double total;
    };
    const Caso casos[] = {
        {"orçamento", "G", "AP", true, 0, 0, 0, 0},
        {"pedido com trava", "G", "AA", true, 2.6, 0, 1, 26},
        {"pedido sem trava", "G", "AA", false, 3, 2, 2, 40},
        {"operação C", "C", "AA", true, 3, 2, 2, 40},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        std::vector<TItemAtendimentoPV> itens = Itens();
        const TAtendimentoPedidoPV r = CalculaAtendimentoItensPV(
            itens, QString::fromLatin1(c.operacao), QString::fromLatin1(c.status), c.trava, {}, {});
        EXPECT_DOUBLE_EQ(itens[0].QtdeAtendida, c.atendida1);
        EXPECT_DOUBLE_EQ(itens[1].QtdeAtendida, c.atendida2);
        EXPECT_EQ(r.ItensAtendidos, c.itens);
        EXPECT_DOUBLE_EQ(r.TotalAtendido, c.total);
    }
}

// Two packagings of one product take from one pool: 10 units free, a box of 6 and 6 single units
// ordered; the box takes 6, the units the 4 left.
TEST(GravacaoPVVarejo, DuasEmbalagensDoMesmoProdutoNaoDividemOMesmoEstoque)
{
    std::vector<TItemAtendimentoPV> itens = {{100, 1002, 1, 6, 12, 10.0 / 6, 0},
                                             {100, 1001, 6, 1, 2, 10, 0}};
    const TAtendimentoPedidoPV r =
        CalculaAtendimentoItensPV(itens, QStringLiteral("G"), QStringLiteral("AA"), true, {}, {});
    EXPECT_DOUBLE_EQ(itens[0].QtdeAtendida, 1);
    EXPECT_DOUBLE_EQ(itens[1].QtdeAtendida, 4);
    EXPECT_EQ(r.ItensAtendidos, 2);
    EXPECT_DOUBLE_EQ(r.TotalAtendido, 20);
}

TEST(GravacaoPVVarejo, RelatorioDeCortes)
{
    const std::vector<TLinhaCortePV> linhas = {{100, QStringLiteral("ARROZ"), 3, 2.6},
                                               {102, QStringLiteral("OLEO"), 2, 1}};
    // A budget reports nothing; 2,6 of 3 rounds to 3 and is not a cut.
    EXPECT_TRUE(RelatorioCortesPV(true, linhas, 36, 0).Linhas.isEmpty());
    const TRelatorioCortesPV cortes = RelatorioCortesPV(false, linhas, 40, 31);
    ASSERT_EQ(cortes.Linhas.size(), 8);
    EXPECT_TRUE(cortes.Mostra);
    EXPECT_EQ(cortes.Linhas[1],
              QStringLiteral("Este pedido apresentou o(s) seguinte(s) corte(s) :"));
    EXPECT_EQ(cortes.Linhas[3],
              QStringLiteral("Cod.      Descrição                                 "
                             "Qtde.Pedida Qtde.Atend. "));
    EXPECT_EQ(cortes.Linhas[5],
              QStringLiteral("102       OLEO                                      "
                             "2           1           "));
    EXPECT_EQ(cortes.Linhas[7],
              QStringLiteral("Valor Atendido :              31,00                    "));
    // Nothing served: "Pedido Recusado." and every line, without the heading block.
    const TRelatorioCortesPV recusado =
        RelatorioCortesPV(false, {{100, QStringLiteral("ARROZ"), 3, 0}}, 30, 0);
    EXPECT_EQ(recusado.Linhas.mid(0, 3),
              QStringList({QString(), QStringLiteral("Pedido Recusado."), QString()}));
    EXPECT_TRUE(recusado.Linhas[3].startsWith(QStringLiteral("100       ARROZ")));
    EXPECT_TRUE(recusado.Mostra);
    // The approval screen's report: the heading block after "Pedido Recusado." too; a long
    // description is padded, never cut.
    const QString longa = QStringLiteral("ARROZ TIPO 1 AGULHINHA LONGO FINO PACOTE 5KG");
    const TRelatorioCortesPV aprovacao =
        RelatorioCortesPV(false, {{100, longa, 3, 0}}, 30, 0, true);
    ASSERT_EQ(aprovacao.Linhas.size(), 11);
    EXPECT_EQ(aprovacao.Linhas[1], QStringLiteral("Pedido Recusado."));
    EXPECT_EQ(aprovacao.Linhas[4],
              QStringLiteral("Este pedido apresentou o(s) seguinte(s) corte(s) :"));
    EXPECT_EQ(aprovacao.Linhas[8],
              QStringLiteral("100       ") + longa + QStringLiteral("3           0           "));
    // Everything served: nothing shown.
    EXPECT_FALSE(RelatorioCortesPV(false, {{100, QStringLiteral("ARROZ"), 3, 3}}, 30, 30).Mostra);
}
