// Every form key of the menu the database starts with, opened through the dispatcher as the
// program registers its screens at start-up: each either opens its screen (or program, or link)
// or says "Tela ainda não disponível nesta versão.", and nothing crashes. The screens built so
// far must open.
#include "app/RegistroSubsistemas.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "platform/system/Processes.h"
#include "shell/DMComp.h"
#include "shell/Inicializacao.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "shell/tests/ShellTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSet>

namespace {

// Drives the menu dispatcher with each distinct key of the menu table and checks what appears on
// screen against the result it returns. The fixture prepares a company session, the screen
// registry and the data modules, and swaps the ways out of the program for recorders that write to
// externos. For each key the test compares the visible forms before and after the call, adds the
// modal forms the scripted dialogs answered, and closes what is new so the next key starts from
// the same state. The recorders capture the fixture, so TearDown has to replace them before it is
// gone.
class ChavesMenuInicialTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InsereEmpresa(5001, QStringLiteral("EMPRESA MENU"));
        Sessao.Login = LoginSuporte;
        Sessao.CodigoUsuario = 100;
        DefineEmpresaSessao(5001);
        LimpaRegistroTelas();
        RegistraSubsistemas();
        // Passed to the data modules created below; TearDown deletes it, and Qt deletes a
        // QObject's children with it.
        dono = new QObject;
        // The main data module first, as the start-up creates it: some screens edit its
        // datasets.
        new TDMComp({}, dono);
        CriaDataModulesIniciais(dono);
        // Companion programs and links are recorded, never started.
        DefineLancadorModulos({[](const QString &) { return false; },
                               [this](const QString &exe) {
                                   // Returning true reports a successful launch, so the dispatcher
                                   // goes on as if the program had started, and the test finds the
                                   // name in externos.
                                   externos << exe;
                                   return true;
                               },
                               {}});
        // The previous starter and opener are kept because they are process-wide; TearDown puts
        // them back for the tests that follow.
        starterAnterior = SetProgramStarter(
            [this](const QString &programa, const QStringList &, const QString &) {
                externos << programa;
                return true;
            });
        openerAnterior = SetUrlOpener([this](const QUrl &url) {
            externos << url.toString();
            return true;
        });
    }

    void TearDown() override
    {
        // An empty set means that no form counts as old, so every visible one is closed. This
        // comes before dono is deleted, since screens may still be using the data modules'
        // datasets.
        FechaTelasNovas({});
        LiberaListaForms(ListaFormsAbertos);
        // No event loop is running here, so objects released with deleteLater would outlive the
        // test unless their deletion events are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete dono;
        DefineLancadorModulos({});
        SetProgramStarter(starterAnterior);
        SetUrlOpener(openerAnterior);
        LimpaRegistroTelas();
        ReiniciaSessao();
        ShellTest::TearDown();
    }

    // Looks only at top-level widgets that are visible: a form that was created but never shown,
    // or one embedded in another, does not count as an opened screen.
    static QSet<TForm *> TelasVisiveis()
    {
        QSet<TForm *> telas;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TForm *>(w); form && form->isVisible())
                telas.insert(form);
        return telas;
    }

    // Closes every screen that was not open before.
    static void FechaTelasNovas(const QSet<TForm *> &antes)
    {
        // Guarded pointers, because deleting one form can delete another that belongs to it; the
        // entry then turns null and the delete below does nothing.
        QList<QPointer<TForm>> novas;
        for (TForm *form : TelasVisiveis())
            if (!antes.contains(form))
                novas << form;
        for (const QPointer<TForm> &form : novas)
            delete form.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QObject *dono = nullptr;
    // What the current key launched or opened outside the program; cleared before each key.
    QStringList externos;
    TProgramStarter starterAnterior;
    TUrlOpener openerAnterior;
};

