// The listing window of a registration screen's "Listar" button, on this process's test
// database: columns after the screen's fields, the heading, print and export; and pictures of
// the window and of the printed first page for a person to look at.
#include "core/printing/FormImpr.h"
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/FormExportaArq.h"
#include "core/printing/Listagem.h"
#include "core/system/UtilSistema.h"
#include "core/tests/ImpressaoTestSupport.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Strings.h"
#include "platform/ui/ToolBar.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives 30 rows; n = 1 becomes "Cliente 001" with a date one day after the base date. The column
// data_cadastro has no field in the screen's dataset, so the listing must find a heading for it by
// itself.
const char *const kSqlClientes =
    "select n as parcod, ('Cliente ' || lpad(n::text, 3, '0'))::varchar(60) as pardes, "
    "'S'::char(1) as clibloq, date '2026-03-01' + n as data_cadastro "
    "from generate_series(1, 30) n order by n";

// The screen's dataset: labels and widths of the fields it shows.
struct TelaClientes
{
    // Members are destroyed in reverse order, so the source goes first, while the dataset it
    // points to still exists.
    TMemTable dados;
    TDataSource fonte;
    TelaClientes(int larguraNome)
    {
        // Only the field definitions matter to the listing, whose rows come from the SQL text, so
        // the table gets none. Widths are in characters.
        dados.AddField(QStringLiteral("parcod"), ftInteger)
            .SetDisplayLabel(QStringLiteral("Código"))
            .SetDisplayWidth(6);
        dados.AddField(QStringLiteral("pardes"), ftString, 60)
            .SetDisplayLabel(QStringLiteral("Razão Social"))
            .SetDisplayWidth(larguraNome);
        dados.AddField(QStringLiteral("clibloq"), ftFixedChar, 1)
            .SetDisplayLabel(QStringLiteral("Bloqueado"))
            .SetDisplayWidth(3);
        fonte.SetDataSet(&dados);
    }
};

class FormImprTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        // The order follows the codes: the emp row uses 7301 from par, and that row uses 4106902
        // from mun. The city may already be there, hence its conflict clause.
        for (const char *sql :
             {"insert into mun (muncod, mundes, munufsigla) values (4106902, 'Curitiba', 'PR') "
              "on conflict (muncod) do nothing",
              "insert into par (parcod, pardes, parmuncod) values (7301, 'Atacado Sereno Ltda', "
              "4106902)",
              "insert into emp (empparcod) values (7301)"})
            dbvux().Execute(QString::fromUtf8(sql));
    }

    void SetUp() override
    {
        // The session and the report hook are global, so both are kept before being changed and
        // TearDown puts them back.
        anterior = Sessao;
        DefineEmpresaSessao(7301);
        Sessao.Login = QStringLiteral("maria");
        mostraAnterior = TDMImpressao::MostraRelatorio;
        // Collects printed reports instead of showing them. The lambda uses this fixture, so it
        // must be removed before the fixture is destroyed.
        TDMImpressao::MostraRelatorio = [this](const TReportDocument &documento) {
            impressos << documento;
        };
    }
    void TearDown() override
    {
        TDMImpressao::MostraRelatorio = mostraAnterior;
        Sessao = anterior;
    }

    // Answers the listing window with `acao` (then "Retorna" closes it).
    void AoAbrir(std::function<void(TFormImpr &)> acao)
    {
        // Queues the steps before the listing opens, since its window blocks until closed. The
        // action is copied, but whatever it captures by reference must still exist when the window
        // appears.
        dialogos.AnswerForm(QStringLiteral("TFormImpr"), [acao](TForm &form) {
            auto &f = dynamic_cast<TFormImpr &>(form);
            acao(f);
            // An ASSERT that fails inside the action returns only from the action, so the window
            // is still closed by this click. Returning mrNone adds no answer of its own.
            f.ToolButton3->Click();
            return mrNone;
        });
    }

    TSessao anterior;
    std::function<void(const TReportDocument &)> mostraAnterior;
    QList<TReportDocument> impressos;
    TDialogosTeste dialogos;
};

