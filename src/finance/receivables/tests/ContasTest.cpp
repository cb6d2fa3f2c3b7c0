/*
 * Runs the account screens' data modules and the finance service hook against a database, then
 * reads the tables back with SQL to see what was stored. The typed-account tests fill TDMCprCprpg
 * through Preenche, post it to run the checks and write it with Aplica. The cancelling tests skip
 * the screens: NovaConta and NovoDocumento insert the rows, TDMCPR or the service works on them,
 * and Situacao turns the result into one string to compare. Suite setup adds rows that may already
 * exist, while each test's setup resets the session user and the register's closing date.
 */
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "core/rules/ServicosFinanceiros.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/DMCPR.h"
#include "finance/receivables/DMCprCprpg.h"
#include "finance/receivables/DMCprpg.h"
#include "finance/receivables/RegistroFinanceiro.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/ValoresLidos.h"

namespace {

constexpr int UsuarioContas = 5401;
constexpr int ClienteContas = 5402;
constexpr int OutroContas = 5403;
constexpr int CaixaContas = 7301; // closed up to 2026-03-15
constexpr int Cobranca = 611;

using teste::Inteiro;
using teste::Texto;

// Returns a reference to the field itself, so a test can both type into it and read it; names are
// Latin-1 literals.
TField &F(TQuery *q, const char *nome)
{
    return q->FieldByName(QString::fromLatin1(nome));
}

// Fixture whose helpers are static and keep nothing in memory: what they create lives in the
// tables, and tests find it again by account code, document code or the number 555.
class ContasTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        // The base suite goes first: the rows below name company 5001, which is not inserted here.
        ValidacaoTest::SetUpTestSuite();
        // "on conflict do nothing" and "if not exists" let the list run again on a database that
        // already holds these rows. Code 9403 is the movement type the reversal test later looks
        // for.
        for (const char *sql : {
                 "insert into par (parcod, pardes, parcnpjcpf) values (5402, 'CLIENTE', "
                 "'11144477735'), (5403, 'OUTRO', '52998224725'), (5401, 'USUARIO', null) "
                 "on conflict do nothing",
                 "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (7301, 5001, "
                 "'CAIXA CONTAS', 'A') on conflict do nothing",
                 "insert into tc (tccod, tcdes) values (611, 'CARTEIRA') on conflict do nothing",
                 "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9401, "
                 "'EFETIVACAO', 'EF'), (9403, 'ESTORNO', 'EL') on conflict do nothing",
                 "insert into conta (conta_id, conta_descricao, conta_tipo) values (811, "
                 "'ESTORNO BAIXA', 'S') on conflict do nothing",
                 "create sequence if not exists seq_cpr5001",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // The tests expect this user in cprfunparcod and cprpgfunparcod of the accounts the
        // modules save.
        Sessao.CodigoUsuario = UsuarioContas;
        // Deletes every closing of the register, not just the usual one, so a closing dated today
        // that a failed test left behind cannot block the reversals of the next.
        ExecutaSQL(QStringLiteral("delete from cxf where cxfcxcod = 7301"));
        ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                                  "(5001, 7301, '2026-03-15')"));
    }

    // An account with open instalments of the given values, straight into the tables.
    static int NovaConta(const QList<double> &valores, int devedor = ClienteContas,
                         const QString &obs = QString())
    {
        // Draws from the sequence TDMCPR is expected to use when it saves, so inserted and saved
        // accounts of the company do not share a code.
        const int conta = Inteiro(QStringLiteral("select nextval('seq_cpr5001')"));
        // The stored total is the sum of the instalments, so {40, 60} gives an account of 100 that
        // agrees with its rows.
        double total = 0;
        for (double v : valores)
            total += v;
        // nullif turns an empty observation into null, so the default argument stores none.
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                                  "cprdevparcod, cprdocnum, cprdocserie, cprvt, cprobs) values "
                                  "(5001, :0, 'CRC', 5402, :1, 321, '1', :2, nullif(:3, ''))"),
                   VarArrayOf({Variant(conta), Variant(devedor), Variant(total), Variant(obs)}));
        // Incremented before use, so the instalments are numbered from 1 in list order: {40, 60}
        // gives 1 = 40 and 2 = 60, both with status "A".
        int numero = 0;
        for (double v : valores)
            ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, "
                                      "cprpgcod, cprpgv, cprpgsta, cprpgtccod) values (5001, :0, "
                                      ":1, :2, 'A', 611)"),
                       VarArrayOf({Variant(conta), Variant(++numero), Variant(v)}));
        return conta;
    }

    // A document of the instalment, linked through cde, with its history.
    static int NovoDocumento(int conta, int parcela, const QString &status,
                             const QString &statusParcela = QStringLiteral("E"))
    {
        // The document's value is 50 whatever the instalment's is, so it must not be used to check
        // amounts. Its invoice "321" is the number the refusal message of a reversal shows.
        const int doc = Inteiro(QStringLiteral("select nextval('seq_doc')"));
        ExecutaSQL(QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docsta, docv, "
                                  "docnum, doc_notafiscal) values (:0, 5001, 'CRC', :1, 50, "
                                  "'D1', '321')"),
                   VarArrayOf({Variant(doc), Variant(status)}));
        // A document starts its history at "LA"; "BA" gives the two rows LA, BA, while "LA" gives
        // just one.
        QStringList historico{QStringLiteral("LA")};
        if (status != QStringLiteral("LA"))
            historico << status;
        // One minute between rows gives the history a definite order: LA at 08:00, the next status
        // at 08:01.
        int minuto = 0;
        for (const QString &s : historico)
            ExecutaSQL(QStringLiteral("insert into docs values (5001, :0, :1, timestamp "
                                      "'2026-03-01 08:00' + :2 * interval '1 minute', 5401)"),
                       VarArrayOf({Variant(doc), Variant(s), Variant(minuto++)}));
        ExecutaSQL(QStringLiteral("insert into cde values (5001, :0, :1, :2)"),
                   VarArrayOf({Variant(conta), Variant(parcela), Variant(doc)}));
        // The instalment's status is set apart from the document's, so by default even a document
        // "EX" or "RN" hangs from an instalment "E".
        ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = :0 where cprpgcprcod = :1 and "
                                  "cprpgcod = :2"),
                   VarArrayOf({Variant(statusParcela), Variant(conta), Variant(parcela)}));
        return doc;
    }

    // One string per account, in instalment order: number, status, then ":" and the document's
    // status. The left joins keep instalments without a document, and for those the null
    // concatenation becomes an empty text, as in "1E:LA,4X". An instalment linked to two documents
    // would appear twice.
    static QString Situacao(int conta)
    {
        return Texto(QStringLiteral("select string_agg(cprpgcod || cprpgsta || coalesce(':' || "
                                    "docsta, ''), ',' order by cprpgcod) from cprpg left join cde "
                                    "on cdecprpgcprcod = cprpgcprcod and cdecprpgcod = cprpgcod "
                                    "left join doc on doccod = cdedoccod where cprpgcprcod = :0"),
                     Variant(conta));
    }

    // Fills a new account in the typed-account module: the instalments posted, then the account.
    static void Preenche(TDMCprCprpg &dm, const QList<std::pair<int, double>> &parcelas,
                         double total, const QString &tipo = QStringLiteral("CRC"))
    {
        // Leaves the account itself unposted, in insert state: posting it is what runs the checks
        // on the whole, so the caller does that once the instalments are in place.
        dm.AbrirConta(0);
        dm.QCPR->Insert();
        F(dm.QCPR, "cprtipo").SetAsString(tipo);
        F(dm.QCPR, "cprparcod").SetAsInteger(ClienteContas);
        F(dm.QCPR, "cprdocnum").SetAsInteger(555);
        F(dm.QCPR, "cprdocserie").SetAsString(QStringLiteral("2"));
        F(dm.QCPR, "cprvt").SetAsFloat(total);
        // Rows are posted in the order given, with the numbers given, so a case can type them out
        // of sequence.
        for (const auto &[numero, valor] : parcelas) {
            dm.QCPRPg->Insert();
            F(dm.QCPRPg, "cprpgcod").SetAsInteger(numero);
            F(dm.QCPRPg, "cprpgv").SetAsFloat(valor);
            F(dm.QCPRPg, "cprpgtccod").SetAsInteger(Cobranca);
            dm.QCPRPg->Post();
        }
    }

    static void Aplica(TDMCprCprpg &dm)
    {
        // Both datasets are written in one transaction, the account before its instalments.
        // CommitUpdates comes only after Confirmar, so an exception in either write leaves the
        // updates of both still uncommitted.
        TEscopoTransacao transacao(&dm);
        dm.QCPR->ApplyUpdates();
        dm.QCPRPg->ApplyUpdates();
        transacao.Confirmar();
        dm.QCPR->CommitUpdates();
        dm.QCPRPg->CommitUpdates();
    }
};

} // namespace

