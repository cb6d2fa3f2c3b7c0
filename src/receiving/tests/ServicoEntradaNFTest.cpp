// The rules of the goods-receipt entry against PostgreSQL, on the sales fixture's company 1
// (state SP): supplier 300 in RJ, 301 without municipality, 302 abroad; entry operation 90
// (purchase "G"), 91 (client return "DC", status "C"), 92 ("GC", pending stock) and the sale
// operation 93.
#include "receiving/ServicoEntradaNF.h"
#include "core/data/Sessao.h"
#include "core/listings/SQLListagem.h"
#include "core/rules/OperacaoFiscal.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "sales/tests/VendasTestSupport.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/TestDatabase.h"

namespace {

// Several statements below write company 1 as a literal while the service calls pass this
// constant, so the two must stay equal.
constexpr int Empresa = TFixtureVendas::Empresa;
// The codes match the par rows inserted in SetUpTestSuite, where the municipality gives each party
// its state. FornSemUF has a null municipality and FornExterior points to 9999999, which belongs
// to state "EX".
constexpr int FornRJ = 300, FornSemUF = 301, FornExterior = 302, Transportadora = 303;

// Master data is built once for the suite and the invoice tables are emptied before each test, so
// a test owns the invoices it sees but shares partners, operations, stock and configuration with
// the others. Nota stores a header directly in the table, and Recusa turns a statement's outcome
// into a text that can be compared.
class ServicoEntradaNFTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ConectaBancoVendas();
        TFixtureVendas(dbvux()).Monta();
        // The statements run in the order their codes refer to each other: state "EX", then
        // municipality 9999999, then partner 302, then its supplier row, and the operation types
        // before the operations. The shared codes tolerate an existing row through "on conflict do
        // nothing"; the par, forn and opnf inserts have no such clause and expect their codes to
        // be free.
        for (const char *sql :
             {"insert into conf (confempparcod) values (1) on conflict do nothing",
              "insert into uf (ufsigla, ufdes) values ('EX', 'EXTERIOR') on conflict do nothing",
              "insert into mun (muncod, mundes, munufsigla) values (9999999, 'EXTERIOR', "
              "'EX') on conflict do nothing",
              "insert into par (parcod, pardes, parfan, parmuncod, parsit) values (300, "
              "'FORNECEDOR RJ', 'FORN RJ', 3304557, 'A'), (301, 'FORNECEDOR SEM UF', null, "
              "null, 'A'), (302, 'FORNECEDOR EXTERIOR', null, 9999999, 'A'), (303, "
              "'TRANSPORTADORA', null, 3550308, 'A')",
              "update par set parfan = 'EMP UM' where parcod = 1",
              "insert into forn (forparcod) values (300), (301), (302), (303)",
              "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA'), ('DC', "
              "'DEVOLUCAO') on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfestpend, opnfnaovalidanfentrada) values (90, 'COMPRA', 'E', 'CO', 'G', "
              "'A', 'N', null), (91, 'DEVOLUCAO', 'E', 'DC', 'C', 'A', 'N', 'N'), (92, "
              "'COMPRA PEND', 'E', 'CO', 'GC', 'A', 'S', null), (93, 'VENDA', 'S', 'CO', 'C', "
              "'A', 'N', null)"})
            ExecutaSQL(QString::fromLatin1(sql));
        // The search statement tested below receives no company among its arguments, so the
        // session company set here is what limits its rows.
        DefineEmpresaSessao(Empresa);
    }

    void SetUp() override
    {
        // A test that stops halfway can leave a transaction open. PostgreSQL refuses further
        // statements in a failed transaction until it is rolled back, so without this the deletes
        // below would fail too and carry the error into the next test.
        if (dbvux().InTransaction())
            dbvux().Rollback();
        // Expense documents, items and access keys carry the code of their invoice, so they go
        // before the nf rows. Other tables are not reset: stock, operation or configuration values
        // changed by one test remain for the next.
        ExecutaSQL(QStringLiteral("delete from nfod"));
        ExecutaSQL(QStringLiteral("delete from nfi"));
        ExecutaSQL(QStringLiteral("delete from nfe"));
        ExecutaSQL(QStringLiteral("delete from nf"));
    }

    // Returns the generated nfcod, which the tests need to attach items, keys and expenses. The
    // row goes straight into nf without passing through the service, and the defaults describe a
    // pending purchase under operation 90. No issue date is set; a test that depends on dates must
    // update it.
    static int Nota(int parceiro, int numero, const char *serie = "1", const char *sta = "NA",
                    int operacao = 90, const char *emissao = "T")
    {
        return RetornaValorSQL(
                   QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, "
                                  "nfserie, nfsta, nfopnfcod, nftipoemissao) values "
                                  "(:0, :1, :2, :3, :4, :5, :6) returning nfcod"),
                   VarArrayOf({Empresa, parceiro, numero, QString::fromLatin1(serie),
                               QString::fromLatin1(sta), operacao, QString::fromLatin1(emissao)}))
            .AsInteger();
    }

    // The text the entry's save shows for a statement refused on `banco`.
    static QString Recusa(TDatabase &banco, const QString &sql, const Variant &valores)
    {
        try {
            // The connection is a parameter so that the same statement can be tried from either
            // workstation.
            banco.Execute(sql, valores);
        } catch (const Exception &e) {
            // Every handler reads the same text through the program's refusal table.
            const QString texto = TServicoEntradaNF::MensagemRecusaGravacao(e);
            // Only a database error carries a constraint name. For another exception the cast
            // gives null and the comparison below is skipped, while its text is still returned.
            const auto *d = dynamic_cast<const EDatabaseError *>(&e);
            // For these two constraints the general refusal function must give the same words as
            // the entry's own. EXPECT_EQ records a difference without leaving the function, so the
            // caller still receives the text to check.
            if (d && (d->ConstraintName() == QLatin1String("nf_chave_acesso_key") ||
                      d->ConstraintName() == QLatin1String("nfod_documento_key"))) {
                EXPECT_EQ(TextoRecusaBanco(e), texto) << d->ConstraintName().toStdString();
            }
            return texto;
        }
        // This marker stands for a statement that was accepted. A test can then expect success or
        // an exact refusal through the same comparison, and neither passes for the other.
        return QStringLiteral("<gravado>");
    }
};

