/*
 * Tests the lookup that turns a typed code into descriptions, for plain edits and for the cells of
 * a grid. The fixtures build the controls on a form, call the lookup with a code query and answer
 * by script the dialogs it opens. A code that is found fills the targets without a dialog; one
 * that is not found opens a listing, where the script picks a row or cancels. The globals
 * ListagemAberta and LookupConcluido are shared by all lookups, so a test that sets the first must
 * clear it again.
 */
#include <libpq-fe.h>

#include "ListagensTestSupport.h"

#include "core/listings/BuscaCodigo.h"
#include "core/listings/FormL.h"
#include "core/listings/Listagens.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TMemTable.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Edit.h"

namespace {

// Fixture with a code edit and two description edits on a form made anew for each test. The base
// class is set up first and torn down last, so the form lives entirely inside its environment.
// Only the form is deleted, because the edits were created with it as their owner.
class BuscaCodigoTest : public ListagensTest
{
protected:
    void SetUp() override
    {
        ListagensTest::SetUp();
        tela = CreateForm<TForm>();
        EditCod = new TEdit(tela);
        EditDes = new TEdit(tela);
        EditFan = new TEdit(tela);
    }
    void TearDown() override
    {
        delete tela;
        ListagensTest::TearDown();
    }

    // Varies only the code query and fixes the other arguments. The first column of the query goes
    // to EditDes and the second to EditFan, so a test can read the result from the two edits.
    bool Busca(const QString &sqlCodigo)
    {
        return BuscaPorCodigo(nullptr, EditCod, {EditDes, EditFan}, true, true, nullptr,
                              SQLPartes(), sqlCodigo);
    }

