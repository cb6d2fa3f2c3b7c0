// The stock view sd.vw_est and the invoicing view's quantities against PostgreSQL, on the sales
// fixture's company 1: product 100 sold over the last 90 days (and outside them, excluded,
// bonus and older sales that do not count), suppliers 41 (main) and 42 (alternative) of product
// 100, 43 (alternative only) of product 102; product 101 with no supplier and no sale.
#include "sales/tests/GravacaoPVTestSupport.h"

namespace {

class VisaoEstoqueTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        PreparaBancoGravacaoPV();
        for (const char *sql : {
                 "insert into par (parcod, pardes) values (41, 'FORNECEDOR PRINCIPAL'), (42, "
                 "'FORNECEDOR ALTERNATIVO'), (43, 'FORNECEDOR SO ALTERNATIVO')",
                 "insert into forn (forparcod, forpze, formargsegest) values (41, 10, 2), (42, 3, "
                 "1), (43, 7, 0)",
                 "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo, fpemult) values "
                 "(1, 42, 100, 'A', 12), (1, 41, 100, 'P', 12), (1, 43, 102, 'A', 1)",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit) "
                 "values (60, 'BONIFICACAO', 'S', 'BO', 'G', 'A')",
                 "update est set estqtde = 40, estqtderes = 20, estqtdecompra = 5, estqtdemin = 0 "
                 "where estempparcod = 1 and estprocod = 100",
                 "update est set estqtdemin = 8 where estempparcod = 1 and estprocod = 102",
             })
            ExecutaSQL(QString::fromLatin1(sql));
        struct Linha
        {
            int produto, embalagem;
            double qtde, mult;
        };
        const auto nota = [](int operacao, const char *sta, int diasAtras,
                             std::initializer_list<Linha> linhas) {
            const int nf =
                RetornaValorSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfopnfcod, "
                                               "nfsta, nfdtemi, nfvl) values (1, 20, :0, :1, "
                                               "current_date - cast(:2 as integer), 100) returning "
                                               "nfcod"),
                                VarArrayOf({operacao, QString::fromLatin1(sta), diasAtras}))
                    .AsInteger();
            int seq = 0;
            for (const Linha &l : linhas)
                ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, "
                                          "nfiuvecod, nfiqtde, nfiuvemult) values (:0, :1, :2, "
                                          ":3, :4, :5)"),
                           VarArrayOf({nf, ++seq, l.produto, l.embalagem, l.qtde, l.mult}));
            return nf;
        };
        // 200 + 10 × 6 + 55 = 315 units of product 100 in 90 days: 3.5 a day.
        notaTres = nota(1, "FT", 10, {{100, 1001, 200, 1}, {100, 1002, 10, 6}, {102, 1021, 9, 1}});
        nota(1, "FT", 30, {{100, 1001, 55, 1}});
        nota(1, "FT", 100, {{100, 1001, 1000, 1}});
        nota(1, "EX", 5, {{100, 1001, 1000, 1}});
        nota(60, "FT", 5, {{100, 1001, 1000, 1}});
    }

    static double Numero(const char *coluna, int produto)
    {
        return RetornaValorSQL(QStringLiteral("select ") + QString::fromLatin1(coluna) +
                                   QStringLiteral(" from sd.vw_est where est_emp_cod = 1 and "
                                                  "est_pro_cod = :0"),
                               produto)
            .AsFloat();
    }

    static inline int notaTres = 0;
};

TEST_F(VisaoEstoqueTest, GiroMinimoEDuracao)
{
    struct Caso
    {
        int produto;
        const char *coluna;
        double valor;
    };
    for (const Caso &c : {
             // Minimum 0, lead time 10, turnover 3.5, available 20, on order 5.
             Caso{100, "est_girodia", 3.5},
             Caso{100, "est_qt", 40},
             Caso{100, "est_qtdisp", 20},
             Caso{100, "est_qtmin", 35},
             Caso{100, "est_qtcompra", 5},
             Caso{100, "est_duracao", 40 / 3.5},
             Caso{100, "est_duracaodisp", 20 / 3.5},
             Caso{100, "est_forn_cod", 41},
             Caso{100, "est_uve_cod", 1001},
             // A registered minimum wins; the supplier of alternative rows only.
             Caso{102, "est_qtmin", 8},
             Caso{102, "est_girodia", 0.1},
             Caso{102, "est_forn_cod", 43},
             // No supplier, no sale: no turnover, no duration, no minimum.
             Caso{101, "est_girodia", 0},
             Caso{101, "est_duracao", 0},
             Caso{101, "est_qtmin", 0},
             Caso{101, "est_forn_cod", 0},
         }) {
        SCOPED_TRACE(std::to_string(c.produto) + " " + c.coluna);
        EXPECT_NEAR(Numero(c.coluna, c.produto), c.valor, 1e-9);
    }
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from sd.vw_est where est_emp_cod = "
                                             "1 and est_pro_cod in (100, 101, 102)"))
                  .AsInteger(),
              3);
}

TEST_F(VisaoEstoqueTest, FaturamentoPorItem)
{
    // An invoice of three items: each item once in the base-unit quantities, its total once.
    const Variant v = RetornaValorSQL(
        QStringLiteral("select count(*), sum(fat_qtmult), sum(fat_vl), min(fat_opnftipo_cod), "
                       "bool_and(fat_opnftipo_cod = fat_opnf_tipo) from sd.vw_fat where "
                       "fat_nf_cod = :0"),
        notaTres);
    EXPECT_EQ(v[0].AsInteger(), 3);
    EXPECT_DOUBLE_EQ(v[1].AsFloat(), 269);
    EXPECT_DOUBLE_EQ(v[2].AsFloat(), 100);
    EXPECT_EQ(v[3].AsString(), QStringLiteral("VE"));
    EXPECT_TRUE(v[4].AsBoolean());
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select fat_forn_cod from sd.vw_fat where fat_nf_cod "
                                             "= :0 and fat_pro_cod = 100 limit 1"),
                              notaTres)
                  .AsInteger(),
              41);
}

} // namespace