// One supplier invoice saved from two workstations: the second is refused with the entry's own
// text; once the first is excluded the invoice can be entered again, and an own-issue invoice to
// the same party with that number is refused the same way.
TEST_F(ServicoEntradaNFTest, MesmaNotaDeDuasEstacoesGravaUmaVez)
{
    TDatabase &outra = TestDatabase::OutraEstacao();
    // The last argument, false, makes the setting last for the whole session instead of the
    // current transaction, so it still holds for the inserts made later on this connection.
    outra.Execute(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));
    const QString insere =
        QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, "
                       "nftipoemissao) values (1, 300, 500, '1', 'NA', 90, :0)");
    // The two inserts run one after the other on a single thread, so this proves that a row
    // already stored by one connection is refused to the other, not what happens in a simultaneous
    // save.
    EXPECT_EQ(Recusa(dbvux(), insere, QStringLiteral("T")), QStringLiteral("<gravado>"));
    EXPECT_EQ(Recusa(outra, insere, QStringLiteral("T")),
              QStringLiteral("Nota Fiscal já cadastrada."));
    EXPECT_TRUE(TServicoEntradaNF::NotaDuplicada(Empresa, FornRJ, 500, QStringLiteral("1")));

    // Exclusion is only a change of status and the row stays in nf. Both the duplicate check and
    // the database rule must therefore ignore "EX" rows, not merely look for the number.
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfnum = 500"));
    EXPECT_FALSE(TServicoEntradaNF::NotaDuplicada(Empresa, FornRJ, 500, QStringLiteral("1")));
    EXPECT_EQ(Recusa(outra, insere, QStringLiteral("T")), QStringLiteral("<gravado>"));
    // The live row now belongs to the other connection and has type "T". This insert differs from
    // it only in type "P", so the refusal shows that the issue type does not make an invoice
    // distinct.
    EXPECT_EQ(Recusa(dbvux(), insere, QStringLiteral("P")),
              QStringLiteral("Nota Fiscal já cadastrada."));
    // The two rows are the excluded first invoice and the one that replaced it; neither refused
    // insert left a row behind.
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select count(*) from nf where nfnum = 500")).AsInteger(),
        2);
}

