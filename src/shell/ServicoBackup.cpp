/*
 * Asks a backup service for a backup over a line-based TCP connection and turns the outcome into a
 * TResultado. Executar checks the start-up file, reads the port from it, connects, and logs the
 * received lines until the end marker. While it runs, cliente_ points to the client on its stack,
 * which is how Cancelar reaches the waiting request. Log changes go through Registra or LimpaLog,
 * so LogAlterado hears of each one.
 */
#include "shell/ServicoBackup.h"

#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/net/LineClient.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/IniFile.h"

#include <QFileInfo>

namespace {

// Handed to ReadString as the default, so that a missing entry can be told from a port that is
// present but wrong.
const QString kPortaAusente = QStringLiteral("Backup - PortaERROR");
const QString kMarcadorFim = QStringLiteral("z!!!");
const QString kProblema = QStringLiteral("Problema no backup! Contate o suporte técnico.\r\n");

} // namespace

TServicoBackup::TServicoBackup() = default;

TServicoBackup::~TServicoBackup() = default;

QString TServicoBackup::ArquivoInicio(const QString &pastaInstalacao)
{
    QString pasta = pastaInstalacao.trimmed();
    pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Trailing separators go before the fixed part is added: "C:\Apps\" becomes "C:/Apps" and then
    // "C:/Apps/orvalek/startOrvalek.INI".
    while (pasta.endsWith(QLatin1Char('/')))
        pasta.chop(1);
    return pasta + QStringLiteral("/orvalek/startOrvalek.INI");
}

QString TServicoBackup::PastaInstalacao(TDatabase &database, int codigoEmpresa)
{
    TQuery query(&database);
    query.SQL().SetText(QStringLiteral("select confdirinst from conf where confempparcod=:0"));
    query.Params().SetValues(Variant(codigoEmpresa));
    query.Open();
    return query.IsEmpty() ? QString() : query.Fields(0).AsString();
}

void TServicoBackup::Registra(const QString &linha)
{
    log_.append(linha);
    if (LogAlterado)
        LogAlterado(log_);
}

void TServicoBackup::LimpaLog()
{
    log_.clear();
    if (LogAlterado)
        LogAlterado(log_);
}

void TServicoBackup::Cancelar()
{
    // Outside Executar the pointer is null, so a cancel with no request running has no effect.
    if (cliente_)
        cliente_->Cancel();
}

TServicoBackup::TResultado TServicoBackup::Executar(const QString &arquivoInicio,
                                                    const QString &host)
{
    LimpaLog();
    Registra(QStringLiteral("Acessando arquivo: ") + arquivoInicio);
    // isFile() also turns away a folder with this name.
    if (!QFileInfo(arquivoInicio).isFile()) {
        return {TSituacao::ArquivoNaoEncontrado,
                QStringLiteral("Não foi possível encontrar o arquivo:") + arquivoInicio};
    }

    TLineClient cliente;
    cliente_ = &cliente;
    // Resets cliente_ on every way out of Executar, by return or by exception. It is declared
    // after cliente and so destroyed before it, which keeps cliente_ from pointing to a destroyed
    // client.
    struct TLibera
    {
        TLineClient *&cliente;
        ~TLibera() { cliente = nullptr; }
    } libera{cliente_};
    try {
        const QString porta =
            TIniFile(arquivoInicio)
                .ReadString(QStringLiteral("Backup"), QStringLiteral("Porta"), kPortaAusente);
        Registra(QStringLiteral("Porta obtida: ") + porta);
        if (porta == kPortaAusente) {
            return {TSituacao::PortaNaoObtida,
                    QStringLiteral("Não foi possível obter a porta do arquivo:") + arquivoInicio};
        }
        // A damaged file gives a port that is no number of 1 to 65535: said in Portuguese,
        // with the file, before any connection is tried.
        bool portaValida = false;
        // Text such as "80a" or an empty one fails the conversion, while "70000" converts and is
        // then refused by the range check.
        const int numeroPorta = porta.trimmed().toInt(&portaValida);
        if (!portaValida || numeroPorta < 1 || numeroPorta > 65535) {
            return {TSituacao::Falha,
                    kProblema + QStringLiteral("A porta \"%1\" do arquivo %2 não é um número de 1 "
                                               "a 65535.")
                                    .arg(porta, arquivoInicio)};
        }
        Registra(QStringLiteral("Conectando..."));
        Registra(QStringLiteral("Host: ") + host);
        Registra(QStringLiteral("Porta: ") + porta);

        // These settings go in before Connect, so that the connection attempt itself already runs
        // under them.
        cliente.SetEncoding(TLineEncoding::Windows1252);
        cliente.SetConnectTimeout(tempoConexaoMs_);
        cliente.SetTimeout(tempoLeituraMs_);
        cliente.SetProcessUserInput(processaEntrada_);
        cliente.Connect(host.trimmed(), numeroPorta);
        // Once connected, the log is emptied to hold only the service's own lines. When Connect
        // throws, this is not reached and the host and port lines stay visible.
        LimpaLog();
        cliente.ReadLinesUntil(kMarcadorFim, [this](const QString &linha) {
            if (!linha.isEmpty())
                Registra(linha);
        });
        cliente.Disconnect();
        return {TSituacao::Concluido, QString()};
    } catch (const ENetError &e) {
        // A cancel arrives here as an ENetError of its own kind and gives no warning, unlike the
        // other network errors.
        if (e.Kind() == ENetError::TKind::Canceled)
            return {TSituacao::Cancelado, QString()};
        return {TSituacao::Falha, kProblema + e.Message()};
    } catch (const Exception &e) {
        return {TSituacao::Falha, kProblema + e.Message()};
    } catch (const std::exception &e) {
        return {TSituacao::Falha, kProblema + QString::fromUtf8(e.what())};
    }
}
