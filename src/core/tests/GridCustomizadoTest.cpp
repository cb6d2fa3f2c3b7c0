// The marking grid: the mark column with its totals, the title click over every row, the
// title search, one value for every row, and the cell painter.
#include "core/grids/GridCustomizado.h"
#include "core/data/Sessao.h"
#include "core/tests/FormsTestSupport.h"
#include "core/tests/ImpressaoTestSupport.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TMemTable.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"

#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A form with a marking grid over a four-row memory table, built afresh by each test. The grid
// columns follow the order of the fields: 0 is check, 1 is prodes and 2 is valor, and the tests
// address them by these indexes. No row sets check, so all marks start empty.
class TFormMarcas : public TForm
{
public:
    TFormMarcas()
    {
        setObjectName(QStringLiteral("FormMarcas"));
        resize(400, 300);
        auto *layout = new QVBoxLayout(this);
        Grid = new TDBGrid(this);
        Grid->setObjectName(QStringLiteral("Grid"));
        layout->addWidget(Grid);
        Dados.AddField(QStringLiteral("check"), ftFixedChar, 1);
        Dados.AddField(QStringLiteral("prodes"), ftString, 20)
            .SetDisplayLabel(QStringLiteral("Produto"));
        Dados.AddField(QStringLiteral("valor"), ftFloat).SetEditFormat(QStringLiteral("#,##0.00"));
        Dados.Open();
        const QList<std::pair<QString, double>> linhas = {
            {"Arroz", 10}, {"Bebida Láctea", 2.5}, {"Café", 7}, {"Biscoito", 0.5}};
        for (const auto &[nome, valor] : linhas) {
            Dados.Append();
            Dados.FieldByName(QStringLiteral("prodes")).SetAsString(nome);
            Dados.FieldByName(QStringLiteral("valor")).SetAsFloat(valor);
            Dados.Post();
        }
        Fonte.SetDataSet(&Dados);
        Grid->SetDataSource(&Fonte);
        Grid->SetOptions(Grid->Options() | dgEditing);

        // The marking column is taken from the grid by index, so this comes after the data source
        // is set and the grid has its columns.
        Marcas = TGridCustomizado::Create(Grid);
        Marcas->DefinirColunaMarcacao(Grid->Columns()[0]);
        // The two totals differ in kind: the tests expect valor to be summed over the marked rows
        // and check to give their number. Marking Arroz and Café would give 17 and 2.
        Marcas->AdicionarTotal(Dados.FieldByName(QStringLiteral("valor")), 0);
        Marcas->AdicionarTotal(Dados.FieldByName(QStringLiteral("check")), 1);
        Marcas->OnTotaisAlterados = [this](const TCatalogoCampo &catalogo) {
            Total = catalogo.Total(QStringLiteral("valor"));
            Marcados = catalogo.Total(QStringLiteral("check"));
        };
        // Appending left the cursor on the last row. Tests that move with MoveBy straight away
        // count from Arroz.
        Dados.First();
    }

    // Reads the mark of every row in table order. The walk moves the cursor, so the bookmark puts
    // it back and tests can call this between steps without changing the row that the next action
    // works on.
    QStringList MarcasLinhas()
    {
        QStringList marcas;
        const TBookmark posicao = Dados.Bookmark();
        for (Dados.First(); !Dados.Eof(); Dados.Next())
            marcas << Dados.FieldByName(QStringLiteral("check")).AsString();
        Dados.GotoBookmark(posicao);
        return marcas;
    }

    TDBGrid *Grid;
    // Declared before Fonte, so the data source that points to it is destroyed first.
    TMemTable Dados;
    TDataSource Fonte;
    TGridCustomizado *Marcas;
    // Totals start at -1, a value the sums here cannot give, so a callback that never fired is not
    // mistaken for a total of zero.
    double Total = -1;
    double Marcados = -1;
};

class GridCustomizadoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReiniciaSessao();
        Sessao.Login = QStringLiteral("maria");
    }
    void TearDown() override { ReiniciaSessao(); }

    TDialogosTeste dialogos;
};

