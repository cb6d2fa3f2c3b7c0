/*
 * Tests the schema loader at two levels. The functions that split a script and read municipality
 * lines get literal text and need no database, while the other tests connect through libpq to the
 * test database and check what loading stored or how a statement fails. Bad input is expected to
 * surface as SchemaLoader::LoadError, whose file and line must lead back to the faulty text. Each
 * database test opens its own connection, so the tests share no session state and can run in any
 * order.
 */
#include "app/SchemaLoader.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

using SchemaLoader::SplitStatements;

TEST(SchemaLoader, SplitsOnSemicolonsOutsideQuotesCommentsAndDollarQuoting)
{
    // Each construct hides a semicolon that must not split. In the E'' literal the backslash
    // escapes the quote; a splitter that ended the string there would cut at "s;".
    const QString script = QStringLiteral(
        "-- header; not a statement\n"
        "create table a (x text default 'a;b');\n"
        "\n"
        "create function f() returns int as $body$ begin return 1; end; $body$ language plpgsql;\n"
        "/* block; comment */ insert into a values (E'it\\'s; fine');\n"
        "select \"odd;name\" from a");
    const auto st = SplitStatements(script);
    ASSERT_EQ(st.size(), 4);
    EXPECT_EQ(st[0].text, QStringLiteral("create table a (x text default 'a;b')"));
    EXPECT_EQ(st[0].line, 2);
    EXPECT_EQ(st[1].line, 4);
    EXPECT_TRUE(st[1].text.endsWith(QStringLiteral("$body$ language plpgsql")));
    EXPECT_EQ(st[2].text, QStringLiteral("insert into a values (E'it\\'s; fine')"));
    EXPECT_EQ(st[2].line, 5);
    // The last statement has no closing semicolon and must still be returned.
    EXPECT_EQ(st[3].text, QStringLiteral("select \"odd;name\" from a"));
}

TEST(SchemaLoader, FailingStatementNamesFileAndLine)
{
    PGconn *c = PQconnectdb(TestDatabase::ConnectionString().constData());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    try {
        SchemaLoader::RunScript(c, QStringLiteral("schema/xx_test.sql"),
                                QStringLiteral("create temp table t1 (a int);\n\n"
                                               "insert into t1 values ('not a number');"));
        FAIL() << "the broken statement was accepted";
    } catch (const SchemaLoader::LoadError &e) {
        EXPECT_EQ(e.file, QStringLiteral("schema/xx_test.sql"));
        EXPECT_EQ(e.line, 3);
        EXPECT_TRUE(e.message.contains(QStringLiteral("integer"))) << e.what();
    }
    PQfinish(c);
}

TEST(SchemaLoader, TemplateCopyCarriesTheSchemaHash)
{
    PGconn *c = PQconnectdb(TestDatabase::ConnectionString().constData());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    EXPECT_EQ(SchemaLoader::StoredHash(c), SchemaLoader::SchemaHash());
    PQfinish(c);
}

TEST(SchemaLoader, MunicipalityLinesReadOnceWithTheirSevenDigitCodes)
{
    // The first two lines differ only in their line ending and must give one entry. State 11
    // followed by 00015 makes 1100015.
    const QString texto = QStringLiteral("11\tRondônia\t00015\tAlta Floresta D'Oeste\r\n"
                                         "11\tRondônia\t00015\tAlta Floresta D'Oeste\n"
                                         "53\tDistrito Federal\t00108\tBrasília\n"
                                         "\n"
                                         "35\tSão Paulo\t50308\t São Paulo \n");
    const QList<SchemaLoader::Municipio> m = SchemaLoader::ReadMunicipios(texto);
    ASSERT_EQ(m.size(), 3);
    EXPECT_EQ(m[0].codigo, 1100015);
    EXPECT_EQ(m[0].uf, 11);
    EXPECT_EQ(m[0].nome, QStringLiteral("Alta Floresta D'Oeste"));
    EXPECT_EQ(m[1].codigo, 5300108);
    EXPECT_EQ(m[2].codigo, 3550308);
    EXPECT_EQ(m[2].nome, QStringLiteral("São Paulo"));

    for (const char *ruim :
         {"11\tRondônia\t0015\tCurta", "11\tRondônia\t000x5\tLetra",
          "1\tX\t00015\tEstado de um algarismo", "11\tRondônia\t00015", "11\tRondônia\t00015\t "}) {
        try {
            SchemaLoader::ReadMunicipios(QStringLiteral("35\tSão Paulo\t50308\tSão Paulo\n") +
                                         QString::fromUtf8(ruim));
            ADD_FAILURE() << ruim << " accepted";
        } catch (const SchemaLoader::LoadError &e) {
            EXPECT_EQ(e.line, 2) << ruim;
            EXPECT_EQ(e.file, SchemaLoader::MunicipiosResource);
        }
    }
}

TEST(SchemaLoader, TemplateHasEveryMunicipalityInItsState)
{
    PGconn *c = PQconnectdb(TestDatabase::ConnectionString().constData());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    // A null muncodibge fails the filter, so the last count also catches codes left unfilled.
    PGresult *r = PQexec(c, "select count(*), count(distinct munufsigla), "
                            "(select mundes || '/' || munufsigla from mun where muncod = 5300108), "
                            "(select mundes || '/' || munufsigla from mun where muncod = 3550308), "
                            "count(*) filter (where muncodibge = muncod) "
                            "from mun");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    EXPECT_STREQ(PQgetvalue(r, 0, 0), "5570");
    EXPECT_STREQ(PQgetvalue(r, 0, 1), "27");
    EXPECT_EQ(QString::fromUtf8(PQgetvalue(r, 0, 2)), QStringLiteral("Brasília/DF"));
    EXPECT_EQ(QString::fromUtf8(PQgetvalue(r, 0, 3)), QStringLiteral("São Paulo/SP"));
    // Each loaded municipality carries its IBGE code in muncodibge as well.
    EXPECT_STREQ(PQgetvalue(r, 0, 4), "5570");
    PQclear(r);
    PQfinish(c);
}
