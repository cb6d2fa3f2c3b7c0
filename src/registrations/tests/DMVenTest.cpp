/*
 * Drives the sales registration module against a live PostgreSQL test database, using the module's
 * own queries and then checking the tables with plain SQL. The fixture empties and reseeds the
 * tables before a test, lends it the module and supplies scripted answers for message boxes, which
 * have to be queued before the call that shows the box. A typical test opens a query by key,
 * inserts or edits, posts, and compares what the dataset reports with what was stored. The tests
 * share one connection, the session user and the global CodigoRegistroAtual, so a test that builds
 * the main data module has to give the test connection back.
 */
#include "registrations/DMVen.h"
#include "CadastrosTestSupport.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/EstadoGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormBase.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Registry.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "shell/CadastroParceiro.h"
#include "shell/DMComp.h"
#include "testsupport/TestDatabase.h"

#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Reads one value as an integer, so it serves a plain column as well as count(*): the locality
// test reads locrotacod through it. A single parameter is passed as a bare Variant for :0, several
// are wrapped in VarArrayOf.
int Conta(const QString &sql, const Variant &params = Variant())
{
    return RetornaValorSQL(sql, params).AsInteger();
}

// The main data module, connected through an alias that points at the test database; the
// test connection is put back afterwards by ReconectaBancoTeste.
std::unique_ptr<TDMComp> CriaDMComp()
{
    // Static, so the directory stays until the process ends and outlives the returned module. A
    // later call reuses it and rewrites the alias file.
    static QTemporaryDir pasta;
    // The environment, the registry file and the alias file must be in place before TDMComp is
    // constructed at the end, because the module connects through them.
    qputenv("ORVALEK_HOME", pasta.path().toUtf8());
    TRegistry::SetStoreFileName(pasta.filePath(QStringLiteral("registry.ini")));
    QFile arquivo(pasta.filePath(QStringLiteral("aliases.ini")));
    // EXPECT rather than ASSERT: the fatal macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    // The multi-argument form of arg() replaces the four markers in one pass, so a percent sign
    // inside a value is not taken for another marker. The port falls back to 5432 when PGPORT is
    // unset.
    arquivo.write(QStringLiteral("[Orvalek]\nDatabase=%1\nServername=%2\nUID=%3\n"
                                 "Password=segredo\nPort=%4\n")
                      .arg(QString::fromUtf8(TestDatabase::DatabaseName()),
                           qEnvironmentVariable("PGHOST"), qEnvironmentVariable("PGUSER"),
                           qEnvironmentVariable("PGPORT", QStringLiteral("5432")))
                      .toUtf8());
    // Closing flushes the text to disk. The destructor would do it too late, after the TDMComp in
    // the return statement had been built.
    arquivo.close();
    return std::make_unique<TDMComp>();
}

// Call it after the main data module has been destroyed, so that the tests that follow run on the
// test connection again.
void ReconectaBancoTeste()
{
    // A transaction left open is rolled back before the connection is switched. Connected is asked
    // first, so InTransaction is evaluated on a live connection.
    if (dbvux().Connected() && dbvux().InTransaction())
        dbvux().Rollback();
    ConectaBancoTeste();
}

