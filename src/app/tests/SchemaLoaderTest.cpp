#include "app/SchemaLoader.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

using SchemaLoader::SplitStatements;

TEST(SchemaLoader, SplitsOnSemicolonsOutsideQuotesCommentsAndDollarQuoting)
{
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
