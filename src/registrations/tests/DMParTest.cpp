/*
 * Tests the partner query `QPar` of `TDMPar`, the edit marks on clients and orders, and the choice
 * of a partner's state registration, all against a real PostgreSQL database. `SetUp` rebuilds a
 * small set of companies and partners before each test, so the tests don't depend on each other's
 * rows. The partner tests open `QPar` on one code, insert, edit or delete through it, and then
 * mostly check the result with separate SQL rather than trusting the dataset. The mark tests call
 * free functions that work on the session's company, so the session has to be set up first.
 */
#include "registrations/DMPar.h"
#include "CadastrosTestSupport.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/validation/Documentos.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedDialogs.h"
#include "registrations/RegistroEmEdicao.h"
#include "testsupport/TestDatabase.h"

#include <QDate>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

// The SQL texts below spell out 7001 instead of using this constant, so the two must be changed
// together.
constexpr int empresa = 7001;

class ParceiroTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        // Turns a failure reported by the scripted dialogs into a non-fatal test failure, so the
        // test carries on to its other checks.
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        Application().OnException = nullptr;
        ReiniciaSessao();
        // Comes after the session reset, so the company chosen here is what the test runs with.
        DefineEmpresaSessao(empresa);
        // Rows that refer to partners are deleted before `par` and inserted after it, an order
        // that also holds under foreign keys. Client 7200 has both an `cli_ie_ent` of 999 and a
        // `parierg` of 111, while 7201 has no `cli` row at all; the state registration test relies
        // on that difference. The cleanup of `par` covers codes 7000 to 7999, so a test that
        // creates a partner outside that range must delete it itself.
        for (const char *sql :
             {"delete from pv where pvempparcod in (7001, 7002)", "delete from cli",
              "delete from conf where confempparcod in (7001, 7002)",
              "delete from emp where empparcod in (7001, 7002)",
              "delete from par where parcod between 7000 and 7999",
              "insert into par (parcod, pardes, parfan, parcnpjcpf, parierg) values "
              "(7001, 'EMPRESA A', 'A', '*', ''), (7002, 'EMPRESA B', 'B', '*', ''), "
              "(7100, 'JOAO VENDEDOR', 'JOAO', '*', 'RG1'), "
              "(7101, 'MARIA CAIXA', 'MARIA', '*', 'RG2'), "
              "(7200, 'MERCADO SOL', 'SOL', '12345678000195', '111'), "
              "(7201, 'PADARIA LUA', 'LUA', '*', '222')",
              "insert into emp (empparcod) values (7001), (7002)",
              "insert into conf (confempparcod, conf_usa_dv_vux_par) values (7001, 'N')",
              "insert into cli (cliparcod, cli_ie_ent) values (7200, '999')"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // The session is global, and tests change it, for example `FaturarEnderecoCadastro`, so it is
    // reset for whatever runs next.
    void TearDown() override { ReiniciaSessao(); }

    // Closes first so the same module can be reopened on another code. With -1 no partner matches,
    // which gives an empty open dataset ready for `Insert`.
    static void Abre(TDMPar &dm, qint64 codigo)
    {
        dm.QPar->Close();
        dm.QPar->Params()[0].SetValue(Variant(codigo));
        dm.QPar->Open();
    }

    // Posts and applies as the owners do.
    static void Grava(TDMPar &dm)
    {
        // `Post` runs the record checks and keeps the row in the update cache; `ApplyUpdates`
        // sends it to the database, and `CommitUpdates` then empties the cache. The order can't be
        // changed.
        dm.QPar->Post();
        dm.QPar->ApplyUpdates();
        dm.QPar->CommitUpdates();
    }

    // Fills four of the five mandatory fields. The document, `parcnpjcpf`, is left to the caller
    // because its handling is what the tests vary.
    static void PreencheObrigatorios(TDMPar &dm)
    {
        TQuery &q = *dm.QPar;
        q.FieldByName(QStringLiteral("pardes")).SetAsString(QStringLiteral("NOVO CLIENTE"));
        q.FieldByName(QStringLiteral("parfan")).SetAsString(QStringLiteral("NOVO"));
        q.FieldByName(QStringLiteral("parmuncod")).SetAsInteger(3550308);
        q.FieldByName(QStringLiteral("parpaiscod")).SetAsInteger(1);
    }

    TScriptedDialogs dialogs;
};

// A new partner gets its code from the sequence, with two check digits appended when the company's
// flag is "S". The document loses its punctuation and has its letters put in upper case, so
// "ab.c12-3" is stored as "ABC123", while a lone "*" is kept.
TEST_F(ParceiroTest, NovoParceiroRecebeCodigoDatasEDocumentoLimpo)
{
    struct Caso
    {
        const char *dv;       // conf_usa_dv_vux_par
        const char *digitado; // document typed
        const char *gravado;  // document stored
    };
    for (const Caso &c : {Caso{"N", "12.345.678/0001-95", "12345678000195"},
                          Caso{"S", "123.456.789-09", "12345678909"}, Caso{"N", "*", "*"},
                          Caso{"S", "ab.c12-3", "ABC123"}}) {
        SCOPED_TRACE(c.digitado);
        ExecutaSQL(QStringLiteral("update conf set conf_usa_dv_vux_par = :0 where "
                                  "confempparcod = 7001"),
                   QString::fromLatin1(c.dv));
        // `setval` marks 122 as already used, so the next value drawn is 123. It is repeated in
        // each pass to keep the expected code the same.
        ExecutaSQL(QStringLiteral("select setval('seq_par', 122)"));
        TDMPar dm;
        EXPECT_TRUE(dm.objectName().isEmpty());
        Abre(dm, -1);
        dm.QPar->Insert();
        // The code is still 0 after `Insert`; the real one is there once `Grava` has run.
        EXPECT_EQ(dm.QPar->FieldByName(QStringLiteral("parcod")).AsInteger(), 0);
        EXPECT_EQ(dm.QPar->FieldByName(QStringLiteral("parsit")).AsString(), QStringLiteral("A"));
        EXPECT_TRUE(dm.QPar->FieldByName(QStringLiteral("parcnpjcpf")).EditMask().isEmpty());
        PreencheObrigatorios(dm);
        dm.QPar->FieldByName(QStringLiteral("parcnpjcpf"))
            .SetAsString(QString::fromLatin1(c.digitado));
        Grava(dm);

        // Wrapping the flag in `QByteArray` compares the text; a plain `==` on two `const char *`
        // would compare addresses.
        const qint64 esperado =
            QByteArray(c.dv) == "S" ? AcrescentaDigitosVerificadores(123) : qint64(123);
        EXPECT_EQ(dm.QPar->FieldByName(QStringLiteral("parcod")).AsLargeInt(), esperado);
        const Variant linha = RetornaValorSQL(
            QStringLiteral("select parcnpjcpf, pardcad, pardua, parsit from par where parcod = :0"),
            esperado);
        EXPECT_EQ(linha[0].AsString(), QString::fromLatin1(c.gravado));
        EXPECT_EQ(linha[1].AsDate(), QDate::currentDate());
        EXPECT_EQ(linha[2].AsDate(), QDate::currentDate());
        EXPECT_EQ(linha[3].AsString(), QStringLiteral("A"));
        // The same code comes up again in a later pass, and `SetUp` doesn't clear this range, so
        // the row has to go now.
        ExecutaSQL(QStringLiteral("delete from par where parcod = :0"), esperado);
    }
    // The expected code above comes from this same function, so its shape is checked on its own:
    // 123 followed by two more digits.
    EXPECT_EQ(QString::number(AcrescentaDigitosVerificadores(123)).left(3), QStringLiteral("123"));
    EXPECT_EQ(QString::number(AcrescentaDigitosVerificadores(123)).size(), 5);
}

TEST_F(ParceiroTest, EdicaoMudaSoAUltimaAlteracaoEGuardaODocumentoComoDigitado)
{
    // Both dates are set in the past so that a rewritten one shows. The municipality and country
    // are filled too, since `SetUp` leaves them out and they are mandatory.
    ExecutaSQL(QStringLiteral("update par set pardcad = '2020-01-02', pardua = '2020-01-02', "
                              "parmuncod = 3550308, parpaiscod = 1 where parcod = 7201"));
    TDMPar dm;
    Abre(dm, 7201);
    dm.QPar->Edit();
    dm.QPar->FieldByName(QStringLiteral("parcnpjcpf"))
        .SetAsString(QStringLiteral("123.456.789-09"));
    Grava(dm);
    const Variant linha = RetornaValorSQL(
        QStringLiteral("select parcod, parcnpjcpf, pardcad, pardua from par where parcod = 7201"));
    EXPECT_EQ(linha[0].AsInteger(), 7201);
    // Unlike on insertion, the punctuation stays in the stored document.
    EXPECT_EQ(linha[1].AsString(), QStringLiteral("123.456.789-09"));
    EXPECT_EQ(linha[2].AsDate(), QDate(2020, 1, 2));
    EXPECT_EQ(linha[3].AsDate(), QDate::currentDate());
}

TEST_F(ParceiroTest, CampoObrigatorioVazioParaAGravacao)
{
    for (const char *campo : {"parcnpjcpf", "pardes", "parfan", "parmuncod", "parpaiscod"}) {
        SCOPED_TRACE(campo);
        const int antes = RetornaValorSQL(QStringLiteral("select count(*) from par")).AsInteger();
        TDMPar dm;
        Abre(dm, -1);
        dm.QPar->Insert();
        PreencheObrigatorios(dm);
        // Fills the last mandatory field, so that the one cleared next is the sole reason for the
        // refusal.
        dm.QPar->FieldByName(QStringLiteral("parcnpjcpf")).SetAsString(QStringLiteral("*"));
        dm.QPar->FieldByName(QString::fromLatin1(campo)).Clear();
        EXPECT_THROW(dm.QPar->Post(), Exception);
        // The refused row stays in insert state, so it can still be corrected and posted again.
        EXPECT_EQ(dm.QPar->State(), dsInsert);
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from par")).AsInteger(), antes);
    }
}

TEST_F(ParceiroTest, ExclusaoDeParceiroSempreRecusada)
{
    TDMPar dm;
    Abre(dm, 7201);
    try {
        dm.QPar->Delete();
        // Reached only if `Delete` returns without throwing.
        ADD_FAILURE() << "excluiu";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Exclusão Rejeitada. Não é possível excluir um "
                                              "parceiro!"));
    }
    // The refusal comes before anything enters the update cache, so a later `ApplyUpdates` has no
    // deletion to send.
    EXPECT_FALSE(dm.QPar->UpdatesPending());
    EXPECT_TRUE(ExisteRegistroSQL(QStringLiteral("select parcod from par where parcod = 7201")));
}

