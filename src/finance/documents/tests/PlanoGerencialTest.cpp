// The managerial chart's screens: accounts (TFormConta), cost centres (TFrmCentro_Custo) and
// main groups (TFormGrupoPrinc), opened as the menu opens them and driven through their
// toolbars; their printouts written as PDFs.
#include "finance/receivables/tests/FinancasTestSupport.h"
#include "registrations/tests/TabelaSimplesTestSupport.h"
#include "testsupport/PdfProbe.h"

#include "core/printing/DMImpressao.h"
#include "core/printing/RelatorioJasper.h"
#include "core/validation/Excecoes.h"
#include "finance/documents/FormConta.h"
#include "finance/documents/FormGrupoPrinc.h"
#include "finance/documents/FrmCentro_Custo.h"
#include "finance/documents/ProjetosPlanoGerencial.h"
#include "finance/documents/RegistroTelasDocumentos.h"
#include "finance/receivables/FormGrupo_Conta.h"
#include "platform/db/TField.h"
#include "platform/print/TReportDocument.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"

#include <QCoreApplication>
#include <QDir>
#include <QRadioButton>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

namespace {

// The SQL texts of the fixture and the tests spell this company out as 5301, because they are
// plain literals that cannot take the constant. Changing the value here without changing them
// would leave the session in a company that has no rows.
constexpr int Empresa = 5301;

// Fixture for the tests below. The account and group rows have fixed ids, so tests can name them
// directly; each test adds the further rows it needs, in id ranges that SetUp clears before the
// next run.
class PlanoGerencialTest : public TabelaSimplesTest
{
protected:
    void SetUp() override
    {
        TabelaSimplesTest::SetUp();
        // The statements run in this order because rows that point to an account (movements,
        // titles, fiscal operations, bonus types) go before the accounts, accounts before their
        // groups, and those before the main groups. Rows saved through a screen get ids the tests
        // don't choose, so they are found by description: whatever a test types there must start
        // with "nova " or "novo " to be cleared.
        for (const char *sql : {
                 "insert into mun (muncod, mundes, munufsigla) values (9990531, 'VILA DO "
                 "PLANO', 'SP') on conflict do nothing",
                 "insert into par (parcod, pardes, parmuncod) values (5301, 'EMPRESA PLANO', "
                 "9990531), (5302, 'USUARIA PLANO', null) on conflict do nothing",
                 "insert into emp (empparcod) values (5301) on conflict do nothing",
                 "insert into conf (confempparcod) values (5301) on conflict do nothing",
                 "delete from cxmv where cxmvempparcod = 5301",
                 "delete from cpr where cprempparcod = 5301",
                 "delete from opnf where opnfcod between 9801 and 9809",
                 "delete from tbon where tboncod between 9801 and 9809",
                 "update conf set confcontadebtransfcx = null, confcontacredtransfcx = null",
                 "delete from confconta",
                 "delete from conta where conta_id between 9500 and 9599 or conta_descricao "
                 "like 'NOVA %'",
                 "delete from grupo_conta where gc_id between 9500 and 9599",
                 "delete from grupo_princ where gp_id between 9500 and 9599 or gp_descricao "
                 "like 'NOVO %'",
                 "delete from centro_custo where cc_id between 9700 and 9799 or cc_descricao "
                 "like 'NOVO %'",
                 "insert into grupo_princ (gp_id, gp_descricao, gp_codigo) values (9501, "
                 "'OPERACIONAL', '1')",
                 "insert into grupo_conta (gc_id, gc_descricao, gc_codigo, gc_gp_id) values "
                 "(9501, 'RECEITAS', '1', 9501), (9502, 'DESPESAS', '2', null)",
                 "insert into conta (conta_id, conta_descricao, conta_tipo, conta_gc_id, "
                 "conta_codigo, conta_status) values (9511, 'ESTORNO BAIXA', 'D', 9502, '2.99', "
                 "'A'), (9512, 'VENDAS', 'R', 9501, '1.01', 'A'), (9513, 'SERVICOS', 'R', 9501, "
                 "'1.02', 'I'), (9514, 'ALUGUEL', 'D', 9502, '2.01', 'A')",
             })
            ExecutaSQL(QString::fromLatin1(sql));
        // The user code 5302 matters beyond the login: the printing test ties a usu row to it
        // through usufunparcod and expects that row's usuid in the report's parameters.
        DefineEmpresaSessao(Empresa);
        Sessao.CodigoUsuario = 5302;
        RegistrarTelasDocumentos();
    }

