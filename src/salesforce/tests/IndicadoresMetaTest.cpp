// The sales indicators of a goal's item (TIndicadoresMeta), read on a small fixture of invoices
// around a goal of 1 to 28 February 2026 and compared with figures worked out by hand: the
// month before (1 to 28 January, the 28th to its last minute), the quarter (from 1 November),
// the bases (from 1 August), the company of every type but "RCA", the goal value of the goals
// covering the period and of the item's own kind, and no row for an item without sales.
#include "salesforce/IndicadoresMeta.h"
#include "MetaTestSupport.h"
#include "core/data/Conexao.h"
#include "platform/db/TQuery.h"
#include "salesforce/FormMetaAtac.h"
#include "salesforce/TiposMeta.h"

#include <QDateTime>

namespace {

constexpr int ClienteAgosto = 22; // of representative 10, its only invoice on 1 August
constexpr int ClienteJulho = 23;  // of representative 10, its only invoice on 31 July
constexpr int Bonificacao = 9201; // operation type "BV"

class IndicadoresMetaTest : public MetaTest
{
protected:
    static void SetUpTestSuite()
    {
        MetaTest::SetUpTestSuite();
        static bool montado = false;
        if (montado)
            return;
        montado = true;
        for (const char *sql : {
                 "insert into par (parcod, pardes, parsit) values (22, 'CLIENTE AGOSTO', 'A'), "
                 "(23, 'CLIENTE JULHO', 'A')",
                 "insert into cli (cliparcod, clilpcod, cliloccod, clircaparcod, clicontricms, "
                 "cli_plano_pagamento, clitccod, clipz, clibloq, cli_usa_juros_desc, "
                 "cli_pv_desc) values (22, 1, 1, 10, 'S', 1, 1, 60, 'N', 'N', 0), "
                 "(23, 1, 1, 10, 'S', 1, 1, 60, 'N', 'N', 0)",
                 "insert into topnf (topnfcod, topnfdes) values ('BV', 'BONIFICACAO') "
                 "on conflict do nothing",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit) "
                 "values (9201, 'BONIFICACAO', 'S', 'BV', 'G', 'A')",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // An invoice with its items (product, goods value); its total the items' sum, entered at
    // its issue moment.
    static void Nota(int nfcod, int empresa, int cliente, int rca, int opnf,
                     const QDateTime &emissao, const char *status,
                     const QList<QPair<int, double>> &itens)
    {
        double total = 0;
        for (const auto &i : itens)
            total += i.second;
        ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                                  "nfopnfcod, nfsta, nftipoemissao, nfrcaparcod, nfplpgcod, "
                                  "nftccod, nfvlcreddevol, nfdtemi, nfcadhorario, nfvl) values "
                                  "(:0, :1, :2, :0, '1', :3, :4, 'P', :5, 1, 1, 0, :6, :6, :7)"),
                   VarArrayOf({nfcod, empresa, cliente, opnf, QString::fromLatin1(status), rca,
                               Variant(emissao), total}));
        int seq = 0;
        for (const auto &i : itens)
            ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, "
                                      "nfiqtde, nfivlunit, nfivl, nficadhorario) values (:0, :1, "
                                      ":2, :2 * 10 + 1, 1, :3, :3, :4)"),
                       VarArrayOf({nfcod, ++seq, i.first, i.second, Variant(emissao)}));
    }

    void SetUp() override
    {
        MetaTest::SetUp();
        const auto em = [](int a, int m, int d, int h = 10) {
            return QDateTime(QDate(a, m, d), QTime(h, 0));
        };
        const int v = Fx::Vendedor, c = Fx::Cliente, op = Fx::Operacao;
        Nota(901, 1, c, v, op, em(2026, 1, 1, 8), "FT", {{100, 100}});
        Nota(902, 1, c, v, op, em(2026, 1, 28, 23), "FT", {{101, 50}, {102, 30}});
        Nota(903, 1, c, v, op, em(2026, 1, 29, 9), "FT", {{100, 1000}});
        Nota(904, 1, c, v, op, em(2026, 1, 10), "EX", {{100, 500}});
        Nota(905, 2, c, v, op, em(2026, 1, 15), "FT", {{100, 200}});
        Nota(906, 1, Cliente2, Vendedor2, op, em(2026, 1, 20), "FT", {{102, 70}});
        Nota(907, 1, c, v, Bonificacao, em(2026, 1, 5), "FT", {{100, 10}});
        Nota(908, 1, c, v, op, em(2025, 11, 1, 0), "FT", {{100, 300}});
        Nota(909, 1, c, v, op, em(2025, 10, 31, 23), "FT", {{100, 999}});
        Nota(910, 1, ClienteAgosto, v, op, em(2025, 8, 1, 0), "FT", {{101, 5}});
        Nota(911, 1, ClienteJulho, v, op, em(2025, 7, 31, 23), "FT", {{101, 5}});
        Nota(912, 1, c, v, op, QDateTime(QDate::currentDate(), QTime(0, 1)), "FT", {{100, 40}});
        const QDate ini(2026, 2, 1), fim(2026, 2, 28);
        // Goals covering February and not, of the kinds of the four types and another kind.
        MetaGravada(QStringLiteral("EMPRESA"), QStringLiteral("VENDEDOR"), ini, fim,
                    {{1, v, 1000}});
        MetaGravada(QStringLiteral("VENDEDOR"), QStringLiteral("VENDEDOR"), QDate(2026, 1, 15),
                    QDate(2026, 3, 15), {{0, v, 3000}});
        MetaGravada(QStringLiteral("EMPRESA"), QStringLiteral("VENDEDOR"), QDate(2026, 2, 2), fim,
                    {{1, v, 99999}});
        MetaGravada(QStringLiteral("VENDEDOR"), QStringLiteral("DISTRIBUICAO"), ini, fim,
                    {{v, DistriA, 400}});
        MetaGravada(QStringLiteral("VENDEDOR"), QStringLiteral("CATEGORIA"), ini, fim,
                    {{v, v, 77777}});
    }

    static QList<double> Indicadores(const TIndicadoresMeta &ind, int *linhas)
    {
        TQuery q(&dbvux());
        ind.Prepara(q);
        q.Open();
        *linhas = q.RecordCount();
        QList<double> valores;
        if (!q.IsEmpty())
            for (int i = 0; i < q.FieldCount(); ++i)
                valores << q.Fields(i).AsFloat();
        return valores;
    }
};

} // namespace

