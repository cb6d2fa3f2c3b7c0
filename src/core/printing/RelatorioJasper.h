#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

// Requests of the reports rendered outside the program: the Java report viewer (reports
// "ov_…") and the report web page (reports "kq_…"). A request is a report name and a list of
// parameters "NAME=value", in the order added; the first is P_USU, the logged user.

enum TFormatoRelatorio { frVisualizar = 0, frPDF = 1, frXLS = 2, frHTML = 3 };

// What the report launch takes from the connection: the alias of the shared connection,
// handed to the viewer ("Orvalek" until set), and the report-server host of the web page (the
// data source's server name; empty until set). The main data module sets them when it connects.
QString AliasVisualizador();
void DefineAliasVisualizador(const QString &alias);
QString ServidorRelatorios();
void DefineServidorRelatorios(const QString &servidor);

// The Java program that runs the Java tools beside the program (the report viewer, the
// spreadsheet exporter): the per-user option "Java" (key \Software\Orvalek\Relatorios), else
// the "java" found on the PATH; empty when there is none.
QString ProgramaJava();

// "VIS", "PDF", "XLS", "HTML".
QString FormatoRelatorioParaTexto(TFormatoRelatorio formato);

class TRelatorioJasper
{
public:
    // Keeps the name and adds P_USU with the logged user's party code.
    explicit TRelatorioJasper(const QString &relatorio);
    virtual ~TRelatorioJasper() = default;

    QString Relatorio() const { return relatorio_; }
    const QStringList &Parametros() const { return parametros_; }

    // NAME=value; an empty value is sent as "0".
    void AdicionarParametro(const QString &nome, const QString &valor);
    void AdicionarParametroInteiro(const QString &nome, qint64 valor);
    // Replaces the value of a parameter already added (in its place), else adds it.
    void DefinirParametro(const QString &nome, const QString &valor);
    // The date as yyyy-mm-dd, followed by "T" and hh:mm:ss when comHora.
    void AdicionarParametroData(const QString &nome, bool comHora, const QDateTime &valor);

private:
    QString relatorio_;
    QStringList parametros_;
};

// The request handed to the Java viewer.
class TRelatorioVisualizador : public TRelatorioJasper
{
public:
    using TRelatorioJasper::TRelatorioJasper;

    // ExecutaJasperViewer with this report, its parameters, the format's text and the flag "N".
    bool Gerar(TFormatoRelatorio formato);
};

// The request shown by the report web page, on the report-server host: the session's database
// server, else conf_jasper_ip of the company's configuration.
class TRelatorioWebBrowser : public TRelatorioJasper
{
public:
    // Raises Exception with the configuration message when no host is known.
    explicit TRelatorioWebBrowser(const QString &relatorio);

    // http://host/jasperphp/gerarRelatorio.php?relatorio=…&formato=…&P_USU=…, every value
    // percent-encoded.
    QUrl MontaURL(TFormatoRelatorio formato) const;
    // Opens the address in the system's browser; a failure is shown as a warning.
    bool Exibir(TFormatoRelatorio formato);

private:
    void LeConfiguracao();
};

// How the viewer is started: the program and its arguments, one element per argument.
struct TComandoVisualizador
{
    QString Programa;
    QStringList Argumentos;
};

// java -jar <viewer> <alias> <program folder>/relatorios/<report> <format> <flag> <parameters…>
// A report name holding "/", "\\" or ".." raises Exception "Nome de relatório inválido (o
// relatório fica na pasta "relatorios"): " + the name (ExecutaJasperViewer shows it, false).
// The Java program is the per-user option "Java" (key \Software\Orvalek\Relatorios), else the
// "java" found on the PATH (empty when none); the viewer is the option "Visualizador", else
// "jasperviewer.jar" in the program folder.
TComandoVisualizador MontaComandoJasperViewer(const QString &relatorio,
                                              const QStringList &parametros, const QString &formato,
                                              const QString &flag);

// Whether the report is installed for the viewer: a file "<report>" or "<report>.jasper" in the
// program folder's "relatorios" (a name naming another folder never is).
bool RelatorioJasperInstalado(const QString &relatorio);

// A report registered with RegistrarRelatorioJasper (RelatorioPrograma.h) is drawn by the
// program instead (GeraRelatorioPrograma), whatever the flag. A report neither registered nor
// installed (RelatorioJasperInstalado) is told as the print manager tells an operation without
// layouts, "Relatório ainda não disponível nesta versão: " + the name (a warning; false), never
// as a missing Java. Otherwise starts the viewer with an argument list. A missing Java or
// viewer, or a start that fails, is shown as a warning and gives false. For "PDF" and "XLS" the
// viewer writes a file: the success message "Arquivo gerado com sucesso na sua Área de trabalho."
// is shown when it has ended without error, a warning with its exit code and error output
// otherwise. True when it was started.
bool ExecutaJasperViewer(const QString &relatorio, const QStringList &parametros,
                         const QString &formato, const QString &flag);

// MontaParametroURL (one "name=value&" pair of the report address) is in core/Listagens.h.

// The address of a report asked by a report screen of the web page. No address is built for
// these requests: the result is empty and AbreRelatorioNavegador opens nothing.
QString MontaURLRelatorio(const QString &relatorio, const QString &parametros);
// A report registered for the reader (RelatorioLeitor.h), else one the program draws
// (RegistrarRelatorioJasper), is drawn in the preview with the "&"-separated pairs of
// `parametros`. Otherwise opens the report's address in the system's browser; false when there
// is no address.
bool AbreRelatorioNavegador(const QString &relatorio, const QString &parametros);

// Opens an address of the report reader (an address the server already built, such as the one
// "f_retornar_url_jasperreader" returns): when its "relatorio" names a report registered for the
// reader (RelatorioLeitor.h), the program draws it in the preview with the address's other pairs;
// any other address goes to the system's browser. A failure to open is shown as a warning
// "Não foi possível abrir o relatório: " + the address; false then.
bool AbreLeitorRelatorio(const QString &endereco);
