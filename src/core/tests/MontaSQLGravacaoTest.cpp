/*
 * Runs MontaSQLGravacao against real tables and checks both the statement text it builds and the
 * row that results. A small harness joins a cached query, its update object and a data source.
 * Posting a record fires BeforePost, which rebuilds the SQL, and applying the cached updates then
 * sends that SQL to the server. The fixture creates the tables once, empties them before each test
 * and clears the registered column pairs around it, because the saves here are really written.
 * Tests open a record, edit fields, save, then compare the statement and read the row back through
 * a separate select.
 */
#include "FormsTestSupport.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "testsupport/TestDatabase.h"

#include <functional>

namespace {

// A cached query on tstgrav whose statements are rebuilt by MontaSQLGravacao before each post:
// key names `chaves`; a calculated field, a read-only column and a memo that never take part.
struct Gravacao
{
    // The wiring must be complete before the first Open. The BeforePost handler captures `this`,
    // so the object has to stay at one address for its whole life; NovaGravacao therefore hands it
    // out by unique_ptr. The table name and keys are captured by value and outlive the
    // constructor's arguments.
    explicit Gravacao(const QString &tabela, const QString &sql, const Variant &chaves)
    {
        query.SetDatabase(&dbvux());
        query.SQL().SetText(sql);
        query.SetCachedUpdates(true);
        query.SetUpdateObject(&us);
        fonte.SetDataSet(&query);
        query.BeforePost = [this, tabela, chaves](TDataSet &) {
            MontaSQLGravacao(&fonte, tabela, chaves);
        };
    }
    // Closing first makes Open run the select again with the new parameter, so the record and its
    // old values are fresh from the server. A code with no row, such as 0, gives an empty result
    // ready for Insert.
    void Abre(int codigo)
    {
        query.Close();
        query.Params()[0].SetValue(Variant(codigo));
        query.Open();
    }
    // The order matters: Post fires BeforePost, which rebuilds the statements, ApplyUpdates runs
    // them, and CommitUpdates drops the cached changes. If ApplyUpdates throws, CommitUpdates is
    // not reached and the edit is still pending, which the refusal test relies on.
    void Grava()
    {
        query.Post();
        query.ApplyUpdates();
        query.CommitUpdates();
    }
    TField &F(const char *nome) { return query.FieldByName(QLatin1String(nome)); }

