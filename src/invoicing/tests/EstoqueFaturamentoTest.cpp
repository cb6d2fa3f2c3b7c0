/*
 * Calls the PostgreSQL functions that move stock, hand out lots, recompute blocked stock and
 * complete invoice items, then compares the balances, movement records and error texts they leave
 * in the database. A test creates its products, lots or invoices, runs a function through one of
 * the fixture's wrappers or a plain select, and reads the tables back. The expected numbers start
 * from the 1000 units a new product has here. Within a test, later figures build on the balances
 * left by earlier steps, so moving or adding a movement changes the ones after it.
 */
#include "FaturamentoTestSupport.h"

#include "core/validation/Excecoes.h"
#include "platform/rtl/Exceptions.h"

using namespace faturamento_teste;

namespace {

// Keeps the long argument lists in one place, so that a test states just the product, packaging,
// nature, status and quantity it varies.
class EstoqueFaturamentoTest : public FaturamentoTest
{
protected:
    // The stock functions as the screens call them (texts cast, quantities numeric).
    static void Movimento(int procod, int uvecod, double mult, const char *natureza,
                          const char *status, double qtde)
    {
        // The fixed arguments are not filler: MovimentosPorNaturezaEStatus looks for them in the
        // stored record (55, the user, the client, the operation and the three texts), so changing
        // one here means changing that expected string too.
        ExecutaSQL(
            QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as "
                           "text),cast(:5 as numeric),cast(:6 as text),cast(:7 as text),"
                           "cast(:8 as numeric),cast(:9 as text),cast(:10 as text),:11,"
                           ":12,:13,:14,cast(:15 as text))"),
            VarArrayOf({Empresa, procod, uvecod, QStringLiteral("CAIXA"), QStringLiteral("CX"),
                        mult, QString::fromLatin1(natureza), QString::fromLatin1(status), qtde,
                        QStringLiteral("TELA"), QStringLiteral("HISTORICO"), 55, Usuario, Cliente,
                        Venda, QStringLiteral("TIPO")}));
    }

    // The function name is joined into the SQL because a name cannot be a bound parameter; any
    // function passed here must take these same fourteen arguments. The status is fixed at "G".
    static void MovimentoLote(const char *funcao, int procod, int uvecod, double mult, int lote,
                              const char *natureza, double qtde)
    {
        ExecutaSQL(
            QStringLiteral("select ") + QString::fromLatin1(funcao) +
                QStringLiteral("(:0, :1, :2, cast(:3 as text), cast(:4 as text), cast(:5 "
                               "as numeric),:6, cast(:7 as text), cast(:8 as text), "
                               "cast(:9 as numeric),cast(:10 as text), cast(:11 as text), "
                               ":12, :13)"),
            VarArrayOf({Empresa, procod, uvecod, QStringLiteral("CAIXA"), QStringLiteral("CX"),
                        mult, lote, QString::fromLatin1(natureza), QStringLiteral("G"), qtde,
                        QStringLiteral("TELA"), QStringLiteral("HISTORICO"), 55, Usuario}));
    }

    // Runs a statement that should be refused and returns the database's message. A statement that
    // goes through returns "aceito", so the comparison fails showing that word instead of passing
    // unnoticed. Exceptions of other types are not caught and fail the test.
    static QString Recusa(const QString &sql, const Variant &p = Variant())
    {
        try {
            ExecutaSQL(sql, p);
        } catch (const EDatabaseError &e) {
            return e.Message();
        }
        return QStringLiteral("aceito");
    }
};

} // namespace

