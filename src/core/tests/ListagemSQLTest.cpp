/*
 * Checks how a listing's SELECT is turned into a search. PreparaSQLListagem drops the closing
 * semicolon and adds a limit, ReescreveSQLColuna moves the condition and the ordering to another
 * column, and PadraoBusca makes the LIKE pattern bound to :0. Most cases compare text only; one
 * test chains the three steps and runs the result on the database. The global
 * OrdemDecrescenteBusca affects the rewriting, so the test that changes it also resets it.
 */
#include "ListagensTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/listings/Listagens.h"
#include "platform/ui/Edit.h"

#include <memory>

namespace {

TEST(ListagemSQLTest, PreparaRemovePontoEVirgulaEAcrescentaLimiteSoQuandoFalta)
{
    struct Caso
    {
        const char *sql;
        // Used only when the statement has no limit of its own: with 50 given, "limit 10" stays at
        // 10. Zero adds no limit.
        int limite;
        const char *esperado;
    } casos[] = {
        {"select a from t where a like :0 order by a;", 50,
         "select a from t where a like :0 order by a limit 50"},
        {"select a from t where a like :0 order by a limit 10;", 50,
         "select a from t where a like :0 order by a limit 10"},
        {"select a from t where a like :0 order by a LIMIT 10 ;", 200,
         "select a from t where a like :0 order by a LIMIT 10"},
        {"select a from t where a like :0 order by a", 200,
         "select a from t where a like :0 order by a limit 200"},
        {"select a from t where a like :0 order by a;", 0,
         "select a from t where a like :0 order by a"},
        // A column whose name holds "limit" is not a limit of its own.
        {"select limite from t where limite like :0 order by limite", 50,
         "select limite from t where limite like :0 order by limite limit 50"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(PreparaSQLListagem(QString::fromUtf8(c.sql), c.limite),
                  QString::fromUtf8(c.esperado))
            << c.sql;
}

TEST(ListagemSQLTest, ReescreveSoCondicaoEOrdenacaoMantendoOTextoDoResto)
{
    // The rewriting reads this global in the MantemAnterior mode, so the cases need a known
    // starting value.
    OrdemDecrescenteBusca = false;
    struct Caso
    {
        const char *sql;
        // May be a plain column or an alias from the select list. An alias is replaced by the
        // expression behind it, in both the condition and the ordering.
        const char *coluna;
        // Alterna turns the order round when the same column is chosen again and otherwise sorts
        // ascending. Decrescente sorts descending, and MantemAnterior keeps a DESC already in the
        // statement.
        TDirecaoBusca direcao;
        // Matters to Alterna: when true, an ascending statement becomes descending and a
        // descending one ascending. In the cxcod row it is false, so the new column starts
        // ascending.
        bool mesmaColuna;
        const char *esperado;
    } casos[] = {
        // The example of the search contract, without upper-casing the rest of the statement.
        {"select cxcod,cxempparcod,cxdes,cxsta from cx where cxdes like :0 order by cxdes", "cxcod",
         TDirecaoBusca::Alterna, false,
         "select cxcod,cxempparcod,cxdes,cxsta from cx where UPPER(cast(cxcod as varchar(254))) "
         "like :0 order by cxcod"},
        // A second switch replaces the first one's expression; the literal keeps its case.
        {"select p.parcod, coalesce(p.parfan, 'Sem Nome') as fantasia from par p where "
         "p.parsit = 'A' and UPPER(cast(p.parcod as varchar(254))) like :0 order by p.parcod",
         "fantasia", TDirecaoBusca::Alterna, false,
         "select p.parcod, coalesce(p.parfan, 'Sem Nome') as fantasia from par p where "
         "p.parsit = 'A' and UPPER(cast(coalesce(p.parfan, 'Sem Nome') as varchar(254))) like :0 "
         "order by coalesce(p.parfan, 'Sem Nome')"},
        // An upper( elsewhere before the condition stays.
        {"select upper(pardes) as nome, parcod from par where upper(pardes) like :0 order by 1",
         "parcod", TDirecaoBusca::Alterna, true,
         "select upper(pardes) as nome, parcod from par where UPPER(cast(parcod as varchar(254))) "
         "like :0 order by parcod DESC "},
        // The single-choice dialog always sorts descending; the old DESC goes.
        {"select a, b from t where (b like :0) order by b desc limit 50", "a",
         TDirecaoBusca::Decrescente, false,
         "select a, b from t where (UPPER(cast(a as varchar(254))) like :0) order by a DESC  "
         "limit 50"},
        // A typed switch keeps an old DESC.
        {"select a, b from t where b like :0 order by b DESC, a", "a",
         TDirecaoBusca::MantemAnterior, false,
         "select a, b from t where UPPER(cast(a as varchar(254))) like :0 order by a DESC, a"},
        // A clicked column sorted descending goes back to ascending.
        {"select a from t where UPPER(cast(a as varchar(254))) like :0 order by a DESC ", "a",
         TDirecaoBusca::Alterna, true,
         "select a from t where UPPER(cast(a as varchar(254))) like :0 order by a "},
        // A caption written as a quoted alias searches and sorts by its expression.
        {"select inv_id as \"Contagem\", inv_dt as \"Data\" from inventario where cast(inv_id "
         "as varchar(254)) like :0 order by inv_id desc",
         "Contagem", TDirecaoBusca::Alterna, false,
         "select inv_id as \"Contagem\", inv_dt as \"Data\" from inventario where "
         "UPPER(cast(inv_id as varchar(254))) like :0 order by inv_id"},
        // Outside the contract: left as it is.
        {"select a from t order by a", "a", TDirecaoBusca::Alterna, false,
         "select a from t order by a"},
    };
    // The comparison is exact, blanks included, which is why some expected texts end in a space or
    // hold two before "limit".
    for (const Caso &c : casos)
        EXPECT_EQ(ReescreveSQLColuna(QString::fromUtf8(c.sql), QString::fromUtf8(c.coluna),
                                     c.direcao, c.mesmaColuna),
                  QString::fromUtf8(c.esperado))
            << c.sql;

    // With the global set, MantemAnterior sorts descending even though the statement has no DESC
    // to keep.
    OrdemDecrescenteBusca = true;
    EXPECT_EQ(ReescreveSQLColuna(QStringLiteral("select a, b from t where b like :0 order by b"),
                                 QStringLiteral("a"), TDirecaoBusca::MantemAnterior),
              QStringLiteral("select a, b from t where UPPER(cast(a as varchar(254))) like :0 "
                             "order by a DESC "));
    // Back to false, so the setting does not carry over into tests that run later in this process.
    OrdemDecrescenteBusca = false;
}

TEST(ListagemSQLTest, PadraoDaBuscaDigitada)
{
    struct Caso
    {
        const char *texto;
        // For a column that is not text the pattern has no leading %, so "12" finds values that
        // begin with 12.
        bool colunaTexto;
        // The column name matters too: the same words give "%JOAO%SILVA%" for pardes but
        // "JOAO%SILVA%" for mundes, which matches from the start of the value.
        const char *coluna;
        // Blanks turn into % so that words may lie apart. A typed %, _ or backslash gets a
        // backslash in front and stands for itself; the C++ literals double each backslash, so
        // "50%" really gives %50\%%.
        const char *padrao;
    } casos[] = {
        {"", true, "pardes", "%"},
        {"JOAO SILVA", true, "pardes", "%JOAO%SILVA%"},
        {"JOAO SILVA", true, "mundes", "JOAO%SILVA%"},
        {"12", false, "parcod", "12%"},
        {"ANA_LIMA", true, "pardes", "%ANA\\_LIMA%"},
        {"50%", true, "pardes", "%50\\%%"},
        {"C:\\DADOS", true, "pardes", "%C:\\\\DADOS%"},
        {"O'BRIEN \"X\"", true, "pardes", "%O'BRIEN%\"X\"%"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(
            PadraoBusca(QString::fromUtf8(c.texto), c.colunaTexto, QString::fromUtf8(c.coluna)),
            QString::fromUtf8(c.padrao))
            << c.texto;
}

// Needs a name of its own: GoogleTest does not allow TEST and TEST_F in one suite, and
// ListagemSQLTest already uses TEST.
class ListagemSQLBancoTest : public ListagensTest
{
};

// The rewritten statements run, and a search finds literally what was typed.
TEST_F(ListagemSQLBancoTest, BuscaReescritaRodaNoServidorEAchaOQueFoiDigitado)
{
    const QString original =
        QStringLiteral("select parcod, pardes, parfan from par where parcod between 5001 and "
                       "5999 and parfan <> 'Loja Norte' and pardes like :0 order by pardes;");
    // Preparation comes first, so the rewriting works on a statement without the semicolon and
    // with its limit in place.
    const QString porNome = ReescreveSQLColuna(PreparaSQLListagem(original, LimiteListagem),
                                               QStringLiteral("pardes"), TDirecaoBusca::Alterna);
    // Binds the pattern as a parameter rather than pasting it into the SQL. The query object stays
    // alive until the column values have been copied into the list.
    const auto busca = [&](const QString &sql, const QString &texto) {
        std::unique_ptr<TQuery> q =
            AbreConsultaSQL(sql, Variant(PadraoBusca(texto, true, QStringLiteral("pardes"))));
        return ValoresColuna(*q, QStringLiteral("parcod"));
    };
    // 'Loja Norte' keeps its case: the two northern parties stay out.
    EXPECT_EQ(busca(porNome, QString()), (QStringList{"5005", "5004", "5007", "5001", "5003"}));
    // Only one party matches because the underscore is escaped; unescaped, it would stand for any
    // single character.
    EXPECT_EQ(busca(porNome, QStringLiteral("ANA_LIMA")), QStringList{"5004"});
    EXPECT_EQ(busca(porNome, QStringLiteral("50%")), QStringList{"5007"});
    EXPECT_EQ(busca(porNome, QStringLiteral("C:\\DADOS")), QStringList{"5007"});
    // A lone backslash is escaped as well, and finds the party that has one in its name.
    EXPECT_EQ(busca(porNome, QStringLiteral("\\")), QStringList{"5007"});
    // No party matches. The point is that the apostrophe reaches the server as data and the
    // statement still runs.
    EXPECT_EQ(busca(porNome, QStringLiteral("O'BRIEN")), QStringList());

    // Searching the code column after it.
    const QString porCodigo =
        ReescreveSQLColuna(porNome, QStringLiteral("parcod"), TDirecaoBusca::Alterna);
    // The pattern is given directly here, and the result now follows the code column instead of
    // the name.
    std::unique_ptr<TQuery> q = AbreConsultaSQL(porCodigo, Variant(QStringLiteral("500%")));
    EXPECT_EQ(ValoresColuna(*q, QStringLiteral("parcod")),
              (QStringList{"5001", "5003", "5004", "5005", "5007"}));
}

TEST(ListagemSQLTest, ParametroURLECodigosDoFiltro)
{
    EXPECT_EQ(MontaParametroURL(QStringLiteral("cliente"), QStringLiteral("12")),
              QStringLiteral("cliente=12&"));
    // An empty value drops the whole pair, name included, so optional filters can simply be joined
    // together.
    EXPECT_EQ(MontaParametroURL(QStringLiteral("cliente"), QString()), QString());
    EXPECT_EQ(MontaParametroURL(QStringLiteral("codigos"), QStringLiteral("1,2,3")),
              QStringLiteral("codigos=1,2,3&"));
    // The characters that would break up the address are encoded, & as %26, = as %3D and the blank
    // as %20, while the commas of a code list stay as they are.
    EXPECT_EQ(MontaParametroURL(QStringLiteral("nome"), QStringLiteral("A&B=C D")),
              QStringLiteral("nome=A%26B%3DC%20D&"));

    TEdit edit;
    TEdit lista;
    // Holds the codes behind a multiple choice. It is used only when the visible field reads
    // "VÁRIOS"; otherwise the field's own text is the code.
    lista.SetText(QStringLiteral("4,5"));
    struct Caso
    {
        const char *texto;
        // Asks for a comma in front of the codes. An empty field still gives an empty result, not
        // a lone comma.
        bool virgula;
        const char *esperado;
    } casos[] = {{"12", false, "12"},
                 {"12", true, ",12"},
                 {"", true, ""},
                 {"VÁRIOS", false, "4,5"},
                 {"VÁRIOS", true, ",4,5"}};
    for (const Caso &c : casos) {
        edit.SetText(QString::fromUtf8(c.texto));
        EXPECT_EQ(RetornaCodigosFiltro(&edit, &lista, c.virgula), QString::fromUtf8(c.esperado))
            << c.texto;
    }
    // "VÁRIOS" with an empty list also yields nothing, so the word itself never ends up among the
    // codes.
    edit.SetText(QStringLiteral("VÁRIOS"));
    lista.SetText(QString());
    EXPECT_EQ(RetornaCodigosFiltro(&edit, &lista, true), QString());
}

} // namespace
