/*
 * Checks the rules that the products database itself keeps, by writing rows with plain SQL and
 * reading them back. Several columns exist under two names, and triggers, views or generated
 * columns must keep both in step for packagings, stock rows and lots. One test goes through the
 * dataset classes instead, to prove that a statement built from the fields of a copied product can
 * be saved. The last ones cover the refusal of repeated descriptions and f_copiar_livro, which
 * derives one price book from another. Most results are joined into one string, so that a single
 * comparison covers a whole row or list.
 */
#include "ProdutosTestSupport.h"

#include "core/data/MontaSQLGravacao.h"
#include "core/forms/RotinasCadastro.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Adds nothing to the products fixture; it gives these tests a suite name of their own.
class SchemaProdutosTest : public ProdutosTest
{
};

} // namespace

// A packaging written with the register's names reads back under the names of the per-company
// statements, in the packaging and product-section views and in vw_produto.
TEST_F(SchemaProdutosTest, EmbalagemPelosDoisVocabularios)
{
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes) values (10, 'ARROZ')"));
    // The key is not supplied: "returning" hands back the one the database drew, and the checks
    // below use it instead of a fixed number.
    const int uvecod =
        RetornaValorSQL(QStringLiteral("insert into uve (uveprocod, uvetipo, uvedes, "
                                       "uvedispven, uvecodbar, uvedivunit, uvepesobruto, "
                                       "uvepesoliq, uvevolume) values (10, 'P', 'FD 5KG', "
                                       "'S', '7890001', 6, 5.2, 5, 0.01) returning uvecod"))
            .AsInteger();
    // The sequence's last value equals the new key, which proves that the key came from
    // uve_uvecod_seq.
    EXPECT_EQ(uvecod,
              RetornaValorSQL(QStringLiteral("select last_value from uve_uvecod_seq")).AsInteger());
    // The first item is the difference of the two keys, 0 when they are equal, so the expected
    // text does not depend on the key drawn. The others are read under the second names: 'S'
    // written to uvedispven comes back as uvecom, and 6 written to uvedivunit as uvediv.
    EXPECT_EQ(
        Texto(QStringLiteral(
                  "select uvessegcod - uvecod || ' ' || uveestprocod || ' ' || uveestempparcod "
                  "|| ' ' || uvecom || ' ' || uve_cod_barras || ' ' || uvediv || ' ' || "
                  "uvepesob || ' ' || uvepesol || ' ' || uvevol from uve where uvecod = :0"),
              uvecod),
        QStringLiteral("0 10 1 S 7890001 6 5.2 5 0.01"));
    EXPECT_EQ(Texto(QStringLiteral("select ssegdes from sseg where ssegcod = :0"), uvecod),
              QStringLiteral("FD 5KG"));
    // The main packaging is the product's prossegcod, whatever a statement writes there.
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select prossegcod from pro where procod = 10")).AsInteger(),
        uvecod);
    // No packaging has code 999. Had it been stored, the join with sseg below would find no row;
    // getting the description back shows that the written value did not stick.
    ExecutaSQL(QStringLiteral("update pro set prossegcod = 999 where procod = 10"));
    EXPECT_EQ(Texto(QStringLiteral("select segdes from seg join pro on segcod = prosegcod "
                                   "join sseg on ssegcod = prossegcod where procod = 10")),
              QStringLiteral("ARROZ"));
    // An alternative packaging made main moves prossegcod.
    const int outra = RetornaValorSQL(QStringLiteral("insert into uve (uveprocod, uvetipo, uvedes) "
                                                     "values (10, 'A', 'UN') returning uvecod"))
                          .AsInteger();
    // One statement swaps both types, so the product is never left between two statements with two
    // main packagings or with none.
    ExecutaSQL(QStringLiteral("update uve set uvetipo = case when uvecod = :0 then 'P' else 'A' "
                              "end where uveprocod = 10"),
               outra);
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select prossegcod from pro where procod = 10")).AsInteger(),
        outra);

    // One row per product, packaging and company stock row.
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (2, 'EMPRESA DOIS') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into emp (empparcod) values (2) on conflict do nothing"));
    // Both companies get a stock row with a different quantity, 7 and 3, so that the view's rows
    // can be told apart.
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estqtde) values "
                              "(1, 10, 7), (2, 10, 3)"));
    // Two packagings times two stock rows make four.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from vw_produto where procod = 10"))
                  .AsInteger(),
              4);
    // The filter leaves one of the four rows: the packaging just made main, UN, with the 7 in
    // stock at company 1.
    EXPECT_EQ(Texto(QStringLiteral("select estprocod || ' ' || prodes || ' ' || ssegdes || ' ' "
                                   "|| estqtde from vw_produto where procod = :0 and "
                                   "ssegcod = prossegcod and estempparcod = 1"),
                    10),
              QStringLiteral("10 ARROZ UN 7"));
}