TEST_F(ContasTest, TypedAccountChecks)
{
    struct Caso
    {
        const char *nome;
        QList<std::pair<int, double>> parcelas;
        double total;
        QString mensagem; // empty: the account is saved
    };
    // The expected texts are compared whole, line breaks and accents included.
    const QString ordem = QStringLiteral(
        "As parcelas não estão lançadas em ordem. Observe a coluna Parc da tabela de "
        "parcelas.\r\nElas devem começar com 1 e ir aumentando de uma em uma.");
    const QString total =
        QStringLiteral("Valor total da conta não confere com o valor total das parcelas.");
    // Each row aims at one rule. 50 + 50.004 is 100.00 to the cent and passes; 50 + 50.006 is
    // 100.01 and is refused. 1, 2, 4 fails for lack of a 3 although its total agrees, while 2, 1,
    // 3 passes because the order of typing does not count. With no instalments the total 30 would
    // differ too, so the expected message shows that the missing instalment is reported first.
    const QList<Caso> casos = {
        {"total within the cent", {{1, 50}, {2, 50.004}}, 100.00, QString()},
        {"total off by a cent", {{1, 50}, {2, 50.006}}, 100.00, total},
        {"thirds in cents", {{1, 33.34}, {2, 33.33}, {3, 33.33}}, 100.00, QString()},
        {"numbered 1, 2, 4", {{1, 10}, {2, 10}, {4, 10}}, 30, ordem},
        {"numbered 2, 1, 3", {{2, 10}, {1, 10}, {3, 10}}, 30, QString()},
        {"no instalment", {}, 30, QStringLiteral("Uma conta deve ter ao menos uma parcela.")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Instalments go before accounts, because the subquery finds them through the account
        // rows. Clearing number 555 also keeps an account saved by an earlier case from meeting
        // the duplicate check.
        ExecutaSQL(QStringLiteral("delete from cprpg where cprpgcprcod in (select cprcod from cpr "
                                  "where cprdocnum = 555)"));
        ExecutaSQL(QStringLiteral("delete from cpr where cprdocnum = 555"));
        TDMCprCprpg dm;
        Preenche(dm, caso.parcelas, caso.total);
        // Saving is inside the try as well: if an accepted case throws, its message is compared
        // with an empty text and the test fails.
        try {
            dm.QCPR->Post();
            EXPECT_TRUE(caso.mensagem.isEmpty());
            Aplica(dm);
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), caso.mensagem);
            // A refused Post keeps the dataset inserting, so what was typed is still there to
            // correct.
            EXPECT_EQ(dm.QCPR->State(), dsInsert);
            continue;
        }
        const int conta = F(dm.QCPR, "cprcod").AsInteger();
        EXPECT_GT(conta, 0);
        // None of these columns was typed by Preenche: the debtor comes from the partner, the
        // invoice from the document number and the employee from the session user. A null in one
        // of them would make the whole string null and fail the comparison.
        EXPECT_EQ(Texto("select cprdevparcod || ':' || cpr_notafiscal || ':' || cprfunparcod || "
                        "':' || cprprev || cprnat from cpr where cprcod = :0",
                        Variant(conta)),
                  QStringLiteral("5402:555:5401:NA"));
        // Counting only the rows that meet the three conditions and comparing with the number
        // typed proves that they hold for all instalments. On a receivable cprpgparc is the plain
        // number, "1", without the count.
        EXPECT_EQ(Inteiro("select count(*) from cprpg where cprpgcprcod = :0 and cprpgsta = 'E' "
                          "and cprpgfunparcod = 5401 and cprpgparc = cprpgcod::text",
                          Variant(conta)),
                  caso.parcelas.size());
    }

    // Payables number their instalments "n / count"; the duplicate of a live account is refused.
    ExecutaSQL(QStringLiteral("delete from cprpg where cprpgcprcod in (select cprcod from cpr "
                              "where cprdocnum = 555)"));
    ExecutaSQL(QStringLiteral("delete from cpr where cprdocnum = 555"));
    {
        // 600 + 634.5 = 1234.5, so the total check passes. This account stays in the tables as the
        // one the next module must collide with.
        TDMCprCprpg dm;
        Preenche(dm, {{1, 600}, {2, 634.5}}, 1234.5, QStringLiteral("CPO"));
        dm.QCPR->Post();
        Aplica(dm);
        EXPECT_EQ(Texto("select string_agg(cprpgparc, ',' order by cprpgcod) from cprpg where "
                        "cprpgcprcod = :0",
                        F(dm.QCPR, "cprcod").Value()),
                  QStringLiteral("1 / 2,2 / 2"));
    }
    TDMCprCprpg dm;
    Preenche(dm, {{1, 600}, {2, 634.5}}, 1234.5, QStringLiteral("CPO"));
    // Partner, invoice number, series and value equal those of the stored account; the message
    // shows 1234.5 as "1.234,50".
    try {
        dm.QCPR->Post();
        ADD_FAILURE() << "duplicate saved";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Já existe um lançamento com essas mesmas "
                                              "caracteristicas.\r\nParceiro: 5402\r\nNum Nota: "
                                              "555\r\nSérie Nota: 2\r\nValor: 1.234,50\r\n"));
    }
    // Once its instalments are cancelled, the same account may be typed again.
    ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'X' where cprpgcprcod in (select "
                              "cprcod from cpr where cprdocnum = 555)"));
    // The refused Post left the same record inserting, so it can simply be posted again. Aplica is
    // not called, so this second account is not written through it.
    EXPECT_NO_THROW(dm.QCPR->Post());

    // A missing series matches only a missing series.
    ExecutaSQL(QStringLiteral("update cpr set cprdocserie = null where cprdocnum = 555"));
    // Back to "E", the stored account is live again; left at "X" it would no longer count as a
    // duplicate and the next Post would pass for the wrong reason.
    ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'E' where cprpgcprcod in (select "
                              "cprcod from cpr where cprdocnum = 555)"));
    TDMCprCprpg semSerie;
    Preenche(semSerie, {{1, 600}, {2, 634.5}}, 1234.5, QStringLiteral("CPO"));
    // Preenche typed series "2", so it is cleared to put a null against the stored null. Typing
    // "2" again afterwards makes the two differ, and the same record is accepted.
    F(semSerie.QCPR, "cprdocserie").Clear();
    EXPECT_THROW(semSerie.QCPR->Post(), Exception);
    F(semSerie.QCPR, "cprdocserie").SetAsString(QStringLiteral("2"));
    EXPECT_NO_THROW(semSerie.QCPR->Post());
}