// The access key of a live invoice and an expense document are entered once per company.
TEST_F(ServicoEntradaNFTest, ChaveDeAcessoEDespesaUnicas)
{
    const QString chave = QStringLiteral("35260100000000000000550010000005011000005010");
    const int primeira = Nota(FornRJ, 501);
    ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfechave) values (:0, :1)"),
               VarArrayOf({primeira, chave}));
    // The second invoice has its own number, 502, so the refusal that follows can only come from
    // the repeated access key.
    const int segunda = Nota(FornRJ, 502);
    EXPECT_EQ(Recusa(dbvux(),
                     QStringLiteral("insert into nfe (nfenfcod, nfechave) values (:0, :1)"),
                     VarArrayOf({segunda, chave})),
              QStringLiteral("Nota Fiscal já cadastrada."));
    // The nfe row of the first invoice keeps its key and only the status in nf changes. That alone
    // must release the key, so the uniqueness rule depends on the state of the parent invoice.
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0"), primeira);
    EXPECT_EQ(Recusa(dbvux(),
                     QStringLiteral("insert into nfe (nfenfcod, nfechave) values (:0, :1)"),
                     VarArrayOf({segunda, chave})),
              QStringLiteral("<gravado>"));

    // Only the invoice code and the sequence vary. Supplier 303, number 77 and series 1 are fixed,
    // so the second insert is refused although it belongs to a different invoice.
    const QString despesa = QStringLiteral(
        "insert into nfod (nfodnfcod, nfodseq, nfodforparcod, nfodnum, nfodserie, nfodopnfcod, "
        "nfodvc) values (:0, :1, 303, 77, '1', 90, 10)");
    EXPECT_EQ(Recusa(dbvux(), despesa, VarArrayOf({segunda, 1})), QStringLiteral("<gravado>"));
    EXPECT_EQ(Recusa(dbvux(), despesa, VarArrayOf({primeira, 1})),
              QStringLiteral("Despesa já lançada no Sistema."));
}

TEST_F(ServicoEntradaNFTest, OrigemDoCFOPPeloEstadoDoParceiro)
{
    // A partner without a municipality gives the same origin, "F", as one abroad, so a missing
    // state is neither an error nor taken for the company's own state.
    const struct
    {
        int parceiro;
        const char *origem;
    } casos[] = {
        {TFixtureVendas::Empresa2, "E"}, {FornRJ, "I"}, {FornSemUF, "F"}, {FornExterior, "F"}};
    for (const auto &c : casos)
        EXPECT_EQ(TServicoEntradaNF::OrigemCFOP(c.parceiro, Empresa), QLatin1String(c.origem))
            << c.parceiro;
}

