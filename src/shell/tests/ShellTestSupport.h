/*
 * Rebuilds the same starting point before each test: files cleared, alias written, dbvux()
 * connected, session reset, test rows deleted. The folder and the registry path are set once per
 * suite, before its first test. Test data is written and read through Outro(), while dbvux() is
 * left to the code under test, so a check sees only what that code committed. Codes from 5000 up
 * are reserved for tests, because SetUp deletes that range from the party, company, employee and
 * user tables.
 */
#pragma once

// Shared set-up of the shell's start-up and login tests: a program folder and a registry of
// their own, dbvux() on this process's test database, a second connection (another
// workstation), a scripted responder, and builders for companies, users and stock.
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/system/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedDialogs.h"
#include "shell/ConexaoDados.h"
#include "testsupport/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class ShellTest : public ::testing::Test
{
protected:
    // Created on first use and shared by every suite in the process; the folder is removed at
    // exit.
    static QTemporaryDir &Pasta()
    {
        static QTemporaryDir pasta;
        return pasta;
    }

    static void SetUpTestSuite()
    {
        // Set for the whole process before a test body runs; each suite sets the same values
        // again.
        qputenv("ORVALEK_HOME", Pasta().path().toUtf8());
        TRegistry::SetStoreFileName(Pasta().filePath(QStringLiteral("registry.ini")));
    }

    void SetUp() override
    {
        // A problem with the dialog script is reported as a failure of the running test.
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &failure) { ADD_FAILURE() << failure.toStdString(); });
        // Application() outlives the test, so a handler or a terminated state left by the previous
        // one must not leak into this one.
        Application().OnException = nullptr;
        Application().ResetTerminated();
        QDir pasta(Pasta().path());
        // Takes the plain and hidden files directly in the folder, registry.ini and aliases.ini
        // among them; subfolders stay.
        for (const QString &nome : pasta.entryList(QDir::Files | QDir::Hidden))
            pasta.remove(nome);
        EscreveAliases();
        // Comes after the new aliases.ini and before the connection, so details kept from the
        // previous test are not used again.
        DescartaDadosConexao();
        DefineAliasBanco(QStringLiteral("Orvalek"));
        ConectaDbvux();
        ReiniciaSessao();
        // usuonline, estfech, est and conf are emptied completely, the others only from code 5000.
        // par goes last because the rows of the other tables carry its codes.
        for (const char *sql :
             {"delete from usuonline", "delete from estfech", "delete from est",
              "delete from usuemp where usuempfunparcod >= 5000",
              "delete from usu where usufunparcod >= 5000", "delete from conf",
              "delete from emp where empparcod >= 5000", "delete from fun where funparcod >= 5000",
              "delete from par where parcod >= 5000"})
            Outro().Execute(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        // A test that stops halfway may leave a transaction open, and its locks could block the
        // deletes that the next SetUp sends through Outro().
        if (dbvux().InTransaction())
            dbvux().Rollback();
        Application().OnException = nullptr;
        Application().ResetTerminated();
    }

    static void ConectaDbvux()
    {
        TestDatabase::Conecta(dbvux());
        // Starts without a transaction, whatever state the connection was in.
        if (dbvux().InTransaction())
            dbvux().Rollback();
        TControleTransacao::DefinirBanco(&dbvux());
    }

    // aliases.ini with the alias pointing at this process's database.
    static void EscreveAliases(const QString &alias = QStringLiteral("Orvalek"),
                               const QString &extra = QString())
    {
        QFile arquivo(Pasta().filePath(QStringLiteral("aliases.ini")));
        // Append lets a test add further aliases by calling this again; SetUp deletes the file
        // first, so it does not grow from test to test.
        ASSERT_TRUE(arquivo.open(QIODevice::Append | QIODevice::Text));
        // extra lands after Port and therefore in the same section, which lets a test add keys to
        // the alias. Host and user are empty when their variables are unset; the port falls back
        // to 5432.
        QString texto =
            QStringLiteral("[%1]\nDatabase=%2\nServername=%3\nUID=%4\nPassword=segredo\n"
                           "Port=%5\n%6\n")
                .arg(alias, QString::fromUtf8(TestDatabase::DatabaseName()),
                     qEnvironmentVariable("PGHOST"), qEnvironmentVariable("PGUSER"),
                     qEnvironmentVariable("PGPORT", QStringLiteral("5432")), extra);
        arquivo.write(texto.toUtf8());
    }

    static QString ArquivoPasta(const QString &nome) { return Pasta().filePath(nome); }

    // Another workstation.
    static TDatabase &Outro() { return TestDatabase::OutraEstacao(); }

    static Variant Valor(const QString &sql, const Variant &params = Variant())
    {
        // Gives the first column of the first row, or an empty Variant when there is no row.
        TQuery q(&Outro());
        q.SQL().SetText(sql);
        q.Params().SetValues(params);
        q.Open();
        return q.IsEmpty() ? Variant() : q.Fields(0).Value();
    }
    static int Conta(const QString &sql, const Variant &params = Variant())
    {
        // Meant for queries whose first column is a number, such as a count(*), which returns a
        // row even when nothing matches.
        return Valor(sql, params).AsInteger();
    }

    static void InsereEmpresa(int codigo, const QString &fantasia, int release = 13410)
    {
        // :1 is used twice, so description and trade name are equal. Pass a codigo of 5000 or
        // more, or the next SetUp will not remove the par and emp rows.
        Outro().Execute(
            QStringLiteral("insert into par (parcod, pardes, parfan) values (:0, :1, :1)"),
            VarArrayOf({Variant(codigo), Variant(fantasia)}));
        Outro().Execute(QStringLiteral("insert into emp (empparcod) values (:0)"), Variant(codigo));
        Outro().Execute(
            QStringLiteral("insert into conf (confempparcod, confrelease) values (:0, :1)"),
            VarArrayOf({Variant(codigo), Variant(release)}));
    }

    // A user (party code `codigo`) with a password and the companies it may enter.
    static void InsereUsuario(int codigo, const QString &login, const QString &senha,
                              const QList<int> &empresas)
    {
        // The party is named after the login in capitals, so "ana" becomes "ANA".
        Outro().Execute(QStringLiteral("insert into par (parcod, pardes) values (:0, :1)"),
                        VarArrayOf({Variant(codigo), Variant(login.toUpper())}));
        // The server hashes the password, so a test passes it in plain text here and types the
        // same text at login.
        Outro().Execute(QStringLiteral("insert into usu (usulogin, ususenha, usufunparcod) "
                                       "values (:0, md5(:1), :2)"),
                        VarArrayOf({Variant(login), Variant(senha), Variant(codigo)}));
        // Company access is tied to the party code, not to the login; an empty list creates a user
        // with no company.
        for (int empresa : empresas)
            Outro().Execute(QStringLiteral("insert into usuemp values (:0, :1)"),
                            VarArrayOf({Variant(codigo), Variant(empresa)}));
    }

    // Answers the next MostraMensagem with `resposta`, keeping its caption and text.
    struct TMensagemVista
    {
        QString Titulo;
        QString Texto;
    };
    void EsperaMensagem(TModalResult resposta = mrOk)
    {
        // Queues one answer, so call it once per expected message and before the code that shows
        // it: a modal message gives the test no chance to answer later.
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [this, resposta](TForm &form) {
            vistas << TMensagemVista{form.Caption(), form.DialogText()};
            return resposta;
        });
    }

    TScriptedDialogs dialogs;
    // In the order in which the messages were shown.
    QList<TMensagemVista> vistas;
};