// A 14-digit document gets a mask and "*" gets none. Using one module for both shows that the mask
// is worked out again on each opening.
TEST_F(ParceiroTest, MascaraDoDocumentoSegueOConteudo)
{
    TDMPar dm;
    Abre(dm, 7200);
    EXPECT_FALSE(dm.QPar->FieldByName(QStringLiteral("parcnpjcpf")).EditMask().isEmpty());
    Abre(dm, 7201);
    EXPECT_TRUE(dm.QPar->FieldByName(QStringLiteral("parcnpjcpf")).EditMask().isEmpty());
}

// The marks of clients and orders: taken, refused to others while held (on a client to the
// holder too), cleared.
TEST_F(ParceiroTest, MarcaDeRegistroEmEdicao)
{
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod) values (7001, 50), (7002, 51)"));
    struct Caso
    {
        const char *tipo;
        int codigo;
    };
    for (const Caso &c : {Caso{"cliente", 7200}, Caso{"pedido", 50}}) {
        const QString tipo = QString::fromLatin1(c.tipo);
        SCOPED_TRACE(c.tipo);
        // 0 stands for nobody editing.
        EXPECT_EQ(UsuarioEditandoRegistro(tipo, c.codigo), 0);
        EXPECT_TRUE(MarcaRegistroEmEdicao(true, tipo, c.codigo, 7100));
        EXPECT_EQ(UsuarioEditandoRegistro(tipo, c.codigo), 7100);
        EXPECT_FALSE(MarcaRegistroEmEdicao(true, tipo, c.codigo, 7101));
        // The holder himself: refused on a client, taken again on an order.
        EXPECT_EQ(MarcaRegistroEmEdicao(true, tipo, c.codigo, 7100),
                  tipo == QLatin1String("pedido"));
        EXPECT_EQ(UsuarioEditandoRegistro(tipo, c.codigo), 7100);
        // Another user closing the row leaves the holder's mark; the holder clears it.
        for (int usuario : {7101, 0})
            EXPECT_FALSE(MarcaRegistroEmEdicao(false, tipo, c.codigo, usuario)) << usuario;
        EXPECT_EQ(UsuarioEditandoRegistro(tipo, c.codigo), 7100);
        {
            // As another workstation reads it.
            PGconn *outra = PQconnectdb(TestDatabase::ConnectionString().constData());
            // A second connection sees committed data only, so this proves that the mark is
            // already committed when `MarcaRegistroEmEdicao` returns.
            ASSERT_EQ(PQstatus(outra), CONNECTION_OK);
            PGresult *r =
                PQexec(outra, c.codigo == 7200 ? "select cliusuparcodalterando from cli where "
                                                 "cliparcod = 7200"
                                               : "select pvusuparcodalterando from pv where "
                                                 "pvempparcod = 7001 and pvcod = 50");
            EXPECT_STREQ(PQgetvalue(r, 0, 0), "7100");
            PQclear(r);
            PQfinish(outra);
        }
        EXPECT_TRUE(MarcaRegistroEmEdicao(false, tipo, c.codigo, 7100));
        EXPECT_EQ(UsuarioEditandoRegistro(tipo, c.codigo), 0);
        // Clearing a mark that is no longer there returns false, just as clearing someone else's
        // does.
        EXPECT_FALSE(MarcaRegistroEmEdicao(false, tipo, c.codigo, 7100));
        EXPECT_TRUE(MarcaRegistroEmEdicao(true, tipo, c.codigo, 7101));
        EXPECT_EQ(UsuarioEditandoRegistro(tipo, c.codigo), 7101);
        EXPECT_TRUE(MarcaRegistroEmEdicao(false, tipo, c.codigo, 7101));
    }
    // Another company's order is never touched (order numbers are one series across companies).
    MarcaRegistroEmEdicao(true, QStringLiteral("pedido"), 50, 7100);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select pvusuparcodalterando from pv where "
                                             "pvempparcod = 7002 and pvcod = 51"))
                  .AsInteger(),
              0);
    // Nobody edits a client that does not exist, and it cannot be marked.
    EXPECT_EQ(UsuarioEditandoRegistro(QStringLiteral("cliente"), 7999), 0);
    // 7999 lies in the test range but is not inserted. The query answers 0 as for a free client,
    // so 0 doesn't prove that the client exists.
    EXPECT_FALSE(MarcaRegistroEmEdicao(true, QStringLiteral("cliente"), 7999, 7100));
}

