/*
 * Answers small questions about the session, the workstation and the database connection by
 * passing them to the SQL helpers, the registry class and the platform functions. The company
 * names are queried afresh with Sessao.CodigoEmpresa on each call, and the user options share one
 * registry key. DescricaoConexaoBanco also has side effects: it refreshes the two connection
 * globals and the report-server host.
 */
#include "core/system/UtilSistema.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/printing/RelatorioJasper.h"
#include "platform/db/TDatabase.h"
#include "platform/system/Paths.h"
#include "platform/system/Registry.h"

// Both texts stay empty until DescricaoConexaoBanco first fills them.
QString BancoConexao;
QString PortaConexao;

namespace {

const QString ChaveOpcoes = QStringLiteral("\\Software\\Orvalek");

} // namespace

QString RetornaNomeEmpresa()
{
    return RetornaValorSQL(QStringLiteral("Select pardes from par where parcod = :0"),
                           Sessao.CodigoEmpresa)
        .AsString();
}

QString RetornaFantasiaEmpresa()
{
    return RetornaValorSQL(QStringLiteral("Select parfan from par where parcod = :0"),
                           Sessao.CodigoEmpresa)
        .AsString();
}

namespace {

// A damaged options file was set aside: the user is told once.
void AvisaRegistroDanificado()
{
    const QString aviso = TRegistry::TakeDamageNotice();
    if (!aviso.isEmpty())
        MostraMensagem(aviso, MENS_ADVERTENCIA);
}

} // namespace

QString LeRegistro(const QString &nome)
{
    TRegistry registro;
    AvisaRegistroDanificado();
    if (!registro.OpenKey(ChaveOpcoes, true))
        return QString();
    return registro.ReadString(nome);
}

void GravaRegistro(const QString &nome, const QString &texto)
{
    TRegistry registro;
    if (registro.OpenKey(ChaveOpcoes, true))
        registro.WriteString(nome, texto);
    // Runs after the write, and also when the key did not open, so a pending notice is shown
    // either way.
    AvisaRegistroDanificado();
}

QString RetornaIPLocal()
{
    return LocalIPAddress();
}

QString PastaDesktop()
{
    return DesktopFolder();
}

QString DescricaoConexaoBanco()
{
    // The shared connection carries the data source's settings it was opened with (the main
    // data module reads them from the alias); a bare connection string carries none.
    const TDatabaseParams fonte = dbvux().Params();
    // Either a database or a server name counts as a data source. With neither, the port text is
    // left empty instead of showing the number in fonte.Port.
    const bool temFonte = !fonte.Database.isEmpty() || !fonte.Servername.isEmpty();
    BancoConexao = fonte.Database;
    DefineServidorRelatorios(fonte.Servername);
    PortaConexao = temFonte ? QString::number(fonte.Port) : QString();

    // Database "loja" on server "srv" gives "loja em srv"; the support login also sees " : 5432"
    // if that is the port.
    QString descricao = BancoConexao + QStringLiteral(" em ") + fonte.Servername;
    if (UsuarioSuporte())
        descricao += QStringLiteral(" : ") + PortaConexao;
    return descricao;
}
