/*
 * Exercises TDMDoc against the test database: saving a receivable document, deleting it with the
 * reversal of its cash movements, and reactivating it. The fixture inserts shared rows once per
 * suite and, before each test, empties the working tables and rebuilds the register closing,
 * accounts and reversal type. Its helpers write documents, histories and movements directly in
 * SQL, so a test can start from a chosen state. A test then opens the document with Abre, calls
 * the operation and reads the outcome back with SQL. Refusals must leave the rows as they were and
 * no transaction open.
 */
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/receivables/DMDoc.h"
#include "finance/receivables/tests/FechamentoTestSupport.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/ValoresLidos.h"

namespace {

// The SQL strings below repeat these codes as literals (5201, 7101, 9103 and so on), so a new
// value here has to be changed there as well.
constexpr int UsuarioDoc = 5201;
constexpr int CaixaLojaDoc = 7101;  // closed up to 2026-03-15
constexpr int CaixaBancoDoc = 7102; // never closed
constexpr int TipoEF = 9101;
constexpr int TipoBR = 9102;
constexpr int TipoEL = 9103;
constexpr int TipoANCH = 9104;

using teste::Inteiro;
using teste::Texto;

class DMDocTest : public ValidacaoTest
{
protected:
    // Rows that the tests leave in place; "on conflict do nothing" lets the suite run again on a
    // database that already has them. The 'EL' type is left out because SetUp recreates it for
    // each test.
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        for (const char *sql : {
                 "insert into par (parcod, pardes, parcnpjcpf) values (5201, 'CAIXA JOAO', "
                 "'52998224725') on conflict do nothing",
                 "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (7101, 5001, "
                 "'CAIXA LOJA', 'A'), (7102, 5001, 'BANCO', 'A') on conflict do nothing",
                 "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9101, 'EFETIVACAO', "
                 "'EF'), (9102, 'BAIXA RECEBER', 'BR'), (9104, 'ANTECIPACAO DE CHEQUE', 'ANCH') "
                 "on conflict do nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // Also called by hand between the cases of the refusal test, so it must be able to run
    // repeatedly inside one test.
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = UsuarioDoc;
        // The order matters. The closings go first, since movements in closed days cannot be
        // touched while they exist; doccxmvcod is cleared before the movements it points to are
        // deleted, and the configured account before the accounts.
        for (const char *sql :
             {"delete from cxf", "delete from cxmvs", "update doc set doccxmvcod = null",
              "delete from cxmv", "delete from cde", "delete from docs", "delete from clicred",
              "delete from doc", "delete from tcxmv where tcxmvsigla = 'EL'",
              "update conf set confcontaestornoantecip = null", "delete from conta"})
            ExecutaSQL(QString::fromLatin1(sql));
        ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values "
                                  "(9103, 'ESTORNO', 'EL')"));
        // The two 'ESTORNO BAIXA' accounts differ only in conta_tipo. Reversing a credit is money
        // going out, so the tests expect 801 ('S') and never 802 ('E'); 803 serves anticipations
        // through conf.
        ExecutaSQL(QStringLiteral("insert into conta (conta_id, conta_descricao, conta_tipo) "
                                  "values (801, 'ESTORNO BAIXA', 'S'), (802, 'ESTORNO BAIXA', "
                                  "'E'), (803, 'ESTORNO ANTECIPACAO', 'S')"));
        ExecutaSQL(QStringLiteral("update conf set confcontaestornoantecip = 803 where "
                                  "confempparcod = 5001"));
        // Comes after the old movements are gone. Register 7102 gets no closing row, which is what
        // keeps it open.
        ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                                  "(5001, 7101, '2026-03-15')"));
    }

    // A document with its history, straight into the tables.
    int NovoDocumento(const QString &status, const QStringList &historico, double valor = 100)
    {
        const int doc = Inteiro(QStringLiteral("select nextval('seq_doc')"));
        // The invoice number 4455, not the document number D1, is what the refusal message quotes.
        // docfunparcod and docdsta are left out, so that the save test can look for them
        // afterwards.
        ExecutaSQL(QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docsta, docv, "
                                  "docnum, doc_notafiscal) values (:0, 5001, 'CRC', :1, :2, "
                                  "'D1', '4455')"),
                   VarArrayOf({Variant(doc), Variant(status), Variant(valor)}));
        // Spaces the history one minute apart so that ordering by docsd is unambiguous: {"LA",
        // "BA"} gives LA at 08:00 and BA at 08:01.
        int minuto = 0;
        for (const QString &s : historico)
            ExecutaSQL(QStringLiteral("insert into docs values (5001, :0, :1, timestamp "
                                      "'2026-03-01 08:00' + :2 * interval '1 minute', 5201)"),
                       VarArrayOf({Variant(doc), Variant(s), Variant(minuto++)}));
        return doc;
    }

    // A posted movement of the document, straight into the table.
    int NovoMovimento(int doc, int tipoMovimento, int caixa, double valor, const QString &data,
                      const QString &legado = QString(), const QString &status = "B")
    {
        const int mv = Inteiro(QStringLiteral("select nextval('seq_cxmv')"));
        // Lets the insert reach a closed day of the register. The movement is a credit ('C'), so
        // its reversal is expected as 'D'. The one date given fills both the posting timestamp and
        // the conciliation date, and an empty `legado` is stored as null.
        EscreveAntesDoFechamento(caixa, [&] {
            ExecutaSQL(
                QStringLiteral("insert into cxmv (cxmvcod, cxmvempparcod, cxmvtcxmvcod, "
                               "cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, cxmv_d_conc, "
                               "cxmvv, cxmvdoccod, cxmv_legado) values (:0, 5001, :1, :2, "
                               "'C', :3, cast(:4 as timestamp), cast(:4 as date), :5, :6, "
                               "nullif(:7, ''))"),
                VarArrayOf({Variant(mv), Variant(tipoMovimento), Variant(status), Variant(caixa),
                            Variant(data), Variant(valor), Variant(doc), Variant(legado)}));
        });
        return mv;
    }

    // The key is the document code followed by the company. A fatal assertion needs a void
    // function and leaves only this helper, not the test that called it.
    void Abre(TDMDoc &dm, int doc)
    {
        dm.Abrir(VarArrayOf({Variant(doc), Variant(EmpresaTeste)}));
        ASSERT_EQ(dm.Q().RecordCount(), 1);
    }

    // The document's reversals as text, in code order: type and register, value, account and note,
    // as in "D7102:95.00:801:...". The result is empty when there are none; a row with a null in
    // one of these columns is skipped, because || then yields null.
    static QString Estornos(int doc)
    {
        return Texto(QStringLiteral("select coalesce(string_agg(m.cxmvtipo || m.cxmvcxcod || ':' "
                                    "|| m.cxmvv || ':' || m.cxmv_conta_id || ':' || m.cxmvobs, "
                                    "',' order by m.cxmvcod), '') from cxmv m where "
                                    "m.cxmvdoccod = :0 and m.cxmvtcxmvcod = 9103"),
                     Variant(doc));
    }
};

} // namespace