TEST_F(GridCustomizadoTest, ColunaDeMarcacaoComTotaisDasLinhasMarcadas)
{
    TFormMarcas f;
    EXPECT_TRUE(f.Marcas->Marcando());
    EXPECT_EQ(f.Grid->Columns()[0]->Title().Caption(), QString());

    // Double click and space on the first column tick the current row; again, untick it.
    f.Dados.First();
    f.Dados.Next();
    f.Grid->DblClick();
    EXPECT_EQ(f.MarcasLinhas(), QStringList({"", "X", "", ""}));
    EXPECT_DOUBLE_EQ(f.Total, 2.5);
    EXPECT_DOUBLE_EQ(f.Marcados, 1);

    f.Dados.Last();
    // The space key marks only while the marking column is the selected one.
    f.Grid->SetSelectedIndex(0);
    QChar espaco(u' ');
    f.Grid->KeyPress(espaco);
    EXPECT_EQ(f.MarcasLinhas(), QStringList({"", "X", "", "X"}));
    EXPECT_DOUBLE_EQ(f.Total, 3);
    EXPECT_DOUBLE_EQ(f.Marcados, 2);

    // Works on the current row, still Biscoito, and takes its 0.5 off again: 3 becomes 2.5.
    f.Marcas->InverterMarcacao();
    EXPECT_EQ(f.MarcasLinhas(), QStringList({"", "X", "", ""}));
    EXPECT_DOUBLE_EQ(f.Total, 2.5);
    EXPECT_DOUBLE_EQ(f.Marcados, 1);

    // A space on another column is not a mark.
    f.Grid->SetSelectedIndex(1);
    f.Marcas->GridKeyPress(f.Grid, espaco);
    EXPECT_EQ(f.MarcasLinhas(), QStringList({"", "X", "", ""}));

    // A read-only marking field is never ticked.
    f.Dados.FieldByName(QStringLiteral("check")).SetReadOnly(true);
    f.Marcas->InverterMarcacao();
    f.Grid->DblClick();
    EXPECT_EQ(f.MarcasLinhas(), QStringList({"", "X", "", ""}));
}

TEST_F(GridCustomizadoTest, TituloDaMarcacaoMarcaEDesmarcaTodas)
{
    TFormMarcas f;
    f.Dados.First();
    f.Dados.MoveBy(2);
    // Remembers the row, Café, because marking all has to visit every row and must come back to
    // where the user was.
    const int posicao = f.Dados.RecNo();
    TColumn *coluna = f.Grid->Columns()[0];

    f.Marcas->GridTitleClick(coluna);
    EXPECT_EQ(coluna->Title().Caption(), QStringLiteral("X"));
    EXPECT_EQ(f.MarcasLinhas(), QStringList({"X", "X", "X", "X"}));
    EXPECT_DOUBLE_EQ(f.Total, 20);
    EXPECT_DOUBLE_EQ(f.Marcados, 4);
    EXPECT_EQ(f.Dados.RecNo(), posicao);

    // The caption shows which way the next click goes: with "X" in the title this one clears every
    // row. Cleared rows then hold a space, not the empty text they started with.
    f.Marcas->GridTitleClick(coluna);
    EXPECT_EQ(coluna->Title().Caption(), QStringLiteral(" "));
    EXPECT_EQ(f.MarcasLinhas(), QStringList({" ", " ", " ", " "}));
    EXPECT_DOUBLE_EQ(f.Total, 0);
    EXPECT_DOUBLE_EQ(f.Marcados, 0);
    EXPECT_EQ(f.Dados.RecNo(), posicao);

    // The cursor is still on Café, so marking that single row gives 7.
    f.Marcas->InverterMarcacao();
    EXPECT_DOUBLE_EQ(f.Total, 7);
    f.Marcas->ZerarTotais();
    EXPECT_DOUBLE_EQ(f.Total, 0);
}

