/*
 * Drives the supplier-type screen through its buttons and edits against a PostgreSQL test
 * database, checking both the state of the screen's query and the rows that end up stored. The
 * fixture resets tforn to two known rows before a test; Abre opens the screen by its menu name,
 * and Descricao reads the table by SQL, so what is shown and what is written are checked apart.
 * Answers to message boxes must be queued before the click that raises them, and the tests end by
 * checking that none is left unused.
 */
#include "registrations/FormTipoForn.h"
#include "TabelaSimplesTestSupport.h"

namespace {

class FormTipoFornTest : public TabelaSimplesTest
{
protected:
    void SetUp() override
    {
        TabelaSimplesTest::SetUp();
        // Suppliers go first because forn points to tforn through fortforcod: the deletion test
        // leaves a supplier of type RE behind, and the database refuses to delete a type in use.
        ExecutaSQL(QStringLiteral("delete from forn"));
        ExecutaSQL(QStringLiteral("delete from tforn"));
        ExecutaSQL(QStringLiteral(
            "insert into tforn (tforcod, tfordes) values ('RE', 'REVENDA'), ('CO', 'COMPRAS')"));
    }

    TFormTipoForn &Abre() { return AbreTela(QStringLiteral("formtipoforn"), FormTipoForn); }

    // The inner select gives null when no row has the code, and coalesce turns that into
    // "(nenhum)". A row with a null description would read the same.
    static QString Descricao(const QString &codigo)
    {
        return Valor(QStringLiteral("select coalesce((select tfordes from tforn where tforcod "
                                    "= :0), '(nenhum)')"),
                     Variant(codigo));
    }
};

// Opened by its key, the listing by code, the search by code and one instance.
TEST_F(FormTipoFornTest, TelaListagemEBusca)
{
    TFormTipoForn &f = Abre();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Tipo de Fornecedor")));
    EXPECT_TRUE(f.QueryTipoForn->Active());
    // The table has two rows, but the screen opens without a key and so shows none; altering and
    // deleting stay off until a row is loaded.
    EXPECT_TRUE(f.QueryTipoForn->IsEmpty());
    EXPECT_TRUE(f.tbNovo->Enabled());
    EXPECT_FALSE(f.tbAlterar->Enabled());
    EXPECT_FALSE(f.tbExcluir->Enabled());
    EXPECT_EQ(f.QueryTipoForn->FieldByName(QStringLiteral("tforcod")).DisplayLabel(),
              QStringLiteral("Cod"));
    // The address is kept to prove that opening from the menu again brings back this instance
    // instead of making a second one.
    TFormTipoForn *primeira = &f;
    EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formtipoforn")));
    EXPECT_EQ(FormTipoForn.data(), primeira);

    EsperaListagem(QStringLiteral("Listagem de Tipo de Fornecedor"),
                   {QStringLiteral("CO COMPRAS"), QStringLiteral("RE REVENDA")});
    f.tbListagem->Click();

    EscolheNaBusca(QStringLiteral("tforcod"), Variant("RE"), 2);
    f.tbBuscar->Click();
    EXPECT_EQ(f.QueryTipoForn->FieldByName(QStringLiteral("tfordes")).AsString(),
              QStringLiteral("REVENDA"));
    EXPECT_TRUE(f.tbExcluir->Enabled());

    f.tbSair->Click();
    // Closing only schedules the form's deletion, and no event loop runs here to carry it out;
    // without this flush the pointer would not yet be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormTipoForn.isNull());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The two-character code is typed (letters too, in upper case); an empty or taken code is
// refused and the row stays in insert with what was typed.
TEST_F(FormTipoFornTest, InclusaoComCodigoDigitado)
{
    TFormTipoForn &f = Abre();
    TQuery *q = f.QueryTipoForn;
    f.tbNovo->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(QApplication::focusWidget(), f.DBEditTForCod);
    // Typed once, before the refusals: the save that finally succeeds stores SERVICOS without
    // retyping, which shows the refused saves kept it.
    Digita(f.DBEditTForDes, QStringLiteral("servicos"));

    struct Caso
    {
        const char *codigo;
        const char *mensagem;
    };
    // The empty code fails the required-field check; "re" becomes RE in the edit and meets the row
    // inserted by SetUp. The count of 2 shows that neither attempt wrote anything.
    for (const Caso &c : std::vector<Caso>{
             {"", "É obrigatório o preenchimento do campo \"Cod\""},
             {"re", "Tipo de Fornecedor já cadastrado."},
         }) {
        SCOPED_TRACE(c.codigo);
        Digita(f.DBEditTForCod, QString::fromUtf8(c.codigo));
        Responde(QString::fromUtf8(c.mensagem), mrOk);
        f.tbGravar->Click();
        EXPECT_EQ(q->State(), dsInsert);
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from tforn")), QStringLiteral("2"));
    }

    Digita(f.DBEditTForCod, QStringLiteral("se"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(Descricao(QStringLiteral("SE")), QStringLiteral("SERVICOS"));

    // Altered: the description alone, then the code into a free one but never a taken one.
    f.tbAlterar->Click();
    Digita(f.DBEditTForDes, QStringLiteral("SERVICOS GERAIS"));
    f.tbGravar->Click();
    EXPECT_EQ(Descricao(QStringLiteral("SE")), QStringLiteral("SERVICOS GERAIS"));
    f.tbAlterar->Click();
    // CO belongs to the other row, so the change of key is refused. The row stays in edit, which
    // is why TR can be typed next without clicking tbAlterar again.
    Digita(f.DBEditTForCod, QStringLiteral("CO"));
    Responde(QStringLiteral("Tipo de Fornecedor já cadastrado."), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsEdit);
    Digita(f.DBEditTForCod, QStringLiteral("TR"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    // SE gone and TR carrying its description shows that the key of the same row was updated, not
    // a second row inserted.
    EXPECT_EQ(Descricao(QStringLiteral("SE")), QStringLiteral("(nenhum)"));
    EXPECT_EQ(Descricao(QStringLiteral("TR")), QStringLiteral("SERVICOS GERAIS"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Another workstation holds the row: the save gives up after the lock timeout with the
// Portuguese text, the row stays in edit with what was typed, and saves once the lock is gone.
TEST_F(FormTipoFornTest, RegistroEmUsoPorOutraEstacao)
{
    TFormTipoForn &f = Abre();
    Busca(f, Variant("CO"));
    TDatabase outra;
    outra.SetConnectionString(TestDatabase::ConnectionString());
    // The row lock of "for update" lasts until the transaction ends, so the explicit transaction
    // keeps CO locked across the clicks below.
    outra.StartTransaction();
    outra.Execute(QStringLiteral("select * from tforn where tforcod = 'CO' for update"));
    // PostgreSQL reads a bare number as milliseconds, so the blocked save gives up after 0.3 s.
    // With no limit it would wait for a lock that this same test releases further down.
    ExecutaSQL(QStringLiteral("set lock_timeout = 300"));

    f.tbAlterar->Click();
    Digita(f.DBEditTForDes, QStringLiteral("COMPRAS DIRETAS"));
    Responde(QStringLiteral("Registro em uso por outra estação. Tente novamente."), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(f.QueryTipoForn->State(), dsEdit);
    EXPECT_EQ(f.QueryTipoForn->FieldByName(QStringLiteral("tfordes")).AsString(),
              QStringLiteral("COMPRAS DIRETAS"));
    // A plain select is not stopped by a row lock, so the stored value can be read while the other
    // connection still holds the row.
    EXPECT_EQ(Descricao(QStringLiteral("CO")), QStringLiteral("COMPRAS"));

    outra.Rollback();
    f.tbGravar->Click();
    // The setting belongs to the session, not to one statement, so the short limit would otherwise
    // stay in force for later work on this connection.
    ExecutaSQL(QStringLiteral("set lock_timeout = 5000"));
    EXPECT_EQ(f.QueryTipoForn->State(), dsBrowse);
    EXPECT_EQ(Descricao(QStringLiteral("CO")), QStringLiteral("COMPRAS DIRETAS"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A supplier type is deleted after the confirmation alone; a type a supplier has stays (the
// database refuses it) and says why.
TEST_F(FormTipoFornTest, ExclusaoAposConfirmacao)
{
    TFormTipoForn &f = Abre();
    Busca(f, Variant("CO"));
    const QString pergunta =
        QStringLiteral("tem certeza que deseja excluir Tipo de Fornecedor\r\n\"COMPRAS\"?");
    Responde(pergunta, mrNo);
    f.tbExcluir->Click();
    EXPECT_EQ(Descricao(QStringLiteral("CO")), QStringLiteral("COMPRAS"));
    Responde(pergunta, mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Descricao(QStringLiteral("CO")), QStringLiteral("(nenhum)"));
    EXPECT_TRUE(f.QueryTipoForn->IsEmpty());
    EXPECT_FALSE(f.tbExcluir->Enabled());

    // SetUp does not clear par, so the row may remain from an earlier run; "on conflict do
    // nothing" accepts that.
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (99511, 'FORNECEDOR') "
                              "on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into forn (forparcod, fortforcod) values (99511, 'RE')"));
    Busca(f, Variant("RE"));
    Responde(QStringLiteral("tem certeza que deseja excluir Tipo de Fornecedor\r\n\"REVENDA\"?"),
             mrYes);
    dialogs.AnswerForm("TFormMens", [](TForm &) { return mrOk; });
    f.tbExcluir->Click();
    EXPECT_EQ(Descricao(QStringLiteral("RE")), QStringLiteral("REVENDA"));
    EXPECT_FALSE(f.QueryTipoForn->IsEmpty());
    // The refused deletion must also be dropped from the query's cache, or a later save would send
    // it again.
    EXPECT_FALSE(f.QueryTipoForn->UpdatesPending());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