// Common ground for the tests: known rows, a known user and closed queries. The parties 6100
// (user), 6200 (client) and 6300 (driver) are the ones the tests refer to by number.
class DMVenTest : public ::testing::Test
{
protected:
    // Runs once for the whole suite, not per test, which is why a test that changes the connection
    // must restore it itself.
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        dm = ObtemDMVen();
        // The user expected in the campaign stamps. Party 6100 is inserted below because
        // camp.campfunparcod has a foreign key.
        Sessao.CodigoUsuario = 6100;
        // The order matters: rows that refer to others go first, such as lpclp before lp and mot
        // before cr, and the parties are deleted last. Columns of clp with codes up to 10 stay,
        // since the book test uses 1, 2 and 3. The tables mun, prac and rota are not emptied, so
        // their inserts tolerate rows that already exist. The two localities hold position 1 of
        // route 1 and position 5 of route 2.
        for (const char *sql :
             {"delete from cli",
              "delete from prom",
              "delete from lpclp",
              "delete from mot",
              "delete from loc",
              "delete from lp",
              "delete from cr",
              "delete from ce",
              "delete from camp",
              "delete from canal_atendimento",
              "delete from area_venda",
              "delete from cliente_grupo",
              "delete from ban",
              "delete from clp where clpcod > 10",
              "delete from plpg",
              "delete from par where parcod between 6000 and 6999",
              "insert into mun values (5300108, 'BRASILIA', 'DF') on conflict do nothing",
              "insert into par (parcod, pardes, parmuncod) values (6100, 'USUARIO', 5300108), "
              "(6200, 'CLIENTE', 5300108), (6300, 'MOTORISTA', 5300108)",
              "insert into prac values (1, 'CENTRO') on conflict do nothing",
              "insert into rota values (1, 'ROTA SUL'), (2, 'ROTA NORTE') on conflict do nothing",
              "insert into lp (lpcod, lpdes, lpuf) values (1, 'LIVRO DF', 'DF')",
              "insert into loc values (1, 'ASA SUL', 1, 5300108, 1, 1, 1, 0), "
              "(2, 'ASA NORTE', 1, 5300108, 2, 1, 5, 0)"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void TearDown() override
    {
        // The module is not rebuilt by the fixture, so a failed test could hand an open query or a
        // half-typed row to the next one. Pending rows are cancelled before the query is closed.
        for (TQuery *q : dm->findChildren<TQuery *>()) {
            if (q->Active() && (q->State() == dsInsert || q->State() == dsEdit))
                q->Cancel();
            q->Close();
        }
        EncerraTelasTeste();
    }

    // Reopens a query on one key. The query needs at least one parameter, and closing first makes
    // Open run again with the new value. The default key 0 matches no row of the registers, which
    // gives an open but empty dataset ready for an insert.
    static void Abre(TQuery *q, const Variant &chave = Variant(0))
    {
        q->Close();
        q->Params()[0].SetValue(chave);
        q->Open();
    }

    // Borrowed from ObtemDMVen in SetUp; the fixture does not delete it.
    TDMVen *dm = nullptr;
    // Belongs to the fixture object, which the test framework builds anew for each test, so
    // answers do not carry over. A final PendingAnswers of 0 proves that the queued messages were
    // really shown.
    TScriptedDialogs dialogs;
};

// One register whose code comes from its sequence.
struct Registro
{
    // Label for failure traces, and the name by which the loop singles out area_venda.
    const char *nome;
    // Picks the query out of the module at run time, since the table of registers is written
    // without tying it to a particular dataset object.
    std::function<TQuery *(TDMVen &)> query;
    const char *tabela;
    const char *chave;
    // The column deliberately left empty in the refusal step, then used as the marker that is read
    // back from the table.
    const char *descricao;
    const char *outra;   // another column, never in an update that changes only the description
    bool soObrigatorios; // checks the required fields only: the declared statements stay
    std::function<void(TDataSet &)> preenche; // the required fields but the description
};

// The registers with a sequence key: the required-field refusal leaves the row in insert and
// writes nothing; the key comes from "seq_" + the table; an update writes the changed column
// only.
TEST_F(DMVenTest, RegistrosComChaveDaSequencia)
{
    // For registers where nothing besides the description has to be filled.
    const auto nada = [](TDataSet &) {};
    const Registro registros[] = {
        {"cr", [](TDMVen &d) { return d.QueryCR; }, "cr", "crcod", "crdes", "crsigla", false, nada},
        {"ce", [](TDMVen &d) { return d.QueryCE; }, "ce", "cecod", "cedes", "cesigla", false,
         [](TDataSet &q) { q.FieldByName(QStringLiteral("cesigla")).SetAsString("A"); }},
        {"camp", [](TDMVen &d) { return d.QueryCamp; }, "camp", "campcod", "campdes", "campsigla",
         false, [](TDataSet &q) { q.FieldByName(QStringLiteral("campsigla")).SetAsString("C"); }},
        {"canal_atendimento", [](TDMVen &d) { return d.QCanal_Atendimento; }, "canal_atendimento",
         "ca_cod", "ca_des", "ca_ativo", false,
         [](TDataSet &q) {
             // A valid date with a null QTime gives midnight of that day in Qt.
             q.FieldByName(QStringLiteral("ca_dt_vinc_inicio"))
                 .SetAsDateTime(QDateTime(QDate(2026, 1, 2), QTime()));
         }},
        {"area_venda", [](TDMVen &d) { return d.QueryArea_Venda; }, "area_venda", "av_codigo",
         "av_descricao", "", false, nada},
        {"cliente_grupo", [](TDMVen &d) { return d.QueryCliente_Grupo; }, "cliente_grupo",
         "cg_codigo", "cg_descricao", "cg_sigla", true,
         [](TDataSet &q) { q.FieldByName(QStringLiteral("cg_sigla")).SetAsString("GR"); }},
        {"clp", [](TDMVen &d) { return d.QueryCLP; }, "clp", "clpcod", "clpdes", "clpqtdedias",
         false, [](TDataSet &q) { q.FieldByName(QStringLiteral("clpqtdedias")).SetAsInteger(90); }},
    };
    for (const Registro &r : registros) {
        // Adds the register's name to a failure, which would otherwise point at the same line for
        // all the registers in the loop.
        SCOPED_TRACE(r.nome);
        const QString tabela = QString::fromLatin1(r.tabela);
        const QString chave = QString::fromLatin1(r.chave);
        const QString descricao = QString::fromLatin1(r.descricao);
        // setval marks 40 as already used, so the next number drawn is 41, the key expected after
        // the save.
        ExecutaSQL(QStringLiteral("select setval('seq_%1', 40)").arg(tabela));
        TQuery *q = r.query(*dm);
        Abre(q);
        EXPECT_TRUE(q->IsEmpty());
        q->Insert();
        // The key shows 0 while the row is being typed; the real number arrives during Post.
        EXPECT_EQ(q->FieldByName(chave).AsInteger(), 0);
        r.preenche(*q);
        // area_venda skips the refusal step and goes straight to the successful save.
        if (QString::fromLatin1(r.nome) != QLatin1String("area_venda")) {
            // A required field left empty: named, the row stays in insert, nothing drawn.
            if (r.soObrigatorios) {
                // No dialog is scripted here: the refusal arrives as an exception, without a
                // message box to answer.
                EXPECT_THROW(q->Post(), Exception);
            } else {
                // In the other registers the user is shown the message first, and EAbort then
                // stops the save silently.
                RespondeMensagem(dialogs,
                                 QStringLiteral("É obrigatório o preenchimento do campo "
                                                "\"Descrição\""),
                                 mrOk);
                EXPECT_THROW(q->Post(), EAbort);
            }
            EXPECT_EQ(q->State(), dsInsert);
            // The clp table keeps its rows up to code 10 between tests, so its count has to leave
            // them out.
            EXPECT_EQ(Conta(QStringLiteral("select count(*) from %1").arg(tabela) +
                            (tabela == QLatin1String("clp") ? QStringLiteral(" where clpcod > 10")
                                                            : QString())),
                      0);
        }
        // The refused row is still in insert with its other values, so filling the description is
        // enough to save it.
        q->FieldByName(descricao).SetAsString(QStringLiteral("PRIMEIRO"));
        q->Post();
        EXPECT_EQ(q->State(), dsBrowse);
        // Also proves that the refused Post drew no number: had it taken 41, this key would be 42.
        EXPECT_EQ(q->FieldByName(chave).AsInteger(), 41);
        EXPECT_EQ(
            RetornaValorSQL(
                QStringLiteral("select %1 from %2 where %3 = 41").arg(descricao, tabela, chave))
                .AsString(),
            QStringLiteral("PRIMEIRO"));
        // Nothing is left in the update cache, so Post wrote the row through to the database by
        // itself.
        EXPECT_FALSE(q->UpdatesPending());

        q->Edit();
        q->FieldByName(descricao).SetAsString(QStringLiteral("SEGUNDO"));
        q->Post();
        EXPECT_EQ(
            RetornaValorSQL(
                QStringLiteral("select %1 from %2 where %3 = 41").arg(descricao, tabela, chave))
                .AsString(),
            QStringLiteral("SEGUNDO"));
        // Read after the second Post, when the statement reflects that edit. A column that was not
        // touched must not appear in it, so a save does not overwrite columns the user left alone.
        const QString alteracao = q->UpdateObject()->ModifySQL().Text();
        if (!r.soObrigatorios && *r.outra) {
            EXPECT_FALSE(alteracao.contains(QString::fromLatin1(r.outra)))
                << alteracao.toStdString();
        }
    }
    // A new service channel is active.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select ca_ativo from canal_atendimento")).AsString(),
              QStringLiteral("S"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A locality's position is checked in its route when new or moved, never against itself.
TEST_F(DMVenTest, SequenciaDaLocalidadeNaRota)
{
    TQuery *q = dm->QueryLoc;
    // The next locality code is therefore 11, which is what the first save is looked up by.
    ExecutaSQL(QStringLiteral("select setval('seq_loc', 10)"));
    Abre(q);
    // Fills the locality with valid references and leaves route and position, the pair under test,
    // to the caller.
    const auto preenche = [q](int rota, int sequencia) {
        q->FieldByName(QStringLiteral("locdes")).SetAsString(QStringLiteral("NOVA"));
        q->FieldByName(QStringLiteral("locpraccod")).SetAsInteger(1);
        q->FieldByName(QStringLiteral("locmuncod")).SetAsInteger(5300108);
        q->FieldByName(QStringLiteral("locrotacod")).SetAsInteger(rota);
        q->FieldByName(QStringLiteral("loclpcod")).SetAsInteger(1);
        q->FieldByName(QStringLiteral("locseq")).SetAsInteger(sequencia);
    };
    // Position 5 is taken in route 2, free in route 1.
    q->Insert();
    preenche(2, 5);
    RespondeMensagem(dialogs, QStringLiteral("Sequência já existente."), mrOk);
    EXPECT_THROW(q->Post(), EAbort);
    EXPECT_EQ(q->State(), dsInsert);
    // Only the route changes; position 5 stays. The save now passes, which shows that positions
    // are compared within a route and not over the whole table.
    q->FieldByName(QStringLiteral("locrotacod")).SetAsInteger(1);
    q->Post();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from loc where loccod = 11 and locrotacod = "
                                   "1 and locseq = 5")),
              1);

    // The description alone changed: its own position is not held against it.
    Abre(q, Variant(2));
    // The row still has route 2 and position 5, the very pair stored for locality 2, so a check
    // that did not exclude the row itself would refuse this edit.
    q->Edit();
    q->FieldByName(QStringLiteral("locdes")).SetAsString(QStringLiteral("ASA NORTE II"));
    q->Post();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from loc where loccod = 2 and locdes = "
                                   "'ASA NORTE II'")),
              1);
    // Moved to position 1 of route 1, which locality 1 has.
    q->Edit();
    q->FieldByName(QStringLiteral("locrotacod")).SetAsInteger(1);
    q->FieldByName(QStringLiteral("locseq")).SetAsInteger(1);
    RespondeMensagem(dialogs, QStringLiteral("Sequência já existente."), mrOk);
    EXPECT_THROW(q->Post(), EAbort);
    // The refused edit stays open, so it is cancelled to bring back the stored values before the
    // query is reused.
    q->Cancel();
    EXPECT_EQ(Conta(QStringLiteral("select locrotacod from loc where loccod = 2")), 2);

    // An unknown place: the database refuses, the user reads which register lacks the code,
    // nothing is written and the row stays pending for the screen to edit again.
    Abre(q);
    q->Insert();
    preenche(1, 7);
    q->FieldByName(QStringLiteral("locpraccod")).SetAsInteger(999);
    // Caught by hand instead of with EXPECT_THROW, because the text of the exception is checked
    // too. ADD_FAILURE covers the case where nothing is thrown.
    try {
        q->Post();
        ADD_FAILURE() << "saved";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(TextoExcecao(e), QStringLiteral("Código informado não cadastrado em Praças."));
    }
    // Unlike the refusals above, which stop before the row is posted, this one comes from the
    // database after the row reached the update cache, so it is still pending there.
    EXPECT_TRUE(q->UpdatesPending());
    // Position 7 is used nowhere else in this test, so it identifies the rejected row.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from loc where locseq = 7")), 0);
    // Editing the pending row and cancelling discards it from the cache, as the next check
    // confirms.
    q->Edit();
    q->Cancel();
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A bank's code is typed: unchanged it is not checked, another bank's is refused, and what
// other saves do in between changes nothing.
TEST_F(DMVenTest, CodigoDoBanco)
{
    ExecutaSQL(QStringLiteral("insert into ban values (1, 'BANCO UM'), (2, 'BANCO DOIS')"));
    TQuery *q = dm->QueryBan;
    Abre(q);
    q->Insert();
    // Code 2 belongs to BANCO DOIS, so the insert must be refused.
    q->FieldByName(QStringLiteral("bancod")).SetAsInteger(2);
    q->FieldByName(QStringLiteral("bandes")).SetAsString(QStringLiteral("OUTRO"));
    RespondeMensagem(dialogs, QStringLiteral("Código do Banco já cadastrado."), mrOk);
    EXPECT_THROW(q->Post(), EAbort);
    // The row is still in insert, so a free code is all it needs to be saved.
    q->FieldByName(QStringLiteral("bancod")).SetAsInteger(3);
    q->Post();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from ban where bancod = 3")), 1);

    Abre(q, Variant(1));
    q->Edit();
    // Deliberately the code of another existing bank. The check has to compare with the row's own
    // former code, 1; one that relied on this global would see a change that did not happen.
    CodigoRegistroAtual = 2; // another register's save in between
    q->FieldByName(QStringLiteral("bandes")).SetAsString(QStringLiteral("BANCO UM S.A."));
    q->Post();
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select bandes from ban where bancod = 1")).AsString(),
              QStringLiteral("BANCO UM S.A."));
    // Here the code really changes, from 1 to 2, so the check runs and finds the other bank.
    q->Edit();
    q->FieldByName(QStringLiteral("bancod")).SetAsInteger(2);
    RespondeMensagem(dialogs, QStringLiteral("Código do Banco já cadastrado."), mrOk);
    EXPECT_THROW(q->Post(), EAbort);
    q->Cancel();
    // Banks 1 and 2 from the start plus the accepted 3: neither refusal added or removed a row.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from ban")), 3);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A new campaign is stamped with the server's time and the user; an edit keeps the stamps.