    TQuery query;
    TUpdateSQL us;
    TDataSource fonte;
};

class MontaSQLGravacaoTest : public FormsTest
{
protected:
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        // Each statement can be run again over a database that already has these objects. The
        // defaults of obs and alterado matter to the insert test. The trigger keeps the pair
        // equal: an insert takes parnovo, or parvelho when parnovo is null, and an update copies
        // whichever column changed, looking at parnovo first. A row B|B updated with parnovo = 'C'
        // becomes C|C.
        for (const char *sql :
             {"create table if not exists tstgrav (cod integer not null, emp integer not null "
              "default 1, des varchar(40), obs varchar(40) default 'sem obs', valor "
              "numeric(15,2), dt date, nota text, alterado varchar(1) default 'N', "
              "primary key (cod, emp))",
              "create table if not exists tstpar (cod integer primary key, parnovo "
              "varchar(20), parvelho varchar(20))",
              "create or replace function tstpar_gemeos() returns trigger language plpgsql as "
              "$$ begin if tg_op = 'INSERT' then new.parnovo := coalesce(new.parnovo, "
              "new.parvelho); new.parvelho := new.parnovo; elsif new.parnovo is distinct from "
              "old.parnovo then new.parvelho := new.parnovo; elsif new.parvelho is distinct "
              "from old.parvelho then new.parnovo := new.parvelho; end if; return new; end $$",
              "drop trigger if exists tstpar_gemeos on tstpar",
              "create trigger tstpar_gemeos before insert or update on tstpar for each row "
              "execute function tstpar_gemeos()"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // Rows saved by an earlier test or an earlier run are still in the tables, so they are deleted
    // here rather than at the end. Column pairs are cleared too, since a pair registered by one
    // test would change the statements built in the next.
    void SetUp() override
    {
        FormsTest::SetUp();
        ExecutaSQL(QStringLiteral("delete from tstgrav"));
        ExecutaSQL(QStringLiteral("delete from tstpar"));
        LimpaParesColunas();
    }

    void TearDown() override
    {
        LimpaParesColunas();
        FormsTest::TearDown();
    }

    // Builds the harness for tstgrav with its fields declared by hand, so that their kinds and
    // flags are known. The default key is cod alone although the table's key is (cod, emp); that
    // is enough while a test keeps one row per cod, and ChaveComposta passes both names.
    static std::unique_ptr<Gravacao> NovaGravacao(const Variant &chaves = Variant("cod"))
    {
        auto g = std::make_unique<Gravacao>(
            QStringLiteral("tstgrav"),
            QStringLiteral("select cod, emp, des, obs, valor, dt, nota, alterado from tstgrav "
                           "where cod = :0"),
            chaves);
        g->query.AddField(QStringLiteral("cod"), ftInteger);
        g->query.AddField(QStringLiteral("emp"), ftInteger);
        g->query.AddField(QStringLiteral("des"), ftString, 40)
            .SetDisplayLabel(QStringLiteral("Descrição"));
        g->query.AddField(QStringLiteral("obs"), ftString, 40);
        g->query.AddField(QStringLiteral("valor"), ftFloat);
        g->query.AddField(QStringLiteral("dt"), ftDateTime);
        g->query.AddField(QStringLiteral("nota"), ftMemo);
        g->query.AddField(QStringLiteral("alterado"), ftString, 1).SetReadOnly(true);
        g->query.AddCalcField(QStringLiteral("rotulo"), ftString, 60);
        // rotulo follows des, so editing des to "mesa" also changes rotulo to "mesa!". The table
        // has no such column, so a statement that named it would fail on the server.
        g->query.OnCalcFields = [](TDataSet &d) {
            d.FieldByName(QStringLiteral("rotulo"))
                .SetAsString(d.FieldByName(QStringLiteral("des")).AsString() + QStringLiteral("!"));
        };
        return g;
    }

    // Reads through a new select, not through the query under test. The outer coalesce gives
    // '(nenhuma)' when no row matches, but also when the expression itself is null. Joining with
    // || yields null if one part is null, so callers wrap nullable columns in their own coalesce.
    static QString Linha(const QString &colunas, int cod, int emp = 1)
    {
        return VarToStr(RetornaValorSQL(
            QStringLiteral("select coalesce((select ") + colunas +
                QStringLiteral(" from tstgrav where cod = :0 and emp = :1), '(nenhuma)')"),
            VarArrayOf({cod, emp})));
    }
};

// valor has two decimals in the table, so 10.5 reads back as 10.50. nota starts with a text so
// that a memo written by mistake would show.
const QString kLinhaInicial = QStringLiteral(
    "insert into tstgrav (cod, emp, des, obs, valor, dt, nota) values (1, 1, 'CAIXA', "
    "'sem obs', 10.5, '2024-01-02', 'nota lida')");

// Each edit writes only the columns it changed, by the key read: a column another workstation
// changed after our read keeps that change. Spaces are normalised as the column is added.
TEST_F(MontaSQLGravacaoTest, AlteracaoEscreveSoAsColunasAlteradas)
{
    struct Caso
    {
        const char *nome;
        std::function<void(Gravacao &)> altera;
        QString instrucao;
        QString colunas; // read back after the save, from the row with key `codigoFinal`
        QString esperado;
        int codigoFinal = 1;
    };
    // The condition uses :OLD_cod, the key as it was read. With :cod, the case that changes the
    // key from 1 to 2 would look for a row 2 that does not exist yet.
    const QString onde = QStringLiteral(" where \ncod = :OLD_cod\n");
    // The first case types "  caixa   de  som " and expects "caixa de som": the ends are trimmed
    // and inner runs of spaces become one, while the letter case stays as typed. The 'de outro' in
    // the expected texts is the other workstation's value of obs, which has to survive.
    const std::vector<Caso> casos = {
        {"uma coluna",
         [](Gravacao &g) { g.F("des").SetAsString(QStringLiteral("  caixa   de  som ")); },
         QStringLiteral("update tstgrav\n set \ndes = :des\n") + onde,
         QStringLiteral("des || '|' || obs || '|' || valor"),
         QStringLiteral("caixa de som|de outro|10.50")},
        {"duas colunas",
         [](Gravacao &g) {
             g.F("valor").SetAsFloat(7.25);
             // Dates are typed day first, so 03/04/2025 is 3 April and reads back as 2025-04-03.
             g.F("dt").SetAsString(QStringLiteral("03/04/2025"));
         },
         QStringLiteral("update tstgrav\n set \nvalor = :valor\n , dt = :dt\n") + onde,
         QStringLiteral("des || '|' || obs || '|' || valor || '|' || dt"),
         QStringLiteral("CAIXA|de outro|7.25|2025-04-03")},
        {"coluna esvaziada", [](Gravacao &g) { g.F("des").Clear(); },
         QStringLiteral("update tstgrav\n set \ndes = :des\n") + onde,
         QStringLiteral("coalesce(des, 'NULL') || '|' || obs"), QStringLiteral("NULL|de outro")},
        {"chave alterada", [](Gravacao &g) { g.F("cod").SetAsInteger(2); },
         QStringLiteral("update tstgrav\n set \ncod = :cod\n") + onde,
         QStringLiteral("des || '|' || obs"), QStringLiteral("CAIXA|de outro"), 2},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The cases share one table and the last one leaves its row under key 2, so each starts
        // from a single known row.
        ExecutaSQL(QStringLiteral("delete from tstgrav"));
        ExecutaSQL(kLinhaInicial);
        auto g = NovaGravacao();
        g->Abre(1);
        // Runs after Abre on purpose: the query still holds 'sem obs' while the server already has
        // 'de outro'. A save that wrote all the columns would put the old text back.
        ExecutaSQL(QStringLiteral("update tstgrav set obs = 'de outro' where cod = 1"));
        g->query.Edit();
        caso.altera(*g);
        g->Grava();
        EXPECT_EQ(g->us.ModifySQL().Text(), caso.instrucao);
        EXPECT_EQ(Linha(caso.colunas, caso.codigoFinal), caso.esperado);
    }
}

// A column another workstation changed after our read and that we change too: the save is
// refused, nothing is written and the row keeps what was typed.
TEST_F(MontaSQLGravacaoTest, ColunaAlteradaPorOutraEstacaoRecusaAGravacao)
{
    ExecutaSQL(kLinhaInicial);
    // A second connection plays the other workstation, so its change does not pass through the
    // connection under test.
    TDatabase outra;
    outra.SetConnectionString(TestDatabase::ConnectionString());
    outra.Open();
    auto g = NovaGravacao();
    g->Abre(1);
    // Changes des, which we also edit, and valor, which we do not. Reading back DE OUTRA|99.00
    // after the refusal shows that neither column was overwritten by our copy.
    outra.Execute(QStringLiteral("update tstgrav set des = 'DE OUTRA', valor = 99 where cod = 1"));
    g->query.Edit();
    g->F("des").SetAsString(QStringLiteral("MINHA"));
    try {
        g->Grava();
        // FAIL returns from the test without throwing, so the handler below cannot swallow it when
        // the save goes through.
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Registro alterado por outro usuário. Feche e abra "
                                              "novamente o registro antes de gravar."));
    }
    EXPECT_TRUE(g->query.UpdatesPending());
    EXPECT_EQ(g->F("des").AsString(), QStringLiteral("MINHA"));
    EXPECT_EQ(Linha(QStringLiteral("des || '|' || valor"), 1), QStringLiteral("DE OUTRA|99.00"));
    // The connection is shared by the suite; a transaction left open by the refused save would
    // carry over into the statements that follow.
    EXPECT_FALSE(dbvux().InTransaction());