TEST_F(DMDocTest, SaveWritesTheHistoryAndThePreviousStatus)
{
    const int doc = NovoDocumento("LA", {"LA", "BA"});
    TDMDoc dm;
    EXPECT_EQ(dm.CampoChave(), QStringLiteral("doccod"));
    Abre(dm, doc);
    // The document is at LA while its history ends in BA. The answer BA fits the latest history
    // status that differs from the current one; taking the second-to-last row would give LA.
    EXPECT_EQ(dm.RetornaStatusAnterior(), QStringLiteral("BA"));
    dm.Alterar();
    dm.Q().FieldByName("docsta").SetAsString("RN");
    ASSERT_TRUE(dm.Gravar(false));
    // The fixture's history is dated 2026-03-01, so the row written by the save sorts first:
    // status RN with the session's user, 5201.
    EXPECT_EQ(Texto("select docsdocsta || docsfunparcod from docs where docsdoccod = :0 order by "
                    "docsd desc limit 1",
                    Variant(doc)),
              QStringLiteral("RN5201"));
    EXPECT_EQ(Inteiro("select count(*) from doc where doccod = :0 and docfunparcod = 5201 and "
                      "docdsta > now() - interval '1 hour'",
                      Variant(doc)),
              1);
    // The history is now LA, BA, RN and the status RN, so the latest different status is still BA.
    EXPECT_EQ(dm.RetornaStatusAnterior(), QStringLiteral("BA"));
    const int semHistorico = NovoDocumento("LA", {});
    Abre(dm, semHistorico);
    EXPECT_EQ(dm.RetornaStatusAnterior(), QString());
}