// A movement by nature and status moves the managerial stock ("G"), the accounting stock ("C")
// or both, in base units, and records itself with the balance before.
TEST_F(EstoqueFaturamentoTest, MovimentosPorNaturezaEStatus)
{
    // One movement and what it must leave. The quantity is in packages of 12, the two balances are
    // in base units.
    struct Caso
    {
        const char *natureza;
        const char *status;
        double qtde;
        double gerencial;
        double contabil;
        const char *registro; // nature, stock moved, balance before
    };
    // From 1000, an exit of 2 packages takes 2 x 12 = 24 and leaves 976 in the managerial stock
    // alone, while "GC" with 3 takes 36 from both. The last two cases fix the tolerance of the
    // input: lower case and surrounding blanks are accepted and stored normalised, and an empty
    // status counts as "G".
    for (const Caso &c :
         {Caso{"S", "G", 2, 976, 1000, "S:G:1000"}, Caso{"E", "C", 1, 1000, 1012, "E:C:1000"},
          Caso{"S", "GC", 3, 964, 964, "S:GC:1000"}, Caso{"e", " gc ", 1, 1012, 1012, "E:GC:1000"},
          Caso{"S", "", 1, 988, 1000, "S:G:1000"}}) {
        SCOPED_TRACE(std::string(c.natureza) + " " + c.status);
        // Starts each case afresh, at 1000 units and with no movements. Without it the balances
        // would run on from the previous case, and the query on estmv, which has no filter, would
        // meet more than one row.
        SetUp();
        const auto emb = Produto(10, {12});
        Movimento(10, emb[0], 12, c.natureza, c.status, c.qtde);
        EXPECT_EQ(Estoque(10), c.gerencial);
        EXPECT_EQ(Estoque(10, "estqtdecont"), c.contabil);
        EXPECT_EQ(
            Texto(QStringLiteral(
                      "select concat_ws(':', estmvnatcod, estmvesp, estmvestqtde) || '|' || "
                      "concat_ws(':', estmvuvecod = :0, estmvuvedes, estmvuveun, estmvuvemult, "
                      "estmvqtde, estmvdoccod, estmvcadusuparcod, estmvparcod, estmvopnfcod, "
                      "estmvrotina, estmvhistorico, estmvtipo) from estmv"),
                  emb[0]),
            QString::fromLatin1(c.registro) +
                QStringLiteral("|t:CAIXA:CX:12:%1:55:7003:7002:7101:TELA:HISTORICO:TIPO")
                    .arg(c.qtde));
    }
    // The thirteen-argument form; refusals of a wrong nature or status and of a product
    // without a stock row in the company.
    ExecutaSQL(QStringLiteral("select f_insert_estmv(:0, 10, null, 'UN', 'UN', 1, 'E', 'G', 5, "
                              "'TELA', 'AJUSTE', 0, :1)"),
               VarArrayOf({Empresa, Usuario}));
    // The last case left 988 and this entry adds 5 x 1.
    EXPECT_EQ(Estoque(10), 993);
    EXPECT_EQ(Recusa(QStringLiteral("select f_insert_estmv(:0, 10, null, 'UN', 'UN', 1, 'X', 'G', "
                                    "5, 'T', 'H', 0, 7003)"),
                     Empresa),
              QStringLiteral("Natureza de movimento de estoque inválida: \"X\" (use \"E\" ou "
                             "\"S\")."));
    EXPECT_EQ(Recusa(QStringLiteral("select f_insert_estmv(:0, 10, null, 'UN', 'UN', 1, 'E', 'Z', "
                                    "5, 'T', 'H', 0, 7003)"),
                     Empresa),
              QStringLiteral("Status de estoque inválido: \"Z\" (use \"G\", \"C\" ou \"GC\")."));
    EXPECT_EQ(Recusa(QStringLiteral("select f_insert_estmv(:0, 99, null, 'UN', 'UN', 1, 'E', 'G', "
                                    "5, 'T', 'H', 0, 7003)"),
                     Empresa),
              QStringLiteral("O produto 99 não tem estoque cadastrado na empresa 7001."));
    // One record from the last case of the loop and one from the adjustment: the three refused
    // calls left none.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estmv")), 2);
}