    void TearDown() override
    {
        // CentroDeCustoCodigoDeOutraEstacao installs a handler that holds a reference to a list
        // local to the test. Clearing it here, even after a failed assertion, keeps a later
        // exception from writing into a list that is already gone.
        Application().OnException = nullptr;
        TabelaSimplesTest::TearDown();
    }

    // The text of the one report the action gave, as a PDF's.
    static QString TextoRelatorio(const std::function<void()> &acao)
    {
        // The collector must exist before the action runs, so that it is there when the report is
        // shown. Any count other than one comes back as text, such as "relatórios: 0", which lets
        // a test compare directly when it expects nothing to be printed.
        financas_teste::TRelatoriosMostrados relatorios;
        acao();
        if (relatorios.Mostrados.size() != 1)
            return QStringLiteral("relatórios: %1").arg(relatorios.Mostrados.size());
        return relatorios.TextoUnico(QStringLiteral("relatorio.pdf"));
    }

    // Each text found after the previous one.
    static void EsperaEmOrdem(const QString &texto, const QStringList &partes)
    {
        // The search position moves past each match, so one occurrence can't serve two parts. In
        // "1 RECEITAS 1.01" the part "1" matches at 0 and leaves de at 1, "RECEITAS" matches at 2
        // and leaves 10, and "1.01" is then found at 11. A missing part records a failure but
        // leaves de where it was, so the remaining parts are still checked from the last match.
        qsizetype de = 0;
        for (const QString &p : partes) {
            const qsizetype achado = texto.indexOf(p, de);
            EXPECT_GE(achado, 0) << p.toStdString() << "\n" << texto.toStdString();
            if (achado >= 0)
                de = achado + p.size();
        }
    }

    static void Imagem(QWidget &tela, const QString &nome)
    {
        // The picture lands beside the test executable, for looking at by eye. The result of save
        // is not checked, so a failed write does not fail the test.
        tela.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(nome));
    }

    // Brings a record into a screen without going through its search dialog. The dataset has to be
    // a TQuery, since the cast is unchecked, and its first parameter has to be the key. Closing
    // first makes the query run again with the new value, so rows changed directly in the database
    // are read afresh.
    static void Abre(TDataSet *d, const Variant &chave)
    {
        d->Close();
        static_cast<TQuery *>(d)->Params()[0].SetValue(chave);
        d->Open();
    }
};

} // namespace

