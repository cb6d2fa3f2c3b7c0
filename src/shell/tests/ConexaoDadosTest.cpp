/*
 * Writes small aliases.ini files, then checks the connection data read from them and the launch of
 * companion programs that depends on that data. DadosConexao keeps what it has read, so a changed
 * file counts only after DescartaDadosConexao. The launch test puts a recording function in place
 * of the real program starter, so the arguments can be compared without a process being started.
 * Alias and starter outlive a single call, which is why that test saves both and puts them back.
 */
#include "shell/ConexaoDados.h"

#include "ShellTestSupport.h"
#include "core/data/Sessao.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Processes.h"

#include <QCoreApplication>
#include <QFileInfo>

class ConexaoDadosTest : public ShellTest
{
protected:
    // Replaces the whole file, so keys from an earlier case cannot fill the gap the next one
    // leaves. The caller passes just the key lines, as the section header is added here.
    void EscreveFonte(const QString &linhas)
    {
        QFile arquivo(ArquivoPasta(QStringLiteral("aliases.ini")));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.write((QStringLiteral("[Orvalek]\n") + linhas).toUtf8());
        arquivo.close();
        DescartaDadosConexao();
    }
};

TEST_F(ConexaoDadosTest, CadaValorFaltandoTemSuaMensagem)
{
    const struct
    {
        const char *linhas;
        const char *mensagem;
    } casos[] = {
        {"Servername=h\nUID=u\nPassword=p\n",
         "Não foi encontrado informações da Base de Dados no ODBC."},
        {"Database=d\nUID=u\nPassword=p\n",
         "Não foi encontrado informações do IP do Banco de dados no ODBC."},
        {"Database=d\nServername=h\nPassword=p\n",
         "Não foi encontrado informações do Usuário do Banco de Dados no ODBC."},
        {"Database=d\nServername=h\nUID=u\n",
         "Não foi encontrado informações da Senha do Banco de Dados no ODBC."},
    };
    for (const auto &caso : casos) {
        EscreveFonte(QString::fromUtf8(caso.linhas));
        try {
            DadosConexao();
            // Reached when no exception came. It records the failure without leaving the loop, so
            // the remaining cases still run.
            ADD_FAILURE() << "accepted: " << caso.linhas;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message().toStdString(), caso.mensagem);
        }
    }
    // Nothing was kept: the next call reads again.
    EscreveFonte(QStringLiteral("Database=d\nServername=h\nUID=u\nPassword=p\nPort=abc\n"));
    // A Port that is not a number does not raise: "abc" gives 5432, PostgreSQL's usual port.
    EXPECT_EQ(DadosConexao().Porta, 5432);
    EXPECT_EQ(DadosConexao().Banco, QStringLiteral("d"));
}

// A companion program gets the alias (never the password), company, user code and login, then
// the extra text when given, each value one argument; a missing data source starts nothing.
TEST_F(ConexaoDadosTest, ModuloRecebeUmArgumentoPorValor)
{
    EscreveFonte(QStringLiteral("Database=orvalek\nServername=10.0.0.5\nUID=orvalek\n"
                                "Password=com espaço\n"));
    DefineEmpresaSessao(3);
    Sessao.CodigoUsuario = 17;
    Sessao.Login = QStringLiteral("maria silva");

    QString programa;
    QStringList argumentos;
    int chamadas = 0;
    // The lambda writes to this test's locals by reference, so the earlier starter has to be back
    // before they go out of scope.
    TProgramStarter anterior =
        SetProgramStarter([&](const QString &p, const QStringList &a, const QString &) {
            programa = p;
            argumentos = a;
            ++chamadas;
            return true;
        });
    const struct
    {
        const char *alias;
        const char *extra;
        QStringList esperado;
    } casos[] = {
        {"Orvalek", "", {"Orvalek", "3", "17", "maria silva"}},
        {"Orvalek", "extra com espaço", {"Orvalek", "3", "17", "maria silva", "extra com espaço"}},
        {"Orvalek_Ext", "", {"Orvalek_Ext", "3", "17", "maria silva"}},
    };
    const QString aliasAnterior = AliasBanco();
    for (const auto &caso : casos) {
        DefineAliasBanco(QString::fromLatin1(caso.alias));
        EXPECT_EQ(ArgumentosModulo(QString::fromUtf8(caso.extra)), caso.esperado) << caso.alias;
    }
    // ExecutarModulo and the ArgumentosModulo() call it is compared with both run under the
    // restored alias, not under Orvalek_Ext, which has no section in aliases.ini.
    DefineAliasBanco(aliasAnterior);
    EXPECT_TRUE(ExecutarModulo(QStringLiteral("NFe.exe")));
    EXPECT_EQ(programa, QCoreApplication::applicationDirPath() + QStringLiteral("/NFe.exe"));
    EXPECT_EQ(argumentos, ArgumentosModulo());
    EXPECT_FALSE(argumentos.contains(QStringLiteral("com espaço")));

    // Missing data source: nothing is started.
    QFile::remove(ArquivoPasta(QStringLiteral("aliases.ini")));
    DescartaDadosConexao();
    EXPECT_THROW(ExecutarModulo(QStringLiteral("NFe.exe")), Exception);
    // Still the one call from the successful launch: the exception came before the starter was
    // reached.
    EXPECT_EQ(chamadas, 1);
    SetProgramStarter(anterior);
}

TEST_F(ConexaoDadosTest, ProgramaEmExecucaoSemDiferencaDeCaixa)
{
    // The test's own executable is the one program sure to be running.
    const QString proprio = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_TRUE(ProgramaEmExecucao(proprio.toUpper()));
    EXPECT_TRUE(ProgramaEmExecucao(proprio + QStringLiteral(".exe")));
    EXPECT_FALSE(ProgramaEmExecucao(QStringLiteral("NaoExisteNenhum.exe")));
}
