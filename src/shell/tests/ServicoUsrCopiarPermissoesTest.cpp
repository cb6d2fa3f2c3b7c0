/*
 * Checks the copying of screen rights from one login to another: adding, replacing, refusing empty
 * logins, and undoing a replacement that fails midway. Each test starts from the priv rows of
 * SetUp, runs the copy and reads the rows back through Outro(), a second connection that sees only
 * committed changes.
 */
#include "shell/ServicoUsrCopiarPermissoes.h"

#include "UsuarioTestSupport.h"
#include "platform/rtl/Exceptions.h"

class CopiaPermissoesTest : public UsuarioTest
{
protected:
    void SetUp() override
    {
        UsuarioTest::SetUp();
        // The rows cover the three possible overlaps: formcli on both logins with different flags,
        // formpedcompra only on the source, formcar only on the destination.
        Concede(QStringLiteral("origem"), QStringLiteral("formcli"), "S", "S", "S");
        Concede(QStringLiteral("origem"), QStringLiteral("formpedcompra"), "N", "S", "N");
        Concede(QStringLiteral("destino"), QStringLiteral("formcli"), "N", "N", "N");
        Concede(QStringLiteral("destino"), QStringLiteral("formcar"), "S", "N", "S");
    }
};

TEST_F(CopiaPermissoesTest, AdicionarESubstituir)
{
    struct Caso
    {
        bool adicionar;
        QStringList destino;
    };
    const Caso casos[] = {
        // Adding keeps the destination's rows (and flags) and brings the missing keys.
        {true, {"formcar SNS", "formcli NNN", "formpedcompra NSN"}},
        // Replacing leaves exactly the source's rows.
        {false, {"formcli SSS", "formpedcompra NSN"}},
    };
    for (const Caso &caso : casos) {
        // The previous case changed the destination, so its rows are put back as SetUp left them.
        Outro().Execute(QStringLiteral("delete from priv where privusulogin = 'destino'"));
        Concede(QStringLiteral("destino"), QStringLiteral("formcli"), "N", "N", "N");
        Concede(QStringLiteral("destino"), QStringLiteral("formcar"), "S", "N", "S");
        TServicoUsrCopiarPermissoes(QStringLiteral("origem"), QStringLiteral("destino"))
            .Executar(caso.adicionar);
        EXPECT_EQ(Privilegios(QStringLiteral("destino")), caso.destino) << caso.adicionar;
        // The source must come out unchanged in both modes.
        EXPECT_EQ(Privilegios(QStringLiteral("origem")),
                  QStringList({"formcli SSS", "formpedcompra NSN"}));
    }
    // A login onto itself keeps its rights.
    TServicoUsrCopiarPermissoes(QStringLiteral("origem"), QStringLiteral("origem")).Executar(false);
    // Clearing the destination before copying would leave 0 rows here, as both logins are the
    // same.
    EXPECT_EQ(Privilegios(QStringLiteral("origem")).size(), 2);
}

TEST_F(CopiaPermissoesTest, LoginsVaziosSaoRecusados)
{
    // Caught by hand because the message is checked too; ADD_FAILURE is reached only when nothing
    // was thrown.
    try {
        TServicoUsrCopiarPermissoes(QString(), QStringLiteral("destino")).Executar(true);
        ADD_FAILURE() << "sem origem";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Informe o usuário de Origem"));
    }
    try {
        // A login made only of a blank counts as empty.
        TServicoUsrCopiarPermissoes(QStringLiteral("origem"), QStringLiteral(" ")).Executar(false);
        ADD_FAILURE() << "sem destino";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Informe o usuário de Destino"));
    }
    // The refusal must come before the destination's rows are touched, even in replace mode.
    EXPECT_EQ(Privilegios(QStringLiteral("destino")).size(), 2);
}

TEST_F(CopiaPermissoesTest, FalhaAoSubstituirMantemAsPermissoesAntigas)
{
    // The copy of one of the source's rows fails on the server.
    Outro().Execute(
        QStringLiteral("insert into priv values ('origem','S','S','S','formrecusada')"));
    // Raises only for formrecusada; return new lets the other rows through, so the copy can fail
    // partway. The trigger is created after the source row is inserted, or that insert would be
    // refused as well.
    Outro().Execute(QStringLiteral(
        "create or replace function f_teste_recusa_priv() returns trigger language plpgsql as "
        "$$ begin if new.privmenuform = 'formrecusada' then raise exception 'recusada'; end if; "
        "return new; end $$"));
    // An earlier run that stopped before the drop below would have left the trigger behind, and
    // creating it again would fail.
    Outro().Execute(QStringLiteral("drop trigger if exists t_teste_recusa_priv on priv"));
    Outro().Execute(QStringLiteral("create trigger t_teste_recusa_priv before insert on priv "
                                   "for each row execute function f_teste_recusa_priv()"));

    EXPECT_THROW(TServicoUsrCopiarPermissoes(QStringLiteral("origem"), QStringLiteral("destino"))
                     .Executar(false),
                 Exception);
    // The failed copy must also close its transaction, not just throw.
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Privilegios(QStringLiteral("destino")), QStringList({"formcar SNS", "formcli NNN"}));

    // The trigger belongs to the table, not to this test, and would otherwise still fire in later
    // ones.
    Outro().Execute(QStringLiteral("drop trigger t_teste_recusa_priv on priv"));
}