// A new account starts active with the seven flags ticked and saves what was typed; the search
// colours inactive accounts red; the reserved account is found and shown but neither altered
// nor deleted.
TEST_F(PlanoGerencialTest, ContaNovaBuscaEContaReservada)
{
    TFormConta &f = AbreTela(QStringLiteral("formconta"), FormConta);
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Contas Gerênciais")));
    f.tbNovo->Click();
    for (TDBCheckBox *c :
         {f.DBChkOpnf, f.DBChkCPR, f.DBChkCxmv, f.DBChkEst, f.DBChkAnt, f.DBChkRen, f.DBFluxocaixa})
        EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
    EXPECT_EQ(f.DBRadioGroup3->Value(), QStringLiteral("A"));
    EXPECT_TRUE(f.bbGrupo_Conta->isEnabled());
    // Typed in lower case on purpose: the row is looked up below as 'NOVA RECEITA', so the test
    // also covers the change to capitals.
    Digita(f.DBEdit1, QStringLiteral("nova receita"));
    Digita(f.DBEdit2, QStringLiteral("9501"));
    // Leaving the group code field is what brings up the group's description, so the focus has to
    // move before EditGrupo_ContaDes is read.
    f.DBEdit3->SetFocus();
    EXPECT_EQ(f.EditGrupo_ContaDes->Text(), QStringLiteral("RECEITAS"));
    Digita(f.DBEdit3, QStringLiteral("1.09"));
    f.DBRadioGroup1->Buttons(4)->click(); // "E"
    f.DBRadioGroup2->Buttons(1)->click(); // "V"
    f.DBRGClassif->Buttons(1)->click();   // "RECEITA_FINANCEIRA"
    f.DBRGNatureza->Buttons(1)->click();  // "CREDITO"
    // All seven flags start ticked, so this click unticks one. That is why the saved row shows N
    // for conta_showtela_renegociacao, between two flags that stay S.
    f.DBChkRen->click();
    Clica(f.tbGravar);
    EXPECT_EQ(f.Dados()->State(), dsBrowse);
    // concat_ws leaves out null columns together with their separator, so a column that was not
    // saved shortens the text and the comparison fails rather than showing an empty place.
    EXPECT_EQ(Valor(QStringLiteral(
                  "select concat_ws('|', conta_descricao, conta_gc_id, conta_codigo, conta_tipo, "
                  "conta_tipo_conta, conta_status, contaclassif, contanatureza, "
                  "conta_showtela_opnf, conta_showtela_renegociacao, contaapresentafluxocaixa) "
                  "from conta where conta_descricao = 'NOVA RECEITA'")),
              QStringLiteral("NOVA RECEITA|9501|1.09|E|V|A|RECEITA_FINANCEIRA|CREDITO|S|N|S"));
    Imagem(f, QStringLiteral("FormConta.png"));

    // Registered before the click because the dialog runs inside it; the handler does the checking
    // while the search is open. It returns mrNone since the Enter key sent to the grid makes the
    // choice, not a button result.
    dialogs.AnswerForm("TFormL2", [](TForm &form) {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.ModoCores);
        EXPECT_EQ(d.Valores, QStringList{QStringLiteral("I")});
        EXPECT_EQ(d.Cores, QList<TColor>{clRed});
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("conta_id"), Variant(9513)));
        EXPECT_EQ(d.Consulta()->FieldByName(QStringLiteral("status")).AsString(),
                  QStringLiteral("I"));
        // This has to be the last Locate before Enter, as the key takes the row the grid is on.
        // The description carries the account's type, so 'ESTORNO BAIXA' with type D reads
        // "ESTORNO BAIXA - Debito".
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("conta_id"), Variant(9511)));
        EXPECT_EQ(d.Consulta()->FieldByName(QStringLiteral("conta_descricao")).AsString(),
                  QStringLiteral("ESTORNO BAIXA - Debito"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f.tbBuscar->Click();
    EXPECT_EQ(f.Dados()->FieldByName(QStringLiteral("conta_id")).AsInteger(), 9511);
    EXPECT_EQ(f.EditGrupo_ContaDes->Text(), QStringLiteral("DESPESAS"));
    // The expected message and its answer are queued before the click that raises it. The state
    // checked afterwards shows that the refusal came before the record entered editing.
    Responde(QStringLiteral("Essa conta não pode ser alterada"), mrOk);
    f.tbAlterar->Click();
    EXPECT_EQ(f.Dados()->State(), dsBrowse);
    Responde(QStringLiteral("Essa conta não pode ser excluida"), mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from conta where conta_id = 9511")),
              QStringLiteral("1"));
    // Zero means that each queued message was really shown. Without this check, a refusal that
    // silently did nothing would pass too, since the row would still be there.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// An account in use is kept with the message of the first use found (bonus types, fiscal
// operations, titles, movements, in that order); an unused one is deleted after the question.
TEST_F(PlanoGerencialTest, ExclusaoDeContaEmUso)
{
    // Accounts 9521 to 9524 have one use each, in a different table. Account 9525 has two, a bonus
    // type and a movement, and must give the bonus message, which is what proves the order of the
    // checks. Account 9526 has none and can be deleted.
    for (const char *sql : {
             "insert into conta (conta_id, conta_descricao, conta_tipo) values (9521, 'USO "
             "BONUS', 'D'), (9522, 'USO OPERACAO', 'D'), (9523, 'USO TITULO', 'D'), (9524, 'USO "
             "MOVIMENTO', 'D'), (9525, 'USO DUPLO', 'D'), (9526, 'LIVRE', 'D')",
             "insert into tbon (tboncod, tbondes, tbon_conta_id) values (9801, 'B1', 9521), "
             "(9802, 'B2', 9525)",
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, "
             "opnf_conta_id) values (9801, 'OP CONTA', 'S', 'VE', 'NF', 9522)",
             "insert into cpr (cprempparcod, cprcod, cpr_conta_id) values (5301, 9801, 9523)",
             "insert into cx (cxcod, cxempparcod, cxdes, cxsta, cxtipo) values (7531, 5301, "
             "'CAIXA PLANO', 'A', 'CAIXA') on conflict do nothing",
             "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9531, 'MANUAL', 'MN') "
             "on conflict do nothing",
             "insert into cxmv (cxmvempparcod, cxmvtcxmvcod, cxmvcxcod, cxmvv, cxmvtipo, "
             "cxmvsta, cxmv_conta_id) values (5301, 9531, 7531, 10, 'D', 'B', 9524), (5301, "
             "9531, 7531, 10, 'D', 'B', 9525)",
         })
        ExecutaSQL(QString::fromLatin1(sql));
    TFormConta &f = AbreTela(QStringLiteral("formconta"), FormConta);
    const QString uso = QStringLiteral("Exclusão Rejeitada. Esta Conta está sendo utilizada em ");
    const QList<std::pair<int, QString>> casos{
        {9521, uso + QStringLiteral("Tipos de Bônus!")},
        {9522, uso + QStringLiteral("Operações da Nota Fiscal!")},
        {9523, uso + QStringLiteral("Contas!")},
        {9524, uso + QStringLiteral("Movimentos!")},
        {9525, uso + QStringLiteral("Tipos de Bônus!")},
    };
    for (const auto &[conta, mensagem] : casos) {
        // Adds the account's number to any failure inside the loop, as the five cases share the
        // same lines.
        SCOPED_TRACE(conta);
        Busca(f, Variant(conta));
        Responde(mensagem, mrOk);
        f.tbExcluir->Click();
        EXPECT_EQ(
            Valor(QStringLiteral("select count(*) from conta where conta_id = :0"), Variant(conta)),
            QStringLiteral("1"));
    }
    Busca(f, Variant(9526));
    Responde(QStringLiteral("A Conta\r\n\"LIVRE\"?"), mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from conta where conta_id = 9526")),
              QStringLiteral("0"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "&Listar" prints each group followed by its accounts, with the company's city and date;
// without groups it says so and prints nothing. "&Imprimir" asks the viewer with the user's
// usuid. "+" opens the group register.
TEST_F(PlanoGerencialTest, ListagemImpressaoEGrupos)
{
    // Removing earlier logins of this person leaves exactly one row, so the later select of usuid
    // by usufunparcod has a single answer.
    ExecutaSQL(QStringLiteral("delete from usu where usufunparcod = 5302"));
    ExecutaSQL(QStringLiteral("insert into usu (usulogin, ususenha, usufunparcod) values "
                              "('PLANO', md5('1'), 5302)"));
    TFormConta &f = AbreTela(QStringLiteral("formconta"), FormConta);
    const QString texto = TextoRelatorio([&f] { f.tbListagem->Click(); });
    // The expected order also covers the rows' details: 'VENDAS' is type R and prints "Receita",
    // and 'SERVICOS', whose status is I, prints "Inativo". 'DESPESAS' belongs to no main group and
    // must still be listed.
    EsperaEmOrdem(texto,
                  {QStringLiteral("PLANO DE CONTAS GERENCIAIS"), QStringLiteral("1"),
                   QStringLiteral("RECEITAS"), QStringLiteral("1.01"), QStringLiteral("VENDAS"),
                   QStringLiteral("Receita"), QStringLiteral("1.02"), QStringLiteral("SERVICOS"),
                   QStringLiteral("Inativo"), QStringLiteral("DESPESAS"), QStringLiteral("2.01"),
                   QStringLiteral("ALUGUEL")});
    // The date is taken from the server's clock, not this machine's. The quoted parts of the
    // format keep the word "de" as text; unquoted, its d would be read as a day.
    EXPECT_TRUE(texto.contains(
        QStringLiteral("VILA DO PLANO, ") +
        FormatDateTime(QStringLiteral("dd' de 'mmmm' de 'yyyy"), DataHoraServidor())))
        << texto.toStdString();

    const QString usuid = Valor(QStringLiteral("select usuid from usu where usufunparcod = 5302"));
    // The request for the viewer is built and inspected without opening it. P_USU must carry the
    // usuid generated for the login, not the person's code 5302.
    const TRelatorioVisualizador r = f.RelatorioContas();
    EXPECT_EQ(r.Relatorio(), QStringLiteral("ov_contas_gerenciais"));
    EXPECT_EQ(r.Parametros(), QStringList{QStringLiteral("P_USU=") + usuid});

    // The group register is a separate window that outlives the click, so the test deletes it
    // itself. The assertion before that stops the test if the button opened nothing.
    f.SpeedButton3->Click();
    ASSERT_TRUE(FormGrupo_Conta);
    delete FormGrupo_Conta.data();

    // The statements have no company or id filter, because any group left in the table would give
    // the listing something to print. References to accounts are cleared or deleted first, then
    // the accounts, then their groups.
    for (const char *sql :
         {"update conf set confcontadebtransfcx = null, confcontacredtransfcx "
          "= null, confcontaestornoantecip = null",
          "update forn set forconta_id = null", "delete from tbon",
          "update opnf set opnf_conta_id = null", "delete from cxmv",
          "update cpr set cpr_conta_id = null", "delete from conta", "delete from grupo_conta"})
        ExecutaSQL(QString::fromLatin1(sql));
    Responde(QStringLiteral("Nestas condições não há o que ser impresso."), mrOk);
    EXPECT_EQ(TextoRelatorio([&f] { f.tbListagem->Click(); }), QStringLiteral("relatórios: 0"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Cost centres: a code another centre has is refused, the centre's own accepted; the level
// follows the superior; the superior lookup offers neither the centre itself nor centres at
// the maximum level; a superior is kept, naming its child.
TEST_F(PlanoGerencialTest, CentroDeCustoCodigoNivelESuperior)
{
    // A chain of three levels: RAIZ at 0, FILIAL below it at 1 and SETOR below that at 2. With the
    // maximum set to 2, only the first two may take children.
    ExecutaSQL(QStringLiteral(
        "insert into centro_custo (cc_id, cc_codigo, cc_descricao, cc_nivel, cc_pai_id) values "
        "(9701, 'A', 'RAIZ', 0, null), (9702, 'A.1', 'FILIAL', 1, 9701), (9703, 'A.1.1', "
        "'SETOR', 2, 9702)"));
    Sessao.NivelMaximoCentroCusto = 2;
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("frmcentro_custo")));
    ASSERT_TRUE(FrmCentro_Custo);
    TFrmCentro_Custo *f = FrmCentro_Custo;
    // Later steps depend on fields gaining and losing focus, and Qt delivers that only in the
    // active window, hence the wait before any typing.
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Manutenção de Centro de Custos")));
    EXPECT_FALSE(f->bbCCPai->isEnabled());

    f->tbNovo->Click();
    EXPECT_TRUE(f->bbCCPai->isEnabled());
    EXPECT_TRUE(f->DBCheckBox16->isChecked());
    Digita(f->DBEditDescricao, QStringLiteral("novo setor"));
    // The stored code is 'A.1', so the lower-case entry collides only once it is turned into
    // capitals. After the refusal the screen is still inserting, and the same record is corrected
    // and saved below.
    Digita(f->DBEditCodigo, QStringLiteral("a.1"));
    Responde(QStringLiteral("Esse código de Centro de Custo já está sendo utilizado"), mrOk);
    Clica(f->tbGravar);
    EXPECT_NE(f->QueryCadastro->State(), dsBrowse);
    Digita(f->DBEditCodigo, QStringLiteral("a.1.2"));
    // FILIAL is at level 1, so the new centre must be saved at level 2, though no level is typed.
    // The saved text "A.1.2|2|9702|S" checks this.
    Digita(f->DBeditCCPaiCod, QStringLiteral("9702"));
    f->DBEditDescricao->SetFocus();
    EXPECT_EQ(f->Edit_cc_pai_Des->Text(), QStringLiteral("FILIAL"));
    Clica(f->tbGravar);
    ASSERT_EQ(f->QueryCadastro->State(), dsBrowse);
    const QString novo = f->QueryCadastro->FieldByName(QStringLiteral("cc_id")).AsString();
    EXPECT_EQ(Valor(QStringLiteral("select concat_ws('|', cc_codigo, cc_nivel, cc_pai_id, "
                                   "cc_ativo) from centro_custo where cc_id = :0"),
                    Variant(novo.toInt())),
              QStringLiteral("A.1.2|2|9702|S"));

    // The superior lookup of this centre: levels 0 and 1, not the centre itself.
    const auto oferecidos = [f] {
        QString sql;
        f->RetornaSQLLookup(f->DBeditCCPaiCod, 2, sql);
        return Valor(QStringLiteral("select string_agg(codigo::text, ',' order by codigo) from "
                                    "(") +
                         sql + QStringLiteral(") l"),
                     Variant(QStringLiteral("%")));
    };
    // The current record is the new centre. RAIZ and FILIAL are offered; SETOR and the new centre,
    // both at level 2, are not.
    EXPECT_EQ(oferecidos(), QStringLiteral("9701,9702"));
    Abre(f->QueryCadastro, Variant(9702));
    // Now FILIAL is the current record. It is at an allowed level, so its absence shows that the
    // centre itself is left out, and only RAIZ remains.
    EXPECT_EQ(oferecidos(), QStringLiteral("9701"));
    QString porCodigo;
    // The lookup by typed code must apply the same limits as the list, or a forbidden superior
    // could be entered by hand. SETOR is at the maximum level, so asking for 9703 finds nothing.
    f->RetornaSQLLookup(f->DBeditCCPaiCod, 1, porCodigo);
    EXPECT_EQ(Valor(porCodigo, Variant(9703)), QString());

    // Its own code again is accepted; without a superior it is a root.
    Abre(f->QueryCadastro, Variant(novo.toInt()));
    EXPECT_EQ(f->Edit_cc_pai_Des->Text(), QStringLiteral("FILIAL"));
    f->tbAlterar->Click();
    Digita(f->DBeditCCPaiCod, QString());
    f->DBEditDescricao->SetFocus();
    Clica(f->tbGravar);
    EXPECT_EQ(f->QueryCadastro->State(), dsBrowse);
    // With the superior emptied, the level falls from 2 to 0. The coalesce accepts either null or
    // 0 as "no superior"; the listing test also treats both as roots.
    EXPECT_EQ(Valor(QStringLiteral("select concat_ws('|', cc_codigo, cc_nivel, "
                                   "coalesce(cc_pai_id, 0)) from centro_custo where cc_id = :0"),
                    Variant(novo.toInt())),
              QStringLiteral("A.1.2|0|0"));
    Imagem(*f, QStringLiteral("FrmCentro_Custo.png"));

    // A superior is kept; the message names its child.
    Abre(f->QueryCadastro, Variant(9702));
    // FILIAL has only SETOR below it by now, since the new centre lost its superior in the
    // previous step. That leaves one possible name for the message.
    Responde(QStringLiteral("Exclusão Rejeitada. Centro de Custo já é SUPERIOR do Centro de "
                            "Custo SETOR!"),
             mrOk);
    f->tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from centro_custo where cc_id = 9702")),
              QStringLiteral("1"));
    delete f;
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A centre in use is kept with the message of its first use; an unused one is deleted.
TEST_F(PlanoGerencialTest, ExclusaoDeCentroEmUso)
{
    // Centres 9711 to 9714 have one use each, in movements, titles, documents and fiscal
    // operations; 9715 has none. The document is deleted before it is inserted because SetUp does
    // not clear doc, and a row left by an interrupted run would clash.
    for (const char *sql : {
             "insert into centro_custo (cc_id, cc_codigo, cc_descricao, cc_nivel) values "
             "(9711, 'U1', 'USO MOVIMENTO', 0), (9712, 'U2', 'USO TITULO', 0), (9713, 'U3', "
             "'USO DOCUMENTO', 0), (9714, 'U4', 'USO OPERACAO', 0), (9715, 'U5', 'LIVRE', 0)",
             "insert into cx (cxcod, cxempparcod, cxdes, cxsta, cxtipo) values (7531, 5301, "
             "'CAIXA PLANO', 'A', 'CAIXA') on conflict do nothing",
             "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9531, 'MANUAL', 'MN') "
             "on conflict do nothing",
             "insert into cxmv (cxmvempparcod, cxmvtcxmvcod, cxmvcxcod, cxmvv, cxmvtipo, "
             "cxmvsta, cxmv_cc_id) values (5301, 9531, 7531, 10, 'D', 'B', 9711)",
             "insert into cpr (cprempparcod, cprcod, cpr_cc_id) values (5301, 9802, 9712)",
             "delete from doc where doccod = 97301",
             "insert into doc (doccod, docempparcod, docsta, docv, doc_cc_id) values (97301, "
             "5301, 'AB', 10, 9713)",
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_cc_id) "
             "values (9802, 'OP CENTRO', 'S', 'VE', 'NF', 9714)",
         })
        ExecutaSQL(QString::fromLatin1(sql));
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("frmcentro_custo")));
    TFrmCentro_Custo *f = FrmCentro_Custo;
    // The common part stops before "utilizado" because the fiscal operations message says
    // "utilizada".
    const QString uso = QStringLiteral("Exclusão Rejeitada. Centro de Custo está sendo ");
    const QList<std::pair<int, QString>> casos{
        {9711, uso + QStringLiteral("utilizado em Movimentação de caixa!")},
        {9712, uso + QStringLiteral("utilizado em Contas a Pagar/Receber (CPR)!")},
        {9713, uso + QStringLiteral("utilizado em Contas a Pagar/Receber (DOC)!")},
        {9714, uso + QStringLiteral("utilizada em Operações da Nota Fiscal!")},
    };
    for (const auto &[centro, mensagem] : casos) {
        SCOPED_TRACE(centro);
        Abre(f->QueryCadastro, Variant(centro));
        Responde(mensagem, mrOk);
        f->tbExcluir->Click();
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from centro_custo where cc_id = :0"),
                        Variant(centro)),
                  QStringLiteral("1"));
    }
    Abre(f->QueryCadastro, Variant(9715));
    Responde(QStringLiteral("o Centro de Custo\r\n\"LIVRE\"?"), mrYes);
    f->tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from centro_custo where cc_id = 9715")),
              QStringLiteral("0"));
    ExecutaSQL(QStringLiteral("delete from doc where doccod = 97301"));
    delete f;
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Another station saves the same new code after this save's check and commits while this
// insert waits: the unique code refuses the second centre with the register's own message.
TEST_F(PlanoGerencialTest, CentroDeCustoCodigoDeOutraEstacao)
{
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("frmcentro_custo")));
    TFrmCentro_Custo *f = FrmCentro_Custo;
    QStringList falhas;
    // Collects the text of exceptions that reach the application, so the test can compare the
    // exact message shown for the failed save.
    Application().OnException = [&falhas](QObject *, const Exception &e) {
        falhas << TextoExcecao(e);
    };
    f->tbNovo->Click();
    Digita(f->DBEditDescricao, QStringLiteral("novo disputado"));
    Digita(f->DBEditCodigo, QStringLiteral("disputa"));
    // A second connection inserts the same code, already in capitals, and leaves it uncommitted.
    // Until the commit, this screen's check cannot see the row and lets the save go on to its
    // insert.
    TDatabase &outra = TestDatabase::OutraEstacao();
    outra.StartTransaction();
    {
        TQuery q(&outra);
        q.SQL().SetText(QStringLiteral("insert into centro_custo (cc_id, cc_codigo, cc_descricao, "
                                       "cc_nivel) values (9721, 'DISPUTA', 'OUTRA', 0)"));
        q.ExecSQL();
    }
    // The commit needs its own thread, because the save below blocks this one while its insert
    // waits for the other transaction to end. The 400 ms let the check pass and the insert begin
    // waiting; a commit before the check would only exercise the ordinary duplicate refusal. Until
    // the join, only that thread may use the other connection.
    std::thread confirma([&outra] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        outra.Commit();
    });
    Clica(f->tbGravar);
    confirma.join();
    EXPECT_EQ(falhas, QStringList{QStringLiteral("Esse código de Centro de Custo já está sendo "
                                                 "utilizado")});
    // The failed insert leaves the screen in editing, so the user can change the code and save
    // again. The query that follows finds only the other station's row.
    EXPECT_NE(f->QueryCadastro->State(), dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(cc_descricao, ',') from centro_custo where "
                                   "cc_codigo = 'DISPUTA'")),
              QStringLiteral("OUTRA"));
    delete f;
}

