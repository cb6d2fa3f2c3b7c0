/*
 * Checks, against the test database, that a memo is loaded and saved by key and that the month's
 * folder for incoming XML is built on disk. The suite connects the shared connection once, and the
 * tests then seed their own rows through it. Tables outlive a run, so each test clears the rows it
 * depends on before inserting them.
 */
#include "FormsTestSupport.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/forms/MemoCRUD.h"
#include "core/system/Arquivos.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TMemTable.h"
#include "platform/ui/Memo.h"
#include "testsupport/TestDatabase.h"

#include <QTemporaryDir>

namespace {

class RotinasDadosTelaTest : public FormsTest
{
protected:
    // Runs once before the first test of the suite. The connection has to be open before the table
    // is created, and the table may already exist from an earlier run.
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        ExecutaSQL(QStringLiteral("create table if not exists tstobs (cod integer primary key, "
                                  "obs text)"));
    }
};

// The memo's text is loaded by key and written back only when it changed.
TEST_F(RotinasDadosTelaTest, MemoCRUDCarregaEGravaSoQuandoMuda)
{
    // A row with key 1 left by an earlier run would make the insert fail on the primary key.
    ExecutaSQL(QStringLiteral("delete from tstobs"));
    ExecutaSQL(QStringLiteral("insert into tstobs values (1, 'primeira linha')"));
    TMemTable chave;
    chave.AddField(QStringLiteral("cod"), ftInteger);
    chave.Open();
    chave.Append();
    TMemo memo;
    TMemoCRUD memoCRUD(&memo, QStringLiteral("update tstobs set obs = :0 where cod = :1"),
                       QStringLiteral("select obs from tstobs where cod = :0"), &chave.Fields(0));

    // Leftover text makes the emptying visible, since the appended row still has no value in cod.
    memo.SetText(QStringLiteral("sobra"));
    memoCRUD.Carregar(); // NULL key: emptied
    EXPECT_EQ(memo.Text(), QString());

    chave.Fields(0).SetAsInteger(1);
    memoCRUD.Carregar();
    EXPECT_EQ(memo.Text(), QStringLiteral("primeira linha"));

    // Unchanged: nothing is written, so another workstation's text stays.
    ExecutaSQL(QStringLiteral("update tstobs set obs = 'de outro' where cod = 1"));
    // The memo still holds "primeira linha", the text it loaded, so no update runs and the other
    // text survives.
    memoCRUD.Gravar();
    EXPECT_EQ(VarToStr(RetornaValorSQL(QStringLiteral("select obs from tstobs where cod = 1"))),
              QStringLiteral("de outro"));

    memo.SetText(QStringLiteral("nova"));
    memoCRUD.Gravar();
    EXPECT_EQ(VarToStr(RetornaValorSQL(QStringLiteral("select obs from tstobs where cod = 1"))),
              QStringLiteral("nova"));
    // A write also renews the text that later changes are compared with.
    EXPECT_EQ(memoCRUD.TextoCarregado(), QStringLiteral("nova"));
}

TEST_F(RotinasDadosTelaTest, PastaXMLEntradasMesCriaCadaNivel)
{
    QTemporaryDir temp;
    // Only the last statement has a :0 to receive the folder. Deleting first leaves company 12
    // with this run's temporary folder.
    for (const char *sql : {"insert into par (parcod, pardes) values (12, 'Empresa 12') "
                            "on conflict do nothing",
                            "insert into emp (empparcod) values (12) on conflict do nothing",
                            "delete from conf where confempparcod = 12",
                            "insert into conf (confempparcod, confdirinst) values (12, :0)"})
        ExecutaSQL(QString::fromUtf8(sql), temp.path());
    DefineEmpresaSessao(12);
    const QString pasta = PastaXMLEntradasMes(QDate(2024, 3, 15));
    EXPECT_EQ(pasta, temp.path() + QStringLiteral("/XML_AUTOMATICO/12/2024/Março/ENTRADAS"));
    EXPECT_TRUE(QFileInfo(pasta).isDir());

    // Windows separators in the configured folder are the platform's.
    ExecutaSQL(QStringLiteral("update conf set confdirinst = :0 where confempparcod = 12"),
               QString(temp.path()).replace(QLatin1Char('/'), QLatin1Char('\\')));
    EXPECT_EQ(PastaXMLEntradasMes(QDate(2024, 12, 1)),
              temp.path() + QStringLiteral("/XML_AUTOMATICO/12/2024/Dezembro/ENTRADAS"));

    // No installation folder, or a level that cannot be made: ''.
    ExecutaSQL(QStringLiteral("update conf set confdirinst = '' where confempparcod = 12"));
    EXPECT_EQ(PastaXMLEntradasMes(QDate(2024, 3, 15)), QString());
    // A plain file now stands where the first subfolder would have to be created, so the path
    // cannot be made.
    QFile bloqueio(temp.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    ExecutaSQL(QStringLiteral("update conf set confdirinst = :0 where confempparcod = 12"),
               bloqueio.fileName());
    EXPECT_EQ(PastaXMLEntradasMes(QDate(2024, 3, 15)), QString());
}

} // namespace