// Every lookup statement runs with its bound context, and the CFOP and product listings follow
// the origin and the operation type.
TEST_F(ServicoEntradaNFTest, PesquisasRodamComParametrosLigados)
{
    // Both codes have nature "E" and differ in origin, which lets the CFOP listing at the end of
    // the test show that it filters by origin.
    ExecutaSQL(QStringLiteral("insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values "
                              "(1102, 'COMPRA DENTRO', 'E', 'E'), (2102, 'COMPRA FORA', 'E', 'I') "
                              "on conflict do nothing"));
    TContextoPesquisaNF c;
    c.Empresa = Empresa;
    c.Parceiro = FornRJ;
    c.StatusOperacao = QStringLiteral("G");
    c.TipoOperacao = QStringLiteral("CO");
    c.RotuloParceiro = QStringLiteral("Fornecedor");
    c.OrigemCFOP = QStringLiteral("I");
    c.NivelCentroCusto = 1;
    const TEditorPesquisaNF editores[] = {TEditorPesquisaNF::Operacao,
                                          TEditorPesquisaNF::Pedido,
                                          TEditorPesquisaNF::Parceiro,
                                          TEditorPesquisaNF::OperacaoDespesa,
                                          TEditorPesquisaNF::FornecedorDespesa,
                                          TEditorPesquisaNF::TipoCobranca,
                                          TEditorPesquisaNF::CST,
                                          TEditorPesquisaNF::CSTPisCofins,
                                          TEditorPesquisaNF::CSTIPI,
                                          TEditorPesquisaNF::CSOSN,
                                          TEditorPesquisaNF::CFOP,
                                          TEditorPesquisaNF::NotaDevolvida,
                                          TEditorPesquisaNF::MotivoDevolucao,
                                          TEditorPesquisaNF::RCA,
                                          TEditorPesquisaNF::Conta,
                                          TEditorPesquisaNF::CentroCusto,
                                          TEditorPesquisaNF::Produto};
    // Three labels, three operation types, seventeen editors and two search types give 306
    // statements. The label and the type are varied because the statement may depend on them as
    // well as on the editor.
    for (const char *rotulo : {"Fornecedor", "Cliente", "Parceiro"}) {
        c.RotuloParceiro = QString::fromLatin1(rotulo);
        for (const char *tipo : {"CO", "DC", "TR"}) {
            c.TipoOperacao = QString::fromLatin1(tipo);
            for (TEditorPesquisaNF e : editores)
                for (int tipoPesquisa : {1, 2}) {
                    const TSQLPesquisa p =
                        TServicoEntradaNF::RetornaSQLPesquisa(e, tipoPesquisa, c);
                    // ASSERT leaves the test at once, so an empty statement is never sent to the
                    // database.
                    ASSERT_FALSE(p.Sql.isEmpty());
                    // 300 is the partner in the context. Finding it in the text would mean that
                    // the value was written into the statement instead of being bound.
                    EXPECT_FALSE(p.Sql.contains(QLatin1String("300")));
                    // Search type 1 looks up a code and receives "1", while type 2 receives a
                    // pattern. The product editor takes the pattern in both.
                    const Variant codigo = tipoPesquisa == 1 && e != TEditorPesquisaNF::Produto
                                               ? Variant(QStringLiteral("1"))
                                               : Variant(QStringLiteral("%"));
                    // Running the statement makes PostgreSQL check its columns, parameter count
                    // and types. An empty result is acceptable, since only an exception fails
                    // here.
                    EXPECT_NO_THROW(AbreConsultaSQL(p.Sql, p.Valores(codigo)))
                        << static_cast<int>(e) << " " << tipoPesquisa << " " << rotulo << " "
                        << tipo << "\n"
                        << p.Sql.toStdString();
                }
        }
    }
    // After the loops the context holds the label "Parceiro" and type "TR", but its origin is
    // still "I". With a pattern that matches everything, the first row must be 2102 and not 1102.
    const TSQLPesquisa cfop = TServicoEntradaNF::RetornaSQLPesquisa(TEditorPesquisaNF::CFOP, 2, c);
    auto q = AbreConsultaSQL(cfop.Sql, cfop.Valores(QStringLiteral("%")));
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName(QStringLiteral("Código")).AsInteger(), 2102);
    // An unsupported search type gives an empty statement rather than an exception, so callers can
    // test for it.
    EXPECT_EQ(TServicoEntradaNF::RetornaSQLPesquisa(TEditorPesquisaNF::CFOP, 3, c).Sql, QString());
}

