/*
 * Sends a named report to one of several outputs: drawing code inside the program, an external
 * Java viewer, or a page opened in the browser. The report classes collect "name=value" texts;
 * these become either command-line arguments or the query of a web address. Reports registered as
 * drawn by the program are tried before the viewer is started. The viewer alias and the server
 * address are kept once for the whole process, so changing either affects each report made
 * afterwards. Failures the user should know about are shown as messages, and the calls that run a
 * report answer with a bool.
 */
#include "core/printing/RelatorioJasper.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/printing/AvisosImpressao.h"
#include "core/printing/RelatorioLeitor.h"
#include "core/printing/RelatorioPrograma.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Paths.h"
#include "platform/system/Processes.h"
#include "platform/system/Registry.h"
#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Returns a reference to the one stored alias, so DefineAliasVisualizador changes it by assigning
// to the result. Being a local static, the text is built on the first call and does not depend on
// the initialization order of other globals.
QString &Alias()
{
    static QString alias = QStringLiteral("Orvalek");
    return alias;
}

// Starts empty, which LeConfiguracao takes as "not read yet"; once filled, by it or by
// DefineServidorRelatorios, the database is not asked again.
QString &Servidor()
{
    static QString servidor;
    return servidor;
}

// Holds the "Java" and "Visualizador" options that override the program and the jar used to run
// the viewer.
const QString kChaveOpcoes = QStringLiteral("\\Software\\Orvalek\\Relatorios");

// A key that cannot be opened gives an empty text, the same as a blank value, so callers need one
// test to fall back to their default.
QString LeOpcao(const QString &nome)
{
    TRegistry registro;
    if (!registro.OpenKeyReadOnly(kChaveOpcoes))
        return QString();
    return registro.ReadString(nome).trimmed();
}

// A configured path replaces the jar of the program folder entirely. Whether the file exists is
// checked later, by ExecutaJasperViewer.
QString ArquivoVisualizador()
{
    const QString opcao = LeOpcao(QStringLiteral("Visualizador"));
    return opcao.isEmpty() ? ProgramFile(QStringLiteral("jasperviewer.jar")) : opcao;
}

// Runs a handler of a process signal; an exception goes to the application's handler.
template <typename F> void ProtegeSinal(F &&f)
{
    // Qt does not support exceptions leaving a slot, so they must be stopped before control
    // returns to the signal's sender.
    try {
        f();
    } catch (...) {
        TApplication::Instance().HandleException(nullptr);
    }
}

// Keeps the end of the output: of 7 lines with `quantas` 5, mid(2) leaves the last five. Trimming
// the whole text first stops a final line break from counting as a line. Empty output gives an
// empty text, which the caller tests before adding it to its message.
QString UltimasLinhas(const QByteArray &saida, int quantas)
{
    QStringList linhas = QString::fromLocal8Bit(saida).trimmed().split(QLatin1Char('\n'));
    if (linhas.size() > quantas)
        linhas = linhas.mid(linhas.size() - quantas);
    // Splitting on the line feed leaves a carriage return at the end of lines that had both;
    // trimming removes it before the lines are joined again.
    for (QString &l : linhas)
        l = l.trimmed();
    return linhas.join(QStringLiteral("\r\n"));
}

// Waits for a viewer that writes a file and reports how it ended; the process deletes
// itself when done.
void AcompanhaVisualizador(const TComandoVisualizador &comando)
{
    // Allocated on the heap with the application as parent, because the process must outlive this
    // function, which returns without waiting.
    auto *processo = new QProcess(QCoreApplication::instance());
    processo->setProgram(comando.Programa);
    processo->setArguments(comando.Argumentos);
    processo->setWorkingDirectory(ProgramFolder());
    // Only the error output is used, for the failure message; the standard output is discarded
    // instead of piling up in memory.
    processo->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(
        processo, &QProcess::finished, processo,
        [processo](int codigo, QProcess::ExitStatus estado) {
            // The deletion is only queued, so the handler can still read the error output below.
            processo->deleteLater();
            ProtegeSinal([&] {
                // Both tests are needed: the exit code has a meaning only after a normal exit, and
                // a crash must not count as success.
                if (estado == QProcess::NormalExit && codigo == 0) {
                    MostraInformacao(
                        QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."));
                    return;
                }
                QString texto = estado == QProcess::NormalExit
                                    ? QStringLiteral("O visualizador de relatórios terminou com "
                                                     "erro (código %1); o arquivo não foi gerado.")
                                          .arg(codigo)
                                    : QStringLiteral("O visualizador de relatórios foi "
                                                     "interrompido; o arquivo não foi gerado.");
                const QString erro = UltimasLinhas(processo->readAllStandardError(), 5);
                if (!erro.isEmpty())
                    texto += QStringLiteral("\r\n\r\n") + erro;
                MostraAviso(texto);
            });
        });
    QObject::connect(processo, &QProcess::errorOccurred, processo,
                     [processo](QProcess::ProcessError erro) {
                         // A process that fails to start never emits finished, so this handler
                         // must report it and delete the object. A crash does emit finished as
                         // well; returning here avoids two messages for it.
                         if (erro != QProcess::FailedToStart)
                             return;
                         processo->deleteLater();
                         ProtegeSinal([&] {
                             MostraAviso(QStringLiteral("Não foi possível iniciar o visualizador "
                                                        "de relatórios: ") +
                                         processo->errorString());
                         });
                     });
    processo->start();
}

} // namespace

