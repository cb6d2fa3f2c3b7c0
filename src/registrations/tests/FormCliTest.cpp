/*
 * Drives the client registration screen against a real PostgreSQL test database: tests click its
 * buttons, set fields of its QueryPar and QueryCli or type into its controls, then read the saved
 * rows back with SQL. The fixture seeds the rows before each test and removes them afterwards, and
 * the screen is reached through the global FormCli, which several helpers read too. Message boxes
 * are answered by a script, so each expected answer must be queued before the click or field
 * change that shows it. The race between two workstations runs a second fixture in child
 * processes, which meet at a barrier in the parent's database before they save.
 */
#include "registrations/FormCli.h"
#include "CadastrosTestSupport.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "core/tests/EstacaoTestSupport.h"
#include "core/validation/Documentos.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMVen.h"
#include "registrations/ListasCliente.h"
#include "shell/Login.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <utility>

namespace {

// Company 8100 with its configuration; municipalities in SP and DF; an activity branch, a
// locality and two cash plans (the lower code is the default); the user "ana" (party 8300)
// without the management privilege and "jose" (8400); a head-office client 8200.
class FormCliTest : public ::testing::Test
{
protected:
    // Connects once for the whole suite; FormCliEstacao hides this function because its connection
    // depends on what the parent process passes to it.
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        // The session is started before the first insert, and the company is chosen after the
        // loop, once its emp and conf rows exist.
        IniciaSessaoTeste();
        // The order matters to the rows that name others: parties come before the company and
        // users, and the municipality, region, route and price book before the locality 8001 that
        // uses them. Client 8200 comes last because it names a party, a plan, an activity branch
        // and a locality, and is its own head office.
        for (const char *sql : {
                 "insert into par (parcod, pardes, parfan) values (8100, 'DISTRIBUIDORA', "
                 "'DIST'), (8300, 'ANA PAULA', 'ANA'), (8400, 'JOSE CARLOS', 'JOSE')",
                 "insert into emp (empparcod) values (8100)",
                 "insert into conf (confempparcod) values (8100)",
                 "insert into usu (usulogin, usufunparcod) values ('ana', 8300), ('jose', 8400)",
                 "insert into priv (privusulogin, priva, privi, prive, privmenuform) values "
                 "('ana', 'S', 'S', 'S', 'formcli')",
                 "insert into mun values (9900001, 'BRASILIA', 'DF'), (9900002, 'SAO PAULO', "
                 "'SP')",
                 "insert into ra (racod, rades) values (8001, 'MERCEARIA')",
                 "insert into prac values (8001, 'CENTRO')",
                 "insert into rota values (8001, 'ROTA A')",
                 "insert into lp (lpcod, lpdes, lpuf) values (8001, 'LIVRO', 'DF')",
                 "insert into loc (loccod, locdes, locpraccod, locmuncod, locrotacod, locseq, "
                 "loclpcod) values (8001, 'ASA SUL', 8001, 9900001, 8001, 1, 8001)",
                 "insert into plpg (plpgcod, plpgdes, plpgnumparc, plpgpzmedio, plpgdisp) values "
                 "(8003, 'A VISTA 2', 0, 0, 'S'), (8002, 'A VISTA', 0, 0, 'S'), (8004, "
                 "'30 DIAS', 1, 30, 'S')",
                 "insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parmuncod, "
                 "parsit) values (8200, 'MERCADO MATRIZ', 'MATRIZ', '11222333000181', "
                 "'110042490114', 9900002, 'A')",
                 "insert into cli (cliparcod, clista, cliparcodm, clibloq, clilim, "
                 "cli_plano_pagamento, cliracod, cliloccod, clipz) values (8200, 'M', 8200, "
                 "'N', 1000, 8002, 8001, 8001, 15)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
        DefineEmpresaSessao(8100);
        // A problem reported by the dialog script becomes a non-fatal test failure, so a test that
        // expects no message needs no check of its own for that.
        dialogs.SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
    }

    void TearDown() override
    {
        // The screen goes first, so that no open form still holds rows of the tables emptied
        // below. The test for null covers tests that have already deleted it.
        if (FormCli)
            delete FormCli.data();
        EncerraTelasTeste();
        // Rows that refer to others are deleted before the rows they name: logs and lists, then
        // cli, then plans and localities, and par and mun last. The ranges are wide because
        // clients saved by the tests take their codes from a sequence and cannot be listed here.
        for (const char *sql : {"delete from clidglog",
                                "delete from clicred",
                                "delete from clitc",
                                "delete from clisoc",
                                "delete from cpr where cprparcod >= 8000",
                                "delete from pv where pvcliparcod >= 8000",
                                "delete from cli",
                                "delete from usu where usulogin in ('ana', 'jose')",
                                "delete from priv where privusulogin = 'ana'",
                                "delete from privesp",
                                "delete from conf where confempparcod = 8100",
                                "delete from emp where empparcod = 8100",
                                "delete from plpg where plpgcod >= 8000",
                                "delete from tc where tccod >= 8000",
                                "delete from pcred where pcredcod >= 8000",
                                "delete from loc where loccod = 8001",
                                "delete from lp where lpcod = 8001",
                                "delete from rota where rotacod = 8001",
                                "delete from prac where praccod = 8001",
                                "delete from ra where racod = 8001",
                                "delete from par where parcod >= 1000",
                                "delete from mun where muncod >= 9900001"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // The reference points to the form held in the global FormCli, so it dies when a test deletes
    // that form; a test that opens the screen again must take the new reference.
    TFormCli &AbreTela() { return AbreTelaAtiva(QStringLiteral("formcli"), FormCli); }

    static void Campo(TDataSet *d, const char *coluna, const Variant &valor)
    {
        // Writes straight to the dataset field without going through a control, so no typing or
        // focus change takes place. An empty Variant clears the field, which the tests use to
        // leave a required value out.
        d->FieldByName(QString::fromUtf8(coluna)).SetValue(valor);
    }

    // "&Novo" and a complete company client in SP (its delivery IE valid for SP).
    void PreencheNovo(TFormCli &f, const QString &documento = QStringLiteral("11444777000161"))
    {
        // The document decides the kind of client: the default has the 14 digits of a company's
        // CNPJ, and tests that need a person pass an 11-digit CPF. The plan, the limit, the head
        // office and clista are left unset here, so what a test finds in them after the save came
        // from the form.
        Clica(f.tbNovo);
        // An ASSERT in a helper only leaves the helper, so the calling test goes on even when the
        // screen did not enter insert mode.
        ASSERT_EQ(f.QueryPar->State(), dsInsert);
        ASSERT_EQ(f.QueryCli->State(), dsInsert);
        TDataSet *p = f.QueryPar;
        TDataSet *c = f.QueryCli;
        Campo(p, "parcnpjcpf", Variant(documento));
        Campo(p, "pardes", Variant(QStringLiteral("MERCADO NOVO LTDA")));
        Campo(p, "parfan", Variant(QStringLiteral("MERCADO NOVO")));
        Campo(p, "parierg", Variant(QStringLiteral("ISENTO")));
        Campo(p, "parrua", Variant(QStringLiteral("RUA A")));
        Campo(p, "parbai", Variant(QStringLiteral("CENTRO")));
        Campo(p, "parmuncod", Variant(9900002));
        Campo(p, "parcep", Variant(QStringLiteral("01001000")));
        Campo(p, "pardddfone", Variant(QStringLiteral("11")));
        Campo(p, "parfone", Variant(QStringLiteral("33334444")));
        Campo(p, "parpaiscod", Variant(1));
        Campo(p, "parcontricms", Variant(QStringLiteral("S")));
        Campo(c, "cliracod", Variant(8001));
        Campo(c, "cliruaent", Variant(QStringLiteral("RUA A")));
        Campo(c, "clibaient", Variant(QStringLiteral("CENTRO")));
        Campo(c, "climuncodent", Variant(9900002));
        // Both the party's and the delivery municipality are 9900002, in SP, so this number has to
        // pass the check for that state.
        Campo(c, "cli_ie_ent", Variant(QStringLiteral("110042490114")));
        Campo(c, "cliruacob", Variant(QStringLiteral("RUA A")));
        Campo(c, "clibaicob", Variant(QStringLiteral("CENTRO")));
        Campo(c, "climuncodcob", Variant(9900002));
        Campo(c, "clicontcob", Variant(QStringLiteral("JOAO")));
        Campo(c, "cliloccod", Variant(8001));
    }

    // The next message's text, answered with OK (or `resposta`).
    void CapturaMensagem(QString *texto, TModalResult resposta = mrOk)
    {
        // Queues one answer and returns at once. The handler runs later, when the dialog opens, so
        // the string behind the pointer must still exist then. If no message is shown, the string
        // keeps its former content and the answer stays counted in PendingAnswers.
        dialogs.AnswerForm("TFormMens", [texto, resposta](TForm &mens) {
            *texto = mens.DialogText();
            return resposta;
        });
    }

    static QString Texto(const QString &sql, const Variant &params = Variant())
    {
        // The queries mostly join several columns with ||, and in PostgreSQL a single null makes
        // the whole chain null. An unexpected null therefore spoils the comparison instead of
        // passing unseen; columns that may be null are wrapped in coalesce.
        return VarToStr(RetornaValorSQL(sql, params));
    }
    static int Contagem(const QString &sql, const Variant &params = Variant())
    {
        return RetornaValorSQL(sql, params).AsInteger();
    }
    // The code of the client the screen shows.
    static int NovoCodigo()
    {
        // Reads from the global FormCli and not from a parameter, so the screen must still be open
        // and showing the saved client. The tests call it after the save, because the code is
        // drawn from the sequence.
        return FormCli->QueryCli->FieldByName(QStringLiteral("cliparcod")).AsInteger();
    }

    void Busca(TFormCli &f, int codigo)
    {
        // Loads a client without the search screen: the query is closed, its first parameter
        // receives the code, and it is opened again. QueryPar is not touched here, yet the tests
        // go on to edit the party, so they count on the form to bring it along.
        f.QueryCli->Close();
        f.QueryCli->Params()[0].SetValue(Variant(codigo));
        f.QueryCli->Open();
    }

    // Client 8200 complete enough for an alteration to save.
    static void CompletaClienteExistente()
    {
        // Works directly in the database, so it has to run before Busca loads the client; a screen
        // that is already open would go on showing the old values. The seeded client lacks these
        // required fields, and a save would be refused for them.
        ExecutaSQL(QStringLiteral(
            "update par set parrua = 'R', parbai = 'B', parcep = '01001000', pardddfone = '11', "
            "parfone = '1', parpaiscod = 1, parcontricms = 'S' where parcod = 8200"));
        ExecutaSQL(QStringLiteral(
            "update cli set cliruaent = 'R', clibaient = 'B', climuncodent = 9900002, cli_ie_ent "
            "= '110042490114', cliruacob = 'R', clibaicob = 'B', climuncodcob = 9900002, "
            "clicontcob = 'C' where cliparcod = 8200"));
    }

    // Client 8200 loaded and altered.
    TFormCli &AlteraClienteExistente()
    {
        TFormCli &f = AbreTela();
        Busca(f, 8200);
        Clica(f.tbAlterar);
        // This is an EXPECT because the function returns a reference, and the ASSERT macros can
        // only be used in functions returning void. A test that depends on the edit state must
        // assert it itself.
        EXPECT_EQ(f.QueryCli->State(), dsEdit);
        return f;
    }

    static TListasCliente &Listas(TFormCli &f)
    {
        // The lists object is found among the form's Qt children, so it goes away with the form
        // and has to be looked up again after the screen is reopened.
        auto *listas = f.findChild<TListasCliente *>();
        EXPECT_NE(listas, nullptr);
        return *listas;
    }

    // Google Test builds a new fixture object for each test, so queued answers do not carry over.
    // A test that ends with PendingAnswers at 0 proves that each message it expected did appear.
    TScriptedDialogs dialogs;
};

// A new client saved by a user without the management privilege: blocked with automatic
// blocking, no limit, term 15, the block observation, the lowest cash plan, its own code as
// head office, and a log row (the plan changed from none).
TEST_F(FormCliTest, NovoClienteSemPrivilegioGerencial)
{
    // The login is set before the screen is opened, as the read-only controls checked below depend
    // on the user.
    Sessao.Login = QStringLiteral("ana");
    TFormCli &f = AbreTela();
    EXPECT_FALSE(f.PrivilegioGerencial());
    PreencheNovo(f);
    // With these controls closed to the user, the limit, the plan and the block found after the
    // save can only be the form's own choice.
    EXPECT_TRUE(f.EditCampo(QStringLiteral("clilim"))->ReadOnly());
    EXPECT_TRUE(f.EditCampo(QStringLiteral("cli_plano_pagamento"))->ReadOnly());
    EXPECT_FALSE(f.RadioGroupSituacao->isEnabled());
    Clica(f.tbGravar);

    const int codigo = NovoCodigo();
    // Read from the left: S and S are the block and the automatic block, 0.00 the limit, 15 the
    // term. Plan 8002 wins over 8003, which also has no instalments but a higher code. Then come
    // the observation, true for a head office equal to its own code, 8300 as the registering
    // employee (ana), M for clista, and S for clicontricms, although the test filled in only
    // parcontricms.
    EXPECT_EQ(Texto(QStringLiteral("select clibloq||clibloqauto||clilim||'|'||clipz||'|'||"
                                   "cli_plano_pagamento||'|'||clibloqobs||'|'||(cliparcodm = "
                                   "cliparcod)||'|'||cli_fun_cad||'|'||clista||clicontricms from "
                                   "cli where cliparcod = :0"),
                    codigo),
              QStringLiteral("SS0.00|15|8002|CLIENTE NAO ANALISADO PELO CREDITO|true|8300|MS"));
    EXPECT_EQ(Texto(QStringLiteral("select parcnpjcpf||parsit from par where parcod = :0"), codigo),
              QStringLiteral("11444777000161A"));
    // The log row holds company 8100, limit 0, blocked S, plan 8002, N because the collection
    // types did not change, and employee 8300. The limit reads 0 here and 0.00 in cli, since the
    // log keeps whole numbers.
    EXPECT_EQ(Texto(QStringLiteral("select clidglogempparcod||'|'||clidgloglim||'|'||clidglogbloq||"
                                   "'|'||clidglogplpgcod||'|'||clidglogtc||'|'||clidglogfunparcod "
                                   "from clidglog where clidglogcliparcod = :0"),
                    codigo),
              QStringLiteral("8100|0|S|8002|N|8300"));
    EXPECT_EQ(f.QueryCli->State(), dsBrowse);
    // After a complete save neither dataset may hold pending rows; a leftover one would be written
    // again by the next save.
    EXPECT_FALSE(f.QueryPar->UpdatesPending());
    EXPECT_FALSE(f.QueryCli->UpdatesPending());
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(f.EditCliBloqObs->Text(), QStringLiteral("CLIENTE NAO ANALISADO PELO CREDITO"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Without a cash plan (no plan without instalments) such a client is saved without a plan,
// never with a plan of code 0.
TEST_F(FormCliTest, NovoClienteSemPlanoAVista)
{
    Sessao.Login = QStringLiteral("ana");
    // Keeps the instalment counts of each plan without instalments, including plans that were in
    // the table before the seed and that TearDown does not delete. The temporary table belongs to
    // this connection, so the restore must use the same one.
    ExecutaSQL(QStringLiteral("create temp table plpg_a_vista as select plpgcod, plpgnumparc from "
                              "plpg where plpgnumparc <= 0"));
    // Gives these plans one instalment, so the search for a cash plan finds nothing at all.
    ExecutaSQL(QStringLiteral("update plpg set plpgnumparc = 1 where plpgnumparc <= 0"));
    TFormCli &f = AbreTela();
    PreencheNovo(f);
    Clica(f.tbGravar);
    const int codigo = NovoCodigo();
    // The plans are put back before the expectations are checked, so the table is whole again
    // whatever the results are.
    ExecutaSQL(QStringLiteral("update plpg p set plpgnumparc = a.plpgnumparc from plpg_a_vista a "
                              "where a.plpgcod = p.plpgcod"));
    ExecutaSQL(QStringLiteral("drop table plpg_a_vista"));
    EXPECT_EQ(f.QueryCli->State(), dsBrowse);
    // The cast and the coalesce tell the two outcomes apart: a missing plan reads as nenhum, while
    // a plan of code 0 would read as 0.
    EXPECT_EQ(Texto(QStringLiteral("select coalesce(cli_plano_pagamento::text, 'nenhum') from cli "
                                   "where cliparcod = :0"),
                    codigo),
              QStringLiteral("nenhum"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The new code is the sequence's number, with two check digits when the company says so.
TEST_F(FormCliTest, CodigoNovoComDigitosVerificadores)
{
    // S runs first and N last, so the setting is left switched off when the loop ends.
    for (const char *dv : {"S", "N"}) {
        SCOPED_TRACE(dv);
        ExecutaSQL(QStringLiteral("update conf set conf_usa_dv_vux_par = :0"),
                   Variant(QString::fromUtf8(dv)));
        TFormCli &f = AbreTela();
        // The client of the first pass is still in the database during the second, so each pass
        // uses its own document; otherwise the second save would be a repeated document.
        PreencheNovo(f, QString::fromUtf8(dv) == QLatin1String("S")
                            ? QStringLiteral("11444777000161")
                            : QStringLiteral("52998224725"));
        // Read right before the save, with the form already filled, so that no other draw from the
        // sequence comes between this forecast and the save's own.
        const qint64 proximo =
            RetornaValorSQL(QStringLiteral("select last_value + 1 from seq_par")).AsLargeInt();
        Clica(f.tbGravar);
        // Two digits appended make the code about a hundred times the sequence number, which is
        // why the comparison is done in 64 bits rather than through NovoCodigo.
        const qint64 esperado = QString::fromUtf8(dv) == QLatin1String("S")
                                    ? AcrescentaDigitosVerificadores(proximo)
                                    : proximo;
        EXPECT_EQ(f.QueryCli->FieldByName(QStringLiteral("cliparcod")).AsLargeInt(), esperado);
        EXPECT_EQ(Contagem(QStringLiteral("select count(*) from cli where cliparcod = :0"),
                           Variant(esperado)),
                  1);
        // Each pass must start from a newly built screen. Deferred deletions are normally handled
        // by the event loop, which does not run between passes, so they are flushed by hand.
        delete FormCli.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A branch keeps the head office typed; without one it is refused on page "Cliente".
TEST_F(FormCliTest, FilialGuardaMatriz)
{
    TFormCli &f = AbreTela();
    PreencheNovo(f);
    // A branch with no head office is the one thing wrong with this otherwise complete client.
    Campo(f.QueryCli, "clista", Variant(QStringLiteral("F")));
    QString texto;
    CapturaMensagem(&texto);
    Clica(f.tbGravar);
    EXPECT_TRUE(texto.endsWith(QStringLiteral("Informe a empresa matriz deste cliente.")))
        << texto.toStdString();
    // The refusal leaves the record being inserted, which lets the test supply the missing field
    // and save again without filling in the rest.
    EXPECT_EQ(f.QueryPar->State(), dsInsert);

    Campo(f.QueryCli, "cliparcodm", Variant(8200));
    Clica(f.tbGravar);
    const int codigo = NovoCodigo();
    // F8200 is clista F followed by head office 8200. The default of using the client's own code
    // as head office must not replace a code that was given.
    EXPECT_EQ(
        Texto(QStringLiteral("select clista||cliparcodm from cli where cliparcod = :0"), codigo),
        QStringLiteral("F8200"));
}

// Each bad value is refused with its message on its page; nothing reaches the database and
// the row stays being inserted.
TEST_F(FormCliTest, VerificacoesDaGravacao)
{
    // One row of the table below: a complete client is spoiled in one respect by Altera, and
    // Mensagem and Pagina say how the save must answer. Nome only labels a failure in the test
    // output.
    struct Caso
    {
        const char *Nome;
        std::function<void(TFormCli &)> Altera;
        QString Mensagem;
        int Pagina;
    };
    // Pagina is the index of the tab that must be in front after the refusal. Index 1 is the
    // addresses page, as the empty delivery street here and in CadastroPeloUsuario shows.
    const QList<Caso> casos = {
        {"IE de entrega inválida para o estado",
         [](TFormCli &f) {
             // Differs from the valid number 110042490114 in its last digit alone, so length and
             // format are right and only the check digits can refuse it.
             Campo(f.QueryCli, "cli_ie_ent", Variant(QStringLiteral("110042490115")));
         },
         QStringLiteral("Inscrição Estadual para Entrega está Inválida para o estado SP."), 1},
        {"rua de entrega vazia", [](TFormCli &f) { Campo(f.QueryCli, "cliruaent", Variant()); },
         QStringLiteral("É obrigatório o preenchimento do campo \"Endereço de Entrega - Rua\""), 1},
        {"percentual acima de 100",
         [](TFormCli &f) { Campo(f.QueryCli, "cli_perc_bon_troca_pv", Variant(150.0)); },
         QStringLiteral("O percentual de desconto para troca e bonificação não pode ultrapassar "
                        "100%."),
         4},
        {"dia de vencimento 40", [](TFormCli &f) { Campo(f.QueryCli, "clidiavenc", Variant(40)); },
         QStringLiteral("A data de vencimento deve estar entre 1 e 31."), 4},
        {"município inexistente",
         [](TFormCli &f) { Campo(f.QueryPar, "parmuncod", Variant(9912345)); },
         QStringLiteral("Não foi encontrado um município com o código informado."), 0},
        {"contribuinte não informado",
         [](TFormCli &f) { Campo(f.QueryPar, "parcontricms", Variant()); },
         QStringLiteral("Informe se o cliente é contribuinte de ICMS."), 0},
        {"pessoa sem data de nascimento",
         [](TFormCli &f) {
             // The setting is switched on when the screen is already open and filled, so the case
             // holds only if the form reads it from this point on.
             ExecutaSQL(QStringLiteral("update conf set conf_clidtnasc_required = 'S'"));
             // The CPF turns the client into a person, for whom the date of birth is demanded; the
             // other fields stay as they were filled for a company.
             Campo(f.QueryPar, "parcnpjcpf", Variant(QStringLiteral("52998224725")));
         },
         QStringLiteral("Informe a data de nascimento."), 0},
    };
    // Counts all parties and not just the new one, so a row written under any code or document
    // would show.
    const int antes = Contagem(QStringLiteral("select count(*) from par"));
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TFormCli &f = AbreTela();
        PreencheNovo(f);
        caso.Altera(f);
        QString texto;
        CapturaMensagem(&texto);
        Clica(f.tbGravar);
        // The comparison looks at the end of the text, which leaves room for anything the dialog
        // puts before the message. When no message appears the text is empty and the comparison
        // fails as well.
        EXPECT_TRUE(texto.endsWith(caso.Mensagem)) << texto.toStdString();
        EXPECT_EQ(f.PageControl1->ActivePageIndex(), caso.Pagina);
        EXPECT_EQ(f.QueryPar->State(), dsInsert);
        EXPECT_EQ(Contagem(QStringLiteral("select count(*) from par")), antes);
        EXPECT_FALSE(dbvux().InTransaction());
        // Runs after each case, though only the last one changes the setting, so a case added
        // later does not inherit it.
        ExecutaSQL(QStringLiteral("update conf set conf_clidtnasc_required = 'N'"));
        delete FormCli.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A person's delivery IE is not checked against the state.
TEST_F(FormCliTest, PessoaSemValidacaoDaIEDeEntrega)
{
    TFormCli &f = AbreTela();
    PreencheNovo(f, QStringLiteral("52998224725"));
    // For a company in SP this number would be refused; the client is a person, and the row found
    // with it proves that the save went through.
    Campo(f.QueryCli, "cli_ie_ent", Variant(QStringLiteral("123")));
    Clica(f.tbGravar);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from cli where cli_ie_ent = '123'")), 1);
}

// With repeated documents allowed, a second client needs another IE and another delivery IE.
TEST_F(FormCliTest, DocumentoRepetidoPermitido)
{
    ExecutaSQL(QStringLiteral("update conf set conf_permite_cpf_repetido = 'S'"));
    // Client 8200 now holds the same number as its own and as its delivery registration, so the
    // cases below can collide with either one separately.
    ExecutaSQL(QStringLiteral("update cli set cli_ie_ent = '110042490114' where cliparcod = 8200"));
    struct Caso
    {
        const char *IE;
        const char *IEEntrega;
        QString Mensagem;
    };
    // All cases repeat the document of client 8200. The first collides only in the delivery
    // registration, the second only in the party's own, and each gets the message for its field.
    // The third differs in both and is saved.
    const QList<Caso> casos = {
        {"ISENTO", "110042490114",
         QStringLiteral("Já existe um cliente com mesmo CNPJ/CPF e mesma Inscrição Estadual de "
                        "Entrega Informada.")},
        {"110042490114", "ISENTO",
         QStringLiteral("Já existe um Parceiro com mesmo CNPJ/CPF e mesma Inscrição Estadual "
                        "Informada.")},
        {"ISENTO", "ISENTO", QString()},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.IE);
        TFormCli &f = AbreTela();
        PreencheNovo(f, QStringLiteral("11222333000181"));
        Campo(f.QueryPar, "parierg", Variant(QString::fromUtf8(caso.IE)));
        Campo(f.QueryCli, "cli_ie_ent", Variant(QString::fromUtf8(caso.IEEntrega)));
        QString texto;
        QString aviso;
        // Leaving the document for the state registration warns of the same pair.
        if (QString::fromUtf8(caso.IE) == QLatin1String("110042490114"))
            CapturaMensagem(&aviso);
        // Queued after the warning, because in the second case the warning appears while the
        // fields are being filled or left and the refusal follows it.
        if (!caso.Mensagem.isEmpty())
            CapturaMensagem(&texto);
        Clica(f.tbGravar);
        // For the accepted case the expected text is empty and this check passes whatever was
        // shown; an unexpected message is reported by the dialog script's failure handler instead.
        EXPECT_TRUE(texto.endsWith(caso.Mensagem)) << texto.toStdString();
        EXPECT_EQ(f.QueryPar->State(), caso.Mensagem.isEmpty() ? dsBrowse : dsInsert);
        delete FormCli.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The two rows are client 8200 and the third case; the refused cases left no party behind.
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from par where parcnpjcpf = "
                                      "'11222333000181'")),
              2);
}

// The key of the barrier. The parent passes it to RodaEstacoes and the children wait on it, so
// both sides must use this same constant or the stations never meet.
constexpr int BarreiraDocumento = 74161;

// One workstation of the repeated-document race, run by it as a child process of this program:
// on the parent's database, a new client with the document and state registrations of the race;
// its checks before the save pass, it waits at the barrier, then saves and prints "RESULTADO:"
// followed by "OK" or the messages shown.
class FormCliEstacao : public FormCliTest
{
protected:
    // Hides the base fixture's function, which would connect before SetUp knows which database the
    // parent uses.
    static void SetUpTestSuite() {}

    void SetUp() override
    {
        // In an ordinary run of the test program no database name is passed, and the test is
        // skipped. A skip in SetUp keeps the body from running, but TearDown is still called.
        const QByteArray banco = estacoes_teste::BancoEstacao();
        if (banco.isEmpty())
            GTEST_SKIP() << "a workstation of the concurrency test, run by it";
        // Only the connection, the session and the company are set up. The rows were seeded by the
        // parent, and inserting them again here would clash with them.
        estacoes_teste::ConectaEstacao(banco);
        IniciaSessaoTeste();
        DefineEmpresaSessao(8100);
    }

    void TearDown() override
    {
        // Closes the screens but deletes no rows: the parent still has to count what the stations
        // wrote and clears it in its own TearDown.
        if (FormCli)
            delete FormCli.data();
        EncerraTelasTeste();
    }
};

// DuasEstacoesMesmoDocumento starts this test by its full name given as text, so renaming the
// fixture or the test means changing that string as well.
TEST_F(FormCliEstacao, Estacao)
{
    TFormCli &f = AbreTela();
    PreencheNovo(f);
    bool esperou = false;
    // The party's post comes after the form's first checks, so both stations pass them before
    // either has written anything visible to the other. The flag makes only the first post wait;
    // if QueryPar is posted again during the same save, it goes straight on.
    f.QueryPar->AfterPost = [&esperou](TDataSet &) {
        if (!std::exchange(esperou, true))
            estacoes_teste::EsperaBarreira(dbvux(), BarreiraDocumento);
    };
    // Every message shown (a refused save focuses the field, which warns of the pair first).
    QStringList mensagens;
    // In this process a message is a result to report and not a failure, so the script's failures
    // are ignored.
    dialogs.OnFailure = [](const QString &) {};
    // Ten answers are more than a refused save needs. The unused ones do no harm, since this test
    // does not check PendingAnswers.
    for (int i = 0; i < 10; ++i)
        dialogs.AnswerForm("TFormMens", [&mensagens](TForm &mens) {
            mensagens << mens.DialogText();
            return mrOk;
        });
    Clica(f.tbGravar);
    // The parent looks for a line that is exactly OK, or for one that contains the refusal. A
    // station that was warned first and refused afterwards therefore still matches, its texts
    // being joined in one line.
    estacoes_teste::InformaResultado(mensagens.isEmpty() ? QStringLiteral("OK")
                                                         : mensagens.join(QStringLiteral(" | ")));
}

// Two stations saving a client with the same document and state registrations at once, both
// past the checks before the save: one saves, the other is refused with the repeated-document
// message and nothing of it is written.
TEST_F(FormCliTest, DuasEstacoesMesmoDocumento)
{
    // Set before the stations start, so both find repeated documents allowed and are judged by the
    // pair of document and registration.
    ExecutaSQL(QStringLiteral("update conf set conf_permite_cpf_repetido = 'S'"));
    const QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("FormCliEstacao.Estacao"), BarreiraDocumento, {{}, {}});
    ASSERT_EQ(resultados.size(), 2);
    const QString recusa = QStringLiteral("Já existe um cliente com mesmo CNPJ/CPF e mesma "
                                          "Inscrição Estadual de Entrega Informada.");
    // The pattern is anchored, so a message that merely contains OK is not taken for a success.
    // The plain text filter used for the refusal matches any part of the line.
    EXPECT_EQ(resultados.filter(QRegularExpression(QStringLiteral("^OK$"))).size(), 1)
        << resultados.join(u'|').toStdString();
    EXPECT_EQ(resultados.filter(recusa).size(), 1) << resultados.join(u'|').toStdString();
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from par join cli on cliparcod = parcod "
                                      "where parcnpjcpf = '11444777000161'")),
              1);
    // The count above joins par and cli, so it would miss a party written without its client.
    // Counting par alone shows that the refused station left no such half.
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from par where parcnpjcpf = "
                                      "'11444777000161'")),
              1);
}

// A failure inside the save's transaction leaves nothing, is shown, keeps what was typed; the
// next save stores the client once.
TEST_F(FormCliTest, FalhaNaTransacaoNaoDeixaNada)
{
    TFormCli &f = AbreTela();
    int chamadas = 0;
    // Takes the place of the step that saves the lists. It throws on the first call only, so the
    // first save fails after it has begun to write and the second one can finish.
    f.EtapasListas.Grava = [&chamadas](int) {
        if (++chamadas == 1)
            throw Exception(QStringLiteral("Falha forçada."));
    };
    PreencheNovo(f);
    Campo(f.QueryCli, "clilim", Variant(500.0)); // a log row is due
    QString texto;
    CapturaMensagem(&texto);
    Clica(f.tbGravar);
    EXPECT_TRUE(texto.endsWith(QStringLiteral("Falha forçada."))) << texto.toStdString();
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from par where parcnpjcpf = "
                                      "'11444777000161'")),
              0);
    // The changed limit calls for a log row, so finding none shows that the log was undone
    // together with the client.
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from clidglog")), 0);
    EXPECT_FALSE(dbvux().InTransaction());
    // Either state will do, as long as the record is still open and a second click on save has
    // something to write.
    EXPECT_TRUE(f.QueryPar->State() == dsEdit || f.QueryPar->State() == dsInsert);
    EXPECT_EQ(f.QueryPar->FieldByName(QStringLiteral("pardes")).AsString(),
              QStringLiteral("MERCADO NOVO LTDA"));