// Stock-row pairs: a value written under either name reads back under both; costs keep four
// decimals exactly.
TEST_F(SchemaProdutosTest, ParesDoEstoqueECustoDeQuatroCasas)
{
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes) values (10, 'ARROZ'), "
                              "(11, 'FEIJAO')"));
    // Product 10 is written under one pair of names and product 11, in the next insert, under the
    // other, so the copying is tested in both directions.
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estcustoreal, "
                              "estdtultentr) values (1, 10, 12.3456, '2026-03-01')"));
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estcre, estdue) "
                              "values (1, 11, 5, '2026-04-02')"));
    // Each value appears twice, once per name. The cost 5 comes back as 5.0000 because the column
    // keeps four decimals.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(estcustoreal || '/' || estcre || '/' || "
                                   "estdue || '/' || estdtultentr, ' ' order by estprocod) "
                                   "from est")),
              QStringLiteral("12.3456/12.3456/2026-03-01/2026-03-01 "
                             "5.0000/5.0000/2026-04-02/2026-04-02"));
    // After this both names hold 7.25. The next statement sets estcustoreal to 8.5 and repeats
    // 7.25 in estcre, as a save that writes every field would. The name whose value really changed
    // wins, so both end at 8.5000.
    ExecutaSQL(QStringLiteral("update est set estcre = 7.25 where estprocod = 11"));
    ExecutaSQL(
        QStringLiteral("update est set estcustoreal = 8.5, estcre = 7.25 where estprocod = 11"));
    EXPECT_EQ(Texto(QStringLiteral("select estcustoreal || '/' || estcre from est where "
                                   "estprocod = 11")),
              QStringLiteral("8.5000/8.5000"));

    // The program reads the cost as a floating-point field holding exactly what was typed.
    TQuery q;
    q.SetDatabase(&dbvux());
    q.SQL().SetText(QStringLiteral("select * from est where estprocod = 10"));
    q.Open();
    // EXPECT_EQ on doubles allows no tolerance: the field must give the same double as the literal
    // 12.3456, not one merely close to it.
    EXPECT_EQ(q.FieldByName(QStringLiteral("estcustoreal")).AsFloat(), 12.3456);
    EXPECT_EQ(q.FieldByName(QStringLiteral("estcre")).AsFloat(), 12.3456);

    // Lots: either vocabulary, one key series.
    ExecutaSQL(QStringLiteral("insert into lote (loteprocod, lotedes) values (10, 'L1')"));
    // This lot names its key and takes it from seq_lote_id itself, while the lots before and after
    // leave it to the database. Keys 1, 2 and 3 without gap or clash show that both ways draw on
    // one sequence.
    ExecutaSQL(QStringLiteral("insert into lote (ltid, ltprocod, ltnumero, ltvalidade) values "
                              "(nextval('seq_lote_id'), 10, 'L2', '2027-01-31')"));
    ExecutaSQL(QStringLiteral("insert into lote (loteprocod, lotedes) values (10, 'L3')"));
    // Each lot shows its description, its key, whether both key names agree, and its product. Lots
    // L1 and L3 were written under one set of names and L2 under the other, yet they read alike.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(lotedes || '=' || ltid || '=' || "
                                   "(lotecod = ltid) || '=' || ltprocod, ' ' order by lotecod) "
                                   "from lote")),
              QStringLiteral("L1=1=true=10 L2=2=true=10 L3=3=true=10"));
    // The date was written to ltvalidade as 2027-01-31; under the other name it reads as
    // day/month/year text.
    EXPECT_EQ(Texto(QStringLiteral("select lotedtvenc from lote where ltnumero = 'L2'")),
              QStringLiteral("31/01/2027"));
}

