/*
 * Tests the helpers that check required fields and write cached rows to the database, alone and
 * inside a transaction owned by someone else. The struct Detalhe supplies a cached query on
 * tstdetalhe whose new rows stay in memory until a helper applies them. Each test then compares
 * two things: the rows that reached the table, and whether the query still reports pending
 * updates. Together they pin down the rule that the cache is cleared only once the rows are really
 * committed.
 */
#include "DadosTestSupport.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/ConsultaSQL.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

namespace {

// A cached query over tstdetalhe with its update object.
struct Detalhe
{
    TQuery q{&dbvux()};
    TUpdateSQL us;
    TDataSource ds;

    Detalhe()
    {
        q.SQL().SetText("select detcod, detmestrecod, detdes from tstdetalhe order by detcod");
        // Set before Open so that every Post in these tests goes to the cache instead of the
        // table.
        q.SetCachedUpdates(true);
        us.InsertSQL().SetText("insert into tstdetalhe (detcod, detmestrecod, detdes) "
                               "values (:detcod, :detmestrecod, :detdes)");
        // The OLD_ prefix takes the value the field had before the edit, which is what identifies
        // the stored row.
        us.ModifySQL().SetText("update tstdetalhe set detmestrecod = :detmestrecod, "
                               "detdes = :detdes where detcod = :OLD_detcod");
        us.DeleteSQL().SetText("delete from tstdetalhe where detcod = :OLD_detcod");
        q.SetUpdateObject(&us);
        ds.SetDataSet(&q);
        q.Open();
    }

    // Post only puts the row in the cache. Nothing is sent to tstdetalhe here, so a duplicate
    // detcod shows up when the updates are applied and not at this point.
    void Novo(int cod, int mestre, const QString &des)
    {
        q.Append();
        q.FieldByName("detcod").SetAsInteger(cod);
        q.FieldByName("detmestrecod").SetAsInteger(mestre);
        q.FieldByName("detdes").SetAsString(des);
        q.Post();
    }
};

using AtualizacoesCache = DadosTest;

} // namespace

TEST_F(AtualizacoesCache, RequiredFieldCheckReportsOnlyTheFirstMissingField)
{
    // A row of literals is enough, since the check looks at the fields of the open dataset and
    // needs no table.
    auto query = AbreConsultaSQL(QStringLiteral(
        "select 5 as a, cast('' as varchar(5)) as b, cast(null as integer) as c, 0 as d"));
    TDataSource fonte;
    fonte.SetDataSet(query.get());
    query->FieldByName("a").SetRequired(true);
    query->FieldByName("d").SetRequired(true); // 0 is a value
    VerificaCamposObrigatorios(fonte);         // nothing missing yet

    // Now b (empty text) and c (NULL) are both missing; b comes first in the select and must be
    // the one reported.
    query->FieldByName("b").SetRequired(true).SetDisplayLabel("Descrição");
    query->FieldByName("c").SetRequired(true).SetDisplayLabel("Código");
    try {
        VerificaCamposObrigatorios(fonte);
        // Reached only when nothing was thrown, so a check that lets the missing field pass fails
        // the test.
        FAIL();
    } catch (const TExcecaoDataSet &e) {
        // The message must quote the display label, not the column name b, while Campo() points to
        // the field itself.
        EXPECT_EQ(e.Message(), QString::fromUtf8("É obrigatório o preenchimento do campo "
                                                 "\"Descrição\""));
        EXPECT_EQ(e.Campo(), &query->FieldByName("b"));
        EXPECT_EQ(e.ClassName(), "TExcecaoDataSet");
    }
    // With b no longer required, the same check has to move on to c.
    query->FieldByName("b").SetRequired(false);
    try {
        VerificaCamposObrigatorios(fonte);
        FAIL();
    } catch (const TExcecaoDataSet &e) {
        EXPECT_EQ(e.Campo(), &query->FieldByName("c")); // NULL counts as missing for numbers
    }
}

TEST_F(AtualizacoesCache, DetailRowsTakeTheMasterKeyOnlyWhenTheyHaveNone)
{
    auto mestre = AbreConsultaSQL(QStringLiteral("select 77 as mestrecod"), "");
    Detalhe detalhe;
    // The master keys 0 and -1 count as none and become 77, while 5 is a real key and must be
    // kept.
    detalhe.Novo(1, 0, "sem mestre");
    detalhe.Novo(2, 5, "ja ligado");
    detalhe.Novo(3, -1, "negativo");
    // This row is left without a Post and its detmestrecod is never set. The helper has to finish
    // the edit and fill the key, which gives the pair {4, 77} below.
    detalhe.q.Append();
    detalhe.q.FieldByName("detcod").SetAsInteger(4);
    detalhe.q.FieldByName("detdes").SetAsString("nulo, ainda editando");

    AplicaAtualizacoesDetalhe(detalhe.q, detalhe.q.FieldByName("detmestrecod"),
                              mestre->FieldByName("mestrecod"));

    auto gravados = AbreConsultaSQL(
        QStringLiteral("select detcod, detmestrecod from tstdetalhe order by detcod"), "");
    std::vector<std::pair<int, int>> linhas;
    for (gravados->First(); !gravados->Eof(); gravados->Next())
        linhas.emplace_back(gravados->Fields(0).AsInteger(), gravados->Fields(1).AsInteger());
    EXPECT_EQ(linhas, (std::vector<std::pair<int, int>>{{1, 77}, {2, 5}, {3, 77}, {4, 77}}));
    EXPECT_FALSE(detalhe.q.UpdatesPending()); // no transaction open: saved, cache cleared

    // Nothing pending: nothing happens.
    AplicaAtualizacoesDetalhe(detalhe.q, detalhe.q.FieldByName("detmestrecod"),
                              mestre->FieldByName("mestrecod"));
}

