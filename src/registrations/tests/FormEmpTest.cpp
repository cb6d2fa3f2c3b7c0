/*
 * Tests the company screen, where a company is a party in par plus a row in emp, and where a new
 * company also gets number series of its own as database sequences. SetUp writes parties, a head
 * office with a branch and a run of orders; the tests then work the screen and read tables and
 * sequences back with SQL. They cover the series made with a new company, a save that fails
 * halfway, the link between branch and head office, and deletion while other tables use the
 * company. The sequences outlive a test, so TearDown has to drop them. The last test makes the
 * series without the screen.
 */
#include "registrations/FormEmp.h"
#include "CadastrosTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "shell/SeriesEmpresa.h"

#include <QDir>

namespace {

// Company 8100 is a head office, 8101 its branch; orders 1 to 57 were drawn through
// pv_pvcod_seq and company 8100's own series stands at 40.
class FormEmpTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        // The order follows the references: municipality, then parties, then companies, with head
        // office 8100 before branch 8101 that names it.
        for (const char *sql : {
                 "insert into mun values (9900001, 'BRASILIA', 'DF')",
                 "insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parmuncod) "
                 "values (8100, 'DISTRIBUIDORA MATRIZ', 'MATRIZ', '*', 'ISENTO', 9900001), "
                 "(8101, 'DISTRIBUIDORA FILIAL', 'FILIAL', '*', 'ISENTO', 9900001), "
                 "(8200, 'CLIENTE', 'CLIENTE', '*', 'ISENTO', 9900001)",
                 "insert into emp (empparcod, empsta) values (8100, 'M')",
                 "insert into emp (empparcod, empsta, empmatrizempparcod) values "
                 "(8101, 'F', 8100)",
                 "create sequence if not exists seq_pv8100",
                 "select setval('seq_pv8100', 40)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
        // Each order takes its number from the shared sequence, which TearDown sets back to start
        // at 1, so the loop leaves numbers 1 to 57 in use and 58 as the next one.
        for (int i = 0; i < 57; ++i)
            ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod) values (8100, "
                                      "nextval('pv_pvcod_seq'))"));
    }

    void TearDown() override
    {
        // The screen goes first, before the rows and sequences it works with are removed.
        if (FormEmp)
            delete FormEmp.data();
        EncerraTelasTeste();
        // Orders go before companies, companies before parties, parties before the municipality.
        // Code 123 is the company NovaEmpresa enters. With false as its last argument setval makes
        // the next number 1 itself, not 2.
        for (const char *sql :
             {"delete from pv where pvempparcod in (8100, 8101)",
              "delete from emp where empparcod >= 8100 or empparcod = 123",
              "delete from par where parcod >= 8100 or parcod = 123",
              "delete from mun where muncod = 9900001", "select setval('pv_pvcod_seq', 1, false)"})
            ExecutaSQL(QString::fromUtf8(sql));
        // Series() has read its whole list before the first drop. The names can be joined to the
        // statement without quotes because the pattern lets through just small letters, digits and
        // underscores.
        for (const QString &s : Series())
            ExecutaSQL(QStringLiteral("drop sequence ") + s);
    }

    static QStringList Series()
    {
        QStringList nomes;
        TQuery q(&dbvux());
        // Matches names such as seq_pv8100 or seq_cpr123, but not seq_par or pv_pvcod_seq. The
        // fixed order lets two lists be compared directly.
        q.SQL().SetText(QStringLiteral("select sequencename from pg_sequences where sequencename "
                                       "~ '^seq_(pc|cpr|pv)[0-9]+$' order by 1"));
        q.Open();
        for (; !q.Eof(); q.Next())
            nomes << q.Fields(0).AsString();
        return nomes;
    }

    // Draws a number, so each call moves the series on by one. The cast to regclass fails when the
    // sequence does not exist, so a call also proves that it was created.
    static qint64 Proximo(const QString &serie)
    {
        return RetornaValorSQL(QStringLiteral("select nextval(:0::regclass)"), Variant(serie))
            .AsLargeInt();
    }

    static int Conta(const QString &sql) { return RetornaValorSQL(sql).AsInteger(); }

    TFormEmp &AbreTela() { return AbreTelaAtiva(QStringLiteral("formemp"), FormEmp); }

    // Reopens the company query for one code, in place of a search by the user.
    static void Mostra(TFormEmp &f, int codigo)
    {
        f.QueryEmp->Close();
        f.QueryEmp->Params()[0].SetValue(Variant(codigo));
        f.QueryEmp->Open();
    }

    // A new company typed as a user types it, code 123 drawn from seq_par.
    void NovaEmpresa(TFormEmp &f)
    {
        // The next number of seq_par is then 123, the code the tests look for and TearDown
        // removes.
        ExecutaSQL(QStringLiteral("select setval('seq_par', 122)"));
        Clica(f.tbNovo);
        // The document edit takes digits only: "*" (no document) comes from the field.
        f.QueryPar->FieldByName(QStringLiteral("parcnpjcpf")).SetAsString(QStringLiteral("*"));
        Digita(f.DBEditParDes, QStringLiteral("NOVA FILIAL"));
        Digita(f.DBEditParFan, QStringLiteral("NOVA"));
        Digita(f.findChild<TDBEdit *>(QStringLiteral("DBEditParIERG")), QStringLiteral("ISENTO"));
        f.QueryPar->FieldByName(QStringLiteral("parmuncod")).SetAsInteger(9900001);
    }

    // Holds the answers for the dialogs; a test has to fill it before the click that opens one.
    TScriptedDialogs dialogs;
};

