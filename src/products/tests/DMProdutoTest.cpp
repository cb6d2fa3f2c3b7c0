/*
 * Drives the product data module and its save services against a real database, then reads the
 * tables back with SQL to see what was stored. SetUp clears order, purchase and barcode rows,
 * resets the company settings and builds a fresh module. NovoProduto then fills its datasets
 * without posting, and a test either posts one dataset to run its rules or calls a service to
 * write everything. Rows posted but not yet saved live only in the module, so the tests compare
 * both sides: table counts for what was written, field values and pending flags for what is
 * cached.
 */
#include "ProdutosTestSupport.h"

#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "products/DMProduto.h"
#include "products/ServicosProduto.h"
#include "products/TiposEmbalagem.h"
#include "products/TiposFPE.h"

#include <functional>
#include <memory>

namespace {

// Turns success and refusal into one comparable string: the exception's message, or "(aceito)"
// when the action returns normally. This lets a table of cases state both outcomes in the same
// column. An exception that does not derive from Exception is not caught and ends the test.
QString Mensagem(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(aceito)");
}

// Companies 1, 2 and 3 of one group; suppliers 50 and 51; application 1.
class DMProdutoTest : public ProdutosTest
{
protected:
    // This static method hides the one in the base class, so it has to call it explicitly or the
    // base's own preparation would be skipped.
    static void SetUpTestSuite()
    {
        ProdutosTest::SetUpTestSuite();
        // Each insert ignores rows that already exist, so the suite can run again over a database
        // that kept them. Companies 2 and 3 get rows in par, emp and conf, which makes them
        // targets for the replication the tests count.
        for (const char *sql :
             {"insert into par (parcod, pardes) values (2, 'EMPRESA DOIS'), (3, 'EMPRESA TRES') "
              "on conflict do nothing",
              "insert into emp (empparcod) values (2), (3) on conflict do nothing",
              "insert into conf (confempparcod) values (2), (3) on conflict do nothing",
              "insert into app (appcod, appdes) values (1, 'REVENDA') on conflict do nothing",
              "insert into marcas (marcascod, marcasdes) values (1, 'MARCA') on conflict do "
              "nothing",
              "insert into depp (deppcod, deppdes) values (1, 'GERAL') on conflict do nothing",
              "insert into ce (cecod, cedes, cesigla) values (1, 'NORMAL', 'N') on conflict do "
              "nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ProdutosTest::SetUp();
        // Order lines go before their orders, since the lines carry the order's key.
        ExecutaSQL(QStringLiteral("delete from pvi"));
        ExecutaSQL(QStringLiteral("delete from pv"));
        ExecutaSQL(QStringLiteral("delete from pci"));
        ExecutaSQL(QStringLiteral("delete from cb"));
        // There is no where clause, so every company goes back to the same settings. Tests switch
        // these flags freely and rely on this reset instead of restoring them.
        ExecutaSQL(QStringLiteral(
            "update conf set conf_nfe_cof_ref_prod = '0', confpermitirrefduplicada = 'N', "
            "conf_usa_dv_vux = 'N', conf_permite_dupli_codbarras = 'N', confgerarcodbarauto = "
            "'N'"));
        // Built after the settings are reset, and new for each test, so no cached row or dataset
        // state passes from one test to the next.
        dm = std::make_unique<TDMProduto>();
    }

    // A new product filled as the retail screen does: description, department, brand, NCM,
    // application, commission category, CST; a principal packaging and a principal supplier.
    void NovoProduto(const QString &descricao, const QString &codbar = QString())
    {
        // Incluir has to come first: it prepares the product, stock, packaging and supplier rows
        // that the following lines fill without any Append. The service is a temporary, but the
        // state it creates stays in dm.
        TServicoCRUDProduto(dm.get()).Incluir();
        Set(dm->QPro, "prodes", descricao);
        Set(dm->QPro, "prodeppcod", 1);
        Set(dm->QPro, "promarcascod", 1);
        Set(dm->QPro, "proncm", QStringLiteral("10063021"));
        Set(dm->QEst, "estappcod", 1);
        Set(dm->QEst, "estcecod", 1);
        Set(dm->QEst, "estcstpiscofinscod", QStringLiteral("01"));
        // The street number serves as a marker: the other companies' stock rows are later expected
        // to show the same 7.
        Set(dm->QEst, "estendrua", 7);
        Set(dm->QUVE, "uvetipo", QStringLiteral("P"));
        Set(dm->QUVE, "uvedes", QStringLiteral("UN"));
        Set(dm->QUVE, "uvecodbar", codbar);
        // Supplier 50 is the default principal. Tests that need a different supplier switch to 51.
        Set(dm->QFPE, "fpeforparcod", 50);
        Set(dm->QFPE, "fpetipo", QStringLiteral("P"));
        // The supplier's product code is built from the description, so "ARROZ 5KG" gives "F-ARROZ
        // 5KG" and two products with different descriptions do not share one.
        Set(dm->QFPE, "fpecodproforn", QStringLiteral("F-") + descricao);
        Set(dm->QFPE, "fpeqtmaster", 1);
    }

public:
    // Writes one field of the current row and does not post. The dataset must already be in insert
    // or edit state, which is why callers use Incluir, Alterar, Append or Edit beforehand.
    static void Set(TQuery *q, const char *campo, const Variant &valor)
    {
        q->FieldByName(QLatin1String(campo)).SetValue(valor);
    }

protected:
    // Returns the first value of any statement as an integer, so it also serves for codes,
    // sequence values and "insert ... returning". The default null Variant is for statements
    // without a parameter.
    static int Conta(const QString &sql, const Variant &p = Variant())
    {
        return RetornaValorSQL(sql, p).AsInteger();
    }
    // Reads the module's current row, not the table, so it gives the assigned code as soon as the
    // product is posted.
    int Codigo() const { return dm->QPro->FieldByName(QStringLiteral("procod")).AsInteger(); }

public:
    // Public because the case lambdas reach it through a DMProdutoTest reference. Each test body
    // is a member of a derived class, and C++ denies it protected access to a member through a
    // reference to the base.
    std::unique_ptr<TDMProduto> dm;
};

} // namespace

TEST(TiposProduto, Conversores)
{
    // Later calls overwrite this flag each time. The expected sequence true, false, true, false
    // shows that it is set on success as well as cleared on failure.
    bool achou = true;
    EXPECT_EQ(TipoEmbalagemParaTexto(tePrincipal), QStringLiteral("P"));
    EXPECT_EQ(TipoEmbalagemParaTexto(teAlternativa), QStringLiteral("A"));
    // A value outside the enumeration gives an empty text instead of an exception.
    EXPECT_EQ(TipoEmbalagemParaTexto(TTipoEmbalagem(5)), QString());
    EXPECT_EQ(TipoFPEParaTexto(tfAlternativo), QStringLiteral("A"));
    // The text is matched without regard to case: "a" is read as "A".
    EXPECT_EQ(TextoParaTipoFPE(QStringLiteral("a"), achou), tfAlternativo);
    EXPECT_TRUE(achou);
    // An unknown text falls back to tfPrincipal, which is also a valid answer, so only the flag
    // tells the two apart. The integer conversion below behaves the same way with 7.
    EXPECT_EQ(TextoParaTipoFPE(QStringLiteral("X"), achou), tfPrincipal);
    EXPECT_FALSE(achou);
    EXPECT_EQ(TipoFPEParaInteiro(tfAlternativo), 1);
    EXPECT_EQ(InteiroParaTipoFPE(1, achou), tfAlternativo);
    EXPECT_TRUE(achou);
    EXPECT_EQ(InteiroParaTipoFPE(7, achou), tfPrincipal);
    EXPECT_FALSE(achou);
}

// A new product saved in company 1 writes every row and replicates stock and suppliers to the
// other companies in the same transaction; a second save leaves them alone.
TEST_F(DMProdutoTest, GravarReplicaParaAsOutrasEmpresas)
{
    NovoProduto(QStringLiteral("ARROZ 5KG"));
    TServicoCRUDProduto(dm.get()).Gravar();
    const int procod = Codigo();
    EXPECT_GT(procod, 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from pro where procod = :0"), procod), 1);
    // last_value is the number the sequence gave out last, so it must be the code of the packaging
    // just saved. The next two checks find that code in uve and again in the product's prossegcod,
    // which links the product to its principal packaging.
    const int uvecod = Conta(QStringLiteral("select last_value from uve_uvecod_seq"));
    EXPECT_EQ(Conta(QStringLiteral("select uvecod from uve where uveprocod = :0"), procod), uvecod);
    EXPECT_EQ(Conta(QStringLiteral("select prossegcod from pro where procod = :0"), procod),
              uvecod);
    // Each group reads company:application:street:quantity:CST. The copies take application 1 and
    // street 7 but not the CST, hence "01" for company 1 and "-" for the others. The coalesce
    // calls matter: concatenating a null gives null, and string_agg would then drop that company
    // without a trace.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(estempparcod || ':' || estappcod || ':' || "
                                   "estendrua || ':' || coalesce(estqtde, 0) || ':' || "
                                   "coalesce(estcstpiscofinscod, '-'), ' ' order by "
                                   "estempparcod) from est where estprocod = :0"),
                    procod),
              QStringLiteral("1:1:7:0:01 2:1:7:0:- 3:1:7:0:-"));
    // One supplier entered in company 1 becomes three rows, each still the principal one.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(fpeempparcod || ':' || fpeforparcod || ':' "
                                   "|| fpetipo, ' ' order by fpeempparcod) from fpe where "
                                   "fpeprocod = :0"),
                    procod),
              QStringLiteral("1:50:P 2:50:P 3:50:P"));
    // A finished save must also empty the cache, otherwise the next save would send the same
    // inserts again.
    EXPECT_FALSE(dm->QPro->UpdatesPending());
    EXPECT_FALSE(dm->QUVE->UpdatesPending());

    // A second save: company 2's rows stay as they are.
    ExecutaSQL(QStringLiteral("update est set estendrua = 99 where estempparcod = 2"));
    // Each company now holds a different sign of what happened: 8 is the edit in company 1, 99
    // would be lost if company 2 were replicated again, and company 3 keeps the 7 from the first
    // save.
    TServicoCRUDProduto(dm.get()).Alterar();
    Set(dm->QEst, "estendrua", 8);
    TServicoCRUDProduto(dm.get()).Gravar();
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(estempparcod || ':' || estendrua, ' ' order "
                                   "by estempparcod) from est where estprocod = :0"),
                    procod),
              QStringLiteral("1:8 2:99 3:7"));
}