// Returns an empty text when no usable Java is found, which ExecutaJasperViewer turns into a
// message. A configured option is final: if it is bad, the default "java" is not tried in its
// place.
QString ProgramaJava()
{
    const QString opcao = LeOpcao(QStringLiteral("Java"));
    if (!opcao.isEmpty()) {
        // An absolute path must be an existing executable file; anything else, such as a bare
        // command name, is looked up in the system's search path.
        const QFileInfo info(opcao);
        if (info.isAbsolute())
            return info.isFile() && info.isExecutable() ? opcao : QString();
        return QStandardPaths::findExecutable(opcao);
    }
    return QStandardPaths::findExecutable(QStringLiteral("java"));
}

QString AliasVisualizador()
{
    return Alias();
}

void DefineAliasVisualizador(const QString &alias)
{
    Alias() = alias;
}

QString ServidorRelatorios()
{
    return Servidor();
}

void DefineServidorRelatorios(const QString &servidor)
{
    Servidor() = servidor.trimmed();
}

// ExecutaJasperViewer compares these texts to choose how the viewer is started, and
// AbreRelatorioNavegador passes "VIS" itself, so a change here must be made there too.
QString FormatoRelatorioParaTexto(TFormatoRelatorio formato)
{
    switch (formato) {
    case frVisualizar:
        return QStringLiteral("VIS");
    case frPDF:
        return QStringLiteral("PDF");
    case frXLS:
        return QStringLiteral("XLS");
    case frHTML:
        return QStringLiteral("HTML");
    }
    return QString();
}

// --- TRelatorioJasper --------------------------------------------------------------------

TRelatorioJasper::TRelatorioJasper(const QString &relatorio) : relatorio_(relatorio)
{
    // Added in the base constructor, so the session's user is the first parameter of both the
    // viewer and the browser reports.
    AdicionarParametroInteiro(QStringLiteral("P_USU"), Sessao.CodigoUsuario);
}

// Appends without looking for an earlier parameter of the same name; DefinirParametro is the one
// that replaces. An empty value is stored as "0", so a name is never sent with nothing after the
// equals sign.
void TRelatorioJasper::AdicionarParametro(const QString &nome, const QString &valor)
{
    parametros_ << nome + QLatin1Char('=') + (valor.isEmpty() ? QStringLiteral("0") : valor);
}

void TRelatorioJasper::DefinirParametro(const QString &nome, const QString &valor)
{
    // The equals sign is part of the prefix so that a name matches whole: setting "P_U" must not
    // overwrite "P_USU=7".
    const QString prefixo = nome + QLatin1Char('=');
    for (QString &p : parametros_) {
        if (p.startsWith(prefixo)) {
            // The entry is changed in its place, keeping the order of the parameters; only the
            // first match is replaced.
            p = prefixo + (valor.isEmpty() ? QStringLiteral("0") : valor);
            return;
        }
    }
    AdicionarParametro(nome, valor);
}

void TRelatorioJasper::AdicionarParametroInteiro(const QString &nome, qint64 valor)
{
    AdicionarParametro(nome, QString::number(valor));
}

void TRelatorioJasper::AdicionarParametroData(const QString &nome, bool comHora,
                                              const QDateTime &valor)
{
    // Year, month and day in fixed digits, independent of the user's locale; with `comHora`, noon
    // adds "T12:00:00".
    QString texto = valor.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (comHora)
        texto += QLatin1Char('T') + valor.time().toString(QStringLiteral("HH:mm:ss"));
    AdicionarParametro(nome, texto);
}

bool TRelatorioVisualizador::Gerar(TFormatoRelatorio formato)
{
    return ExecutaJasperViewer(Relatorio(), Parametros(), FormatoRelatorioParaTexto(formato),
                               QStringLiteral("N"));
}

// --- TRelatorioWebBrowser ----------------------------------------------------------------

