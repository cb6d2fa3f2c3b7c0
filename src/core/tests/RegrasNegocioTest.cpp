// Business rules over the database: fiscal operation records, the invoice state history, the
// promotion join, the NCM check of orders, loading deletion, the user's cash register, the
// company's names, the connection description and the renumbering of a cached query.
#include "core/rules/RegrasNegocio.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/printing/RelatorioJasper.h"
#include "core/rules/OperacaoFiscal.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// All three codes are rows of par, which holds companies and users alike. SetUp inserts them, so
// these values and the literals in its SQL must change together.
constexpr int Empresa = 1001;
constexpr int OutraEmpresa = 1003;
constexpr int Usuario = 1002;

// Every test runs inside a transaction of the shared connection that TearDown rolls back, so
// the rows a test makes never reach the next one.
class RegrasTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { TestDatabase::Conecta(dbvux()); }

    void SetUp() override
    {
        // The reset comes first, since the company and the user set below would otherwise be lost.
        // The rules under test read both from the session rather than from arguments.
        ReiniciaSessao();
        DefineEmpresaSessao(Empresa);
        Sessao.CodigoUsuario = Usuario;
        Sessao.Login = QStringLiteral("TESTE");
        // Opened before the first insert so that the base rows are rolled back as well. The two
        // companies get opposite options in conf, which makes a rule that reads the wrong
        // company's row give a different answer.
        dbvux().StartTransaction();
        for (const char *sql : {
                 "insert into par (parcod, pardes, parfan) values "
                 "(1001, 'DISTRIBUIDORA ORVALHO LTDA', 'ORVALHO'), (1002, 'MARIA DO CAIXA', null),"
                 "(1003, 'OUTRA EMPRESA SA', 'OUTRA')",
                 "insert into emp (empparcod) values (1001), (1003)",
                 "insert into conf (confempparcod, conf_valida_pv_nfe, confexccarmap) values "
                 "(1001, 'N', 'N'), (1003, 'S', 'S')",
             })
            Executa(sql);
    }

    void TearDown() override
    {
        // Rollback is called only while a transaction is open, because a test may leave the
        // connection without one.
        if (dbvux().InTransaction())
            dbvux().Rollback();
    }

    // The text is read as UTF-8, so accented literals reach the server intact. The values fill the
    // numbered parameters; the default is for statements that have none.
    static void Executa(const char *sql, const Variant &valores = Variant())
    {
        dbvux().Execute(QString::fromUtf8(sql), valores);
    }
};

// ---------------------------------------------------------------- fiscal operation record

