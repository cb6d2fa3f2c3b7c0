#include "DadosTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "platform/rtl/Exceptions.h"

namespace {

using ControleTransacao = DadosTest;

void InsereMestre(int codigo)
{
    ExecutaSQL(QStringLiteral("insert into tstmestre (mestrecod) values (:0)"), codigo);
}

} // namespace

TEST_F(ControleTransacao, OnlyTheFirstOwnerEndsTheTransaction)
{
    int a = 0, b = 0;
    EXPECT_TRUE(TControleTransacao::Iniciar(&a));
    InsereMestre(1);
    EXPECT_FALSE(TControleTransacao::Iniciar(&b)); // a second begin does nothing
    EXPECT_EQ(TControleTransacao::Dono(), &a);
    InsereMestre(2);
    TControleTransacao::Confirmar(&b); // not the owner: nothing
    EXPECT_TRUE(dbvux().InTransaction());
    EXPECT_EQ(Conta("tstmestre"), 0);
    TControleTransacao::Confirmar(&a); // commits both objects' work
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
    EXPECT_EQ(Conta("tstmestre"), 2);

    TControleTransacao::Iniciar(&a);
    InsereMestre(3);
    TControleTransacao::Iniciar(&b);
    TControleTransacao::Cancelar(&b); // not the owner: nothing
    InsereMestre(4);
    TControleTransacao::Cancelar(&a);
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Conta("tstmestre"), 2);
}

TEST_F(ControleTransacao, ADirectTransactionIsNobodysToEnd)
{
    int a = 0;
    dbvux().StartTransaction();
    EXPECT_FALSE(TControleTransacao::Iniciar(&a));
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
    InsereMestre(1);
    TControleTransacao::Confirmar(&a);
    EXPECT_TRUE(dbvux().InTransaction());
    dbvux().Rollback();
    EXPECT_EQ(Conta("tstmestre"), 0);
}

TEST_F(ControleTransacao, AFailedCommitLeavesNoTransactionAndRaisesTheServersError)
{
    int a = 0;
    TControleTransacao::Iniciar(&a);
    ExecutaSQL(QStringLiteral("insert into tstunico (valor) values (1)"), "");
    ExecutaSQL(QStringLiteral("insert into tstunico (valor) values (1)"), ""); // checked at commit
    try {
        TControleTransacao::Confirmar(&a);
        FAIL() << "the commit was reported as done";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.SqlState(), "23505");
    }
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
    EXPECT_EQ(Conta("tstunico"), 0);
    // The next owner begins normally.
    EXPECT_TRUE(TControleTransacao::Iniciar(&a));
    TControleTransacao::Cancelar(&a);
}

TEST_F(ControleTransacao, ScopeRollsBackOnlyWhatItBeganAndDidNotCommit)
{
    // An exception inside the scope undoes its work.
    try {
        TEscopoTransacao transacao;
        EXPECT_TRUE(transacao.Iniciou());
        InsereMestre(1);
        throw Exception("falha");
    } catch (const Exception &) {
    }
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Conta("tstmestre"), 0);

    // A scope inside somebody else's transaction neither commits nor rolls back.
    int externo = 0;
    TControleTransacao::Iniciar(&externo);
    InsereMestre(2);
    try {
        TEscopoTransacao interno;
        EXPECT_FALSE(interno.Iniciou());
        InsereMestre(3);
        interno.Confirmar();
        EXPECT_TRUE(dbvux().InTransaction());
        throw Exception("falha depois");
    } catch (const Exception &) {
    }
    EXPECT_TRUE(dbvux().InTransaction()); // the outer owner still decides
    TControleTransacao::Confirmar(&externo);
    EXPECT_EQ(Conta("tstmestre"), 2);

    // Committed scope: nothing to undo at its end.
    {
        TEscopoTransacao transacao;
        InsereMestre(4);
        transacao.Confirmar();
    }
    EXPECT_EQ(Conta("tstmestre"), 3);
}

