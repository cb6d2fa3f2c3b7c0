#include "DadosTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

using ConsultaSQL = DadosTest;

} // namespace

TEST_F(ConsultaSQL, SingleColumnNullOrNoRowGivesTheTypedDefault)
{
    struct Caso
    {
        const char *sql;
        Variant esperado;
        VarType tipo;
    };
    const Caso casos[] = {
        {"select cast(null as varchar(10))", Variant(QString()), VarType::String},
        {"select cast(null as char(3))", Variant(QString()), VarType::String},
        {"select cast(null as text)", Variant(QString()), VarType::String},
        {"select cast(null as integer)", Variant(0), VarType::Integer},
        {"select cast(null as bigint)", Variant(0), VarType::Integer},
        {"select cast(null as numeric(14,2))", Variant(0.0), VarType::Double},
        {"select cast(null as boolean)", Variant(false), VarType::Boolean},
        {"select cast(null as date)", Variant(QDate(1500, 1, 1)), VarType::Date},
        {"select cast(null as time)", Variant(QTime(0, 0)), VarType::Time},
        {"select cast(null as timestamp)", Variant(DataNula()), VarType::DateTime},
        // No row: every column reads as NULL.
        {"select mestredes from tstmestre where mestrecod = -1", Variant(QString()),
         VarType::String},
        {"select mestrecod from tstmestre where mestrecod = -1", Variant(0), VarType::Integer},
        {"select cast(current_date as date) from tstmestre where false", Variant(QDate(1500, 1, 1)),
         VarType::Date},
        // Values come back as they are.
        {"select cast('abc' as varchar(5))", Variant("abc"), VarType::String},
        {"select 42", Variant(42), VarType::Integer},
        {"select cast(2.5 as numeric)", Variant(2.5), VarType::Double},
    };
    for (const Caso &c : casos) {
        Variant v = RetornaValorSQL(QString::fromLatin1(c.sql), QString());
        EXPECT_EQ(v.Type(), c.tipo) << c.sql;
        EXPECT_TRUE(v == c.esperado) << c.sql << " gave " << VarToStr(v).toStdString();
    }
}

TEST_F(ConsultaSQL, SeveralColumnsGiveAnArrayWithDefaultsInPlaceOfNull)
{
    Variant v = RetornaValorSQL(QStringLiteral("select 1, cast(null as varchar(5)), 'c'"));
    ASSERT_TRUE(v.IsArray());
    ASSERT_EQ(v.ArrayLength(), 3);
    EXPECT_EQ(v[0].AsInteger(), 1);
    EXPECT_EQ(v[1].Type(), VarType::String);
    EXPECT_EQ(v[1].AsString(), "");
    EXPECT_EQ(v[2].AsString(), "c");

    Variant vazio = RetornaValorSQL(
        QStringLiteral("select mestrecod, mestredes from tstmestre where mestrecod = -1"));
    ASSERT_EQ(vazio.ArrayLength(), 2);
    EXPECT_TRUE(vazio[0] == Variant(0));
    EXPECT_EQ(vazio[1].AsString(), "");
}

// RetornaLinhaSQL tells the two apart: no row gives nothing, a NULL column stays NULL.
TEST_F(ConsultaSQL, LinhaSQLTellsNoRowAndNullApart)
{
    EXPECT_FALSE(
        RetornaLinhaSQL(QStringLiteral("select mestrecod from tstmestre where mestrecod = -1"))
            .has_value());
    EXPECT_FALSE(RetornaLinhaSQL(QStringLiteral("select 1, 2 where false")).has_value());
    const std::optional<Variant> nulo =
        RetornaLinhaSQL(QStringLiteral("select cast(null as integer)"));
    ASSERT_TRUE(nulo.has_value());
    EXPECT_TRUE(nulo->IsNull());
    EXPECT_EQ(RetornaLinhaSQL(QStringLiteral("select cast(:0 as integer) + 1"), 4)->AsInteger(), 5);
    const std::optional<Variant> linha =
        RetornaLinhaSQL(QStringLiteral("select 1, cast(null as varchar(5)), 'c'"));
    ASSERT_TRUE(linha.has_value() && linha->IsArray());
    ASSERT_EQ(linha->ArrayLength(), 3);
    EXPECT_EQ((*linha)[0].AsInteger(), 1);
    EXPECT_TRUE((*linha)[1].IsNull());
    EXPECT_EQ((*linha)[2].AsString(), "c");
}