QStringList Titulos(const TDBGrid &grid)
{
    QStringList t;
    for (int i = 0; i < grid.Columns().Count(); ++i)
        t << grid.Columns()[i]->Title().Caption();
    return t;
}

QList<int> Larguras(const TDBGrid &grid)
{
    QList<int> l;
    for (int i = 0; i < grid.Columns().Count(); ++i)
        l << grid.Columns()[i]->Width();
    return l;
}

TEST_F(FormImprTest, ColunasCabecalhoETituloDaListagem)
{
    // Narrow fields: the last column takes the rest of the grid; a wide one: it keeps its width.
    struct Caso
    {
        int larguraNome;
        bool esticada;
    };
    // With 40 characters the first three columns take 42 + 280 + 21 = 343 pixels and leave room to
    // stretch the last. With 110 they take 42 + 770 + 21 = 833 and the last one is not stretched.
    for (const Caso caso : {Caso{40, true}, Caso{110, false}}) {
        SCOPED_TRACE(caso.larguraNome);
        TelaClientes tela(caso.larguraNome);
        AoAbrir([&](TFormImpr &f) {
            EXPECT_EQ(f.Caption(), QStringLiteral("Visualizar Impressão"));
            EXPECT_EQ(f.TituloListagem, QStringLiteral("Listagem de Clientes"));
            EXPECT_EQ(f.Query1->RecordCount(), 30);
            // The first three titles are the labels of the screen's fields; the fourth is made
            // from the column name, with a capital and a space for the underscore.
            EXPECT_EQ(Titulos(*f.DBGrid1),
                      QStringList({"Código", "Razão Social", "Bloqueado", "Data cadastro"}));
            for (int i = 0; i < f.DBGrid1->Columns().Count(); ++i)
                EXPECT_EQ(f.DBGrid1->Columns()[i]->Alignment(), taLeftJustify);
            const QList<int> larguras = Larguras(*f.DBGrid1);
            ASSERT_EQ(larguras.size(), 4);
            // Each character of display width counts as 7 pixels: 6 gives 42 and 3 gives 21.
            EXPECT_EQ(larguras.mid(0, 3), QList<int>({42, 7 * caso.larguraNome, 21}));
            const int larguraGrid = f.DBGrid1->width();
            EXPECT_GT(larguraGrid, 600); // the window's width, not a widget's default
            // The columns fill the grid except for 22 pixels. In a grid of 700, the last one would
            // get 700 - 22 - 343 = 335.
            if (caso.esticada)
                EXPECT_EQ(larguras[0] + larguras[1] + larguras[2] + larguras[3], larguraGrid - 22);
            else
                EXPECT_EQ(larguras[3], 7 * 15); // a date field's default width

            // Blank lines are dropped, so the company name and the title line are found at 0 and 1
            // whatever the spacing.
            const QStringList linhas = f.RichEdit1->Lines().Text().split(u'\n', Qt::SkipEmptyParts);
            ASSERT_GE(linhas.size(), 2);
            EXPECT_EQ(linhas[0].trimmed(), QStringLiteral("Atacado Sereno Ltda"));
            // The title is followed by exactly six spaces, the date and the time, whose hour may
            // have one digit. The pattern has no end mark, so more text may follow.
            EXPECT_TRUE(linhas[1].contains(QRegularExpression(
                QStringLiteral("^Listagem de Clientes {6}\\d{2}/\\d{2}/\\d{4} \\d{1,2}:\\d{2}"))))
                << linhas[1].toStdString();
            EXPECT_EQ(f.RichEdit1->Font().Size(), 10);
        });
        VisualizaListagem(&tela.fonte, QStringLiteral("Clientes"), QString::fromUtf8(kSqlClientes));
        // The checks live in the queued action, so without this line a window that never opened
        // would pass unnoticed.
        EXPECT_EQ(dialogos.PendingAnswers(), 0);
    }
}