TEST_F(IndicadoresMetaTest, IndicadoresDoItem)
{
    const struct
    {
        const char *nome;
        int tipo, rca, distri, cat;
        // fat_vl_atual, fat_vl, vl_meta, cob_meta, qt_cli, qt_cli_pos, qt_pro, qt_pro_pos,
        // tk_med, med_trim
        QList<double> esperado;
    } casos[] = {
        // 901 + 902 + the bonus 907; 903 (29th), 904 (cancelled), 905 (company 2) out. The
        // goals of 1000 and 3000 cover February (99999 starts on the 2nd; 77777 is a category
        // goal). Clients 20 and 22 (1 August), not 23 (31 July). Quarter: 901, 902, 903, 908.
        {"Empresa / RCA", 0, 10, 0, 0, {40, 190, 2000, 9.5, 2, 1, 3, 3, 95, 493.33}},
        // Every company: 905 too; only the goal of every company (group 0).
        {"RCA", 3, 10, 0, 0, {40, 390, 3000, 13, 2, 1, 3, 3, 130, 560}},
        // Distribution A: products 100 and 101 (102's share of 902 is out).
        {"RCA / Distribuição", 1, 10, DistriA, 0, {40, 160, 400, 40, 2, 1, 2, 2, 80, 483.33}},
        // No goal of category B: goal value and coverage 0.
        {"RCA / Categoria", 2, Vendedor2, 0, CategoriaB, {0, 70, 0, 0, 1, 1, 1, 1, 70, 23.33}},
        // No sales: no row.
        {"sem vendas", 0, VendedorInativo, 0, 0, {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        TIndicadoresMeta ind;
        ind.Tipo = c.tipo;
        ind.Representante = c.rca;
        ind.Distribuicao = c.distri;
        ind.Categoria = c.cat;
        ind.Empresa = Fx::Empresa;
        ind.TipoItem = TipoItemMetaParaTexto(TiposMetaAtac()[c.tipo].Item);
        ind.Inicio = QDate(2026, 2, 1);
        ind.Fim = QDate(2026, 2, 28);
        int linhas = 0;
        const QList<double> valores = Indicadores(ind, &linhas);
        EXPECT_EQ(linhas, c.esperado.isEmpty() ? 0 : 1);
        ASSERT_EQ(valores.size(), c.esperado.size());
        for (int i = 0; i < valores.size(); ++i)
            EXPECT_NEAR(valores[i], c.esperado[i], 1e-9) << i;
        // Every code and date travels bound: the statement names none of them.
        const QString sql = ind.SQL();
        EXPECT_FALSE(sql.contains(QStringLiteral("2026"))) << sql.toStdString();
        EXPECT_FALSE(sql.contains(QStringLiteral(" = 10"))) << sql.toStdString();
    }
}

// The screen shows the selected item's indicators and follows the item row.
TEST_F(IndicadoresMetaTest, FaixaDeIndicadoresDaTela)
{
    const int codigo = MetaGravada(QStringLiteral("VENDEDOR"), QStringLiteral("VENDEDOR"),
                                   QDate(2026, 2, 1), QDate(2026, 2, 28), {});
    TFormMetaAtac &f = AbreTelaAtiva(QStringLiteral("formmetaatac"), FormMetaAtac);
    f.AbreMeta(codigo);
    ASSERT_TRUE(f.LocalizarItem(0, Fx::Vendedor));
    ASSERT_TRUE(f.QRel->Active());
    EXPECT_DOUBLE_EQ(f.QRel->FieldByName(QStringLiteral("fat_vl")).AsFloat(), 390);
    EXPECT_DOUBLE_EQ(f.QRel->FieldByName(QStringLiteral("med_trim")).AsFloat(), 560);
    ASSERT_TRUE(f.LocalizarItem(0, Vendedor2));
    EXPECT_DOUBLE_EQ(f.QRel->FieldByName(QStringLiteral("fat_vl")).AsFloat(), 70);
    GuardaImagemTela(f, QStringLiteral("FormMetaAtac"));
    delete FormMetaAtac.data();
}