TEST_F(DMDocTest, DeletingReversesTheMoneyPosted)
{
    struct Caso
    {
        const char *nome;
        QString status;
        bool movimento; // a settlement posting of 95 on the bank, over a legacy one of 100
        // Expected result of Estornos; empty when the deletion must post nothing.
        QString estornos;
    };
    // Status and cash both count: an open document gets no reversal even with movements, and a
    // settled one without movements has nothing to reverse. Deleting an already deleted document
    // still returns true.
    const QList<Caso> casos = {
        {"settled", "BA", true,
         QStringLiteral("D7102:95.00:801:Movimento lançado referente a estorno")},
        {"anticipated", "AN", true,
         QStringLiteral("D7102:95.00:803:Movimento lançado referente a estorno")},
        {"settled without cash", "BA", false, QString()},
        {"open", "LA", true, QString()},
        {"deleted again", "EX", false, QString()},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const int doc = NovoDocumento(caso.status, {"LA", caso.status});
        if (caso.movimento) {
            // This legacy movement of 100 sits on 10 March in a register closed up to 15 March.
            // The deletion must neither reverse it nor be refused because of it, so only the 95
            // shows up in the expected text.
            NovoMovimento(doc, TipoEF, CaixaLojaDoc, 100, "2026-03-10 09:00", "S");
            // An anticipation's credit is the one its document keeps in doccxmvcod.
            const bool antecipado = caso.status == QStringLiteral("AN");
            const int mv = NovoMovimento(doc, antecipado ? TipoANCH : TipoBR, CaixaBancoDoc, 95,
                                         "2026-03-20 09:00");
            if (antecipado)
                ExecutaSQL(QStringLiteral("update doc set doccxmvcod = :0 where doccod = :1"),
                           VarArrayOf({Variant(mv), Variant(doc)}));
        }
        TDMDoc dm;
        Abre(dm, doc);
        EXPECT_TRUE(dm.ExcluirDocumento());
        EXPECT_EQ(Texto("select docsta from doc where doccod = :0", Variant(doc)), "EX");
        EXPECT_EQ(Texto("select docsdocsta from docs where docsdoccod = :0 order by docsd desc "
                        "limit 1",
                        Variant(doc)),
                  "EX");
        EXPECT_EQ(Estornos(doc), caso.estornos);
        EXPECT_FALSE(dbvux().InTransaction());
    }
}