// A supplier row the database refuses undoes the whole save, other companies included; the
// cached rows stay, and the corrected save goes through.
TEST_F(DMProdutoTest, FalhaDesfazTudoECorrecaoGrava)
{
    // The refusal is provoked inside the database, so it arrives when the save is already under
    // way and not from a rule of the module. Only the supplier code "RUIM" triggers it.
    ExecutaSQL(QStringLiteral(
        "create or replace function tst_recusa_fpe() returns trigger language plpgsql as $$ "
        "begin if new.fpecodproforn = 'RUIM' then raise exception 'fornecedor recusado'; end "
        "if; return new; end $$"));
    // A run that stopped before the final drop leaves the trigger behind, and creating it again
    // would then fail.
    ExecutaSQL(QStringLiteral("drop trigger if exists tst_recusa_fpe on fpe"));
    ExecutaSQL(QStringLiteral("create trigger tst_recusa_fpe before insert on fpe for each row "
                              "execute function tst_recusa_fpe()"));
    NovoProduto(QStringLiteral("FEIJAO 1KG"));
    Set(dm->QFPE, "fpecodproforn", QStringLiteral("RUIM"));
    EXPECT_THROW(TServicoCRUDProduto(dm.get()).Gravar(), EDatabaseError);
    // The failed save has to close its own transaction, since the corrected save further down
    // starts again on the same connection.
    EXPECT_FALSE(dbvux().InTransaction());
    // These counts cover whole tables, so they depend on the tables being empty when the test
    // starts. Zero in all three shows that the rows of the other tables went back together with
    // the refused supplier.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from pro")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from est")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from uve")), 0);
    // Pending updates remain after the rollback, which is what allows a retry from the same module
    // without typing the product again.
    EXPECT_TRUE(dm->QPro->UpdatesPending());
    EXPECT_TRUE(dm->QFPE->UpdatesPending());

    // Only the refused value is corrected. The product, stock and packaging rows are sent again
    // from the cache.
    dm->QFPE->Edit();
    Set(dm->QFPE, "fpecodproforn", QStringLiteral("BOM"));
    dm->QFPE->Post();
    TServicoCRUDProduto(dm.get()).Gravar();
    // Dropped before the final checks, so that other tests insert suppliers without it.
    ExecutaSQL(QStringLiteral("drop trigger tst_recusa_fpe on fpe"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from pro")), 1);
    // One product gives three stock rows and three supplier rows, one for each company, but a
    // single product and a single packaging.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from est")), 3);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from fpe")), 3);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from uve")), 1);
}

// The product's before-post rules, in their order, with their messages; nothing is written.
TEST_F(DMProdutoTest, RegrasAntesDeGravarOProduto)
{
    // Product 900 is the one every duplicate case collides with. The description case types '
    // ACUCAR ' and still matches 'ACUCAR', while the message quotes the text with its blanks as
    // typed.
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes, prodesreduzida, proref) values "
                              "(900, 'ACUCAR', 'ACUCAR RED', 'R1')"));
    // Product 900 shares supplier 50 with the products made by NovoProduto. The rule of one
    // reference per supplier needs this row to find a conflict.
    ExecutaSQL(QStringLiteral("insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) "
                              "values (1, 50, 900, 'P')"));
    // prepara changes an otherwise valid new product so that one rule is affected, and esperado
    // holds that rule's message or "(aceito)".
    struct Caso
    {
        const char *nome;
        std::function<void(DMProdutoTest &)> prepara;
        QString esperado;
    } casos[] = {
        {"descrição com brancos",
         [](DMProdutoTest &t) { Set(t.dm->QPro, "prodes", QStringLiteral(" ACUCAR ")); },
         QStringLiteral("A Descrição: ' ACUCAR ' já está sendo utilizada no produto: 900")},
        {"descrição reduzida",
         [](DMProdutoTest &t) { Set(t.dm->QPro, "prodesreduzida", QStringLiteral("ACUCAR RED")); },
         QStringLiteral("A Descrição Reduzida: 'ACUCAR RED' já está sendo utilizada no produto: "
                        "900")},
        {"referência única pela configuração",
         [](DMProdutoTest &t) {
             // With this setting at '1' a reference must be unique whatever the supplier. Moving
             // the new product to supplier 51 keeps the per-supplier rule from being the one that
             // refuses.
             ExecutaSQL(QStringLiteral("update conf set conf_nfe_cof_ref_prod = '1'"));
             Set(t.dm->QPro, "proref", QStringLiteral("R1"));
             Set(t.dm->QFPE, "fpeforparcod", 51);
         },
         QStringLiteral("A Referência: R1 já está sendo utilizada no produto: 900 - ACUCAR")},
        {"referência repetida permitida, outro fornecedor",
         [](DMProdutoTest &t) {
             // The second setting lifts the uniqueness that the first one demands. The same
             // reference R1 then passes, because the suppliers are different.
             ExecutaSQL(QStringLiteral("update conf set conf_nfe_cof_ref_prod = '1', "
                                       "confpermitirrefduplicada = 'S'"));
             Set(t.dm->QPro, "proref", QStringLiteral("R1"));
             Set(t.dm->QFPE, "fpeforparcod", 51);
         },
         QStringLiteral("(aceito)")},
        {"uma referência por fornecedor",
         [](DMProdutoTest &t) { Set(t.dm->QPro, "proref", QStringLiteral("R1")); },
         QStringLiteral("Referência já cadastrada.")},
        {"aplicação", [](DMProdutoTest &t) { Set(t.dm->QEst, "estappcod", 0); },
         QStringLiteral("Informe a aplicação do produto.")},
        {"ponto de pedido",
         [](DMProdutoTest &t) {
             // A reorder point of 5 is below the minimum stock of 10. Equal values are accepted,
             // as the end of this test shows.
             Set(t.dm->QEst, "estqtdemin", 10);
             Set(t.dm->QEst, "estqtdepontoped", 5);
         },
         QStringLiteral("Qtde. de ponto de pedido deve ser maior ou igual a qtde. de estoque "
                        "mínimo!")},
        {"código digitado em uso", [](DMProdutoTest &t) { Set(t.dm->QPro, "procod", 900); },
         QStringLiteral("Este Código de produto já está sendo utilizado: 'ACUCAR'\r\nCaso seja "
                        "necessário este código pode ser deixado em branco para que o sistema "
                        "preencha automaticamente.")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // A new module for each case discards the rows and the dataset state the previous case
        // left.
        dm = std::make_unique<TDMProduto>();
        NovoProduto(QStringLiteral("NOVO"));
        // Runs after NovoProduto so that its values replace the valid ones.
        c.prepara(*this);
        // Only the product dataset is posted, yet application, stock quantities and supplier are
        // checked too, so its rules read the other datasets before those are posted.
        EXPECT_EQ(Mensagem([this] { dm->QPro->Post(); }), c.esperado);
        // A refused post leaves the dataset in insert state and has to be cancelled, while an
        // accepted one is already back in browse.
        if (dm->QPro->State() != dsBrowse)
            dm->QPro->Cancel();
        // The count stays at 1, product 900 alone, even for the accepted case, because posting
        // reaches the cache and not the table.
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from pro")), 1);
        // Undoes the settings two of the cases change, otherwise the following cases would run
        // under the wrong reference rule.
        ExecutaSQL(QStringLiteral("update conf set conf_nfe_cof_ref_prod = '0', "
                                  "confpermitirrefduplicada = 'N'"));
    }

    // Equal minimum and reorder point pass; the reduced description defaults to 17 characters;
    // an empty code takes the sequence, with check digits when configured.
    ExecutaSQL(QStringLiteral("update conf set conf_usa_dv_vux = 'S'"));
    // After setval with 122 the next value is 123. The expected code 12360 is that 123 followed by
    // the two check digits 60.
    ExecutaSQL(QStringLiteral("select setval('seq_pro', 122)"));
    dm = std::make_unique<TDMProduto>();
    NovoProduto(QStringLiteral("DESCRICAO BEM MAIS LONGA QUE DEZESSETE"));
    Set(dm->QEst, "estqtdemin", 5);
    Set(dm->QEst, "estqtdepontoped", 5);
    dm->QPro->Post();
    EXPECT_EQ(Codigo(), 12360);
    // The first 17 characters end inside a word: "DESCRICAO BEM MAI" is 9 + 1 + 3 + 1 + 3.
    EXPECT_EQ(dm->QPro->FieldByName(QStringLiteral("prodesreduzida")).AsString(),
              QStringLiteral("DESCRICAO BEM MAI"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from pro")), 1); // posted, not written
}

// Packagings and suppliers: barcode across products, description within the product, second
// principal supplier.
TEST_F(DMProdutoTest, RegrasDeEmbalagemEFornecedor)
{
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes) values (900, 'OUTRO')"));
    // This stored packaging owns both the barcode and the description that the rest of the test
    // tries to repeat.
    ExecutaSQL(QStringLiteral("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uvecodbar) "
                              "values (9001, 900, 'P', 'CX 12', '7891')"));
    NovoProduto(QStringLiteral("NOVO"), QStringLiteral("7891"));
    Set(dm->QUVE, "uvedes", QStringLiteral("CX 12")); // same description, another product
    // The description "CX 12" is also taken, but by another product, so the barcode is what gets
    // refused. The message names the product and packaging that hold it.
    EXPECT_EQ(Mensagem([this] { dm->QUVE->Post(); }),
              QStringLiteral("Este Código de Barras esta sendo usado no produto: 900 OUTRO na "
                             "embalagem: CX 12"));
    ExecutaSQL(QStringLiteral("update conf set conf_permite_dupli_codbarras = 'S'"));
    // The refused row is still being inserted and is simply posted again. The changed setting
    // takes effect at once, without a new module.
    EXPECT_EQ(Mensagem([this] { dm->QUVE->Post(); }), QStringLiteral("(aceito)"));

    // A description repeated within the product, while the other packaging's code is checked.
    dm->QUVE->Append();
    Set(dm->QUVE, "uvetipo", QStringLiteral("A"));
    Set(dm->QUVE, "uvedes", QStringLiteral("CX 12"));
    ExecutaSQL(QStringLiteral("update uve set uveprocod = 900"));
    // Here the repeated description exists only among the new product's cached packagings and the
    // post is accepted. The refusal below involves a packaging that is already stored.
    EXPECT_EQ(Mensagem([this] { dm->QUVE->Post(); }), QStringLiteral("(aceito)"));

    // Saved packaging 9001 of product 900: another packaging of 900 with its description is
    // refused; the packaging itself passes.
    TDMProduto outro;
    // A second module has its own datasets, so product 900 can be opened without disturbing the
    // rows pending in dm.
    outro.AbrirProduto(900);
    outro.QUVE->Append();
    outro.QUVE->FieldByName(QStringLiteral("uvedes")).SetAsString(QStringLiteral("CX 12"));
    EXPECT_EQ(
        Mensagem([&outro] { outro.QUVE->Post(); }),
        QStringLiteral("Esta Descrição de Embalagem já está sendo utilizada neste produto: "));
    // The refused row is dropped first, so that First lands on the stored packaging 9001.
    outro.QUVE->Cancel();
    outro.QUVE->First();
    outro.QUVE->Edit();
    // Nothing was changed, so the row still carries the description it has in the table. The
    // search must leave out the packaging's own code, or no saved packaging could be edited again.
    EXPECT_EQ(Mensagem([&outro] { outro.QUVE->Post(); }), QStringLiteral("(aceito)"));

    // A second principal supplier.
    dm->QFPE->Post();
    dm->QFPE->Append();
    Set(dm->QFPE, "fpeforparcod", 51);
    Set(dm->QFPE, "fpetipo", QStringLiteral("P"));
    Set(dm->QFPE, "fpecodproforn", QStringLiteral("X"));
    Set(dm->QFPE, "fpeqtmaster", 1);
    // No supplier row has been written at this point, as the last check confirms, so the conflict
    // is found among the module's own rows.
    EXPECT_EQ(Mensagem([this] { dm->QFPE->Post(); }),
              QStringLiteral("O fornecedor: 50 - FORNECEDOR já é o fornecedor principal."));
    // Changing the type to alternative is enough, since the refused row stays open for editing.
    Set(dm->QFPE, "fpetipo", QStringLiteral("A"));
    EXPECT_EQ(Mensagem([this] { dm->QFPE->Post(); }), QStringLiteral("(aceito)"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from fpe")), 0);
}

// Deleting a product: refused by purchase, invoice and order items, in that order; otherwise
// the product and its barcodes go together.
TEST_F(DMProdutoTest, ExclusaoDoProduto)
{
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes) values (900, 'ITEM')"));
    ExecutaSQL(QStringLiteral("insert into uve (uvecod, uveprocod, uvetipo, uvedes) values "
                              "(9001, 900, 'P', 'UN')"));
    ExecutaSQL(QStringLiteral("insert into cb (cbcod, cbprocod) values ('111', 900)"));
    // The invoice code is generated by the database, so the insert returns it for the item row
    // below.
    const int nf = Conta(QStringLiteral("insert into nf (nfempparcod, nfparcod) values (1, 50) "
                                        "returning nfcod"));
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod) values (1, 1)"));
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod) values (1, 1, 1, 900, 9001)"));
    ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod) values "
                              "(:0, 1, 900, 9001)"),
               nf);
    ExecutaSQL(QStringLiteral("insert into pc (pccod) values (1)"));
    ExecutaSQL(QStringLiteral("insert into pci (pcipccod, pciseq, pciprocod) values (1, 1, 900)"));
    // Purchase items and order items share this text. Only the invoice message between the two
    // reveals the order of the checks.
    const QString pedidos = QStringLiteral("Exclusão Rejeitada. Produto está sendo utilizado em "
                                           "Pedidos!");
    // Each message is expected before its delete statement runs. With all items present the
    // purchase item refuses; once it is gone the invoice item does, then the order item, and after
    // the last delete nothing is left to refuse.
    struct Caso
    {
        const char *remove;
        QString esperado;
    } casos[] = {
        {"delete from pci", pedidos},
        {"delete from nfi",
         QStringLiteral("Exclusão Rejeitada. Produto está sendo utilizado em Notas Fiscais!")},
        {"delete from pvi", pedidos},
    };
    // Opened once for all attempts, so a refusal must leave the product open and ready for another
    // try.
    dm->AbrirProduto(900);
    for (const Caso &c : casos) {
        EXPECT_EQ(Mensagem([this] { dm->ExcluirProduto(); }), c.esperado);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from pro where procod = 900")), 1);
        ExecutaSQL(QString::fromLatin1(c.remove));
    }
    // The packaging refusals read the order and invoice items too (none left here).
    dm->ExcluirProduto();
    // ExcluirProduto writes at once; no save call follows it.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from pro where procod = 900")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from cb")), 0);
}