TEST_F(ContasTest, TypedAccountFieldRules)
{
    TDMCprCprpg dm;
    Preenche(dm, {}, 10);
    try {
        // The rule acts while the field is being set, before any Post. The exception names the
        // field, and the field ends at 0: neither the -1 refused nor the 10 that Preenche had
        // typed.
        F(dm.QCPR, "cprvt").SetAsFloat(-1);
        ADD_FAILURE() << "negative value accepted";
    } catch (const TExcecaoDataSet &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Valor deve ser maior que zero."));
        EXPECT_EQ(e.Campo(), &F(dm.QCPR, "cprvt"));
        EXPECT_EQ(F(dm.QCPR, "cprvt").AsFloat(), 0);
    }
    // Each row breaks one rule and keeps the other: value 0 with a valid collection type, then
    // value 10 with collection type 0.
    const QList<std::tuple<double, int, QString>> parcelas = {
        {0, Cobranca, QStringLiteral("O valor da parcela deve ser maior que zero.")},
        {10, 0, QStringLiteral("Informe o tipo de cobrança da parcela.")},
    };
    for (const auto &[valor, cobranca, mensagem] : parcelas) {
        dm.QCPRPg->Insert();
        // The company key is filled in by the insert itself, not by the test.
        EXPECT_EQ(F(dm.QCPRPg, "cprpgcprempparcod").AsInteger(), EmpresaTeste);
        F(dm.QCPRPg, "cprpgcod").SetAsInteger(1);
        F(dm.QCPRPg, "cprpgv").SetAsFloat(valor);
        F(dm.QCPRPg, "cprpgtccod").SetAsInteger(cobranca);
        try {
            dm.QCPRPg->Post();
            ADD_FAILURE() << mensagem.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), mensagem);
        }
        // The refused row is still being inserted; cancelling it gives the next case a fresh one.
        dm.QCPRPg->Cancel();
    }
}