TEST_F(DMDocTest, DeletingIsRefusedWithoutChangingAnything)
{
    struct Caso
    {
        const char *nome;
        int caixa;
        // SQL run before the case to remove something the reversal needs; an empty string means
        // nothing to run.
        const char *preparo;
        QString mensagem;
    };
    const QList<Caso> casos = {
        {"closed register", CaixaLojaDoc, "",
         QStringLiteral("Estorno para o documento: 4455 não permitido. \r\nCaixa 7101 - CAIXA "
                        "LOJA está fechado \r\nDt. p/ Estorno: 15/03/2026")},
        {"no reversal type", CaixaBancoDoc, "delete from tcxmv where tcxmvsigla = 'EL'",
         QStringLiteral("Não existe um tipo de movimentação com a sigla \"EL\".")},
        {"no reversal account", CaixaBancoDoc,
         "delete from conta where conta_tipo = 'S' and "
         "conta_descricao = 'ESTORNO BAIXA'",
         QStringLiteral("É necessário configurar uma conta de saída 'ESTORNO BAIXA'.")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (*caso.preparo)
            ExecutaSQL(QString::fromLatin1(caso.preparo));
        const int doc = NovoDocumento("BA", {"LA", "BA"});
        // The same date suits both registers: 7101 is closed on that day, 7102 is not.
        NovoMovimento(doc, TipoBR, caso.caixa, 95, "2026-03-10 09:00");
        TDMDoc dm;
        Abre(dm, doc);
        // A closed register is checked at the deletion's time: close it up to far ahead.
        if (caso.caixa == CaixaLojaDoc)
            ExecutaSQL(QStringLiteral("update cxf set cxfdfech = current_date where cxfcxcod = "
                                      "7101"));
        try {
            dm.ExcluirDocumento();
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            QString esperado = caso.mensagem;
            // The closing was moved to today, so the date in the expected message moves too. The
            // database's current_date and the program's clock have to agree on the day.
            if (caso.caixa == CaixaLojaDoc)
                esperado.replace(QStringLiteral("15/03/2026"),
                                 QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
            EXPECT_EQ(e.Message(), esperado);
        }
        EXPECT_EQ(Texto("select docsta from doc where doccod = :0", Variant(doc)), "BA");
        // The two history rows (LA, BA) and the single movement are those the fixture wrote, so
        // neither an EX entry nor a reversal survived the exception.
        EXPECT_EQ(Inteiro("select count(*) from docs where docsdoccod = :0", Variant(doc)), 2);
        EXPECT_EQ(Inteiro("select count(*) from cxmv where cxmvdoccod = :0", Variant(doc)), 1);
        EXPECT_FALSE(dbvux().InTransaction());
        // Puts back what the case removed or changed. Otherwise the deleted 'EL' type would still
        // be missing in the "no reversal account" case.
        SetUp();
    }
}

TEST_F(DMDocTest, ReactivationRestoresThePreviousStatusAndItsMovements)
{
    const int doc = NovoDocumento("BA", {"LA", "BA"});
    const int baixa = NovoMovimento(doc, TipoBR, CaixaBancoDoc, 95, "2026-03-20 09:00");
    const int legado = NovoMovimento(doc, TipoEF, CaixaBancoDoc, 100, "2026-03-19 09:00", "S");
    TDMDoc dm;
    Abre(dm, doc);
    ASSERT_TRUE(dm.ExcluirDocumento());
    // A single code can be read because only the settlement is reversed; the legacy movement gets
    // no reversal.
    const int estorno = Inteiro("select cxmvcod from cxmv where cxmvdoccod = :0 and cxmvtcxmvcod = "
                                "9103",
                                Variant(doc));
    ASSERT_GT(estorno, 0);
    // Loads the row again as the deletion stored it, with status EX, before asking for the
    // reactivation.
    Abre(dm, doc);
    EXPECT_TRUE(dm.ReativarDocumento());
    EXPECT_EQ(Texto("select docsta from doc where doccod = :0", Variant(doc)), "BA");
    // The reversal is kept and marked X instead of being removed, and both original movements stay
    // at B. With codes 11, 12 and 13 the text would be "11B-,12BS,13X-"; the sequence makes code
    // order the order of creation.
    EXPECT_EQ(Texto("select string_agg(cxmvcod || cxmvsta || coalesce(cxmv_legado, '-'), ',' "
                    "order by cxmvcod) from cxmv where cxmvdoccod = :0",
                    Variant(doc)),
              QStringLiteral("%1B-,%2BS,%3X-").arg(baixa).arg(legado).arg(estorno));
    EXPECT_EQ(Texto("select cxmvobs from cxmv where cxmvcod = :0", Variant(estorno)),
              QStringLiteral("Movimento alterado para X no estorno de cancelamento do documento."));
    // A document not deleted is left alone.
    Abre(dm, doc);
    EXPECT_FALSE(dm.ReativarDocumento());
}

TEST_F(DMDocTest, ReactivationOnAClosedRegisterUndoesNothing)
{
    const int doc = NovoDocumento("EX", {"LA", "BA", "EX"});
    // No reversal exists here, so the refusal rests on this movement itself: its conciliation
    // date, 10 March, falls before the closing of 15 March, and the message names that date.
    const int mv = NovoMovimento(doc, TipoBR, CaixaLojaDoc, 95, "2026-03-10 09:00");
    TDMDoc dm;
    Abre(dm, doc);
    try {
        dm.ReativarDocumento();
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("O Movimento: %1, não pode ser estornado pois \r\n seu caixa: "
                                 "7101,  está fechado para a data de conciliação: 10/03/2026\r\n"
                                 "Estorno o fechamento (na data de conciliação informada) e "
                                 "tente estornar o cancelamento novamente.")
                      .arg(mv));
    }
    EXPECT_EQ(Texto("select docsta from doc where doccod = :0", Variant(doc)), "EX");
    EXPECT_EQ(Inteiro("select count(*) from docs where docsdoccod = :0", Variant(doc)), 3);
    // Counts the whole table without a filter, which works because SetUp empties it.
    EXPECT_EQ(Inteiro("select count(*) from cxmvs"), 0);
    EXPECT_FALSE(dbvux().InTransaction());
}