// Barcodes only with "S": every empty packaging of every product, valid EAN-13.
TEST_F(DMProdutoTest, CodigosDeBarrasGeradosSomenteComS)
{
    // The rows cover a null barcode, an empty one, one already filled, and a packaging code of six
    // digits.
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes) values (900, 'A'), (901, 'B')"));
    ExecutaSQL(QStringLiteral("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uvecodbar) "
                              "values (1, 900, 'P', 'UN', null), (2, 901, 'P', 'UN', ''), (3, "
                              "901, 'A', 'CX', '789'), (100001, 900, 'A', 'FD', null)"));
    // Product 900 is the one open, but the packaging of 901 gets its code as well, because the
    // generation works on the whole table.
    dm->AbrirProduto(900);
    TServicoProdutoBase servico(dm.get());
    // With the setting at 'N' the call does nothing and raises nothing: packagings 1, 2 and 100001
    // stay without a code.
    servico.GerarCodigosBarras();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from uve where coalesce(uvecodbar, '') = "
                                   "''")),
              3);
    ExecutaSQL(QStringLiteral("update conf set confgerarcodbarauto = 'S'"));
    servico.GerarCodigosBarras();
    // The first code ends with product 00900, packaging 00001 and check digit 6: 2 + 9 + 3 × 1 =
    // 14, and 6 more reach 20. The existing "789" is kept, and 100001 does not appear because
    // string_agg skips nulls.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(uvecodbar, ' ' order by uvecod) from "
                                   "uve")),
              QStringLiteral("2000900000016 2000901000022 789"));
    // A code that does not fit the five digits of the seed gets no (truncated, repeated) code.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from uve where uvecod = 100001 and uvecodbar "
                                   "is null")),
              1);
    // Check digits: the weighted sum of all thirteen digits is a multiple of 10.
    EXPECT_EQ(Conta(QStringLiteral(
                  "select count(*) from uve, lateral (select sum(substr(uvecodbar, i, 1)::int * "
                  "case when i % 2 = 0 then 3 else 1 end) s from generate_series(1, 13) i) x "
                  "where length(uvecodbar) = 13 and s % 10 = 0")),
              2);
    // Called directly with this seed and 'EAN8', the database function raises an error instead of
    // returning a code.
    EXPECT_THROW(ExecutaSQL(QStringLiteral("select f_gerar_codbar('0000100001', 'EAN8')")),
                 EDatabaseError);
}