TEST_F(FormEmpTest, NovaEmpresaGanhaSuasSeriesNaTransacaoDoCadastro)
{
    TFormEmp &f = AbreTela();
    EXPECT_EQ(f.Caption().left(22), QStringLiteral("Manutenção de Empresas"));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("EMPRESA [v22.10.03.02]"));
    NovaEmpresa(f);
    // A branch with its head office.
    f.DBRadioGroupStatus->SetItemIndex(1);
    EXPECT_TRUE(f.GroupBoxMatriz->isVisibleTo(&f));
    Digita(f.DBEditEmpMatriz, QStringLiteral("8100"));
    Clica(f.tbGravar);

    EXPECT_EQ(Conta(QStringLiteral("select count(*) from emp join par on parcod = empparcod "
                                   "where empparcod = 123 and empsta = 'F' and "
                                   "empmatrizempparcod = 8100 and pardcad = current_date")),
              1);
    // The purchase and cpr series are new and start at 1. The order series must start above 57,
    // the last number taken from the shared sequence, and the 40 of company 8100's own series has
    // no part in that.
    EXPECT_EQ(Proximo(QStringLiteral("seq_pc123")), 1);
    EXPECT_EQ(Proximo(QStringLiteral("seq_cpr123")), 1);
    EXPECT_GT(Proximo(QStringLiteral("seq_pv123")), 57);
    EXPECT_EQ(f.PanelCodigo->Caption(), QStringLiteral(" Código => 00000123"));
    SalvaImagem(f, QStringLiteral("FormEmp.png"));

    // Saving it again creates nothing.
    const QStringList antes = Series();
    Clica(f.tbAlterar);
    Digita(f.DBEditParFan, QStringLiteral("NOVA FILIAL"));
    Clica(f.tbGravar);
    EXPECT_EQ(Series(), antes);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from par where parcod = 123 and parfan = "
                                   "'NOVA FILIAL'")),
              1);
}

TEST_F(FormEmpTest, FalhaAoCriarAsSeriesNaoDeixaNada)
{
    // A series of the new code already there makes the save fail after the party is written.
    ExecutaSQL(QStringLiteral("create sequence seq_pv123"));
    TFormEmp &f = AbreTela();
    NovaEmpresa(f);
    // No wording is given for this message; the test judges the failure by what is left in the
    // tables and in the series.
    RespondeMensagem(dialogs, QString(), mrOk);
    Clica(f.tbGravar);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from par where parcod = 123")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from emp where empparcod = 123")), 0);
    // PostgreSQL undoes a create sequence with its transaction, so neither seq_pc123 nor
    // seq_cpr123 may be left behind: just the one made above and the one from SetUp.
    EXPECT_EQ(Series(), (QStringList{QStringLiteral("seq_pv123"), QStringLiteral("seq_pv8100")}));
    // What was typed stays, to be saved again.
    EXPECT_EQ(f.QueryPar->State(), dsEdit);
    EXPECT_EQ(f.QueryPar->FieldByName(QStringLiteral("pardes")).AsString(),
              QStringLiteral("NOVA FILIAL"));
    // With the obstacle gone the same entry is saved under the same code. PostgreSQL does not take
    // back a number drawn in a failed transaction, so drawing again would give 124 and the count
    // below would be 0.
    ExecutaSQL(QStringLiteral("drop sequence seq_pv123"));
    Clica(f.tbGravar);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from emp where empparcod = 123")), 1);
    EXPECT_GT(Proximo(QStringLiteral("seq_pv123")), 57);
}