TEST_F(ContasTest, EditingATypedAccount)
{
    // The partner's change carries the debtor along; an observation alone leaves it.
    struct Caso
    {
        const char *nome;
        bool parceiro;
        int devedor;
    };
    for (const Caso &caso :
         {Caso{"partner", true, OutroContas}, Caso{"observation", false, 5999}}) {
        SCOPED_TRACE(caso.nome);
        // Debtor 5999 is neither the old partner 5402 nor the new one 5403, so the stored code
        // tells whether the edit moved it: 5403 after a change of partner, 5999 after an
        // observation alone.
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (5999, 'DEVEDOR') on "
                                  "conflict do nothing"));
        const int conta = NovaConta({40, 60}, 5999);
        TDMCprCprpg dm;
        dm.AbrirConta(conta);
        ASSERT_EQ(dm.QCPRPg->RecordCount(), 2);
        // The description belongs to the collection type's row, so the instalment query must bring
        // it along with code 611.
        EXPECT_EQ(F(dm.QCPRPg, "tcdes").AsString(), QStringLiteral("CARTEIRA"));
        dm.QCPR->Edit();
        if (caso.parceiro)
            F(dm.QCPR, "cprparcod").SetAsInteger(OutroContas);
        F(dm.QCPR, "cprobs").SetAsString(QStringLiteral("CONFERIDA"));
        dm.QCPR->Post();
        Aplica(dm);
        EXPECT_EQ(Texto("select cprdevparcod || ':' || cprobs from cpr where cprcod = :0",
                        Variant(conta)),
                  QString::number(caso.devedor) + QStringLiteral(":CONFERIDA"));
    }

    // An account with an effectivated instalment, or one whose money was posted (settled,
    // anticipated, in custody), cannot be edited; a renegotiated document leaves it free.
    for (const char *status : {"LA", "BA", "AN", "CS", "RN"}) {
        SCOPED_TRACE(status);
        // Only instalment 1 gets a document, and that one is enough to lock the account. Its
        // instalment is "E" in all five cases, so what separates "RN" from the others is the
        // document's status.
        const int conta = NovaConta({40, 60});
        NovoDocumento(conta, 1, QString::fromLatin1(status));
        TDMCprCprpg dm;
        dm.AbrirConta(conta);
        EXPECT_EQ(dm.QCPRPg->RecordCount(), 2);
        const bool livre = QByteArray(status) == "RN";
        // The refusal must come from Edit, before anything can be typed, and must leave the
        // dataset browsing.
        try {
            dm.QCPR->Edit();
            EXPECT_TRUE(livre) << "edit allowed";
        } catch (const Exception &e) {
            EXPECT_FALSE(livre);
            EXPECT_EQ(e.Message(), QStringLiteral("Esta conta possui parcelas que já foram "
                                                  "efetivadas! Não é possivel alterar as "
                                                  "parcelas que já foram efetivadas."));
        }
        EXPECT_EQ(dm.QCPR->State(), livre ? dsEdit : dsBrowse);
    }
}