TEST_F(GridCustomizadoTest, TituloDeOutraColunaBuscaPeloInicioSemCaixa)
{
    TFormMarcas f;
    TColumn *produto = f.Grid->Columns()[1];

    // "bi" skips Bebida Láctea and finds Biscoito, which shows that the match is on the start of
    // the text and ignores case.
    dialogos.AnswerInput(QStringLiteral("bi"));
    f.Grid->OnTitleClick(produto);
    EXPECT_EQ(f.Dados.FieldByName(QStringLiteral("prodes")).AsString(), QStringLiteral("Biscoito"));
    ASSERT_FALSE(dialogos.Records().isEmpty());
    EXPECT_EQ(dialogos.Records().last().Caption, QStringLiteral("Busca"));
    EXPECT_EQ(dialogos.Records().last().Text, QStringLiteral("Informe (o/a) Produto."));

    // A failed search uses up two scripted steps, the input and then the message, and leaves the
    // cursor on the row found before.
    dialogos.AnswerInput(QStringLiteral("feijão"));
    dialogos.Mensagem(QStringLiteral("Registro não encontrado."));
    f.Grid->OnTitleClick(produto);
    EXPECT_EQ(f.Dados.FieldByName(QStringLiteral("prodes")).AsString(), QStringLiteral("Biscoito"));

    // Cancelled: nothing moves, nothing is said.
    dialogos.CancelInput();
    f.Grid->OnTitleClick(produto);
    EXPECT_EQ(dialogos.PendingAnswers(), 0);
}

// The screen's hooks: the rows the title click may mark, what marking fills on each row (one
// or all), the totals counted again after marked values change, and the search's own texts.
TEST_F(GridCustomizadoTest, LinhasMarcaveisPreenchimentoERecontagem)
{
    TFormMarcas f;
    // Sal gets no valor, so it fails the condition below just as Biscoito does with 0.5. The three
    // other rows pass: 10 + 2.5 + 7 = 19.5.
    f.Dados.Append();
    f.Dados.FieldByName(QStringLiteral("prodes")).SetAsString(QStringLiteral("Sal"));
    f.Dados.Post();
    QStringList preenchidos;
    f.Marcas->PodeMarcar = [](TDataSet &d) {
        return d.FieldByName(QStringLiteral("valor")).AsFloat() > 1;
    };
    f.Marcas->AoMarcar = [&preenchidos](TDataSet &d, bool marcado) {
        preenchidos << d.FieldByName(QStringLiteral("prodes")).AsString() + (marcado ? "+" : "-");
    };
    f.Marcas->GridTitleClick(f.Grid->Columns()[0]);
    EXPECT_EQ(f.MarcasLinhas(), QStringList({"X", "X", "X", " ", " "}));
    EXPECT_DOUBLE_EQ(f.Total, 19.5);
    EXPECT_DOUBLE_EQ(f.Marcados, 3);
    // The hook ran for all five rows, including the two that may not be marked, which were
    // reported with false. That is why the last entry is "Sal-".
    EXPECT_EQ(preenchidos.size(), 5);
    EXPECT_EQ(preenchidos.last(), QStringLiteral("Sal-"));

    f.Dados.First();
    f.Marcas->InverterMarcacao();
    EXPECT_EQ(preenchidos.last(), QStringLiteral("Arroz-"));
    // Moves to Bebida Láctea, which is marked, and changes its valor from 2.5 to 4. Posting does
    // not touch the total, which stays at 19.5 - 10 = 9.5 until RecalcularTotais reads the marked
    // rows again: 4 + 7 = 11. The recount also leaves the cursor on the edited row.
    f.Dados.Next();
    f.Dados.Edit();
    f.Dados.FieldByName(QStringLiteral("valor")).SetAsFloat(4);
    f.Dados.Post();
    EXPECT_DOUBLE_EQ(f.Total, 9.5);
    f.Marcas->RecalcularTotais();
    EXPECT_DOUBLE_EQ(f.Total, 11);
    EXPECT_DOUBLE_EQ(f.Marcados, 2);
    EXPECT_EQ(f.Dados.FieldByName(QStringLiteral("prodes")).AsString(),
              QStringLiteral("Bebida Láctea"));

    f.Marcas->DefinirBusca(QStringLiteral("Busca de Documentos"),
                           QStringLiteral("Documento não encontrado."));
    dialogos.AnswerInput(QStringLiteral("feijão"));
    dialogos.Mensagem(QStringLiteral("Documento não encontrado."));
    f.Grid->OnTitleClick(f.Grid->Columns()[1]);
    // The last record is the "not found" message, so the search prompt is the one before it.
    EXPECT_EQ(dialogos.Records().at(dialogos.Records().size() - 2).Caption,
              QStringLiteral("Busca de Documentos"));
}

