/*
 * Checks the rules the database itself keeps for orders: column pairs that mirror each other, a
 * situation derived from the status, line sequences, order numbers shared by the companies, and
 * records tied to their order. Tests write with plain SQL and read back what the schema made of
 * it, without calling a sales routine. Later steps of a test build on rows stored by earlier ones,
 * so their order matters.
 */
#include "VendasTestSupport.h"

#include "platform/rtl/Exceptions.h"

namespace {

class SchemaVendasTest : public VendasTest
{
};

} // namespace

// An order written with the desk screens' names reads back under the counter screens' names,
// and the reverse; a counter insert that leaves the desk-only columns empty gets them filled.
TEST_F(SchemaVendasTest, PedidoPelosDoisVocabularios)
{
    // pvsit and pvbloq are given here and must survive: this AA order stays DIGITANDO and S, where
    // the counter insert below gets APROVADO and N.
    ExecutaSQL(QStringLiteral(
        "insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvbloq, pvcanal, pvrcaparcod, "
        "pvvltotal, pvvlfrete, pvcadhorario) values (1, 101, 'AA', 'DIGITANDO', 'S', 'TL', 7, "
        "150.25, 10, '2026-03-01 08:00')"));
    // A null in a || chain makes the whole text null, so one column left unfilled fails the
    // comparison. pvnumped was not given and takes the order's code, 101.
    EXPECT_EQ(Texto(QStringLiteral("select pvca || ' ' || pvparcod || ' ' || pvvt || ' ' || "
                                   "pvfrete || ' ' || pvdlanc || ' ' || pvsit || ' ' || pvbloq "
                                   "|| ' ' || pvnumped from pv where pvcod = 101")),
              QStringLiteral("TL 7 150.25 10.00 2026-03-01 08:00:00 DIGITANDO S 101"));

    struct Caso
    {
        const char *sta;
        const char *sit;
    };
    int cod = 200;
    // The situation follows the status: none gives DIGITANDO, AP gives BLOQUEADO, AA and MP give
    // APROVADO. pvbloq becomes N in each case, AP included.
    for (const Caso &c : {Caso{nullptr, "DIGITANDO"}, Caso{"AP", "BLOQUEADO"},
                          Caso{"AA", "APROVADO"}, Caso{"MP", "APROVADO"}}) {
        ++cod;
        SCOPED_TRACE(c.sta ? c.sta : "sem status");
        ExecutaSQL(
            QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvca, pvparcod, "
                           "pvvt, pvobs) values (1, :0, nullif(:1, ''), 'BL', 8, 99.5, 'NOTA')"),
            VarArrayOf(
                {Variant(cod), c.sta ? Variant(QString::fromLatin1(c.sta)) : Variant(QString())}));
        // Both times are filled during the insert, so they are compared with each other and with
        // the last hour, not with a fixed value.
        EXPECT_EQ(Texto(QStringLiteral("select pvcanal || ' ' || pvrcaparcod || ' ' || pvvltotal "
                                       "|| ' ' || pvobsnf || ' ' || pvsit || ' ' || pvbloq || ' ' "
                                       "|| pvnumped || ' ' || (pvcadhorario = pvdlanc and "
                                       "pvcadhorario > now() - interval '1 hour') from pv where "
                                       "pvcod = :0"),
                        cod),
                  QStringLiteral("BL 8 99.50 NOTA %1 N %2 true")
                      .arg(QString::fromLatin1(c.sit))
                      .arg(cod));
    }
    // An update under one name carries to the other.
    ExecutaSQL(QStringLiteral("update pv set pvvt = 12 where pvcod = 201"));
    // Order 201 held 99.5 under both names; the name just changed must win over the old value in
    // the other.
    EXPECT_EQ(Texto(QStringLiteral("select pvvltotal::text from pv where pvcod = 201")),
              QStringLiteral("12.00"));
}

