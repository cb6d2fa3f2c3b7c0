// The price quotation as a user runs it: opened by its form key, filters typed, "Selecionar"
// clicked, the grid's rows and titles read as shown.
#include "reports/FormConsultaPreco.h"
#include "core/data/Conexao.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ToolBar.h"
#include "reports/tests/GradeTestSupport.h"
#include "reports/tests/RelatoriosTestSupport.h"

#include <QRegularExpression>

namespace {

constexpr int ProCaixa = 7601;    // 12 units, 5 % over the unit price, cost 20
constexpr int ProSemDiv = 7602;   // divisor 0, no cost, no stock
constexpr int ProNegativo = 7603; // stock below zero
constexpr int ProSemPreco = 7604; // no price in the book
constexpr int FornCotacao = 7650;

class FormConsultaPrecoTest : public RelatoriosTest
{
protected:
    static void SetUpTestSuite()
    {
        RelatoriosTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from pro where procod = 7601")))
            return;
        const char *const linhas[] = {
            // Only the quotation's main plans: column 1 factor 0, 2 NULL, 3 1.05 at 30 days;
            // column 8 has no main plan.
            "update plpg set plpgtipo = 'D' where plpgtipo = 'P'",
            "insert into plpg (plpgcod, plpgdes, plpgcol, plpgtipo, plpgpzmedio, plpgpercfin) "
            "values (7661, 'A VISTA', 1, 'P', 0, 0), (7662, 'SEM FATOR', 2, 'P', 7, null), "
            "(7663, '30 DIAS', 3, 'P', 30, 1.05), (7668, 'DERIVADO', 8, 'D', 60, 2)",
            "insert into par (parcod, pardes) values (7650, 'FORNECEDOR COTACAO')",
            "insert into forn (forparcod) values (7650)",
            "insert into pro (procod, prodes, proref) values (7601, 'CAIXA COTACAO', 'CX1'), "
            "(7602, 'SEM DIVISOR', 'SD1'), (7603, 'NEGATIVO', 'NG1'), (7604, 'SEM PRECO', 'SP1')",
            "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit, "
            "uvepercdifpreco, uvedispven) values (7601, 7601, 'P', 'CAIXA 12', 'CX', 12, 12, 5, "
            "'S'), (7605, 7601, 'A', 'UNIDADE', 'UN', 1, 1, 0, 'S'), (7602, 7602, 'P', 'PECA', "
            "'PC', 1, 0, null, 'S'), (7603, 7603, 'P', 'FARDO', 'FD', 1, 1, 0, 'S'), (7604, 7604, "
            "'P', 'LATA', 'LT', 1, 1, 0, 'S')",
            "insert into est (estempparcod, estprocod, estqtde, estcustocompra) values (7100, "
            "7601, "
            "10, 20), (7100, 7602, 0, 0), (7100, 7603, -2, null), (7100, 7604, 5, 1)",
            "insert into preco (precolpcod, precoprocod, precovlvendaatual) values (7171, 7601, "
            "2), (7171, 7602, 3), (7171, 7603, 4)",
            "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) values (7100, 7650, "
            "7602, 'P')",
        };
        for (const char *l : linhas)
            ExecutaSQL(QString::fromUtf8(l));
    }
    void SetUp() override
    {
        RelatoriosTest::SetUp();
        LimpaRegistroTelas();
        RegistrarTelasRelatorios();
        AberturaTela(QStringLiteral("formconsultapreco"))();
        tela = FormConsultaPreco;
        ASSERT_TRUE(tela);
    }
    void TearDown() override
    {
        delete tela.data();
        RelatoriosTest::TearDown();
    }

    // The rows shown: the product, then each column's text as the grid paints it.
    QStringList Linhas(const QStringList &campos) const
    {
        return LinhasDaConsulta(tela->QContacao, campos);
    }

