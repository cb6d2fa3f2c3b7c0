// The price functions of the orders (price book, price row, promotions, substitution tax) on the
// sales fixture, called as the order screens call them.
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/TestDatabase.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using F = TFixtureVendas;

class PrecoVendasTest : public ::testing::Test
{
protected:
    static TDatabase &Db()
    {
        static TDatabase db;
        TestDatabase::Conecta(db);
        return db;
    }

    void SetUp() override
    {
        Db().StartTransaction();
        fixture_.Monta();
    }

    void TearDown() override
    {
        if (Db().InTransaction())
            Db().Rollback();
    }

    void Executa(const QString &sql, const Variant &valores = Variant())
    {
        Db().Execute(sql, valores);
    }

    // Every row of a statement, each column as text (NULL as "<null>").
    static QList<QStringList> Linhas(const QString &sql, const Variant &valores = Variant())
    {
        TQuery q(&Db());
        q.SQL().SetText(sql);
        if (!valores.IsEmpty())
            q.Params().SetValues(valores);
        q.Open();
        QList<QStringList> linhas;
        for (; !q.Eof(); q.Next()) {
            QStringList linha;
            for (int i = 0; i < q.FieldCount(); ++i)
                linha << (q.Fields(i).IsNull() ? QStringLiteral("<null>") : q.Fields(i).AsString());
            linhas << linha;
        }
        return linhas;
    }

    static QString Valor(const QString &sql, const Variant &valores = Variant())
    {
        const QList<QStringList> l = Linhas(sql, valores);
        return l.isEmpty() ? QStringLiteral("<sem linha>") : l.first().first();
    }

    // fprvltab, fprvlven, fprpromcod, fprpercdesc of one packaging, as text.
    static QString Preco(int plano, int embalagem, int livro = F::Livro, int cliente = F::Cliente,
                         int rca = F::Vendedor)
    {
        const QList<QStringList> l = Linhas(
            QStringLiteral("select fprvltab::text || ' ' || fprvlven::text || ' ' || "
                           "fprpromcod || ' ' || fprpercdesc from f_preco(:0, :1, :2, :3, :4, "
                           "null, null) where fprembcod = :5"),
            VarArrayOf({livro, rca, cliente, plano, F::TipoCobranca, embalagem}));
        return l.isEmpty() ? QStringLiteral("<sem linha>") : l.first().first();
    }

    TFixtureVendas fixture_{Db()};
};

// ------------------------------------------------------------------ price book

TEST_F(PrecoVendasTest, ClientBookFollowsCompanyClientAndLocalityPrecedence)
{
    // Books: 5 of company 1, 6 of company 2, 7 of no company.
    Executa("insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (5, 'CLIENTE EMP1', 'SP', "
            "1), (6, 'EMP2', 'SP', 2), (7, 'SEM EMPRESA', 'SP', null)");
    Executa("insert into loc (loccod, locdes, loclpcod, locmuncod, locpraccod, locrotacod) "
            "values (2, 'LOC EMP2', 6, :0, 1, 1)",
            F::MunicipioSP);
    Executa("insert into par (parcod, pardes) values (21, 'C21'), (22, 'C22'), (23, 'C23'), "
            "(24, 'C24')");
    // 20: own book 1 and a company book 5 in company 1; 21: book of company 2, locality book
    // 1; 22: no book, locality 1; 23: no book, locality of company 2's book; 24: book without
    // company and a company book in company 2.
    Executa("insert into cli (cliparcod, clilpcod, cliloccod) values (21, 6, 1), (22, null, 1), "
            "(23, null, 2), (24, 7, 1)");
    Executa("insert into clilp (clilpcliparcod, clilpempparcod, clilplpcod) values (20, 1, 5), "
            "(24, 2, 6)");

    struct Caso
    {
        const char *nome;
        QString sql;
        int esperado;
    };
    const Caso casos[] = {
        {"company book", "select f_livro_do_cliente(20, 1)", 5},
        {"books of company 1 only: none in company 2", "select f_livro_do_cliente(20, 2)", 0},
        {"own book of another company ignored", "select f_livro_do_cliente(21, 1)", 1},
        {"own book of that company", "select f_livro_do_cliente(21, 2)", 6},
        {"locality", "select f_livro_do_cliente(22, 1)", 1},
        {"locality book of another company: none", "select f_livro_do_cliente(23, 1)", 0},
        {"book without company serves all", "select f_livro_do_cliente(24, 1)", 7},
        {"company book in the other company", "select f_livro_do_cliente(24, 2)", 6},
        {"unknown client", "select f_livro_do_cliente(999, 1)", 0},
        {"NULL client", "select f_livro_do_cliente(null, 1)", 0},
        {"one argument: own book", "select f_livro_do_cliente(21)", 6},
        {"one argument: locality", "select f_livro_do_cliente(23)", 6},
        {"one argument: none", "select f_livro_do_cliente(999)", 0},
        {"representative without book: client's", "select f_retorna_livro(10, 21)", 6},
        {"unknown representative: client's", "select f_retorna_livro(999, 22)", 1},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Valor(c.sql).toInt(), c.esperado) << c.nome;

    Executa("update rca set rcalpcod = 7 where rcaparcod = 10");
    EXPECT_EQ(Valor("select f_retorna_livro(10, 21)").toInt(), 7);
}