    TForm *tela = nullptr;
    TEdit *EditCod = nullptr;
    TEdit *EditDes = nullptr;
    TEdit *EditFan = nullptr;
};

// The code is bound as the text the user typed, and the cast makes the comparison with parcod an
// integer one.
const QString kSQLCodigo =
    QStringLiteral("select pardes, parfan from par where parcod = cast(:0 as integer)");

TEST_F(BuscaCodigoTest, CodigoEncontradoPreencheAsDescricoes)
{
    EditCod->SetText(QStringLiteral("5002"));
    EXPECT_TRUE(Busca(kSQLCodigo));
    EXPECT_EQ(EditDes->Text(), QStringLiteral("MARIA SOUZA"));
    EXPECT_EQ(EditFan->Text(), QStringLiteral("Loja Norte"));
    EXPECT_TRUE(LookupConcluido);
    EXPECT_TRUE(dialogs.Records().isEmpty());

    // Empty code: descriptions emptied, nothing looked up.
    LookupConcluido = false;
    // LookupConcluido was set to false just above, so finding it true afterwards shows that the
    // empty code also counts as a finished lookup.
    EditCod->SetText(QString());
    EXPECT_FALSE(Busca(kSQLCodigo));
    EXPECT_EQ(EditDes->Text(), QString());
    EXPECT_TRUE(LookupConcluido);

    // Nothing at all while a listing is open.
    ListagemAberta = true;
    // 5001 is an existing party, so a description left empty can only mean that the open listing
    // stopped the lookup.
    EditCod->SetText(QStringLiteral("5001"));
    EXPECT_FALSE(Busca(kSQLCodigo));
    EXPECT_EQ(EditDes->Text(), QString());
    // Put back because the flag is global and would stop the lookups of later tests.
    ListagemAberta = false;
}

// Lookups whose value is the empty value of its kind count as not found: the listing opens.
TEST_F(BuscaCodigoTest, ValoresVaziosAbremAListagem)
{
    // The condition on :0 gives the code parameter a use and is true for 9999, so all queries but
    // the first return one row and only its value decides. In the last two the second column holds
    // 'x', which shows that the first column alone tells whether something was found.
    const char *consultas[] = {
        "select pardes from par where parcod = cast(:0 as integer)", // no row
        "select cast(null as varchar(10)) where :0 <> ''",
        "select 0 where :0 <> ''",
        "select cast(null as numeric(12,2)) where :0 <> ''",
        "select '0,00'::varchar where :0 <> ''",
        "select time '00:00' where :0 <> ''",
        "select '00:00'::varchar where :0 <> ''",
        "select timestamp '1500-01-01 00:00:00' where :0 <> ''",
        "select '01/01/1500 00:00:00'::varchar, 'x'::varchar where :0 <> ''",
        "select cast(null as date), 'x'::varchar where :0 <> ''",
    };
    for (const char *sql : consultas) {
        EditCod->SetText(QStringLiteral("9999"));
        bool abriu = false;
        // The answer is scripted before the call because the listing opens inside Busca.
        // Cancelling it makes Busca return false, and abriu proves that the listing really
        // appeared.
        dialogs.AnswerForm("TFormL", [&](TForm &) -> TModalResult {
            abriu = true;
            return mrCancel;
        });
        EXPECT_FALSE(Busca(QString::fromUtf8(sql))) << sql;
        EXPECT_TRUE(abriu) << sql;
        EXPECT_FALSE(ListagemAberta);
    }
    // A real value is accepted, zeros inside a text too.
    EditCod->SetText(QStringLiteral("1"));
    // '0,001' contains zeros but is not a zero value, unlike '0,00' above; the integer 5 arrives
    // in the edit as text.
    EXPECT_TRUE(Busca(QStringLiteral("select '0,001'::varchar, 5 where :0 <> ''")));
    EXPECT_EQ(EditDes->Text(), QStringLiteral("0,001"));
    EXPECT_EQ(EditFan->Text(), QStringLiteral("5"));
}

// A numeric code typed with letters is not sent to the server: it is not found (the listing
// opens), no server error, and an open transaction stays usable. Letter codes of text columns
// are looked up as typed.
TEST_F(BuscaCodigoTest, CodigoNumericoComLetrasNaoEncontrado)
{
    // The numeric cases come with and without a cast, so the refusal cannot rest on the cast being
    // written in the query. "SP" is compared with a text column and must pass although it has only
    // letters.
    const struct
    {
        const char *texto;
        const char *sql;
        bool listagem;
    } casos[] = {
        {"12A", "select pardes, parfan from par where parcod = cast(:0 as integer)", true},
        {"abc", "select pardes, parfan from par where parcod = :0", true},
        {"5 002", "select pardes, parfan from par where parcod = :0", true},
        {"5002", "select pardes, parfan from par where parcod = :0", false},
        {"SP", "select ufdes, ufsigla from uf where ufsigla = :0", false},
    };
    // PostgreSQL marks an open transaction as failed after any statement error. Running all cases
    // inside one transaction therefore exposes a bad code that reached the server.
    dbvux().StartTransaction();
    for (const auto &caso : casos) {
        EditCod->SetText(QString::fromUtf8(caso.texto));
        EditDes->SetText(QStringLiteral("antes"));
        bool abriu = false;
        // A form answer is prepared only where a listing is expected; the found codes must get by
        // without one.
        if (caso.listagem)
            dialogs.AnswerForm("TFormL", [&](TForm &) -> TModalResult {
                abriu = true;
                return mrCancel;
            });
        const bool achou = Busca(QString::fromUtf8(caso.sql));
        EXPECT_EQ(abriu, caso.listagem) << caso.texto;
        EXPECT_EQ(achou, !caso.listagem) << caso.texto;
        if (!caso.listagem) {
            EXPECT_FALSE(EditDes->Text().isEmpty()) << caso.texto;
        }
        // PQTRANS_INTRANS means open and usable; after a server error the state would be
        // PQTRANS_INERROR.
        EXPECT_EQ(PQtransactionStatus(dbvux().Handle()), PQTRANS_INTRANS) << caso.texto;
    }
    // The cases only read, so the transaction is simply dropped.
    dbvux().Rollback();
}

TEST_F(BuscaCodigoTest, CodigoNaoEncontradoEscolhidoNaListagem)
{
    EditCod->SetText(QStringLiteral("12"));
    dialogs.AnswerForm("TFormL", [&](TForm &form) -> TModalResult {
        // The cast to a reference throws when another kind of form opens, so a wrong dialog cannot
        // pass unnoticed.
        auto &d = dynamic_cast<TFormL &>(form);
        d.QueryLoc->Locate(QStringLiteral("parcod"), Variant(5003));
        // The double click makes the choice, and mrNone below adds no result of its own. The
        // chosen row then replaces the typed 12 with 5003 and fills the description.
        d.DBGridBDblClick(d.DBGridB);
        return mrNone;
    });
    EXPECT_TRUE(Busca(kSQLCodigo));
    EXPECT_EQ(EditCod->Text(), QStringLiteral("5003"));
    EXPECT_EQ(EditDes->Text(), QStringLiteral("JOAO PEREIRA"));
}

TEST_F(BuscaCodigoTest, VariosUsaOsDigitosOuAbreAMultipla)
{
    // Only the digits count: "50A04" becomes 5004, which is then looked up like a single code.
    EditCod->SetText(QStringLiteral("50A04"));
    EXPECT_TRUE(BuscaPorCodigoVarios(nullptr, EditCod, {EditDes}, true, true, nullptr, SQLPartes(),
                                     kSQLCodigo));
    EXPECT_EQ(EditCod->Text(), QStringLiteral("5004"));
    EXPECT_EQ(EditDes->Text(), QStringLiteral("ANA_LIMA"));

    // "VÁRIOS" stands for a list already chosen, kept in the description edit as "5001,5002". Both
    // edits must come back unchanged and no dialog may open.
    EditCod->SetText(QStringLiteral("VÁRIOS"));
    EditDes->SetText(QStringLiteral("5001,5002"));
    EXPECT_TRUE(BuscaPorCodigoVarios(nullptr, EditCod, {EditDes}, true, true, nullptr, SQLPartes(),
                                     kSQLCodigo));
    EXPECT_EQ(EditCod->Text(), QStringLiteral("VÁRIOS"));
    EXPECT_EQ(EditDes->Text(), QStringLiteral("5001,5002"));
    EXPECT_TRUE(dialogs.Records().isEmpty());

    // Without any digit there is no code to look up, so the multiple-choice form opens instead. It
    // is the only dialog of the whole test, hence the single record at the end.
    EditCod->SetText(QStringLiteral("ABC"));
    dialogs.AnswerForm("TFormLAvanc", mrCancel);
    EXPECT_FALSE(BuscaPorCodigoVarios(nullptr, EditCod, {EditDes}, true, true, nullptr, SQLPartes(),
                                      kSQLCodigo));
    EXPECT_EQ(dialogs.Records().size(), 1);
}

// An editable grid of order lines whose first column is a party code.
class BuscaCodigoGridTest : public BuscaCodigoTest
{
protected:
    void SetUp() override
    {
        BuscaCodigoTest::SetUp();
        linhas = new TMemTable(tela);
        linhas->AddField(QStringLiteral("cod"), ftInteger);
        linhas->AddField(QStringLiteral("nome"), ftString, 60);
        linhas->AddField(QStringLiteral("loja"), ftString, 60);
        linhas->Open();
        // One posted row gives the grid a current record whose three fields are still NULL.
        linhas->Append();
        linhas->Post();
        fonte = new TDataSource(tela);
        fonte->SetDataSet(linhas);
        grid = new TDBGrid(tela);
        grid->SetOptions(grid->Options() | dgEditing);
        grid->SetDataSource(fonte);
        // Selects the column of cod, the cell from which the lookup takes its code.
        grid->SetSelectedIndex(0);
    }
    // The order follows the columns of kSQLCodigo: pardes goes to nome and parfan to loja.
    QList<TField *> Alvos() const
    {
        return {&linhas->FieldByName(QStringLiteral("nome")),
                &linhas->FieldByName(QStringLiteral("loja"))};
    }

