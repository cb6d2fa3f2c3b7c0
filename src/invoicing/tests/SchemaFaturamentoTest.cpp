/*
 * Checks, with plain SQL and no invoicing service, that the database keeps two sets of column
 * names in step on the invoice, item, lot and NF-e tables. Each test first writes its products,
 * lots and invoices through the fixture's helpers, then writes under one name and reads under the
 * other, or changes an invoice and reads its child rows. The table colunas_gemeas drives the first
 * two tests: one does the round trip in the database, the other compares the pairs with those the
 * program registers. The remaining tests write whole invoices and cover defaults, line and lot
 * matching, numbering and the packaging of a line.
 */
#include "FaturamentoTestSupport.h"

#include "core/data/MontaSQLGravacao.h"
#include "invoicing/RegistroFaturamento.h"
#include "platform/rtl/Exceptions.h"

#include <QHash>

using namespace faturamento_teste;

namespace {

// Adds to the invoice fixture the register rows that only the round trip of column pairs needs.
// The tests that do not call Referencias work without them.
class SchemaFaturamentoTest : public FaturamentoTest
{
protected:
    // Two values of each referenced register a pair of keyed columns may take.
    static void Referencias()
    {
        // The codes 7401 and 7402 are the same in every register, so one pair of values serves all
        // the columns that point to them. The party rows go in before the driver rows that carry
        // their codes, and "on conflict do nothing" lets the rows stay from one run to the next.
        for (const char *sql :
             {"insert into par (parcod, pardes) values (7401, 'MOTORISTA A'), (7402, "
              "'MOTORISTA B') on conflict do nothing",
              "insert into mot (motparcod) values (7401), (7402) on conflict do nothing",
              "insert into tdvnf (tdvnf_id, tdvnf_descricao) values (7401, 'A'), (7402, 'B') "
              "on conflict do nothing",
              "insert into car (carcod, carempparcod) values (7401, 7001), (7402, 7001) "
              "on conflict do nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
    }
};

// Values a column of the given type takes in the round trip below: two distinct ones.
QStringList ValoresDoTipo(const QString &coluna, const QString &tipo,
                          const QHash<QString, QStringList> &referencias)
{
    // The column name is looked up before the type, because a keyed column is also an ordinary
    // integer or text to the catalogue, and the generic 41 or "A" below would name no row written
    // for this test.
    if (referencias.contains(coluna))
        return referencias.value(coluna);
    if (tipo == QLatin1String("integer"))
        return {QStringLiteral("41"), QStringLiteral("42")};
    if (tipo == QLatin1String("numeric"))
        return {QStringLiteral("12.34"), QStringLiteral("56.78")};
    if (tipo == QLatin1String("double precision"))
        return {QStringLiteral("1.5"), QStringLiteral("2.5")};
    // This test must come before the one for "time": the type name "timestamp without time zone"
    // also starts with "time" and would otherwise get a value with no date.
    if (tipo.startsWith(QLatin1String("timestamp")))
        return {QStringLiteral("2024-03-01 10:00:00"), QStringLiteral("2024-04-02 11:30:00")};
    if (tipo.startsWith(QLatin1String("time")))
        return {QStringLiteral("10:00:00"), QStringLiteral("11:30:00")};
    // Whatever type is left is taken as text. One letter fits even a column of a single character.
    return {QStringLiteral("A"), QStringLiteral("B")};
}

} // namespace

// Every pair of the invoice tables, both ways: a value written under one name reads back under
// the other, on an invoice, item, lot and NF-e row.
TEST_F(SchemaFaturamentoTest, ParesLidosPelosDoisNomes)
{
    // The registers must be filled before the loop below writes their codes into the invoice.
    Referencias();
    // Two packagings here, and a second product and lot below, give the item and lot columns
    // another existing code to change to.
    const auto emb = Produto(10, {1, 12});
    Produto(11, {1});
    Lote(1, 10, QStringLiteral("L1"), QStringLiteral("2030-01-01"), 5);
    Lote(2, 11, QStringLiteral("L2"), QStringLiteral("2030-01-01"), 5);
    const int nf = Nota(0);
    Item(nf, 1, 10, emb[0], 1, 3);
    ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, "
                              "nfiloteqtde) values (:0, 1, 1, 3)"),
               nf);
    ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod) values (:0)"), nf);
    // For the item and lot columns the second value is the one the row starts with. nfiprocod, for
    // example, goes from 10 to 11 through one name and back to 10 through the other, so the next
    // pairs find the line and its lot as they were written.
    const QHash<QString, QStringList> referencias{
        {QStringLiteral("nfmotparcod"), {QStringLiteral("7401"), QStringLiteral("7402")}},
        {QStringLiteral("nfmotcod"), {QStringLiteral("7401"), QStringLiteral("7402")}},
        {QStringLiteral("nfcadusuparcod"), {QStringLiteral("7401"), QStringLiteral("7402")}},
        {QStringLiteral("nffunparcod"), {QStringLiteral("7401"), QStringLiteral("7402")}},
        {QStringLiteral("nfmotivdevolnfcod"), {QStringLiteral("7401"), QStringLiteral("7402")}},
        {QStringLiteral("nf_tdvnf_id"), {QStringLiteral("7401"), QStringLiteral("7402")}},
        {QStringLiteral("nfcarcod"), {QStringLiteral("7401"), QStringLiteral("7402")}},
        {QStringLiteral("nfpvcarcod"), {QStringLiteral("7401"), QStringLiteral("7402")}},
        {QStringLiteral("nfcarcodorig"), {QStringLiteral("7401"), QStringLiteral("7402")}},
        {QStringLiteral("nfpvcarcodorig"), {QStringLiteral("7401"), QStringLiteral("7402")}},
        {QStringLiteral("nficfopcod"), {QStringLiteral("5102"), QStringLiteral("6102")}},
        {QStringLiteral("nfigtcfopcod"), {QStringLiteral("5102"), QStringLiteral("6102")}},
        {QStringLiteral("nfiprocod"), {QStringLiteral("11"), QStringLiteral("10")}},
        {QStringLiteral("nfipprocod"), {QStringLiteral("11"), QStringLiteral("10")}},
        {QStringLiteral("nfiuvecod"), {QString::number(emb[1]), QString::number(emb[0])}},
        {QStringLiteral("nfipuvessegcod"), {QString::number(emb[1]), QString::number(emb[0])}},
        {QStringLiteral("nfiloteprocod"), {QStringLiteral("11"), QStringLiteral("10")}},
        {QStringLiteral("nfiltprocod"), {QStringLiteral("11"), QStringLiteral("10")}},
        {QStringLiteral("nfiloteuvecod"), {QString::number(emb[1]), QString::number(emb[0])}},
        {QStringLiteral("nfiltuvessegcod"), {QString::number(emb[1]), QString::number(emb[0])}},
        {QStringLiteral("nfilotelotecod"), {QStringLiteral("2"), QStringLiteral("1")}},
        {QStringLiteral("nfiltid"), {QStringLiteral("2"), QStringLiteral("1")}},
    };
    // The column that picks the test invoice's row in each table. A table added to the query below
    // needs an entry here, or its statements would be built with an empty column name.
    const QHash<QString, QString> chave{{QStringLiteral("nf"), QStringLiteral("nfcod")},
                                        {QStringLiteral("nfi"), QStringLiteral("nfinfcod")},
                                        {QStringLiteral("nfilote"), QStringLiteral("nfilotenfcod")},
                                        {QStringLiteral("nfe"), QStringLiteral("nfenfcod")}};
    // The type is read from the column called nome and is used for both names of the pair. The
    // join drops a pair whose nome is not a real column, which the count after the loop would
    // show.
    const std::unique_ptr<TQuery> pares = AbreConsultaSQL(QStringLiteral(
        "select g.tabela, g.nome, g.gemea, c.data_type from colunas_gemeas g join "
        "information_schema.columns c on c.table_name = g.tabela and c.column_name = g.nome "
        "where g.tabela in ('nf', 'nfi', 'nfilote', 'nfe') order by g.tabela, g.nome"));
    // The count goes up in the loop header, so the pairs skipped by "continue" are counted too.
    int n = 0;
    for (; !pares->Eof(); pares->Next(), ++n) {
        const QString tabela = pares->Fields(0).AsString();
        const QString nome = pares->Fields(1).AsString();
        const QString gemea = pares->Fields(2).AsString();
        SCOPED_TRACE((tabela + QLatin1Char('.') + nome + QLatin1Char('/') + gemea).toStdString());
        // The copies of the invoice's key follow the invoice (its numbering test).
        if (nome.startsWith(QLatin1String("nfilotenf")) || nome.startsWith(QLatin1String("nfenf")))
            continue;
        const QString tipo = pares->Fields(3).AsString();
        const QStringList valores = ValoresDoTipo(nome, tipo, referencias);
        // Table and column names come from the catalogue, never from user text. Positional
        // parameters are numbered in the order they appear.
        const QString onde = QStringLiteral(" from ") + tabela + QStringLiteral(" where ") +
                             chave.value(tabela) + QStringLiteral(" = :1");
        // Writes through one name only. The value travels as text and is cast to the column's
        // type, so a single statement form serves numbers, times and text.
        const auto grava = [&](const QString &coluna, const QString &valor) {
            ExecutaSQL(QStringLiteral("update ") + tabela + QStringLiteral(" set ") + coluna +
                           QStringLiteral(" = cast(:0 as ") + tipo + QStringLiteral(") where ") +
                           chave.value(tabela) + QStringLiteral(" = :1"),
                       VarArrayOf({valor, nf}));
        };
        // The comparison is made by the database in the column's own type and only its outcome
        // comes back as text. A value written as 12.34 thus still matches when the column would
        // print it with more decimals.
        const auto vale = [&](const QString &coluna, const QString &valor) {
            return Texto(QStringLiteral("select (") + coluna + QStringLiteral(" = cast(:0 as ") +
                             tipo + QStringLiteral("))::text") + onde,
                         VarArrayOf({valor, nf}));
        };
        // An error on one pair is recorded under its trace name and the loop goes on, so one run
        // reports every pair that fails.
        try {
            grava(nome, valores[0]);
            EXPECT_EQ(vale(gemea, valores[0]), QStringLiteral("true"));
            // The second value differs from the first on purpose. With the same value, the check
            // after it would pass on what the first write left, even if this direction copied
            // nothing.
            grava(gemea, valores[1]);
            EXPECT_EQ(vale(nome, valores[1]), QStringLiteral("true"));
        } catch (const Exception &e) {
            ADD_FAILURE() << e.Message().toStdString();
        }
    }
    // A fixed total, skipped key copies included: a pair added to or taken from these four tables
    // must change it.
    EXPECT_EQ(n, 70);
}

