#include "platform/ui/DBChart.h"
#include "UiTestHelpers.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TMemTable.h"

#include <QVBoxLayout>

namespace {

constexpr TColor CorA = RGB(200, 0, 0);
constexpr TColor CorB = RGB(0, 0, 200);

// A form with a chart of two series (a, b) over a table of rows (a, b, nome).
class DBChartTest : public UiTest
{
protected:
    TForm form;
    TMemTable tabela;
    TDataSource fonte;
    TDBChart *chart = nullptr;

    void SetUp() override
    {
        UiTest::SetUp();
        tabela.AddField(QStringLiteral("a"), ftFloat);
        tabela.AddField(QStringLiteral("b"), ftFloat);
        tabela.AddField(QStringLiteral("nome"), ftString, 20);
        fonte.SetDataSet(&tabela);
        auto *l = new QVBoxLayout(&form);
        chart = new TDBChart(&form);
        chart->SetName(QStringLiteral("DBChart1"));
        chart->SetDataSource(&fonte);
        chart->AddBarSeries(QStringLiteral("Série A"), QStringLiteral("a"), CorA);
        chart->AddBarSeries(QStringLiteral("Série B"), QStringLiteral("b"), CorB);
        chart->SetLabelField(QStringLiteral("nome"));
        l->addWidget(chart);
        form.resize(400, 300);
    }

    void Linha(double a, double b, const QString &nome)
    {
        tabela.Append();
        tabela.FieldByName(QStringLiteral("a")).SetValue(Variant(a));
        tabela.FieldByName(QStringLiteral("b")).SetValue(Variant(b));
        tabela.FieldByName(QStringLiteral("nome")).SetValue(Variant(nome));
        tabela.Post();
    }

    QImage Imagem()
    {
        form.Show();
        return chart->grab().toImage();
    }

    // The pixels of `cor` in the column x: first and last row (-1 when none).
    static std::pair<int, int> Faixa(const QImage &img, int x, TColor cor)
    {
        const QRgb alvo = ColorToQColor(cor).rgb();
        int primeiro = -1, ultimo = -1;
        for (int y = 0; y < img.height(); ++y)
            if (img.pixel(x, y) == alvo) {
                if (primeiro < 0)
                    primeiro = y;
                ultimo = y;
            }
        return {primeiro, ultimo};
    }

    // The middle column of the bar of `serie` in row `linha`.
    int Coluna(int serie, int linha)
    {
        for (const TDBChart::TBar &b : chart->Bars(chart->size()))
            if (b.Series == serie && b.Row == linha)
                return int(b.Rect.center().x());
        ADD_FAILURE() << "no bar " << serie << "/" << linha;
        return 0;
    }
};

TEST_F(DBChartTest, SideBySideBarsAreAsTallAsTheirValuesAndANegativeOneHangsBelowTheAxis)
{
    tabela.Open();
    Linha(30, 60, QStringLiteral("X"));
    Linha(-30, 15, QStringLiteral("Y"));
    const QImage img = Imagem();
    const auto a1 = Faixa(img, Coluna(0, 0), CorA);
    const auto b1 = Faixa(img, Coluna(1, 0), CorB);
    const auto a2 = Faixa(img, Coluna(0, 1), CorA);
    const auto b2 = Faixa(img, Coluna(1, 1), CorB);
    ASSERT_GE(a1.first, 0);
    ASSERT_GE(b1.first, 0);
    ASSERT_GE(a2.first, 0);
    // Positive bars stand on one zero line; the negative bar starts there and goes down.
    EXPECT_NEAR(a1.second, b1.second, 1);
    EXPECT_NEAR(a2.first, a1.second, 2);
    const int alturaA = a1.second - a1.first + 1;
    const int alturaB = b1.second - b1.first + 1;
    EXPECT_NEAR(alturaB, 2 * alturaA, 2);
    EXPECT_NEAR(a2.second - a2.first + 1, alturaA, 2); // |−30| as tall as 30
    EXPECT_NEAR(b2.second - b2.first + 1, alturaA / 2.0, 2);
    EXPECT_EQ(chart->Labels(), (QStringList{QStringLiteral("X"), QStringLiteral("Y")}));
}

TEST_F(DBChartTest, StackedBarsPutTheFirstSeriesAtTheAxisAndFollowTheRow)
{
    chart->SetMultiBar(mbStacked);
    tabela.Open();
    Linha(20, 40, QStringLiteral("X"));
    QImage img = Imagem();
    const int x = Coluna(0, 0);
    EXPECT_EQ(x, Coluna(1, 0));
    auto a = Faixa(img, x, CorA);
    auto b = Faixa(img, x, CorB);
    ASSERT_GE(a.first, 0);
    ASSERT_GE(b.first, 0);
    EXPECT_LT(b.second, a.first + 2); // B sits on top of A
    EXPECT_NEAR(b.second - b.first + 1, 2 * (a.second - a.first + 1), 2);

    // A changed value redraws: A grows to the stack's whole height, B shrinks to nothing.
    tabela.Edit();
    tabela.FieldByName(QStringLiteral("a")).SetValue(Variant(60.0));
    tabela.FieldByName(QStringLiteral("b")).SetValue(Variant(0.0));
    tabela.Post();
    img = chart->grab().toImage();
    const auto pilha = Faixa(img, x, CorA);
    EXPECT_EQ(Faixa(img, x, CorB).first, -1);
    EXPECT_NEAR(pilha.second - pilha.first, a.second - b.first, 2);
}

// One colour per bar: each row's bar of the series takes the palette's colour of its row (red,
// green …), not the series' own colour; the other series keeps its colour.
TEST_F(DBChartTest, ColorEachPointPaintsEveryRowInItsOwnColour)
{
    chart->Series(0).ColorEachPoint = true;
    tabela.Open();
    Linha(30, 10, QStringLiteral("X"));
    Linha(20, 10, QStringLiteral("Y"));
    const QImage img = Imagem();
    EXPECT_EQ(chart->BarColor(0, 0), clRed);
    EXPECT_EQ(chart->BarColor(0, 1), clGreen);
    EXPECT_EQ(chart->BarColor(1, 1), CorB);
    EXPECT_GE(Faixa(img, Coluna(0, 0), clRed).first, 0);
    EXPECT_GE(Faixa(img, Coluna(0, 1), clGreen).first, 0);
    EXPECT_EQ(Faixa(img, Coluna(0, 1), clRed).first, -1);
    EXPECT_GE(Faixa(img, Coluna(1, 1), CorB).first, 0);
}

TEST_F(DBChartTest, AClosedDatasetDrawsAnEmptyFrame)
{
    const QImage img = Imagem();
    EXPECT_TRUE(chart->Bars(chart->size()).isEmpty());
    const QRgb a = ColorToQColor(CorA).rgb();
    const QRgb b = ColorToQColor(CorB).rgb();
    int barras = 0;
    // Only the legend's two samples carry the series' colours.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width() * 2 / 3; ++x)
            barras += img.pixel(x, y) == a || img.pixel(x, y) == b;
    EXPECT_EQ(barras, 0);
}

} // namespace