TRelatorioWebBrowser::TRelatorioWebBrowser(const QString &relatorio) : TRelatorioJasper(relatorio)
{
    // Raises when no server is configured, so an object that was built has an address for
    // MontaURL.
    LeConfiguracao();
}

void TRelatorioWebBrowser::LeConfiguracao()
{
    // The query runs only while no address is known, for the session's company. Of the row, only
    // the first column is used.
    if (Servidor().isEmpty()) {
        const Variant conf =
            RetornaValorSQL(QStringLiteral("select conf_jasper_ip,conf_jasper_porta,"
                                           "conf_jasper_caminho,conf_jasper_banco "
                                           "from conf "
                                           "where confempparcod = :0"),
                            Sessao.CodigoEmpresa);
        Servidor() = conf[0].AsString().trimmed();
    }
    if (Servidor().isEmpty())
        throw Exception(QStringLiteral(
            "Os relatórios Jasper não estão configurados no sistema.\r\n"
            "Acesse a rotina \"Parametros\" na aba \"Relatórios Jasper\" para realizar a "
            "configuração.\r\nPreencha o campo \"IP Servidor\"."));
}

// Names and values are encoded one by one before being joined, so a value such as "a&b" travels as
// "a%26b" and cannot start another parameter. The preview format sends no "formato" pair.
QUrl TRelatorioWebBrowser::MontaURL(TFormatoRelatorio formato) const
{
    const auto codifica = [](const QString &texto) {
        return QString::fromLatin1(QUrl::toPercentEncoding(texto));
    };
    QString consulta = QStringLiteral("relatorio=") + codifica(Relatorio()) + QLatin1Char('&');
    switch (formato) {
    case frPDF:
        consulta += QStringLiteral("formato=pdf");
        break;
    case frXLS:
        consulta += QStringLiteral("formato=xls");
        break;
    case frHTML:
        consulta += QStringLiteral("formato=html");
        break;
    case frVisualizar:
        break;
    }
    for (const QString &parametro : Parametros()) {
        // The first equals sign ends the name; later ones belong to the value, so "P_X=a=b" gives
        // the name P_X and the value "a=b".
        const int igual = parametro.indexOf(QLatin1Char('='));
        consulta += QLatin1Char('&') + codifica(parametro.left(igual)) + QLatin1Char('=') +
                    codifica(parametro.mid(igual + 1));
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // Set as an authority and not as a host, so the configured text may carry a port after a
    // colon.
    url.setAuthority(Servidor());
    url.setPath(QStringLiteral("/jasperphp/gerarRelatorio.php"));
    // The text is already percent-encoded; strict mode takes it as it is instead of trying to
    // repair it.
    url.setQuery(consulta, QUrl::StrictMode);
    return url;
}

bool TRelatorioWebBrowser::Exibir(TFormatoRelatorio formato)
{
    const QUrl url = MontaURL(formato);
    if (OpenUrl(url))
        return true;
    MostraAviso(QStringLiteral("Não foi possível abrir o navegador com o endereço do "
                               "relatório:\r\n") +
                url.toString(QUrl::FullyEncoded));
    return false;
}

// --- viewer --------------------------------------------------------------------------------

TComandoVisualizador MontaComandoJasperViewer(const QString &relatorio,
                                              const QStringList &parametros, const QString &formato,
                                              const QString &flag)
{
    // The report is a file of the program folder's "relatorios": no other folder is reached
    // through its name.
    if (relatorio.contains(QLatin1Char('/')) || relatorio.contains(QLatin1Char('\\')) ||
        relatorio.contains(QStringLiteral("..")))
        throw Exception(QStringLiteral("Nome de relatório inválido (o relatório fica na pasta "
                                       "\"relatorios\"): ") +
                        relatorio);
    TComandoVisualizador comando;
    comando.Programa = ProgramaJava();
    // The order is positional: jar, alias, report file, format, flag, then the "name=value" texts.
    // ExecutaJasperViewer reads the jar back from index 1, so nothing may be inserted before it.
    comando.Argumentos << QStringLiteral("-jar") << ArquivoVisualizador() << Alias()
                       << QDir(ProgramFolder()).filePath(QStringLiteral("relatorios/") + relatorio)
                       << formato << flag;
    for (const QString &parametro : parametros) {
        // A blank text would still take up an argument of its own, so it is left out.
        if (!parametro.trimmed().isEmpty())
            comando.Argumentos << parametro;
    }
    return comando;
}

// Applies the same name rules as MontaComandoJasperViewer but answers false where that one raises.
// The name may come with or without its extension: "vendas" is found as "vendas" or as
// "vendas.jasper".
bool RelatorioJasperInstalado(const QString &relatorio)
{
    if (relatorio.trimmed().isEmpty() || relatorio.contains(QLatin1Char('/')) ||
        relatorio.contains(QLatin1Char('\\')) || relatorio.contains(QStringLiteral("..")))
        return false;
    const QDir pasta(QDir(ProgramFolder()).filePath(QStringLiteral("relatorios")));
    return QFileInfo(pasta.filePath(relatorio)).isFile() ||
           QFileInfo(pasta.filePath(relatorio + QStringLiteral(".jasper"))).isFile();
}

// True means the report was handed over, not that it is finished: for "PDF" and "XLS" the outcome
// is shown later, when the process ends. The checks run from the report to Java to the jar, so the
// user sees the first cause only.
bool ExecutaJasperViewer(const QString &relatorio, const QStringList &parametros,
                         const QString &formato, const QString &flag)
{
    // A report the program draws itself never reaches the outside viewer.
    if (const auto registrado = RelatorioJasperRegistrado(relatorio))
        return GeraRelatorioPrograma(relatorio, *registrado, parametros, formato);
    try {
        // Building the command comes first because it refuses a bad report name by raising, which
        // the catch below shows as a message.
        const TComandoVisualizador comando =
            MontaComandoJasperViewer(relatorio, parametros, formato, flag);
        // Neither drawn here nor installed: there is nothing for the viewer to show, whether
        // or not Java is there.
        if (!RelatorioJasperInstalado(relatorio)) {
            MostraAviso(QStringLiteral("Relatório ainda não disponível nesta versão: ") +
                        relatorio);
            return false;
        }
        if (comando.Programa.isEmpty()) {
            MostraAviso(QStringLiteral("O Java não foi encontrado neste computador; o relatório "
                                       "não pode ser gerado.\r\nInstale o Java para usar o "
                                       "visualizador de relatórios."));
            return false;
        }
        const QString visualizador = comando.Argumentos.at(1);
        if (!QFileInfo(visualizador).isFile()) {
            MostraAviso(QStringLiteral("O visualizador de relatórios não foi encontrado:\r\n") +
                        QDir::toNativeSeparators(visualizador));
            return false;
        }
        // These formats leave a file and open no window, so the process is followed to tell the
        // user how it ended. The others are started and left on their own.
        if (formato == QLatin1String("PDF") || formato == QLatin1String("XLS")) {
            AcompanhaVisualizador(comando);
            return true;
        }
        if (!StartProgram(comando.Programa, comando.Argumentos, ProgramFolder())) {
            MostraAviso(QStringLiteral("Não foi possível iniciar o visualizador de relatórios."));
            return false;
        }
        return true;
    } catch (const Exception &e) {
        MostraAviso(e.Message());
        return false;
    }
}

// --- report screens of the web page ------------------------------------------------------

QString MontaURLRelatorio(const QString &, const QString &)
{
    return QString();
}

bool AbreRelatorioNavegador(const QString &relatorio, const QString &parametros)
{
    // A report the program draws: its pairs, in the preview.
    QStringList pecas;
    // Doubled or trailing separators yield no pieces: "P_A=1&&P_B=2&" gives two. The texts are
    // passed on as written, with no percent-decoding here.
    for (const QString &peca : parametros.split(QLatin1Char('&'), Qt::SkipEmptyParts))
        if (!peca.trimmed().isEmpty())
            pecas << peca;
    // A name registered in both places is drawn by the reader's version, since it is tested first.
    if (RelatorioLeitorRegistrado(relatorio))
        return DesenhaRelatorioLeitor(relatorio, pecas);
    if (const auto programa = RelatorioJasperRegistrado(relatorio))
        return GeraRelatorioPrograma(relatorio, *programa, pecas, QStringLiteral("VIS"));
    const QString endereco = MontaURLRelatorio(relatorio, parametros);
    // Without an address the answer is false and no message is shown, unlike AbreLeitorRelatorio.
    if (endereco.isEmpty())
        return false;
    return OpenUrl(QUrl(endereco));
}

bool AbreLeitorRelatorio(const QString &endereco)
{
    QString relatorio;
    QStringList pecas;
    // The order matters: LeEnderecoLeitor fills the name and the pieces that the second test and
    // the drawing use. An address it does not recognize, or a report that is not registered, goes
    // on to the browser.
    if (LeEnderecoLeitor(endereco, relatorio, pecas) && RelatorioLeitorRegistrado(relatorio))
        return DesenhaRelatorioLeitor(relatorio, pecas);
    // Strict parsing makes a malformed address invalid instead of correcting it, so it ends in the
    // message below.
    const QUrl url(endereco.trimmed(), QUrl::StrictMode);
    if (!endereco.trimmed().isEmpty() && url.isValid() && OpenUrl(url))
        return true;
    MostraAviso(QStringLiteral("Não foi possível abrir o relatório: ") + endereco);
    return false;
}
