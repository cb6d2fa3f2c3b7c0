/*
 * Takes the program from launch to a visible main form, and at shut-down removes its session row.
 * IniciaPrograma fixes the order: local files and printer ports first, then the database, the
 * marker and the login, and after that the work that needs a company, a user and a connection. The
 * shared data modules are built from a table of factories, which has to be filled through
 * RegistrarDataModuleInicial before IniciaPrograma runs. The steps after the login read the
 * company and user from Sessao and reach the database through dbvux().
 */
#include "shell/Inicializacao.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/DMLoc.h"
#include "platform/db/TDatabase.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/AliasSettings.h"
#include "platform/system/IniFile.h"
#include "platform/system/Paths.h"
#include "platform/ui/Application.h"
#include "shell/ConexaoDados.h"
#include "shell/DMComp.h"
#include "shell/DMConf.h"
#include "shell/DMFeriado.h"
#include "shell/FormLogin.h"
#include "shell/Login.h"
#include "shell/Novidades.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QWidget>

namespace {

// The table is built on first use, so a factory can be registered at any moment of the program's
// start, whatever order the files' static objects are initialised in.
QHash<QString, TFabricaDataModule> &Fabricas()
{
    static QHash<QString, TFabricaDataModule> fabricas;
    return fabricas;
}

// Files of the program folder whose names match the pattern, without regard to case (the
// installations come from a platform whose file names ignore it).
QStringList ArquivosPasta(const QString &padrao)
{
    QDir pasta(ProgramFolder());
    QStringList arquivos;
    // QDir matches name filters without regard to case unless QDir::CaseSensitive is asked for, so
    // "*.MB" also finds "x.mb" where file names are case-sensitive. Hidden and system files are
    // listed too, and sorting by name keeps the first match the same from one run to the next.
    const QStringList nomes =
        pasta.entryList({padrao}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &nome : nomes)
        arquivos << pasta.filePath(nome);
    return arquivos;
}

} // namespace

QString ReleasePrograma()
{
    return QStringLiteral("r134.v10.26.08.10");
}

int NumeroRelease(const QString &rotulo)
{
    const qsizetype ponto = rotulo.indexOf(QLatin1Char('.'));
    const QString maior = ponto < 0 ? rotulo.mid(1) : rotulo.mid(1, ponto - 1);
    const qsizetype v = rotulo.indexOf(QLatin1Char('v'));
    QString menor;
    if (v >= 0) {
        const QString resto = rotulo.mid(v + 1);
        const qsizetype fim = resto.indexOf(QLatin1Char('.'));
        menor = fim < 0 ? resto : resto.left(fim);
    }
    // The parts are joined as text, not added: "134" and "10" become "13410".
    const QString texto = maior + menor;
    // toInt alone would let a sign or surrounding spaces through, and isDigit is also true for
    // digits of other scripts, hence the limit of 127. An empty text passes this loop and fails in
    // toInt, as does a number too large for int; both end as 0.
    for (const QChar c : texto)
        if (!c.isDigit() || c.unicode() > 127)
            return 0;
    bool ok = false;
    const int numero = texto.toInt(&ok);
    return ok ? numero : 0;
}

int ReleaseBanco()
{
    // A database that yields 0 compares as older than a program with a valid label, so
    // MensagemRelease then asks for the database to be updated.
    return RetornaValorSQL(QStringLiteral("select confrelease from conf limit 1"), QString())
        .AsInteger();
}

QString MensagemRelease(int releaseBanco, int releasePrograma)
{
    if (releaseBanco > releasePrograma)
        return QStringLiteral("Versão do banco de dados (%1) superior à versão da aplicação (%2). "
                              "Para continuar atualize o Orvalek.")
            .arg(releaseBanco)
            .arg(releasePrograma);
    if (releasePrograma > releaseBanco)
        return QStringLiteral("Versão do Orvalek (%1) superior à versão do banco de dados (%2). "
                              "Para continuar atualize o banco.")
            .arg(releasePrograma)
            .arg(releaseBanco);
    return QString();
}

