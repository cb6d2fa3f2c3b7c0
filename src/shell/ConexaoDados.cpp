/*
 * Keeps the alias of the data source, reads its connection data once on demand, and starts
 * companion programs that receive the alias and the session's identity. The alias and the cached
 * data are function-local statics shared by the whole program, so changing the alias must also
 * drop the data read under the old one. ExecutarModulo ties the parts together: it checks the
 * data, resolves the path, builds the arguments and starts the program.
 */
#include "shell/ConexaoDados.h"

#include "core/data/Sessao.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/AliasSettings.h"
#include "platform/system/Processes.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <memory>

namespace {

QString &Alias()
{
    static QString alias = QStringLiteral("Orvalek");
    return alias;
}

std::unique_ptr<TDadosConexao> &Instancia()
{
    static std::unique_ptr<TDadosConexao> dados;
    return dados;
}

} // namespace

QString AliasBanco()
{
    return Alias();
}

void DefineAliasBanco(const QString &alias)
{
    // Setting the same alias again keeps the cached data; a different one drops it, so the next
    // DadosConexao call reads the new section.
    if (Alias() != alias)
        DescartaDadosConexao();
    Alias() = alias;
}

TDadosConexao::TDadosConexao()
{
    // The checks run one at a time, so only the first empty value is reported, in the order
    // database, server, user, password.
    const TAliasSettings fonte = TAliasSettings::ReadUnchecked(AliasBanco());
    Banco = fonte.Database;
    if (Banco.isEmpty())
        throw Exception(QStringLiteral("Não foi encontrado informações da Base de Dados no ODBC."));
    Servidor = fonte.Servername;
    if (Servidor.isEmpty())
        throw Exception(
            QStringLiteral("Não foi encontrado informações do IP do Banco de dados no ODBC."));
    Usuario = fonte.UID;
    if (Usuario.isEmpty())
        throw Exception(
            QStringLiteral("Não foi encontrado informações do Usuário do Banco de Dados no ODBC."));
    Senha = fonte.Password;
    if (Senha.isEmpty())
        throw Exception(
            QStringLiteral("Não foi encontrado informações da Senha do Banco de Dados no ODBC."));
    Porta = fonte.Port > 0 ? fonte.Port : 5432;
}

TDadosConexao &DadosConexao()
{
    // When the constructor throws, the assignment never happens and the pointer stays null. The
    // returned reference is valid only until DescartaDadosConexao runs, which a change of alias
    // also causes.
    if (!Instancia())
        Instancia() = std::make_unique<TDadosConexao>();
    return *Instancia();
}

void DescartaDadosConexao()
{
    Instancia().reset();
}

bool ProgramaEmExecucao(const QString &executavel)
{
    return ProgramIsRunning(executavel);
}

QStringList ArgumentosModulo(const QString &extra)
{
    QStringList argumentos{AliasBanco(), QString::number(Sessao.CodigoEmpresa),
                           QString::number(Sessao.CodigoUsuario), Sessao.Login};
    if (!extra.isEmpty())
        argumentos << extra;
    return argumentos;
}

QString CaminhoModulo(const QString &executavel)
{
    const QString pasta = QCoreApplication::applicationDirPath();
    const QString caminho = pasta + QLatin1Char('/') + executavel;
    // Installations name the programs as on the original platform ("NFe.exe"); on this one the
    // executable carries no extension.
    if (!QFileInfo::exists(caminho) &&
        executavel.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        // Drops the four characters of ".exe". The name as given wins when that file exists, and
        // it is also what is returned when neither file does.
        const QString semExtensao = caminho.left(caminho.size() - 4);
        if (QFileInfo::exists(semExtensao))
            return semExtensao;
    }
    return caminho;
}

bool ExecutarModulo(const QString &executavel, const QString &extra)
{
    DadosConexao(); // the data source the program will read must be complete
    return StartProgram(CaminhoModulo(executavel), ArgumentosModulo(extra),
                        QCoreApplication::applicationDirPath());
}
