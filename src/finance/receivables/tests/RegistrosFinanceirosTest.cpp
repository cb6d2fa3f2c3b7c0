/*
 * Checks on a live database how register movements, registers and instalments are saved, and the
 * rules on closed registers, settled statuses and special privileges. The fixture writes fixed
 * rows once, then sets the session's user and resets movements and closings before each test,
 * because saves record that user. NovoMovimento holds the path the movement tests share: open with
 * code 0, include, fill the fields through Q, save. The tests then read the tables with their own
 * SQL, so they judge what was stored and not what the module still holds in memory.
 */
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/receivables/DMCprpg.h"
#include "finance/receivables/DMCx.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/PrivilegioEspecial.h"
#include "finance/receivables/StatusDocumento.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/DateUtils.h"
#include "shell/ModeloPrivAcaoUsuario.h"
#include "testsupport/ValoresLidos.h"

namespace {

// These codes appear again as plain numbers in the seed rows and in expected texts such as
// "2X5101", so they have to be changed together.
constexpr int UsuarioRegistros = 5101;
constexpr int Cliente = 5102;
constexpr int CaixaFechado = 7001;
constexpr int CaixaNuncaFechado = 7002;

using teste::Inteiro;

class RegistrosFinanceirosTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // The order matters where one row names another: person 5102 is in par before cli refers
        // to it. Movement type 9001 is the one NovoMovimento uses, and the test without a type
        // shows that a save fails when the type does not exist.
        for (const char *sql : {
                 "insert into par (parcod, pardes, parcnpjcpf) values (5101, 'CAIXA MARIA', "
                 "'52998224725'), (5102, 'CLIENTE', '11144477735') on conflict do nothing",
                 "insert into cli (cliparcod) values (5102) on conflict do nothing",
                 "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (7001, 5001, "
                 "'CAIXA LOJA', 'A'), (7002, 5001, 'BANCO', 'A') on conflict do nothing",
                 "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9001, "
                 "'EFETIVACAO', 'EF') on conflict do nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // Set after the base SetUp, so that this user is the one in force when the test starts.
        // Saves and cancellations are expected to record 5101.
        Sessao.CodigoUsuario = UsuarioRegistros;
        for (const char *sql : {"delete from cxmvs", "delete from cxmv", "delete from cxf"})
            ExecutaSQL(QString::fromLatin1(sql));
        // Register 7001 has two closings, so a check has to go by the later one, March 15.
        // Register 7002 gets none and stands for a register never closed.
        ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                                  "(5001, 7001, '2026-03-14'), (5001, 7001, '2026-03-15')"));
    }

    // A new movement of register 7001 through the module, saved with Gravar.
    void NovoMovimento(TDMCxmv &dm, const QString &observacao)
    {
        // Code 0 matches no movement, so the module opens empty and Incluir can start a new
        // record. The key is given as code first, then company.
        dm.Abrir(VarArrayOf({Variant(0), Variant(EmpresaTeste)}));
        dm.Incluir();
        TQuery &q = dm.Q();
        // The user is left out on purpose: the save has to fill cxmvfunparcod from the session,
        // which a test checks later.
        q.FieldByName("cxmvempparcod").SetAsInteger(EmpresaTeste);
        q.FieldByName("cxmvcxcod").SetAsInteger(CaixaFechado);
        q.FieldByName("cxmvtcxmvcod").SetAsInteger(9001);
        q.FieldByName("cxmvsta").SetAsString("B");
        q.FieldByName("cxmvtipo").SetAsString("C");
        q.FieldByName("cxmvv").SetAsFloat(150.25);
        q.FieldByName("cxmvobs").SetAsString(observacao);
        // On failure ASSERT_TRUE leaves this helper only, and the test that called it goes on.
        ASSERT_TRUE(dm.Gravar(false));
    }
};

} // namespace