// ------------------------------------------------------------------ price row

TEST_F(PrecoVendasTest, ColumnPricesEqualTheSimulation)
{
    // A principal plan of column 3 with a later code, and a derived plan of column 3 with its
    // own factor: both price with the first principal plan's factor.
    Executa("insert into plpg (plpgcod, plpgdes, plpgcol, plpgtipo, plpgpercfin) values "
            "(7, 'OUTRO 30', 3, 'P', 1.5), (8, 'DERIVADO', 3, 'D', 1.2), (9, 'SEM FATOR', 5, "
            "'P', 0)");
    // The simulation: round(B × mult × (1 + dif/100), 4) × the column's factor, B = 20.
    struct Caso
    {
        int plano, embalagem;
        const char *esperado; // fprvltab
    };
    const Caso casos[] = {
        {F::PlanoColuna1, 1001, "20.0000"},
        {F::PlanoColuna1, 1002, "117.6000"},
        {F::PlanoColuna1, 1003, "228.0000"},
        {F::PlanoColuna3, 1001, "20.7000"},
        {F::PlanoColuna3, 1002, "121.7160"},
        {F::PlanoColuna3, 1003, "235.9800"},
        {7, 1003, "235.9800"},
        {8, 1003, "235.9800"},
        {9, 1003, "228.0000"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Preco(c.plano, c.embalagem).section(' ', 0, 0), QString::fromLatin1(c.esperado))
            << c.plano << " " << c.embalagem;

    // The simulation's own example: base 10, 12 units at −5 %, factor 1.0350 → 117,99.
    Executa("update preco set precovlvendaatual = 10 where precoprocod = 100");
    EXPECT_EQ(Valor("select round(fprvltab, 2)::text from f_preco(1, 10, 20, 2, 1, null, null) "
                    "where fprembcod = 1003"),
              QStringLiteral("117.99"));

    // A packaging not sold has no row; an unpriced product neither.
    EXPECT_EQ(Preco(F::PlanoColuna1, 1012), QStringLiteral("<sem linha>"));
    Executa("delete from preco where precoprocod = 102");
    EXPECT_EQ(Valor("select string_agg(fprembcod::text, ',' order by fprembcod) from "
                    "f_preco(1, 10, 20, 1, 1, null, null)"),
              QStringLiteral("1001,1002,1003,1011"));
}

TEST_F(PrecoVendasTest, BadInputGivesNoRowAndNeverAnotherBooksPrice)
{
    Executa("insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (2, 'OUTRO', 'SP', 1)");
    Executa("insert into preco (precolpcod, precoprocod, precovlvendaatual) values (2, 100, 99)");
    const char *semLinha[] = {
        "select count(*) from f_preco(null, 10, 20, 1, 1, null, null)",
        "select count(*) from f_preco(99, 10, 20, 1, 1, null, null)",
        "select count(*) from f_preco(1, 10, 20, 99, 1, null, null)",
        "select count(*) from f_preco(1, 10, 20, 1, 1, '999999', null)",
        "select count(*) from f_preco(1, 10, 20, 1, 1, null, null) where fprprocod = 999",
    };
    for (const char *sql : semLinha)
        EXPECT_EQ(Valor(sql), QStringLiteral("0")) << sql;
    EXPECT_EQ(Preco(F::PlanoColuna1, 1001).section(' ', 0, 0), QStringLiteral("20.0000"));
    EXPECT_EQ(Preco(F::PlanoColuna1, 1001, 2).section(' ', 0, 0), QStringLiteral("99.0000"));
    // Without a plan (the price lists) the book's own figure, unknown parties change nothing.
    EXPECT_EQ(Valor("select fprvltab::text from f_preco(1, null, null, null, null, '%', 200) "
                    "where fprembcod = 1002"),
              QStringLiteral("117.6000"));
}

TEST_F(PrecoVendasTest, PermittedDiscount)
{
    // Book 5 %, representative's category 4 %, client 12 % not used.
    struct Caso
    {
        const char *nome;
        const char *preparo;
        const char *esperado;
    };
    const Caso casos[] = {
        {"book's", "", "5"},
        {"category larger", "update cr set crdesc = 9", "9"},
        {"client's own not used", "update cli set cli_pv_desc = 12", "5"},
        {"client's own used", "update cli set cli_pv_desc = 12, cli_usa_juros_desc = 'S'", "12"},
        {"special condition wins even when smaller",
         "update cli set cli_pv_desc = 12, cli_usa_juros_desc = 'S'; "
         "insert into clipp (clippcliparcod, clippppcod, clippdesc) values (20, 1, 2)",
         "2"},
        {"special condition of another plan ignored",
         "insert into clipp (clippcliparcod, clippppcod, clippdesc) values (20, 2, 2)", "5"},
    };
    for (const Caso &c : casos) {
        Executa("savepoint caso");
        for (const QString &sql : QString::fromUtf8(c.preparo).split(QLatin1Char(';')))
            if (!sql.trimmed().isEmpty())
                Executa(sql);
        EXPECT_EQ(Preco(F::PlanoColuna1, 1001).section(' ', 3, 3), QString::fromLatin1(c.esperado))
            << c.nome;
        Executa("rollback to savepoint caso");
    }
    EXPECT_EQ(Valor("select fprpercdesctab || ' ' || fprpercaumtab from f_preco(1, 10, 20, 1, "
                    "1, null, null) where fprembcod = 1001"),
              QStringLiteral("5 2"));
}

TEST_F(PrecoVendasTest, Promotions)
{
    // fprvltab of packaging 1001 at plan column 1: 20.0000; packaging 1002: 117.6000.
    const QString geral =
        QStringLiteral("insert into promocao (promcod, promdes, promsta, promdtini, promdtfim, "
                       "promtipo, promtipovalor, promvalor, promplpgcod) values ");
    struct Caso
    {
        const char *nome;
        QString preparo;
        const char *esperado1001; // fprvlven fprpromcod
        const char *esperado1002;
    };
    const Caso casos[] = {
        {"general percentage",
         geral + "(1, 'DEZ', 'A', current_date, current_date, 'G', 'P', 10, null)", "18.0000 1",
         "105.8400 1"},
        {"fixed price of one packaging",
         geral + "(2, 'FIXO', 'A', current_date - 5, current_date + 5, 'P', 'F', 0, null); "
                 "insert into promocaoi (promipromcod, promiprocod, promiuvecod, promivalor) "
                 "values (2, 100, 1001, 15.5)",
         "15.5 2", "117.6000 0"},
        {"expired",
         geral + "(3, 'VELHA', 'A', current_date - 9, current_date - 1, 'G', 'P', "
                 "10, null)",
         "20.0000 0", "117.6000 0"},
        {"inactive",
         geral + "(4, 'INATIVA', 'I', current_date, current_date, 'G', 'P', 10, "
                 "null)",
         "20.0000 0", "117.6000 0"},
        {"other plan",
         geral + "(5, 'PLANO 2', 'A', current_date, current_date, 'G', 'P', 10, "
                 "2)",
         "20.0000 0", "117.6000 0"},
        {"this plan",
         geral + "(6, 'PLANO 1', 'A', current_date, current_date, 'G', 'P', 10, "
                 "1)",
         "18.0000 6", "105.8400 6"},
        {"product beats general, general beats nothing",
         geral + "(7, 'GERAL', 'A', current_date - 1, current_date, 'G', 'P', 50, null), "
                 "(8, 'PRODUTO', 'A', current_date - 9, current_date, 'P', 'P', 0, null); "
                 "insert into promocaoi (promipromcod, promiprocod, promiuvecod, promivalor) "
                 "values (8, 100, 0, 25)",
         "15.0000 8", "88.2000 8"},
        {"newest of two generals",
         geral + "(9, 'ANTIGA', 'A', current_date - 9, current_date, 'G', 'P', 50, null), "
                 "(10, 'NOVA', 'A', current_date - 1, current_date, 'G', 'P', 20, null)",
         "16.0000 10", "94.0800 10"},
        {"restricted to another client",
         geral + "(11, 'OUTRO CLIENTE', 'A', current_date, current_date, 'G', 'P', 10, null); "
                 "update promocao set promcliparcod = 21 where promcod = 11",
         "20.0000 0", "117.6000 0"},
    };
    for (const Caso &c : casos) {
        Executa("savepoint caso");
        for (const QString &sql : c.preparo.split(QLatin1Char(';')))
            Executa(sql);
        for (const auto &[embalagem, esperado] :
             {std::pair{1001, c.esperado1001}, std::pair{1002, c.esperado1002}})
            EXPECT_EQ(Preco(F::PlanoColuna1, embalagem).section(' ', 1, 2),
                      QString::fromLatin1(esperado))
                << c.nome << " " << embalagem;
        // The left-join function names the same promotion for the product.
        QString esperado = QStringLiteral("<sem linha>");
        for (int embalagem : {1001, 1002})
            if (Preco(F::PlanoColuna1, embalagem).section(' ', 2, 2) != QLatin1String("0"))
                esperado = Preco(F::PlanoColuna1, embalagem).section(' ', 2, 2);
        EXPECT_EQ(Valor("select popcod::text from f_retorna_left_join_promocao('TL', 1, 20, 10, "
                        "1) as (popprocod integer, popcod integer, popprioridade integer, "
                        "valor_promo numeric, popdescricao varchar(254), pop_tipo integer) where "
                        "popprocod = 100"),
                  esperado)
            << c.nome;
        Executa("rollback to savepoint caso");
    }
}

TEST_F(PrecoVendasTest, SearchTextAndRowCap)
{
    struct Caso
    {
        QString texto; // NULL when null
        const char *esperado;
    };
    const Caso casos[] = {
        {QString(), "1001,1002,1003,1011,1021"},
        {QStringLiteral(""), "1001,1002,1003,1011,1021"},
        {QStringLiteral("%"), "1001,1002,1003,1011,1021"},
        {QStringLiteral("ARROZ%"), "1001,1002,1003"},
        {QStringLiteral("%feijao%"), "1011"},
        {QStringLiteral("10%"), "1001,1002,1003,1011,1021"},
        {QStringLiteral("%0024"), "1001,1002,1003"},
        {QStringLiteral("100"), "1001,1002,1003"},
        {QStringLiteral("ols9"), "1021"},
        {QStringLiteral("7891000100024"), "1001,1002,1003"},
        {QStringLiteral("feijão carioca 1kg"), "1011"},
        {QStringLiteral("ARROZ"), "<null>"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Valor("select string_agg(fprembcod::text, ',' order by fprembcod) from "
                        "f_preco(1, 10, 20, 1, 1, :0, null)",
                        c.texto.isNull() ? Variant::Null() : Variant(c.texto)),
                  QString::fromLatin1(c.esperado))
            << c.texto.toStdString();

    for (const auto &[limite, esperado] :
         {std::pair{Variant(2), "2"}, std::pair{Variant(1), "5"}, std::pair{Variant::Null(), "5"},
          std::pair{Variant(200), "5"}})
        EXPECT_EQ(Valor("select count(*) from f_preco(1, 10, 20, 1, 1, '%', :0)", limite),
                  QString::fromLatin1(esperado));
}

TEST_F(PrecoVendasTest, IndicesAndExplanation)
{
    // Packaging 1001 at plan 1: 20.00; ST of 20: base 28.00, 5.04 − 3.60 = 1.44 → 0.072.
    EXPECT_EQ(Valor("select fprindicest::numeric(10,4)::text || ' ' || "
                    "fprindiceipi::numeric(10,4)::text from f_preco(1, 10, 20, 1, 1, null, null) "
                    "where fprembcod = 1001"),
              QStringLiteral("0.0720 0.0000"));
    EXPECT_EQ(Valor("select fprindicest::numeric(10,4)::text || ' ' || "
                    "fprindiceipi::numeric(10,4)::text from f_preco(1, 10, 20, 1, 1, null, null) "
                    "where fprembcod = 1021"),
              QStringLiteral("0.0000 0.1000"));
    const QString mens = Valor("select fprmens from f_preco(1, 10, 20, 2, 1, '100', null) "
                               "where fprembcod = 1003");
    EXPECT_TRUE(mens.startsWith(
        QStringLiteral("Livro 1 - LIVRO EMPRESA UM obtido através do Cliente 20 - CLIENTE UM")))
        << mens.toStdString();
    EXPECT_TRUE(mens.contains(QStringLiteral("Coluna 3 obtida através do Plano 2 - 30 DIAS")));
    EXPECT_TRUE(mens.endsWith(QStringLiteral("Preço Final: 235,98"))) << mens.toStdString();
    Executa("update rca set rcalpcod = 1 where rcaparcod = 10");
    EXPECT_TRUE(Valor("select fprmens from f_preco(1, 10, 20, 1, 1, null, null) limit 1")
                    .startsWith(QStringLiteral("Livro especial 1 - LIVRO EMPRESA UM obtido através "
                                               "do RCA 10 - VENDEDOR UM")));
}

// ------------------------------------------------------------------ substitution tax

TEST_F(PrecoVendasTest, SubstitutionTax)
{
    Executa("insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (3, 'RIO', 'RJ', 1)");
    struct Caso
    {
        const char *nome;
        const char *preparo;
        int livro, produto;
        const char *valor;
        const char *esperado; // base st percentage
    };
    const Caso casos[] = {
        {"ST", "", 1, 100, "100", "140.00 7.20 7.2000"},
        {"no group", "", 1, 101, "100", "0 0 0"},
        {"group without ST rate", "", 1, 102, "100", "0 0 0"},
        {"no rule for the book's state", "", 3, 100, "100", "0 0 0"},
        {"zero value", "", 1, 100, "0", "0 0 0"},
        {"reductions", "update gt set gtstpercredbc = 10, gtpercredbc = 20 where gtcod = 1", 1, 100,
         "100", "126.00 8.28 8.2800"},
        {"own ICMS above the ST: never below 0", "update gt set gtaliqicms = 30 where gtcod = 1", 1,
         100, "100", "140.00 0.00 0.0000"},
        {"half cent to even (down)", "", 1, 100, "0.625", "0.88 0.04 7.2000"},
        {"half cent to even (up)", "", 1, 100, "1.875", "2.62 0.14 7.2000"},
        {"product rule before NCM rule",
         "insert into tribpro (tribproprocod, tribproregtribcod, tribprouforig, tribproufdest, "
         "tribprogtcod) values (100, 1, 'SP', 'SP', 2)",
         1, 100, "100", "0 0 0"},
    };
    for (const Caso &c : casos) {
        Executa("savepoint caso");
        if (*c.preparo)
            Executa(QString::fromUtf8(c.preparo));
        const QString sql = QStringLiteral("select frrstvlbcst || ' ' || frrstvlst || ' ' || "
                                           "frrstpercst from f_retornar_st(1, %1, %2, %3, 1)")
                                .arg(c.livro)
                                .arg(c.produto)
                                .arg(QString::fromLatin1(c.valor));
        EXPECT_EQ(Valor(sql), QString::fromLatin1(c.esperado)) << c.nome;
        // The four-argument form is the five-argument one with quantity 1.
        EXPECT_EQ(Valor(QString(sql).replace(QStringLiteral(", 1)"), QStringLiteral(")"))),
                  QString::fromLatin1(c.esperado))
            << c.nome;
        Executa("rollback to savepoint caso");
    }
    // The second and third columns, as the pricing screen reads them.
    EXPECT_EQ(Linhas("select frrstvlst::text, frrstpercst::text from f_retornar_st(1, 1, 100, "
                     "20.0000, 1.0000)")
                  .first(),
              (QStringList{QStringLiteral("1.44"), QStringLiteral("7.2000")}));
}

// ------------------------------------------------------------------ the callers' statements

TEST_F(PrecoVendasTest, OrderStatementsRunOnTheFixture)
{
    const int livro =
        Valor("select f_livro_do_cliente(:0, :1)", VarArrayOf({F::Cliente, F::Empresa})).toInt();
    ASSERT_EQ(livro, F::Livro);

    // Repricing of the order items: the price row, then the line's ST.
    const QList<QStringList> repreco = Linhas(
        "select round(fprvltab,2),              fprpercdesctab,                 "
        "round(fprvlven,2),              fprpercdesc,                    fprpercaumtab,         "
        "         fprpromcod,                     fprmens,                        fprindicest, "
        "                   fprindiceipi             from f_preco(:0,:1,:2,:3,:4,:5,null)    "
        "where fprprocod     = :6              and fprembcod = :7        ",
        VarArrayOf({livro, F::Vendedor, F::Cliente, F::PlanoColuna3, F::TipoCobranca,
                    QStringLiteral("100"), 100, 1002}));
    ASSERT_EQ(repreco.size(), 1);
    EXPECT_EQ(repreco[0].size(), 9);
    EXPECT_DOUBLE_EQ(QString(repreco[0][0]).replace(',', '.').toDouble(), 121.72);
    EXPECT_EQ(Valor("select frrstvlst::text from f_retornar_st(1,1,100,243.4400,2.0000)"),
              QStringLiteral("17.53"));

    // The item line's price row: 22 columns.
    const QString linhaItem = QStringLiteral(
        "select round(fprvltab,2), fprpercdesctab, round(fprvlven,2), fprpercdesc, fprpercaumtab, "
        "fprpromcod, fprmens, "
        "round(cast(coalesce((estqtde-coalesce(estqtdebloq,0)-coalesce(estqtderes,0)-"
        "coalesce(estqtdediverg,0)-coalesce(estqtdepend,0)),0)/uvemult as numeric),3) as "
        "estqtdedisp, uvedivunit, uvemult, estcustocompra, estcustoreal, "
        "case when gtcod > 0 THEN 'S' else 'N' end as temTribEst, "
        "case when estcstpiscofinscod is not null THEN 'S' else 'N' end as temTribFed, "
        "case when proncm IS NULL THEN 'N' else 'S' end as temNcm, estqtdecont, fprindicest, "
        "fprindiceipi, proref, prodes, marcasdes, "
        "coalesce(uvealtura,0)*coalesce(uvelargura,0)*coalesce(uveprofundidade,0) as "
        "prometrocubico "
        "from f_preco(:0,:1,:2,:3,:4,:5,null) "
        "join cli on cliparcod = 20 "
        "join pro on fprprocod=procod "
        "join est on fprprocod=estprocod and estempparcod=1 "
        "join emp on estempparcod=empparcod "
        "join uve on fprprocod = uveprocod and uvedispven = 'S' and uvecod = fprembcod "
        "join marcas on marcascod = promarcascod "
        "left join tribpro on empregtribcod=tribproregtribcod "
        "and tribprouforig=(select munufsigla from par join mun on parmuncod=muncod where "
        "parcod=estempparcod) "
        "and tribproufdest=(select lpuf from lp where lpcod=:6) and tribproprocod=procod "
        "left join trib on empregtribcod=tribregtribcod "
        "and tribuforig=(select munufsigla from par join mun on parmuncod=muncod where "
        "parcod=estempparcod) "
        "and tribufdest=(select lpuf from lp where lpcod=:7) and tribncm=proncm "
        "left join gt on gtcod=coalesce(tribprogtcod,tribgtcod) "
        "where fprprocod  = :8 and       fprembcod  = :9");
    struct Caso
    {
        int produto, embalagem;
        const char *tributacao; // temTribEst temTribFed temNcm
    };
    for (const Caso &c :
         {Caso{100, 1003, "S S S"}, Caso{101, 1011, "N S S"}, Caso{102, 1021, "S S S"}}) {
        const QList<QStringList> l =
            Linhas(linhaItem,
                   VarArrayOf({livro, F::Vendedor, F::Cliente, F::PlanoColuna1, F::TipoCobranca,
                               QString::number(c.produto), livro, livro, c.produto, c.embalagem}));
        ASSERT_EQ(l.size(), 1) << c.produto;
        ASSERT_EQ(l[0].size(), 22);
        EXPECT_EQ(l[0].mid(12, 3).join(' '), QString::fromLatin1(c.tributacao)) << c.produto;
    }

    // The item line's quantity discounts of the product and packaging (order company 1, the
    // client's locality 1, plan 1, its square 1, the book, average term 0).
    const QList<QStringList> faixas = Linhas(
        "select dqcod,dqiqtde,dqiqtate,dqitaxa,dqivl from descqtde join descqtdei on dqcod = "
        "dqidqcod where dqprocod = :0 and dquvecod = :1 and dqsta = 'A' and cast(now() as date) "
        "between dqdtini and dqdtfim and (coalesce(dqempparcod,0) = 0 or dqempparcod = :2) and "
        "(coalesce(dqloccod,0) = 0 or dqloccod = :3) and (coalesce(dqplpgcod,0) = 0 or dqplpgcod "
        "= :4) and (coalesce(dqpraccod,0) = 0 or dqpraccod = :5) and (coalesce(dqlpcod,0) = 0 or "
        "dqlpcod = :6) and (coalesce(dqatepzmedio,0) = 0 or dqatepzmedio >= :7) order by "
        "dqiqtde,dqiqtate",
        VarArrayOf({100, 1001, F::Empresa, F::Localidade, F::PlanoColuna1, 1, livro, 0}));
    ASSERT_EQ(faixas.size(), 1);
    EXPECT_EQ(faixas[0].mid(0, 3).join(' '), QStringLiteral("1 10 20"));

    // The order's product search: f_preco in a lateral per product and packaging.
    const QString busca = QStringLiteral(
        "select  p.procod, cast(p.prodes as varchar(100)) as prodes, u.uvedes, u.uveun, "
        "u.uvecod, p.proembmaster,p.proref,u.uvecodbar,\n"
        "        trunc((e.estqtde-e.estqtderes-e.estqtdebloq-e.estqtdepend-e.estqtdediverg)/"
        "u.uvemult) as estdisp,e.estqtdecont,\n"
        "        round(preco.fprvlven,2) as vlven, round(preco.fprvlven,2)/cast(u.uvedivunit as "
        "numeric) as vlvenunit,\n"
        "        preco.fprpercdesc as percdesc, preco.fprpromcod as promocao,\n"
        "        campanha.brindeibrindecod as campanha,\n"
        "        0 as brinde \n"
        "from pro p\n"
        "join est e on p.procod = e.estprocod and e.estempparcod=1\n"
        "             and coalesce(e.estdispven,'S') <> 'N'\n"
        "             and coalesce(e.estforalinha,'N') <> 'S'\n"
        "join uve u on p.procod = u.uveprocod and u.uvedispven='S'\n"
        "\n"
        "left join lateral (\n"
        "     select fprprocod, fprembcod, fprvltab, fprpercdesctab,\n"
        "            fprpercaumtab, fprvlven, fprpercdesc, fprpromcod, fprmens\n"
        "     from f_preco(\n"
        "1\n,10\n,20\n,2\n,1\n"
        "     ,:0\n"
        "     ,1\n"
        "     ) fp\n"
        "     where fp.fprprocod = p.procod\n"
        "       and fp.fprembcod = u.uvecod\n"
        "     limit 1\n"
        ") as preco on true\n"
        "left join lateral (\n"
        "     select bi.brindeibrindecod\n"
        "     from brinde b2\n"
        "     join brindei bi on b2.brindecod = bi.brindeibrindecod\n"
        "     where now() between b2.brindedtini and b2.brindedtfim\n"
        "       and bi.brindeiprocod = p.procod\n"
        "     limit 1\n"
        ") campanha on true\n"
        "where 1 = 1\n"
        " and cast(p.prodes as varchar(30)) like :1 \n"
        "\n"
        "and trunc((e.estqtde-e.estqtderes-e.estqtdebloq-e.estqtdepend-e.estqtdediverg)/"
        "u.uvemult) > 0\n"
        "\n"
        "order by p.prodes , u.uvemult\n"
        "limit 100 ");
    Executa("insert into brinde (brindecod, brindedes, brindedtini, brindedtfim) values (1, "
            "'CAMPANHA', now() - interval '1 day', now() + interval '1 day')");
    Executa("insert into brindei (brindeibrindecod, brindeiprocod) values (1, 101)");
    const QList<QStringList> lista =
        Linhas(busca, VarArrayOf({QStringLiteral("%"), QStringLiteral("%")}));
    QStringList resumo;
    for (const QStringList &l : lista)
        resumo << l[4] + QLatin1Char('=') +
                      QString::number(QString(l[10]).replace(',', '.').toDouble(), 'f', 2) +
                      QLatin1Char('/') + l[14];
    EXPECT_EQ(resumo.join(' '), QStringLiteral("1001=20.70/<null> 1002=121.72/<null> "
                                               "1003=235.98/<null> 1011=8.80/1 1021=8.18/<null>"));
    // The lateral is the function's own statement: the planner inlines it.
    QString plano;
    for (const QStringList &l : Linhas(QStringLiteral("explain ") + busca,
                                       VarArrayOf({QStringLiteral("%"), QStringLiteral("%")})))
        plano += l.join(' ') + QLatin1Char('\n');
    EXPECT_FALSE(plano.contains(QStringLiteral("Function Scan"))) << plano.toStdString();

    // The counter search: one inner join on f_preco with a cap of 100.
    const QList<QStringList> balcao = Linhas(
        "select procod, uvecod, round(fprvlven,2) as vlven, fprpromcod from pro "
        "     join est on procod = estprocod and estempparcod=1 "
        "     join uve on procod = uveprocod and uvedispven='S' "
        "     join ( select fprprocod, fprembcod, fprvltab, fprpercdesctab, fprpercaumtab, "
        "fprvlven, fprpercdesc, fprpromcod, fprmens from f_preco(1\n,10\n,20\n,1\n,1\n,:0\n,100\n) "
        "     ) as preco on procod = fprprocod and uvecod = fprembcod "
        "where 1 = 1 and cast(prodes as varchar(30)) like :1 order by prodes , uvemult limit 100 ",
        VarArrayOf({QStringLiteral("%ARROZ%"), QStringLiteral("%")}));
    EXPECT_EQ(balcao.size(), 3);
}

} // namespace
