// Login to the main window painted, on the demonstration company group: the user's click on
// "Entrar" to the first paint of the maximised main form, with the news feed on a server that
// accepts the request and never answers. Each round is a whole start-up (main data module,
// login, shared data modules, main form); the medians are printed. Rounds alternate two users:
// one who clicks the moment the dialog shows (whatever the dialog started on the connection is
// still running then and counts), and one who takes a second to type the password
// (ORVALEK_BENCH_TYPING_MS, the event loop running meanwhile), as a person does.
//
// Its floor, timed in turns with the click at once (which of the two goes first alternating
// round by round): the same work done bare. On a connection opened as the login opens its own
// (same settings, opened before the timing as the login's is opened before the dialog), the
// statements the main connection sent between the click and the first paint of the last login
// (their texts and bound values, recorded by the data layer's statement trace) sent by bare
// libpq in one pipeline, inside a transaction rolled back (the login's own transaction
// boundaries left out, its writes undone); then a bare QMainWindow with a menu bar of the
// classic menu's menus and items (their texts), maximised, from its construction to its first
// paint. The first start-up of a day also writes the day's stock snapshot and the year's
// movable holidays: it runs once before the rounds and is not counted (ORVALEK_BENCH_STATEMENTS
// set: the statements it sent are listed).
//
//     QT_QPA_PLATFORM=offscreen scripts/pg-local run build/bench/login/login_bench

#include "../common/ConexaoNua.h"
#include "app/RegistroSubsistemas.h"
#include "app/SchemaLoader.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/PgLink.h"
#include "platform/db/StatementTrace.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Alocador.h"
#include "platform/system/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SpeedButton.h"
#include "shell/ConexaoDados.h"
#include "shell/FormLogin.h"
#include "shell/FormPrincipal.h"
#include "shell/Inicializacao.h"
#include "shell/MenuClassico.h"
#include "shell/Novidades.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestServers.h"

#include "FaturamentoNua.h"
#include "GravacaoComandosBench.h"
#include "PipelineBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <mutex>

using faturamento_bench::Carga;
using faturamento_bench::Mediana;

namespace {

// Notes the moment the watched widget is first painted (and tells AoPintar, if set).
class TPrimeiraPintura : public QObject
{
public:
    QElapsedTimer *Relogio = nullptr;
    qint64 Pintado = -1;
    std::function<void()> AoPintar;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Paint && Pintado < 0) {
            Pintado = Relogio->nsecsElapsed();
            if (AoPintar)
                AoPintar();
        }
        return QObject::eventFilter(objeto, evento);
    }
};

// What the floor sends: the recorded statements inside one transaction rolled back (the login's
// own BEGIN, COMMIT and ROLLBACK left out).
std::vector<TEnvio> EnviosPiso(const TGravacaoComandos &gravacao)
{
    std::vector<TEnvio> envios{{"begin", {}}};
    for (const TEnvio &envio : gravacao.Comandos()) {
        const QByteArray comando = envio.sql.trimmed().toUpper();
        if (comando != "BEGIN" && comando != "COMMIT" && comando != "ROLLBACK")
            envios.push_back(envio);
    }
    envios.push_back({"rollback", {}});
    return envios;
}

// A menu's items as texts, with their sub-menus.
struct TItemMenu
{
    QString Texto;
    bool Separador = false;
    std::vector<TItemMenu> Itens;
};

std::vector<TItemMenu> CopiaItens(const QList<QAction *> &acoes)
{
    std::vector<TItemMenu> itens;
    for (QAction *acao : acoes) {
        TItemMenu item{acao->text(), acao->isSeparator(), {}};
        if (acao->menu())
            item.Itens = CopiaItens(acao->menu()->actions());
        itens.push_back(std::move(item));
    }
    return itens;
}

void MontaMenu(QMenu *menu, const std::vector<TItemMenu> &itens)
{
    for (const TItemMenu &item : itens) {
        if (item.Separador)
            menu->addSeparator();
        else if (item.Itens.empty())
            menu->addAction(item.Texto);
        else
            MontaMenu(menu->addMenu(item.Texto), item.Itens);
    }
}

// The floor: a bare window with the same menu bar, shown maximised; milliseconds to its first
// paint.
double JanelaNua(const std::vector<TItemMenu> &barra)
{
    QElapsedTimer relogio;
    relogio.start();
    TPrimeiraPintura pintura;
    pintura.Relogio = &relogio;
    auto janela = std::make_unique<QMainWindow>();
    janela->installEventFilter(&pintura);
    for (const TItemMenu &item : barra)
        MontaMenu(janela->menuBar()->addMenu(item.Texto), item.Itens);
    janela->showMaximized();
    EXPECT_TRUE(QTest::qWaitFor([&pintura] { return pintura.Pintado >= 0; }, 10000));
    return pintura.Pintado / 1e6;
}