// "&Listar" prints the three levels in order, indented; without roots it says so.
TEST_F(PlanoGerencialTest, ListagemDeCentros)
{
    ExecutaSQL(QStringLiteral("update cxmv set cxmv_cc_id = null"));
    ExecutaSQL(QStringLiteral("update cpr set cpr_cc_id = null"));
    ExecutaSQL(QStringLiteral("update doc set doc_cc_id = null"));
    ExecutaSQL(QStringLiteral("update opnf set opnf_cc_id = null"));
    // Centres refer to one another, so the links between them are cleared before the rows are
    // deleted; references from other tables were cleared above.
    ExecutaSQL(QStringLiteral("update centro_custo set cc_pai_id = null"));
    ExecutaSQL(QStringLiteral("delete from centro_custo"));
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("frmcentro_custo")));
    TFrmCentro_Custo *f = FrmCentro_Custo;
    Responde(QStringLiteral("Nestas condições não há o que ser impresso."), mrOk);
    EXPECT_EQ(TextoRelatorio([f] { f->tbListagem->Click(); }), QStringLiteral("relatórios: 0"));

    // Rows are inserted out of order: 'VENDAS' has code 2 and comes first here, but must print
    // after 'ADMINISTRACAO', code 1, and its descendants. The two roots differ on purpose, one
    // with a null superior and one with 0. 'TESOURARIA' is inactive, which accounts for the "Não"
    // expected after it.
    ExecutaSQL(QStringLiteral(
        "insert into centro_custo (cc_id, cc_codigo, cc_descricao, cc_nivel, cc_pai_id, "
        "cc_ativo) values (9731, '2', 'VENDAS', 0, null, 'S'), (9732, '1', 'ADMINISTRACAO', 0, "
        "0, 'S'), (9733, '1.1', 'FINANCEIRO', 1, 9732, 'S'), (9734, '1.1.1', 'TESOURARIA', 2, "
        "9733, 'N'), (9735, '2.1', 'LOJA', 1, 9731, 'S')"));
    // The same screen has already listed once with the table empty, so this run also shows that
    // the listing reads the database again.
    const QString texto = TextoRelatorio([f] { f->tbListagem->Click(); });
    EsperaEmOrdem(texto, {QStringLiteral("CENTROS DE CUSTOS"), QStringLiteral("ADMINISTRACAO"),
                          QStringLiteral("FINANCEIRO"), QStringLiteral("TESOURARIA"),
                          QStringLiteral("Não"), QStringLiteral("VENDAS"), QStringLiteral("LOJA")});
    // The query of the first level must be closed once printing ends, not left open on the screen.
    EXPECT_FALSE(f->QueryCC0->Active());
    delete f;
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Main groups: "formgrupo_princ" opens their own screen; a new group takes "seq_gp"; a group an
// account group belongs to is kept.
TEST_F(PlanoGerencialTest, GruposPrincipais)
{
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formgrupo_princ")));
    ASSERT_TRUE(FormGrupoPrinc);
    TFormGrupoPrinc *f = FormGrupoPrinc;
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Manutenção de Grupos Principais")));
    // Reads the sequence without consuming a number. With last_value 7, the next number is 8 if 7
    // was already handed out and 7 if it was not, which is what is_called tells apart.
    const int proxima =
        Valor(QStringLiteral("select case when is_called then last_value + 1 else last_value end "
                             "from seq_gp"))
            .toInt();
    f->tbNovo->Click();
    Digita(f->DBEdit1, QStringLiteral("novo financeiro"));
    Digita(f->DBEdit2, QStringLiteral("3"));
    Clica(f->tbGravar);
    const int codigo = f->QueryCadastro->FieldByName(QStringLiteral("gp_id")).AsInteger();
    // Compared with "at least" because a sequence can move on between the reading and the save,
    // leaving gaps but never going back.
    EXPECT_GE(codigo, proxima);
    EXPECT_EQ(Valor(QStringLiteral("select gp_descricao || ' ' || gp_codigo from grupo_princ "
                                   "where gp_id = :0"),
                    Variant(codigo)),
              QStringLiteral("NOVO FINANCEIRO 3"));
    Imagem(*f, QStringLiteral("FormGrupoPrinc.png"));

    // Group 9501 is used by the account group 'RECEITAS', whose gc_gp_id SetUp fills, so its
    // deletion must be refused.
    Abre(f->QueryCadastro, Variant(9501));
    Responde(QStringLiteral("Exclusão Rejeitada. Grupo Principal está sendo utilizado em Grupo de "
                            "Contas!"),
             mrOk);
    f->tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from grupo_princ where gp_id = 9501")),
              QStringLiteral("1"));
    // The group created above has no account groups, so here the question appears and the yes
    // really deletes it.
    Abre(f->QueryCadastro, Variant(codigo));
    Responde(QStringLiteral("o Grupo Principal\r\n\"NOVO FINANCEIRO\"?"), mrYes);
    f->tbExcluir->Click();
    EXPECT_EQ(
        Valor(QStringLiteral("select count(*) from grupo_princ where gp_id = :0"), Variant(codigo)),
        QStringLiteral("0"));
    delete f;
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