TEST_F(RegrasTest, OperationRecordsCarryTheFlagsAndCodesOfTheirRow)
{
    // The CFOPs, tax groups and accounts the operations name exist (their keys require it).
    Executa("insert into cfop (cfopcod) values (5102), (6102), (6108) on conflict do nothing");
    // These codes may already be in the schema, and a plain insert would then fail and spoil the
    // test's transaction.
    Executa("insert into gt (gtcod) values (7), (8) on conflict do nothing");
    Executa("insert into conta (conta_id, conta_descricao, conta_tipo) values (31, 'VENDAS', "
            "'A'), (12, 'DEVOLUCOES', 'A') on conflict do nothing");
    Executa("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnftrat, opnfsta, "
            "opnfesp, opnfcpr, opnfcv, opnfcped, opnfcfop, opnfcfopcode, opnfcfopcodi, "
            "opnfcfopcodincontricms, opnfgt, opnfgtcode, opnfgtcodi, opnf_conta_id, opnf_cc_id, "
            "opnfpiscofins, opnftipoemissaonf, opnfestpend, opnf_nao_mov_est, opnfbloqest) values "
            // a sale: titles, cost, order check, own issue
            "(1, 'VENDA', 'S', 'VE', 'G', 'GC', 'NF', 'S', 'S', 'S', 'S', 5102, 6102, 6108, "
            " 'S', 7, 8, 31, 4, 'S', 'P', 'N', 'N', 'N'),"
            // a purchase return entered by a third party's note: only the stock options
            "(2, 'DEVOLUCAO', 'E', 'DC', 'P', 'C ', 'NFE', 'N', 'n', 'X', 'N', null, null, null, "
            " 'N', null, null, 12, null, 'N', 'T', 'S', 'S', 'S'),"
            // a management-only transfer with every option left empty
            "(3, 'TRANSFERENCIA', 'S', 'TF', null, 'G', null, null, null, null, null, null, null, "
            " null, null, null, null, null, null, null, null, null, null, null)");

    // One expected value for each member the load fills. The texts are plain C strings, compared
    // after conversion.
    struct Caso
    {
        int codigo;
        const char *status, *tipo, *especie, *rateio, *natureza;
        int tipoEmissao;
        bool conta, gt, cfop, pedido, custo, pisCofins;
        int contaContabil, centroCusto, gtE, gtI, cfopE, cfopI, cfopNC;
        const char *estPend, *naoMov, *bloq;
    };
    // Row 1 has S in every option, so all the flags are true. In row 2 they are false, yet account
    // 12 is still loaded: codes do not depend on the flags. The issue type is 1 for 'T', and 0 for
    // 'P' and for null.
    const Caso casos[] = {
        {1,    "GC", "VE", "NF", "G", "S",  0,    true, true, true, true, true,
         true, 31,   4,    7,    8,   5102, 6102, 6108, "N",  "N",  "N"},
        // "C " is trimmed; "NFE" keeps two characters; "n" and "X" are not "S"
        {2,     "C", "DC", "NF", "P", "E", 1, false, false, false, false, false,
         false, 12,  0,    0,    0,   0,   0, 0,     "S",   "S",   "S"},
        {3,     "G", "TF", "", "", "S", 0, false, false, false, false, false,
         false, 0,   0,    0,  0,  0,   0, 0,     "",    "",    ""},
        // no row: empty texts, False flags, zero codes, the code asked for
        {99,    "", "", "", "", "", 0, false, false, false, false, false,
         false, 0,  0,  0,  0,  0,  0, 0,     "",    "",    ""},
    };
    for (const Caso &c : casos) {
        RegistroOpnf r;
        // For code 99, which has no row, the marker must still turn into an empty text, so a load
        // also clears what the record held before.
        r.Natureza = QStringLiteral("??"); // overwritten by every load
        CarregaOpnf(c.codigo, r);
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(r.Codigo, c.codigo);
        EXPECT_EQ(r.Status, QString::fromLatin1(c.status));
        EXPECT_EQ(r.TipoOperacao, QString::fromLatin1(c.tipo));
        EXPECT_EQ(r.Especie, QString::fromLatin1(c.especie));
        EXPECT_EQ(r.Rateio, QString::fromLatin1(c.rateio));
        EXPECT_EQ(r.Natureza, QString::fromLatin1(c.natureza));
        EXPECT_EQ(r.TipoEmissao, c.tipoEmissao);
        EXPECT_EQ(r.GeraConta, c.conta);
        EXPECT_EQ(r.UsaGrupoTributacao, c.gt);
        EXPECT_EQ(r.UsaCFOP, c.cfop);
        EXPECT_EQ(r.ConsistePedido, c.pedido);
        EXPECT_EQ(r.CalculaCusto, c.custo);
        EXPECT_EQ(r.UsaPisCofins, c.pisCofins);
        EXPECT_EQ(r.ContaContabil, c.contaContabil);
        EXPECT_EQ(r.CentroCusto, c.centroCusto);
        EXPECT_EQ(r.GrupoTributacaoEstadual, c.gtE);
        EXPECT_EQ(r.GrupoTributacaoInterestadual, c.gtI);
        EXPECT_EQ(r.CFOPEstadual, c.cfopE);
        EXPECT_EQ(r.CFOPInterestadual, c.cfopI);
        EXPECT_EQ(r.CFOPNaoContribuinte, c.cfopNC);
        EXPECT_EQ(r.EstoquePendente, QString::fromLatin1(c.estPend));
        EXPECT_EQ(r.NaoMovimentaEstoque, QString::fromLatin1(c.naoMov));
        EXPECT_EQ(r.BloqueiaEstoque, QString::fromLatin1(c.bloq));
    }

    // The current operation: everything but the nature and the stock options is refilled.
    CarregaOpnf(2, OpnfAtual);
    // Operation 2 was loaded first so that its values differ from those of operation 1. Natureza
    // stays E although operation 1 has S, and EstoquePendente stays S although operation 1 has N,
    // while TipoEmissao goes from 1 to 0.
    CarregaOpnfAtual(1);
    EXPECT_EQ(OpnfAtual.Codigo, 1);
    EXPECT_EQ(OpnfAtual.Status, QStringLiteral("GC"));
    EXPECT_TRUE(OpnfAtual.GeraConta);
    EXPECT_EQ(OpnfAtual.CFOPEstadual, 5102);
    EXPECT_EQ(OpnfAtual.TipoEmissao, 0);
    EXPECT_EQ(OpnfAtual.Natureza, QStringLiteral("E"));
    EXPECT_EQ(OpnfAtual.EstoquePendente, QStringLiteral("S"));
    EXPECT_EQ(OpnfAtual.BloqueiaEstoque, QStringLiteral("S"));
}