    // Read again, the change is saved.
    g->query.CancelUpdates();
    // Opening again makes 'DE OUTRA' the value read, so des no longer differs from the server and
    // the same edit is accepted. valor keeps the other workstation's 99.
    g->Abre(1);
    g->query.Edit();
    g->F("des").SetAsString(QStringLiteral("MINHA"));
    g->Grava();
    EXPECT_EQ(Linha(QStringLiteral("des || '|' || valor"), 1), QStringLiteral("MINHA|99.00"));
}

// Calculated fields, read-only columns and memos never take part; with nothing else changed
// the previous modify statement stays.
TEST_F(MontaSQLGravacaoTest, SemColunaAlteradaMantemInstrucaoAnterior)
{
    ExecutaSQL(kLinhaInicial);
    auto g = NovaGravacao();
    const QString anterior = QStringLiteral("update tstgrav set des = :des where cod = :OLD_cod\n");
    // This text has none of the line breaks that MontaSQLGravacao puts in its statements, so a
    // rebuild would show in the comparison. It sets only des, which leaves nota as it was read.
    g->us.ModifySQL().SetText(anterior);
    g->Abre(1);
    g->query.Edit();
    g->F("nota").SetAsString(QStringLiteral("nota nova"));
    g->Grava();
    EXPECT_EQ(g->us.ModifySQL().Text(), anterior);
    EXPECT_EQ(Linha(QStringLiteral("nota"), 1), QStringLiteral("nota lida"));
}

// An array of key names: the first condition, then " and " with the next on its own line.
TEST_F(MontaSQLGravacaoTest, ChaveComposta)
{
    ExecutaSQL(kLinhaInicial);
    ExecutaSQL(
        QStringLiteral("insert into tstgrav (cod, emp, des) values (1, 2, 'OUTRA EMPRESA')"));
    auto g = NovaGravacao(VarArrayOf({QStringLiteral("cod"), QStringLiteral("emp")}));
    // Abre fills only the first parameter, so the second condition is written as a literal.
    // Without it the select would bring both rows of cod 1. The text is trimmed first to keep the
    // condition on the same line.
    g->query.SQL().SetText(g->query.SQL().Text().trimmed() + QStringLiteral(" and emp = 1"));
    g->Abre(1);
    g->query.Edit();
    g->F("des").SetAsString(QStringLiteral("BALCAO"));
    g->Grava();
    EXPECT_EQ(g->us.ModifySQL().Text(),
              QStringLiteral("update tstgrav\n set \ndes = :des\n where \ncod = :OLD_cod\n and "
                             "emp = :OLD_emp\n"));
    EXPECT_EQ(Linha(QStringLiteral("des"), 1, 1), QStringLiteral("BALCAO"));
    EXPECT_EQ(Linha(QStringLiteral("des"), 1, 2), QStringLiteral("OUTRA EMPRESA"));
}

// An insert names only the columns with a value, so the table's defaults fill the others.
TEST_F(MontaSQLGravacaoTest, InclusaoDeixaDeForaAsColunasNulas)
{
    auto g = NovaGravacao();
    g->Abre(0);
    g->query.Insert();
    g->F("cod").SetAsInteger(5);
    g->F("emp").SetAsInteger(1);
    g->F("des").SetAsString(QStringLiteral(" mesa  "));
    // A memo is left out even when it has a value, so nota must read back as null.
    g->F("nota").SetAsString(QStringLiteral("memo fora"));
    g->Grava();
    EXPECT_EQ(g->us.InsertSQL().Text(),
              QStringLiteral("insert into tstgrav\n(cod\n , emp\n , des\n)\nvalues\n(:cod\n , "
                             ":emp\n , :des\n)\n"));
    // obs and alterado show the table's defaults because the insert does not name them; naming obs
    // with a null would store the null instead.
    EXPECT_EQ(Linha(QStringLiteral("des || '|' || obs || '|' || coalesce(nota, 'NULL') || '|' || "
                                   "alterado"),
                    5),
              QStringLiteral("mesa|sem obs|NULL|N"));
}

// A required field without a value: its message, the focus, and no post.
TEST_F(MontaSQLGravacaoTest, CampoObrigatorioVazioImpedeAGravacao)
{
    auto g = NovaGravacao();
    g->F("des").SetRequired(true);
    g->Abre(0);
    g->query.Insert();
    g->F("cod").SetAsInteger(6);
    // An empty string counts as no value for a required field.
    g->F("des").SetAsString(QString());
    // The answer is queued before Post, since the dialog opens inside that call. The message
    // quotes the display label "Descrição", not the field name des.
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().endsWith(
            QStringLiteral("É obrigatório o preenchimento do campo \"Descrição\"")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    // EAbort stops the post after the dialog has told the user why. The dataset stays in insert
    // state, so what was typed can be completed.
    EXPECT_THROW(g->query.Post(), EAbort);
    EXPECT_EQ(g->query.State(), dsInsert);
    EXPECT_EQ(Linha(QStringLiteral("des"), 6), QStringLiteral("(nenhuma)"));
}

// The two names of a column pair: only the first is ever named; a value given under the second
// alone is written under the first, and the table's trigger keeps both equal.
TEST_F(MontaSQLGravacaoTest, ParDeColunasNomeiaSoOPrimeiroNome)
{
    RegistraParColunas(QStringLiteral("tstpar"), QStringLiteral("parnovo"),
                       QStringLiteral("parvelho"));
    Gravacao g(QStringLiteral("tstpar"),
               QStringLiteral("select cod, parnovo, parvelho from tstpar where cod = :0"),
               QStringLiteral("cod"));
    auto linha = [] {
        return VarToStr(RetornaValorSQL(
            QStringLiteral("select parnovo || '|' || parvelho from tstpar where cod = 1")));
    };

    g.Abre(0);
    g.query.Insert();
    g.F("cod").SetAsInteger(1);
    g.F("parvelho").SetAsString(QStringLiteral("B"));
    g.Grava();
    // The column named is parnovo but the parameter is :parvelho, because the value sits in the
    // field that was edited. The trigger then fills the second column, giving B|B.
    EXPECT_EQ(g.us.InsertSQL().Text(),
              QStringLiteral("insert into tstpar\n(cod\n , parnovo\n)\nvalues\n(:cod\n , "
                             ":parvelho\n)\n"));
    EXPECT_EQ(linha(), QStringLiteral("B|B"));

    g.Abre(1);
    g.query.Edit();
    g.F("parvelho").SetAsString(QStringLiteral("C"));
    g.Grava();
    // The same substitution in an update: the row is B|B, only parvelho is edited, and the
    // statement writes C to parnovo. The trigger sees parnovo change and copies it, giving C|C.
    EXPECT_EQ(
        g.us.ModifySQL().Text(),
        QStringLiteral("update tstpar\n set \nparnovo = :parvelho\n where \ncod = :OLD_cod\n"));
    EXPECT_EQ(linha(), QStringLiteral("C|C"));

    g.Abre(1);
    g.query.Edit();
    g.F("parnovo").SetAsString(QStringLiteral("D"));
    g.Grava();
    EXPECT_EQ(
        g.us.ModifySQL().Text(),
        QStringLiteral("update tstpar\n set \nparnovo = :parnovo\n where \ncod = :OLD_cod\n"));
    EXPECT_EQ(linha(), QStringLiteral("D|D"));
}

} // namespace