bool VerificaRelease(const QString &rotulo)
{
    const QString mensagem = MensagemRelease(ReleaseBanco(), NumeroRelease(rotulo));
    if (mensagem.isEmpty())
        return false;
    MostraMensagem(mensagem, 8);
    // Tested only after the message, so the support login also sees the mismatch but may go on,
    // for instance to update the database.
    if (UsuarioSuporte())
        return false;
    Application().Terminate();
    return true;
}

void ExcluiArquivosMB()
{
    for (const QString &arquivo : ArquivosPasta(QStringLiteral("*.MB"))) {
        QFile f(arquivo);
        // Some platforms refuse to delete a read-only file, so the owner's write permission is
        // added first. Neither result is checked: a file that resists is left and the loop goes on
        // to the next.
        f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
        f.remove();
    }
}

QString ArquivoMarcadorInicio()
{
    return ProgramFile(QStringLiteral("startOrvalek.INI"));
}

bool MarcadorInicioPresente()
{
    // Goes through ArquivosPasta instead of testing the path of ArquivoMarcadorInicio, so a marker
    // written with other letter case counts as well.
    return !ArquivosPasta(QStringLiteral("startOrvalek.INI")).isEmpty();
}

void GravaConfiguracaoJasper()
{
    const QString arquivo = ProgramFile(QStringLiteral("conf.ini"));
    // The old file goes first so that no section or key of it can carry over into the new one.
    // When it cannot be removed, the exception leaves it untouched and nothing new is written.
    if (QFile::exists(arquivo) && !QFile::remove(arquivo))
        throw EInOutError(QStringLiteral("Não foi possível substituir o arquivo %1.").arg(arquivo));
    const TDadosConexao &dados = DadosConexao();

    // The report user is configured with the data source, never written in the program.
    TIniFile aliases(TAliasSettings::FileName());
    QString usuarioRelatorio =
        aliases.ReadString(AliasBanco(), QStringLiteral("ReportUID")).trimmed();
    if (usuarioRelatorio.isEmpty())
        usuarioRelatorio = QStringLiteral("consulta");
    const QString senhaRelatorio =
        aliases.ReadString(AliasBanco(), QStringLiteral("ReportPassword"));

    TMemIniFile ini(arquivo);
    ini.SetSomenteDono(true); // it holds the report user's password
    ini.WriteString(QStringLiteral("Jasper"), QStringLiteral("driverName"),
                    QStringLiteral("org.postgresql.Driver"));
    ini.WriteString(QStringLiteral("Jasper"), QStringLiteral("url"),
                    QStringLiteral("jdbc:postgresql://") + dados.Servidor + QLatin1Char(':') +
                        QString::number(dados.Porta) + QLatin1Char('/') + dados.Banco);
    ini.WriteString(QStringLiteral("Jasper"), QStringLiteral("userName"), usuarioRelatorio);
    ini.WriteString(QStringLiteral("Jasper"), QStringLiteral("passWord"), senhaRelatorio);
    ini.UpdateFile();
}