TEST_F(AtualizacoesCache, DetailInsideAnOuterTransactionStaysPendingUntilItCommits)
{
    auto mestre = AbreConsultaSQL(QStringLiteral("select 8 as mestrecod"), "");
    // Its address serves as the identity of the transaction's owner; the value is not used.
    int dono = 0;
    Detalhe detalhe;
    detalhe.Novo(1, 0, "a");

    TControleTransacao::Iniciar(&dono);
    AplicaAtualizacoesDetalhe(detalhe.q, detalhe.q.FieldByName("detmestrecod"),
                              mestre->FieldByName("mestrecod"));
    // The insert has been sent but the owner may still cancel, so the row has to stay in the
    // cache.
    EXPECT_TRUE(detalhe.q.UpdatesPending());
    TControleTransacao::Cancelar(&dono);
    EXPECT_EQ(Conta("tstdetalhe"), 0);
    EXPECT_TRUE(detalhe.q.UpdatesPending()); // the row was not saved: a retry applies it again

    TControleTransacao::Iniciar(&dono);
    AplicaAtualizacoesDetalhe(detalhe.q, detalhe.q.FieldByName("detmestrecod"),
                              mestre->FieldByName("mestrecod"));
    // The owner's commit is what makes the rows final, and it also clears the cache of the detail
    // query.
    TControleTransacao::Confirmar(&dono);
    EXPECT_EQ(Conta("tstdetalhe"), 1);
    EXPECT_FALSE(detalhe.q.UpdatesPending());
}

TEST_F(AtualizacoesCache, ApplyInTransactionCommitsOrLeavesEverythingAsItWas)
{
    Detalhe detalhe;
    detalhe.Novo(1, 1, "um");
    detalhe.Novo(2, 1, "dois");
    AplicaAtualizacoesTransacao(detalhe.ds);
    EXPECT_EQ(Conta("tstdetalhe"), 2);
    EXPECT_FALSE(detalhe.q.UpdatesPending());

    // A failure on the second row undoes the first and keeps the cache.
    detalhe.Novo(3, 1, "tres");
    // Repeats the key 2 saved above, so the insert of row 3 succeeds first and this one then
    // breaks the primary key.
    detalhe.Novo(2, 1, "repetido");
    try {
        AplicaAtualizacoesTransacao(detalhe.ds);
        FAIL();
    } catch (const EDatabaseError &e) {
        // 23505 is PostgreSQL's code for a unique violation.
        EXPECT_EQ(e.SqlState(), "23505");
        EXPECT_TRUE(e.Message().contains("tstdetalhe_pkey")) << e.Message().toStdString();
    }
    EXPECT_FALSE(dbvux().InTransaction());
    // Still 2 and not 3: row 3 was rolled back together with the failing one.
    EXPECT_EQ(Conta("tstdetalhe"), 2);
    EXPECT_TRUE(detalhe.q.UpdatesPending());
}

TEST_F(AtualizacoesCache, ADirectTransactionInsideAnotherFailsWithoutTouchingIt)
{
    int dono = 0;
    TControleTransacao::Iniciar(&dono);
    // Work of the outer owner, which has to survive the refused call below.
    ExecutaSQL(QStringLiteral("insert into tstmestre (mestrecod) values (1)"), "");
    Detalhe detalhe;
    detalhe.Novo(1, 1, "um");
    // This helper starts a transaction of its own and does not join an open one, unlike
    // AplicaAtualizacoesDetalhe.
    EXPECT_THROW(AplicaAtualizacoesTransacao(detalhe.ds), EDatabaseError);
    EXPECT_TRUE(dbvux().InTransaction()); // the owner's work is still there
    EXPECT_EQ(TControleTransacao::Dono(), &dono);
    TControleTransacao::Confirmar(&dono);
    EXPECT_EQ(Conta("tstmestre"), 1);
    EXPECT_EQ(Conta("tstdetalhe"), 0);
    EXPECT_TRUE(detalhe.q.UpdatesPending());
}

TEST_F(AtualizacoesCache, PendingUpdatesAreAppliedAndTheAfterScrollHandlerRuns)
{
    Detalhe detalhe;
    int rolagens = 0;
    detalhe.q.AfterScroll = [&](TDataSet &) { ++rolagens; };
    detalhe.Novo(1, 1, "um");
    // Appending the row may already have run the handler, so the count restarts just before the
    // call under test.
    rolagens = 0;
    // With false the row is saved but the handler must not run, not even as a side effect of
    // applying the updates.
    AplicaAtualizacoesPendentes(detalhe.ds, false);
    EXPECT_EQ(Conta("tstdetalhe"), 1);
    EXPECT_EQ(rolagens, 0);
    AplicaAtualizacoesPendentes(detalhe.ds, true); // nothing pending: only the handler
    EXPECT_EQ(rolagens, 1);
    EXPECT_EQ(Conta("tstdetalhe"), 1);
}