// ---------------------------------------------------------------- invoice state history

TEST_F(RegrasTest, StateChangesCloseTheCurrentStateAndOpenTheNext)
{
    // The same number and series of another party and of another company are other invoices.
    Executa("insert into nfs values (1001, 1003, 500, '1', 'FT', '2024-03-01 08:00', null, '', 9),"
            "(1003, 2000, 500, '1', 'FT', '2024-03-01 08:00', null, '', 9)");
    // Distinct times let the end of the first state be matched exactly with the start of the
    // second, and they give the query below a fixed order.
    const QDateTime t1 = MakeDateTime(QDate(2024, 3, 1), QTime(9, 0));
    const QDateTime t2 = MakeDateTime(QDate(2024, 3, 1), QTime(10, 30));
    // No open state exists yet for this invoice, so the call only adds the first one. The company
    // and the user are not arguments: they come from the session as 1001 and 1002.
    GravaHistoricoStatusNF(500, QStringLiteral("1"), 2000, t1, QStringLiteral("Nota emitida"),
                           QStringLiteral("FT"));
    // The second call ends FT at 10:30 and opens IM at the same moment, leaving no gap between the
    // two.
    GravaHistoricoStatusNF(500, QStringLiteral("1"), 2000, t2, QString(), QStringLiteral("IM"));

    auto q = AbreConsultaSQL(QStringLiteral(
        "select nfsnfsta, nfsdhi, nfsdhf, nfsobs, nfsparcod from nfs where nfsnfempparcod = 1001 "
        "and nfsnfparcod = 2000 and nfsnfnum = 500 and nfsnfserie = '1' order by nfsdhi"));
    ASSERT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->FieldByName("nfsnfsta").AsString(), QStringLiteral("FT"));
    EXPECT_EQ(q->FieldByName("nfsdhi").AsDateTime(), t1);
    // The end equals the time passed to the second call, not the server's clock.
    EXPECT_EQ(q->FieldByName("nfsdhf").AsDateTime(), t2);
    EXPECT_EQ(q->FieldByName("nfsobs").AsString(), QStringLiteral("Nota emitida"));
    EXPECT_EQ(q->FieldByName("nfsparcod").AsInteger(), Usuario);
    q->Next();
    EXPECT_EQ(q->FieldByName("nfsnfsta").AsString(), QStringLiteral("IM"));
    // A null end marks the current state. With the two invoices inserted at the start, which must
    // stay open, the table then has three open states.
    EXPECT_TRUE(q->FieldByName("nfsdhf").IsNull());

    // The other two invoices keep their open state.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from nfs where nfsdhf is null"))
                  .AsInteger(),
              3);
}