TEST_F(ContasTest, AccountModuleSavesTheAccountWithItsInstalments)
{
    TDMCPR dm;
    dm.Abrir(VarArrayOf({Variant(0), Variant(EmpresaTeste)}));
    dm.Incluir();
    TQuery &q = dm.Q();
    q.FieldByName(QStringLiteral("cprempparcod")).SetAsInteger(EmpresaTeste);
    q.FieldByName(QStringLiteral("cprtipo")).SetAsString(QStringLiteral("CPO"));
    q.FieldByName(QStringLiteral("cprparcod")).SetAsInteger(OutroContas);
    q.FieldByName(QStringLiteral("cprdocnum")).SetAsInteger(9876);
    TDMCprpg *parcelas = dm.getCprpg();
    // Asking again returns the same module, so instalments typed through this pointer belong to
    // the set that Gravar saves.
    EXPECT_EQ(dm.getCprpg(), parcelas);
    for (int i = 1; i <= 3; ++i) {
        parcelas->Incluir();
        parcelas->Q().FieldByName(QStringLiteral("cprpgcod")).SetAsInteger(i);
        // 10.5 + 21 + 31.5 = 63. The account's total is not typed, so the 63.00 read back below
        // must have come from the save.
        parcelas->Q().FieldByName(QStringLiteral("cprpgv")).SetAsFloat(10.5 * i);
        parcelas->Q().FieldByName(QStringLiteral("cprpgsta")).SetAsString(QStringLiteral("A"));
        parcelas->Q().Post();
    }
    // nextval uses up one code and the save should take the following one. This holds while the
    // sequence steps by one and nothing else draws from it in between.
    const int proxima = Inteiro(QStringLiteral("select nextval('seq_cpr5001') + 1"));
    ASSERT_TRUE(dm.Gravar(false));
    const int conta = q.FieldByName(QStringLiteral("cprcod")).AsInteger();
    EXPECT_EQ(conta, proxima);
    // Besides the total, the debtor 5403 follows the partner and 5401 is the session user; neither
    // was typed.
    EXPECT_EQ(Texto("select cprvt || ':' || cprdevparcod || ':' || cprfunparcod from cpr where "
                    "cprcod = :0 and cprempparcod = 5001",
                    Variant(conta)),
              QStringLiteral("63.00:5403:5401"));
    EXPECT_EQ(Inteiro("select count(*) from cprpg where cprpgcprcod = :0 and cprpgcprempparcod = "
                      "5001",
                      Variant(conta)),
              3);
    EXPECT_FALSE(dbvux().InTransaction());
}

