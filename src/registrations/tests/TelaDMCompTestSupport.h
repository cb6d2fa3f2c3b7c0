#pragma once
// The fixture of the screens over the main data module's datasets (departments, sections):
// a fresh module per test, the support login, the screens registered by the test's own
// function, the application's exceptions collected and the screen released at the end.
#include "CadastrosTestSupport.h"
#include "shell/DMComp.h"
#include "shell/tests/ShellTestSupport.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

template <class Tela> class TelaDMCompTest : public ShellTest
{
protected:
    // Clears the tables (statements run by the other station), then creates the module and
    // registers the screens.
    void Inicia(std::initializer_list<const char *> limpeza, const std::function<void()> &registra)
    {
        for (const char *sql : limpeza)
            Outro().Execute(QString::fromLatin1(sql));
        dmcomp = std::make_unique<TDMComp>();
        erros.clear();
        Application().OnException = [this](QObject *, const Exception &e) { erros << e.Message(); };
        Sessao.Login = LoginSuporte; // every right
        LimpaRegistroTelas();
        registra();
    }

    // The screen's single-instance pointer, released in TearDown.
    virtual QPointer<Tela> &Instancia() = 0;

    void TearDown() override
    {
        if (Instancia())
            delete Instancia().data();
        LiberaListaForms(ListaFormsAbertos);
        LimpaRegistroTelas();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dmcomp.reset();
        ReiniciaSessao();
        ShellTest::TearDown();
    }

    std::unique_ptr<TDMComp> dmcomp;
    QStringList erros;
    TScriptedDialogs dialogs;
};