TEST_F(GridCustomizadoTest, MesmoValorEmTodasAsLinhas)
{
    TFormMarcas f;
    f.Dados.MoveBy(1);
    const int posicao = f.Dados.RecNo();
    // The selected column decides which field is filled, here valor. It has no display label, so
    // the prompt shows the field name.
    f.Grid->SetSelectedIndex(2);
    // The decimal comma must be understood: "3,5" has to arrive as 3.5 in each row.
    dialogos.AnswerInput(QStringLiteral("3,5"));
    f.Marcas->AtribuirMesmoValor();
    EXPECT_EQ(dialogos.Records().last().Caption, QStringLiteral("Mesmo valor"));
    EXPECT_EQ(dialogos.Records().last().Text, QStringLiteral("Atribuir para valor o Valor: "));
    for (f.Dados.First(); !f.Dados.Eof(); f.Dados.Next())
        EXPECT_DOUBLE_EQ(f.Dados.FieldByName(QStringLiteral("valor")).AsFloat(), 3.5);
    f.Dados.First();
    // The loop ran to the end of the table. RecNo is taken as counting from 1, so row 2 is one
    // step from the first.
    f.Dados.MoveBy(posicao - 1);

    // A read-only column asks nothing.
    f.Grid->Columns()[2]->SetReadOnly(true);
    f.Marcas->AtribuirMesmoValor();
    EXPECT_EQ(dialogos.PendingAnswers(), 0);
}

// Cells painted in the given colour: numbers at the right edge, texts at the left.
TEST_F(GridCustomizadoTest, DesenhaCelulaNaCorDada)
{
    TFormMarcas f;
    f.Grid->OnDrawColumnCell = [&f](QObject *, const QRect &rect, int, TColumn *coluna,
                                    TGridDrawState estado) {
        DesenhaCelulaGrid(f.Grid, clRed, rect, &f, estado, coluna);
    };
    // Fixed widths of 150 make the pixel limits at the end of the test meaningful.
    f.Grid->Columns()[1]->SetWidth(150);
    f.Grid->Columns()[2]->SetWidth(150);
    f.Show();
    // Grabs the viewport, not the whole form, so that the cell rectangles can be used directly as
    // image coordinates.
    QImage imagem = f.Grid->viewport()->grab().toImage();
    SalvaImagem(f, QStringLiteral("grid-customizado.png"));

    // Red pixels of a second-row cell (not the selected one): where the text sits, from the
    // cell's left edge.
    const auto vermelhos = [&](int coluna) {
        const QRect cel = f.Grid->CellRect(1, coluna);
        int menor = -1, maior = -1;
        for (int y = cel.top(); y <= cel.bottom(); ++y)
            for (int x = cel.left(); x <= cel.right(); ++x) {
                const QColor c = imagem.pixelColor(x, y);
                // Accepts shades near red, since smoothed glyph edges are not pure red, and leaves
                // out the background and faint edge pixels.
                if (c.red() > 150 && c.green() < 90 && c.blue() < 90) {
                    // -1 stands for no red pixel yet. If nothing was painted it remains, and the
                    // lower limits below fail.
                    menor = menor < 0 ? x - cel.left() : std::min(menor, x - cel.left());
                    maior = std::max(maior, x - cel.left());
                }
            }
        return std::pair(menor, maior);
    };
    const auto [textoIni, textoFim] = vermelhos(1); // "Bebida Láctea"
    EXPECT_GE(textoIni, 1);
    EXPECT_LE(textoIni, 5);
    // Text that starts within 5 pixels and ends before 110 of 150 can only be aligned to the left.
    EXPECT_LT(textoFim, 110);
    const auto [numeroIni, numeroFim] = vermelhos(2); // "2,50"
    EXPECT_GT(numeroIni, 100);
    // The number starts past 100 and must come within about 6 pixels of the right edge.
    EXPECT_GE(numeroFim, 150 - 6);
}

} // namespace