TEST_F(ConsultaSQL, ParametersByPositionScalarOrArray)
{
    // A statement without parameters ignores a scalar.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select 5"), 99).AsInteger(), 5);
    // An array fills the parameters in order, by position, NULL included.
    Variant v = RetornaValorSQL(
        QStringLiteral("select cast(:0 as integer), cast(:1 as varchar(5)), cast(:2 as date)"),
        VarArrayOf({7, Variant::Null(), QDate(2024, 2, 29)}));
    EXPECT_EQ(v[0].AsInteger(), 7);
    EXPECT_EQ(v[1].AsString(), "");
    EXPECT_EQ(v[2].AsDate(), QDate(2024, 2, 29));
    // An empty array assigns nothing.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select 3"), VarArrayOf({})).AsInteger(), 3);
    // A scalar fills only the first of two parameters: the second has no value.
    try {
        RetornaValorSQL(QStringLiteral("select cast(:0 as integer) + cast(:1 as integer)"), 1);
        FAIL() << "the second parameter had a value";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("No value for parameter '1'")))
            << e.Message().toStdString();
    }
    // Values are bound, never pasted: quotes in text stay text.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select cast(:0 as varchar(40))"),
                              QStringLiteral("O'Brien'; drop table tstmestre; --"))
                  .AsString(),
              "O'Brien'; drop table tstmestre; --");
}

TEST_F(ConsultaSQL, StatementsExistenceAndOpenQueries)
{
    ExecutaSQL(QStringLiteral("insert into tstmestre (mestrecod, mestredes) values (:0, :1)"),
               VarArrayOf({1, "um"}));
    ExecutaSQL(QStringLiteral("insert into tstmestre (mestrecod, mestredes) values (:0, :1)"),
               VarArrayOf({2, Variant::Null()}));
    EXPECT_EQ(Conta("tstmestre"), 2); // no transaction open: committed at once

    EXPECT_TRUE(
        ExisteRegistroSQL(QStringLiteral("select 1 from tstmestre where mestrecod = :0"), 2));
    EXPECT_FALSE(
        ExisteRegistroSQL(QStringLiteral("select 1 from tstmestre where mestrecod = :0"), 3));

    auto query = AbreConsultaSQL(
        QStringLiteral("select mestrecod, mestredes from tstmestre order by mestrecod"), "");
    ASSERT_TRUE(query->Active());
    EXPECT_EQ(query->RecordCount(), 2);
    EXPECT_EQ(query->FieldByName("mestredes").AsString(), "um");

    auto outra = AbreQuery(QStringLiteral("select count(*) as n from tstmestre"));
    EXPECT_EQ(outra->FieldByName("n").AsInteger(), 2);
}

TEST_F(ConsultaSQL, DatabaseErrorsReachTheCallerWithTheServersMessage)
{
    // Statements and existence checks let the database's error through unchanged.
    try {
        ExecutaSQL(QStringLiteral("insert into tstmestre (mestrecod) values (:0)"), "x");
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.SqlState(), "22P02");
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("invalid input syntax for type integer")))
            << e.Message().toStdString();
    }
    EXPECT_THROW(ExisteRegistroSQL(QStringLiteral("select * from tabela_que_nao_existe"), ""),
                 EDatabaseError);
    EXPECT_THROW(AbreConsultaSQL(QStringLiteral("select * from tabela_que_nao_existe"), ""),
                 EDatabaseError);

    // Through AbreTabela the message names the table opening and the server's text, never the
    // statement, and the error keeps its class and SQLSTATE (a lost connection would still be
    // recognised).
    const QString sql = QStringLiteral("select * from tabela_que_nao_existe");
    try {
        RetornaValorSQL(sql);
        FAIL();
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.SqlState(), "42P01");
        EXPECT_FALSE(e.ConnectionLost());
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Erro na abertura da tabela\r\rrelation \"tabela_que_nao_existe\"")))
            << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(sql)) << e.Message().toStdString();
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr); // the hourglass went away
}

