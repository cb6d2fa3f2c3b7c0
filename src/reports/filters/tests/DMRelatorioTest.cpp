#include "reports/filters/DMRelatorio.h"

#include "core/tests/ValidacaoTestSupport.h"
#include "platform/db/TQuery.h"
#include "reports/filters/DMXMLRelatorio.h"
#include "testsupport/PastaProgramaTeste.h"

#include <QDir>
#include <QFile>

namespace registro_relatorios_teste {

class DMRelatorioTest : public ValidacaoTest
{
protected:
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        ExecutaSQL(QStringLiteral("delete from menurel"));
        ExecutaSQL(QStringLiteral("delete from relatorio"));
        // The two sequences apart, so that a report's code never equals its menu row's.
        ExecutaSQL(QStringLiteral("select setval('relatorio_relatoriocod_seq', 11)"));
        ExecutaSQL(QStringLiteral("select setval('menurel_menucod_seq', 40)"));
    }

    // A report as the designer's "Novo" makes it: the report row and its menu row.
    void Novo(TDMRelatorio &dm, const QString &nome, const QString &jasper)
    {
        dm.QRelatorio->Close();
        dm.QRelatorio->Params()[0].SetAsInteger(0);
        dm.QRelatorio->Open();
        dm.QRelatorio->Insert();
        dm.QMenuRel->Insert();
        if (!nome.isNull())
            dm.QRelatorio->FieldByName("relatoriodes").SetAsString(nome);
        if (!jasper.isNull())
            dm.QRelatorio->FieldByName("relatorioarqjasper").SetAsString(jasper);
    }
    void Abre(TDMRelatorio &dm, int codigo)
    {
        dm.QRelatorio->Close();
        dm.QRelatorio->Params()[0].SetAsInteger(codigo);
        dm.QRelatorio->Open();
    }
    QString MenuDe(int relatorio)
    {
        return RetornaValorSQL(
                   QStringLiteral("select menucod || ' ' || menuform || ' ' || menudes || ' ' || "
                                  "coalesce(menuatalho, '') || ' ' || menuativo || ' ' || "
                                  "menu_secreto || ' ' || coalesce(menugrupo::text, 'null') "
                                  "from menurel where menurelatoriocod = :0 order by menucod"),
                   Variant(relatorio))
            .AsString();
    }
    int Conta(const QString &tabela)
    {
        return RetornaValorSQL(QStringLiteral("select count(*) from ") + tabela).AsInteger();
    }
};

// A new report draws code 12 and its menu row 41, with the menu columns it is listed by;
// renaming it renames the entry, not its key; each report keeps its own menu row.
TEST_F(DMRelatorioTest, RelatorioEEntradaDeMenuGravadosJuntos)
{
    TDMRelatorio dm;
    Novo(dm, QStringLiteral("Vendas"), QStringLiteral("/relatorios/ov_vendas.jasper"));
    dm.QMenuRel->FieldByName("menugrupo").SetAsInteger(90000);
    ExecutaSQL(QStringLiteral("insert into menu (menucod, menudes, menugrupo) values "
                              "(90000, 'GRUPO RELATORIOS', 90000) on conflict do nothing"));
    dm.Gravar();
    EXPECT_EQ(dm.QRelatorio->FieldByName("relatoriocod").AsInteger(), 12);
    EXPECT_EQ(MenuDe(12), "41 rel12 Vendas  S N 90000");

    Novo(dm, QStringLiteral("Custos"), QStringLiteral("ov_custos"));
    dm.Gravar();
    EXPECT_EQ(MenuDe(13), "42 rel13 Custos  S N null");

    Abre(dm, 12);
    EXPECT_EQ(dm.QMenuRel->FieldByName("menucod").AsInteger(), 41);
    dm.QRelatorio->Edit();
    EXPECT_EQ(dm.QMenuRel->State(), dsEdit);
    dm.QRelatorio->FieldByName("relatoriodes").SetAsString(QStringLiteral("Vendas 2024"));
    dm.Gravar();
    EXPECT_EQ(MenuDe(12), "41 rel12 Vendas 2024  S N 90000");
    Abre(dm, 13);
    EXPECT_EQ(dm.QMenuRel->FieldByName("menucod").AsInteger(), 42);
    EXPECT_EQ(Conta("menurel"), 2);
}

