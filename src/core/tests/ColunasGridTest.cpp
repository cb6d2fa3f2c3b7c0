// A grid's column layout kept in the logged user's XML file and laid out again for that user
// only.
#include "core/grids/ColunasGrid.h"
#include "core/data/Sessao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TMemTable.h"
#include "platform/ui/DBGrid.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Ties a three-field table to a grid through a data source, so every new instance starts from the
// same default layout and two of them can be compared. The members are destroyed in reverse order:
// the grid goes first, then the source, then the table, so neither pointer set in the constructor
// outlives its target. Keep that declaration order.
struct Grade
{
    TMemTable dados;
    TDataSource fonte;
    TDBGrid grid;
    Grade()
    {
        dados.AddField(QStringLiteral("procod"), ftInteger)
            .SetDisplayLabel(QStringLiteral("Código"));
        dados.AddField(QStringLiteral("prodes"), ftString, 40)
            .SetDisplayLabel(QStringLiteral("Descrição"));
        dados.AddField(QStringLiteral("preco"), ftFloat).SetDisplayLabel(QStringLiteral("Preço"));
        dados.Open();
        fonte.SetDataSet(&dados);
        grid.SetDataSource(&fonte);
        // Runs after the fields and the source are in place, because the test indexes columns 0 to
        // 2 and expects procod, prodes, preco in that order.
        grid.Columns().RebuildColumns();
    }
    // "field:width:visible:caption" of each column, in order.
    QStringList Layout() const
    {
        QStringList l;
        for (int i = 0; i < grid.Columns().Count(); ++i) {
            const TColumn *c = grid.Columns()[i];
            l << QStringLiteral("%1:%2:%3:%4")
                     .arg(c->FieldName())
                     .arg(c->Width())
                     .arg(c->Visible() ? 1 : 0)
                     .arg(c->Title().Caption());
        }
        return l;
    }
};

class ColunasGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        anteriorHome = qgetenv("ORVALEK_HOME");
        // The variable is replaced before the session restarts, so the restart already runs with
        // the temporary folder. TearDown follows the same order with the previous value.
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        ReiniciaSessao();
    }
    void TearDown() override
    {
        qputenv("ORVALEK_HOME", anteriorHome);
        ReiniciaSessao();
    }

    // Being a member, the folder lives until the fixture is destroyed, after TearDown, and each
    // test gets its own.
    QTemporaryDir pasta;
    QByteArray anteriorHome;
};

TEST_F(ColunasGridTest, LayoutSalvoVoltaParaOMesmoUsuarioSo)
{
    Sessao.Login = QStringLiteral("ana");
    Grade salva;
    // Moving preco to index 0 gives preco, procod, prodes. The indexes below count in that new
    // order: 1 is procod, which gets width 123, and 2 is prodes, which is hidden and renamed.
    salva.grid.Columns()[2]->SetIndex(0); // preco first
    salva.grid.Columns()[1]->SetWidth(123);
    salva.grid.Columns()[2]->SetVisible(false);
    salva.grid.Columns()[2]->Title().SetCaption(QStringLiteral("Descr."));
    const QStringList layoutSalvo = salva.Layout();
    ASSERT_EQ(layoutSalvo[0].section(u':', 0, 0), QStringLiteral("preco"));

    TColunasGrid colunas;
    colunas.Grid = &salva.grid;
    colunas.Dados.NomeArquivo = NomeArquivoColunasUsuario(QStringLiteral("FormPro.DBGrid1"));
    SalvaColunasGrid(colunas);
    SalvaColunasGrid(colunas); // a second save replaces the file
    const QString arquivo = colunas.Dados.NomeArquivo + QStringLiteral(".xml");
    ASSERT_TRUE(QFile::exists(arquivo));
    EXPECT_TRUE(arquivo.startsWith(pasta.path()));

    // The file: DadosGrid / DadosColunas / Item0.. with the column's properties.
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    // caminho is a stack of the open elements, pushed on start and popped on end. Only paths four
    // names deep are collected, so each ItemN is listed once and the properties nested inside it
    // are left out.
    QStringList caminho, itens;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            caminho << xml.name().toString();
            if (caminho.size() == 4)
                itens << caminho.join(u'/');
        } else if (xml.isEndElement()) {
            caminho.removeLast();
        }
    }
    EXPECT_FALSE(xml.hasError());
    EXPECT_EQ(itens, QStringList({"Configuration/DadosGrid/DadosColunas/Count",
                                  "Configuration/DadosGrid/DadosColunas/Item0",
                                  "Configuration/DadosGrid/DadosColunas/Item1",
                                  "Configuration/DadosGrid/DadosColunas/Item2"}));

    // The same user on a fresh grid gets the layout back.
    {
        Grade nova;
        TColunasGrid leitura;
        leitura.Grid = &nova.grid;
        leitura.Dados.NomeArquivo = NomeArquivoColunasUsuario(QStringLiteral("FormPro.DBGrid1"));
        // Stops the test on failure, so that the list is not indexed below when nothing was
        // loaded.
        ASSERT_TRUE(CarregaColunasGrid(leitura));
        EXPECT_EQ(nova.Layout(), layoutSalvo);
        EXPECT_EQ(leitura.Dados.DadosColunas.size(), 3);
        EXPECT_EQ(leitura.Dados.DadosColunas[1].Tamanho, 123);
    }

    // Another user keeps the grid as the screen made it; so does a grid never saved.
    const QList<std::pair<QString, QString>> outros = {{"bruno", "FormPro.DBGrid1"},
                                                       {"ana/../bruno", "FormPro.DBGrid1"},
                                                       {"ana", "FormCli.DBGrid1"}};
    // The first two logins ask for the grid ana saved, the second through a name with path
    // separators in it. The third is ana herself with a different grid name.
    for (const auto &[login, grade] : outros) {
        SCOPED_TRACE(login.toStdString() + " " + grade.toStdString());
        Sessao.Login = login;
        Grade nova;
        // Taken before the load, so a refused load that had still changed some column would show
        // up in the comparison.
        const QStringList padrao = nova.Layout();
        TColunasGrid leitura;
        leitura.Grid = &nova.grid;
        leitura.Dados.NomeArquivo = NomeArquivoColunasUsuario(grade);
        EXPECT_TRUE(leitura.Dados.NomeArquivo.startsWith(pasta.path() + QStringLiteral("/Grids/")));
        EXPECT_FALSE(CarregaColunasGrid(leitura));
        EXPECT_EQ(nova.Layout(), padrao);
    }
}

} // namespace