// The pending, reprocessing and lot stocks move apart, each with its own record; a lot of
// another product is refused.
TEST_F(EstoqueFaturamentoTest, EstoquesPendenteReprocessoELote)
{
    // Both lots start empty, and lot 2 belongs to product 11, which the refusal at the end depends
    // on.
    const auto emb = Produto(10, {12});
    Produto(11, {1});
    Lote(1, 10, QStringLiteral("L1"), QStringLiteral("2030-01-01"), 0);
    Lote(2, 11, QStringLiteral("L2"), QStringLiteral("2030-01-01"), 0);
    // The pending and the reprocessing function take the same thirteen arguments, so one list
    // serves both calls.
    const QString args = QStringLiteral("(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as "
                                        "numeric),cast(:6 as text),cast(:7 as text),cast(:8 as "
                                        "numeric),cast(:9 as text),cast(:10 as text),:11,:12)");
    for (const char *f : {"f_insert_estpendmv", "f_insert_estreprocessomv"})
        ExecutaSQL(QStringLiteral("select ") + QString::fromLatin1(f) + args,
                   VarArrayOf({Empresa, 10, emb[0], QStringLiteral("CAIXA"), QStringLiteral("CX"),
                               12, QStringLiteral("E"), QStringLiteral("G"), 2,
                               QStringLiteral("TELA"), QStringLiteral("DEVOLUCAO"), 55, Usuario}));
    // Each call enters 2 x 12 = 24 units into its own column; the managerial stock stays at 1000.
    EXPECT_EQ(Estoque(10, "estqtdepend"), 24);
    EXPECT_EQ(Estoque(10, "estqtdereprocesso"), 24);
    EXPECT_EQ(Estoque(10), 1000);
    // Reads as nature E, balance before 0 and quantity 2 for the pending record, then E and 0 for
    // the reprocessing one. The quantity is recorded in packages, although the balance moves in
    // base units.
    EXPECT_EQ(Texto(QStringLiteral("select (select estpendmvnatcod || estpendmvestqtde || "
                                   "estpendmvqtde from estpendmv) || (select "
                                   "estreprocessomvnatcod || estreprocessomvestqtde from "
                                   "estreprocessomv)")),
              QStringLiteral("E02E0"));

    // The lot goes 0 + 36 - 12 = 24, and the pending entry adds 12 to its own column without
    // touching that 24.
    MovimentoLote("f_insert_estlotemv", 10, emb[0], 12, 1, "E", 3);
    MovimentoLote("f_insert_estlotemv", 10, emb[0], 12, 1, "S", 1);
    MovimentoLote("f_insert_estlotependmv", 10, emb[0], 12, 1, "E", 1);
    EXPECT_EQ(EstoqueLote(1), 24);
    EXPECT_EQ(EstoqueLote(1, "estloteqtdepend"), 12);
    // The number beside each nature is the lot's balance before the movement: 0 before the entry,
    // 36 before the exit.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(estlotemvnatcod || estlotemvqtdelote, ',' "
                                   "order by estlotemvcod) from estlotemv")),
              QStringLiteral("E0,S36"));
    // The lot's stock over the companies follows its movements and is written by nothing else:
    // neither a change of it nor a new lot with stock of its own.
    EXPECT_EQ(Numero(QStringLiteral("select ltestoque from lote where lotecod = 1")), 24);
    EXPECT_EQ(Recusa(QStringLiteral("update lote set ltestoque = 30 where lotecod = 1")),
              QStringLiteral("O estoque do lote 1 é a soma do seu estoque nas empresas: muda só "
                             "pelos movimentos de estoque do lote."));
    EXPECT_EQ(Recusa(QStringLiteral("insert into lote (lotecod, loteprocod, lotedes, ltestoque) "
                                    "values (3, 10, 'L3', 5)")),
              QStringLiteral("O estoque do lote 3 é a soma do seu estoque nas empresas: muda só "
                             "pelos movimentos de estoque do lote."));
    EXPECT_EQ(Numero(QStringLiteral("select ltestoque from lote where lotecod = 1")), 24);
    // A lot's first movement creates its stock row in the company.
    ExecutaSQL(QStringLiteral("delete from estlote where estlotelotecod = 2"));
    // With the row just deleted, the movement has nothing to update and must insert it, ending at
    // 4 x 1 = 4.
    MovimentoLote("f_insert_estlotemv", 11, 0, 1, 2, "E", 4);
    EXPECT_EQ(EstoqueLote(2), 4);
    EXPECT_EQ(Recusa(QStringLiteral("select f_insert_estlotemv(:0, 10, null, 'UN', 'UN', 1, 2, "
                                    "'E', 'G', 1, 'T', 'H', 0, 7003)"),
                     Empresa),
              QStringLiteral("O lote 2 não é do produto 10."));
}