TEST_F(ContasTest, CancellingAnAccountAndUndoingIt)
{
    // Documents "LA" (one already deleted before), an instalment already cancelled.
    const int conta = NovaConta({10, 20, 30, 40});
    NovoDocumento(conta, 1, QStringLiteral("LA"));
    NovoDocumento(conta, 2, QStringLiteral("LA"));
    NovoDocumento(conta, 3, QStringLiteral("EX"));
    ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'X', cprpgobs = 'JA CANCELADA' where "
                              "cprpgcprcod = :0 and cprpgcod = 4"),
               Variant(conta));
    const QString antes = Situacao(conta);
    // Instalment 3 is "E" beside a deleted document and 4 has no document, so undoing the
    // cancelling has to tell these apart from 1 and 2.
    EXPECT_EQ(antes, QStringLiteral("1E:LA,2E:LA,3E:EX,4X"));
    {
        TDMCPR dm;
        dm.Abrir(VarArrayOf({Variant(conta), Variant(EmpresaTeste)}));
        // The result is false although the cancelling was done, as the next check shows; it must
        // not be read as a failure.
        EXPECT_FALSE(dm.CancelarConta());
    }
    EXPECT_EQ(Situacao(conta), QStringLiteral("1X:EX,2X:EX,3X:EX,4X"));
    // No document here was settled, so there is no cash to reverse and no movement may appear.
    EXPECT_EQ(Inteiro("select count(*) from cxmv join cde on cdedoccod = cxmvdoccod where "
                      "cdecprpgcprcod = :0",
                      Variant(conta)),
              0);
    {
        // A new module is opened for the undo, so what it restores has to come from the tables and
        // not from the memory of the first one.
        TDMCPR dm;
        dm.Abrir(VarArrayOf({Variant(conta), Variant(EmpresaTeste)}));
        EXPECT_FALSE(dm.EstornarCancelamentoConta());
    }
    // Only what the cancelling changed is undone: documents 1 and 2 return to "LA", 3 stays "EX"
    // and instalment 4 stays "X" with its own observation.
    EXPECT_EQ(Situacao(conta), antes);
    EXPECT_EQ(Texto("select coalesce(cprpgobs, '-') from cprpg where cprpgcprcod = :0 and "
                    "cprpgcod = 4",
                    Variant(conta)),
              QStringLiteral("JA CANCELADA"));
    EXPECT_FALSE(dbvux().InTransaction());
}