    // Nothing is filled in again between the two saves, so what is stored now comes from what the
    // form kept after the failure.
    Clica(f.tbGravar);
    EXPECT_EQ(chamadas, 2);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from par where parcnpjcpf = "
                                      "'11444777000161'")),
              1);
    const int codigo = NovoCodigo();
    // The parameter :0 serves both conditions. If the second save draws a new code, a head office
    // left over from the failed attempt would differ from it and the count would be 0.
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from cli where cliparcod = :0 and "
                                      "cliparcodm = :0"),
                       codigo),
              1);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from clidglog")), 1);
    EXPECT_EQ(f.QueryCli->State(), dsBrowse);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "&Alterar" is refused while anyone holds the mark, the user himself included; closing the
// screen of a viewer leaves another user's mark; saving clears the user's own.
TEST_F(FormCliTest, MarcaDeEdicao)
{
    TFormCli &f = AbreTela();
    Busca(f, 8200);
    // Uses a separate connection, and only after the screen has loaded the client. The screen's
    // copy therefore shows no mark, and the refusal must come from reading the database at the
    // click.
    TQuery outra(&TestDatabase::OutraEstacao());
    outra.SQL().SetText(QStringLiteral("update cli set cliusuparcodalterando = 8400 where "
                                       "cliparcod = 8200"));
    outra.ExecSQL();

    QString texto;
    CapturaMensagem(&texto);
    Clica(f.tbAlterar);
    EXPECT_TRUE(texto.endsWith(QStringLiteral(
        "Este cliente não pode ser alterado pois já está sendo pelo usuário :JOSE CARLOS!")))
        << texto.toStdString();
    EXPECT_EQ(f.QueryCli->State(), dsBrowse);

    // The viewer's close leaves the other user's mark.
    delete FormCli.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Opened again because closing is a different path from the deletion above: close() is where
    // the form could release a mark, and the mark of 8400 must survive it.
    TFormCli &g = AbreTela();
    Busca(g, 8200);
    g.close();
    EXPECT_EQ(Contagem(QStringLiteral("select cliusuparcodalterando from cli where cliparcod = "
                                      "8200")),
              8400);

    // The user's own mark refuses him too.
    ExecutaSQL(QStringLiteral("update cli set cliusuparcodalterando = 100 where cliparcod = 8200"));
    // The mark left in the row is 100, the code of the session's default user, whose name SUPORTE
    // appears in the message.
    TFormCli &h = AbreTela();
    Busca(h, 8200);
    CapturaMensagem(&texto);
    Clica(h.tbAlterar);
    EXPECT_TRUE(texto.endsWith(QStringLiteral(":SUPORTE!"))) << texto.toStdString();

    // Closing frees the user's own mark (one left behind); then alter takes it, save clears it.
    h.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A free client has 0 in this column; the checks below and in Exclusao use the same value.
    EXPECT_EQ(Contagem(QStringLiteral("select cliusuparcodalterando from cli where cliparcod = "
                                      "8200")),
              0);
    TFormCli &i = AbreTela();
    Busca(i, 8200);
    Clica(i.tbAlterar);
    ASSERT_EQ(i.QueryCli->State(), dsEdit);
    EXPECT_EQ(Contagem(QStringLiteral("select cliusuparcodalterando from cli where cliparcod = "
                                      "8200")),
              100);
    // Fills in what the seeded client lacks so that the save is accepted. None of these fields is
    // among the credit data, so no log row is due at the end.
    Campo(i.QueryPar, "parfone", Variant(QStringLiteral("99998888")));
    Campo(i.QueryPar, "parrua", Variant(QStringLiteral("RUA B")));
    Campo(i.QueryPar, "parbai", Variant(QStringLiteral("CENTRO")));
    Campo(i.QueryPar, "parcep", Variant(QStringLiteral("01001000")));
    Campo(i.QueryPar, "parfan", Variant(QStringLiteral("MATRIZ")));
    Campo(i.QueryPar, "pardddfone", Variant(QStringLiteral("11")));
    Campo(i.QueryPar, "parpaiscod", Variant(1));
    Campo(i.QueryPar, "parcontricms", Variant(QStringLiteral("S")));
    for (const char *c : {"cliruaent", "clibaient", "cliruacob", "clibaicob", "clicontcob"})
        Campo(i.QueryCli, c, Variant(QStringLiteral("X")));
    Campo(i.QueryCli, "climuncodent", Variant(9900002));
    Campo(i.QueryCli, "climuncodcob", Variant(9900002));
    Campo(i.QueryCli, "cli_ie_ent", Variant(QStringLiteral("110042490114")));
    Clica(i.tbGravar);
    EXPECT_EQ(i.QueryCli->State(), dsBrowse);
    // The leading 0 is the cleared mark and 99998888 the new phone, so one text proves both that
    // the mark was released and that the data was written.
    EXPECT_EQ(Texto(QStringLiteral("select cliusuparcodalterando||parfone from cli join par on "
                                   "parcod = cliparcod where cliparcod = 8200")),
              QStringLiteral("099998888"));
    // Only the phone changed: no log row.
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from clidglog")), 0);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The log rounds the limit half to even; one row per save that changed the limit.
TEST_F(FormCliTest, LogDosDadosGerenciais)
{
    TFormCli &f = AbreTela();
    // 1500.60 goes up to 1501. The two halves go to the even neighbour: 1500.50 down to 1500 and
    // 1501.50 up to 1502. Rounding halves upwards would give 1501 for the second case, which is
    // the one that tells the two rules apart.
    const struct
    {
        double Limite;
        const char *Logado;
    } casos[] = {{1500.60, "1501"}, {1500.50, "1500"}, {1501.50, "1502"}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.Logado);
        // Emptied in each pass so that string_agg sees a single save; two rows written by one save
        // would read as 1501,1501.
        ExecutaSQL(QStringLiteral("delete from clidglog"));
        // Reloads what the previous pass saved. The limit goes from 1000 to 1500.60, 1500.50 and
        // 1501.50, so each pass is a real change and a log row is due.
        Busca(f, 8200);
        TQuery *par = f.QueryPar;
        // Puts both datasets in edit mode directly and not through the alter button, so the edit
        // mark plays no part in this test.
        f.QueryPar->Edit();
        f.QueryCli->Edit();
        Campo(f.QueryCli, "clilim", Variant(caso.Limite));
        for (const char *c : {"cliruaent", "clibaient", "cliruacob", "clibaicob", "clicontcob"})
            Campo(f.QueryCli, c, Variant(QStringLiteral("X")));
        Campo(f.QueryCli, "climuncodent", Variant(9900002));
        Campo(f.QueryCli, "climuncodcob", Variant(9900002));
        Campo(f.QueryCli, "cli_ie_ent", Variant(QStringLiteral("110042490114")));
        for (const auto &[c, v] : {std::pair{"parrua", "R"}, std::pair{"parbai", "B"},
                                   std::pair{"parcep", "01001000"}, std::pair{"pardddfone", "11"},
                                   std::pair{"parfone", "1"}, std::pair{"parcontricms", "S"}})
            Campo(par, c, Variant(QString::fromUtf8(v)));
        Campo(par, "parpaiscod", Variant(1));
        Clica(f.tbGravar);
        EXPECT_EQ(Texto(QStringLiteral("select string_agg(clidgloglim::text, ',') from clidglog")),
                  QString::fromUtf8(caso.Logado));
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The delete checks run in order; a client without them goes with its lists, its party stays.
TEST_F(FormCliTest, Exclusao)
{
    // The branch, the sale and the account all exist before the first attempt. The order in which
    // the messages appear is therefore the order of the checks, not of the test's own steps.
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (8201, 'FILIAL')"));
    ExecutaSQL(QStringLiteral("insert into cli (cliparcod, clista, cliparcodm) values (8201, 'F', "
                              "8200)"));
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvcliparcod) values (8100, "
                              "1, 8200)"));
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprparcod) values (8100, "
                              "1, 8200)"));
    TFormCli &f = AbreTela();
    Busca(f, 8200);
    const QStringList mensagens = {
        QStringLiteral("Exclusão Rejeitada. Cliente possui filial (is)!"),
        QStringLiteral("Exclusão Rejeitada. Cliente está sendo utilizado em Pedidos de Venda!"),
        QStringLiteral(
            "Exclusão Rejeitada. Cliente está sendo utilizado em Contas a Pagar e a Receber!"),
        QStringLiteral(
            "Exclusão Rejeitada. Cliente está sendo manipulado pelo usuário :JOSE CARLOS!"),
    };
    // Entry i removes the obstacle that message i complained about. The third also sets the mark
    // of 8400, so that the next attempt meets the last check; the fourth clears it.
    const QStringList remove = {
        QStringLiteral("delete from cli where cliparcod = 8201"),
        QStringLiteral("delete from pv where pvcliparcod = 8200"),
        QStringLiteral("update cli set cliusuparcodalterando = 8400 where cliparcod = 8200; "
                       "delete from cpr where cprparcod = 8200"),
        QStringLiteral("update cli set cliusuparcodalterando = 0 where cliparcod = 8200"),
    };
    for (int i = 0; i < mensagens.size(); ++i) {
        QString texto;
        CapturaMensagem(&texto);
        Clica(f.tbExcluir);
        EXPECT_TRUE(texto.endsWith(mensagens[i])) << texto.toStdString();
        // An entry may hold several statements, run one at a time, so the separator must not
        // appear inside a statement.
        for (const QString &sql : remove[i].split(QStringLiteral("; ")))
            ExecutaSQL(sql);
    }
    // Gives the client a row in one of its lists, using whichever collection type exists, so that
    // the deletion has something to take along.
    ExecutaSQL(QStringLiteral("insert into clitc (clitccliparcod, clitctccod, clitcseq) select "
                              "8200, tccod, 1 from tc limit 1"));
    // With all obstacles gone the form asks for confirmation; the Yes must be queued before the
    // click.
    RespondeMensagem(dialogs, QStringLiteral("\"MERCADO MATRIZ\"?"), mrYes);
    Clica(f.tbExcluir);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from cli where cliparcod = 8200")), 0);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from clitc where clitccliparcod = 8200")),
              0);
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from par where parcod = 8200")), 1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// As a user: a new client typed into the controls and saved; a missing delivery street
// brings the user to page "Endereços" and its edit. Pictures of two pages.
TEST_F(FormCliTest, CadastroPeloUsuario)
{
    Sessao.Login = QStringLiteral("ana");
    TFormCli &f = AbreTela();
    Clica(f.tbNovo);
    // Typed with punctuation on purpose: the row read back at the end holds only the digits,
    // 11444777000161.
    Digita(f.EditCampo(QStringLiteral("parcnpjcpf")), QStringLiteral("11.444.777/0001-61"));
    Digita(f.EditCampo(QStringLiteral("pardes")), QStringLiteral("MERCADO DO POVO LTDA"));
    Digita(f.EditCampo(QStringLiteral("parfan")), QStringLiteral("MERCADO DO POVO"));
    Digita(f.EditCampo(QStringLiteral("parierg")), QStringLiteral("ISENTO"));
    Digita(f.EditCampo(QStringLiteral("parrua")), QStringLiteral("RUA DAS FLORES"));
    Digita(f.EditCampo(QStringLiteral("parbai")), QStringLiteral("CENTRO"));
    Digita(f.EditCampo(QStringLiteral("parmuncod")), QStringLiteral("9900002"));
    Digita(f.EditCampo(QStringLiteral("parcep")), QStringLiteral("01001000"));
    // The field has two description edits, filled from the municipality's code as soon as it is
    // typed: the name at position 0 and the state at position 1.
    EXPECT_EQ(static_cast<TEdit *>(f.DescricoesCampo(QStringLiteral("parmuncod")).at(0))->Text(),
              QStringLiteral("SAO PAULO"));
    EXPECT_EQ(static_cast<TEdit *>(f.DescricoesCampo(QStringLiteral("parmuncod")).at(1))->Text(),
              QStringLiteral("SP"));
    Digita(f.EditCampo(QStringLiteral("pardddfone")), QStringLiteral("11"));
    Digita(f.EditCampo(QStringLiteral("parfone")), QStringLiteral("33334444"));
    Digita(f.EditCampo(QStringLiteral("parpaiscod")), QStringLiteral("1"));
    Digita(f.EditCampo(QStringLiteral("cliracod")), QStringLiteral("8001"));
    f.QueryPar->FieldByName(QStringLiteral("parcontricms")).SetAsString(QStringLiteral("S"));
    // Qt gives no focus to a control on a hidden page, so the page is brought forward before its
    // fields are typed. The delivery street is left out here, for the refusal below.
    f.PageControl1->SetActivePageIndex(TFormCli::pgEnderecos);
    Digita(f.EditCampo(QStringLiteral("clibaient")), QStringLiteral("CENTRO"));
    Digita(f.EditCampo(QStringLiteral("climuncodent")), QStringLiteral("9900002"));
    Digita(f.EditCampo(QStringLiteral("cli_ie_ent")), QStringLiteral("110042490114"));
    Digita(f.EditCampo(QStringLiteral("cliruacob")), QStringLiteral("RUA DAS FLORES"));
    Digita(f.EditCampo(QStringLiteral("clibaicob")), QStringLiteral("CENTRO"));
    Digita(f.EditCampo(QStringLiteral("climuncodcob")), QStringLiteral("9900002"));
    Digita(f.EditCampo(QStringLiteral("clicontcob")), QStringLiteral("JOAO"));
    f.PageControl1->SetActivePageIndex(TFormCli::pgCarteira);
    Digita(f.EditCampo(QStringLiteral("cliloccod")), QStringLiteral("8001"));
    // Goes back to the first page, so that finding the addresses page in front after the click is
    // the work of the refused save.
    f.PageControl1->SetActivePageIndex(TFormCli::pgCliente);

    QString texto;
    CapturaMensagem(&texto);
    Clica(f.tbGravar);
    EXPECT_TRUE(texto.endsWith(
        QStringLiteral("É obrigatório o preenchimento do campo \"Endereço de Entrega - Rua\"")))
        << texto.toStdString();
    EXPECT_EQ(f.PageControl1->ActivePageIndex(), TFormCli::pgEnderecos);
    EXPECT_EQ(QApplication::focusWidget(), f.EditCampo(QStringLiteral("cliruaent")));

    Digita(f.EditCampo(QStringLiteral("cliruaent")), QStringLiteral("RUA DAS FLORES"));
    Clica(f.tbGravar);
    EXPECT_EQ(f.QueryCli->State(), dsBrowse);
    // The final S is the block, which the save sets by itself because ana lacks the management
    // privilege.
    EXPECT_EQ(Texto(QStringLiteral("select parcnpjcpf||'|'||pardes||'|'||cliloccod||'|'||clibloq "
                                   "from par join cli on cliparcod = parcod where parcod = :0"),
                    NovoCodigo()),
              QStringLiteral("11444777000161|MERCADO DO POVO LTDA|8001|S"));

    f.PageControl1->SetActivePageIndex(TFormCli::pgGerenciais);
    EXPECT_TRUE(f.EditCampo(QStringLiteral("clilim"))->ReadOnly());
    f.PageControl1->SetActivePageIndex(TFormCli::pgCliente);
    // The pictures go next to the test program and replace those of the previous run.
    const QString pasta = QCoreApplication::applicationDirPath();
    f.grab().save(QDir(pasta).filePath(QStringLiteral("FormCli_Cliente.png")));
    f.PageControl1->SetActivePageIndex(TFormCli::pgGerenciais);
    f.grab().save(QDir(pasta).filePath(QStringLiteral("FormCli_DadosGerenciais.png")));
    EXPECT_TRUE(QFile::exists(QDir(pasta).filePath(QStringLiteral("FormCli_Cliente.png"))));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Credit movements: today's by default, the type and employee filters bound, movements without
// an employee listed too, debits shown in red.
TEST_F(FormCliTest, MovimentosDeCredito)
{
    // Client 8201 exists only to own movement X, which must not turn up in any list of client
    // 8200.
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (8201, 'OUTRO')"));
    ExecutaSQL(QStringLiteral("insert into cli (cliparcod, clista) values (8201, 'M')"));
    ExecutaSQL(QStringLiteral(
        "insert into clicred (clicredcliparcod, clicredv, clicreddlanc, clicredfunparcod, "
        "clicredtipo, clicredobs) values (8200, 100, now(), 8300, 'C', 'A'), (8200, 50, now(), "
        "null, 'D', 'B'), (8200, 20, '2020-01-10', 8300, 'C', 'C'), (8201, 5, now(), null, 'C', "
        "'X')"));
    TFormCli &f = AbreTela();
    EXPECT_TRUE(static_cast<bool>(Application().OnException)); // the screen's handler
    QString texto;
    CapturaMensagem(&texto);
    Clica(f.tbFicha); // no client yet
    EXPECT_TRUE(texto.endsWith(QStringLiteral("Busque um Cliente."))) << texto.toStdString();
    Busca(f, 8200);
    // Each call clicks the select button, so the filters set just before it are applied, and then
    // walks the result from the first row, returning the observations in the order of the list.
    auto obs = [&f] {
        QStringList lista;
        f.btSelecionar->Click();
        for (f.QCliCred->First(); !f.QCliCred->Eof(); f.QCliCred->Next())
            lista << f.QCliCred->FieldByName(QStringLiteral("clicredobs")).AsString();
        return lista.join(QLatin1Char(','));
    };
    // A and B are from today and C is from 2020. B has no employee, so its presence shows that the
    // search for the employee's name does not drop such rows.
    EXPECT_EQ(obs(), QStringLiteral("A,B"));
    f.CheckQualquerData->SetChecked(true);
    EXPECT_EQ(obs(), QStringLiteral("A,B,C"));
    // Type 1 keeps the credits A and C, type 2 the debit B, and type 0 both. Any date stays ticked
    // from here on, which is why C is still among them.
    f.RadioGroupTipoMov->SetItemIndex(1);
    EXPECT_EQ(obs(), QStringLiteral("A,C"));
    f.RadioGroupTipoMov->SetItemIndex(2);
    EXPECT_EQ(obs(), QStringLiteral("B"));
    f.RadioGroupTipoMov->SetItemIndex(0);
    f.EditFunCod->SetText(QStringLiteral("8300"));
    // Here B drops out: with an employee chosen, a movement without one no longer matches.
    EXPECT_EQ(obs(), QStringLiteral("A,C"));
    // After the walk the dataset stands on its last row, C, whose employee is 8300.
    EXPECT_EQ(f.QCliCred->FieldByName(QStringLiteral("pardes")).AsString(),
              QStringLiteral("ANA PAULA"));
}

// Altering a head office of others: "Filial" is refused and put back; a save without a default
// plan is refused on page "Dados Gerenciais"; a change of the collection types alone is logged
// with "S".
TEST_F(FormCliTest, AlteracaoDeClienteExistente)
{
    // The branch 8201 names 8200 as its head office, and this is what forbids turning 8200 into a
    // branch.
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (8201, 'FILIAL')"));
    ExecutaSQL(QStringLiteral("insert into cli (cliparcod, clista, cliparcodm) values (8201, 'F', "
                              "8200)"));
    ExecutaSQL(QStringLiteral(
        "update par set parrua = 'R', parbai = 'B', parcep = '01001000', pardddfone = '11', "
        "parfone = '1', parpaiscod = 1, parcontricms = 'S' where parcod = 8200"));
    ExecutaSQL(QStringLiteral(
        "update cli set cliruaent = 'R', clibaient = 'B', climuncodent = 9900002, cli_ie_ent = "
        "'110042490114', cliruacob = 'R', clibaicob = 'B', climuncodcob = 9900002, clicontcob = "
        "'C' where cliparcod = 8200"));
    TFormCli &f = AbreTela();
    bool tiposCobranca = false;
    // Replaces the lists' own answer by a local flag, so the test decides when the collection
    // types count as changed without touching them.
    f.EtapasListas.TiposCobrancaAlterados = [&tiposCobranca] { return tiposCobranca; };
    Busca(f, 8200);
    Clica(f.tbAlterar);
    ASSERT_EQ(f.QueryCli->State(), dsEdit);

    QString texto;
    // Queued before the field is set, because the refusal comes from the change of clista itself
    // and not from the save.
    CapturaMensagem(&texto);
    Campo(f.QueryCli, "clista", Variant(QStringLiteral("F")));
    EXPECT_TRUE(texto.endsWith(
        QStringLiteral("Este cliente não pode ser filial, pois é matriz de outro cliente.")))
        << texto.toStdString();
    EXPECT_EQ(f.QueryCli->FieldByName(QStringLiteral("clista")).AsString(), QStringLiteral("M"));

    Campo(f.QueryCli, "cli_plano_pagamento", Variant());
    CapturaMensagem(&texto);
    Clica(f.tbGravar);
    EXPECT_TRUE(texto.endsWith(QStringLiteral("Informe o plano de pagamento padrão")))
        << texto.toStdString();
    EXPECT_EQ(f.PageControl1->ActivePageIndex(), TFormCli::pgGerenciais);

    // 8002 is the plan already stored, so plan and limit end up unchanged and the log row can only
    // be due to the flag.
    Campo(f.QueryCli, "cli_plano_pagamento", Variant(8002));
    tiposCobranca = true;
    Clica(f.tbGravar);
    EXPECT_EQ(f.QueryCli->State(), dsBrowse);
    // S for the collection types, followed by the unchanged limit of 1000. A second log row would
    // add a comma and another value.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(clidglogtc || clidgloglim, ',') from "
                                   "clidglog")),
              QStringLiteral("S1000"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// References typed as 5 (personal), 2 and 9 (commercial) are kept numbered with the commercial
// ones first and reach the database with the new client; turning the first into a personal one
// moves the rows' contents between numbers, and the save of those numbers goes through.
TEST_F(FormCliTest, ReferenciasNumeradasComerciaisAntes)
{
    TFormCli &f = AbreTela();
    PreencheNovo(f);
    TQuery *r = ObtemDMVen()->QueryCliR;
    ASSERT_TRUE(r->Active());
    // The numbers typed are out of order and have gaps. Once the commercial ones come first,
    // ATACADO gets 1, BANCO 2 and the personal PADARIA 3.
    const struct
    {
        int Numero;
        const char *Tipo;
        const char *Local;
    } referencias[] = {{5, "P", "PADARIA"}, {2, "C", "ATACADO"}, {9, "C", "BANCO"}};
    for (const auto &ref : referencias) {
        r->Append();
        Campo(r, "clircod", Variant(ref.Numero));
        Campo(r, "clirtipo", Variant(QString::fromUtf8(ref.Tipo)));
        Campo(r, "clirlocal", Variant(QString::fromUtf8(ref.Local)));
        r->Post();
        // The rows are posted through the dataset, so the renumbering is called by hand after each
        // one.
        Listas(f).RenumeraReferencias();
    }
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCli->State(), dsBrowse);
    const int codigo = NovoCodigo();
    const QString sql = QStringLiteral("select string_agg(clircod || clirtipo || clirlocal, ',' "
                                       "order by clircod) from clir where clircliparcod = :0");
    EXPECT_EQ(Texto(sql, codigo), QStringLiteral("1CATACADO,2CBANCO,3PPADARIA"));

    Clica(f.tbAlterar);
    ASSERT_EQ(f.QueryCli->State(), dsEdit);
    // The new client was saved without a default plan being given, and an altered client is
    // refused without one, so it is supplied before the second save.
    Campo(f.QueryCli, "cli_plano_pagamento", Variant(8002));
    ASSERT_EQ(r->RecordCount(), 3);
    ASSERT_TRUE(r->Locate(QStringLiteral("clircod"), Variant(1)));
    r->Edit();
    Campo(r, "clirtipo", Variant(QStringLiteral("P")));
    r->Post();
    Listas(f).RenumeraReferencias();
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCli->State(), dsBrowse);
    // BANCO is now the only commercial reference and moves from 2 to 1. ATACADO, personal from now
    // on, goes from 1 to 2, ahead of PADARIA, which keeps 3. Two rows have traded numbers, so the
    // save must cope with a number that another row still holds in the database.
    EXPECT_EQ(Texto(sql, codigo), QStringLiteral("1CBANCO,2PATACADO,3PPADARIA"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Collection types A 1 and B 2: B typed at 1 gives B 1, A 2; from A 1, B 2 again a new D typed
// at 1 lands right after A (A 1, D 2, B 3). The change is logged as one of the credit data.
TEST_F(FormCliTest, TiposCobrancaDeslocamSequencia)
{
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tccom) values (8001, 'A', 'S'), "
                              "(8002, 'B', 'S'), (8004, 'D', 'S')"));
    CompletaClienteExistente();
    const QString inicial =
        QStringLiteral("insert into clitc values (8200, 8001, 1), (8200, 8002, 2)");
    // Writes each row as type:sequence in sequence order, so 8002:1,8001:2 means that B now comes
    // before A.
    const QString sql = QStringLiteral("select string_agg(clitctccod || ':' || clitcseq, ',' "
                                       "order by clitcseq) from clitc where clitccliparcod = 8200");
    const struct
    {
        int Tipo;
        int Sequencia;
        const char *Esperado;
    } casos[] = {{8002, 1, "8002:1,8001:2"}, {8004, 1, "8001:1,8004:2,8002:3"}};
    for (const auto &c : casos) {
        // Both cases start from the same two rows, restored before the screen loads the client.
        ExecutaSQL(QStringLiteral("delete from clitc"));
        ExecutaSQL(inicial);
        TFormCli &f = AlteraClienteExistente();
        Listas(f).ConfirmaTipoCobranca(c.Tipo, c.Sequencia);
        EXPECT_TRUE(f.EtapasListas.TiposCobrancaAlterados());
        Clica(f.tbGravar);
        ASSERT_EQ(f.QueryCli->State(), dsBrowse);
        EXPECT_EQ(Texto(sql), QString::fromUtf8(c.Esperado));
        delete FormCli.data();
    }
    // The log is not emptied between the two cases, so one S is expected from each save and
    // nothing more.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(clidglogtc, ',') from clidglog")),
              QStringLiteral("S,S"));
}

