#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TDatabase;
class TLineClient;

// The backup request of the backup screen ("Executar Backup"). The backup service runs on the
// database server, outside the system; a bare TCP connection to its port starts a backup, and
// the service streams text lines until the line "z!!!". The port is in section "Backup", key
// "Porta" of the installation's start-up file; the host is the database server.
//
// The request keeps the screen painting while it waits (see TNetClient) and ends with a clear
// message when the service stops talking for TempoLimiteLeitura() or the connection drops.
class TServicoBackup
{
public:
    enum class TSituacao {
        Concluido,            // the end marker arrived
        ArquivoNaoEncontrado, // no start-up file
        PortaNaoObtida,       // no [Backup] Porta in it
        Falha,    // a port that is not a number, no connection, time-out, lost connection
        Cancelado // Cancelar() while waiting
    };
    struct TResultado
    {
        TSituacao Situacao = TSituacao::Concluido;
        QString Aviso; // the warning the screen shows; empty when concluded or canceled
    };

    TServicoBackup();
    ~TServicoBackup();

    // The installation's start-up file: the installation folder followed by
    // "\orvalek\startOrvalek.INI", with the backslashes of a Windows-style folder read as
    // folder separators.
    static QString ArquivoInicio(const QString &pastaInstalacao);
    // The installation folder of a company (`conf.confdirinst`); empty when it has none.
    static QString PastaInstalacao(TDatabase &database, int codigoEmpresa);

    // Runs the request: logs the file, reads the port, connects to host:port, then (the log
    // emptied) logs every non-empty line the service sends until "z!!!", and disconnects.
    // Never raises for what the screen reports: the result carries the warning.
    TResultado Executar(const QString &arquivoInicio, const QString &host);

    // The lines for the screen's log, and the event raised after every change of them.
    const QStringList &Log() const { return log_; }
    std::function<void(const QStringList &log)> LogAlterado;

    int TempoLimiteConexao() const { return tempoConexaoMs_; }
    void SetTempoLimiteConexao(int ms) { tempoConexaoMs_ = ms; }
    // Longest silence of the service between two lines.
    int TempoLimiteLeitura() const { return tempoLeituraMs_; }
    void SetTempoLimiteLeitura(int ms) { tempoLeituraMs_ = ms; }
    // Lets keys and clicks reach the screen while the request waits (a cancel button).
    void SetProcessaEntradaUsuario(bool value) { processaEntrada_ = value; }

    // Ends a request that is waiting (from an event handler or another thread).
    void Cancelar();

private:
    void Registra(const QString &linha);
    void LimpaLog();

    QStringList log_;
    int tempoConexaoMs_ = 15000;
    int tempoLeituraMs_ = 300000;
    bool processaEntrada_ = false;
    TLineClient *cliente_ = nullptr; // while a request runs
};