TEST_F(ChavesMenuInicialTest, CadaChaveAbreSuaTelaOuDizQueNaoEstaDisponivel)
{
    // The screens built so far, by the class the key opens.
    QHash<QString, QString> construidas = {
        {"formcbo", "TFormCBO"},     {"formdistr", "TFormDistr"},
        {"formtdvnf", "TFormTDVNF"}, {"formtipoforn", "TFormTipoForn"},
        {"formtmex", "TFormTmex"},   {"formcfop", "TFormCFOP"},
        {"formdepp", "TFormDepP"},   {"formgce", "TFormGCE"},
        {"formncm", "TFormNCM"},     {"formconf", "TFormConf"},
        {"formdepe", "TFormDepE"},   {"formferiados", "TFormCalendarioFeriado"},
        {"formfunc", "TFormFunc"},   {"formloc", "TFormLoc"},
        {"formlp", "TFormLP"},       {"formpais", "TFormPais"},
        {"formpcred", "TFormPCred"}, {"formpp", "TFormPlpg"},
        {"formpraca", "TFormPrac"},  {"formra", "TFormRA"},
        {"formreg", "TFormReg"},     {"formrota", "TFormRota"},
        {"formuf", "TFormUF"},       {"formusr", "TFormUsr"},
        {"formusu", "TFormUsr"},     {"frmalterarsenha", "TFrmAlterarSenha"},
        {"formbckup", "TFormBckUp"}, {"formvalidaquery", "TFormValidaQuery"},
        {"formemp", "TFormEmp"},     {"formrca", "TFormRCA"},
    };
    // The sales force: company sections, sales quotas, employees and both payrolls.
    construidas.insert(QHash<QString, QString>{
        {"formsece", "TFormSecE"},
        {"frmcota_venda", "TFrmCota_Venda"},
        {"formfun", "TFormFun"},
        {"formfolhapagamento", "TFormFolhaPagamento"},
        {"formfolhapagcompleta", "TFormFolhaPagamentoCompleta"},
    });
    // Suppliers and their representatives.
    construidas.insert(QHash<QString, QString>{
        {"formforn", "TFormForn"},
        {"formrep", "TFormRep"},
    });
    // The product registers.
    construidas.insert(QHash<QString, QString>{
        {"formsecp", "TFormSecP"},
        {"formcat", "TFormCat"},
        {"formscat", "TFormSCat"},
        {"formunidade", "TFormUnidade"},
        {"formmarca", "TFormMarcas"},
        {"formagrup", "TFormAgrup"},
        {"formlote", "TFormLote"},
        {"formfam", "TFormFam"},
        {"formcesta", "TFormCesta"},
        {"formproserv", "TFormProServ"},
        {"formrestrvenda", "TFormRestrVenda"},
    });
    // Finance: settlement and the registers.
    construidas.insert(QHash<QString, QString>{
        {"formbairec", "TFormBaiRC"},
        {"formbaipag", "TFormBaiRC"},
        {"formbaiestrec", "TFormBaiEstCR"},
        {"formbaiestpag", "TFormBaiEstCP"},
        {"formtb", "TFormTB"},
        {"formtc", "TFormTC"},
        {"formcx", "TFormCx"},
        {"formtcxmv", "TFormTCxMV"},
        {"formtbon", "TFormTBon"},
        {"formtdvch", "TFormTDvCh"},
        {"formgc", "TFormGrupo_Conta"},
        {"formgrupo_conta", "TFormGrupo_Conta"},
    });

    QStringList chaves;
    {
        // The inner block ends the query before any screen is opened.
        TQuery q(&Outro());
        // A key used by several menu entries is tried once. The comparison also drops NULL keys,
        // as NULL <> '' is not true in SQL.
        q.SQL().SetText(QStringLiteral("select distinct menuform from menu where menuform <> '' "
                                       "order by menuform"));
        q.Open();
        for (; !q.Eof(); q.Next())
            chaves << q.Fields(0).AsString();
    }
    // Stops the test on a nearly empty menu, where the loop would have little to check.
    ASSERT_GT(chaves.size(), 300);
    // The loop visits only keys found in the menu, so an expected key missing there would
    // otherwise go untested.
    for (auto it = construidas.cbegin(); it != construidas.cend(); ++it)
        EXPECT_TRUE(chaves.contains(it.key())) << it.key().toStdString();

    int abertas = 0;
    int indisponiveis = 0;
    for (const QString &chave : chaves) {
        SCOPED_TRACE(chave.toStdString());
        const QSet<TForm *> antes = TelasVisiveis();
        externos.clear();
        QStringList modais;
        QStringList falhas;
        // If the call throws, this value stays and the switch below adds its own failure to the
        // one from the catch.
        TResultadoAbertura resultado = TResultadoAbertura::NaoEncontrada;
        QString mostrado;
        {
            TScriptedDialogs respostas;
            respostas.OnFailure = [&falhas](const QString &f) { falhas << f; };
            // One answer for whatever comes: the message of a screen not available, or a modal
            // screen, which is cancelled.
            respostas.AnswerForm(QString(), [&modais](TForm &form) {
                // The class name is taken while the form exists; a cancelled modal screen is no
                // longer visible when the forms are compared.
                modais << QString::fromLatin1(form.metaObject()->className());
                return mrCancel;
            });
            try {
                resultado = AbreChaveMenu(chave);
            } catch (const Exception &e) {
                ADD_FAILURE() << "exceção: " << e.Message().toStdString();
            } catch (const std::exception &e) {
                ADD_FAILURE() << "exceção: " << e.what();
            }
            // Read here because respostas ends with this block.
            mostrado = respostas.LastShown();
            // Nothing came: the answer is left unused, which is not a fault here.
            if (respostas.PendingAnswers() > 0)
                respostas.OnFailure = [](const QString &) {};
        }
        // Checked after the block, so that a failure reported as late as the destruction of
        // respostas is included.
        EXPECT_TRUE(falhas.isEmpty()) << falhas.join(u'\n').toStdString();

        QStringList novas;
        for (TForm *form : TelasVisiveis())
            if (!antes.contains(form))
                novas << QString::fromLatin1(form->metaObject()->className());
        // TFormMens is a message, not a screen. Counting it would make a key that only shows a
        // message look as if it had opened something.
        for (const QString &modal : modais)
            if (modal != QLatin1String("TFormMens"))
                novas << modal;
        // Deletes the forms, so it must follow the reading of their class names.
        FechaTelasNovas(antes);

        if (construidas.contains(chave)) {
            // The expected class only has to be among the new ones: formbaipag, for example,
            // passes if TFormBaiRC appears, even beside another form.
            EXPECT_EQ(resultado, TResultadoAbertura::Aberta);
            EXPECT_TRUE(novas.contains(construidas.value(chave))) << novas.join(u',').toStdString();
        }
        switch (resultado) {
        case TResultadoAbertura::Aberta:
            ++abertas;
            // Either trace is enough: a companion program leaves novas empty but puts one entry in
            // externos.
            EXPECT_FALSE(novas.isEmpty() && externos.isEmpty()) << "aberta sem abrir nada";
            EXPECT_FALSE(mostrado.contains(MensagemTelaIndisponivel));
            break;
        case TResultadoAbertura::Indisponivel:
            ++indisponiveis;
            EXPECT_TRUE(mostrado.contains(MensagemTelaIndisponivel)) << mostrado.toStdString();
            EXPECT_TRUE(novas.isEmpty()) << novas.join(u',').toStdString();
            break;
        case TResultadoAbertura::NaoEncontrada:
            ADD_FAILURE() << "chave desconhecida";
            break;
        }
    }
    // The table above holds 60 keys, so at least 60 must open. It is a lower bound because
    // programs, links and screens not listed count too.
    EXPECT_GE(abertas, construidas.size());
    // Needs at least one key that still has no screen; once every key opens, this check fails.
    EXPECT_GT(indisponiveis, 0);
}

} // namespace