TEST_F(RegistrosFinanceirosTest, CashRegisterOpenOnADate)
{
    struct Caso
    {
        int caixa;
        QDateTime data;
        // True when the register still accepts movements on that day.
        bool aberto;
    };
    // A register is open on days after its last closing. March 1 is therefore closed although no
    // closing carries that date, and March 16 is open from midnight on. A register without
    // closings is open even in 2001, while code 0, which is no register, counts as closed.
    const QList<Caso> casos = {
        // Closed on the day asked, whatever the hour.
        {CaixaFechado, MakeDateTime(QDate(2026, 3, 15), QTime(0, 0)), false},
        {CaixaFechado, MakeDateTime(QDate(2026, 3, 15), QTime(23, 59, 59)), false},
        {CaixaFechado, MakeDateTime(QDate(2026, 3, 1), QTime(12, 0)), false},
        // The last closing the day before.
        {CaixaFechado, MakeDateTime(QDate(2026, 3, 16), QTime(0, 0)), true},
        {CaixaNuncaFechado, MakeDateTime(QDate(2001, 1, 1), QTime(8, 0)), true},
        {0, MakeDateTime(QDate(2026, 3, 16), QTime(8, 0)), false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2").arg(caso.caixa).arg(caso.data.toString()).toStdString());
        // The plain question and the check that also shows a message must agree for each case.
        EXPECT_EQ(TDMCx::CaixaAbertoNaData(caso.caixa, caso.data), caso.aberto);
        // The message is announced before the call that shows it. It carries the day alone, so
        // 23:59:59 on March 15 still reads 15/03/2026.
        if (!caso.aberto)
            EsperaMensagem(QStringLiteral("Data de Lançamento não permitida. Caixa fechado para a "
                                          "Data : ") +
                           caso.data.toString("dd/MM/yyyy"));
        EXPECT_EQ(TDMCx::ValidaCaixaAbertoNaData(caso.caixa, caso.data), caso.aberto);
    }
    // Asking about a date must leave no movement behind; SetUp had emptied the table.
    EXPECT_EQ(Inteiro("select count(*) from cxmv"), 0);
}

TEST_F(RegistrosFinanceirosTest, DocumentStatusesThatCountAsSettled)
{
    // Each entry holds the status, whether it is settled, and whether it is an advance or in
    // custody. AN and CS are both at once, BA is settled only, and an empty status is neither.
    const QList<std::tuple<QString, bool, bool>> casos = {
        {"BA", true, false},  {"AN", true, true},   {"CS", true, true}, {"EX", false, false},
        {"LA", false, false}, {"RN", false, false}, {"", false, false},
    };
    for (const auto &[status, baixado, antecipado] : casos) {
        EXPECT_EQ(DocStaBaixado(status), baixado) << status.toStdString();
        EXPECT_EQ(DocStaAntecipadoOuCustodia(status), antecipado) << status.toStdString();
    }
    // The blanks around the list are part of the text: callers paste it straight after "in", as
    // the query below does, and the leading one keeps the two apart.
    EXPECT_EQ(RetornaDocStaBaixados(), QStringLiteral(" ('AN','BA','CS')  "));
    // One settled document and one that is not, so a list that let everything through would count
    // two.
    ExecutaSQL(QStringLiteral("insert into doc (docempparcod, docsta, docv) values (5001, 'BA', "
                              "10), (5001, 'LA', 20)"));
    EXPECT_EQ(
        Inteiro(QStringLiteral("select count(*) from doc where docempparcod = 5001 and docsta "
                               "in") +
                RetornaDocStaBaixados()),
        1);
}

TEST_F(RegistrosFinanceirosTest, MovementSavesKeepOneOpenHistoryRow)
{
    TDMCxmv dm;
    EXPECT_EQ(dm.NomeTabela(), QStringLiteral("cxmv"));
    EXPECT_EQ(dm.CampoChave(), QStringLiteral("cxmvcod"));
    // The trailing blank belongs to the name.
    EXPECT_EQ(dm.NomeRegistro(), QStringLiteral("o Movimento de Caixa "));
    NovoMovimento(dm, QStringLiteral("RECEBIMENTO BALCAO"));
    // The code is read from the module after the save, when the new record has its number.
    const int codigo = dm.Q().FieldByName("cxmvcod").AsInteger();
    ASSERT_GT(codigo, 0);
    // Company first and code second, to suit the SQL below. Abrir takes the two the other way
    // round, so this array cannot be passed to it.
    const Variant chave = VarArrayOf({Variant(EmpresaTeste), Variant(codigo)});

    // The new movement's observation waits for the update to run again after the save; its
    // history row has it already.
    EXPECT_EQ(RetornaValorSQL("select coalesce(cxmvobs, '') from cxmv where cxmvempparcod = :0 "
                              "and cxmvcod = :1",
                              chave)
                  .AsString(),
              QString());
    // NovoMovimento never set this field, so the value shows that the save took it from the
    // session.
    EXPECT_EQ(Inteiro("select cxmvfunparcod from cxmv where cxmvcod = :0", Variant(codigo)),
              UsuarioRegistros);
    // This is the second update that brings the observation into cxmv itself.
    dm.GravaObservacao();
    EXPECT_EQ(
        RetornaValorSQL("select cxmvobs from cxmv where cxmvcod = :0", Variant(codigo)).AsString(),
        QStringLiteral("RECEBIMENTO BALCAO"));

    // A second save closes the open row and opens one, at one server time.
    dm.Abrir(VarArrayOf({Variant(codigo), Variant(EmpresaTeste)}));
    // The record is opened again by its key and put into edit mode before the status changes; this
    // takes the path of an update where NovoMovimento took that of an insert.
    dm.Alterar();
    dm.Q().FieldByName("cxmvsta").SetAsString("X");
    ASSERT_TRUE(dm.Gravar(false));
    // One history row for each save: the first with status 'B', the second with 'X'.
    EXPECT_EQ(Inteiro("select count(*) from cxmvs where cxmvscxmvempparcod = :0 and cxmvscxmvcod = "
                      ":1",
                      chave),
              2);
    // The open row is the one without an end time (cxmvsdhf). It has the new status and the user,
    // and also the observation, although this second save did not touch that field.
    EXPECT_EQ(Inteiro("select count(*) from cxmvs where cxmvscxmvcod = :0 and cxmvsdhf is null and "
                      "cxmvscxmvsta = 'X' and cxmvsparcod = :1 and cxmvsobs = 'RECEBIMENTO BALCAO'",
                      VarArrayOf({Variant(codigo), Variant(UsuarioRegistros)})),
              1);
    // Pairs the closed row with the open one and asks that the end of the first equals the start
    // of the second. Two separate clock readings would leave a small gap or overlap, and the count
    // would be 0.
    EXPECT_EQ(
        Inteiro("select count(*) from cxmvs f join cxmvs a on a.cxmvscxmvcod = f.cxmvscxmvcod "
                "and a.cxmvsdhf is null where f.cxmvscxmvcod = :0 and f.cxmvscxmvsta = 'B' "
                "and f.cxmvsdhf = a.cxmvsdhi",
                Variant(codigo)),
        1);
    EXPECT_EQ(
        RetornaValorSQL("select cxmvsta from cxmv where cxmvcod = :0", Variant(codigo)).AsString(),
        QStringLiteral("X"));
}

TEST_F(RegistrosFinanceirosTest, MovementWithoutTypeIsRefusedWithItsHistory)
{
    // The record is built by hand and not through NovoMovimento, which would fill in the type.
    TDMCxmv dm;
    dm.Abrir(VarArrayOf({Variant(0), Variant(EmpresaTeste)}));
    dm.Incluir();
    dm.Q().FieldByName("cxmvempparcod").SetAsInteger(EmpresaTeste);
    dm.Q().FieldByName("cxmvcxcod").SetAsInteger(CaixaFechado);
    dm.Q().FieldByName("cxmvsta").SetAsString("B");
    // cxmvtcxmvcod stays 0: no such type.
    EXPECT_THROW(dm.Gravar(false), EDatabaseError);
    // The movement and its history stand or fall together: after the refusal neither table may
    // hold a row.
    EXPECT_EQ(Inteiro("select count(*) from cxmv"), 0);
    EXPECT_EQ(Inteiro("select count(*) from cxmvs"), 0);
    // The failed save must also end its transaction; left open, it would take in the statements
    // that follow.
    EXPECT_FALSE(dbvux().InTransaction());
}

// A new register names no bank until one is given: NULL, which the key accepts (it refuses the
// 0 the other numbers start at).
TEST_F(RegistrosFinanceirosTest, NewRegisterNamesNoBank)
{
    TDMCx caixa;
    // A register is found by its own code alone, so the key is one value and not an array with the
    // company.
    caixa.Abrir(Variant(0));
    caixa.Incluir();
    caixa.Q().FieldByName("cxempparcod").SetAsInteger(EmpresaTeste);
    caixa.Q().FieldByName("cxdes").SetAsString("CAIXA NOVO");
    caixa.Q().FieldByName("cxsta").SetAsString("A");
    ASSERT_TRUE(caixa.Gravar(false));
    // The number exists only after the save. It is kept as a Variant, ready to be bound in both
    // statements below.
    const Variant novoCaixa = caixa.Q().FieldByName("cxcod").Value();
    EXPECT_EQ(Inteiro("select count(*) from cx where cxcod = :0 and cxbancod is null", novoCaixa),
              1);
    // SetUp does not empty cx, so the new register is removed here.
    ExecutaSQL(QStringLiteral("delete from cx where cxcod = :0"), novoCaixa);
}

TEST_F(RegistrosFinanceirosTest, CancelingAnInstalment)
{
    // Instalments go before the titles they belong to, and only those of the test company are
    // removed.
    ExecutaSQL(QStringLiteral("delete from cprpg where cprpgcprempparcod = 5001"));
    ExecutaSQL(QStringLiteral("delete from cpr where cprempparcod = 5001"));
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod) values "
                              "(5001, 41, 'CRC', 5102)"));
    // Two instalments of one title, so a cancellation that reached the whole title would show.
    ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                              "cprpgv, cprpgsta) values (5001, 41, 1, 50, 'A'), (5001, 41, 2, 50, "
                              "'A')"));
    TDMCprpg dm;
    EXPECT_EQ(dm.CampoChave(), QStringLiteral("cprpgcod"));
    // The key runs from the inside out: instalment 2, title 41, company.
    dm.Abrir(VarArrayOf({Variant(2), Variant(41), Variant(EmpresaTeste)}));
    // Exactly one row may be open before the cancellation, or it could touch more than the
    // instalment meant.
    ASSERT_EQ(dm.Q().RecordCount(), 1);
    EXPECT_TRUE(dm.CancelarParcela());
    // Each entry is code, status and user: "1A0" is untouched and has no user, "2X5101" is
    // cancelled by the session's user. Without the coalesce a NULL user would make the first entry
    // disappear from the list.
    EXPECT_EQ(RetornaValorSQL("select string_agg(cprpgcod || cprpgsta || coalesce(cprpgfunparcod, "
                              "0), ',' order by cprpgcod) from cprpg where cprpgcprcod = 41")
                  .AsString(),
              QStringLiteral("1A0,2X5101"));
}