// A missing name or report file stops the save before anything is written.
TEST_F(DMRelatorioTest, CamposObrigatoriosNadaGravado)
{
    const struct
    {
        QString Nome;
        QString Jasper;
        const char *Campo;
    } casos[] = {{QString(), QStringLiteral("ov_x"), "\"Nome\""},
                 {QStringLiteral("Vendas"), QString(), "\"Arquivo Jasper\""}};
    for (const auto &c : casos) {
        TDMRelatorio dm;
        Novo(dm, c.Nome, c.Jasper);
        try {
            dm.Gravar();
            ADD_FAILURE() << c.Campo;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().startsWith("É obrigatório o preenchimento do campo"))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Campo)))
                << e.Message().toStdString();
        }
        EXPECT_EQ(Conta("relatorio"), 0);
        EXPECT_EQ(Conta("menurel"), 0);
    }
}

// Deleting a report takes its menu row in the same transaction; when the report's delete fails
// the menu row stays; a report without a menu row is deleted alone.
TEST_F(DMRelatorioTest, ExclusaoDoRelatorioEDoMenuNumaTransacao)
{
    TDMRelatorio dm;
    Novo(dm, QStringLiteral("Vendas"), QStringLiteral("ov_vendas"));
    dm.Gravar();
    Novo(dm, QStringLiteral("Custos"), QStringLiteral("ov_custos"));
    dm.Gravar();
    // A second entry of report 13, not the one the module holds: the report cannot go.
    ExecutaSQL(QStringLiteral("insert into menurel (menucod, menudes, menuform, menurelatoriocod) "
                              "values (99, 'Outra', 'reloutra', 13)"));
    ExecutaSQL(QStringLiteral("insert into relatorio (relatoriocod, relatoriodes, "
                              "relatorioarqjasper) values (20, 'Sem menu', 'ov_sem_menu')"));

    Abre(dm, 12);
    dm.QRelatorio->Delete();
    EXPECT_EQ(Conta("relatorio where relatoriocod = 12"), 0);
    EXPECT_EQ(Conta("menurel where menurelatoriocod = 12"), 0);

    Abre(dm, 13);
    EXPECT_THROW(dm.QRelatorio->Delete(), EDatabaseError);
    EXPECT_EQ(Conta("relatorio where relatoriocod = 13"), 1);
    EXPECT_EQ(Conta("menurel where menurelatoriocod = 13"), 2);
    EXPECT_FALSE(dm.QRelatorio->UpdatesPending());
    EXPECT_FALSE(dm.QMenuRel->UpdatesPending());

    Abre(dm, 20);
    EXPECT_TRUE(dm.QMenuRel->IsEmpty());
    dm.QRelatorio->Delete();
    EXPECT_EQ(Conta("relatorio where relatoriocod = 20"), 0);
}

// The definition's text goes to relatorioxml as the file holds it, without its last line break,
// and comes back as the same file; a NULL text gives a file of one line break.
TEST_F(DMRelatorioTest, DefinicaoEntreArquivoEBanco)
{
    TPastaProgramaTeste pasta;
    ExecutaSQL(QStringLiteral("insert into relatorio (relatoriocod, relatoriodes, "
                              "relatorioarqjasper) values (12, 'Vendas', 'ov_vendas')"));
    ExecutaSQL(QStringLiteral("insert into menurel (menucod, menudes, menuform, menurelatoriocod) "
                              "values (41, 'Vendas', 'rel12', 12)"));
    const QString arquivo = QDir(pasta.Caminho()).filePath(QStringLiteral("rel12.xml"));
    EXPECT_EQ(TDMXMLRelatorio::ArquivoFiltro(QStringLiteral("rel12")), arquivo);

    TDMXMLRelatorio xml;
    xml.ExportarXMLFiltro(12);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\r\n"));
    f.close();

    const QByteArray conteudo = "<a>\r\n  <b>N&#xc3;&#xa3;o\nx</b>\r\n</a>\r\n";
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
    f.close();
    xml.GravarXMLFiltro(12, QStringLiteral("rel12"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select relatorioxml from relatorio")).AsString(),
              QStringLiteral("<a>\r\n  <b>N&#xc3;&#xa3;o\nx</b>\r\n</a>"));
    QFile::remove(arquivo);
    xml.ExportarXMLFiltro(12);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), conteudo);
    f.close();

    // No file: the open error, nothing changed; a key that is no plain name is refused.
    QFile::remove(arquivo);
    EXPECT_THROW(xml.GravarXMLFiltro(12, QStringLiteral("rel12")), EInOutError);
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select length(relatorioxml) from relatorio")).AsInteger(),
        conteudo.size() - 2);
    EXPECT_THROW(TDMXMLRelatorio::ArquivoFiltro(QStringLiteral("../rel12")), Exception);
}

} // namespace registro_relatorios_teste
