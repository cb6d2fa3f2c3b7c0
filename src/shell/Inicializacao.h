#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The program's start-up and the global routines it runs.

// The program's release label ("r134.v10.26.08.10"): the main form shows it, and its major and
// minor numbers must equal the database's conf.confrelease.
QString ReleasePrograma();
// "r134.v10.26.08.10" -> 13410: the digits after the 'r' up to the first '.', then the digits
// after the first 'v' up to the next '.'; 0 when that is not a number.
int NumeroRelease(const QString &rotulo);
// confrelease of the first conf row; 0 when NULL or there is no row.
int ReleaseBanco();
// The information shown when the two releases differ; empty when they are equal.
QString MensagemRelease(int releaseBanco, int releasePrograma);
// Compares the releases; on a mismatch shows the information and, unless the support login is
// logged in, asks the application to end. True when it asked.
bool VerificaRelease(const QString &rotulo = ReleasePrograma());

// Deletes every "*.MB" file of the program folder; a file that cannot be deleted is skipped.
void ExcluiArquivosMB();

// The start-up marker "startOrvalek.INI" in the program folder: when present, the program was
// started the wrong way and refuses to run.
QString ArquivoMarcadorInicio();
bool MarcadorInicioPresente();
inline const QString MensagemMarcadorInicio =
    QStringLiteral("O sistema será executado apenas pelo atalho criado na instalação!");

// The printer ports of this workstation: the section [Portas] of "impressoras.ini" in the
// program folder ("LPT1=/dev/usb/lp0", "LPT2=lp:balcao": port name, then any destination raw
// output accepts) becomes the raw printer's port map. Without the file, or the section, the map
// is empty and a port name is refused as an unknown destination.
void CarregaPortasImpressoras();

// Rewrites "conf.ini" of the program folder with only the section [Jasper]: the external report
// viewer's driver, the JDBC address of this program's database (from DadosConexao), and the
// report user. The report user's name and password come from the keys ReportUID and
// ReportPassword of the alias's section in aliases.ini (name "consulta" when absent).
void GravaConfiguracaoJasper();

// Writes the daily stock snapshots of the session's company that are missing up to the server's
// today, each with the company's stock as it is now: from the day after the last snapshot, or
// only today for a company without any. One transaction; a day another workstation wrote in the
// meantime is left as it is.
void GeraFechamentoDiarioEstoque();

// The shared data modules start-up creates, in this fixed order, each one only when its
// subsystem registered it.
QStringList DataModulesIniciais();
using TFabricaDataModule = std::function<QObject *(QObject *dono)>;
void RegistrarDataModuleInicial(const QString &nome, TFabricaDataModule fabrica);
// Registers the shell's own (TDMFeriado, TDMConf) and core's listing module (TDMLoc).
void RegistrarDataModulesShell();
// Creates the registered ones in the fixed order, owned by `dono`; returns them in that order.
QList<QObject *> CriaDataModulesIniciais(QObject *dono);

// What start-up takes from the program: the main form, and how the news are downloaded.
struct TPassosPrograma
{
    std::function<QWidget *()> CriaFormPrincipal;
    std::function<void()> BaixaNovidades; // empty: the maker's feed; failures are ignored
};

// The start-up up to the message loop: title, stale files, the printer ports, the main data
// module, the
// transaction control, the marker, the login, the news, the shared data modules, the main form,
// the release check, the maximised main form, the report viewer's file and the daily stock
// snapshot. Returns the main form, or nullptr when the program must end without running the
// loop (marker present, login left). After a release mismatch the main form is returned and
// Application().Terminated() is true.
//
// argumentos: the program's own arguments (not its name, not Qt's options).
QWidget *IniciaPrograma(const QStringList &argumentos, const TPassosPrograma &passos,
                        QObject *dono);

// Ends the session at shut-down: deletes the user's session row of the company when it is still
// this program's (EstacaoSessao): a session another workstation took over stays open there.
void EncerraSessao();