// ---------------------------------------------------------------- promotion join

TEST_F(RegrasTest, PromotionJoinTakesNumbersOnlyAndLeavesTheChannelAParameter)
{
    // The arguments are the plan, the customer and the salesman, in that order. An empty text and
    // a blank one both become 0, 42 is kept, and 1001 is the session's company. The channel stays
    // a named parameter.
    const QString sql = MontaJoinPromocao(QString(), QStringLiteral(" "), QStringLiteral("42"));
    // The text begins and ends with a space because callers join it directly to a select and to a
    // where. The column list after "as" is required by PostgreSQL for a function that returns
    // plain records.
    EXPECT_EQ(sql, QStringLiteral(
                       " left join f_retorna_left_join_promocao(cast(:canal_promocao as text),0,0,"
                       "42,1001) as (popprocod integer ,popcod integer,popprioridade integer ,"
                       "valor_promo numeric,popdescricao varchar(254),pop_tipo integer) on procod "
                       "= popprocod "));
    // The numbers go into the SQL text itself, so each is converted first: text that is not a
    // whole number raises EConvertError and no join is returned.
    EXPECT_THROW(MontaJoinPromocao(QStringLiteral("1) or (1=1"), QString(), QString()),
                 EConvertError);
    EXPECT_THROW(MontaJoinPromocao(QString(), QStringLiteral("7;"), QString()), EConvertError);
}