TEST_F(DMVenTest, CarimboDaCampanha)
{
    TQuery *q = dm->QueryCamp;
    Abre(q);
    q->Insert();
    q->FieldByName(QStringLiteral("campdes")).SetAsString(QStringLiteral("VERAO"));
    q->FieldByName(QStringLiteral("campsigla")).SetAsString(QStringLiteral("V"));
    q->Post();
    // The sequence is not positioned in this test, so the code is taken from the saved row.
    const int codigo = q->FieldByName(QStringLiteral("campcod")).AsInteger();
    // Both sides of the comparison use the server's clock, so the clock of the machine running the
    // test has no influence.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from camp where campcod = :0 and "
                                   "campfunparcod = 6100 and campdlanc > now() - interval '1 "
                                   "minute'"),
                    Variant(codigo)),
              1);
    // Plants a stamp that no save could produce now, with a user other than the session's. The
    // query is reopened afterwards so that the dataset holds these values.
    ExecutaSQL(QStringLiteral("update camp set campdlanc = '2020-05-06 07:08:09', campfunparcod "
                              "= 6200 where campcod = :0"),
               Variant(codigo));
    Abre(q, Variant(codigo));
    // A third user, so a stamp renewed by the edit would show 6300 instead of the planted 6200.
    Sessao.CodigoUsuario = 6300;
    q->Edit();
    q->FieldByName(QStringLiteral("campdes")).SetAsString(QStringLiteral("INVERNO"));
    q->Post();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from camp where campcod = :0 and campdes = "
                                   "'INVERNO' and campfunparcod = 6200 and campdlanc = "
                                   "'2020-05-06 07:08:09'"),
                    Variant(codigo)),
              1);
}

