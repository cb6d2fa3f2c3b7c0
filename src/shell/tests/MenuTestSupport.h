/*
 * Returns the menu's shared state to a known starting point around each test: database rows,
 * session, screen registry, open forms and the global rights flags. The suite connects dbvux()
 * once, SetUp clears tables and signs in "ana", and a test then grants rights with Concede and
 * opens screens. The two screen classes record what happened to them in public fields, which tests
 * read through the QPointer globals. TearDown deletes forms and delivers pending deletions before
 * it empties the registry.
 */
#pragma once

// Shared set-up of the menu tests: dbvux() on this process's test database, a session, a
// scripted responder, an empty registry of screens, and small screens that record what happened
// to them.
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RegistroForms.h"
#include "platform/db/PgLink.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/TreeView.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "shell/TelasRecentes.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <gtest/gtest.h>

// A screen that reads its own rights when created and counts its show handler's runs.
class TTelaTeste : public TForm
{
    Q_OBJECT
public:
    explicit TTelaTeste(QWidget *parent = nullptr) : TForm(parent)
    {
        setObjectName(QStringLiteral("TelaTeste"));
        // The rights are captured at creation, so they show which key was in force while the
        // screen was being opened. The argument order is insert, alter, delete, whereas Concede
        // takes alter first: Concede(login, key, "N", "S", "N") gives Incluir true and the other
        // two false.
        OnCreate = [this](QObject *) {
            ChaveCriacao = ChaveTelaEmAbertura();
            LePrivilegiosTela(Incluir, Alterar, Excluir);
        };
        OnShow = [this](QObject *) { ++Mostrada; };
        OnClose = [](QObject *, TCloseAction &acao) { acao = caFree; };
    }

    QString ChaveCriacao;
    bool Incluir = false;
    bool Alterar = false;
    bool Excluir = false;
    int Mostrada = 0;
};

// The goals screen of the tests: remembers its preset.
class TTelaMetaTeste : public TForm
{
    Q_OBJECT
public:
    explicit TTelaMetaTeste(QWidget *parent = nullptr) : TForm(parent)
    {
        setObjectName(QStringLiteral("FormMeta"));
        // Show and preset go into one list, so a test can check their order as well as their
        // values.
        OnShow = [this](QObject *) { Ordem << QStringLiteral("show"); };
        OnClose = [](QObject *, TCloseAction &acao) { acao = caFree; };
    }
    void DefinirTipos(int tipoGrupo, int tipoItem, const QString &condicao, bool mostraGrupo)
    {
        // The brackets keep an empty condition visible. DefinirTipos(1, 2, "x", true) appends
        // "tipos 1 2 [x] S".
        Ordem << QStringLiteral("tipos %1 %2 [%3] %4")
                     .arg(tipoGrupo)
                     .arg(tipoItem)
                     .arg(condicao)
                     .arg(mostraGrupo ? QStringLiteral("S") : QStringLiteral("N"));
    }
    QStringList Ordem;
};

// Inline variables, so all test sources share one pointer per screen. A QPointer turns null when
// its form is destroyed, however that happens.
inline QPointer<TTelaTeste> FormTelaTeste;
inline QPointer<TTelaMetaTeste> FormMetaTeste;

inline void ProcessaLiberacoes()
{
    // Deferred deletions are sent explicitly because processEvents does not deliver them when no
    // event loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The tree as text: group nodes as they are, items indented by two blanks.
inline QStringList TextoArvore(TTreeView &arvore)
{
    QStringList linhas;
    for (int i = 0; i < arvore.topLevelItemCount(); ++i) {
        auto *grupo = static_cast<TTreeNode *>(arvore.topLevelItem(i));
        linhas << grupo->Text();
        // Two levels are walked; nodes below an item would not appear in the text.
        for (int j = 0; j < grupo->Count(); ++j)
            linhas << QStringLiteral("  ") + grupo->Item(j)->Text();
    }
    return linhas;
}

class MenuTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
    }

    void SetUp() override
    {
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        Application().OnException = nullptr;
        // A transaction left open by an earlier test is rolled back first; if it had failed,
        // PostgreSQL would refuse the deletes below.
        if (dbvux().InTransaction())
            dbvux().Rollback();
        // Rows below the two limits stay, so tests must number their own rows from 90000 in menu
        // and from 5000 in par.
        for (const char *sql :
             {"delete from priv", "delete from privesp", "delete from hist_acesso",
              "delete from menurel", "delete from relatorio", "delete from rca",
              "delete from menu where menucod >= 90000", "delete from par where parcod >= 5000"})
            Executa(QString::fromLatin1(sql));
        LimpaRegistroTelas();
        DefineLancadorModulos({});
        FechaTelas();
        // The reset comes before the new values, so that it cannot undo them.
        ReiniciaSessao();
        Sessao.Login = QStringLiteral("ana");
        Sessao.CodigoUsuario = 5001;
        DefineEmpresaSessao(7);
        DireitoIncluir = DireitoAlterar = DireitoExcluir = false;
    }

    void TearDown() override
    {
        FechaTelas();
        LiberarPaineisRecentes();
        ProcessaLiberacoes();
        LimpaRegistroTelas();
        DefineLancadorModulos({});
        ReiniciaSessao();
    }

    static void FechaTelas()
    {
        // Deleting a null pointer does nothing, so unopened screens need no check. The copies are
        // QPointers too: if deleting one form destroyed the other, its copy would be null by its
        // turn.
        for (QPointer<TForm> tela :
             {QPointer<TForm>(FormTelaTeste), QPointer<TForm>(FormMetaTeste)})
            delete tela.data();
        LiberaListaForms(ListaFormsAbertos);
    }

    static void Executa(const QString &sql)
    {
        TPgParams nenhum;
        dbvux().Exec(sql.toUtf8(), nenhum);
    }

    static int Inteiro(const QString &sql)
    {
        TPgParams nenhum;
        TPgResult r = dbvux().Exec(sql.toUtf8(), nenhum);
        // A NULL, a missing row and text that is not a number all come out as 0, just like a real
        // zero.
        return QByteArray(PQgetvalue(r.get(), 0, 0)).toInt();
    }

    // A priv row: alter, insert, delete flags in the table's order.
    static void Concede(const QString &login, const QString &chave, const char *a = "S",
                        const char *i = "S", const char *e = "S")
    {
        Executa(QStringLiteral("insert into priv values ('%1','%2','%3','%4','%5')")
                    .arg(login, QLatin1String(a), QLatin1String(i), QLatin1String(e), chave));
    }

    // As a member it exists before SetUp and until after TearDown, so dialogs raised there are
    // still covered.
    TScriptedDialogs dialogs;
};