TEST_F(ControleTransacao, SavepointScopeUndoesOnlyItsBlockAlsoInsideACallersTransaction)
{
    // Alone it is a transaction of its own: all or nothing.
    try {
        TEscopoSavepoint bloco;
        EXPECT_FALSE(bloco.Aninhado());
        InsereMestre(1);
        InsereMestre(1); // duplicate key
        bloco.Confirmar();
    } catch (const Exception &) {
    }
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Conta("tstmestre"), 0);

    // Inside a caller's transaction a failing block (even one whose statement failed on the
    // server) goes away whole, and the caller's work before it and after it stays.
    int externo = 0;
    TControleTransacao::Iniciar(&externo);
    InsereMestre(2);
    try {
        TEscopoSavepoint bloco;
        EXPECT_TRUE(bloco.Aninhado());
        InsereMestre(3);
        InsereMestre(3);
        bloco.Confirmar();
    } catch (const Exception &) {
    }
    EXPECT_TRUE(dbvux().InTransaction());
    InsereMestre(4);
    {
        TEscopoSavepoint bloco;
        InsereMestre(5);
        bloco.Confirmar();
    }
    EXPECT_TRUE(dbvux().InTransaction());
    TControleTransacao::Confirmar(&externo);
    EXPECT_EQ(Conta("tstmestre"), 3); // 2, 4 and 5
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from tstmestre where mestrecod = 3"))
                  .AsInteger(),
              0);
}

TEST_F(ControleTransacao, ActionsAfterCommitWaitForTheOwnersCommitAndGoWithARollback)
{
    int dono = 0, executadas = 0;
    TControleTransacao::AposConfirmar([&] { ++executadas; }); // nothing open: at once
    EXPECT_EQ(executadas, 1);

    TControleTransacao::Iniciar(&dono);
    TControleTransacao::AposConfirmar([&] { ++executadas; });
    EXPECT_EQ(executadas, 1);
    TControleTransacao::Confirmar(&dono);
    EXPECT_EQ(executadas, 2);

    TControleTransacao::Iniciar(&dono);
    TControleTransacao::AposConfirmar([&] { ++executadas; });
    TControleTransacao::Cancelar(&dono);
    EXPECT_EQ(executadas, 2);
    TControleTransacao::Iniciar(&dono);
    TControleTransacao::Confirmar(&dono);
    EXPECT_EQ(executadas, 2); // the discarded action does not come back
}

// A commit the owner sent itself (behind its last writes): the owner is cleared and what waited
// for the commit runs; another owner's word ends nothing, and an open transaction is not taken
// for committed.
TEST_F(ControleTransacao, ACommitSentByTheOwnerRunsWhatWaitedForIt)
{
    int dono = 0, outro = 0, executadas = 0;
    TControleTransacao::Iniciar(&dono);
    InsereMestre(1);
    TControleTransacao::AposConfirmar([&] { ++executadas; });
    TControleTransacao::Confirmada(&outro);
    EXPECT_THROW(TControleTransacao::Confirmada(&dono), Exception);
    EXPECT_EQ(TControleTransacao::Dono(), &dono);
    EXPECT_EQ(executadas, 0);

    TControleTransacao::Banco()->Execute(QStringLiteral("commit"));
    TControleTransacao::Confirmada(&dono);
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
    EXPECT_EQ(executadas, 1);
    EXPECT_EQ(Conta("tstmestre"), 1);
}

// A connection lost before the owner could tell of its commit is never taken for a commit:
// what waited for it is dropped and the owner cleared.
TEST_F(ControleTransacao, ALostConnectionIsNotTakenForACommit)
{
    const Variant backend = RetornaValorSQL(QStringLiteral("select pg_backend_pid()"));
    int dono = 0, executadas = 0;
    TControleTransacao::Iniciar(&dono);
    InsereMestre(1);
    TControleTransacao::AposConfirmar([&] { ++executadas; });
    outro().Execute(QStringLiteral("select pg_terminate_backend(:0)"), backend);
    EXPECT_ANY_THROW(InsereMestre(2)); // the loss is found by the next statement
    EXPECT_THROW(TControleTransacao::Confirmada(&dono), Exception);
    EXPECT_EQ(TControleTransacao::Dono(), nullptr);
    EXPECT_EQ(executadas, 0);
    TestDatabase::Conecta(dbvux());
    EXPECT_EQ(Conta("tstmestre"), 0);
}