// Search: the session company's entries of nature "E", never "EX", limited to 200 rows; a typed
// "%" matches itself.
TEST_F(ServicoEntradaNFTest, BuscaListaEntradasVivasDaEmpresa)
{
    const int viva = Nota(FornRJ, 601);
    // Each of the three invoices from here on breaks one condition: 602 is excluded, 603 uses the
    // outgoing operation 93, and 604 belongs to company 2. Only 601 may be listed.
    Nota(FornRJ, 602, "1", "EX");
    Nota(FornRJ, 603, "1", "NA", 93);
    // Written by hand because Nota always stores the invoice under company 1.
    ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, "
                              "nfopnfcod) values (2, 300, 604, '1', 'NA', 90)"));
    const QString sql =
        PreparaSQLListagem(TServicoEntradaNF::SQLPesquisaEntradas(), LimitePesquisaRegistro);
    EXPECT_TRUE(sql.endsWith(QLatin1String(" limit 200")));
    // Empty search text must match every number, unlike the typed "%" further down, which finds
    // nothing because no invoice number contains that character.
    auto q = AbreConsultaSQL(sql, PadraoBusca(QString(), false, QStringLiteral("nfnum")));
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName(QStringLiteral("nfcod")).AsInteger(), viva);
    q->Next();
    EXPECT_TRUE(q->Eof());
    EXPECT_TRUE(
        AbreConsultaSQL(sql, PadraoBusca(QStringLiteral("%"), false, QStringLiteral("nfnum")))
            ->Eof());
}

TEST_F(ServicoEntradaNFTest, ExclusaoPorStatusEFuncao)
{
    ExecutaSQL(
        QStringLiteral("insert into par (parcod, pardes, parsit) values (400, 'USUARIO "
                       "SETE', 'A'), (401, 'USUARIO DEZESSEIS', 'A') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into func (funccod, funcdes) values (7, 'COMPRADOR'), (16, "
                              "'GERENTE') on conflict do nothing"));
    // User 400 holds function 7 and user 401 function 16; the expectations below rest on this
    // difference.
    ExecutaSQL(QStringLiteral("insert into fun (funparcod, funfunccod) values (400, 7), (401, 16) "
                              "on conflict do nothing"));
    const int excluida = Nota(FornRJ, 701, "1", "EX");
    const int pendente = Nota(FornRJ, 702, "1", "NA");
    const int atualizada = Nota(FornRJ, 703, "1", "SA");
    // Folds the returned value and the exception message into one string, so permitted and refused
    // exclusions are compared alike. A result other than NaoAtualizada reads as "SA".
    auto mensagem = [](int nf, int usuario) {
        try {
            return TServicoEntradaNF::VerificaStatusExclusao(nf, usuario) ==
                           TExclusaoNF::NaoAtualizada
                       ? QStringLiteral("NA")
                       : QStringLiteral("SA");
        } catch (const Exception &e) {
            return e.Message();
        }
    };
    // User 401 may exclude an updated invoice, yet an invoice already excluded is refused even to
    // that user.
    EXPECT_EQ(mensagem(excluida, 401), QStringLiteral("Esta Nota Fiscal já foi excluída!"));
    EXPECT_EQ(mensagem(pendente, 400), QStringLiteral("NA"));
    // The same invoice is refused to function 7 and accepted for function 16 on the next line, so
    // the function alone decides once the status is "SA".
    EXPECT_EQ(mensagem(atualizada, 400), QStringLiteral("Esta Nota Fiscal já foi atualizada!"));
    EXPECT_EQ(mensagem(atualizada, 401), QStringLiteral("SA"));
}