// A product copied from "select * from pro" saves with its new code in prosegcod: the
// generated column is never named by the statement written from the fields.
TEST_F(SchemaProdutosTest, CopiaDeProdutoGravaComONovoCodigo)
{
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes, proref) values (10, 'ARROZ', "
                              "'A1')"));
    TQuery q;
    TUpdateSQL us;
    TDataSource ds;
    q.SetDatabase(&dbvux());
    q.SQL().SetText(QStringLiteral("select * from pro where procod = :0"));
    // With cached updates Post only keeps the row in memory; it reaches the database at
    // ApplyUpdates, through the statements held by the update object.
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&us);
    ds.SetDataSet(&q);
    // The saving statements are built from the dataset's fields just before each post, with procod
    // as the key. This is where a generated column could slip into the insert, which PostgreSQL
    // would refuse.
    q.BeforePost = [&ds](TDataSet &) {
        MontaSQLGravacao(&ds, QStringLiteral("pro"), Variant(QStringLiteral("procod")));
    };
    // No product has code 0, so the query opens empty but with its fields defined, ready to
    // receive the copy.
    q.Params()[0].SetValue(Variant(0));
    q.Open();
    CopiaRegistro(&ds, {}, QStringLiteral("select * from pro where procod = :0"), Variant(10));
    // The field writes and the post below rely on the copy having left the dataset inserting, so
    // the test stops here otherwise.
    ASSERT_EQ(q.State(), dsInsert);
    // The copy still carries the source's 10 in prosegcod. The field is left stale on purpose
    // while procod becomes 25, so the row read at the end tells whether the database worked the
    // value out itself.
    EXPECT_EQ(q.FieldByName(QStringLiteral("prosegcod")).AsInteger(), 10);
    q.FieldByName(QStringLiteral("procod")).SetAsInteger(25);
    // The order matters: Post closes the edit and builds the statements, ApplyUpdates sends them,
    // and CommitUpdates then clears the cache of changes already applied.
    q.Post();
    q.ApplyUpdates();
    q.CommitUpdates();
    // The copy adds " - COPIA" to the description, which also keeps it from clashing with the
    // original, and prosegcod follows the new code: 25, not the copied 10.
    EXPECT_EQ(Texto(QStringLiteral("select prodes || '|' || proref || '|' || prosegcod from pro "
                                   "where procod = 25")),
              QStringLiteral("ARROZ - COPIA|A1|25"));
}

// Descriptions differing only by the blanks around them are one description: the second is
// refused with the product screens' message.
TEST_F(SchemaProdutosTest, DescricaoRepetidaRecusada)
{
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes) values (10, 'ARROZ TIPO 1')"));
    // The second text has one blank before and two after; trimmed, it equals the first.
    for (const char *des : {"ARROZ TIPO 1", " ARROZ TIPO 1  "}) {
        SCOPED_TRACE(des);
        try {
            ExecutaSQL(QStringLiteral("insert into pro (procod, prodes) values (11, :0)"),
                       QString::fromUtf8(des));
            // Reached only if the insert went through; FAIL also leaves the test at once.
            FAIL() << "accepted";
        } catch (const EDatabaseError &e) {
            // Only the end of the message is compared. It must name product 10, the one that
            // already holds the description, and not 11, the one being written.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("' já está sendo utilizada no "
                                                            "produto: 10")))
                << e.Message().toStdString();
        }
    }
    // A different description is accepted, which shows that code 11 was not the reason for the
    // refusals. It also provides the row for the update below, since the rule must hold for
    // changes as well as for inserts.
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes) values (11, 'ARROZ TIPO 2')"));
    EXPECT_THROW(ExecutaSQL(QStringLiteral("update pro set prodes = 'ARROZ TIPO 1 ' where "
                                           "procod = 11")),
                 EDatabaseError);
    // The unique index settles what the check cannot see (another session's row).
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pg_indexes where indexname = "
                                             "'pro_prodes_key'"))
                  .AsInteger(),
              1);
}