// The companion screens' saves, the duplicate of a product and the real cost of the last entry.
TEST_F(DMProdutoTest, AlternativasDuplicacaoECustoReal)
{
    NovoProduto(QStringLiteral("ORIGEM"));
    Set(dm->QEst, "estqtdemin", 3);
    Set(dm->QEst, "estqtdepontoped", 4);
    TServicoCRUDProduto(dm.get()).Gravar();
    // Kept in a variable because the module later moves on to the copy, where Codigo gives another
    // value.
    const int origem = Codigo();
    // The figures of the last entry are set directly in the table, for company 1 only, the company
    // whose stock row the module shows. The quantity of 50 gives the duplicate something to reset.
    ExecutaSQL(QStringLiteral("update est set estqtde = 50, estvlnfultentr = 100, "
                              "estvlfreteultentr = 5, estvlipiultentr = 10, estvlstultentr = 8, "
                              "estvldescultentr = 3, estvlcredicmsultentr = 12, "
                              "estvlcredpiscofinsultentr = 9.25, estaprovcredicms = 'S' where "
                              "estprocod = :0 and estempparcod = 1"),
               origem);

    // An alternative packaging through its own screen's service.
    TServicoCRUDProdutoUVE uve(dm.get());
    // Opening the product again loads the values just written by SQL.
    dm->AbrirProduto(origem);
    dm->FiltrarEmbalagemAlternativa();
    // The principal packaging exists but does not count: with the filter on alternatives no row is
    // left, and the service refuses to save.
    EXPECT_EQ(Mensagem([&uve] { uve.Gravar(); }),
              QStringLiteral("Informe a(s) embalagem(s) Alternativas deste produto."));
    dm->QUVE->Append();
    Set(dm->QUVE, "uvetipo", QStringLiteral("A"));
    Set(dm->QUVE, "uvedes", QStringLiteral("CX 6"));
    Set(dm->QUVE, "uvemult", 6);
    // The appended row was never posted by the test, so the service posts it before writing.
    uve.Gravar();
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(uvedes || ':' || uvetipo, ' ' order by "
                                   "uvecod) from uve where uveprocod = :0"),
                    origem),
              QStringLiteral("UN:P CX 6:A"));

    // An alternative supplier through its own screen's service.
    TServicoCRUDProdutoFPE fpe(dm.get());
    // The same pattern as for packagings: the principal supplier is filtered out, and an empty
    // list is refused.
    dm->FiltrarFornecedorAlternativo();
    EXPECT_EQ(Mensagem([&fpe] { fpe.Gravar(); }),
              QStringLiteral("Informe o(s) fornecedor(s) Alternativo(s) deste produto."));
    dm->QFPE->Append();
    Set(dm->QFPE, "fpeforparcod", 51);
    Set(dm->QFPE, "fpetipo", QStringLiteral("A"));
    Set(dm->QFPE, "fpecodproforn", QStringLiteral("ALT"));
    Set(dm->QFPE, "fpeqtmaster", 2);
    fpe.Gravar();
    // Saving the alternative supplier also leaves one row in fae for this product and company.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from fae where faeprocod = :0 and "
                                   "faeempparcod = 1"),
                    origem),
              1);

    // Real cost of the last entry: 100 + 5 + 10 + 8 − 3 = 120, less ICMS 12 (used) and
    // PIS/COFINS 9.25 only when the company uses that credit.
    dm->AbrirProduto(origem);
    EXPECT_DOUBLE_EQ(dm->QEst->FieldByName(QStringLiteral("custorealCalculado")).AsFloat(), 108);
    ExecutaSQL(QStringLiteral("update emp set empaprovcredpiscofins = 'S' where empparcod = 1"));
    // A second module opens the product after the switch, so its calculation sees the credit: 108
    // − 9.25 = 98.75.
    TDMProduto comPisCofins;
    comPisCofins.AbrirProduto(origem);
    EXPECT_DOUBLE_EQ(comPisCofins.QEst->FieldByName(QStringLiteral("custorealCalculado")).AsFloat(),
                     98.75);
    // SetUp in this class resets conf but not emp, so this flag is put back by hand.
    ExecutaSQL(QStringLiteral("update emp set empaprovcredpiscofins = 'N' where empparcod = 1"));

    // The duplicate: suppliers and stock row of the source, quantities zeroed; nothing written
    // before the save.
    dm->QPro->Insert();
    Set(dm->QPro, "procod", origem); // the copy keeps the source's code until the user types one
    TServicoDuplicarProduto(dm.get()).Duplicar();
    // The filter for alternatives would hide the principal supplier. Without it both 50 and 51 are
    // counted.
    dm->QFPE->SetFiltered(false);
    EXPECT_EQ(dm->QFPE->RecordCount(), 2);
    // The copied suppliers carry no product code until the save, so they cannot be written over
    // the source's rows.
    EXPECT_EQ(dm->QFPE->FieldByName(QStringLiteral("fpeprocod")).AsInteger(), 0);
    EXPECT_EQ(dm->QEst->FieldByName(QStringLiteral("estappcod")).AsInteger(), 1);
    // The source has 50 in stock, while the copy starts at zero. Application and street are kept.
    EXPECT_EQ(dm->QEst->FieldByName(QStringLiteral("estqtde")).AsFloat(), 0);
    EXPECT_EQ(dm->QEst->FieldByName(QStringLiteral("estendrua")).AsInteger(), 7);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from pro")), 1);

    // Saved under a new code, the copy has its own suppliers and stock rows.
    Set(dm->QPro, "procod", 0);
    // A new description is needed, because the source's own would be refused as already in use.
    Set(dm->QPro, "prodes", QStringLiteral("ORIGEM - COPIA"));
    Set(dm->QPro, "prodeppcod", 1);
    Set(dm->QPro, "promarcascod", 1);
    Set(dm->QPro, "proncm", QStringLiteral("10063021"));
    Set(dm->QEst, "estcstpiscofinscod", QStringLiteral("01"));
    // The filter moves from alternative to principal packagings before the copy's own "P" row is
    // appended.
    dm->FiltrarEmbalagemPrincipal();
    dm->QUVE->Append();
    Set(dm->QUVE, "uvetipo", QStringLiteral("P"));
    Set(dm->QUVE, "uvedes", QStringLiteral("UN"));
    TServicoCRUDProduto(dm.get()).Gravar();
    const int copia = Codigo();
    // The code 0 typed above counts as empty, so the save assigned a new one.
    EXPECT_NE(copia, origem);
    // The copy is a new product, so both of its suppliers go to three companies: 2 × 3 = 6. The
    // source has 4: its principal in three companies, plus the alternative added later in company
    // 1 alone.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from fpe where fpeprocod = :0"), copia), 6);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from fpe where fpeprocod = :0"), origem), 4);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from est where estprocod = :0"), copia), 3);
}