TEST_F(ServicoEntradaNFTest, ExclusaoBarradaPorFreteEEstoque)
{
    const int conhecimento =
        RetornaValorSQL(QStringLiteral("insert into cfrete (cfrete_empparcod, cfrete_conhecimento, "
                                       "cfrete_fornecedor_cod) values (1, '4455', 303) returning "
                                       "cfrete_id"))
            .AsInteger();
    // Code 0 means that the invoice has no freight document, and the check passes.
    EXPECT_NO_THROW(TServicoEntradaNF::VerificaConhecimentoFrete(0, Empresa));
    try {
        TServicoEntradaNF::VerificaConhecimentoFrete(conhecimento, Empresa);
        // Without this a call that wrongly returned would skip the catch and the test would pass.
        // ADD_FAILURE lets the rest of the test run, where FAIL would leave it.
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Essa nota já está presente em um Conhecimento de "
                                              "frete. \r\nConhecimento: 4455 - TRANSPORTADORA"));
    }

    const int nf = Nota(FornRJ, 801, "1", "SA");
    // Three units with a multiplier of 12 are 36 base units, the quantity that exclusion would
    // take out of stock.
    ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, "
                              "nfiuvemult) values (:0, 1, 100, 1001, 3, 12)"),
               nf);
    // A stock of 30 is below the 36 needed and must refuse. Later exactly 36 is accepted, so the
    // limit is inclusive.
    ExecutaSQL(QStringLiteral("update est set estqtde = 30, estqtdebloq = 0, estqtderes = 0 where "
                              "estempparcod = 1 and estprocod = 100"));
    RegistroOpnf opnf;
    CarregaOpnf(90, opnf);
    try {
        TServicoEntradaNF::VerificaEstoqueParaExclusao(nf, Empresa, opnf);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral(" O produto: 100 - ")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\r\n Qtde. a ser excluída: 36\r\n Qtde. "
                                                        "disponível em estoque: 30\r\n")))
            << e.Message().toStdString();
    }
    ExecutaSQL(
        QStringLiteral("update est set estqtde = 36 where estempparcod = 1 and estprocod = 100"));
    EXPECT_NO_THROW(TServicoEntradaNF::VerificaEstoqueParaExclusao(nf, Empresa, opnf));
    // Only the record in memory changes; operation 90 keeps "G" in the database. The check must
    // follow the record it is given, and with status "C" it passes even with no stock.
    opnf.Status = QStringLiteral("C");
    ExecutaSQL(
        QStringLiteral("update est set estqtde = 0 where estempparcod = 1 and estprocod = 100"));
    EXPECT_NO_THROW(TServicoEntradaNF::VerificaEstoqueParaExclusao(nf, Empresa, opnf));
}

TEST_F(ServicoEntradaNFTest, NotaDevolvidaLocalizadaOuCincoLinhas)
{
    // Operations 91 and 90 differ in type, status and opnfnaovalidanfentrada together, so these
    // two lines do not show which of them decides.
    EXPECT_TRUE(TServicoEntradaNF::ValidaNotaDevolvidaOperacao(91));
    EXPECT_FALSE(TServicoEntradaNF::ValidaNotaDevolvidaOperacao(90));
    // The outgoing invoice uses operation 93, whose status is "C", and names seller 10. Both are
    // needed for the lookup below to find it and return the seller.
    const int saida =
        RetornaValorSQL(
            QStringLiteral(
                "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, "
                "nfrcaparcod) values (1, 20, 900, '1', 'FT', 93, 10) returning nfcod"))
            .AsInteger();
    const TNotaDevolvida nota = TServicoEntradaNF::LocalizaNotaDevolvida(
        QStringLiteral("C"), 900, QStringLiteral("1"), TFixtureVendas::Cliente, Empresa);
    EXPECT_EQ(nota.NFCod, saida);
    EXPECT_EQ(nota.RCA, TFixtureVendas::Vendedor);
    EXPECT_EQ(nota.RCADes, QStringLiteral("VENDEDOR UM"));
    try {
        // Everything matches the stored invoice except the operation status, "G" instead of "C",
        // which is enough for it not to be found.
        TServicoEntradaNF::LocalizaNotaDevolvida(QStringLiteral("G"), 900, QStringLiteral("1"),
                                                 TFixtureVendas::Cliente, Empresa);
        ADD_FAILURE();
    } catch (const Exception &e) {
        // The message repeats the values searched for, adding names to the partner and company
        // codes. "EMP UM" is the short name given to partner 1 in SetUpTestSuite.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Não foi possível encontrar a nota de saída informada.\r\n"
                                 "Sta.Operação : G\r\nNúmero  : 900\r\nSérie   : 1\r\n"
                                 "Parceiro: 20 - CLIENTE UM\r\nEmpresa : 1 - EMP UM"));
    }
}