namespace {

// A form with a pie over a table of rows (valor, nome): the slices' shares, their colours from
// the series' colour function and the legend of labels.
class DBChartPizzaTest : public UiTest
{
protected:
    TForm form;
    TMemTable tabela;
    TDataSource fonte;
    TDBChart *chart = nullptr;

    void SetUp() override
    {
        UiTest::SetUp();
        tabela.AddField(QStringLiteral("valor"), ftFloat);
        tabela.AddField(QStringLiteral("nome"), ftString, 20);
        fonte.SetDataSet(&tabela);
        auto *l = new QVBoxLayout(&form);
        chart = new TDBChart(&form);
        chart->SetDataSource(&fonte);
        chart->SetTitle(QStringLiteral("Pizza"));
        chart
            ->SetPieSeries(QStringLiteral("Valores"), QStringLiteral("valor"),
                           QStringLiteral("nome"))
            .SliceColor = [](int row, double v) {
            return v < 0 ? clRed : row ? clBlue : clLime;
        };
        l->addWidget(chart);
        form.resize(400, 300);
    }

    void Linha(double v, const QString &nome)
    {
        tabela.Append();
        tabela.FieldByName(QStringLiteral("valor")).SetValue(Variant(v));
        tabela.FieldByName(QStringLiteral("nome")).SetValue(Variant(nome));
        tabela.Post();
    }

    // How many pixels of `cor` the chart draws left of its legend.
    int Pixels(const QImage &img, TColor cor, int ate)
    {
        const QRgb alvo = ColorToQColor(cor).rgb();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < ate; ++x)
                n += img.pixel(x, y) == alvo;
        return n;
    }
};

} // namespace

TEST_F(DBChartPizzaTest, SlicesShareTheCircleByTheirValuesInTheirOwnColours)
{
    tabela.Open();
    Linha(30, QStringLiteral("A"));
    Linha(60, QStringLiteral("B"));
    Linha(-30, QStringLiteral("C")); // a negative row: its absolute share, in red
    form.Show();
    const QList<TDBChart::TSlice> fatias = chart->Slices(chart->size());
    ASSERT_EQ(fatias.size(), 3);
    EXPECT_NEAR(fatias[0].SpanAngle, -90, 0.01);
    EXPECT_NEAR(fatias[1].SpanAngle, -180, 0.01);
    EXPECT_NEAR(fatias[2].SpanAngle, -90, 0.01);
    EXPECT_NEAR(fatias[1].StartAngle, fatias[0].StartAngle + fatias[0].SpanAngle, 0.01);
    EXPECT_EQ(fatias[0].Color, clLime);
    EXPECT_EQ(fatias[1].Color, clBlue);
    EXPECT_EQ(fatias[2].Color, clRed);
    EXPECT_EQ(fatias[2].Label, QStringLiteral("C"));
    // Drawn: B's slice twice the area of A's and of C's (the legend's samples left aside).
    const QImage img = chart->grab().toImage();
    const int limite = int(fatias[0].Circle.right()) + 1;
    const int a = Pixels(img, clLime, limite), b = Pixels(img, clBlue, limite),
              c = Pixels(img, clRed, limite);
    ASSERT_GT(a, 100);
    EXPECT_NEAR(double(b) / a, 2.0, 0.1);
    EXPECT_NEAR(double(c) / a, 1.0, 0.1);
    // The legend beside the circle carries each slice's colour.
    EXPECT_GT(Pixels(img, clLime, img.width()) - a, 0);

    // Rows changed: the pie follows; all zero draws no slice.
    tabela.First();
    while (!tabela.IsEmpty())
        tabela.Delete();
    Linha(0, QStringLiteral("Z"));
    EXPECT_EQ(chart->Slices(chart->size()).first().SpanAngle, 0);
}