    TMemTable *linhas = nullptr;
    TDataSource *fonte = nullptr;
    TDBGrid *grid = nullptr;
};

TEST_F(BuscaCodigoGridTest, CodigoDaCelulaPreencheOsCamposOuAbreAListagem)
{
    // NULL code: the targets are emptied.
    linhas->Edit();
    // cod has not been set yet, so the old text in nome must be wiped and not left beside an empty
    // code.
    linhas->FieldByName(QStringLiteral("nome")).SetAsString(QStringLiteral("VELHO"));
    EXPECT_FALSE(BuscaCodigoGrid(grid, Alvos(), true, SQLPartes(), kSQLCodigo));
    EXPECT_TRUE(linhas->FieldByName(QStringLiteral("nome")).IsNull());

    linhas->FieldByName(QStringLiteral("cod")).SetAsInteger(5001);
    EXPECT_TRUE(BuscaCodigoGrid(grid, Alvos(), true, SQLPartes(), kSQLCodigo));
    EXPECT_EQ(linhas->FieldByName(QStringLiteral("nome")).AsString(),
              QStringLiteral("JOAO DA SILVA"));
    EXPECT_EQ(linhas->FieldByName(QStringLiteral("loja")).AsString(),
              QStringLiteral("Loja Central"));

    // Not found: chosen in the listing (code first, then the target fields).
    linhas->FieldByName(QStringLiteral("cod")).SetAsInteger(77);
    dialogs.AnswerForm("TFormL", [&](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL &>(form);
        d.QueryLoc->Locate(QStringLiteral("parcod"), Variant(5006));
        d.DBGridBDblClick(d.DBGridB);
        return mrNone;
    });
    EXPECT_TRUE(BuscaCodigoGrid(grid, Alvos(), true, SQLPartes(), kSQLCodigo));
    EXPECT_EQ(linhas->FieldByName(QStringLiteral("cod")).AsInteger(), 5006);
    EXPECT_EQ(linhas->FieldByName(QStringLiteral("nome")).AsString(),
              QStringLiteral("PEDRO SILVA JOAO"));

    // Not found and given up: the running event ends silently.
    linhas->FieldByName(QStringLiteral("cod")).SetAsInteger(78);
    dialogs.AnswerForm("TFormL", mrCancel);
    // EAbort is the exception that stops an event without showing a message. The grid form raises
    // it where the lookup on edits just returns false.
    EXPECT_THROW(BuscaCodigoGrid(grid, Alvos(), true, SQLPartes(), kSQLCodigo), EAbort);

    // A read-only grid opens nothing.
    grid->SetReadOnly(true);
    // No form answer is prepared here, since a read-only grid has to return before the listing is
    // shown.
    EXPECT_FALSE(MostraListagemGrid(grid, Alvos(), true, false, SQLPartes()));
}

} // namespace