TEST_F(FormImprTest, ImprimirVaiAoRelatorioEExportarAbreODialogo)
{
    TelaClientes tela(40);
    AoAbrir([&](TFormImpr &f) {
        f.tbImprimir->Click();
        // Must hold before impressos[0] is read.
        ASSERT_EQ(impressos.size(), 1);
        EXPECT_EQ(impressos[0].Title(), QStringLiteral("Listagem"));
        EXPECT_EQ(impressos[0].PageCount(), 1);

        // Queued while the listing is open and before the click that opens the export dialog, so
        // that nested dialog finds its answer ready.
        dialogos.AnswerForm(QStringLiteral("TFormExportaArq"), [&f](TForm &form) {
            auto &exporta = dynamic_cast<TFormExportaArq &>(form);
            // The export works on the very query shown in the grid, not on a second run of the
            // SQL.
            EXPECT_EQ(exporta.DataSet(), f.Query1);
            const QString nome = exporta.NomeArquivo();
            EXPECT_TRUE(nome.startsWith(PastaDesktop() + QStringLiteral("/Carteira ")))
                << nome.toStdString();
            // The date uses hyphens and the time is six digits without separators, as slashes and
            // colons do not suit file names. The end mark shows that no extension is included.
            EXPECT_TRUE(nome.contains(
                QRegularExpression(QStringLiteral("Carteira \\d{2}-\\d{2}-\\d{4} \\d{6}$"))))
                << nome.toStdString();
            exporta.BitBtn1->Click(); // "Sair"
            return mrNone;
        });
        f.tbExportar->Click();
    });
    VisualizaListagem(&tela.fonte, QStringLiteral("Clientes"), QString::fromUtf8(kSqlClientes));
    EXPECT_EQ(dialogos.PendingAnswers(), 0);
}

TEST_F(FormImprTest, ErroNoSQLNaoDeixaJanelaAberta)
{
    TelaClientes tela(40);
    EXPECT_THROW(VisualizaListagem(&tela.fonte, QStringLiteral("Clientes"),
                                   QStringLiteral("select nada from tabela_que_nao_existe")),
                 EDatabaseError);
    // The list of top-level widgets includes hidden ones, so a window created before the query
    // failed and never shown would be found too.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TFormImpr *>(w), nullptr);
}

// The pictures go beside the test program: "listagem-janela.png" (the window) and
// "listagem-pdf-pagina1.png" (the first page of the printed PDF).
TEST_F(FormImprTest, ImagensDaJanelaEDaPrimeiraPagina)
{
    TelaClientes tela(40);
    const QDir saida(QCoreApplication::applicationDirPath());
    const QString janela = saida.filePath(QStringLiteral("listagem-janela.png"));
    const QString pagina = saida.filePath(QStringLiteral("listagem-pdf-pagina1.png"));
    // Old pictures are removed so that the checks at the end cannot pass on files from an earlier
    // run.
    QFile::remove(janela);
    QFile::remove(pagina);

    AoAbrir([&](TFormImpr &f) {
        // Lets pending layout and paint events run, so the picture shows the finished window.
        QApplication::processEvents();
        EXPECT_TRUE(f.grab().save(janela));
        f.tbImprimir->Click();
    });
    VisualizaListagem(&tela.fonte, QStringLiteral("Clientes"), QString::fromUtf8(kSqlClientes));
    ASSERT_EQ(impressos.size(), 1);

    // The folder and the PDF in it are deleted when the test ends; only the two pictures remain.
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("listagem.pdf"));
    impressos[0].SaveToPdf(pdf);
    // The converter is optional. Without it the page is drawn directly at the same resolution of
    // 80, as page 0 there and page 1 here.
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (!pdftoppm.isEmpty()) {
        QProcess p;
        // With -singlefile the program adds no page number but still appends ".png" itself, so the
        // last four characters are cut from the name passed to it.
        p.start(pdftoppm,
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                 QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                 QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, pagina.chopped(4)});
        // False after 30 seconds, and also when the program could not be started.
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    } else {
        EXPECT_TRUE(impressos[0].PageImage(0, 80).save(pagina));
    }

    for (const QString &arquivo : {janela, pagina}) {
        // Reading the files back catches both a missing and a damaged picture, as either gives a
        // null image.
        const QImage imagem(arquivo);
        EXPECT_FALSE(imagem.isNull()) << arquivo.toStdString();
        EXPECT_GT(imagem.width(), 300);
    }
}

} // namespace