// The program registers the same pairs as the database, so that statements built from fields
// name only one of each.
TEST_F(SchemaFaturamentoTest, ParesRegistradosComoNoBanco)
{
    // The registry is emptied first, so that the answers come only from the pairs registered on
    // the next line, and emptied again at the end so that later tests do not see them.
    LimpaParesColunas();
    RegistrarParesColunasFaturamento();
    const std::unique_ptr<TQuery> pares = AbreConsultaSQL(
        QStringLiteral("select tabela, nome, gemea from colunas_gemeas where tabela in ('nf', "
                       "'nfi', 'nfilote', 'nfe')"));
    // Asked for the second name of a pair, the registry must answer with the first, the same one
    // the database calls nome.
    for (; !pares->Eof(); pares->Next())
        EXPECT_EQ(PrimeiroNomeColuna(pares->Fields(0).AsString(), pares->Fields(2).AsString()),
                  pares->Fields(1).AsString())
            << pares->Fields(2).AsString().toStdString();
    LimpaParesColunas();
}

// An invoice written in the older vocabulary: the header gets its defaults, 0 in a keyed
// reference is none, items and lots named by the four key columns find their invoice and
// line, and the NF-e key travels between the header and its nfe row both ways.
TEST_F(SchemaFaturamentoTest, NotaDoVocabularioAntigo)
{
    const auto emb = Produto(10, {1, 12});
    Lote(1, 10, QStringLiteral("L1"), QStringLiteral("2030-01-01"), 30);
    Lote(2, 10, QStringLiteral("L2"), QStringLiteral("2031-01-01"), 30);
    ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, "
                              "nfdemi, nfvc, nfpvcarcod, nftranspcod, nfmotcod) values (:0, :1, "
                              "101, '1', :2, '2024-03-01', 150.5, 0, 0, 0)"),
               VarArrayOf({Empresa, Cliente, Venda}));
    // No filter is needed, as the invoice just inserted is the only one in the table.
    const int nf = Inteiro(QStringLiteral("select nfcod from nf"));
    // The values are joined with "||", which gives null as soon as one part is null, so a single
    // missing default spoils the whole text. The amount given as 150.5 in nfvc is read from nfvl
    // as 150.50, and the zeros given for loading, carrier and driver are read as null.
    EXPECT_EQ(
        Texto(QStringLiteral("select nftipoemissao || nfmodelo || (nfcarcod is null) || "
                             "(nftranspcod is null) || (nfmotparcod is null) || nfvl || "
                             "to_char(nfdtemi, 'YYYY-MM-DD') || (nfhlan is not null) from nf")),
        QStringLiteral("P55truetruetrue150.502024-03-01true"));
    // Two lines of one product (the line's own packaging given as the older names do): the
    // lots of 24 and 12 units go first to the line they do not yet cover.
    for (int i = 0; i < 2; ++i)
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfempparcod, nfinfparcod, nfinfnum, "
                                  "nfinfserie, nfipprocod, nfipuvessegcod, nfiqtde, nfipuveun, "
                                  "nfipuvemult, nfivt) values (:0, :1, 101, '1', 10, :2, :3, "
                                  "'CX', 12, 30)"),
                   VarArrayOf({Empresa, Cliente, emb[1], 2 - i}));
    // The inserts gave neither nfiseq nor the invoice's code: the lines come out numbered 1 and 2,
    // with quantities 2 and 1, both tied to the invoice by company, party, number and series.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(':', nfinfcod = :0, nfiseq, "
                                   "nfiprocod, nfiuvecod = :1, nfiuvemult, nfiuveun, nfipuvecod = "
                                   "nfiuvecod, nfipqtde, nfiuvenf, nfivl), ',' order by nfiseq) "
                                   "from nfi"),
                    VarArrayOf({nf, emb[1]})),
              QStringLiteral("t:1:10:t:12:CX:t:2:P:30.0000,"
                             "t:2:10:t:12:CX:t:1:P:30.0000"));
    for (const auto &[lote, qtde] : {std::pair{1, 24}, std::pair{2, 12}})
        ExecutaSQL(QStringLiteral("insert into nfilote (nfiltnfempparcod, nfiltnfparcod, "
                                  "nfiltnfnum, nfiltnfserie, nfiltprocod, nfiltid, nfiltqtde, "
                                  "nfiltuvemult) values (:0, :1, 101, '1', 10, :2, :3, 1)"),
                   VarArrayOf({Empresa, Cliente, lote, qtde}));
    // The lot's number and expiry were not given in the insert either; they come back as those of
    // the lots written at the start.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(':', nfilotenfiseq, "
                                   "nfilotelotecod, nfiloteqtde, nfiltnumero, nfiltvalidade), ',' "
                                   "order by nfilotelotecod) from nfilote where nfilotenfcod = :0"),
                    nf),
              QStringLiteral("1:1:24:L1:2030-01-01,2:2:12:L2:2031-01-01"));
    // A line or lot of an invoice that does not exist is refused with its numbers.
    try {
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfempparcod, nfinfparcod, nfinfnum, "
                                  "nfinfserie, nfipprocod, nfiqtde) values (:0, :1, 999, '1', 10, "
                                  "1)"),
                   VarArrayOf({Empresa, Cliente}));
        // Reached only when the insert raises nothing.
        ADD_FAILURE() << "item sem nota aceito";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nota fiscal não encontrada: empresa 7001, parceiro "
                                              "7002, número 999, série 1."));
    }
    // The NF-e key and protocol, under the header's names and under the nfe row's.
    ExecutaSQL(
        QStringLiteral("insert into nfe (nfempparcod, nfparcod, nfnum, nfserie, nfechave) "
                       "values (:0, :1, 101, '1', 'NFe35240300000000000000550010000001011')"),
        VarArrayOf({Empresa, Cliente}));
    // The key was given on the nfe row only, yet it is read here from the header, and the row has
    // found the invoice's code by the four key columns.
    EXPECT_EQ(Texto(QStringLiteral("select nfenfcod || ':' || nfenfnum || ':' || nfnfechave from "
                                   "nfe join nf on nfcod = nfenfcod")),
              QString::number(nf) + QStringLiteral(":101:NFe35240300000000000000550010000001011"));
    // Now from the header to the nfe row, and below from the row back to the header with a
    // protocol ending in 2, so that the old value cannot pass for the new one.
    ExecutaSQL(QStringLiteral("update nf set nfs_ws_retorno_infprot_nprot = '135240000000001', "
                              "nfs_ws_retorno_infprot_cstat = '100' where nfcod = :0"),
               nf);
    EXPECT_EQ(Texto(QStringLiteral("select nfe_infprot_nprot || nfe_infprot_cstat from nfe")),
              QStringLiteral("135240000000001100"));
    ExecutaSQL(QStringLiteral("update nfe set nfe_infprot_nprot = '135240000000002'"));
    EXPECT_EQ(Texto(QStringLiteral("select nfs_ws_retorno_infprot_nprot from nf")),
              QStringLiteral("135240000000002"));
}