TEST_F(ParceiroTest, ClienteMarcadoRecusadoComONomeDeQuemOEdita)
{
    EXPECT_FALSE(ClienteEmEdicao(7200));
    EXPECT_TRUE(dialogs.Shown().isEmpty());
    // Two users are tried so that the name in the message must follow the holder of the mark.
    for (int usuario : {7100, 7101}) {
        MarcaRegistroEmEdicao(true, QStringLiteral("cliente"), 7200, usuario);
        const QString nome =
            usuario == 7100 ? QStringLiteral("JOAO VENDEDOR") : QStringLiteral("MARIA CAIXA");
        QString vista;
        // The answer must be queued before `ClienteEmEdicao`, which shows the message during the
        // call. The callback keeps the text for the check below.
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [&vista](TForm &mens) {
            vista = mens.DialogText();
            return mrOk;
        });
        EXPECT_TRUE(ClienteEmEdicao(7200));
        EXPECT_TRUE(vista.endsWith(
            QStringLiteral("Este cliente não pode ser alterado pois já está sendo pelo usuário :") +
            nome + QStringLiteral("!")))
            << vista.toStdString();
        // Without this the next user's mark would be refused and the message would still name the
        // first.
        MarcaRegistroEmEdicao(false, QStringLiteral("cliente"), 7200, usuario);
    }
}

// Client 7200 yields its `cli` registration, 999, except for SP with the flag on, where the
// partner's own 111 is used; AC with the flag on still gives 999. Partner 7201 has no `cli` row,
// so both its cases give its own 222.
TEST_F(ParceiroTest, InscricaoEstadualDoParceiro)
{
    struct Caso
    {
        const char *uf;
        int codigo;
        bool faturarEnderecoCadastro;
        const char *inscricao;
    };
    for (const Caso &c : {Caso{"SP", 7200, false, "999"}, Caso{"SP", 7200, true, "111"},
                          Caso{"AC", 7200, true, "999"}, Caso{"AC", 7201, false, "222"},
                          Caso{"SP", 7201, true, "222"}}) {
        SCOPED_TRACE(testing::Message()
                     << c.uf << ' ' << c.codigo << ' ' << c.faturarEnderecoCadastro);
        Sessao.FaturarEnderecoCadastro = c.faturarEnderecoCadastro;
        EXPECT_EQ(InscricaoEstadualParceiro(QString::fromLatin1(c.uf), c.codigo),
                  QString::fromLatin1(c.inscricao));
    }
}

} // namespace