    QPointer<TFormConsultaPreco> tela;
};

TEST_F(FormConsultaPrecoTest, PrecosDasColunasDoPlano)
{
    EXPECT_EQ(tela->Caption(), QStringLiteral("Cotação de Preço"));
    tela->EditLP->SetText(QStringLiteral("7171"));
    tela->bbSel->Click();
    // Base price 2.00 × 12 × 1.05 = 25.2; per unit 2.1; mark-up over 20 is 26 %. Columns 1
    // (factor 0) and 2 (NULL) keep the base price, 3 multiplies by 1.05; column 8 has no main
    // plan: no price. A divisor 0 leaves the unit price empty; no cost gives mark-up 0.
    EXPECT_EQ(
        Linhas({"procod", "preco", "precounit", "markup", "preco1", "preco2", "preco3", "preco8"}),
        (QStringList{"7601|25,20|2,10|26|25,20|25,20|26,46|", "7602|3,00||0|3,00|3,00|3,15|",
                     "7603|4,00|4,00|0|4,00|4,00|4,20|"}));
    TDBGridColumns &colunas = tela->DBGridPrecos->Columns();
    QStringList titulos;
    for (int i = 0; i < colunas.Count(); ++i)
        titulos << colunas[i]->Title().Caption();
    EXPECT_EQ(titulos,
              (QStringList{"Produto", "Descrição", "Embalagem", "Mult.", "Preço Base", "Preço Unit",
                           "C1 - 00", "C2 - 07", "C3 - 30", "", "", "", "", ""}));
    SalvaImagem(*tela, QStringLiteral("FormConsultaPreco.png"));
}

TEST_F(FormConsultaPrecoTest, FiltrosDaCotacao)
{
    struct Caso
    {
        const char *Nome;
        std::function<void(TFormConsultaPreco *)> Faz;
        QStringList Produtos;
    };
    const QList<Caso> casos{
        {"sem estoque", [](auto *t) { t->cbEstoque->SetItemIndex(2); }, {"7602", "7603"}},
        {"com estoque", [](auto *t) { t->cbEstoque->SetItemIndex(1); }, {"7601"}},
        {"fornecedor", [](auto *t) { t->EditFornCod->SetText(QStringLiteral("7650")); }, {"7602"}},
        {"produto", [](auto *t) { t->EditProCod->SetText(QStringLiteral(" 7603 ")); }, {"7603"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nome);
        tela->EditLP->SetText(QStringLiteral("7171"));
        tela->cbEstoque->SetItemIndex(0);
        tela->EditFornCod->Clear();
        tela->EditProCod->Clear();
        c.Faz(tela);
        EXPECT_TRUE(tela->Selecionar());
        EXPECT_EQ(Linhas({"procod"}), c.Produtos);
    }
}

TEST_F(FormConsultaPrecoTest, EntradasRecusadasMantemResultado)
{
    tela->EditLP->SetText(QStringLiteral("7171"));
    ASSERT_TRUE(tela->Selecionar());
    const QStringList antes = Linhas({"procod"});
    ASSERT_EQ(antes.size(), 3);

    tela->EditLP->Clear();
    EsperaMensagem(QStringLiteral("Selecione o livro de preço"));
    EXPECT_FALSE(tela->Selecionar());
    EXPECT_EQ(Linhas({"procod"}), antes);

    // A code that is not a whole number is refused before anything runs.
    tela->EditLP->SetText(QStringLiteral("7171"));
    tela->EditFornCod->SetText(QStringLiteral("1,5"));
    EsperaMensagem(QStringLiteral("Código inválido: 1,5"));
    EXPECT_FALSE(tela->Selecionar());
    EXPECT_EQ(Linhas({"procod"}), antes);

    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("/Consulta de Preço \\d\\d-\\d\\d-\\d{4} \\d{6}$"))
            .match(tela->NomeExportacao())
            .hasMatch())
        << tela->NomeExportacao().toStdString();
}

} // namespace