// A client group a client belongs to is not deleted; an unused one is.
TEST_F(DMVenTest, GrupoDeClienteEmUso)
{
    ExecutaSQL(QStringLiteral("insert into cliente_grupo values (1, 'VAREJO', 'VR'), (2, "
                              "'ATACADO', 'AT')"));
    // Client 6200 ties down group 1; group 2 stays without clients.
    ExecutaSQL(QStringLiteral("insert into cli (cliparcod, cli_cg_codigo) values (6200, 1)"));
    TQuery *q = dm->QueryCliente_Grupo;
    Abre(q, Variant(1));
    try {
        q->Delete();
        ADD_FAILURE() << "deleted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral(
                      "Exclusão Rejeitada. Grupo de Cliente está sendo utilizado em Cliente!"));
    }
    // Asked of the table itself, since the dataset alone could not tell whether the row was
    // spared.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from cliente_grupo where cg_codigo = 1")), 1);
    Abre(q, Variant(2));
    q->Delete();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from cliente_grupo where cg_codigo = 2")), 0);
}

// A screen of a later library subscribed to the drivers: its toolbar by the rights it gave,
// its code panel and description edits; once closed nothing reaches it.
TEST_F(DMVenTest, TelaInscritaNosMotoristas)
{
    // The driver refers to category 7 and, through party 6300, to municipality 5300108. These are
    // the sources of the descriptions expected on the screen.
    ExecutaSQL(QStringLiteral("insert into cr values (7, 'CATEGORIA SETE', 0, 'CS')"));
    ExecutaSQL(QStringLiteral("insert into mot values (6300, 7, 'D', '123')"));
    // Held by a smart pointer so that the test can destroy the form halfway. The controls belong
    // to their Qt parents and go with it.
    auto tela = std::make_unique<TForm>();
    auto *painel = new TPanel(tela.get());
    // The module receives just the form, so object names are its link to the controls. Renaming
    // one here breaks the match.
    painel->setObjectName(QStringLiteral("PanelCodigo"));
    auto *barra = new TToolBar(tela.get());
    QMap<QString, TToolButton *> botoes;
    for (const char *nome : {"tbNovo", "tbAlterar", "tbGravar", "tbExcluir"}) {
        auto *b = new TToolButton(barra);
        b->setObjectName(QString::fromLatin1(nome));
        botoes[QString::fromLatin1(nome)] = b;
    }
    QMap<QString, TEdit *> edits;
    for (const char *nome : {"EditCRDes", "EditMunDes", "EditMunUf"}) {
        auto *e = new TEdit(tela.get());
        e->setObjectName(QString::fromLatin1(nome));
        edits[QString::fromLatin1(nome)] = e;
    }
    auto *bbCR = new TSpeedButton(tela.get());
    bbCR->setObjectName(QStringLiteral("bbCR"));

    // The single false flag is the delete right, which is why tbExcluir stays disabled below.
    // Subscribing comes before opening, so that the open already fills the screen.
    dm->InscreveTela(dm->QueryMot, tela.get(), true, false, true);
    EXPECT_EQ(dm->TelaInscrita(dm->QueryMot), tela.get());
    Abre(dm->QueryMot, Variant(6300));
    // The code is padded with zeros to eight digits: 6300 becomes 00006300.
    EXPECT_EQ(painel->Caption(), QStringLiteral(" Código => 00006300"));
    EXPECT_EQ(edits[QStringLiteral("EditCRDes")]->Text(), QStringLiteral("CATEGORIA SETE"));
    // Compared with the stored name and not with a literal, because SetUp keeps a municipality
    // that already exists, whatever its spelling.
    EXPECT_EQ(edits[QStringLiteral("EditMunDes")]->Text(),
              RetornaValorSQL(QStringLiteral("select mundes from mun where muncod = 5300108"))
                  .AsString());
    EXPECT_EQ(edits[QStringLiteral("EditMunUf")]->Text(), QStringLiteral("DF"));

    // While editing, saving and the lookup button are available and starting a new row is not;
    // Cancel turns this round.
    dm->QueryMot->Edit();
    EXPECT_TRUE(botoes[QStringLiteral("tbGravar")]->isEnabled());
    EXPECT_FALSE(botoes[QStringLiteral("tbNovo")]->isEnabled());
    EXPECT_TRUE(bbCR->isEnabled());
    dm->QueryMot->Cancel();
    EXPECT_FALSE(botoes[QStringLiteral("tbGravar")]->isEnabled());
    EXPECT_TRUE(botoes[QStringLiteral("tbNovo")]->isEnabled());
    EXPECT_TRUE(botoes[QStringLiteral("tbAlterar")]->isEnabled());
    EXPECT_FALSE(botoes[QStringLiteral("tbExcluir")]->isEnabled()); // no delete right
    EXPECT_FALSE(bbCR->isEnabled());

    // Destroys the form and its controls. The pointers in botoes and edits dangle from here on and
    // must not be used.
    tela.reset();
    EXPECT_EQ(dm->TelaInscrita(dm->QueryMot), nullptr);
    // Opens empty, opens on a row, edits and cancels, the same events that updated the screen
    // before. There is nothing to compare: the point is that they run without touching the
    // destroyed controls.
    Abre(dm->QueryMot, Variant(0));
    Abre(dm->QueryMot, Variant(6300));
    dm->QueryMot->Edit();
    dm->QueryMot->Cancel();
}