// Lots are taken by expiry, then number, never beyond what each has left (its pending part
// excluded); what no lot covers stays without lot.
TEST_F(EstoqueFaturamentoTest, ApontamentoDeLotes)
{
    // Lot 1 has the lowest number but expires last, so an order by number alone would show. Lot 3
    // ties with lot 2 on expiry and has nothing left, so it must never appear.
    Produto(10, {1});
    Lote(1, 10, QStringLiteral("B"), QStringLiteral("2030-06-01"), 8);
    Lote(2, 10, QStringLiteral("A"), QStringLiteral("2030-01-01"), 5);
    Lote(3, 10, QStringLiteral("C"), QStringLiteral("2030-01-01"), 0);
    // Each row reads company, product, lot, description, quantity asked, available and taken. The
    // float8 casts drop the trailing zeros of the numeric columns, and the rows are joined in the
    // order the function returns them.
    const auto apontamento = [](double qtde) {
        return Texto(QStringLiteral("select string_agg(concat_ws(':', faploteempparcod, "
                                    "faploteprocod, faplotecod, faplotedes, "
                                    "faploteqtdeped::float8, faploteqtdedisp::float8, "
                                    "faploteqtdeate::float8), ',') from "
                                    "f_apontar_lote(:0, 10, cast(:1 as numeric(14,4)))"),
                     VarArrayOf({Empresa, qtde}));
    };
    // Lot 2 gives its 5 first, then lot 1 gives the missing 5 of its 8.
    EXPECT_EQ(apontamento(10), QStringLiteral("7001:10:2:A:10:5:5,7001:10:1:B:10:8:5"));
    // The lots hold 5 + 8 = 13, so 7 of the 20 stay uncovered; no row reports them.
    EXPECT_EQ(apontamento(20), QStringLiteral("7001:10:2:A:20:5:5,7001:10:1:B:20:8:8"));
    EXPECT_EQ(apontamento(3), QStringLiteral("7001:10:2:A:3:5:3"));
    ExecutaSQL(QStringLiteral("update estlote set estloteqtdepend = 4 where estlotelotecod = 2"));
    // With 4 pending, lot 2 has 5 - 4 = 1 available, lot 1 gives all 8, and 1 unit stays
    // uncovered.
    EXPECT_EQ(apontamento(10), QStringLiteral("7001:10:2:A:10:1:1,7001:10:1:B:10:8:8"));
    EXPECT_EQ(apontamento(0), QString());
}

