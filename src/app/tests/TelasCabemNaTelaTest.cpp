// Every screen the menu opens fits a 1366×768 display: opened by its form key on the demo
// database (as the support login, with every right), its window and its smallest layout fit the
// room such a display leaves to a window, and its buttons show their whole captions.

#include "TelasAbertasTestSupport.h"
#include "app/RegistroSubsistemas.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "platform/db/TQuery.h"
#include "platform/system/Processes.h"
#include "platform/ui/ScriptedDialogs.h"
#include "registrations/tests/CadastrosTestSupport.h"
#include "shell/DMComp.h"
#include "shell/Inicializacao.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "shell/tests/ShellTestSupport.h"
#include "testsupport/DemoTestSupport.h"
#include "testsupport/TestDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The room a 1366×768 display leaves to a window: its frame (title bar and borders) and a
// taskbar take their share.
constexpr int LarguraUtil = 1366 - 8;
constexpr int AlturaUtil = 768 - 32 - 40;

// What does not fit on a screen: its size, its smallest layout, the buttons whose caption is cut.
QStringList NaoCabe(TForm &tela)
{
    QStringList falhas;
    const QSize minimo = tela.minimumSizeHint().expandedTo(tela.minimumSize());
    if (tela.width() > LarguraUtil || tela.height() > AlturaUtil)
        falhas << QStringLiteral("tamanho %1x%2").arg(tela.width()).arg(tela.height());
    if (minimo.width() > LarguraUtil || minimo.height() > AlturaUtil)
        falhas << QStringLiteral("mínimo %1x%2").arg(minimo.width()).arg(minimo.height());
    // A push or tool button shows its caption whole: the text's width and a margin on each side.
    for (QAbstractButton *b : tela.findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(&tela) || b->text().isEmpty() ||
            !(qobject_cast<QToolButton *>(b) || qobject_cast<QPushButton *>(b)))
            continue;
        QString texto = b->text();
        texto.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&');
        texto.replace(u'\x01', u'&');
        const int largura = b->fontMetrics().horizontalAdvance(texto) + 6;
        if (b->width() < largura)
            falhas << QStringLiteral("botão %1 \"%2\" %3 < %4")
                          .arg(b->objectName(), b->text())
                          .arg(b->width())
                          .arg(largura);
    }
    return falhas;
}

// The shell's fixture gives the program folder and its data sources (the main data module
// connects through them); the database is the demo one.
class TelasCabemNaTelaTest : public ShellTest
{
protected:
    static void SetUpTestSuite()
    {
        ShellTest::SetUpTestSuite();
        TestDatabase::CarregaDemo();
    }

    void SetUp() override
    {
        EscreveAliases();
        DescartaDadosConexao();
        DefineAliasBanco(QStringLiteral("Orvalek"));
        ConectaDbvux();
        IniciaSessaoTeste();
        Sessao.Login = LoginSuporte;
        Sessao.CodigoEmpresa = 1;
        Sessao.CodigoUsuario = 2;
        ExecutaSQL(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));
        LimpaRegistroTelas();
        RegistraSubsistemas();
        dono = new QObject;
        new TDMComp({}, dono);
        CriaDataModulesIniciais(dono);
        // Companion programs and links are never started.
        DefineLancadorModulos(
            {[](const QString &) { return false; }, [](const QString &) { return true; }, {}});
        starterAnterior = SetProgramStarter(
            [](const QString &, const QStringList &, const QString &) { return true; });
        openerAnterior = SetUrlOpener([](const QUrl &) { return true; });
    }

    void TearDown() override
    {
        LiberaListaForms(ListaFormsAbertos);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete dono;
        DefineLancadorModulos({});
        SetProgramStarter(starterAnterior);
        SetUrlOpener(openerAnterior);
        LimpaRegistroTelas();
        EncerraTelasTeste();
        ShellTest::TearDown();
    }

    TScriptedDialogs dialogs;
    QObject *dono = nullptr;
    TProgramStarter starterAnterior;
    TUrlOpener openerAnterior;
};

TEST_F(TelasCabemNaTelaTest, CadaTelaCabeEm1366x768)
{
    QStringList chaves;
    {
        auto q = AbreConsultaSQL(QStringLiteral(
            "select distinct menuform from menu where menuform <> '' order by menuform"));
        for (; !q->Eof(); q->Next())
            chaves << q->Fields(0).AsString();
    }
    ASSERT_GT(chaves.size(), 300);
    int medidas = 0;
    for (const QString &chave : chaves) {
        SCOPED_TRACE(chave.toStdString());
        const QSet<TForm *> antes = TelasVisiveis();
        QStringList falhas;
        {
            TScriptedDialogs respostas;
            respostas.OnFailure = [](const QString &) {};
            // A modal screen is measured while it is up, then cancelled.
            respostas.AnswerForm(QString(), [&falhas, &medidas](TForm &form) {
                if (QLatin1String(form.metaObject()->className()) != QLatin1String("TFormMens")) {
                    ++medidas;
                    for (const QString &f : NaoCabe(form))
                        falhas << QString::fromLatin1(form.metaObject()->className()) +
                                      QStringLiteral(": ") + f;
                }
                return mrCancel;
            });
            try {
                AbreChaveMenu(chave);
            } catch (...) {
            }
            respostas.OnFailure = [](const QString &) {};
        }
        QList<QPointer<TForm>> novas;
        for (TForm *form : TelasVisiveis())
            if (!antes.contains(form)) {
                novas << form;
                ++medidas;
                for (const QString &f : NaoCabe(*form))
                    falhas << QString::fromLatin1(form->metaObject()->className()) +
                                  QStringLiteral(": ") + f;
            }
        EXPECT_TRUE(falhas.isEmpty()) << falhas.join(u'\n').toStdString();
        for (const QPointer<TForm> &form : novas)
            delete form.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GT(medidas, 40);
}

} // namespace