// The base book's prices copied into a book: majoration on the prices, the three percentages
// by the book's flags; a rerun updates the same rows.
TEST_F(SchemaProdutosTest, CopiaDoLivroBase)
{
    // Product 4 gets no price in the base book, so three rows, not four, are expected from each
    // copy.
    ExecutaSQL(QStringLiteral("insert into pro (procod, prodes) values (1, 'A'), (2, 'B'), "
                              "(3, 'C'), (4, 'D')"));
    ExecutaSQL(QStringLiteral("insert into lp (lpcod, lpdes, lpuf) values (100, 'BASE', 'SP')"));
    // Each product has its own margin, discount and increase, so a percentage copied from the
    // wrong row or column would show. The price 1.2345 is there to exercise rounding.
    ExecutaSQL(QStringLiteral(
        "insert into preco (precolpcod, precoprocod, precodisp, precoperccom, precovlvendaatual, "
        "precovlvendafuturo, precomargideal, precodesc, precoaum) values "
        "(100, 1, 'S', 3, 10, 11, 20, 5, 2), (100, 2, 'S', 3, 1.2345, 2, 30, 6, 3), "
        "(100, 3, 'N', 4, 100, 100, 40, 7, 4)"));
    // One case with every flag off, one for each flag alone and one with all three on, so a flag
    // that governs the wrong percentage is caught.
    struct Caso
    {
        const char *flags; // margin, discount, increase
        // Rows separated by a blank, each as product:current price/future
        // price/margin/discount/increase/availability/commission, in the order the query below
        // joins them.
        const char *esperado;
    } casos[] = {
        {"NNN",
         "1:11.0000/12.1000/0/0/0/S/3 2:1.3580/2.2000/0/0/0/S/3 3:110.0000/110.0000/0/0/0/N/4"},
        {"SNN",
         "1:11.0000/12.1000/20/0/0/S/3 2:1.3580/2.2000/30/0/0/S/3 3:110.0000/110.0000/40/0/0/N/4"},
        {"NSN",
         "1:11.0000/12.1000/0/5/0/S/3 2:1.3580/2.2000/0/6/0/S/3 3:110.0000/110.0000/0/7/0/N/4"},
        {"NNS",
         "1:11.0000/12.1000/0/0/2/S/3 2:1.3580/2.2000/0/0/3/S/3 3:110.0000/110.0000/0/0/4/N/4"},
        {"SSS",
         "1:11.0000/12.1000/20/5/2/S/3 2:1.3580/2.2000/30/6/3/S/3 3:110.0000/110.0000/40/7/4/N/4"},
    };
    // Coalesce shows a percentage that was not copied as 0; a null there would make the whole row
    // null and drop it from the list.
    const QString linhas = QStringLiteral(
        "select string_agg(precoprocod || ':' || precovlvendaatual || '/' || precovlvendafuturo "
        "|| '/' || coalesce(precomargideal, 0) || '/' || coalesce(precodesc, 0) || '/' || "
        "coalesce(precoaum, 0) || '/' || precodisp || '/' || precoperccom, ' ' order by "
        "precoprocod) from preco where precolpcod = 101");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.flags);
        // Prices go before their book, and both are made anew, so percentages copied in an earlier
        // case cannot pass for results of this one.
        ExecutaSQL(QStringLiteral("delete from preco where precolpcod = 101"));
        ExecutaSQL(QStringLiteral("delete from lp where lpcod = 101"));
        const QString f = QString::fromLatin1(c.flags);
        // The book points to base 100 with a rate of 10 percent: 10 becomes 11.0000, and 1.2345
        // becomes 1.35795, stored as 1.3580. The rate touches the two prices, not the percentages.
        ExecutaSQL(QStringLiteral("insert into lp (lpcod, lpdes, lpuf, lplpcod, lplpperc, "
                                  "lpaplicmgideallpbase, lpaplicdesclpbase, lpaplicaumlpbase) "
                                  "values (101, 'DERIVADO', 'SP', 100, 10, :0, :1, :2)"),
                   VarArrayOf({f.mid(0, 1), f.mid(1, 1), f.mid(2, 1)}));
        // The function returns the number of prices it wrote.
        EXPECT_EQ(
            RetornaValorSQL(QStringLiteral("select * from f_copiar_livro(:0)"), 101).AsInteger(),
            3);
        EXPECT_EQ(Texto(linhas), QString::fromLatin1(c.esperado));
    }

    // A rerun after the base changed: the same three rows, updated; with a flag off the book
    // keeps its own percentage.
    ExecutaSQL(QStringLiteral("update lp set lpaplicdesclpbase = 'N' where lpcod = 101"));
    // 99 differs from the base's 5, so finding it after the rerun proves that the discount was
    // left alone.
    ExecutaSQL(QStringLiteral("update preco set precodesc = 99 where precolpcod = 101"));
    // Book 101 still has the other two flags on from the last case, so the new margin of 25 must
    // come through, and the price 20 must become 22.0000.
    ExecutaSQL(QStringLiteral("update preco set precovlvendaatual = 20, precomargideal = 25 "
                              "where precolpcod = 100 and precoprocod = 1"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select f_copiar_livro(101)")).AsInteger(), 3);
    // The count would be 6 if the rerun had inserted its rows again.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from preco where precolpcod = 101"))
                  .AsInteger(),
              3);
    EXPECT_EQ(Texto(QStringLiteral("select precovlvendaatual || '/' || precomargideal || '/' || "
                                   "precodesc from preco where precolpcod = 101 and "
                                   "precoprocod = 1")),
              QStringLiteral("22.0000/25/99"));

    // A book without a base book (or none at all) writes nothing.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select f_copiar_livro(100)")).AsInteger(), 0);
    // Book 999 does not exist: the result is 0, not an error.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select f_copiar_livro(999)")).AsInteger(), 0);
    // The base book still has its own three prices, so the calls above added none to it.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from preco where precolpcod = 100"))
                  .AsInteger(),
              3);
}