// What the clerk meets is told in Portuguese alone, without the statement or the server's
// English: a connection lost under the program (the server restarted: the first statement
// finds it, the next ones are refused before they are sent), a NUL character in the
// statement or in a value, and a number beyond its column's range. The lost connection is
// still recognised as one.
TEST_F(ConsultaSQL, AbreTabelaTellsTheClerkOnlyThePortugueseText)
{
    const auto mensagem = [](const QString &sql, const Variant &valor) {
        try {
            RetornaValorSQL(sql, valor);
        } catch (const EDatabaseError &e) {
            return std::pair{e.Message(), e.ConnectionLost()};
        }
        return std::pair{QString(), false};
    };
    const QString nul(QChar(0));
    const QString sqlNul = QStringLiteral("select count(*) from tstmestre where mestredes = '") +
                           nul + QStringLiteral("'");
    EXPECT_EQ(mensagem(sqlNul, Variant()).first,
              QStringLiteral("O comando contém um caractere nulo (código 0)."));
    EXPECT_EQ(mensagem(QStringLiteral("select count(*) from tstmestre where mestredes like :0"),
                       Variant(QStringLiteral("A") + nul))
                  .first,
              QStringLiteral("O texto informado contém um caractere nulo (código 0), que não "
                             "pode ser gravado. Remova-o e tente novamente."));

    EXPECT_EQ(mensagem(QStringLiteral("select count(*) from tstmestre where mestrecod = :0"),
                       Variant(QStringLiteral("99999999999")))
                  .first,
              QStringLiteral("Erro na abertura da tabela\r\rValor fora do limite permitido para "
                             "o campo."));

    const Variant backend = RetornaValorSQL(QStringLiteral("select pg_backend_pid()"));
    // Waits until the server has ended that session, as a restart would have.
    outro().Execute(QStringLiteral("select pg_terminate_backend(:0, 10000)"), backend);
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        const auto [texto, perdida] = mensagem(QStringLiteral("select 1"), Variant());
        EXPECT_EQ(texto, QStringLiteral("Perda de conexão com o servidor."));
        EXPECT_TRUE(perdida);
    }
    TestDatabase::Conecta(dbvux());
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select 1")).AsInteger(), 1);
}

TEST_F(ConsultaSQL, AbreTabelaOnAnOpenDatasetLeavesTheCursorAlone)
{
    auto query = AbreConsultaSQL(QStringLiteral("select 1"), "");
    QGuiApplication::setOverrideCursor(QCursor(Qt::IBeamCursor));
    EXPECT_TRUE(AbreTabela(*query));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    QGuiApplication::restoreOverrideCursor();

    TQuery fechada(&dbvux());
    fechada.SQL().SetText("select 2 as n");
    EXPECT_TRUE(AbreTabela(fechada));
    EXPECT_EQ(fechada.FieldByName("n").AsInteger(), 2);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ConsultaSQL, DataHoraServidorIsTheServersClock)
{
    const QDateTime servidor = DataHoraServidor();
    const QDateTime agora = RetornaValorSQL(QStringLiteral("select localtimestamp")).AsDateTime();
    EXPECT_LE(std::abs(servidor.secsTo(agora)), 5);
    EXPECT_GT(servidor.date().year(), 2000);
}