// The last entry of a product: a line worth 0 reads its percentages as 0, never a division
// error; an excluded entry is never the last one.
TEST_F(ServicoEntradaNFTest, UltimaEntradaComValorZero)
{
    // SetUp does not restore operations, so this flag stays set for the tests that run afterwards.
    ExecutaSQL(QStringLiteral("update opnf set opnfcv = 'S' where opnfcod = 90"));
    const int anterior = Nota(FornRJ, 1001);
    const int ultima = Nota(FornRJ, 1002);
    const int excluida = Nota(FornRJ, 1003, "1", "EX");
    // The dates put the excluded invoice last, in March. A query that ignored the status would
    // return 1003, and one that ignored the date could return 1001.
    ExecutaSQL(QStringLiteral("update nf set nfdtemi = '2026-01-01' where nfcod = :0"), anterior);
    ExecutaSQL(QStringLiteral("update nf set nfdtemi = '2026-02-01' where nfcod = :0"), ultima);
    ExecutaSQL(QStringLiteral("update nf set nfdtemi = '2026-03-01' where nfcod = :0"), excluida);
    // The middle entry has value 0 but an ICMS of 12, so a plain percentage would divide 12 by 0.
    for (const auto &[nf, valor] : {std::pair{anterior, 100.0}, {ultima, 0.0}, {excluida, 50.0}})
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, "
                                  "nfiqtde, nfivl, nfivlicms) values (:0, 1, 100, 1001, 1, :1, "
                                  "12)"),
                   VarArrayOf({nf, valor}));
    // The values are bound by position: operation status, operation type, product, unit, supplier
    // and company.
    auto q = AbreConsultaSQL(
        TServicoEntradaNF::SQLUltimaEntrada(),
        VarArrayOf({QStringLiteral("G"), QStringLiteral("CO"), 100, 1001, FornRJ, Empresa}));
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName(QStringLiteral("nfinfnum")).AsInteger(), 1002);
    EXPECT_EQ(q->FieldByName(QStringLiteral("perc_vlicms")).AsFloat(), 0);
}

TEST_F(ServicoEntradaNFTest, StatusDaParcelaNovaPelaAutorizacao)
{
    for (const auto &[conf, status] : {std::pair{"S", "P"}, {"N", "E"}}) {
        ExecutaSQL(QStringLiteral("update conf set confusaautorizacaocpag = :0 where "
                                  "confempparcod = 1"),
                   QString::fromLatin1(conf));
        // The setting changes between the two passes within one process, so a value cached from
        // the first call would fail the second.
        EXPECT_EQ(TServicoEntradaNF::StatusParcelaNova(Empresa), QLatin1String(status));
    }
}

