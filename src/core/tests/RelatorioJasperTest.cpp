// Report requests: parameters, the viewer's argument list, how its end is reported, and the
// address of the report web page.
#include "core/printing/RelatorioJasper.h"
#include "core/controls/Navegador.h"
#include "core/listings/Listagens.h"

#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/tests/ImpressaoTestSupport.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Paths.h"
#include "platform/system/Processes.h"
#include "platform/system/Registry.h"
#include "testsupport/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks how a report request turns into a viewer command line or a web address, and what the user
// is told when it cannot run. SetUp points the registry store, the program folder and the session
// at per-test values and swaps the process starter for a recorder, so a test reads the command
// from iniciados instead of launching anything. The helpers then put a fake java, an empty viewer
// jar, report files and options in the temporary folder. Everything replaced is process-wide, so
// TearDown has to put it back before the fixture is destroyed.
class RelatorioJasperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // The options live in a file of this test's own folder, so Opcao starts from an empty
        // store and cannot touch the real settings.
        TRegistry::SetStoreFileName(pasta.filePath(QStringLiteral("registro.ini")));
        // A null array records that the variable was not set at all; TearDown relies on that to
        // choose between removing it and restoring a value.
        programa = qgetenv("ORVALEK_HOME");
        qputenv("ORVALEK_HOME", pasta.filePath(QStringLiteral("orvalek")).toUtf8());
        // The whole session is copied before the user code is changed. The code 1234 is what later
        // appears as P_USU=1234 in the expected argument lists.
        sessaoAnterior = Sessao;
        Sessao.CodigoUsuario = 1234;
        DefineAliasVisualizador(QStringLiteral("Orvalek"));
        DefineServidorRelatorios(QString());
        // The recorder returns true, so the caller goes on as if the program had started. It
        // captures this, so it must not stay installed after the fixture is gone.
        anterior =
            SetProgramStarter([this](const QString &p, const QStringList &a, const QString &) {
                // The program goes in front of its arguments: entry 0 is java and the arguments
                // count from 1.
                iniciados << (QStringList{p} + a);
                return true;
            });
    }

    void TearDown() override
    {
        SetProgramStarter(anterior);
        Sessao = sessaoAnterior;
        DefineAliasVisualizador(QStringLiteral("Orvalek"));
        DefineServidorRelatorios(QString());
        TRegistry::SetStoreFileName(QString());
        if (programa.isNull())
            qunsetenv("ORVALEK_HOME");
        else
            qputenv("ORVALEK_HOME", programa);
    }

    // Writes one viewer option, replacing an earlier value of the same name. The ASSERT leaves
    // only this helper, so a failure here is recorded but the test that called it goes on.
    void Opcao(const QString &nome, const QString &valor)
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\Orvalek\\Relatorios"), true));
        r.WriteString(nome, valor);
    }

    // A stand-in for java: writes its arguments, one per line, to argumentos.txt and ends with
    // the code in ORV_JAVA_SAIDA, after printing ORV_JAVA_ERRO to its error output.
    QString JavaFalso()
    {
        // The script is named "java" in the test's folder; a test makes the program use it by
        // storing the returned path in the "Java" option.
        const QString script = pasta.filePath(QStringLiteral("java"));
        QFile f(script);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The quoted "$@" keeps each argument whole, blanks included, so one line of the output
        // file is one argument as the process received it. The exit code comes last and defaults
        // to 0 when ORV_JAVA_SAIDA is unset or empty.
        f.write("#!/bin/sh\n"
                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$ORV_JAVA_ARGS\"\n"
                "[ -n \"$ORV_JAVA_ERRO\" ] && echo \"$ORV_JAVA_ERRO\" >&2\n"
                "exit ${ORV_JAVA_SAIDA:-0}\n");
        f.close();
        // Without the execute permission the system would refuse to start the script.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        // The child process inherits this environment, which is how the script learns where to
        // write.
        qputenv("ORV_JAVA_ARGS", pasta.filePath(QStringLiteral("argumentos.txt")).toUtf8());
        return script;
    }

    // Creates an empty jar and returns its path. Its content does not matter, since the fake java
    // never opens it; only its presence does.
    QString Visualizador()
    {
        const QString jar = pasta.filePath(QStringLiteral("viewer/jasperviewer.jar"));
        // The folder is made first because opening a QFile for writing does not create missing
        // folders.
        QDir().mkpath(QFileInfo(jar).path());
        QFile f(jar);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return jar;
    }

    // The report's file in the program folder's "relatorios" ("<name>.jasper" unless told).
    static void Instala(const QString &relatorio,
                        const QString &extensao = QStringLiteral(".jasper"))
    {
        const QDir relatorios(ProgramFile(QStringLiteral("relatorios")));
        // mkpath(".") creates the folder itself together with its missing parents, including the
        // program folder that SetUp only names.
        ASSERT_TRUE(relatorios.mkpath(QStringLiteral(".")));
        QFile f(relatorios.filePath(relatorio + extensao));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // Reads back what the fake java wrote. The list is empty when the script has not run, because
    // the file does not exist then.
    QStringList ArgumentosRecebidos()
    {
        QFile f(pasta.filePath(QStringLiteral("argumentos.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // Each argument ends with a line feed, so the split leaves one empty piece at the end:
        // "a\nb\n" gives "a", "b" and "". An argument holding a line feed would count as two.
        linhas.removeLast();
        return linhas;
    }

    // Declared first and therefore destroyed last; the destructor removes the folder with
    // everything the helpers put in it.
    QTemporaryDir pasta;
    QByteArray programa;
    TSessao sessaoAnterior;
    TDialogosTeste dialogos;
    QList<QStringList> iniciados;
    TProgramStarter anterior;
};

TEST_F(RelatorioJasperTest, Parametros)
{
    // P_USU is never added here, yet it leads the list: the request takes it from the session. The
    // others follow in the order they were added.
    TRelatorioJasper r(QStringLiteral("ov_clientes"));
    // An empty text is sent as "0", not as an empty value.
    r.AdicionarParametro(QStringLiteral("P_NOME"), QString());
    r.AdicionarParametroInteiro(QStringLiteral("P_EMP"), 12);
    // The flag decides whether the time is kept: true gives 2026-12-10T16:30:05, while false below
    // drops 08:00 and leaves 2026-01-02.
    r.AdicionarParametroData(QStringLiteral("P_DT"), true,
                             MakeDateTime(QDate(2026, 12, 10), QTime(16, 30, 5)));
    r.AdicionarParametroData(QStringLiteral("P_DIA"), false,
                             MakeDateTime(QDate(2026, 1, 2), QTime(8, 0)));
    EXPECT_EQ(r.Parametros(), QStringList({"P_USU=1234", "P_NOME=0", "P_EMP=12",
                                           "P_DT=2026-12-10T16:30:05", "P_DIA=2026-01-02"}));
    EXPECT_EQ(FormatoRelatorioParaTexto(frVisualizar), "VIS");
    EXPECT_EQ(FormatoRelatorioParaTexto(frHTML), "HTML");
}

TEST_F(RelatorioJasperTest, VisualizadorRecebeUmArgumentoPorParametro)
{
    const QString java = JavaFalso();
    const QString jar = Visualizador();
    Opcao(QStringLiteral("Java"), java);
    Opcao(QStringLiteral("Visualizador"), jar);
    // An alias with a blank shows that it reaches the viewer as one argument rather than two.
    DefineAliasVisualizador(QStringLiteral("Orvalek Ext"));
    Instala(QStringLiteral("ov_vendas"));
    Instala(QStringLiteral("ov_clientes"));

    TRelatorioVisualizador somenteUsuario(QStringLiteral("ov_vendas"));
    EXPECT_TRUE(somenteUsuario.Gerar(frVisualizar));
    // The trailing slash lets the expected path be built by appending the name. The viewer gets
    // that path without ".jasper", although the installed file has the extension.
    const QString relatorios = QDir(ProgramFolder()).filePath(QStringLiteral("relatorios/"));
    ASSERT_EQ(iniciados.size(), 1);
    EXPECT_EQ(iniciados[0], QStringList({java, "-jar", jar, "Orvalek Ext", relatorios + "ov_vendas",
                                         "VIS", "N", "P_USU=1234"}));

    TRelatorioVisualizador r(QStringLiteral("ov_clientes"));
    // Quotes, "&", ";" and "|" mean something to a shell. The values are expected unchanged, each
    // in a single list entry, so no quoting or escaping may be added on the way.
    r.AdicionarParametro(QStringLiteral("P_NOME"), QStringLiteral("Casa d'Água \"Central\" & Cia"));
    r.AdicionarParametro(QStringLiteral("P_FILTRO"), QStringLiteral("a b; rm -rf ~ | x"));
    EXPECT_TRUE(r.Gerar(frHTML));
    ASSERT_EQ(iniciados.size(), 2);
    // mid(5) skips java, "-jar", the jar, the alias and the report path, which the first request
    // has already checked; the format is entry 5.
    EXPECT_EQ(iniciados[1].mid(5),
              QStringList({"HTML", "N", "P_USU=1234", "P_NOME=Casa d'Água \"Central\" & Cia",
                           "P_FILTRO=a b; rm -rf ~ | x"}));
    EXPECT_TRUE(dialogos.Records().isEmpty());
}

TEST_F(RelatorioJasperTest, ArquivoSoEAnunciadoQuandoOVisualizadorTerminaBem)
{
    const QString java = JavaFalso();
    Opcao(QStringLiteral("Java"), java);
    Opcao(QStringLiteral("Visualizador"), Visualizador());

    Instala(QStringLiteral("ov_titulos"));

    // The real process, not the recorder: the arguments arrive one by one.
    qputenv("ORV_JAVA_SAIDA", "0");
    TRelatorioVisualizador r(QStringLiteral("ov_titulos"));
    // The double blank and the quotes would be lost or changed if the arguments were joined into
    // one command line and split again.
    r.AdicionarParametro(QStringLiteral("P_OBS"), QStringLiteral("dois  espaços & \"aspas\""));
    // The expected message is registered before the request. Records() is still empty after this,
    // so it counts messages shown, not messages registered.
    dialogos.Mensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."));
    // Gerar returns true once the viewer is under way, not when the file is ready. The result is
    // known only when the process ends.
    ASSERT_TRUE(r.Gerar(frPDF));
    EXPECT_TRUE(dialogos.Records().isEmpty())
        << "a mensagem não vem antes de o visualizador terminar";
    // Waiting this way keeps the event loop running, which lets the end of the process be noticed
    // and the message shown; it gives up after 10 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(dialogos.Records().size(), qsizetype(1), 10000);
    // Formats that produce a file are not run through the replaced starter, since the program must
    // follow the process to its end.
    EXPECT_TRUE(iniciados.isEmpty());
    const QStringList recebidos = ArgumentosRecebidos();
    // The script sees its arguments without the program itself: "-jar", jar, alias, path, format,
    // "N" and two parameters make 8. That is why the format is at 4 here and at 5 in the recorded
    // lists.
    ASSERT_EQ(recebidos.size(), 8);
    EXPECT_EQ(recebidos.mid(4),
              QStringList({"PDF", "N", "P_USU=1234", "P_OBS=dois  espaços & \"aspas\""}));

    // A viewer that fails: its code and error output, and no success message.
    qputenv("ORV_JAVA_SAIDA", "3");
    qputenv("ORV_JAVA_ERRO", "Relatorio ov_titulos nao encontrado");
    // Only a part of the message is given here; the same message must also carry the error output,
    // checked below.
    dialogos.Mensagem(QStringLiteral("terminou com erro (código 3)"));
    ASSERT_TRUE(r.Gerar(frXLS));
    // The count is cumulative, so 2 means exactly one more message than after the successful run.
    QTRY_COMPARE_WITH_TIMEOUT(dialogos.Records().size(), qsizetype(2), 10000);
    EXPECT_TRUE(
        dialogos.LastShown().contains(QStringLiteral("Relatorio ov_titulos nao encontrado")));
    // The environment outlives the test, and a later run of the script would otherwise still fail
    // with code 3.
    qunsetenv("ORV_JAVA_SAIDA");
    qunsetenv("ORV_JAVA_ERRO");
}

// An installed report that the viewer cannot show names what is missing.
TEST_F(RelatorioJasperTest, SemJavaOuSemVisualizadorDizOQueFalta)
{
    // The report has to be installed, or the request would stop at the notice that it is not
    // available and never get as far as Java.
    Instala(QStringLiteral("ov_vendas"));
    TRelatorioVisualizador r(QStringLiteral("ov_vendas"));

    Opcao(QStringLiteral("Java"), pasta.filePath(QStringLiteral("nao-existe/java")));
    Opcao(QStringLiteral("Visualizador"), Visualizador());
    dialogos.Mensagem(QStringLiteral("O Java não foi encontrado neste computador"));
    EXPECT_FALSE(r.Gerar(frPDF));

    // With Java now in place, the missing jar is the only obstacle left, and the message gives its
    // full path.
    Opcao(QStringLiteral("Java"), JavaFalso());
    Opcao(QStringLiteral("Visualizador"), pasta.filePath(QStringLiteral("sem/jasperviewer.jar")));
    dialogos.Mensagem(QStringLiteral("O visualizador de relatórios não foi encontrado:\r\n") +
                      pasta.filePath(QStringLiteral("sem/jasperviewer.jar")));
    EXPECT_FALSE(r.Gerar(frVisualizar));

    // The default viewer is jasperviewer.jar in the program folder.
    Opcao(QStringLiteral("Visualizador"), QString());
    // No jar was ever put in the program folder, so the default path is the one reported as
    // missing.
    dialogos.Mensagem(ProgramFile(QStringLiteral("jasperviewer.jar")));
    EXPECT_FALSE(r.Gerar(frVisualizar));
    EXPECT_TRUE(iniciados.isEmpty());
}

// A report neither drawn by the program nor installed is not available in this version, as the
// print manager says of an operation without layouts: with or without Java and the viewer, in
// every format, nothing is started. Installed means a file "<name>" or "<name>.jasper" of the
// program folder's "relatorios"; a folder of that name, or a file elsewhere, is not.
TEST_F(RelatorioJasperTest, RelatorioNaoInstaladoAindaNaoDisponivel)
{
    const QString aviso = QStringLiteral("Relatório ainda não disponível nesta versão: ");
    // The row without Java shows the order of the checks: the missing report is announced before
    // Java is looked for, so the notice must not mention Java.
    const struct
    {
        bool java;
        const char *formato;
    } casos[] = {{false, "VIS"}, {true, "VIS"}, {true, "PDF"}, {true, "XLS"}};
    for (const auto &caso : casos) {
        Opcao(QStringLiteral("Java"),
              caso.java ? JavaFalso() : pasta.filePath(QStringLiteral("nao-existe/java")));
        Opcao(QStringLiteral("Visualizador"), Visualizador());
        dialogos.Mensagem(aviso + QStringLiteral("ov_nao_instalado"));
        EXPECT_FALSE(ExecutaJasperViewer(QStringLiteral("ov_nao_instalado"),
                                         {QStringLiteral("P_EMP=1")},
                                         QString::fromLatin1(caso.formato), QStringLiteral("N")))
            << caso.java << caso.formato;
        EXPECT_FALSE(dialogos.LastShown().contains(QStringLiteral("Java"))) << caso.formato;
    }

    // Only a file of the report folder counts.
    QDir().mkpath(ProgramFile(QStringLiteral("relatorios/ov_pasta.jasper")));
    // This creates a real file one level above "relatorios". The name "../ov_fora" below would
    // reach it if the name were simply joined to the folder, so it must be turned down.
    QFile fora(ProgramFile(QStringLiteral("ov_fora.jasper")));
    ASSERT_TRUE(fora.open(QIODevice::WriteOnly));
    // An empty extension installs the bare name, the second accepted form of a report file.
    Instala(QStringLiteral("ov_sem_extensao"), QString());
    Instala(QStringLiteral("ov_instalado"));
    EXPECT_TRUE(RelatorioJasperInstalado(QStringLiteral("ov_instalado")));
    EXPECT_TRUE(RelatorioJasperInstalado(QStringLiteral("ov_sem_extensao")));
    for (const char *nome : {"ov_pasta", "ov_fora", "ov_nao_instalado", "", "../ov_fora"})
        EXPECT_FALSE(RelatorioJasperInstalado(QString::fromLatin1(nome))) << nome;
    dialogos.Mensagem(aviso + QStringLiteral("ov_pasta"));
    EXPECT_FALSE(ExecutaJasperViewer(QStringLiteral("ov_pasta"), {}, QStringLiteral("VIS"),
                                     QStringLiteral("N")));
    EXPECT_TRUE(iniciados.isEmpty());

    // Installed, with Java and the viewer: started.
    EXPECT_TRUE(ExecutaJasperViewer(QStringLiteral("ov_sem_extensao"), {}, QStringLiteral("VIS"),
                                    QStringLiteral("N")));
    EXPECT_TRUE(ExecutaJasperViewer(QStringLiteral("ov_instalado"), {}, QStringLiteral("VIS"),
                                    QStringLiteral("N")));
    EXPECT_EQ(iniciados.size(), 2);
    // No registered message is left over, so each expected notice was really shown.
    EXPECT_EQ(dialogos.PendingAnswers(), 0);
}

// The report is a file of the program folder's "relatorios": a name that names another folder
// is refused with its text and nothing is started.
TEST_F(RelatorioJasperTest, NomeComPastaRecusado)
{
    // Java and the viewer are both present, so a refusal can come only from the report's name.
    Opcao(QStringLiteral("Java"), JavaFalso());
    Opcao(QStringLiteral("Visualizador"), Visualizador());
    // Besides separators of either kind and an absolute path, ".." is refused even inside a plain
    // name such as "ov..x".
    for (const char *nome :
         {"../ov_vendas", "sub/ov_vendas", "/etc/passwd", "..", "ov..x", "..\\..\\ov_vendas"}) {
        const QString relatorio = QString::fromLatin1(nome);
        dialogos.Mensagem(QStringLiteral("Nome de relatório inválido (o relatório fica na pasta "
                                         "\"relatorios\"): ") +
                          relatorio);
        EXPECT_FALSE(ExecutaJasperViewer(relatorio, {QStringLiteral("P_EMP=1")},
                                         QStringLiteral("VIS"), QStringLiteral("N")))
            << nome;
    }
    EXPECT_TRUE(iniciados.isEmpty());
    EXPECT_EQ(dialogos.PendingAnswers(), 0);
}

TEST_F(RelatorioJasperTest, EnderecoDaPaginaCodificaOsValores)
{
    // Only the host is given; MontaURL adds the scheme, the page's path and the query.
    DefineServidorRelatorios(QStringLiteral("relatorios.local"));
    TRelatorioWebBrowser r(QStringLiteral("kq_vendas"));
    // Left as they are, "&" would end the value, "#" would end the query and "%" would be read as
    // the start of an escape. They become %26, %23 and %25, and a blank becomes %20 rather than
    // "+".
    r.AdicionarParametro(QStringLiteral("P_NOME"), QStringLiteral("João & Maria=100% #1 ?"));
    r.AdicionarParametroData(QStringLiteral("P_DT"), false, MakeDateTime(QDate(2026, 12, 10)));

    const QUrl pdf = r.MontaURL(frPDF);
    EXPECT_EQ(pdf.toString(QUrl::FullyEncoded),
              "http://relatorios.local/jasperphp/gerarRelatorio.php?relatorio=kq_vendas&formato=pdf"
              "&P_USU=1234&P_NOME=Jo%C3%A3o%20%26%20Maria%3D100%25%20%231%20%3F&P_DT=2026-12-10");
    // Decoding the query gives back the original text, so the value was encoded once and not
    // twice.
    const QUrlQuery consulta(pdf);
    EXPECT_EQ(consulta.queryItemValue(QStringLiteral("P_NOME"), QUrl::FullyDecoded),
              QStringLiteral("João & Maria=100% #1 ?"));

    // Format 0 writes nothing between the two "&".
    EXPECT_TRUE(r.MontaURL(frVisualizar)
                    .toString(QUrl::FullyEncoded)
                    .endsWith("?relatorio=kq_vendas&&P_USU=1234&P_NOME=Jo%C3%A3o%20%26%20Maria%"
                              "3D100%25%20%231%20%3F&P_DT=2026-12-10"));

    QList<QUrl> abertos;
    // The opener fills a local list by reference, so it is replaced again right after the call,
    // before an ASSERT can leave the test.
    const TUrlOpener anteriorUrl = SetUrlOpener([&](const QUrl &url) {
        abertos << url;
        return true;
    });
    EXPECT_TRUE(r.Exibir(frHTML));
    SetUrlOpener(anteriorUrl);
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(QUrlQuery(abertos[0]).queryItemValue(QStringLiteral("formato")),
              QStringLiteral("html"));

    // Each piece ends with "&" so that pieces can be joined directly. An empty value yields no
    // piece at all, unlike AdicionarParametro, which sends "0".
    EXPECT_EQ(MontaParametroURL(QStringLiteral("P_USU"), QStringLiteral("Loja & Cia")),
              QStringLiteral("P_USU=Loja%20%26%20Cia&"));
    EXPECT_EQ(MontaParametroURL(QStringLiteral("P_USU"), QString()), QString());
    EXPECT_FALSE(
        AbreRelatorioNavegador(QStringLiteral("kq_vendas"), QStringLiteral("formato=pdf&")));
}

TEST_F(RelatorioJasperTest, ServidorDaPaginaVemDaConfiguracaoQuandoNaoHaOutro)
{
    TestDatabase::Conecta(dbvux());
    // The two companies cover both cases: 7001 has a server address with blanks around it, which
    // must be trimmed, and 7002 has none.
    for (const char *sql : {"insert into par (parcod, pardes) values (7001, 'Empresa A'), "
                            "(7002, 'Empresa B')",
                            "insert into emp (empparcod) values (7001), (7002)",
                            "insert into conf (confempparcod, conf_jasper_ip) values "
                            "(7001, ' 10.0.0.9 '), (7002, null)"})
        dbvux().Execute(QString::fromLatin1(sql));

    // SetUp left the report server empty, so the constructor has to look in the settings of the
    // session's company.
    DefineEmpresaSessao(7002);
    try {
        TRelatorioWebBrowser semServidor(QStringLiteral("kq_vendas"));
        // Reached only if the constructor did not throw. ADD_FAILURE records the failure without
        // throwing, so the handler below is not entered.
        ADD_FAILURE() << "devia recusar";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  "Os relatórios Jasper não estão configurados no sistema.\r\nAcesse a rotina "
                  "\"Parametros\" na aba \"Relatórios Jasper\" para realizar a configuração."
                  "\r\nPreencha o campo \"IP Servidor\".");
    }

    DefineEmpresaSessao(7001);
    TRelatorioWebBrowser r(QStringLiteral("kq_vendas"));
    EXPECT_EQ(r.MontaURL(frPDF).host(), QStringLiteral("10.0.0.9"));
    // The address found in the settings is also kept as the current report server, not just used
    // for this one request.
    EXPECT_EQ(ServidorRelatorios(), QStringLiteral("10.0.0.9"));

    // A host already known (the database server's) is kept.
    DefineServidorRelatorios(QStringLiteral("banco.local"));
    // Company 7001 is still the current one, yet its configured address is not used: a known host
    // takes precedence over the settings.
    EXPECT_EQ(TRelatorioWebBrowser(QStringLiteral("kq_vendas")).MontaURL(frHTML).host(),
              QStringLiteral("banco.local"));
}

// A page fetched from a small server of the test into a file; a failed fetch writes nothing.
TEST(BaixaArquivoURL, GravaAPaginaOuDevolveFalso)
{
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    // The server runs in the test's own thread, so it can answer only while BaixaArquivoURL
    // processes events as it waits.
    QObject::connect(&servidor, &QTcpServer::newConnection, &servidor, [&servidor] {
        QTcpSocket *conexao = servidor.nextPendingConnection();
        // A request may arrive in several pieces. The buffer is shared with the handler so that it
        // lasts as long as the connection does.
        auto pedido = std::make_shared<QByteArray>();
        QObject::connect(conexao, &QTcpSocket::readyRead, conexao, [conexao, pedido] {
            *pedido += conexao->readAll();
            // The blank line ends the request's headers; until it arrives there is nothing to
            // answer.
            if (!pedido->contains("\r\n\r\n"))
                return;
            const bool existe = pedido->startsWith("GET /relatorio.html ");
            const QByteArray corpo = existe
                                         ? QByteArray("<html><body>Relat\xc3\xb3rio</body></html>")
                                         : QByteArray("nada");
            // Content-Length counts bytes: the accented letter takes two, so the page is 36 bytes
            // long for 35 characters.
            conexao->write((existe ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                           QByteArray("Content-Length: ") + QByteArray::number(corpo.size()) +
                           "\r\nConnection: close\r\n\r\n" + corpo);
            // Closes only after the pending data has been written, so the reply is not cut short.
            conexao->disconnectFromHost();
        });
        QObject::connect(conexao, &QTcpSocket::disconnected, conexao, &QObject::deleteLater);
    });
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(servidor.serverPort());

    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("text.txt"));
    ASSERT_TRUE(BaixaArquivoURL(base + QStringLiteral("relatorio.html"), arquivo));
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido.readAll(), QByteArray("<html><body>Relat\xc3\xb3rio</body></html>"));

    const QString outro = pasta.filePath(QStringLiteral("outro.txt"));
    // Three ways to fail: a 404 reply, a text that is not an address, and a port where no server
    // is expected. The 404 has a body, "nada", which must not end up in the file.
    for (const QString &endereco :
         {base + QStringLiteral("nao-existe.html"), QStringLiteral("endereço inválido"),
          QStringLiteral("http://127.0.0.1:1/x")}) {
        EXPECT_FALSE(BaixaArquivoURL(endereco, outro)) << endereco.toStdString();
        EXPECT_FALSE(QFileInfo::exists(outro)) << endereco.toStdString();
    }
    // Here the page itself is available, but the target's folder does not exist; failing to write
    // also returns false.
    EXPECT_FALSE(BaixaArquivoURL(base + QStringLiteral("relatorio.html"),
                                 pasta.filePath(QStringLiteral("nao/existe.txt"))));
}

} // namespace