TEST_F(FormEmpTest, MatrizNaoGuardaMatrizENuncaListaAPropriaEmpresa)
{
    TFormEmp &f = AbreTela();
    Mostra(f, 8101);
    EXPECT_EQ(f.EditMatrizDes->Text(), QStringLiteral("DISTRIBUIDORA MATRIZ"));

    // The listing of head offices leaves out the company shown.
    QString sql;
    f.SQLMatriz(f.DBEditEmpMatriz, 2, sql);
    // The listing comes with a :0 parameter for the search text. Putting the literal '%' in its
    // place makes it match anything and lets the statement stand as a subselect that can be
    // counted.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from (") +
                    sql.replace(QStringLiteral(":0"), QStringLiteral("'%'")) +
                    QStringLiteral(") l where codigo = 8101")),
              0);
    // Its own code is not a head office.
    Clica(f.tbAlterar);
    Digita(f.DBEditEmpMatriz, QStringLiteral("8101"));
    RespondeMensagem(dialogs, QStringLiteral("inexistente!"), mrOk);
    Clica(f.tbGravar);
    // The refused save must leave the stored head office as it was.
    EXPECT_EQ(Conta(QStringLiteral("select empmatrizempparcod from emp where empparcod = 8101")),
              8100);

    // Made a head office, it keeps no head office.
    Digita(f.DBEditEmpMatriz, QStringLiteral("8100"));
    f.DBRadioGroupStatus->SetItemIndex(0);
    EXPECT_FALSE(f.GroupBoxMatriz->isVisibleTo(&f));
    Clica(f.tbGravar);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from emp where empparcod = 8101 and empsta "
                                   "= 'M' and empmatrizempparcod is null")),
              1);
}

TEST_F(FormEmpTest, EmpresaEmUsoNaoEExcluida)
{
    struct Caso
    {
        const char *dependente;
        const char *remove;
        const char *mensagem;
    };
    // Each case gives a row that makes company 8101 used, the statement that removes it, and the
    // end of the message it must cause.
    const Caso casos[] = {
        {"insert into fun (funparcod, funempparcod) values (8200, 8101)",
         "delete from fun where funparcod = 8200", "Funcionários!"},
        {"insert into pv (pvempparcod, pvcod) values (8101, 9000)",
         "delete from pv where pvcod = 9000", "Pedidos!"},
        {"insert into nf (nfempparcod, nfparcod, nfnum) values (8101, 8200, 0)",
         "delete from nf where nfempparcod = 8101", "Notas Fiscais!"},
        {"insert into doc (docempparcod) values (8101)",
         "delete from doc where docempparcod = 8101", "Títulos!"},
        {"insert into conf (confempparcod) values (8101)",
         "delete from conf where confempparcod = 8101", "Configurações!"},
    };
    TFormEmp &f = AbreTela();
    // One dependent row exists at a time and is removed before the next round, so the message
    // shows that the matching table was looked at. The rejection comes without a question, hence a
    // single answer.
    for (const Caso &c : casos) {
        ExecutaSQL(QString::fromUtf8(c.dependente));
        Mostra(f, 8101);
        RespondeMensagem(dialogs,
                         QStringLiteral("Exclusão Rejeitada. Empresa está sendo utilizada em ") +
                             QString::fromUtf8(c.mensagem),
                         mrOk);
        Clica(f.tbExcluir);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from emp where empparcod = 8101")), 1)
            << c.mensagem;
        ExecutaSQL(QString::fromUtf8(c.remove));
    }
    // Free, it is deleted after the question; its party stays.
    Mostra(f, 8101);
    RespondeMensagem(dialogs, QStringLiteral("\"DISTRIBUIDORA FILIAL\"?"), mrYes);
    Clica(f.tbExcluir);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from emp where empparcod = 8101")), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from par where parcod = 8101")), 1);
}

TEST_F(FormEmpTest, CampoObrigatorioNaoGravaNada)
{
    TFormEmp &f = AbreTela();
    NovaEmpresa(f);
    DigitaOuApaga(f.DBEditParFan, QString());
    // Another page is brought forward on purpose: the refusal must go back to page 0, so that the
    // user sees the field to be filled in.
    f.PageControl1->SetActivePageIndex(3);
    RespondeMensagem(dialogs, QStringLiteral("\"Nome Fantasia\""), mrOk);
    Clica(f.tbGravar);
    EXPECT_EQ(f.PageControl1->ActivePageIndex(), 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from par where parcod = 123")), 0);
    // Still in insert state, with nothing written, so the entry can be completed and saved.
    EXPECT_EQ(f.QueryPar->State(), dsInsert);
}

// The shared party save's company branch draws the same series.
TEST_F(FormEmpTest, SeriesPelaRotinaComum)
{
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (8300, 'OUTRA')"));
    {
        // The series are made inside a transaction that is confirmed before the block ends; they
        // are read after it has closed.
        TEscopoTransacao t(this);
        CriaSeriesEmpresa(8300);
        t.Confirmar();
    }
    EXPECT_EQ(Proximo(QStringLiteral("seq_pc8300")), 1);
    EXPECT_EQ(Proximo(QStringLiteral("seq_cpr8300")), 1);
    // Exactly 58, because SetUp used 1 to 57 and nothing has drawn from the shared sequence since.
    EXPECT_EQ(Proximo(QStringLiteral("seq_pv8300")), 58);
}

} // namespace