TEST_F(RegistrosFinanceirosTest, PositionalInsertsOfTheHistoryAndLinkTables)
{
    // The inserts below name no columns and rely on the order in which the tables declare them. A
    // column moved or put in between would shift the values, so the test fills each table this way
    // and then reads the columns back by name.
    ExecutaSQL(QStringLiteral("delete from cde"));
    ExecutaSQL(QStringLiteral("delete from docs"));
    ExecutaSQL(QStringLiteral("delete from clicred"));
    ExecutaSQL(QStringLiteral("delete from cprpg where cprpgcprempparcod = 5001"));
    ExecutaSQL(QStringLiteral("delete from cpr where cprempparcod = 5001"));
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod) values (5001, 42)"));
    ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod) "
                              "values (5001, 42, 1)"));
    // The number comes from the sequence, so it does not clash with documents numbered the same
    // way.
    const int doc = RetornaValorSQL(QStringLiteral("select nextval('seq_doc')")).AsInteger();
    ExecutaSQL(QStringLiteral("insert into doc (doccod, docempparcod, docsta) values (:0, 5001, "
                              "'LA')"),
               Variant(doc));
    // One time, read once, is bound in both the docs and the clicred rows.
    const Variant agora(DataHoraServidor());

    // Company, document, status, time, user.
    ExecutaSQL(QStringLiteral("insert into docs values (:0,:1,:2,:3,:4)"),
               VarArrayOf({Variant(EmpresaTeste), Variant(doc), Variant("LA"), agora,
                           Variant(UsuarioRegistros)}));
    // Company, title, instalment, document: the title 42 is looked up again below to show it
    // landed in the right column.
    ExecutaSQL(QStringLiteral("insert into cde values (:0,:1,:2,:3)"),
               VarArrayOf({Variant(EmpresaTeste), Variant(42), Variant(1), Variant(doc)}));
    const int credito =
        RetornaValorSQL(QStringLiteral("select nextval('seq_clicred')")).AsInteger();
    ExecutaSQL(
        QStringLiteral("insert into clicred values (:0,:1,:2,:3,:4,:5,:6,:7)"),
        VarArrayOf({Variant(credito), Variant(Cliente), Variant(12.5), agora,
                    Variant(UsuarioRegistros), Variant("C"), Variant("DEVOLUCAO"), Variant(doc)}));

    // The movement is made through the module, so the history row written by hand belongs to one
    // that exists. Its observation is empty, which leaves 'Estorno' to the inserted row alone.
    TDMCxmv dm;
    NovoMovimento(dm, QString());
    const int movimento = dm.Q().FieldByName("cxmvcod").AsInteger();
    ExecutaSQL(QStringLiteral("insert into cxmvs values (:0,:1,'X',now(),null,'Estorno',:2)"),
               VarArrayOf({Variant(EmpresaTeste), Variant(movimento), Variant(UsuarioRegistros)}));

    // Status and user are read together; had they changed places with a neighbour, the text would
    // not be LA5101.
    EXPECT_EQ(RetornaValorSQL("select docsdocsta || docsfunparcod from docs where docsdoccod = :0",
                              Variant(doc))
                  .AsString(),
              QStringLiteral("LA5101"));
    EXPECT_EQ(Inteiro("select cdecprpgcprcod from cde where cdedoccod = :0", Variant(doc)), 42);
    // Type, client and observation lie in different parts of the value list, so a shift by one
    // column shows in this text.
    EXPECT_EQ(RetornaValorSQL("select clicredtipo || clicredcliparcod || clicredobs from clicred "
                              "where clicredcod = :0",
                              Variant(credito))
                  .AsString(),
              QStringLiteral("C5102DEVOLUCAO"));
    EXPECT_EQ(Inteiro("select count(*) from cxmvs where cxmvscxmvcod = :0 and cxmvsobs = 'Estorno'",
                      Variant(movimento)),
              1);
    // A document's company and code are one key.
    EXPECT_THROW(ExecutaSQL(QStringLiteral("insert into doc (doccod, docempparcod) values (:0, "
                                           "5001)"),
                            Variant(doc)),
                 EDatabaseError);
}