// Lines: the pairs both ways; a line inserted without a sequence gets the order's max + 1; a
// product may repeat on one order.
TEST_F(SchemaVendasTest, ItensPelosDoisVocabulariosESequencia)
{
    const auto emb = Produto(10, {1, 12});
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod) values (1, 300)"));
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pvivlven, pvicanal) values (1, 300, 5, 10, :0, 2.5, "
                              "'TL')"),
               emb[0]);
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, "
                              "pviuvessegcod, pvivvate, pvi_ca) values (1, 300, 10, :0, 30, 'BL')"),
               emb[1]);
    // Neither value nor channel is given, so both names of each pair must stay null.
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, "
                              "pviuvessegcod) values (1, 300, 10, :0)"),
               emb[1]);
    // Without coalesce a null would blank the line's whole text, and string_agg would then skip
    // the line. Sequence 5 was given, so the next two are 6 and 7.
    EXPECT_EQ(Texto(QStringLiteral(
                  "select string_agg(pviseq || ':' || (pviuvecod = pviuvessegcod) || ':' || "
                  "coalesce(pvivvate::text, '-') || ':' || coalesce(pvi_ca, '-') || ':' || "
                  "coalesce(pvicanal, '-'), ' ' order by pviseq) from pvi where pvipvcod = 300")),
              QStringLiteral("5:true:2.5000:TL:TL 6:true:30.0000:BL:BL 7:true:-:-:-"));
    // A line of another order starts at 1.
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod) values (2, 301)"));
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviprocod, "
                              "pviuvessegcod) values (2, 301, 10, :0)"),
               emb[0]);
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select pviseq from pvi where pvipvcod = 301")).AsInteger(),
        1);
}

// Draws alternating between the global series and two companies' series never give a number
// twice; a number already used by another company is refused with a clear message.
TEST_F(SchemaVendasTest, UmaSerieDeNumerosDePedido)
{
    ExecutaSQL(QStringLiteral("create sequence if not exists seq_pv1"));
    ExecutaSQL(QStringLiteral("create sequence if not exists seq_pv2"));
    // Series are mixed and also drawn twice running, so a number must be new both across series
    // and within one.
    const char *const series[] = {"pv_pvcod_seq", "seq_pv1",      "seq_pv2",
                                  "seq_pv2",      "pv_pvcod_seq", "seq_pv1",
                                  "seq_pv1",      "pv_pvcod_seq", "seq_pv2"};
    std::set<int> vistos;
    for (const char *serie : series) {
        SCOPED_TRACE(serie);
        // QByteArray compares the text; two plain char pointers would compare addresses.
        const int empresa = QByteArray(serie) == "seq_pv2" ? 2 : 1;
        const int cod = RetornaValorSQL(QStringLiteral("select nextval(:0)"),
                                        Variant(QString::fromLatin1(serie)))
                            .AsInteger();
        EXPECT_TRUE(vistos.insert(cod).second) << cod;
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod) values (:0, :1)"),
                   VarArrayOf({Variant(empresa), Variant(cod)}));
    }
    try {
        // The set is ordered, so begin() is the lowest number drawn; in rising series that is the
        // first draw, stored under company 1 and tried here under company 2.
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod) values (2, :0)"),
                   *vistos.begin());
        ADD_FAILURE() << "número repetido aceito";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("já usado"))) << e.Message().toStdString();
    }
}

// Instalments, status history and removed-lines log belong to their order: they go with it and
// cannot name an order that does not exist (checked at commit, so a save may write them first).
TEST_F(SchemaVendasTest, RegistrosDoPedidoSeguemOPedido)
{
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod) values (1, 400)"));
    // The explicit transaction is needed: outside one, the instalment would be checked as its own
    // statement ends, before order 401 exists.
    dbvux().StartTransaction();
    ExecutaSQL(QStringLiteral("insert into pvplpg (pvplpgpvcod, pvplpgparc) values (401, 1)"));
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod) values (1, 401)"));
    dbvux().Commit();
    ExecutaSQL(QStringLiteral("insert into pvplpg (pvplpgpvcod, pvplpgparc) values (400, 1)"));
    ExecutaSQL(QStringLiteral("insert into pvs (pvspvempparcod, pvspvcod, pvspvsta) values (1, "
                              "400, 'AA')"));
    ExecutaSQL(QStringLiteral("insert into pvix (pvixempparcod, pvixpvcod, pvixprocod) values (1, "
                              "400, 10)"));
    ExecutaSQL(QStringLiteral("delete from pv where pvcod = 400"));
    // The counts cover whole tables: the 1 is the instalment of 401, which must outlast the
    // deletion of 400.
    EXPECT_EQ(Texto(QStringLiteral("select (select count(*) from pvplpg) || ' ' || (select "
                                   "count(*) from pvs) || ' ' || (select count(*) from pvix)")),
              QStringLiteral("1 0 0"));
    // Order 401 exists, but under company 1; the pvs row names company 2, so company and code must
    // match together. No transaction is open, so the check comes with each statement and throws
    // there.
    for (const char *sql : {"insert into pvplpg (pvplpgpvcod, pvplpgparc) values (999, 1)",
                            "insert into pvs (pvspvempparcod, pvspvcod) values (2, 401)",
                            "insert into pvix (pvixempparcod, pvixpvcod) values (1, 999)"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(ExecutaSQL(QString::fromLatin1(sql)), EDatabaseError);
    }
}
