// Login to the main window painted, on the demonstration company group: the user's click on
// "Entrar" to the first paint of the maximised main form, with the news feed on a server that
// accepts the request and never answers. Each round is a whole start-up (main data module,
// login, shared data modules, main form); the median and the slowest are printed. Rounds
// alternate two users: one who clicks the moment the dialog shows (whatever the dialog started
// on the connection is still running then and counts), and one who takes a second to type the
// password (ORVALEK_BENCH_TYPING_MS, the event loop running meanwhile), as a person does. Its
// floor, timed in turns with it: a bare QMainWindow with a menu bar of the classic menu's menus
// and items (their texts), maximised, from its construction to its first paint.

#include "app/RegistroSubsistemas.h"
#include "app/SchemaLoader.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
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
#include <algorithm>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

// Notes the moment the watched widget is first painted.
class TPrimeiraPintura : public QObject
{
public:
    QElapsedTimer *Relogio = nullptr;
    qint64 Pintado = -1;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Paint && Pintado < 0)
            Pintado = Relogio->nsecsElapsed();
        return QObject::eventFilter(objeto, evento);
    }
};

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
        PGconn *conn = PQconnectdb(TestDatabase::ConnectionString().constData());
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

    const int rodadas = qEnvironmentVariableIntValue("ORVALEK_BENCH_ROUNDS") > 0
                            ? qEnvironmentVariableIntValue("ORVALEK_BENCH_ROUNDS")
                            : 7;
    const int digitacao = qEnvironmentVariableIsSet("ORVALEK_BENCH_TYPING_MS")
                              ? qEnvironmentVariableIntValue("ORVALEK_BENCH_TYPING_MS")
                              : 1000;
    QList<double> tempos;
    QList<double> temposDigitando;
    QList<double> nua;
    // The floor's menu bar: the classic menu's menus and items, whichever menu the company
    // shows (the demonstration company shows the tree, and the main form then makes no bar).
    std::vector<TItemMenu> barra;
    {
        QWidget rascunho;
        barra = CopiaItens(CriaMenuClassico(&rascunho)->actions());
    }
    for (int volta = 0; volta < 2 * rodadas; ++volta) {
        const int rodada = volta / 2;
        const bool digita = volta % 2 == 1;
        DescartaDadosConexao();
        DefineAliasBanco(QStringLiteral("Orvalek"));
        ReiniciaSessao();
        Application().ResetTerminated();
        QElapsedTimer relogio;
        quint64 idas = 0;
        TScriptedDialogs dialogs;
        dialogs.AnswerForm(QStringLiteral("TFormLogin"),
                           [&relogio, &idas, digita, digitacao](TForm &form) {
                               auto &f = static_cast<TFormLogin &>(form);
                               f.EditUsuario->SetText(QStringLiteral("demo"));
                               f.EditSenha->SetText(QStringLiteral("demo"));
                               if (digita)
                                   QTest::qWait(digitacao);
                               relogio.start();
                               idas = dbvux().RoundTrips();
                               f.spEntrar->Click();
                               return mrNone;
                           });
        auto dono = std::make_unique<QObject>();
        QPointer<TFormPrincipal> principal;
        TPrimeiraPintura pintura;
        pintura.Relogio = &relogio;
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
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&pintura] { return pintura.Pintado >= 0; }, 10000));
        QList<double> &lista = digita ? temposDigitando : tempos;
        lista << pintura.Pintado / 1e6;
        std::printf("login %d%s: %.1f ms, %llu round trips on the main connection\n", rodada + 1,
                    digita ? " after typing" : "", lista.last(),
                    static_cast<unsigned long long>(dbvux().RoundTrips() - idas));
        EncerraSessao();
        delete principal.data();
        const QObjectList filhos = dono->children();
        for (qsizetype i = filhos.size() - 1; i >= 0; --i)
            delete filhos[i];
        if (digita)
            continue;
        nua << JanelaNua(barra);
        std::printf("bare window %d: %.1f ms\n", rodada + 1, nua.last());
    }
    std::sort(tempos.begin(), tempos.end());
    std::sort(temposDigitando.begin(), temposDigitando.end());
    std::sort(nua.begin(), nua.end());
    const double mediaNua = nua[nua.size() / 2];
    std::printf("bare QMainWindow, same menu bar (%zu menus): median %.1f ms, slowest %.1f ms\n",
                barra.size(), mediaNua, nua.last());
    std::printf("login to main window painted, click at once: median %.1f ms, slowest %.1f ms "
                "(%d rounds); ratio of medians %.2f\n",
                tempos[tempos.size() / 2], tempos.last(), rodadas,
                tempos[tempos.size() / 2] / mediaNua);
    std::printf("login to main window painted, click after typing %d ms: median %.1f ms, slowest "
                "%.1f ms (%d rounds); ratio of medians %.2f\n",
                digitacao, temposDigitando[temposDigitando.size() / 2], temposDigitando.last(),
                rodadas, temposDigitando[temposDigitando.size() / 2] / mediaNua);
}

} // namespace