// The client's lists: a row added to a client not saved yet has client 0 (a bank reference
// also id 0); descriptions come with every row; a party that is no client gives no row.
TEST_F(DMVenTest, ListasDoCliente)
{
    ExecutaSQL(QStringLiteral("insert into ban values (341, 'BANCO ITAU')"));
    // Party 6300 exists but has no row in cli, so the query opens empty.
    Abre(dm->QueryCli, Variant(6300));
    EXPECT_TRUE(dm->QueryCli->IsEmpty());
    Abre(dm->QueryCliBan, Variant(0));
    dm->QueryCliBan->Insert();
    // The new row takes its client from the key the list was opened with: 0 here, 6200 for
    // QueryCliR further down.
    EXPECT_EQ(dm->QueryCliBan->FieldByName(QStringLiteral("clibancliparcod")).AsInteger(), 0);
    EXPECT_EQ(dm->QueryCliBan->FieldByName(QStringLiteral("clibanid")).AsInteger(), 0);
    dm->QueryCliBan->Cancel();

    ExecutaSQL(QStringLiteral("insert into cli (cliparcod) values (6200)"));
    // The second reference has no bank, to show that such a row still comes back, with an empty
    // description.
    ExecutaSQL(QStringLiteral("insert into cliban (clibanid, clibancliparcod, clibanbancod) "
                              "values (1, 6200, 341), (2, 6200, null)"));
    Abre(dm->QueryCli, Variant(6200));
    // Fatal on purpose: the lines below read the current row and mean nothing without one.
    ASSERT_FALSE(dm->QueryCli->IsEmpty());
    EXPECT_EQ(dm->QueryCli->FieldByName(QStringLiteral("pardes")).AsString(),
              QStringLiteral("CLIENTE"));
    // The name belongs to the party's table, so the client's dataset shows it without letting it
    // be changed.
    EXPECT_TRUE(dm->QueryCli->FieldByName(QStringLiteral("pardes")).ReadOnly());
    Abre(dm->QueryCliBan, Variant(6200));
    EXPECT_EQ(dm->QueryCliBan->FieldByName(QStringLiteral("CliBanDes")).AsString(),
              QStringLiteral("BANCO ITAU"));
    // Moves to the reference with the null bank.
    dm->QueryCliBan->Next();
    EXPECT_EQ(dm->QueryCliBan->FieldByName(QStringLiteral("CliBanDes")).AsString(), QString());
    Abre(dm->QueryCliR, Variant(6200));
    dm->QueryCliR->Insert();
    EXPECT_EQ(dm->QueryCliR->FieldByName(QStringLiteral("clircliparcod")).AsInteger(), 6200);
    EXPECT_EQ(dm->QueryCliR->FieldByName(QStringLiteral("clircod")).AsInteger(), 0);
    dm->QueryCliR->Cancel();
}