// Totals of an entry; other documents above 999,99 keep their exact sum; no instalments leave
// both instalment totals at zero.
TEST_F(ServicoEntradaNFTest, TotaisDaEntrada)
{
    TQuery itens(&dbvux());
    // Literal rows replace the real tables, so the sums depend only on column names. For example,
    // the ICMS base is 100 + 50.5 = 150.5 and the products are 500 + 250.25 = 750.25.
    itens.SQL().SetText(QStringLiteral(
        "select * from (values (100.0, 18.0, 0.0, 0.0, 5.0, 1.0, 2.0, 0.0, 10.0, 500.0, 3.0), "
        "(50.5, 9.09, 20.0, 3.6, 0.0, 0.0, 0.0, 7.0, 0.0, 250.25, 0.0)) as t(nfibcicms, "
        "nfivlicms, nfibcicmsst, nfivlicmsst, nfivlfrete, nfivlseguro, nfivldesc, nfivlisento, "
        "nfivlipi, nfivl, nfivldespnrat)"));
    itens.Open();
    TQuery parcelas(&dbvux());
    parcelas.SQL().SetText(QStringLiteral("select * from (values (300.0), (200.0)) as t(cprpgv)"));
    parcelas.Open();
    TQuery despesas(&dbvux());
    despesas.SQL().SetText(QStringLiteral("select * from (values (999.99), (0.02)) as t(nfodvc)"));
    despesas.Open();
    const TTotaisEntradaNF t = TServicoEntradaNF::SomaTotais(&itens, &parcelas, &despesas, 765.25);
    EXPECT_DOUBLE_EQ(t.BCICMS, 150.5);
    EXPECT_DOUBLE_EQ(t.VLICMSST, 3.6);
    EXPECT_DOUBLE_EQ(t.IPI, 10);
    EXPECT_DOUBLE_EQ(t.VlProdutos, 750.25);
    EXPECT_DOUBLE_EQ(t.DespNaoRateadas, 3);
    EXPECT_DOUBLE_EQ(t.Parcelas, 500);
    // The difference is the invoice total less the instalments: 765.25 − 500 = 265.25.
    EXPECT_DOUBLE_EQ(t.DifTotalNF, 265.25);
    // 999.99 + 0.02 is 1000.01. Comparing the formatted text checks the thousands separator as
    // well, and avoids an exact comparison of doubles.
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), t.OutrosDocumentos),
              QStringLiteral("1.000,01"));

    TQuery semParcelas(&dbvux());
    // "where false" keeps the column but returns no rows, which is different from passing no
    // dataset at all.
    semParcelas.SQL().SetText(QStringLiteral("select 1.0 as cprpgv where false"));
    semParcelas.Open();
    // The expenses may be null, and then nothing is read for them.
    const TTotaisEntradaNF s = TServicoEntradaNF::SomaTotais(&itens, &semParcelas, nullptr, 765.25);
    EXPECT_EQ(s.Parcelas, 0);
    // Without instalments the difference is 0 and not the full 765.25, so an invoice with none
    // typed does not appear to be unbalanced.
    EXPECT_EQ(s.DifTotalNF, 0);
}

// "Custo Previsto": none for quantity 0; one cost policy per product and partner.
TEST_F(ServicoEntradaNFTest, CustoPrevistoPorProdutoEParceiro)
{
    TQuery itens(&dbvux());
    // Freight, taxes and other additions are 0, the multiplier is 1 and the credits are "N", so
    // the expected cost is simply value divided by quantity.
    itens.SQL().SetText(QStringLiteral(
        "select nfiprocod, nfiqtde, nfivl, 0.0 as nfivlfrete, 0.0 as nfivlseguro, 0.0 as "
        "nfivldesc, 1.0 as nfiuvemult, 0.0 as nfivlipi, 0.0 as nfivloutrasdesp, 0.0 as "
        "nfivldespnrat, 0.0 as nfivlicmsst, 0.0 as nfivlicms, 0.0 as nfivlicmsefet, 0.0 as "
        "nfivlpis, 0.0 as nfivlcofins, 0.0 as nfivlfreteconhecfrete, 0.0 as "
        "nfivloutrasdespforn, 'N' as nfiaprovcredicms, 'N' as nfiaprovcredpiscofins, 'N' as "
        "nfiaprovcredipi from (values (100, 0.0, 50.0), (100, 4.0, 50.0), (100, 5.0, 60.0)) as "
        "t(nfiprocod, nfiqtde, nfivl)"));
    itens.Open();
    TDataSource ds;
    ds.SetDataSet(&itens);
    TCustoPrevistoNF custo;
    // The cost is taken from the row on which the dataset stands, so each Next below moves to
    // another case. Quantity 0 gives a null Variant, which callers can tell apart from a cost of
    // 0.
    EXPECT_TRUE(custo.Custo(&ds, FornRJ, false).IsNull());
    itens.Next();
    // 50 / 4 = 12.5 here, and 60 / 5 = 12 on the next row.
    EXPECT_DOUBLE_EQ(custo.Custo(&ds, FornRJ, false).AsFloat(), 12.5);
    itens.Next();
    EXPECT_DOUBLE_EQ(custo.Custo(&ds, FornRJ, false).AsFloat(), 12);
    // Three calls for product 100 and the same supplier share one policy. Changing only the
    // supplier below creates the second, so the partner is part of what identifies a policy.
    EXPECT_EQ(custo.PoliticasCriadas(), 1);
    custo.Custo(&ds, FornSemUF, false);
    EXPECT_EQ(custo.PoliticasCriadas(), 2);
}

} // namespace