// Numbering an invoice written with number 0 reaches the copies of its items, lots, NF-e row
// and other expenses; renumbering a numbered one also its state history. Unnumbered invoices
// of one party coexist; a numbered one is unique per company, party, number and series.
TEST_F(SchemaFaturamentoTest, NumeracaoChegaAosFilhos)
{
    const auto emb = Produto(10, {1});
    Lote(1, 10, QStringLiteral("L1"), QStringLiteral("2030-01-01"), 5);
    const int nf = Nota(0);
    const int outra = Nota(0);
    EXPECT_NE(nf, outra);
    Item(nf, 1, 10, emb[0], 1, 3);
    ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, "
                              "nfiloteqtde) values (:0, 1, 1, 3)"),
               nf);
    ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod) values (:0)"), nf);
    ExecutaSQL(QStringLiteral("insert into nfod (nfodnfcod, nfodseq) values (:0, 1)"), nf);
    // One text with number and series as each child table holds them. concat_ws leaves nulls out,
    // so an invoice without state history gives four parts instead of five, while the coalesce on
    // nfod makes a copy that was not filled show up as "null". The history is picked by party
    // because its row is written with the key columns, not the invoice's code.
    const QString copias = QStringLiteral(
        "select concat_ws(',', (select nfinfnum || nfinfserie from nfi where nfinfcod = :0), "
        "(select nfilotenfnum || nfiltnfserie from nfilote where nfilotenfcod = :0), "
        "(select nfenfnum || nfserie from nfe where nfenfcod = :0), "
        "(select coalesce(nfodnfnum || nfodnfserie, 'null') from nfod where nfodnfcod = :0), "
        "(select string_agg(nfsnfnum || nfsnfserie, '') from nfs where nfsnfparcod = :1))");
    // From number 0 to 101 with series 1, each of the four copies reads "101" followed by "1".
    ExecutaSQL(QStringLiteral("update nf set nfnum = 101 where nfcod = :0"), nf);
    EXPECT_EQ(Texto(copias, VarArrayOf({nf, Cliente})), QStringLiteral("1011,1011,1011,1011"));
    // The history row is written after the first numbering and carries 101, so only the
    // renumbering below can change it.
    ExecutaSQL(QStringLiteral("insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, "
                              "nfsnfserie, nfsnfsta, nfsdhi) values (:0, :1, 101, '1', 'FT', "
                              "now())"),
               VarArrayOf({Empresa, Cliente}));
    // Number and series change together: all five copies must read "102" followed by "2".
    ExecutaSQL(QStringLiteral("update nf set nfnum = 102, nfserie = '2' where nfcod = :0"), nf);
    EXPECT_EQ(Texto(copias, VarArrayOf({nf, Cliente})), QStringLiteral("1022,1022,1022,1022,1022"));
    try {
        // The other invoice was accepted beside the first while both had number 0; taking the same
        // number and series must now fail.
        ExecutaSQL(QStringLiteral("update nf set nfnum = 102, nfserie = '2' where nfcod = :0"),
                   outra);
        ADD_FAILURE() << "número repetido aceito";
    } catch (const EDatabaseError &e) {
        // 23505 is PostgreSQL's code for a unique violation, which tells this refusal from any
        // other database error.
        EXPECT_EQ(e.SqlState(), QStringLiteral("23505"));
    }
}

// The packaging of an order's line is also its priced packaging: a line that names only one
// side gets the other; a line that names the product's main packaging apart keeps it.
TEST_F(SchemaFaturamentoTest, EmbalagemDaLinhaEDeVenda)
{
    const auto emb = Produto(10, {1, 12});
    const int nf = Nota(101);
    Item(nf, 1, 10, emb[1], 12, 2);
    // The same goods stated twice: 2 boxes of 12 in the line's packaging and 24 units in the
    // priced one. Both sides are given, so nothing may be overwritten.
    ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, "
                              "nfiuvemult, nfiuveun, nfipuvecod, nfipuvemult, nfipuveun, "
                              "nfipqtde, nfiuvenf) values (:0, 2, 10, :1, 2, 12, 'CX', :2, 1, "
                              "'UN', 24, 'V')"),
               VarArrayOf({nf, emb[1], emb[0]}));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(concat_ws(':', nfipuvecod = nfiuvecod, "
                                   "nfipuvemult, nfipuveun, nfipqtde, nfiuvenf), ',' order by "
                                   "nfiseq) from nfi where nfinfcod = :0"),
                    nf),
              QStringLiteral("t:12:UN:2:P,f:1:UN:24:V"));
}