// A book is saved with its columns in one transaction: a new book's columns take its code; a
// failing column leaves neither row and keeps both caches; a book needs columns.
TEST_F(DMVenTest, LivroGravadoComSuasColunas)
{
    ExecutaSQL(QStringLiteral("select setval('seq_lp', 20)"));
    // Both queries start empty on key 0, the provisional book code that the new columns carry
    // until the book is saved.
    Abre(dm->QueryLP);
    Abre(dm->QueryLPCLP);
    dm->QueryLP->Insert();
    dm->QueryLP->FieldByName(QStringLiteral("lpdes")).SetAsString(QStringLiteral("LIVRO NOVO"));
    dm->QueryLP->FieldByName(QStringLiteral("lpuf")).SetAsString(QStringLiteral("DF"));
    RespondeMensagem(dialogs, QStringLiteral("Informe as colunas do livro de preços."), mrOk);
    EXPECT_THROW(dm->QueryLP->Post(), EAbort);
    EXPECT_EQ(dm->QueryLP->State(), dsInsert);
    // Added out of order. The percentage is set equal to the column's code, so one SQL comparison
    // can later verify the three rows.
    for (int coluna : {3, 1, 2}) {
        dm->QueryLPCLP->Insert();
        EXPECT_EQ(dm->QueryLPCLP->FieldByName(QStringLiteral("lpclplpcod")).AsInteger(), 0);
        dm->QueryLPCLP->FieldByName(QStringLiteral("lpclpclpcod")).SetAsInteger(coluna);
        dm->QueryLPCLP->FieldByName(QStringLiteral("lpclppercfin")).SetAsFloat(coluna);
        // Posting a column only places it in the cache; the tables are written when the book
        // itself is posted.
        dm->QueryLPCLP->Post();
    }
    CodigoRegistroAtual = 999; // what another save leaves behind is never used
    dm->QueryLP->Post();
    // The number after 20, so the attempt refused for lack of columns did not consume one.
    EXPECT_EQ(dm->QueryLP->FieldByName(QStringLiteral("lpcod")).AsInteger(), 21);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from lp where lpcod = 21 and lpdes = 'LIVRO "
                                   "NOVO' and lppercfin = 0")),
              1);
    // Finding the rows under 21 proves that their provisional 0 was replaced by the book's code.
    // Each must also keep its own percentage: 1 with 1, 2 with 2, 3 with 3.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from lpclp where lpclplpcod = 21 and "
                                   "lpclppercfin = lpclpclpcod")),
              3);
    EXPECT_FALSE(dm->QueryLP->UpdatesPending());
    EXPECT_FALSE(dm->QueryLPCLP->UpdatesPending());

    // A column that does not exist: nothing written, both kept for another try.
    Abre(dm->QueryLP);
    Abre(dm->QueryLPCLP);
    dm->QueryLP->Insert();
    dm->QueryLP->FieldByName(QStringLiteral("lpdes")).SetAsString(QStringLiteral("LIVRO RUIM"));
    dm->QueryLP->FieldByName(QStringLiteral("lpuf")).SetAsString(QStringLiteral("DF"));
    // Column 1 is valid and 9999 is not. The bad code is accepted into the cache without complaint
    // and fails only when the book is saved, so a good column must be undone along with the book.
    for (int coluna : {1, 9999}) {
        dm->QueryLPCLP->Insert();
        dm->QueryLPCLP->FieldByName(QStringLiteral("lpclpclpcod")).SetAsInteger(coluna);
        dm->QueryLPCLP->Post();
    }
    try {
        dm->QueryLP->Post();
        ADD_FAILURE() << "saved";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(TextoExcecao(e),
                  QStringLiteral("Código informado não cadastrado em Colunas de Livro de Preços."));
    }
    // The failed save has to end its own transaction; otherwise the statements below would run
    // inside an aborted one and be refused by PostgreSQL.
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from lp where lpdes = 'LIVRO RUIM'")), 0);
    // SetUp emptied the table, so rows under any code but 21 could only come from the failed book.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from lpclp where lpclplpcod <> 21")), 0);
    EXPECT_TRUE(dm->QueryLP->UpdatesPending());
    EXPECT_TRUE(dm->QueryLPCLP->UpdatesPending());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The two names of the books' series give one series; a payment plan seen as "pp".
TEST_F(DMVenTest, SeriesDosLivrosEPlanoComoPP)
{
    QSet<int> codigos;
    for (int i = 0; i < 6; ++i) {
        // Odd turns use seq_lp and even turns lp_lpcod_seq, so consecutive numbers are drawn
        // through different names.
        const QString sequencia = i % 2 ? QStringLiteral("seq_lp") : QStringLiteral("lp_lpcod_seq");
        const int codigo = RetornaValorSQL(QStringLiteral("insert into lp (lpcod, lpdes, lpuf) "
                                                          "values (nextval('%1'), 'L', 'DF') "
                                                          "returning lpcod")
                                               .arg(sequencia))
                               .AsInteger();
        // A repeated code would mean that the two names count separately.
        EXPECT_FALSE(codigos.contains(codigo)) << codigo;
        codigos.insert(codigo);
    }
    ExecutaSQL(QStringLiteral("insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgcol) values "
                              "(30, '0/30/60', '0;30;60', 5)"));
    Abre(dm->QueryPP, Variant(30));
    EXPECT_EQ(dm->QueryPP->FieldByName(QStringLiteral("pptipo")).AsInteger(), 1);
    EXPECT_EQ(dm->QueryPP->FieldByName(QStringLiteral("ppparc")).AsString(),
              QStringLiteral("0;30;60"));
    // Follows ppclpcod to its column and checks the 28 days there, so the expectation does not
    // depend on the column's code.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select clpqtdedias from clp where clpcod = :0"),
                              dm->QueryPP->FieldByName(QStringLiteral("ppclpcod")).Value())
                  .AsInteger(),
              28);
    EXPECT_EQ(dm->QueryPP->FieldByName(QStringLiteral("ppdispcompra")).AsString(),
              QStringLiteral("S"));
}