TEST_F(ContasTest, CancellingReversesSettledCashOrNothing)
{
    const int conta = NovaConta({10, 20});
    const int aberto = NovoDocumento(conta, 1, QStringLiteral("LA"));
    const int baixado = NovoDocumento(conta, 2, QStringLiteral("BA"));
    // The movement is worth 19.5 while the instalment is 20 and the document 50, so the amount of
    // the reversal shows which one it was taken from. Its date, 20 March, falls after the
    // register's closing on the 15th.
    ExecutaSQL(QStringLiteral("insert into cxmv (cxmvcod, cxmvempparcod, cxmvtcxmvcod, cxmvsta, "
                              "cxmvtipo, cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv, cxmvdoccod) "
                              "values (nextval('seq_cxmv'), 5001, 9401, 'B', 'C', 7301, "
                              "'2026-03-20 10:00', '2026-03-20', 19.5, :0)"),
               Variant(baixado));
    const QString antes = Situacao(conta);

    // The register closed on the day of the reversal: nothing changes.
    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                              "(5001, 7301, current_date)"));
    {
        TDMCPR dm;
        dm.Abrir(VarArrayOf({Variant(conta), Variant(EmpresaTeste)}));
        try {
            dm.CancelarConta();
            ADD_FAILURE() << "cancelled on a closed register";
        } catch (const Exception &e) {
            // Only the start of the message is compared; the reason that follows it is left open.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Estorno para o documento: 321 não "
                                                              "permitido. ")))
                << e.Message().toStdString();
        }
    }
    // Instalment 1 has no cash behind it, yet it too must be unchanged: one refused reversal
    // undoes the cancelling of the whole account, with no cprpgcancconta left filled.
    EXPECT_EQ(Situacao(conta), antes);
    EXPECT_EQ(Inteiro("select count(*) from cprpg where cprpgcprcod = :0 and cprpgcancconta is "
                      "not null",
                      Variant(conta)),
              0);
    EXPECT_FALSE(dbvux().InTransaction());

    // Removes only today's closing; the one of 15 March stays, and the same cancelling now goes
    // through.
    ExecutaSQL(QStringLiteral("delete from cxf where cxfcxcod = 7301 and cxfdfech = "
                              "current_date"));
    {
        TDMCPR dm;
        dm.Abrir(VarArrayOf({Variant(conta), Variant(EmpresaTeste)}));
        dm.CancelarConta();
    }
    EXPECT_EQ(Situacao(conta), QStringLiteral("1X:EX,2X:EX"));
    // The reversal has type 9403 and the opposite nature, "D" against the "C" received, with the
    // movement's 19.50 and status "B".
    EXPECT_EQ(Texto("select string_agg(cxmvtipo || cxmvv || cxmvsta, ',' order by cxmvcod) "
                    "from cxmv where cxmvdoccod = :0 and cxmvtcxmvcod = 9403",
                    Variant(baixado)),
              QStringLiteral("D19.50B"));
    EXPECT_EQ(Inteiro("select count(*) from cxmv where cxmvdoccod = :0", Variant(aberto)), 0);
}

TEST_F(ContasTest, EarlierLibrariesReachFinanceThroughCore)
{
    const int conta = NovaConta({15});
    NovoDocumento(conta, 1, QStringLiteral("LA"));
    TMemTable documentos;
    TMemTable parcelas;
    // Must run before the registration below: until then the call is expected to raise the "not
    // available" message. The two tables have no fields, as the call should not get as far as
    // using them.
    try {
        ServicosFinanceiros().EfetivarComRenegociacao(0, CaixaContas, 0, documentos, parcelas);
        ADD_FAILURE() << "renegotiation ran";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Função ainda não disponível: EfetivarComRenegociacao"));
    }
    // From here on the calls reach the receivables code, and cancelling and undoing give the same
    // statuses as through TDMCPR.
    RegistrarServicosContasReceber();
    ServicosFinanceiros().CancelarConta(conta, EmpresaTeste);
    EXPECT_EQ(Situacao(conta), QStringLiteral("1X:EX"));
    ServicosFinanceiros().EstornarCancelamentoConta(conta, EmpresaTeste);
    EXPECT_EQ(Situacao(conta), QStringLiteral("1E:LA"));
    // An unknown account raises an error with its code instead of ending quietly with nothing
    // cancelled.
    try {
        ServicosFinanceiros().CancelarConta(987654, EmpresaTeste);
        ADD_FAILURE() << "missing account cancelled";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Conta 987654 não encontrada."));
    }
}
