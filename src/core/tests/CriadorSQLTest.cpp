/*
 * Checks the two statements a TCriadorSQL builds: one finds a row by its exact code, the other
 * lists rows whose code, cast to text, matches a like pattern. The plain tests compare the text
 * character by character, double spaces included, so they need no database. The fixture test then
 * runs statements from CreatePorSQL through the query helpers and looks at the rows that come
 * back.
 */
#include "LookupTestSupport.h"

#include "core/listings/CriadorSQL.h"
#include "platform/db/TQuery.h"

#include <memory>

namespace {

TEST(CriadorSQLTest, MontaSQLDasColunas)
{
    std::unique_ptr<TCriadorSQL> sql(
        TCriadorSQL::Create("par", "parcod", "pardes as Descricao,parfan as Fantasia"));
    // The statement by code leaves the code column out, so its column 0 is the first description.
    EXPECT_EQ(sql->SQLCodigo(), QStringLiteral(" select pardes as Descricao,parfan as Fantasia "
                                               "from par  where parcod = :0 "));
    // A code column without an alias is listed as Codigo. Only the like uses the cast; the order
    // by keeps the bare column, so a numeric code sorts 2 before 10.
    EXPECT_EQ(sql->SQLListagem(),
              QStringLiteral("select parcod as Codigo,pardes as Descricao,parfan as Fantasia  "
                             "from par  where cast(parcod as varchar(20)) like :0  order by "
                             "parcod"));

    // A code column with its own alias keeps it; the expression before it is compared.
    sql->SetCampoCodigo(QStringLiteral("lpad(cast(cod as text),3,'0') as Cod"));
    sql->MontaSQL();
    EXPECT_EQ(sql->SQLListagem(), QStringLiteral("select lpad(cast(cod as text),3,'0') as "
                                                 "Cod,pardes as Descricao,parfan as Fantasia  "
                                                 "from par  where cast(lpad(cast(cod as text),"
                                                 "3,'0') as varchar(20)) like :0  order by "
                                                 "lpad(cast(cod as text),3,'0')"));

    // The marker text shows that index 3 writes nothing to the output argument, while index 1
    // fills it with the statement by code.
    QString texto = QStringLiteral("intocado");
    sql->RetornaSQL(nullptr, 3, texto);
    EXPECT_EQ(texto, QStringLiteral("intocado"));
    sql->Callback()(nullptr, 1, texto);
    EXPECT_EQ(texto, sql->SQLCodigo());
}

// CreatePorSQL: the first item is the code. Literals keep their case, and the statement's own
// condition stays whole next to the search.
TEST(CriadorSQLTest, CreatePorSQL)
{
    struct Caso
    {
        const char *sql;
        const char *listagem;
        const char *codigo;
    };
    // A comma inside coalesce(a, b) does not end the first item, and neither the quoted name
    // "Where" nor the literal 'where' is taken for the keyword.
    const Caso casos[] = {
        {"select parcod, pardes from par",
         "SELECT PARCOD, PARDES FROM PAR WHERE   cast(PARCOD as varchar(20)) like :0  order by "
         "PARCOD",
         "SELECT PARDES FROM PAR WHERE   PARCOD = :0"},
        {"select p.parcod as Codigo, pardes from par p where parsit = 'a' or parsit = 'It''s'",
         "SELECT P.PARCOD AS CODIGO, PARDES FROM PAR P WHERE  cast(P.PARCOD as varchar(20)) "
         "like :0  and (PARSIT = 'a' OR PARSIT = 'It''s') order by P.PARCOD",
         "SELECT PARDES FROM PAR P WHERE  P.PARCOD = :0 and (PARSIT = 'a' OR PARSIT = 'It''s')"},
        {"select coalesce(a, b), des from t where \"Where\" = 'where'",
         "SELECT COALESCE(A, B), DES FROM T WHERE  cast(COALESCE(A, B) as varchar(20)) like :0 "
         " and (\"Where\" = 'where') order by COALESCE(A, B)",
         "SELECT DES FROM T WHERE  COALESCE(A, B) = :0 and (\"Where\" = 'where')"},
    };
    for (const Caso &caso : casos) {
        std::unique_ptr<TCriadorSQL> sql(TCriadorSQL::CreatePorSQL(QString::fromUtf8(caso.sql)));
        EXPECT_EQ(sql->SQLListagem(), QString::fromUtf8(caso.listagem)) << caso.sql;
        EXPECT_EQ(sql->SQLCodigo(), QString::fromUtf8(caso.codigo)) << caso.sql;
    }
}

// GoogleTest refuses TEST and TEST_F under one suite name, so the database test needs a class of
// its own.
class CriadorSQLBancoTest : public LookupTest
{
};

// The statements run: an OR in the statement's own condition does not widen the search, and a
// lower-case literal still matches.
TEST_F(CriadorSQLBancoTest, CreatePorSQLRodaNoBanco)
{
    std::unique_ptr<TCriadorSQL> sql(TCriadorSQL::CreatePorSQL(
        "select cod, des, fan from tstlk where fan = 'Loja 7' or fan = 'Loja 12'"));
    EXPECT_EQ(VarToStr(RetornaValorSQL(sql->SQLCodigo(), QStringLiteral("7"))[0]),
              QStringLiteral("SETE"));
    // No row meets both code 1 and the condition; element 0 can still be read and converts to an
    // empty text.
    EXPECT_EQ(VarToStr(RetornaValorSQL(sql->SQLCodigo(), QStringLiteral("1"))[0]), QString());
    // Code 12 satisfies the OR but not the search.
    auto lista = AbreConsultaSQL(sql->SQLListagem(), QStringLiteral("7%"));
    // Without the parentheses, and would bind tighter than or, and Loja 12 would come back as a
    // second row.
    EXPECT_EQ(lista->RecordCount(), 1);
    EXPECT_EQ(lista->Fields(0).AsInteger(), 7);
}

} // namespace