// Every reference column of the sales registers and the client's lists has its key and an
// index it leads.
TEST_F(DMVenTest, ChavesEIndicesDasReferencias)
{
    // Written as table.column and split in the loop; a new reference column is covered by adding
    // it here.
    const char *colunas[] = {
        "cli.cliracod",        "cli.cli_cg_codigo",      "cli.cli_av_codigo",
        "cli.clipromparcod",   "cli.clitccod",           "cli.climuncodcob",
        "rca.rcacrcod",        "rca.rcabancod",          "rca.rcasupparcod",
        "mot.motcrcod",        "prom.promcrcod",         "camp.campfunparcod",
        "tmav.tmavtmcod",      "crce.crcecrcod",         "crce.crcececod",
        "crtc.crtccrcod",      "crtc.crtctccod",         "clipcred.clipcredpcredcod",
        "cliban.clibanbancod", "cliban.clibancliparcod", "clirca.clircarcaparcod",
        "clipp.clippppcod",    "clipp.clippclpcod",      "vei.veimotcod",
        "estgt.estgtgtcod",    "plpg.plpgcol",           "lp.lplpcod",
        "lp.lpempparcod",      "mun.munufsigla",         "gt.gtcfopcod",
        "cfop.cfop_devolucao",
    };
    for (const char *coluna : colunas) {
        const QStringList partes = QString::fromLatin1(coluna).split(u'.');
        // conkey is an ordinary array that counts from 1, so conkey[1] is the first column of the
        // foreign key. The count must be exactly 1: a missing key and a doubled one both fail.
        EXPECT_EQ(Conta(QStringLiteral(
                            "select count(*) from pg_constraint c join pg_attribute a on "
                            "a.attrelid = c.conrelid and a.attnum = c.conkey[1] where c.contype "
                            "= 'f' and c.conrelid = :0::regclass and a.attname = :1"),
                        VarArrayOf({partes[0], partes[1]})),
                  1)
            << coluna;
        // indkey counts from 0, unlike conkey above, so indkey[0] is the leading column. More than
        // one index may start with it, hence at least 1. An index that has the column in a later
        // position does not count.
        EXPECT_GE(Conta(QStringLiteral(
                            "select count(*) from pg_index i join pg_attribute a on a.attrelid "
                            "= i.indrelid and a.attnum = i.indkey[0] where i.indrelid = "
                            ":0::regclass and a.attname = :1"),
                        VarArrayOf({partes[0], partes[1]})),
                  1)
            << coluna;
    }
}

} // namespace