// The blocked stock is the goods of the entries awaiting update under an operation that
// blocks them, recomputed per company.
TEST_F(EstoqueFaturamentoTest, EstoqueBloqueado)
{
    const auto emb = Produto(10, {12});
    Produto(11, {1});
    // A leftover value with no invoice behind it, which the recomputation must clear.
    ExecutaSQL(QStringLiteral("update est set estqtdebloq = 7 where estprocod = 11"));
    Operacao(7150, "E", "GC", "opnfbloqest = 'S'");
    Operacao(7151, "E", "GC");
    const int bloqueada = Nota(0, 7150, "NA");
    Item(bloqueada, 1, 10, emb[0], 12, 2);
    const int livre = Nota(0, 7151, "NA");
    Item(livre, 1, 10, emb[0], 12, 5);
    // The result counts the stock rows changed: product 10 goes from 0 to 24 and product 11 from 7
    // to 0. The 5 packages of the second invoice add nothing, as its operation does not block.
    EXPECT_EQ(Inteiro(QStringLiteral("select f_tratar_bloqueada(:0)"), Empresa), 2);
    EXPECT_EQ(Estoque(10, "estqtdebloq"), 24);
    EXPECT_EQ(Estoque(11, "estqtdebloq"), 0);
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'FT' where nfcod = :0"), bloqueada);
    // Once invoiced, the entry no longer awaits update, so product 10 returns to 0; the next call
    // finds nothing to change and returns 0.
    EXPECT_EQ(Inteiro(QStringLiteral("select f_tratar_bloqueada(:0)"), Empresa), 1);
    EXPECT_EQ(Estoque(10, "estqtdebloq"), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select f_tratar_bloqueada(:0)"), Empresa), 0);
}

// A movement holds the product's stock row until its transaction ends: another workstation's
// movement of the same product waits, of another product does not.
TEST_F(EstoqueFaturamentoTest, TravaPorProduto)
{
    const auto emb = Produto(10, {1});
    Produto(11, {1});
    auto estacao = OutraConexao(300);
    // The explicit transaction keeps the row locked after the movement. Without it the statement
    // would commit at once and the other connection would have nothing to wait for.
    dbvux().StartTransaction();
    Movimento(10, emb[0], 1, "S", "G", 1);
    const QString sql = QStringLiteral("select f_insert_estmv(:0, :1, null, 'UN', 'UN', 1, 'S', "
                                       "'G', 1, 'T', 'H', 0, 7003)");
    Valor(*estacao, sql, VarArrayOf({Empresa, 11}));
    try {
        Valor(*estacao, sql, VarArrayOf({Empresa, 10}));
        ADD_FAILURE() << "movimento simultâneo do mesmo produto";
    } catch (const EDatabaseError &e) {
        // 55P03 is PostgreSQL's lock_not_available. Checking the code tells a wait that was given
        // up from a refusal by the function itself.
        EXPECT_EQ(e.SqlState(), QStringLiteral("55P03"));
    }
    dbvux().Commit();
    Valor(*estacao, sql, VarArrayOf({Empresa, 10}));
    // One unit from each connection; the attempt that failed on the lock took nothing.
    EXPECT_EQ(Estoque(10), 998);
    EXPECT_EQ(Estoque(11), 999);
}

// An invoice written in the older vocabulary (rates, bases and the tax group's copies, no
// values of its own) is completed: every value the NF-e statement reads is there, the values
// derived in cents, its nfe row made and its title marked with it.
TEST_F(EstoqueFaturamentoTest, ItensCompletadosParaANFe)
{
    const auto emb = Produto(10, {12});
    ExecutaSQL(QStringLiteral("update uve_base set uveun = 'CX', uvedes = 'CAIXA 12' where uvecod "
                              "= :0"),
               emb[0]);
    ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, "
                              "nfsta) values (:0, :1, 101, '1', :2, 'FT')"),
               VarArrayOf({Empresa, Cliente, Venda}));
    const int nf = Inteiro(QStringLiteral("select nfcod from nf"));
    // The items point to the invoice by company, partner, number and series, without its nfcod.
    // The first has taxes by percentage, the second has PIS and COFINS charged per unit.
    ExecutaSQL(QStringLiteral(
                   "insert into nfi (nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, "
                   "nfipprocod, nfipuvessegcod, nfiqtde, nfipuvemult, nfivt, nfivv, nfivbcicms, "
                   "nfialiqicms, nfigtcst, nfigtcfopcod, nfipis, nfipis_cst, nfipis_percred, "
                   "nficofins, nficofins_cst, nfipercipi, nfivipi, nfigtpauta, nfigtpautaret, "
                   "nfigtaliqicmsret, nfivret, nfivbcicmsret) values (:0, :1, 101, '1', 10, :2, "
                   "3, 12, 100.00, 35.00, 41.67, 12, '020', 5102, 1.65, '01', 10, 7.6, '01', 5, "
                   "5.00, 3.5, 0, 17, 11.80, 140), (:0, :1, 101, '1', 10, :2, 2, 12, 20.00, 10, "
                   "0, 0, '040', 5102, 0.65, '03', 0, 3, '03', 0, 0, 0, 0, 0, 0, 0)"),
               VarArrayOf({Empresa, Cliente, emb[0]}));
    ExecutaSQL(QStringLiteral("update nfi set nfipis_aliqvalor = 0.10, nficofins_aliqvalor = 0.25 "
                              "where nfiseq = 2"));
    // Same document number in two series: only the title of series 1 belongs to the invoice, so
    // the other must stay unmarked.
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprparcod, cprdocnum, "
                              "cprdocserie) values (:0, 1, :1, 101, '1'), (:0, 2, :1, 101, "
                              "'2')"),
               VarArrayOf({Empresa, Cliente}));
    EXPECT_EQ(Inteiro(QStringLiteral("select f_atualizar_nfidet(:0)"), nf), 2);
    // The item columns the NF-e statement reads, none empty.
    const char *colunas[] = {"nfiprocod",
                             "nfiuvecod",
                             "nfivloutrasdesp",
                             "nficfopcod",
                             "nfiuveun",
                             "nfiqtde",
                             "nficstcod",
                             "nfivlpautaicms",
                             "nfipercredbcicms",
                             "nfibcicms",
                             "nfialiqicms",
                             "nfivlicms",
                             "nfivlpautaicmsst",
                             "nfipercredbcicmsst",
                             "nfibcicmsst",
                             "nfialiqicmsst",
                             "nfivlicmsst",
                             "nfialiqcredsn",
                             "nfivlcredicmssn",
                             "nfivl",
                             "nfialiqipi",
                             "nfivlipi",
                             "nficstpiscofinscod",
                             "nfialiqpis",
                             "nfialiqcofins",
                             "nfivlpautapis",
                             "nfivlpautacofins",
                             "nfivlpis",
                             "nfivlcofins",
                             "nfivlfrete",
                             "nfivv",
                             "nfivt",
                             "nfivdesc",
                             "nfipuvemult",
                             "nfivlunit",
                             "nfivldesc"};
    // One query per column, so that a failure names the column left null. A zero counts as filled.
    for (const char *coluna : colunas)
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nfi where ") +
                          QString::fromLatin1(coluna) + QStringLiteral(" is null")),
                  0)
            << coluna;
    // First item: 100.00 / 3 = 33.3333 per unit, ICMS 41.67 at 12 % = 5.00, PIS base 100.00 less
    // 10 % = 90.00, whose 1.65 % is 1.485 and is expected as 1.48. Second item: PIS 2 x 0.10 =
    // 0.20 and COFINS 2 x 0.25 = 0.50, with both bases at zero.
    EXPECT_EQ(Texto(QStringLiteral(
                  "select string_agg(concat_ws(':', nfiuveun, nfivlunit, nfivltabunit, nfivlicms, "
                  "nfivlipi, nfivlpautaicms, nfialiqicmsst, nfibcpis, nfivlpis, "
                  "nfibccofins, nfivlcofins, nficofins_cst), ',' order by nfiseq) from nfi")),
              QStringLiteral("CX:33.3333:35.0000:5.0000:5.0000:3.5000:17:90.0000:1.4800:"
                             "100.0000:7.6000:01,CX:10.0000:10.0000:0.0000:0.0000:0.0000:0:"
                             "0.0000:0.2000:0.0000:0.5000:03"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nfe where nfenfcod = :0"), nf), 1);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(cprcod || ':' || coalesce(cprnfcod, 0), ',' "
                                   "order by cprcod) from cpr")),
              QStringLiteral("1:%1,2:0").arg(nf));
    // Run again, nothing changes.
    EXPECT_EQ(Inteiro(QStringLiteral("select f_atualizar_nfidet(:0)"), nf), 2);
    // The repeated call still returns 2, since it counts the invoice's items and not the changes,
    // and it must reuse the nfe row instead of adding another.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nfe")), 1);
    EXPECT_EQ(Recusa(QStringLiteral("select f_atualizar_nfidet(0)")),
              QStringLiteral("Nota fiscal não encontrada: 0."));
}