void GeraFechamentoDiarioEstoque()
{
    const int empresa = Sessao.CodigoEmpresa;
    if (empresa <= 0)
        return;
    // Opened before the first query, so the checks and all the inserts belong to one transaction.
    // Confirmar is reached only after the last missing day, so a failure on one day does not
    // confirm the days before it.
    TEscopoTransacao transacao;
    const QDate hoje = DataHoraServidor().date();
    // Any estfech row of the company dated today ends the routine, whatever its estfechacao holds;
    // coalesce turns "no row" into 0.
    if (RetornaValorSQL(QStringLiteral("select coalesce(max(estfechcod),0) from estfech where "
                                       "date(estfechcadhorario) = :0 and estfechempparcod = :1"),
                        VarArrayOf({Variant(hoje), Variant(empresa)}))
            .AsInteger() != 0)
        return;
    const QDateTime ultimo = RetornaValorSQL(QStringLiteral("select max(estfechcadhorario) from "
                                                            "estfech where estfechempparcod = :0"),
                                             Variant(empresa))
                                 .AsDateTime();
    // A company without any snapshot starts today: the days before it have nothing to catch up.
    QDate dia = (ultimo.isValid() && ultimo > DataNula()) ? ultimo.date().addDays(1) : hoje;
    // With the last snapshot on the 7th and today the 10th, the loop writes the 8th, 9th and 10th.
    // If the last one is dated after today, dia starts beyond hoje and nothing is written.
    for (; dia <= hoje; dia = dia.addDays(1)) {
        // The same instant goes into estfechcadhorario, from which the next run works out the last
        // day done, and into estfechdt, which is part of the conflict key. It must be the day
        // being written, not the current time, or the missing days would all carry today's date.
        const QDateTime instante = MakeDateTime(dia);
        // The day's key of the daily closing refuses a second snapshot of the day, written by
        // another workstation starting at the same moment: that day is then left as it is.
        const int chave =
            RetornaValorSQL(
                QStringLiteral(
                    "INSERT INTO public.estfech (estfechcadusuparcod, estfechcadhorario, "
                    "estfechacao, estfechempparcod, estfechdt, estfechsta, estfechcod) "
                    "VALUES(:0, :1, :2, :3, :4, :5, nextval('estfech_estfechcod_seq')) "
                    "ON CONFLICT (estfechempparcod, estfechdt) WHERE estfechacao = 'INSERT DIARIO' "
                    "DO NOTHING RETURNING estfechcod"),
                VarArrayOf({Variant(Sessao.CodigoUsuario), Variant(instante),
                            Variant("INSERT DIARIO"), Variant(empresa), Variant(instante),
                            Variant("AA")}))
                .AsInteger();
        // DO NOTHING returns no row, which reads as 0: the day belongs to another workstation, and
        // adding items here would need a key this run does not have.
        if (chave <= 0)
            continue;
        // The insert names no columns of estfechi, so the select's order has to follow the table's
        // column order. The new key comes first and ties the items to their snapshot.
        ExecutaSQL(QStringLiteral("INSERT INTO estfechi (select :0, estprocod, estqtde, "
                                  "estqtdecont, estcustocompra, estcustoreal from est where "
                                  "estempparcod = :1)"),
                   VarArrayOf({Variant(chave), Variant(empresa)}));
    }
    transacao.Confirmar();
}

QStringList DataModulesIniciais()
{
    // The factories sit in a hash, which keeps no order, so this list alone decides the order of
    // creation. A new module's name has to be added here before it can be registered.
    return {QStringLiteral("TDMFeriado"),
            QStringLiteral("TDMVen"),
            QStringLiteral("TDMFin"),
            QStringLiteral("TDMConf"),
            QStringLiteral("TDMBG"),
            QStringLiteral("TDMRCA"),
            QStringLiteral("TDMCPRRel"),
            QStringLiteral("TDMMapa"),
            QStringLiteral("TDMLoc"),
            QStringLiteral("TDMImpressao"),
            QStringLiteral("TDMPVRel"),
            QStringLiteral("TDMEtiqueta"),
            QStringLiteral("TDMPVBalcaoBuscaPro"),
            QStringLiteral("TDMPVBuscaPro")};
}

void RegistrarDataModuleInicial(const QString &nome, TFabricaDataModule fabrica)
{
    // A misspelt name would otherwise be stored and never looked up, leaving the module silently
    // uncreated.
    if (!DataModulesIniciais().contains(nome))
        throw Exception(QStringLiteral("Módulo de dados desconhecido na inicialização: ") + nome);
    // Registering a name again replaces its earlier factory.
    Fabricas().insert(nome, std::move(fabrica));
}

void RegistrarDataModulesShell()
{
    // dbvux() is called when the factory runs, not when it is registered, so registration does not
    // touch the connection.
    RegistrarDataModuleInicial(QStringLiteral("TDMFeriado"), [](QObject *dono) -> QObject * {
        return new TDMFeriado(&dbvux(), dono);
    });
    RegistrarDataModuleInicial(QStringLiteral("TDMConf"), [](QObject *dono) -> QObject * {
        return new TDMConf(&dbvux(), dono);
    });
    // Core's listing data module: the cached listing keeps its rows there between calls.
    RegistrarDataModuleInicial(QStringLiteral("TDMLoc"),
                               [](QObject *dono) -> QObject * { return new TDMLoc(dono); });
}