namespace {

// The role comes from the screen that put the party into insert: with the client and promoter
// screens open a promoter writes prom only and a client cli only; a driver saved with the
// companies screen open creates no series of a company.
TEST_F(DMVenTest, PapelDaTelaQueGravaOParceiro)
{
    ExecutaSQL(QStringLiteral("insert into ra values (1, 'MERCEARIA') on conflict do nothing"));
    // From here on the shared connection is the one made by this module, until ReconectaBancoTeste
    // at the end.
    auto dmcomp = CriaDMComp();
    TForm formCli;
    TForm formProm;
    TForm formEmp;
    TForm formMot;
    // Removes screens registered earlier, so that just the ones defined here take part.
    LimpaTelasCadastroParceiro();
    // The callbacks hold references to the local forms, so the registrations must be cleared
    // before those go out of scope. The second callback supplies the data source for that role.
    DefineTelaCadastroParceiro(
        TTelaParceiro::Cli, [&formCli] { return &formCli; }, [this] { return dm->DsCli; });
    DefineTelaCadastroParceiro(
        TTelaParceiro::Prom, [&formProm] { return &formProm; }, [this] { return dm->DsProm; });
    // Opened on a key that no party has: the role queries must be open but empty to receive an
    // insert.
    Abre(dm->QueryCli, Variant(-1));
    Abre(dm->QueryProm, Variant(-1));
    Abre(dm->QueryMot, Variant(-1));

    // Moves away from any current party, starts an insert in the given role and fills the party's
    // own fields. Posting or cancelling is left to the caller, who may first fill the role's
    // fields.
    const auto novoParceiro = [&](TTelaParceiro papel, const QString &nome) {
        SincronizaParceiro(-1);
        InsereParceiro(papel);
        TQuery &par = *dmcomp->QueryPar;
        par.FieldByName(QStringLiteral("pardes")).SetAsString(nome);
        par.FieldByName(QStringLiteral("parfan")).SetAsString(nome);
        par.FieldByName(QStringLiteral("parierg")).SetAsString(QStringLiteral("ISENTO"));
        par.FieldByName(QStringLiteral("parmuncod")).SetAsInteger(5300108);
        par.FieldByName(QStringLiteral("parcnpjcpf")).SetAsString(QStringLiteral("*"));
    };
    // Looks for the party saved last: CodigoRegistroAtual is read at each call, so the check must
    // come before another save changes it.
    const auto conta = [](const char *tabela, const char *chave) {
        return Conta(QStringLiteral("select count(*) from %1 where %2 = :0")
                         .arg(QString::fromLatin1(tabela), QString::fromLatin1(chave)),
                     Variant(CodigoRegistroAtual));
    };

    novoParceiro(TTelaParceiro::Prom, QStringLiteral("PROMOTOR"));
    // Both screens are registered, yet only the role that started the insert enters it; the other
    // query stays in browse.
    EXPECT_EQ(dm->QueryProm->State(), dsInsert);
    EXPECT_EQ(dm->QueryCli->State(), dsBrowse);
    dmcomp->QueryPar->Post();
    EXPECT_EQ(conta("prom", "promparcod"), 1);
    EXPECT_EQ(conta("cli", "cliparcod"), 0);
    EXPECT_FALSE(PapelParceiroEmEdicao());

    novoParceiro(TTelaParceiro::Cli, QStringLiteral("CLIENTE NOVO"));
    EXPECT_EQ(dm->QueryCli->State(), dsInsert);
    EXPECT_EQ(dm->QueryProm->State(), dsBrowse);
    // The client's own fields are filled before the party is posted, because that one Post writes
    // both tables.
    dm->QueryCli->FieldByName(QStringLiteral("clibloq")).SetAsString(QStringLiteral("N"));
    dm->QueryCli->FieldByName(QStringLiteral("cliracod")).SetAsInteger(1);
    dm->QueryCli->FieldByName(QStringLiteral("clipz")).SetAsInteger(30);
    dm->QueryCli->FieldByName(QStringLiteral("cliloccod")).SetAsInteger(1);
    dmcomp->QueryPar->Post();
    EXPECT_EQ(conta("cli", "cliparcod"), 1);
    EXPECT_EQ(conta("prom", "promparcod"), 0);

    // The companies screen is registered without a data source; it is there just to be open while
    // a driver is saved.
    DefineTelaCadastroParceiro(TTelaParceiro::Emp, [&formEmp] { return &formEmp; });
    DefineTelaCadastroParceiro(
        TTelaParceiro::Mot, [&formMot] { return &formMot; }, [this] { return dm->DsMot; });
    novoParceiro(TTelaParceiro::Mot, QStringLiteral("MOTORISTA NOVO"));
    dmcomp->QueryPar->Post();
    EXPECT_EQ(conta("mot", "motparcod"), 1);
    // Searches the catalogue for names that begin with seq_ and end in the new party's code, the
    // trace a company's series would leave.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from pg_class where relname like :0"),
                    Variant(QStringLiteral("seq_%") + QString::number(CodigoRegistroAtual))),
              0);
    // A cancel forgets the role as well.
    novoParceiro(TTelaParceiro::Mot, QStringLiteral("DESISTENTE"));
    dmcomp->QueryPar->Cancel();
    EXPECT_FALSE(PapelParceiroEmEdicao());

    // The order counts: registrations go while the forms and the module still exist, then the
    // module is destroyed, and the test connection is restored last.
    LimpaTelasCadastroParceiro();
    dmcomp.reset();
    ReconectaBancoTeste();
}

// Database refusals read in Portuguese through the main data module's handler and the base
// form's: a row in use (delete and key change), a missing code, a duplicate, a table without a
// name of its own.
TEST_F(DMVenTest, RecusasDoBancoNosTratadores)
{
    ExecutaSQL(QStringLiteral("insert into ra values (1, 'MERCEARIA') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into ban values (341, 'BANCO ITAU')"));
    ExecutaSQL(QStringLiteral("insert into cli (cliparcod, cliracod) values (6200, 1)"));
    // A table created only for this test, so that it has no friendly name and the message must
    // fall back on the table's own.
    ExecutaSQL(QStringLiteral("create table tst_recusa_cadastro (id integer primary key)"));
    ExecutaSQL(QStringLiteral("insert into tst_recusa_cadastro values (1)"));
    auto dmcomp = CriaDMComp();
    TFormBase tela;
    // The first two cases hit the same reference from clients to ra, once by deleting and once by
    // changing the key, and differ in the opening words of the message.
    const struct
    {
        const char *sql;
        const char *texto;
    } casos[] = {
        {"delete from ra where racod = 1",
         "Exclusão Rejeitada. Registro está sendo utilizado em Clientes!"},
        {"update ra set racod = 2 where racod = 1",
         "Alteração Rejeitada. Registro está sendo utilizado em Clientes!"},
        {"update cli set cli_cg_codigo = 99 where cliparcod = 6200",
         "Código informado não cadastrado em Grupos de Clientes."},
        {"insert into ban values (341, 'OUTRO')", "Registro já cadastrado em Bancos."},
        {"insert into tst_recusa_cadastro values (1)",
         "Registro já cadastrado em tst_recusa_cadastro."},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.sql);
        try {
            ExecutaSQL(QString::fromUtf8(caso.sql));
            ADD_FAILURE() << "accepted";
        } catch (const Exception &e) {
            const QString texto = QString::fromUtf8(caso.texto);
            // Each handler shows its own box, so one answer is queued ahead of each call. Both
            // receive the exception while it is still being handled.
            RespondeMensagem(dialogs, texto, mrOk);
            dmcomp->ApplicationEvents1Exception(nullptr, e);
            RespondeMensagem(dialogs, texto, mrOk);
            tela.MostraExcecao(&tela, e);
            // The word violates is part of PostgreSQL's English constraint errors; finding it
            // would mean that the raw text reached the user.
            for (const QString &visto : dialogs.Shown())
                EXPECT_FALSE(visto.contains(QLatin1String("violates"))) << visto.toStdString();
        }
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // SetUp knows nothing of this table, so it is dropped here; left behind, it would make the
    // create statement fail on the next run.
    ExecutaSQL(QStringLiteral("drop table tst_recusa_cadastro"));
    dmcomp.reset();
    ReconectaBancoTeste();
}

} // namespace