// A credit-protection record without a body is refused with "Informe o Código.": the whole save
// is undone, every list keeps its pending rows, and once the body is given the same save writes
// them all.
TEST_F(FormCliTest, ProtecaoSemCodigoDesfazGravacao)
{
    ExecutaSQL(QStringLiteral("insert into pcred (pcredcod, pcreddes) values (8001, 'SPC')"));
    CompletaClienteExistente();
    TFormCli &f = AlteraClienteExistente();
    TDMVen *dm = ObtemDMVen();
    // These rows are posted only into the lists' pending updates; the tables stay untouched until
    // the save. The reference and the partner are valid, so only the third list can cause the
    // refusal.
    dm->QueryCliR->Append();
    Campo(dm->QueryCliR, "clircod", Variant(1));
    Campo(dm->QueryCliR, "clirtipo", Variant(QStringLiteral("C")));
    dm->QueryCliR->Post();
    dm->QueryCliSoc->Append();
    Campo(dm->QueryCliSoc, "clisoccpf", Variant(QStringLiteral("52998224725")));
    Campo(dm->QueryCliSoc, "clisocdes", Variant(QStringLiteral("SOCIO")));
    dm->QueryCliSoc->Post();
    dm->QueryCliPCred->Append();
    // The body's code is left out here, and this is the one error in the save.
    Campo(dm->QueryCliPCred, "clipcredobs", Variant(QStringLiteral("NEGATIVADO")));
    dm->QueryCliPCred->Post();

    QString texto;
    CapturaMensagem(&texto);
    Clica(f.tbGravar);
    EXPECT_TRUE(texto.endsWith(QStringLiteral("Informe o Código."))) << texto.toStdString();
    const QString contagens =
        QStringLiteral("select (select count(*) from clir where clircliparcod = 8200) || '/' || "
                       "(select count(*) from clisoc where clisoccliparcod = 8200) || '/' || "
                       "(select count(*) from clipcred where clipcredcliparcod = 8200)");
    // The counts are references/partners/protection records. The first two are 0 as well, although
    // their rows were valid, so the refusal undid the whole save.
    EXPECT_EQ(Texto(contagens), QStringLiteral("0/0/0"));
    // If a list dropped its pending rows on failure, the next save would report success and write
    // nothing for it, and the user would lose what was typed.
    for (TQuery *q : {dm->QueryCliR, dm->QueryCliSoc, dm->QueryCliPCred})
        EXPECT_TRUE(q->UpdatesPending()) << q->objectName().toStdString();

    dm->QueryCliPCred->First();
    dm->QueryCliPCred->Edit();
    Campo(dm->QueryCliPCred, "clipcredpcredcod", Variant(8001));
    dm->QueryCliPCred->Post();
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCli->State(), dsBrowse);
    EXPECT_EQ(Texto(contagens), QStringLiteral("1/1/1"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "Entrega" copies the commercial address into the delivery address at every save (the phone
// as DDD and number); "Não Repetir" keeps what was typed there.
TEST_F(FormCliTest, RepeteEnderecoComercial)
{
    CompletaClienteExistente();
    TFormCli &f = AlteraClienteExistente();
    // Item 1 of the combo is Entrega and item 0 is Não Repetir.
    f.ComboCopiaEndereco->SetItemIndex(1);
    Campo(f.QueryPar, "parrua", Variant(QStringLiteral("RUA NOVA")));
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCli->State(), dsBrowse);
    const QString sql =
        QStringLiteral("select cliruaent || '/' || clifoneent || '/' || cliruacob || '/' || "
                       "coalesce(clicopiaendereco, '-') from cli where cliparcod = 8200");
    // 111 is area code 11 followed by phone 1. The billing street is still R, because only the
    // delivery address is copied, and the choice itself is stored as E.
    EXPECT_EQ(Texto(sql), QStringLiteral("RUA NOVA/111/R/E"));

    Clica(f.tbAlterar);
    // The combo must show the stored choice again when the client is altered, otherwise the next
    // save would silently stop copying.
    ASSERT_EQ(f.ComboCopiaEndereco->ItemIndex(), 1);
    f.ComboCopiaEndereco->SetItemIndex(0);
    // Both streets change in the same save, so a copy that still took place would replace RUA
    // DIGITADA by RUA OUTRA.
    Campo(f.QueryCli, "cliruaent", Variant(QStringLiteral("RUA DIGITADA")));
    Campo(f.QueryPar, "parrua", Variant(QStringLiteral("RUA OUTRA")));
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCli->State(), dsBrowse);
    // The phone stays 111 from the earlier copy, since switching the copy off does not clear what
    // it wrote. The dash stands for a null choice.
    EXPECT_EQ(Texto(sql), QStringLiteral("RUA DIGITADA/111/R/-"));
}

// A special plan confirmed for the first time is stamped as inserted, again as changed, by the
// logged user; emptying the client's only price book and saving deletes its clilp rows.
TEST_F(FormCliTest, PlanosEspeciaisELivrosPorEmpresa)
{
    CompletaClienteExistente();
    ExecutaSQL(QStringLiteral("insert into clilp (clilpcliparcod, clilpempparcod, clilplpcod) "
                              "values (8200, 8100, 8001)"));
    // The stamps hold the employee's code and not the login, so the expected texts are built with
    // the code of whoever is logged in.
    const QString usuario = QString::number(RetornaFuncionarioUsuario().AsInteger());
    // Five parts: the action, the user who inserted, the user who changed, and whether each of the
    // two times is filled. The times themselves vary from run to run, so only their presence is
    // compared; a missing user reads as 0.
    const QString sql = QStringLiteral(
        "select cliplpgacao || '/' || coalesce(cliplpgcadusuparcod, 0) || '/' || "
        "coalesce(cliplpgaltusuparcod, 0) || '/' || (cliplpgcadhorario is not null) || '/' || "
        "(cliplpgalthorario is not null) from cliplpg where cliplpgcliparcod = 8200 and "
        "cliplpgplpgcod = 8004");

    TFormCli &f = AlteraClienteExistente();
    TListasCliente &l = Listas(f);
    l.ConfirmaPlano(8004);
    ASSERT_TRUE(l.QCliLP->Locate(QStringLiteral("empparcod"), Variant(8100)));
    EXPECT_EQ(l.QCliLP->FieldByName(QStringLiteral("lpcod")).AsInteger(), 8001);
    EXPECT_EQ(l.QCliLP->FieldByName(QStringLiteral("presente")).AsString(), QStringLiteral("S"));
    l.QCliLP->Edit();
    // Emptying the book leaves the company's row in the list with no lpcod; it is the save that
    // has to turn this into a deletion from clilp.
    Campo(l.QCliLP, "lpcod", Variant());
    l.QCliLP->Post();
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCli->State(), dsBrowse);
    // Inserted by the user, with nothing yet in the part for changes: user 0 and no time.
    EXPECT_EQ(Texto(sql), QStringLiteral("Insercao de plano/%1/0/true/false").arg(usuario));
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from clilp where clilpcliparcod = 8200")),
              0);

    Clica(f.tbAlterar);
    // The same lists object is used again, which is possible because the form has stayed open
    // since the first save.
    l.ConfirmaPlano(8004);
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCli->State(), dsBrowse);
    // QString::arg replaces both occurrences of %1 with the same user. The insertion stamp must
    // still be there beside the new one, so a confirmation that rewrote the whole row would fail
    // here.
    EXPECT_EQ(Texto(sql), QStringLiteral("Alteracao de plano/%1/%1/true/true").arg(usuario));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
