/*
 * Adds menu, rights and employee data to ShellTest. Its SetUp lets the base build the clean
 * environment, then empties the rights tables and inserts a fixed menu, four actions and two
 * companies. Tests create rights with Concede and read them back as short text lines with
 * Privilegios, both through the second connection. The remaining helpers find tree nodes, run
 * pending deletions and return the message texts that the base collected.
 */
#pragma once

// Shared set-up of the user maintenance tests: the shell fixture plus a menu group of test
// screens, employees, and a clean slate of screen rights, action rights and access history.
#include "ShellTestSupport.h"

#include "platform/ui/TreeView.h"

#include <QCoreApplication>
#include <QEvent>

class UsuarioTest : public ShellTest
{
protected:
    void SetUp() override
    {
        // Has to run first: it deletes the parties from 5000 up, which would remove the companies
        // inserted below.
        ShellTest::SetUp();
        // In a like pattern _ stands for any one character, so TESTEX1 would be deleted as well as
        // TESTE_A.
        for (const char *sql :
             {"delete from priv", "delete from privesp", "delete from hist_acesso",
              "delete from menurel", "delete from menu where menucod >= 90000",
              "delete from privacao where privacaodes like 'TESTE_%'"})
            Outro().Execute(QString::fromLatin1(sql));
        // The group row is its own menugrupo and has no form. 90001 to 90003 are ordinary screens;
        // 90004 and 90005 each differ from them in one flag, secret in the first and inactive in
        // the second.
        Outro().Execute(QStringLiteral(
            "insert into menu (menucod, menudes, menugrupo, menuatalho, menuform, menuativo, "
            "menu_secreto) values "
            "(90000, 'Área Teste', 90000, '90000', '', 'S', 'N'),"
            "(90001, 'Tela Um', 90000, '90001', 'formtesteum', 'S', 'N'),"
            "(90002, 'Tela Dois', 90000, '90002', 'formtestedois', 'S', 'N'),"
            "(90003, 'Tela Tres', 90000, '90003', 'formtestetres', 'S', 'N'),"
            "(90004, 'Secreto Teste', 90000, '90004', 'formsecretoteste', 'S', 'S'),"
            "(90005, 'Inativo Teste', 90000, '90005', 'forminativoteste', 'N', 'N')"));
        Outro().Execute(
            QStringLiteral("insert into privacao (privacaodes, privacaodefinicao) values "
                           "('TESTE_A', 'Ação A'), ('TESTE_B', 'Ação B'), ('TESTE_C', 'Ação C'), "
                           "('TESTE_D', 'Ação D')"));
        // Both codes lie in the range that ShellTest clears before each test.
        InsereEmpresa(5001, QStringLiteral("EMPRESA UM"));
        InsereEmpresa(5002, QStringLiteral("EMPRESA DOIS"));
    }

    static void InsereFuncionario(int codigo, const QString &nome, const QString &situacao = "A")
    {
        // par comes before fun, which carries its code; situacao goes to the party row, not to the
        // employee row.
        Outro().Execute(
            QStringLiteral("insert into par (parcod, pardes, parsit) values (:0, :1, :2)"),
            VarArrayOf({Variant(codigo), Variant(nome), Variant(situacao)}));
        Outro().Execute(QStringLiteral("insert into fun (funparcod) values (:0)"), Variant(codigo));
    }

    // A priv row: alter, insert, delete flags.
    static void Concede(const QString &login, const QString &chave, const char *a = "S",
                        const char *i = "S", const char *e = "S")
    {
        // The columns are named, so the argument order need not follow the table's. Flags "S",
        // "N", "S" on formcar read back from Privilegios as "formcar SNS".
        Outro().Execute(QStringLiteral("insert into priv (privusulogin, priva, privi, prive, "
                                       "privmenuform) values (:0, :1, :2, :3, :4)"),
                        VarArrayOf({Variant(login), Variant(QString::fromLatin1(a)),
                                    Variant(QString::fromLatin1(i)),
                                    Variant(QString::fromLatin1(e)), Variant(chave)}));
    }

    // The login's rows as "key a i e", sorted.
    static QStringList Privilegios(const QString &login)
    {
        TQuery q(&Outro());
        // Sorts on the whole text in the database's collation. In SQL a null flag would turn the
        // whole concatenated line into null.
        q.SQL().SetText(QStringLiteral("select privmenuform || ' ' || priva || privi || prive "
                                       "from priv where privusulogin = :0 order by 1"));
        q.Params()[0].SetValue(Variant(login));
        q.Open();
        QStringList linhas;
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.Fields(0).AsString();
        return linhas;
    }

    static QStringList Linhas(const QString &sql, const Variant &params = Variant())
    {
        TQuery q(&Outro());
        q.SQL().SetText(sql);
        q.Params().SetValues(params);
        q.Open();
        QStringList linhas;
        // Takes the first column only; trimming drops the padding of fixed-width text columns.
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.Fields(0).AsString().trimmed();
        return linhas;
    }

    static TTreeNode *No(TTreeView &arvore, const QString &texto)
    {
        // The text must match exactly. The first match wins, and the result is null when there is
        // none, so check it before use.
        for (TTreeNode *no = arvore.Items().GetFirstNode(); no; no = no->GetNext())
            if (no->Text() == texto)
                return no;
        return nullptr;
    }

    static void ProcessaLiberacoes()
    {
        // processEvents alone does not run deletions queued by deleteLater outside an event loop,
        // so they are sent explicitly; the null receiver means for all objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Answers the next message with `resposta` and remembers its text.
    void Responde(TModalResult resposta = mrOk) { EsperaMensagem(resposta); }
    QStringList TextosVistos() const
    {
        QStringList textos;
        // Keeps only the last line of each message: "Aviso\nTem certeza? " becomes "Tem certeza?".
        for (const TMensagemVista &v : vistas)
            textos << v.Texto.section(QStringLiteral("\n"), -1).trimmed();
        return textos;
    }
};