TEST_F(RegrasTest, PromotionJoinSendsTheChannelAsAValue)
{
    // Only product 11 gets a promotion from the function below; product 10 shows what the left
    // join gives without one.
    Executa("insert into pro (procod, prodes, proncm) values (10, 'ARROZ', '10063021'), "
            "(11, 'FEIJAO', '07133399')");
    // A stand-in for the server function (this transaction only): one promotion for product
    // 11 that reports the arguments it received.
    Executa("create or replace function f_retorna_left_join_promocao(p_canal text, p_plano "
            "integer, p_cliente integer, p_rca integer, p_empresa integer) returns setof record "
            "language sql as $$ select 11, 77, 1, 5.0::numeric, "
            "(p_canal || '|' || p_plano || '|' || p_cliente || '|' || p_rca || '|' || "
            "p_empresa)::varchar(254), 0 $$");

    // The channel has a quote and SQL of its own. Sent as a parameter it is plain data, and the
    // function gives it back character by character.
    const QString canal = QStringLiteral("TL'),0,0,0,0) as x(a int) on true; drop table pro; --");
    // The join stands before the where, so the channel is the first parameter in the text and :0
    // the second. The array form further down depends on that order.
    const QString sql = QStringLiteral("select procod, popcod, popdescricao from pro") +
                        MontaJoinPromocao(QStringLiteral("3"), QString(), QStringLiteral("8")) +
                        QStringLiteral("where prodes like :0 order by procod");
    // Parameters by name, and as an array in order of appearance (channel first).
    TQuery q(&dbvux());
    q.SQL().SetText(sql);
    q.ParamByName(ParametroCanalPromocao).SetAsString(canal);
    q.ParamByName(QStringLiteral("0")).SetAsString(QStringLiteral("%"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_TRUE(q.FieldByName("popcod").IsNull());
    q.Next();
    EXPECT_EQ(q.FieldByName("popcod").AsInteger(), 77);
    // The function reports what it received: plan 3, customer 0 for the empty text, salesman 8 and
    // company 1001.
    EXPECT_EQ(q.FieldByName("popdescricao").AsString(), canal + QStringLiteral("|3|0|8|1001"));

    // "BL" goes to the channel and "F%" to the filter, which leaves FEIJAO alone.
    auto porArray = AbreConsultaSQL(sql, VarArrayOf({QStringLiteral("BL"), QStringLiteral("F%")}));
    ASSERT_EQ(porArray->RecordCount(), 1);
    EXPECT_EQ(porArray->FieldByName("popdescricao").AsString(), QStringLiteral("BL|3|0|8|1001"));
    // Both products are still there, so nothing in the channel's text was run as a statement.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pro")).AsInteger(), 2);
}

TEST_F(RegrasTest, PromotionJoinReachesTheServerFunctionOfTheSchema)
{
    // Without promotions the schema's function answers no row: every product keeps a NULL code.
    Executa("insert into pro (procod, prodes) values (10, 'ARROZ')");
    // The query has one parameter, the channel, so a single value is enough and no array is
    // needed.
    auto q = AbreConsultaSQL(QStringLiteral("select procod, popcod from pro") +
                                 MontaJoinPromocao(QString(), QString(), QString()),
                             QStringLiteral("TL"));
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_TRUE(q->FieldByName("popcod").IsNull());
}

// ---------------------------------------------------------------- NCM check of orders

class NCMTest : public RegrasTest
{
protected:
    // The base SetUp has to run first: it opens the transaction and inserts the conf row that
    // Valida updates.
    void SetUp() override
    {
        RegrasTest::SetUp();
        // The three operations differ in opnfsta. Orders of GC and C are checked, while those of G
        // are not.
        Executa("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta) values "
                "(1, 'VENDA', 'S', 'VE', 'GC'), (2, 'VENDA C', 'S', 'VE', 'C'), "
                "(3, 'GERENCIAL', 'S', 'VE', 'G')");
        // Only '10063021' is accepted. '7318.15.00' has eight digits but also dots, so it is
        // reported as stored. The others are a null, a code of seven digits, one with a letter and
        // a single letter.
        Executa("insert into pro (procod, prodes, proncm) values "
                "(10, 'ARROZ 5KG', '10063021'), (11, 'PARAFUSO', '7318.15.00'),"
                "(12, 'SABAO', null), (13, 'AGUA', '2201100'), (14, 'LIXA', '6805A000'),"
                "(15, 'CAFE', 'x')");
        // Product 11 has two packagings, 110 and 111, so it can appear on two lines of one order.
        Executa("insert into uve_base (uvecod, uveprocod) values (100, 10), (110, 11), "
                "(111, 11), (120, 12), (130, 13), (140, 14), (150, 15)");
        // Order 1 (operation GC): valid 10 and invalid 11 on two packagings; order 2
        // (operation C): invalid 12 and 13; order 3 (management only): invalid 14; an order of
        // another company: invalid 15.
        Executa("insert into pv (pvempparcod, pvcod, pvopnfcod) values (1001, 1, 1), "
                "(1001, 2, 2), (1001, 3, 3), (1003, 4, 1)");
        Executa("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod) values "
                "(1001, 1, 1, 10, 100), (1001, 1, 2, 11, 110), (1001, 1, 3, 11, 111),"
                "(1001, 2, 1, 12, 120), (1001, 2, 2, 13, 130), (1001, 3, 1, 14, 140),"
                "(1003, 4, 1, 15, 150)");
    }

    // Without the row that SetUp inserts, this update would change nothing and give no error.
    static void Valida(const char *opcao)
    {
        Executa("update conf set conf_valida_pv_nfe = :0 where confempparcod = 1001",
                QString::fromLatin1(opcao));
    }
};

TEST_F(NCMTest, WithoutTheCompanyOptionNothingIsChecked)
{
    Valida("N");
    // The filter would not even parse: the orders are not queried at all.
    EXPECT_EQ(ValidaNCMPedidos(QStringLiteral("and this is not sql")), QString());
}

TEST_F(NCMTest, ProductsWithoutEightDigitsAreReported)
{
    Valida("S");
    // Products come in the order the server groups them: compare the reported pairs.
    auto pares = [](const QString &erros) {
        // The text is either empty or starts with a line break, as each report line is preceded by
        // one.
        EXPECT_TRUE(erros.isEmpty() || erros.startsWith(QStringLiteral("\r\n")));
        // mid(2) drops the leading break, and what remains alternates product line and code line.
        // The loop joins them two by two and ignores an unpaired last line.
        const QStringList linhas = erros.mid(2).split(QStringLiteral("\r\n"));
        QStringList resultado;
        for (int i = 0; i + 1 < linhas.size(); i += 2)
            resultado << linhas[i] + QStringLiteral(" | ") + linhas[i + 1];
        resultado.sort();
        return resultado;
    };
    // Orders 3 and 4 are in the filter but add nothing: the first has a management-only operation
    // and the second belongs to company 1003. Product 12 has a null code, printed as an empty
    // text.
    EXPECT_EQ(pares(ValidaNCMPedidos(QStringLiteral("and pvcod in (1,2,3,4)"))),
              QStringList({"Produto: 11 - PARAFUSO | Erro código NCM: 7318.15.00",
                           "Produto: 12 - SABAO | Erro código NCM: ",
                           "Produto: 13 - AGUA | Erro código NCM: 2201100"}));
    // One product on two lines of an order is reported once.
    EXPECT_EQ(ValidaNCMPedidos(QStringLiteral("and pvcod = 1")),
              QStringLiteral("\r\nProduto: 11 - PARAFUSO\r\nErro código NCM: 7318.15.00"));
    // Product 14 has the invalid code 6805A000, but its only order uses operation 3.
    EXPECT_EQ(ValidaNCMPedidos(QStringLiteral("and pvcod = 3")), QString());
}

TEST_F(NCMTest, WithAMemoTheLinesGoThereAndTheResultIsAMark)
{
    Valida("S");
    TMemo memo;
    memo.Lines().Add(QStringLiteral("Pedidos:"));
    // With a memo the result only says whether something was found; the details are in the memo.
    EXPECT_EQ(ValidaNCMPedidos(QStringLiteral("and pvcod = 1"), &memo), QStringLiteral("erro"));
    // The heading that was there stays, followed by two lines for product 11. No blank line comes
    // between them, although the text form starts with a break.
    EXPECT_EQ(memo.Lines().Count(), 3);
    EXPECT_EQ(memo.Lines()[1], QStringLiteral("Produto: 11 - PARAFUSO"));
    EXPECT_EQ(memo.Lines()[2], QStringLiteral("Erro código NCM: 7318.15.00"));

    TMemo vazio;
    EXPECT_EQ(ValidaNCMPedidos(QStringLiteral("and pvcod = 3"), &vazio), QString());
    EXPECT_EQ(vazio.Lines().Count(), 0);
}

// ---------------------------------------------------------------- loadings and cash registers

TEST_F(RegrasTest, LoadingMayBeDeletedUntilMappedOrInvoiced)
{
    // Three states of company 1001, plus loading 4 of company 1003 to show that the company takes
    // part in the search.
    Executa("insert into car (carcod, carempparcod, carsta) values (1, 1001, 'MT'), "
            "(2, 1001, 'MP'), (3, 1001, 'FT'), (4, 1003, 'FT')");
    struct Caso
    {
        const char *opcao;
        int carregamento, empresa;
        bool permite;
    };
    // MT may always be deleted here, MP only with the option S, and FT with neither value. Loading
    // 9 does not exist, and loading 3 does not exist for company 1003, so both are allowed.
    const Caso casos[] = {
        {"N", 1, Empresa, true},       {"N", 2, Empresa, false},     {"N", 3, Empresa, false},
        {"S", 2, Empresa, true},       {"S", 3, Empresa, false},     {"N", 9, Empresa, true},
        {"N", 4, OutraEmpresa, false}, {"N", 3, OutraEmpresa, true},
    };
    for (const Caso &c : casos) {
        // Set again for every case, since the cases share one conf row.
        Executa("update conf set confexccarmap = :0 where confempparcod = 1001",
                QString::fromLatin1(c.opcao));
        EXPECT_EQ(PermiteExcluirCarregamento(c.carregamento, c.empresa), c.permite)
            << c.opcao << " " << c.carregamento << " " << c.empresa;
    }
}

TEST_F(RegrasTest, TheUsersCashRegisterIsProposed)
{
    Executa("insert into cx (cxcod, cxempparcod, cxdes) values (7, 1001, 'CAIXA LOJA')");
    // The user 1002 has register 7. Party 1003 has an employee row with no register, and 1001 has
    // no employee row at all.
    Executa("insert into fun (funparcod, funcxcod) values (1002, 7), (1003, null)");
    TEdit codigo, descricao;
    // The user is taken from the session; both the register's code and its description are filled.
    PreencheCaixaUsuario(&codigo, &descricao);
    EXPECT_EQ(codigo.Text(), QStringLiteral("7"));
    EXPECT_EQ(descricao.Text(), QStringLiteral("CAIXA LOJA"));

    // An employee without a register, and a user without an employee row: edits left alone.
    for (int usuario : {1003, 1001}) {
        // The edits start with another register's data, so clearing them would show as well as
        // overwriting them.
        Sessao.CodigoUsuario = usuario;
        TEdit c, d;
        c.SetText(QStringLiteral("3"));
        d.SetText(QStringLiteral("CAIXA ANTERIOR"));
        PreencheCaixaUsuario(&c, &d);
        EXPECT_EQ(c.Text(), QStringLiteral("3"));
        EXPECT_EQ(d.Text(), QStringLiteral("CAIXA ANTERIOR"));
    }
}

// ---------------------------------------------------------------- session and connection

TEST_F(RegrasTest, CompanyNamesComeFromItsPartyRow)
{
    EXPECT_EQ(RetornaNomeEmpresa(), QStringLiteral("DISTRIBUIDORA ORVALHO LTDA"));
    EXPECT_EQ(RetornaFantasiaEmpresa(), QStringLiteral("ORVALHO"));
    // Party 1002 is a user, but its row has a null trade name, which comes back as an empty text.
    DefineEmpresaSessao(Usuario); // a party without a trade name
    EXPECT_EQ(RetornaFantasiaEmpresa(), QString());
    // No party has code 0, so the name is empty and no error is raised.
    DefineEmpresaSessao(0);
    EXPECT_EQ(RetornaNomeEmpresa(), QString());
}

TEST_F(RegrasTest, ConnectionDescriptionComesFromTheDataSource)
{
    // The destructor gives the shared connection its string back however the test ends, by a
    // failed assertion or by an exception. Later tests use the same connection.
    struct Restaura
    {
        ~Restaura() { dbvux().SetConnectionString(TestDatabase::ConnectionString()); }
    } restaura;

    // Only the parameters are set: the names are read from them, and the test does not open this
    // connection.
    dbvux().SetParams(TDatabaseParams{QStringLiteral("orvalek_matriz"), QStringLiteral("srvdados"),
                                      QStringLiteral("orv"), QStringLiteral("x"), 5433});
    EXPECT_EQ(DescricaoConexaoBanco(), QStringLiteral("orvalek_matriz em srvdados"));
    EXPECT_EQ(ServidorRelatorios(), QStringLiteral("srvdados")); // the web reports' host
    // Read after the description was asked for, as the other names compared here come from the
    // same parameters.
    EXPECT_EQ(PortaConexao, QStringLiteral("5433"));
    // The support login sees the port as well; for other logins the text ends at the server.
    Sessao.Login = LoginSuporte;
    EXPECT_EQ(DescricaoConexaoBanco(), QStringLiteral("orvalek_matriz em srvdados : 5433"));

    // A connection without a data source: empty texts.
    dbvux().SetParams(TDatabaseParams{});
    // The session still has the support login, so the separators " em " and " : " remain around
    // three empty texts.
    EXPECT_EQ(DescricaoConexaoBanco(), QStringLiteral(" em  : "));
    EXPECT_EQ(BancoConexao, QString());
    EXPECT_EQ(PortaConexao, QString());
}

// ---------------------------------------------------------------- renumbering a cached query

TEST_F(RegrasTest, RenumberedCachedRowsAreWrittenAsChanges)
{
    // A temporary table belongs to this connection, and being created inside the transaction it
    // disappears with the rollback.
    Executa("create temporary table tstparcela (titulo integer, parcela integer, vencimento "
            "date, valor numeric(12,2), primary key (titulo, parcela))");
    // The numbers do not follow the due dates: number 1 is due in May and number 2 in April, so
    // the renumbering has real work to do.
    Executa("insert into tstparcela values (1, 1, '2024-05-10', 100), (1, 2, '2024-04-10', 200),"
            "(1, 3, '2024-06-10', 300)");
    TQuery q(&dbvux());
    TUpdateSQL us;
    // The OLD_ values find the row by the number it was read with. Renumbering changes parcela
    // itself, so a condition on :parcela would look for the new number.
    us.ModifySQL().SetText(QStringLiteral(
        "update tstparcela set parcela = :parcela, vencimento = :vencimento, valor = :valor "
        "where titulo = :OLD_titulo and parcela = :OLD_parcela"));
    us.InsertSQL().SetText(
        QStringLiteral("insert into tstparcela values (:titulo, :parcela, :vencimento, :valor)"));
    q.SetUpdateObject(&us);
    q.SetCachedUpdates(true);
    q.SQL().SetText(QStringLiteral("select * from tstparcela where titulo = 1 order by parcela"));
    q.Open();
    // A new instalment, due first, typed without a number.
    q.Append();
    q.FieldByName("titulo").SetAsInteger(1);
    // The 0 only holds the place until the renumbering; the due date of 10 March makes this row
    // the first.
    q.FieldByName("parcela").SetAsInteger(0);
    q.FieldByName("vencimento").SetAsDate(QDate(2024, 3, 10));
    q.FieldByName("valor").SetAsFloat(50);
    // With cached updates this post stays in memory, so the table still has three rows here.
    q.Post();

    TDataSource ds;
    ds.SetDataSet(&q);
    // Returns the number of rows numbered: the three that were read and the new one.
    EXPECT_EQ(OrdenaRenumeraDataSet(&ds, QStringLiteral("parcela"), QStringLiteral("vencimento")),
              4);
    // The new row goes through the insert statement and the renumbered ones through the modify
    // statement.
    q.ApplyUpdates();
    q.CommitUpdates();

    auto gravadas = AbreConsultaSQL(
        QStringLiteral("select parcela, vencimento, valor from tstparcela order by parcela"));
    // In due date order: the new 50 becomes 1, the old number 2 (200) stays 2, the old 1 (100)
    // becomes 3 and the old 3 (300) becomes 4.
    const double valores[] = {50, 200, 100, 300};
    const QDate vencimentos[] = {QDate(2024, 3, 10), QDate(2024, 4, 10), QDate(2024, 5, 10),
                                 QDate(2024, 6, 10)};
    // Checked with ASSERT because the loop reads exactly four rows from the result.
    ASSERT_EQ(gravadas->RecordCount(), 4);
    for (int i = 0; i < 4; ++i, gravadas->Next()) {
        EXPECT_EQ(gravadas->FieldByName("parcela").AsInteger(), i + 1);
        EXPECT_EQ(gravadas->FieldByName("vencimento").AsDate(), vencimentos[i]);
        EXPECT_DOUBLE_EQ(gravadas->FieldByName("valor").AsFloat(), valores[i]);
    }
}

} // namespace