// The special privilege reads the user's own rows only: the support login holds every action
// right, yet not a special privilege it was not given.
TEST_F(RegistrosFinanceirosTest, SpecialPrivilegeDoesNotExemptTheSupportLogin)
{
    // The login belongs to the whole session, so it is kept here and put back after the loop. The
    // checks inside are EXPECTs, which do not leave the test early.
    const QString login = Sessao.Login;
    ExecutaSQL(QStringLiteral("delete from privesp where privespusucod = :0"),
               Variant(UsuarioRegistros));
    // User 5101 receives the one for paying; the one for receiving stays without a row.
    ExecutaSQL(QStringLiteral("insert into privesp (privespusucod, privespacao) values (:0, :1)"),
               VarArrayOf({Variant(UsuarioRegistros), Variant(PrivSelecionarCaixaBaixaPagar)}));
    struct Caso
    {
        QString login;
        QString acao;
        // The answer of PossuiPrivilegioEspecial, which makes no exception for a login.
        bool privilegio;
        // The answer of PossuiAcao for the same action, where the support login is exempt.
        bool acaoComIsencao;
    };
    // The user code stays 5101 throughout and only the login changes. For receiving, which has no
    // row, MARIA gets no from both functions, while the support login gets no from the first and
    // yes from the second.
    for (const Caso &c : {
             Caso{QStringLiteral("MARIA"), PrivSelecionarCaixaBaixaPagar, true, true},
             Caso{QStringLiteral("MARIA"), PrivSelecionarCaixaBaixaReceber, false, false},
             Caso{LoginSuporte, PrivSelecionarCaixaBaixaReceber, false, true},
         }) {
        SCOPED_TRACE((c.login + u' ' + c.acao).toStdString());
        Sessao.Login = c.login;
        EXPECT_EQ(PossuiPrivilegioEspecial(c.acao), c.privilegio);
        EXPECT_EQ(ModeloPrivAcaoUsuario::PossuiAcao(c.acao), c.acaoComIsencao);
    }
    Sessao.Login = login;
}