QList<QObject *> CriaDataModulesIniciais(QObject *dono)
{
    QList<QObject *> criados;
    for (const QString &nome : DataModulesIniciais()) {
        const auto fabrica = Fabricas().constFind(nome);
        // Skips both a name nobody registered and one registered with an empty function, whose
        // call would throw.
        if (fabrica != Fabricas().constEnd() && *fabrica)
            criados << (*fabrica)(dono);
    }
    return criados;
}

QWidget *IniciaPrograma(const QStringList &argumentos, const TPassosPrograma &passos, QObject *dono)
{
    Application().SetTitle(QStringLiteral("Orvalek"));
    ExcluiArquivosMB();
    CarregaPortasImpressoras();
    new TDMComp(argumentos, dono);
    // Set before the login and before GeraFechamentoDiarioEstoque opens its transaction scope.
    TControleTransacao::DefinirBanco(&dbvux());
    // Tested before the login, so a program started the wrong way leaves no session row behind.
    if (MarcadorInicioPresente()) {
        MostraMensagem(MensagemMarcadorInicio, 8);
        return nullptr;
    }
    // The server's time was read here once; nothing keeps it: whoever needs "now" asks the
    // server (DataHoraServidor).
    if (!EfetuaLogin())
        return nullptr;
    // Created after the login and before the main form, so the form's construction can already use
    // them.
    CriaDataModulesIniciais(dono);
    QWidget *principal = passos.CriaFormPrincipal ? passos.CriaFormPrincipal() : nullptr;
    // The form exists but is not shown yet, so the release message comes up before it. The result
    // is not needed here: Terminate only asks, and the steps below still run.
    VerificaRelease();
    if (principal)
        principal->showMaximized();
    // The news never hold the start-up: the feed is downloaded in the background once the
    // main form shows, and the form shows what arrived the next time it lists them.
    try {
        // A step given by the caller replaces the background download and runs right here, so
        // start-up waits until it returns.
        if (passos.BaixaNovidades)
            passos.BaixaNovidades();
        else
            BaixaNovidadesEmSegundoPlano(dbvux(), dono);
    } catch (...) {
        // The news never stop the start-up.
    }
    GravaConfiguracaoJasper();
    GeraFechamentoDiarioEstoque();
    return principal;
}

void CarregaPortasImpressoras()
{
    QHash<QString, QString> portas;
    const QStringList arquivos = ArquivosPasta(QStringLiteral("impressoras.ini"));
    // When several names differ only in case, the first one in name order is read and the others
    // are ignored.
    if (!arquivos.isEmpty()) {
        TMemIniFile ini(arquivos.first());
        const QString secao = QStringLiteral("Portas");
        for (const QString &porta : ini.ReadSection(secao)) {
            const QString destino = ini.ReadString(secao, porta, QString()).trimmed();
            // An entry without a destination is left out, so its port is treated like one that was
            // never listed.
            if (!porta.trimmed().isEmpty() && !destino.isEmpty())
                portas.insert(porta.trimmed(), destino);
        }
    }
    // Set even when empty, so a repeated call drops the ports of the earlier map instead of adding
    // to them.
    TRawPrinter::SetPortMap(portas);
}

void EncerraSessao()
{
    // Without a logged user or a connection there is nothing to delete or no way to do it. For the
    // support login the delete simply matches no row, since ConfereLogin opened none.
    if (Sessao.CodigoUsuario <= 0 || !dbvux().Connected())
        return;
    // Only this program's own row: one taken over by another workstation stays with it.
    ExecutaSQL(QStringLiteral("delete from usuonline where usuonlineusuparcod = :0 and "
                              "usuonlineempparcod = :1 and usuonlineestacao = :2"),
               VarArrayOf({Variant(Sessao.CodigoUsuario), Variant(Sessao.CodigoEmpresa),
                           Variant(EstacaoSessao())}));
}