struct TTempoPiso
{
    double Comandos = 0; // the pipeline, ms
    double Janela = 0;   // the bare window to its first paint, ms
    double Total() const { return Comandos + Janela; }
};

// The floor: a connection opened with the login's settings (untimed), then the login's
// statements in one pipeline and the bare window.
TTempoPiso Piso(const TDatabaseParams &dados, int esperaTrava, const std::vector<TEnvio> &envios,
                const std::vector<TItemMenu> &barra)
{
    TDatabase nua;
    nua.SetParams(dados);
    nua.SetLockTimeout(esperaTrava);
    nua.Open();
    TTempoPiso tempo;
    QElapsedTimer relogio;
    relogio.start();
    Pipeline(nua.Handle(), envios);
    tempo.Comandos = relogio.nsecsElapsed() / 1e6;
    tempo.Janela = JanelaNua(barra);
    return tempo;
}

TEST(LoginBench, LoginAteAJanelaPrincipalPintada)
{
    // The allocator as the program's main sets it (platform/rtl/Alocador.h).
    ConfiguraAlocadorPrograma();
    QTemporaryDir pasta;
    qputenv("ORVALEK_HOME", pasta.path().toUtf8());
    TRegistry::SetStoreFileName(pasta.filePath(QStringLiteral("registry.ini")));
    {
        QFile aliases(pasta.filePath(QStringLiteral("aliases.ini")));
        ASSERT_TRUE(aliases.open(QIODevice::WriteOnly | QIODevice::Text));
        aliases.write(QStringLiteral("[Orvalek]\nDatabase=%1\nServername=%2\nUID=%3\n"
                                     "Password=segredo\nPort=%4\n")
                          .arg(QString::fromUtf8(TestDatabase::DatabaseName()),
                               qEnvironmentVariable("PGHOST"), qEnvironmentVariable("PGUSER"),
                               qEnvironmentVariable("PGPORT", QStringLiteral("5432")))
                          .toUtf8());
    }
    {
        PGconn *conn = ConectaNua(TestDatabase::ConnectionString().constData());
        ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
        SchemaLoader::LoadDemo(conn);
        PQclear(PQexec(conn, "update usu set ususenha = md5('demo') where usulogin = 'demo'"));
        // Statistics, as the server's automatic analysis gathers them within a minute of a load:
        // without them the menu's statement joins the user's rights row by row (50-60 ms
        // instead of 7 ms), which no installation in use sees.
        PQclear(PQexec(conn, "analyze"));
        PQfinish(conn);
    }
    RegistraSubsistemas();

    // The news feed: a server that takes the request and never answers.
    TTestHttpServer mudo([](const TTestHttpRequest &) {
        TTestHttpAnswer resposta;
        resposta.Hang = true;
        return resposta;
    });
    ASSERT_TRUE(mudo.Listen());
    const QString feed =
        TEnderecosNovidades::FeedEm(QStringLiteral("http://127.0.0.1:%1").arg(mudo.Port()));

    const int rodadas = faturamento_bench::RodadasBench(7);
    const int digitacao = qEnvironmentVariableIsSet("ORVALEK_BENCH_TYPING_MS")
                              ? qEnvironmentVariableIntValue("ORVALEK_BENCH_TYPING_MS")
                              : 1000;
    // The floor's menu bar: the classic menu's menus and items, whichever menu the company
    // shows (the demonstration company shows the tree, and the main form then makes no bar).
    std::vector<TItemMenu> barra;
    {
        QWidget rascunho;
        barra = CopiaItens(CriaMenuClassico(&rascunho)->actions());
    }
    TGravacaoComandos gravacao;
    // One start-up from the click to the main form painted, in ms; its statements recorded when
    // `grava`.
    const auto entra = [&](bool digita, bool grava, quint64 &idas) -> double {
        DescartaDadosConexao();
        DefineAliasBanco(QStringLiteral("Orvalek"));
        ReiniciaSessao();
        Application().ResetTerminated();
        QElapsedTimer relogio;
        TScriptedDialogs dialogs;
        dialogs.AnswerForm(QStringLiteral("TFormLogin"), [&](TForm &form) {
            auto &f = static_cast<TFormLogin &>(form);
            f.EditUsuario->SetText(QStringLiteral("demo"));
            f.EditSenha->SetText(QStringLiteral("demo"));
            if (digita)
                QTest::qWait(digitacao);
            if (grava)
                gravacao.Inicia();
            relogio.start();
            idas = dbvux().RoundTrips();
            f.spEntrar->Click();
            return mrNone;
        });
        auto dono = std::make_unique<QObject>();
        QPointer<TFormPrincipal> principal;
        TPrimeiraPintura pintura;
        pintura.Relogio = &relogio;
        pintura.AoPintar = [&gravacao] { gravacao.Para(); };
        TPassosPrograma passos;
        passos.CriaFormPrincipal = [&principal, &pintura]() -> QWidget * {
            principal = CreateForm<TFormPrincipal>();
            principal->installEventFilter(&pintura);
            Application().SetMainForm(principal);
            return principal.data();
        };
        QObject *contexto = dono.get();
        passos.BaixaNovidades = [contexto, feed] {
            BaixaNovidadesEmSegundoPlano(dbvux(), contexto, {}, {feed, QString()});
        };
        QWidget *form = IniciaPrograma({}, passos, dono.get());
        EXPECT_NE(form, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&pintura] { return pintura.Pintado >= 0; }, 10000));
        gravacao.Para();
        idas = dbvux().RoundTrips() - idas;
        EncerraSessao();
        delete principal.data();
        const QObjectList filhos = dono->children();
        for (qsizetype i = filhos.size() - 1; i >= 0; --i)
            delete filhos[i];
        return pintura.Pintado / 1e6;
    };

    std::printf("load before: %s\n", Carga().constData());
    quint64 idas = 0;
    const double primeira = entra(false, true, idas);
    std::printf("first start-up of the day (not counted): %.1f ms, %llu round trips\n", primeira,
                static_cast<unsigned long long>(idas));
    ASSERT_FALSE(HasFailure());
    if (qEnvironmentVariableIsSet("ORVALEK_BENCH_STATEMENTS"))
        for (const TEnvio &envio : EnviosPiso(gravacao))
            std::printf("  %s\n", envio.sql.simplified().left(160).constData());
    const TDatabaseParams dados = dbvux().Params();
    const int esperaTrava = dbvux().LockTimeout();
    std::vector<double> tempos, temposDigitando, pisos, comandosPiso, janelas, razoes;
    size_t comandos = 0;
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        const bool pisoPrimeiro = rodada % 2 == 1;
        TTempoPiso piso;
        const auto mede = [&] {
            const std::vector<TEnvio> envios = EnviosPiso(gravacao);
            comandos = envios.size() - 2;
            piso = Piso(dados, esperaTrava, envios, barra);
        };
        if (pisoPrimeiro)
            mede();
        tempos.push_back(entra(false, true, idas));
        const quint64 idasLogin = idas;
        if (!pisoPrimeiro)
            mede();
        ASSERT_FALSE(HasFailure());
        pisos.push_back(piso.Total());
        comandosPiso.push_back(piso.Comandos);
        janelas.push_back(piso.Janela);
        razoes.push_back(tempos.back() / piso.Total());
        temposDigitando.push_back(entra(true, false, idas));
        std::printf("round %d: login %.1f ms (%llu round trips), floor %.1f ms (%zu statements "
                    "%.1f ms + bare window %.1f ms), ratio %.2f; login after typing %.1f ms "
                    "(%llu round trips)\n",
                    rodada + 1, tempos.back(), static_cast<unsigned long long>(idasLogin),
                    pisos.back(), comandos, piso.Comandos, piso.Janela, razoes.back(),
                    temposDigitando.back(), static_cast<unsigned long long>(idas));
        std::fflush(stdout);
    }
    const double piso = Mediana(pisos);
    std::printf("floor, the login's %zu statements in one pipeline and a bare QMainWindow with "
                "the same menu bar (%zu menus): median %.1f ms (statements %.1f ms, window %.1f "
                "ms)\n",
                comandos, barra.size(), piso, Mediana(comandosPiso), Mediana(janelas));
    std::printf("login to main window painted, click at once: median %.1f ms (%d rounds); "
                "ratio of medians %.2f, median of the rounds' ratios %.2f (least %.2f, greatest "
                "%.2f)\n",
                Mediana(tempos), rodadas, Mediana(tempos) / piso, Mediana(razoes),
                *std::min_element(razoes.begin(), razoes.end()),
                *std::max_element(razoes.begin(), razoes.end()));
    std::printf("login to main window painted, click after typing %d ms: median %.1f ms; ratio "
                "to the floor's median %.2f\n",
                digitacao, Mediana(temposDigitando), Mediana(temposDigitando) / piso);
    std::printf("load after: %s\n", Carga().constData());
}

} // namespace
