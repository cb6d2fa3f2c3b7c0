// Every built registration screen on the demonstration company: opened by its form key as the
// menu opens it, a new row with the required fields typed (codes taken from the rows its lookups
// offer on the demo data), saved with the toolbar, and the row is in its table. The screens are
// driven only by their form keys, the objectNames of their controls and their toolbar buttons.

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/FormL.h"
#include "core/listings/FormL2.h"
#include "core/tests/FormsTestSupport.h"
#include "finance/documents/RegistroTelasDocumentos.h"
#include "finance/receivables/RegistroTelasReceber.h"
#include "fiscal/RegistroTelasFiscal.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "pos/RegistroTelasPDV.h"
#include "products/DMProduto.h"
#include "products/FormPro.h"
#include "products/FormProduto.h"
#include "products/RegistroProdutos.h"
#include "products/RegistroTelasProdutos.h"
#include "registrations/DMFin.h"
#include "registrations/DMVen.h"
#include "registrations/tests/CadastrosTestSupport.h"
#include "sales/FormPV.h"
#include "sales/FormPVBalcao.h"
#include "sales/FormPVBusca.h"
#include "sales/RegistroTelasVendas.h"
#include "sales/RegistroVendas.h"
#include "sales_queries/RegistroConsultas.h"
#include "sales_queries/basket/FormCestaProp.h"
#include "sales_queries/basket/FormCestaPropBusca.h"
#include "salesforce/DMFolhaPagamento.h"
#include "salesforce/FormFolhaPagamento.h"
#include "salesforce/RegistroForcaVendas.h"
#include "salesforce/RegistroTelasForcaVendas.h"
#include "stock/DMAjusteEst.h"
#include "stock/DMPC.h"
#include "stock/FormAjusteEst.h"
#include "stock/FormManEstPend.h"
#include "stock/FormPedCompra.h"
#include "stock/FormPedCompraIncluiPCI.h"
#include "stock/FormTransfEstoque.h"
#include "stock/FrmContagemEst.h"
#include "stock/FrmCtrlContagemEst.h"
#include "stock/RegistroTelasEstoque.h"
#include "testsupport/DemoTestSupport.h"
#include "testsupport/NomesCasos.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestInput.h"
#include "transport/RegistroTelasTransporte.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// One thing the user does on a control: types a text, or picks an item of a radio group or a
// combo box ("#n"). A value "sql:..." is the first column of the first row of that query on
// the demo data (a code the control's lookup offers).
struct Acao
{
    // The objectName of the control, looked up with findChild in the open screen. It has to match
    // exactly, or the step records a failure and is skipped.
    const char *controle;
    // Kept as written until Executa reaches the step. A query is therefore run at that moment and
    // sees rows saved by earlier steps and earlier cases, not the state at the time the table was
    // built.
    const char *valor;
};

// One case of the parameterized test: which screen to open, what to enter in it, and how to tell
// that a row was added. A new screen is covered by adding an entry to Telas, with no new test
// code.
struct Tela
{
    const char *chave;
    // Carried out in list order, which matters where one control depends on another, such as a
    // department before its section. The list must not be empty, since the test goes back to the
    // first control before saving.
    QList<Acao> acoes;
    const char *confere; // counts the saved row
};

// Found by gtest through the argument's namespace when it reports a parameter. A failing case then
// shows its form key instead of a dump of the struct's bytes.
void PrintTo(const Tela &t, std::ostream *os)
{
    *os << t.chave;
}

// Turns the value of an Acao into the text to enter. Plain texts and "#n" come back unchanged; a
// query that finds nothing records a failure and yields an empty text, so the case goes on and
// usually fails again at the save.
QString Valor(const char *valor)
{
    const QString v = QString::fromUtf8(valor);
    if (!v.startsWith(QLatin1String("sql:")))
        return v;
    // Skips the four characters of the prefix: "sql:select min(cbocod) from cbo" is run as "select
    // min(cbocod) from cbo".
    const Variant r = RetornaValorSQL(v.mid(4));
    EXPECT_FALSE(VarToStr(r).isEmpty()) << "the demo data has no row for " << valor;
    return VarToStr(r);
}

// Returns the first value of a query as an integer. Most callers pass a count, but some read a
// code or a quantity through it, such as lpcod or estqtdecompra, so the result is not always a
// number of rows.
int Conta(const char *sql)
{
    return RetornaValorSQL(QString::fromUtf8(sql)).AsInteger();
}

// The demo rows added to this process's database once, then the test connection.
void CarregaDemo()
{
    TestDatabase::CarregaDemo();
    ConectaBancoTeste();
}

// Base of the screen tests here. It prepares the session, opens a screen by its key and drives its
// controls; the fixtures for products, orders, stock, payroll and basket derive from it to reuse
// this. Those use TEST_F and must not call GetParam, which has a value just in the parameterized
// cases. Rows saved by one test stay in the database for the following ones, so tests compare
// counts before and after or look for texts of their own.
class PercursoCadastrosDemoTest : public ::testing::TestWithParam<Tela>
{
protected:
    // gtest calls this once per test suite, and the derived fixtures inherit it. CarregaDemo is
    // therefore entered several times in one process, and the demo load has to stay harmless when
    // repeated.
    static void SetUpTestSuite() { CarregaDemo(); }

    void SetUp() override
    {
        // Runs before the fields of Sessao are set below, so that the demo login, company and user
        // are the values left in place when a screen opens.
        IniciaSessaoTeste();
        RegistrarTelasProdutos();
        RegistrarTelasReceber();
        RegistrarTelasDocumentos();
        RegistrarTelasTransporte();
        RegistrarTelasFiscal();
        RegistrarTelasPDV();
        RegistrarTelasForcaVendas();
        RegistrarParesColunasForcaVendas();
        // The demo login in the demo company.
        Sessao.Login = QStringLiteral("demo");
        // The same company number goes into the database setting two lines below and into the conf
        // query after it. Change all three together, or the screens and the database would work
        // for different companies.
        Sessao.CodigoEmpresa = 1;
        Sessao.CodigoUsuario = 2;
        // The last argument, false, makes the setting last for the whole database connection. With
        // true it would end with the current transaction, and the statements sent by the screens
        // would no longer find it.
        ExecutaSQL(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));
        // Read from the demo company's configuration rather than written as a number, because the
        // employee case picks its cost centre with the same conf_nivel_maximo_cc. Both then agree
        // on the level that is accepted.
        Sessao.NivelMaximoCentroCusto =
            RetornaValorSQL(QStringLiteral("select conf_nivel_maximo_cc from conf where "
                                           "confempparcod = 1"))
                .AsInteger();
        ObtemDMVen();
        ObtemDMFin();
    }

    void TearDown() override
    {
        // tela_ is a QPointer, so it is already null when the test closed or deleted its screen,
        // and nothing is deleted twice. The screen goes before the common closing of the test
        // session.
        if (tela_)
            delete tela_.data();
        EncerraTelasTeste();
    }

    // The screen the form key opened: the newest entry of the list of open screens.
    TForm &Abre(const QString &chave)
    {
        // Opens a screen the way the menu does and leaves it in tela_, where TearDown finds it. A
        // test that opens a second screen first gets rid of the earlier one, which clears tela_;
        // the check for null below can then notice that the new key opened nothing.
        EXPECT_TRUE(AbrirTelaPorMenuForm(chave)) << chave.toStdString();
        for (const TipoForm &t : ListaFormsAbertos)
            if (t.aberto && t.form) {
                // The search stops at the first entry that is marked open and has a form, because
                // the newest screen stands first. Going on would end at an older screen that is
                // still open.
                tela_ = t.form;
                break;
            }
        // A reference cannot express "no screen", so this throws. gtest reports the exception as a
        // failure of the running test and still calls TearDown.
        if (!tela_)
            throw std::runtime_error("no screen opened for " + chave.toStdString());
        // Typing and focus changes depend on the window being active, so the test waits for that
        // before it touches a control. Without the wait, hasFocus checks and the handlers run on
        // leaving a control would depend on timing.
        QApplication::setActiveWindow(tela_);
        EXPECT_TRUE(QTest::qWaitForWindowActive(tela_));
        return *tela_;
    }

    // Searches the whole tree below the screen, so controls inside group boxes and pages are found
    // too. A missing name or a wrong type records a failure without ending the test and returns
    // null; Executa then skips the step, and NovoRegistroGravado stops at its assertion.
    template <class T> static T *Controle(TForm &tela, const char *nome)
    {
        T *c = tela.findChild<T *>(QString::fromUtf8(nome));
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }

    // Performs one step as a user would: bring the control's page to the front, work out the
    // value, then pick an item or type over the old text. Moving the focus here also leaves the
    // previous control, so whatever that control does on exit, such as a lookup, runs between two
    // steps.
    static void Executa(TForm &tela, const Acao &a)
    {
        QWidget *w = Controle<QWidget>(tela, a.controle);
        if (!w)
            return;
        // A control on a page of a page control is reached as the user reaches it: its page
        // chosen first.
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *pagina = qobject_cast<TTabSheet *>(p))
                if (pagina->PageControl())
                    pagina->PageControl()->SetActivePage(pagina);
        // Worked out here, after the previous step has finished, so a query can depend on what the
        // screen has already written.
        const QString valor = Valor(a.valor);
        if (valor.startsWith(u'#')) {
            // Items count from zero: "#0" picks the first and "#1" the second. A text that really
            // begins with # cannot be typed through this function, since it is taken for an item.
            const int item = valor.mid(1).toInt();
            if (auto *rg = qobject_cast<TDBRadioGroup *>(w)) {
                rg->Buttons(item)->click(); // as a click on it, wherever the layout put it
            } else if (auto *cb = qobject_cast<TDBComboBox *>(w)) {
                cb->SetFocus();
                // The index is set before Click is called, so a handler that reacts to the click
                // already finds the new item.
                cb->SetItemIndex(item);
                cb->Click();
            } else {
                // Catches a wrong entry in the table, where "#n" was given for a control that has
                // no items. Without it the step would do nothing and the case would fail later, at
                // a less telling place.
                ADD_FAILURE() << a.controle << " is neither a radio group nor a combo box";
            }
            return;
        }
        // The old content is selected after the focus arrives, so the typed text replaces it.
        // Otherwise a default filled in by the new row, or the description of a copied product,
        // would be mixed with the typed text. Line edits and both kinds of text editor are
        // handled; another widget just receives the keys.
        w->setFocus();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->selectAll();
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->selectAll();
        else if (auto *m = qobject_cast<QTextEdit *>(w))
            m->selectAll();
        TypeText(w, valor);
    }

    // Holds the answers a test prepares for modal dialogs. Answers are queued before the click
    // that opens the dialog, because that click does not return until the dialog is closed.
    // LastShown is added to many assertions so that an unexpected message appears in the failure.
    TScriptedDialogs dialogs;
    // Becomes null by itself when the screen is destroyed, whether by its own close button, by a
    // delete in the test or by TearDown.
    QPointer<TForm> tela_;
};

TEST_P(PercursoCadastrosDemoTest, NovoRegistroGravado)
{
    const Tela &t = GetParam();
    // Taken before the screen opens, because several queries count a whole table, such as reg or
    // fam. If reg already holds two rows, the case expects three; a fixed number would depend on
    // the demo data and on the cases run earlier.
    const int antes = Conta(t.confere);
    TForm &tela = Abre(QString::fromUtf8(t.chave));
    auto *novo = Controle<TToolButton>(tela, "tbNovo");
    auto *gravar = Controle<TToolButton>(tela, "tbGravar");
    // Fatal, since both buttons are used below without another check.
    ASSERT_TRUE(novo && gravar);
    Clica(novo);
    for (const Acao &a : t.acoes)
        Executa(tela, a);
    // Leaving the last control runs its lookup, as the user's click on the toolbar does.
    Controle<QWidget>(tela, t.acoes.first().controle)->setFocus();
    Clica(gravar);
    // Exactly one more row is required, so a save that was refused and one that wrote twice both
    // fail. The query is printed because it tells which table and which typed text were looked
    // for.
    EXPECT_EQ(Conta(t.confere), antes + 1) << t.confere;
}

// Screens in an order where a row one saves is offered by the lookups of a later one (the
// country saved on its screen is the one the new state belongs to).
const Tela Telas[] = {
    {"formcbo",
     {{"DBEditCBOCod", "999901"}, {"DBEditCBODes", "CONFERENTE DE CARGA"}},
     "select count(*) from cbo where cbocod = 999901"},
    {"formfunc",
     {{"DBEditDesc", "CONFERENTE"},
      {"DBEditSigla", "CF"},
      {"DBEditCBOCod", "sql:select min(cbocod) from cbo"}},
     "select count(*) from func where funcdes = 'CONFERENTE'"},
    {"formtipoforn",
     {{"DBEditTForCod", "IM"}, {"DBEditTForDes", "IMPORTADOR"}},
     "select count(*) from tforn where tforcod = 'IM'"},
    {"formdistr",
     {{"DBEditDistriDes", "DISTRIBUICAO REGIONAL"}},
     "select count(*) from distri where distri_des = 'DISTRIBUICAO REGIONAL'"},
    {"formtdvnf",
     {{"DBEditDescricao", "PRODUTO VENCIDO"}, {"DBEditPenalidade", "1"}},
     "select count(*) from tdvnf where tdvnf_descricao = 'PRODUTO VENCIDO'"},
    {"formtmex",
     {{"DBEditTmeDes", "CLIENTE DESISTIU"}, {"DBRadioGroupUtilidade", "#0"}},
     "select count(*) from tme where tmedes = 'CLIENTE DESISTIU'"},
    {"formcfop",
     {{"DBEdit2", "5999"}, {"MemoDes", "SAIDA DE DEMONSTRACAO"}, {"DBEdit7", "1202"}},
     "select count(*) from cfop where cfopcod = 5999 and cfop_devolucao = 1202"},
    {"formncm",
     {{"DBEdit1", "22021000"}, {"DBEdit2", "AGUAS MINERAIS ADICIONADAS DE ACUCAR"}},
     "select count(*) from ncm where ncmnum = '22021000'"},
    {"formdepp",
     {{"DBEdit3", "HIGIENE E LIMPEZA"}},
     "select count(*) from depp where deppdes = 'HIGIENE E LIMPEZA'"},
    {"formgce",
     {{"DBEdit6", "sql:select min(funparcod) from fun where funparcod not in (select "
                  "gcefunparcod from gce)"},
      {"DBEdit3", "sql:select min(catcod) from cat where catcod not in (select gcecatcod from "
                  "gce where gceempparcod = 1)"},
      {"DBEdit4", "30"},
      {"DBEdit5", "15"}},
     "select count(*) from gce where gceempparcod = 1"},
    {"formpais",
     {{"DBEditPaisDes", "PARAGUAI"},
      {"DBEditPaisMoe", "GUARANI"},
      {"DBEditCont", "sql:select min(contcod) from cont"}},
     "select count(*) from pais where paisdes = 'PARAGUAI'"},
    {"formuf",
     {{"DBEditUFSigla", "AS"},
      {"DBEditUFDes", "ASUNCION"},
      {"DBEditPais", "sql:select paiscod from pais where paisdes = 'PARAGUAI'"},
      {"DBEditReg", "sql:select min(tufregcod) from tufreg"}},
     "select count(*) from uf where ufsigla = 'AS'"},
    {"formpcred",
     {{"DBEdit1", "CADASTRO POSITIVO"}, {"DBRadioGroupOrg", "#1"}},
     "select count(*) from pcred where pcreddes = 'CADASTRO POSITIVO'"},
    {"formpraca",
     {{"DBEdit1", "ZONA LESTE"}},
     "select count(*) from prac where pracdes = 'ZONA LESTE'"},
    {"formrota",
     {{"DBEdit1", "ROTA LESTE"}},
     "select count(*) from rota where rotades = 'ROTA LESTE'"},
    {"formra", {{"DBEdit1", "PADARIA"}}, "select count(*) from ra where rades = 'PADARIA'"},
    {"formreg",
     {{"DBEdit1", "sql:select min(funparcod) from fun join func on funccod = funfunccod where "
                  "funcsigla = 'SP' and funparcod not in (select regfunparcod from reg)"}},
     "select count(*) from reg"},
    {"formlp",
     {{"DBEdit1", "LIVRO INTERIOR"}, {"DBEdit6", "SP"}, {"DBEditEmpCod", "1"}},
     "select count(*) from lp where lpdes = 'LIVRO INTERIOR'"},
    {"formcli",
     {{"DBEditParcnpjcpf", "45678912000155"},
      {"DBEditPardes", "MERCADINHO CENTRAL LTDA"},
      {"DBEditParfan", "MERCADINHO CENTRAL"},
      {"DBEditParierg", "ISENTO"},
      {"DBEditParrua", "RUA AUGUSTA"},
      {"DBEditParbai", "CONSOLACAO"},
      {"DBEditParmuncod", "3550308"},
      {"DBEditParcep", "01305000"},
      {"DBEditPardddfone", "11"},
      {"DBEditParfone", "32140000"},
      {"DBEditParpaiscod", "1"},
      {"DBEditCliracod", "sql:select min(racod) from ra"},
      {"DBRadioGroupContrICMS", "#0"},
      {"DBEditCliruaent", "RUA AUGUSTA"},
      {"DBEditClibaient", "CONSOLACAO"},
      {"DBEditClimuncodent", "3550308"},
      {"DBEditCli_ie_ent", "110042490114"},
      {"DBEditCliruacob", "RUA AUGUSTA"},
      {"DBEditClibaicob", "CONSOLACAO"},
      {"DBEditClimuncodcob", "3550308"},
      {"DBEditClicontcob", "FINANCEIRO"},
      {"DBEditCliloccod", "sql:select min(loccod) from loc"}},
     "select count(*) from cli join par on parcod = cliparcod where parcnpjcpf = "
     "'45678912000155'"},
    {"formloc",
     {{"DBEditLocDes", "MOOCA"},
      {"DBEditPracCod", "sql:select min(praccod) from prac"},
      {"DBEditMunCod", "3550308"},
      {"DBEditRotaCod", "sql:select min(rotacod) from rota"},
      {"DBEditLocSeq", "sql:select coalesce(max(locseq), 0) + 1 from loc"},
      {"DBEditLPCod", "sql:select min(lpcod) from lp where lpuf = 'SP'"},
      {"DBEditLocDist", "12"}},
     "select count(*) from loc where locdes = 'MOOCA'"},
    {"formpp",
     {{"DBEdit1", "28/56 DIAS"}, {"DBEdit3", "28;56"}, {"DBComboBoxColuna", "#0"}},
     "select count(*) from plpg where plpgdes = '28/56 DIAS'"},
    {"formemp",
     {{"DBEditParCNPJCPF", "11444777000161"},
      {"DBEditParDes", "ORVALEK FILIAL CAMPINAS LTDA"},
      {"DBEditParFan", "FILIAL CAMPINAS"},
      {"DBEditParIERG", "ISENTO"},
      {"DBEditParMunCod", "3550308"}},
     "select count(*) from emp join par on parcod = empparcod where parfan = 'FILIAL CAMPINAS'"},
    {"formrca",
     {{"DBEditParCNPJCPF", "11144477735"},
      {"DBEditParDes", "PAULO REPRESENTANTE"},
      {"DBEditParFan", "PAULO"},
      {"DBEditParRG", "123456"},
      {"DBEditParMunCod", "3550308"},
      {"DBEditSupCod", "sql:select min(sup_parcod) from supervisor"},
      {"DBEditCRCod", "sql:select min(crcod) from cr"},
      {"DBEditEmpCod", "1"}},
     "select count(*) from rca join par on parcod = rcaparcod where parfan = 'PAULO'"},
    // The sales force's employees.
    {"formfun",
     {{"DBEditParCNPJCPF", "35379838839"},
      {"DBEditParDes", "MARCOS CONFERENTE"},
      {"DBEditParRG", "445566"},
      {"DBEditParMunCod", "3550308"},
      {"DBEditDepECod", "sql:select min(secedepecod) from sece"},
      {"DBEditSecECod", "sql:select min(sececod) from sece where secedepecod = (select "
                        "min(secedepecod) from sece)"},
      {"DBEditCxCod", "sql:select min(cxcod) from cx where cxempparcod = 1"},
      {"DBEditFuncCod", "sql:select min(funccod) from func"},
      {"DBEditCCCod", "sql:select min(cc_id) from centro_custo where cc_nivel = (select "
                      "conf_nivel_maximo_cc from conf where confempparcod = 1)"}},
     "select count(*) from fun join par on parcod = funparcod where pardes = 'MARCOS "
     "CONFERENTE'"},
    // The sales force's supervisors: the trade name typed is replaced by the name.
    {"formsup",
     {{"DBEditParCNPJCPF", "39053344705"},
      {"DBEditParDes", "SUPERVISOR DEMO NOVO"},
      {"DBEditParFan", "SUP"},
      {"DBEditParMunCod", "3550308"},
      {"DBEditCRCod", "sql:select min(crcod) from cr"}},
     "select count(*) from supervisor join par on parcod = supparcod where parfan = "
     "'SUPERVISOR DEMO NOVO'"},
    // Product registers.
    {"formsecp",
     {{"DBEdit1", "LATICINIOS"}, {"DBeditDepCod", "sql:select min(deppcod) from depp"}},
     "select count(*) from secp where secpdes = 'LATICINIOS'"},
    {"formscat",
     {{"DBEdit2", "sql:select min(catcod) from cat"}, {"DBEdit3", "COLA"}},
     "select count(*) from scat where scatdes = 'COLA'"},
    {"formunidade",
     {{"DBEdit2", "CX"}, {"DBEdit1", "CAIXA"}},
     "select count(*) from unidade where uncod = 'CX'"},
    {"formmarca", {{"DBEdit1", "MARCA DEMO"}}, "select count(*) from marcas"},
    {"formagrup",
     {{"DBEditDescricao", "REFRIGERANTE 2L"},
      {"DBEditEmbalagem", "FD 6"},
      {"DBEditUnidade", "FD"},
      {"DBEditReferencia", "R2L"}},
     "select count(*) from agrupamento"},
    {"formfam", {{"DBEdit1", "BEBIDAS"}}, "select count(*) from fam"},
    {"formproserv",
     {{"DBEditDes", "FRETE DEMO"}, {"DBEditVl", "15"}},
     "select count(*) from proserv"},
    // The finance registers.
    {"formtb",
     {{"DBEditDescricao", "BAIXA DEMO"}},
     "select count(*) from tb where tbdes = 'BAIXA DEMO'"},
    {"formtc",
     {{"DBEditDescricao", "CARTEIRA DEMO"}, {"DBEditSigla", "CT"}},
     "select count(*) from tc where tcdes = 'CARTEIRA DEMO'"},
    {"formcx",
     {{"DBEditDescricao", "COFRE DEMO"}, {"DBRadioGroupTipo", "#0"}},
     "select count(*) from cx where cxdes = 'COFRE DEMO' and cxempparcod = 1"},
    {"formtcxmv",
     {{"DBEditDescricao", "SUPRIMENTO DEMO"}, {"DBEditSigla", "SD"}},
     "select count(*) from tcxmv where tcxmvdes = 'SUPRIMENTO DEMO'"},
    {"formtbon",
     {{"DBEditDescricao", "BONUS DEMO"}},
     "select count(*) from tbon where tbondes = 'BONUS DEMO'"},
    {"formtdvch",
     {{"DBEditDescricao", "SEM FUNDOS DEMO"}, {"DBEditAlinea", "11"}},
     "select count(*) from tdvch where tdvchdes = 'SEM FUNDOS DEMO'"},
    {"formgc",
     {{"DBEditDescricao", "GRUPO DEMO"}},
     "select count(*) from grupo_conta where gc_descricao = 'GRUPO DEMO'"},
    {"formgrupo_princ",
     {{"DBEdit1", "GRUPO PRINCIPAL DEMO"}, {"DBEdit2", "9"}},
     "select count(*) from grupo_princ where gp_descricao = 'GRUPO PRINCIPAL DEMO'"},
    {"formconta",
     {{"DBEdit1", "CONTA DEMO"},
      {"DBEdit3", "9.99"},
      {"DBRadioGroup1", "#1"},
      {"DBRadioGroup2", "#0"},
      {"DBEdit2", "sql:select min(gc_id) from grupo_conta"}},
     "select count(*) from conta where conta_descricao = 'CONTA DEMO'"},
    {"frmcentro_custo",
     {{"DBEditDescricao", "CENTRO DEMO"}, {"DBEditCodigo", "DEMO"}},
     "select count(*) from centro_custo where cc_descricao = 'CENTRO DEMO' and cc_nivel = 0"},
    {"formban",
     {{"DBEdit2", "sql:select max(bancod) + 1 from ban"}, {"DBEdit1", "BANCO DEMO"}},
     "select count(*) from ban where bandes = 'BANCO DEMO'"},
    {"frmboleto",
     {{"DBEdit_boldes", "BOLETO DEMO"}, {"DBEdit_bolcodban", "sql:select min(bancod) from ban"}},
     "select count(*) from boleto where boldes = 'BOLETO DEMO'"},
    {"formtiposervico",
     {{"DBEditDescricao", "REVISAO GERAL"}},
     "select count(*) from tipo_servico where tservdes = 'REVISAO GERAL'"},
    {"formservico",
     {{"DBEditTipoServico", "sql:select min(tservcod) from tipo_servico"},
      {"DBEditKmLanc", "12000"}},
     "select count(*) from servico where servempparcod = 1 and servsta = 'LA'"},
    {"formservicodeportaria",
     {{"DBEditDescricao", "ENTREGA AVULSA"}, {"DBEditValor", "150,00"}},
     "select count(*) from servicoportaria where servportdes = 'ENTREGA AVULSA'"},
    {"formportariaocorr",
     {{"DBEditDescricao", "BUSCAR PALETES"},
      {"DBEditVeiculo", "sql:select min(veicod) from vei"},
      {"DBEditMotorista", "sql:select min(motparcod) from mot"},
      {"DBEditServico", "sql:select min(servportcod) from servicoportaria"}},
     "select count(*) from portariaocorr where portocorrdes = 'BUSCAR PALETES'"},
    {"formcadcst",
     {{"DBEditCstCod", "90"}, {"MemoDescricao", "OUTRAS"}},
     "select count(*) from cst where cstcod = '90' and csttributacao = 'OUTRAS'"},
    {"formcest",
     {{"DBEditNumero", "2300100"}, {"DBEditItem", "1"}, {"DBEditDescricao", "SORVETES"}},
     "select count(*) from cest where cestnum = '2300100'"},
    {"formregtrib",
     {{"DBEditDescricao", "SIMPLES NACIONAL DEMO"}, {"DBRadioGroupTipo", "#0"}},
     "select count(*) from regtrib where regtribdes = 'SIMPLES NACIONAL DEMO' and regtribtipo = "
     "'SN'"},
    {"formbenef",
     {{"DBEditDescricao", "BENEFICIO DEMO"}},
     "select count(*) from benef where benefdes = 'BENEFICIO DEMO'"},
    {"formbenf",
     {{"DBEditDescricao", "CESTA DEMO"}, {"DBEditCBenef", "SP000207"}},
     "select count(*) from beneficios where ben_des = 'CESTA DEMO'"},
    {"formgt",
     {{"DBEditDescricao", "GRUPO DEMO"},
      {"DBEditAliqICMS", "18"},
      {"DBEditCFOPCod", "sql:select min(cfopcod) from cfop where cfopnat = 'S'"},
      {"DBEditCSTCod", "sql:select min(cstcod) from cst"},
      {"DBEditAliqISSQN", "5"},
      {"MemoMensagem", "OBSERVACAO DEMO"},
      {"DBEditCBSAliq", "0,9"}},
     "select count(*) from gt where gtdes = 'GRUPO DEMO' and gtmensagem = 'OBSERVACAO DEMO' and "
     "gtaliqissqn = 5"},
    {"formgtentr",
     {{"DBEditDescricao", "ENTRADA DEMO"},
      {"DBEditCFOPCod", "sql:select min(cfopcod) from cfop where cfopnat = 'E'"},
      {"DBEditCST", "sql:select min(cstcod) from cst"}},
     "select count(*) from gtentr where gtentr_des = 'ENTRADA DEMO'"},
    {"formmaqecf",
     {{"DBEditModelo", "MP-4000 TH FI"},
      {"DBEditSerie", "BE0910101000DEMO"},
      {"DBEditCaixa", "1"},
      {"DBEdit25", "sql:select min(empparcod) from emp"}},
     "select count(*) from ecf where ecfnumserie = 'BE0910101000DEMO'"},
};

// Makes one test for each entry of Telas, named after its form key. They run in table order, and
// some need rows from earlier ones: formuf looks up the country that formpais saves. Running
// formuf alone with a filter, or shuffling the tests, leaves its query without a row and makes
// Valor report a failure.
INSTANTIATE_TEST_SUITE_P(Demo, PercursoCadastrosDemoTest, ::testing::ValuesIn(Telas),
                         NomeCasoPor([](const Tela &t) { return QString::fromUtf8(t.chave); }));

// The demo company's dead ends: a municipality, a supervisor heading no region and an employee
// without a login are there for the screens that need them.
class DemoDataTest : public ::testing::Test
{
protected:
    // The demo data and the connection are all these checks need; no session is prepared and no
    // screen is registered.
    static void SetUpTestSuite() { CarregaDemo(); }
};

TEST_F(DemoDataTest, OffersWhatTheScreensNeed)
{
    // The full list of Brazilian municipalities is expected, not a sample, so a partial load of
    // the demo data shows up here.
    EXPECT_EQ(Conta("select count(*) from mun"), 5570);
    // Code 3550308 is the one typed in the client, company, representative, employee, supervisor
    // and district cases. If it were missing or belonged to another state, those screens would
    // fail for reasons that are harder to see.
    EXPECT_EQ(Conta("select count(*) from mun where muncod = 3550308 and munufsigla = 'SP'"), 1);
    EXPECT_GE(Conta("select count(*) from fun join func on funccod = funfunccod where funcsigla "
                    "= 'SP' and funparcod in (select regfunparcod from reg)"),
              1);
    // The inner "is not null" is needed: when a list for NOT IN contains a null, the comparison is
    // never true in SQL, and this count would be 0 whatever the employees are.
    EXPECT_GE(Conta("select count(*) from fun where funparcod not in (select usufunparcod from "
                    "usu where usufunparcod is not null)"),
              1);
    // A lower bound is used because the registration cases add rows to these same tables when they
    // run first in the process.
    for (const char *sql : {"select count(*) from loc", "select count(*) from rota",
                            "select count(*) from plpg", "select count(*) from lp"})
        EXPECT_GE(Conta(sql), 1) << sql;
}

// The wholesale product screen on the demo catalogue, as a new user tries it: opened from the
// menu, a demo product found with the search, duplicated, given a new description and its
// packagings, and saved.
class ProdutoDemoTest : public PercursoCadastrosDemoTest
{
protected:
    void SetUp() override
    {
        // The base comes first, since it sets the session and registers the product screens; the
        // column pairs are added on top of that.
        PercursoCadastrosDemoTest::SetUp();
        RegistrarParesColunasProdutos(); // as start-up does
    }
};

TEST_F(ProdutoDemoTest, DuplicaProdutoDoCatalogo)
{
    // The cast is to a reference, so a key that opens some other class throws std::bad_cast and
    // the test ends there instead of working on the wrong screen.
    auto &f = dynamic_cast<TFormPro &>(Abre(QStringLiteral("formpro")));
    // Prepared before the search button is clicked, because the list is modal. The row is chosen
    // by sending Enter to the grid, as a user does, and so the answer itself is mrNone and leaves
    // the closing to the list.
    dialogs.AnswerForm("TFormL2", [](TForm &form) {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("descricao"),
                                         Variant(QStringLiteral("ARROZ BRANCO TIPO 1 CAMIL 1KG"))));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f.tbBuscar->Click();
    // Fatal because the steps that follow would otherwise copy some other product. The two
    // packagings checked next matter later, when the copy is expected not to have brought them
    // along.
    ASSERT_EQ(f.QueryPro->FieldByName(QStringLiteral("procod")).AsInteger(), 2);
    EXPECT_EQ(f.QUVE->RecordCount(), 2);

    f.tbCopiar->Click();
    Executa(f, {"DBEditProdes", "ARROZ BRANCO TIPO 1 CAMIL 2KG"});
    Executa(f, {"DBEditProdesreduzida", "ARROZ T1 CAMIL 2KG"});
    // The flag picks the entry of the packaging type: true selects index 0 and false index 1. The
    // two packagings therefore get different types.
    const QList<QPair<QString, bool>> embalagens{{QStringLiteral("FARDO 5X2KG"), true},
                                                 {QStringLiteral("PACOTE 2KG"), false}};
    for (const auto &e : embalagens) {
        f.EditUVEVDes->SetFocus();
        TypeText(f.EditUVEVDes, e.first);
        f.cbTipoUVE->SetFocus();
        f.cbTipoUVE->SetItemIndex(e.second ? 0 : 1);
        // Visits the other visible edits of the group so that the handlers for entering and
        // leaving them run, as when a user tabs through. The description is skipped because it is
        // already typed, and the barcode because the test leaves it empty. Enter in the last
        // field, below, adds the packaging to the list.
        for (QWidget *w : f.GroupBoxEmbalagens->findChildren<TEdit *>())
            if (w->isVisible() && w != f.EditUVEVDes && w != f.EditUVEVCodBar)
                w->setFocus();
        f.EditUVEVDispFV->SetFocus();
        QTest::keyClick(f.EditUVEVDispFV, Qt::Key_Return);
    }
    // Two means that just the typed packagings are there. Had the copy kept the two of product 2,
    // the count would be 4.
    ASSERT_EQ(f.QUVE->RecordCount(), 2);
    // Moves the focus out of the packaging fields before saving, so nothing there is still being
    // edited.
    f.DBEditProdes->SetFocus();
    f.tbGravar->Click();
    // Back in browse state means the save went through. The code read next is meaningful just in
    // that case, so this check is fatal.
    ASSERT_EQ(f.QueryPro->State(), dsBrowse);
    const int novo = f.QueryPro->FieldByName(QStringLiteral("procod")).AsInteger();
    // The demo catalogue leaves 5 as the next code, and the queries below contain that number. If
    // a product is added to the demo data, or another test saves one first, all of them have to
    // change.
    EXPECT_EQ(novo, 5);
    EXPECT_EQ(Conta("select count(*) from uve where uveprocod = 5 and uvecod > 0"), 2);
    // The supplier was not typed in this test, so its row for product 5 has to come from the
    // copied product.
    EXPECT_EQ(Conta("select count(*) from fpe where fpeprocod = 5 and fpeforparcod = 70 and "
                    "fpetipo = 'P'"),
              1);
    // A stock row is expected for each company. It is compared with the number of companies and
    // not with a constant, because the formemp case adds one when it has run earlier in the
    // process.
    EXPECT_EQ(Conta("select count(*) from est where estprocod = 5"),
              Conta("select count(*) from emp"));
}

// The retail product screen on the demo catalogue, as a new user tries it: opened from the
// menu, a demo product found by its barcode with F3, its supplier's freight changed to "Valor"
// and saved; the screen closed and opened again, the product shows "Valor".
TEST_F(ProdutoDemoTest, VarejoFreteDoFornecedorEmValor)
{
    // Opens the screen and finds the product; it is used twice, so both visits go through the same
    // steps. The returned reference is valid until that screen is destroyed, which happens before
    // the second call.
    auto busca = [this]() -> TFormProduto & {
        auto &f = dynamic_cast<TFormProduto &>(Abre(QStringLiteral("formproduto")));
        QTest::keyClick(&f, Qt::Key_F3);
        EXPECT_TRUE(f.EditBuscaRapida->hasFocus());
        TypeText(f.EditBuscaRapida, QStringLiteral("7897000000023"));
        QTest::keyClick(f.EditBuscaRapida, Qt::Key_Return);
        EXPECT_EQ(f.DMProduto()->QPro->FieldByName(QStringLiteral("procod")).AsInteger(), 2);
        EXPECT_EQ(f.DBEdit7->Text(), QStringLiteral("ARROZ BRANCO TIPO 1 CAMIL 1KG"));
        return f;
    };
    TFormProduto &f = busca();
    EXPECT_EQ(f.cbFPEFreteTipo->Text(), QStringLiteral("Percentual"));
    f.tbAlterar->Click();
    f.cbFPEFreteTipo->SetFocus();
    // Index 1 is the entry shown as "Valor", as the end of the test confirms. It is stored as the
    // letter V.
    f.cbFPEFreteTipo->SetItemIndex(1);
    Executa(f, {"DBEditFPEFrete", "3,5"});
    // Leaves the freight field before saving, so that the typed amount reaches the row.
    f.DBEdit7->SetFocus();
    f.tbGravar->Click();
    ASSERT_EQ(f.DMProduto()->QPro->State(), dsBrowse) << dialogs.LastShown().toStdString();
    // Joins the stored type and the amount in one text: "Valor" gives V, and the typed 3,5 becomes
    // the number 3.5, hence "V3.5". This checks both columns and the reading of the decimal comma
    // at once.
    EXPECT_EQ(VarToStr(RetornaValorSQL(
                  QStringLiteral("select fpefretetipovalor || fpefrete::text from fpe where "
                                 "fpeprocod = 2 and fpeempparcod = 1 and fpetipo = 'P'"))),
              QStringLiteral("V3.5"));

    f.tbSair->Click();
    // A closed screen is destroyed later, through a deferred delete event. Sending those events
    // now destroys it at once; otherwise tela_ would still point to the old screen and the second
    // visit would prove nothing about the stored value. From here on f must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(tela_.isNull());
    // The product is loaded again by a new screen, so the values below come from the database and
    // not from controls that kept their state.
    TFormProduto &outra = busca();
    EXPECT_EQ(outra.cbFPEFreteTipo->Text(), QStringLiteral("Valor"));
    EXPECT_EQ(outra.DBEditFPEFrete->Text(), QStringLiteral("3,5"));
}

// The quick search of both product screens reads its hint without quotes, again once left (after
// what was typed, when anything was); the price checker shows a demo product found by its code
// with its short description, its packaging and its unit price.
TEST_F(ProdutoDemoTest, DicaDaBuscaRapidaEConsultaDePreco)
{
    const QString dica = QStringLiteral("F3 para busca rápida.");
    // Both screens share the name of the search edit, so the same steps serve for the two.
    // SCOPED_TRACE adds the form key to any failure in the loop.
    for (const char *chave : {"formproduto", "formpro"}) {
        SCOPED_TRACE(chave);
        TForm &f = Abre(QString::fromLatin1(chave));
        auto *busca = Controle<TEdit>(f, "EditBuscaRapida");
        ASSERT_NE(busca, nullptr);
        EXPECT_EQ(busca->Text(), dica);
        // F3 moves the focus to the search and empties the hint, leaving the user a blank field.
        // Leaving it empty with Tab brings the plain hint back.
        QTest::keyClick(&f, Qt::Key_F3);
        ASSERT_TRUE(busca->hasFocus());
        EXPECT_EQ(busca->Text(), QString());
        QTest::keyClick(busca, Qt::Key_Tab);
        EXPECT_EQ(busca->Text(), dica);
        busca->SetFocus();
        TypeText(busca, QStringLiteral("789"));
        QTest::keyClick(busca, Qt::Key_Tab);
        // When something was typed, it is kept in front of the hint: "789" becomes "789 - F3 para
        // busca rápida.".
        EXPECT_EQ(busca->Text(), QStringLiteral("789 - ") + dica);
        // Removes the screen before the next turn of the loop, so that Abre starts with an empty
        // tela_ and the later search for the price checker finds no older screen.
        delete tela_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TForm &consulta = Abre(QStringLiteral("formconsultaprecoproduto"));
    auto *parametro = Controle<TEdit>(consulta, "EditParametro");
    ASSERT_NE(parametro, nullptr);
    parametro->SetFocus();
    TypeText(parametro, QStringLiteral("9105"));
    QTest::keyClick(parametro, Qt::Key_Return);
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    // The texts are collected first and compared afterwards. QStringList::value returns an empty
    // string past the end, so a control that was not found gives a failed comparison and not an
    // invalid access.
    QStringList vistos;
    for (const char *nome : {"DBEditProDes", "DBEditUveDes", "DBEditPreco"})
        if (auto *e = Controle<TDBEdit>(consulta, nome))
            vistos << e->Text();
    EXPECT_EQ(vistos.value(0), QStringLiteral("CAFE TORRADO 500G"));
    EXPECT_EQ(vistos.value(1), QStringLiteral("CAIXA 20X500G"));
    // Just the currency prefix is checked, so the test does not depend on the product's price in
    // the demo data.
    EXPECT_TRUE(vistos.value(2).startsWith(QStringLiteral("R$ ")))
        << vistos.join(u'|').toStdString();
}

// The desk order on the demo company, as a new user takes one: "Pedido - Telemarketing Ativo"
// from the menu, "&Novo", the route's seller and a demo client (his collection type, plan and
// book come with him), the sale operation, two demo products with quantities, "&Gravar"; the
// screen closed, opened again, and the order found with "&Buscar".
class PedidoDemoTest : public PercursoCadastrosDemoTest
{
protected:
    void SetUp() override
    {
        PercursoCadastrosDemoTest::SetUp();
        // As start-up does.
        RegistrarParesColunasProdutos();
        // The product pairs are registered as well as the sales ones, because an order also looks
        // up products.
        RegistrarParesColunasVendas();
        RegistrarTelasVendas();
    }
};

TEST_F(PedidoDemoTest, PedidoGravadoEEncontradoPelaBusca)
{
    auto &f = dynamic_cast<TFormPV &>(Abre(QStringLiteral("formpvtl")));
    f.tbNovo->Click();
    // The state is edit and not insert: "&Novo" has already put a row in the table and reopened it
    // for changes. That is why the order's number can be read here, long before the order is
    // saved.
    ASSERT_EQ(f.QueryPV->State(), dsEdit);
    const int pvcod = f.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
    // The seller is typed before the client, and each field is left so that its lookup runs. The
    // description, collection type, plan and price book checked next are not typed anywhere; they
    // have to arrive with client 30.
    TypeAndLeave(f.DBEditRcaCod, QStringLiteral("22"));
    TypeAndLeave(f.DBEditCliCod, QStringLiteral("30"));
    EXPECT_EQ(f.EditCliDes->Text(), QStringLiteral("SUPERMERCADO BOA COMPRA LTDA"));
    EXPECT_FALSE(f.EditTcDes->Text().isEmpty());
    EXPECT_FALSE(f.EditPlpgDes->Text().isEmpty());
    // Fixes that a price book was found before any item is entered, since the items are priced
    // from it.
    EXPECT_GT(f.LivroPreco, 0);
    TypeAndLeave(f.DBEditOpnfCod, QStringLiteral("1"));
    EXPECT_FALSE(f.EditOpnfDes->Text().isEmpty());
    ClickTab(f.PageControl1, f.tsItens);
    ASSERT_EQ(f.PageControl1->ActivePage(), f.tsItens);
    // The caption tells how the text in the product field is to be read. It is set for product
    // codes here, while the stock adjustment test switches its own button to "C.B." before typing
    // a barcode.
    f.bbPro->SetCaption(QStringLiteral("Pro."));
    for (const auto &[produto, qtde] : {std::pair{QStringLiteral("9101"), QStringLiteral("2")},
                                        std::pair{QStringLiteral("9102"), QStringLiteral("1")}}) {
        // An item takes three steps: the product code, the quantity ended with Enter, and Enter
        // again in the discount field, which accepts the item without changing the discount.
        TypeAndLeave(f.EditProCod, produto);
        TypeAndLeave(f.EditQtde, qtde, Qt::Key_Return);
        QTest::keyClick(f.EditPercDescAplicado, Qt::Key_Return);
    }
    // Checked before saving, so that a lost item is noticed here and not as a wrong total in the
    // saved order.
    ASSERT_EQ(f.QueryPVI->RecordCount(), 2);
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja gravar este pedido?"), mrYes);
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryPV->State(), dsBrowse) << dialogs.LastShown().toStdString();
    // Reads the result from the database and not from the screen. The quantities typed are 2 and
    // 1, so the sum is 3 and the expected text is "APROVADO 3". The order number takes the place
    // of :0.
    EXPECT_EQ(VarToStr(RetornaValorSQL(
                  QStringLiteral("select pvsit || ' ' || (select sum(pviqtdeate) from pvi where "
                                 "pvipvcod = pvcod) from pv where pvcod = :0"),
                  pvcod)),
              QStringLiteral("APROVADO 3"));
    // The saved order as the clerk sees it, kept beside the test program with the other
    // screenshots of the run.
    EXPECT_TRUE(f.grab().save(QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("pedido-demo-gravado.png"))));

    f.tbSair->Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(tela_.isNull());
    auto &outra = dynamic_cast<TFormPV &>(Abre(QStringLiteral("formpvtl")));
    // The order number is copied into the answer, because it has to be found again in the list.
    // Selecionar is called before Locate, as the rows must be loaded before one can be found, and
    // Escolher then takes the current row.
    dialogs.AnswerForm("TFormPVBusca", [pvcod](TForm &form) {
        auto &busca = dynamic_cast<TFormPVBusca &>(form);
        busca.Selecionar();
        EXPECT_TRUE(busca.QueryLoc->Locate(QStringLiteral("pvcod"), pvcod));
        busca.Escolher();
        return mrOk;
    });
    // The second screen was just opened and holds no order, so the client and the two items
    // checked below can come just from the one that was found.
    Clica(outra.tbBuscar);
    EXPECT_EQ(outra.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), pvcod);
    EXPECT_EQ(outra.EditCliDes->Text(), QStringLiteral("SUPERMERCADO BOA COMPRA LTDA"));
    EXPECT_EQ(outra.QueryPVI->RecordCount(), 2);
}

// The counter order on the demo company: "&Novo" fills seller, client, operation, plan and
// collection type from the company's counter defaults and leaves the clerk on the consumer's
// name; Esc gives the order up ("EX").
TEST_F(PedidoDemoTest, PedidoBalcaoComPadroesDaEmpresa)
{
    auto &f = dynamic_cast<TFormPVBalcao &>(Abre(QStringLiteral("formpvbalcao")));
    // No field is typed in this test; everything checked up to the Esc key was filled in by
    // "&Novo".
    Clica(f.tbNovo);
    ASSERT_EQ(f.QueryPV->State(), dsEdit) << dialogs.LastShown().toStdString();
    const int pvcod = f.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
    EXPECT_EQ(f.QueryPV->FieldByName(QStringLiteral("pvrcaparcod")).AsInteger(), 22);
    EXPECT_EQ(f.EditCliDes->Text(), QStringLiteral("SUPERMERCADO BOA COMPRA LTDA"));
    // Operation, plan and collection type are just required to be set. Their codes belong to the
    // company's configuration, so a change there does not break the test.
    for (const char *campo : {"pvopnfcod", "pvplpgcod", "pvtccod"})
        EXPECT_GT(f.QueryPV->FieldByName(QString::fromLatin1(campo)).AsInteger(), 0) << campo;
    EXPECT_EQ(f.ActiveControl(), f.DBEditNomeCliente);
    // The row can already be read from the table although nothing was saved. This is why giving up
    // has to mark the order and cannot simply forget it.
    EXPECT_EQ(
        VarToStr(RetornaValorSQL(
            QStringLiteral("select pvsit || ' ' || pvcanal from pv where pvcod = :0"), pvcod)),
        QStringLiteral("DIGITANDO BL"));
    RespondeMensagem(dialogs, QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);
    // The order stays in the table with the status EX; it is not deleted. A query without a row
    // would give an empty text and fail here.
    EXPECT_EQ(
        VarToStr(RetornaValorSQL(QStringLiteral("select pvsta from pv where pvcod = :0"), pvcod)),
        QStringLiteral("EX"));
}

// The stock screens on the demo company, as a new user tries them: an adjustment typed with a
// product found by its barcode and saved; the demo product's pending units released for sale.
class EstoqueDemoTest : public PercursoCadastrosDemoTest
{
protected:
    void SetUp() override
    {
        // The stock screens are registered in addition to those of the base fixture, which does
        // not include them.
        PercursoCadastrosDemoTest::SetUp();
        RegistrarTelasEstoque();
    }
};

TEST_F(EstoqueDemoTest, AjusteGravado)
{
    auto &f = dynamic_cast<TFormAjusteEst &>(Abre(QStringLiteral("formajusteest")));
    Clica(f.tbNovo);
    Executa(f, {"DBEdit3", "INVENTARIO DE ABERTURA"});
    Executa(f, {"DBRadioGroup1", "#1"});
    // Two clicks move the button's caption on to "C.B.". The assertion below guards the step: with
    // another caption the digits typed next would not be read as a barcode.
    f.bbseta->Click();
    f.bbseta->Click();
    ASSERT_EQ(f.bbPro->Caption(), QStringLiteral("C.B."));
    TypeAndLeave(f.EditProCod, QStringLiteral("7897000000023"));
    // The barcode is replaced by the product's own code once the field is left, which shows that
    // the product was found.
    EXPECT_EQ(f.EditProCod->Text(), QStringLiteral("2"));
    // Enter in the quantity adds the item to the adjustment, so its count is checked right after,
    // before the save.
    TypeAndLeave(f.EditQtde, QStringLiteral("3"), Qt::Key_Return);
    ASSERT_EQ(f.DM()->QAjusteItem->RecordCount(), 1) << dialogs.LastShown().toStdString();
    Clica(f.tbGravar);
    EXPECT_EQ(Conta("select count(*) from ajusteest where ajusteestmotivo = 'INVENTARIO DE "
                    "ABERTURA'"),
              1)
        << dialogs.LastShown().toStdString();
    // Saving the adjustment must also write one stock movement. The adjustment's own row alone
    // would not show that the stock was touched.
    EXPECT_EQ(Conta("select count(*) from estmv where estmvprocod = 2 and estmvhistorico = "
                    "'AJUSTE DE ESTOQUE'"),
              1);
}

TEST_F(EstoqueDemoTest, PendenteLiberado)
{
    auto &f = dynamic_cast<TFormManEstPend &>(Abre(QStringLiteral("formmanestpend")));
    Clica(f.tbNovo);
    // Puts the dataset on product 1 and stops the test if it is not listed; otherwise the quantity
    // would be written to whichever row is current.
    ASSERT_TRUE(f.QueryEst->Locate(QStringLiteral("estprocod"), Variant(1)));
    f.QueryEst->Edit();
    // The pending stock is kept in units, while the quantity to release is given in packagings,
    // hence the division. With 24 units pending and a packaging of 12, it would be 2. Releasing
    // the full amount is what brings estqtdepend to 0 in the last check.
    f.QueryEst->FieldByName(QStringLiteral("qtde"))
        .SetAsFloat(f.QueryEst->FieldByName(QStringLiteral("estqtdepend")).AsFloat() /
                    f.QueryEst->FieldByName(QStringLiteral("uvemult")).AsFloat());
    f.QueryEst->Post();
    // The question and the notice are queued in the order in which the save shows them.
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja gravar este lançamento?"),
                     mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Produtos liberados com sucesso!"), mrOk);
    Clica(f.tbGravar);
    EXPECT_EQ(Conta("select count(*) from est where estprocod = 1 and estempparcod = 1 and "
                    "estqtdepend = 0"),
              1);
}

// A purchase order for the first demo supplier: its defaults, one item typed in the item
// dialog, the instalments of its payment condition, saved with the on-order stock.
TEST_F(EstoqueDemoTest, PedidoCompraGravado)
{
    auto &f = dynamic_cast<TFormPedCompra &>(Abre(QStringLiteral("formpedcompra")));
    Clica(f.tbNovo);
    // The supplier is typed first because it brings defaults with it: the collection type 40 and
    // the payment condition 2 checked below are not typed anywhere.
    TypeAndLeave(f.DBEditFor, QStringLiteral("70"));
    EXPECT_EQ(f.EditForDes->Text(), QStringLiteral("CEREALISTA PAULISTA LTDA"));
    TQuery *pc = f.DM()->QueryPC;
    EXPECT_EQ(pc->FieldByName(QStringLiteral("pctccod")).AsInteger(), 40);
    EXPECT_EQ(pc->FieldByName(QStringLiteral("pcplpgcod")).AsInteger(), 2);
    TypeAndLeave(f.DBEditOpnfCod, QStringLiteral("40"));
    ASSERT_EQ(pc->FieldByName(QStringLiteral("pcopnfcod")).AsInteger(), 40);
    // The supplier's products in "Itens/Busca"; product 2 chosen from the list and typed in
    // the item dialog the list filled.
    ClickTab(f.PageControl1, f.TabItensBusca);
    ASSERT_EQ(f.PageControl1->ActivePage(), f.TabItensBusca);
    QTest::mouseClick(f.bbSelPro, Qt::LeftButton);
    ASSERT_GT(f.QProd->RecordCount(), 0);
    ASSERT_TRUE(f.QProd->Locate(QStringLiteral("est_pro_cod"), Variant(2)));
    // Written inside the dialog's answer and read after it. The dialog is opened and closed within
    // the key click further down, so the captured variables are still alive when the answer runs.
    bool incluido = false;
    dialogs.AnswerForm(QStringLiteral("FormPedCompraIncluiPCI"), [&](TForm &) {
        // The item dialog is taken from the order screen itself, which gives it with its real
        // type. The product code and the supplier's code are already filled in from the row chosen
        // in the list.
        TFormPedCompraIncluiPCI &d = *f.DialogoItem();
        EXPECT_EQ(d.EditProcod->Text(), QStringLiteral("2"));
        EXPECT_EQ(d.EditFPECodProForn->Text(), QStringLiteral("F0002"));
        d.EditVlCompra->SetText(QStringLiteral("45,00"));
        // The handlers are called directly here, in the order in which the dialog would run them:
        // the show handler after the price is set, the enter handler before the quantity changes
        // and the key handler after it. The key is 0, so it stands for no particular key and just
        // makes the dialog take in the new quantity.
        d.FormShow(&d);
        d.EditQtdeUnitEnter(d.EditQtde);
        d.EditQtde->SetText(QStringLiteral("10"));
        int tecla = 0;
        d.EditQtdeKeyUp(d.EditQtde, tecla, TShiftState());
        incluido = d.IncluiItem();
        // The dialog's result follows what IncluiItem returned, so a refused item closes it as
        // cancelled and the assertion after the click reports the last message.
        return incluido ? mrOk : mrCancel;
    });
    QTest::keyClick(f.DBGrid_ListaProdutos, Qt::Key_Return);
    ASSERT_TRUE(incluido) << dialogs.LastShown().toStdString();
    // The list marks the product as present in the order, which shows that the screen behind the
    // dialog was refreshed.
    EXPECT_EQ(f.QProd->FieldByName(QStringLiteral("presente")).AsString(), QStringLiteral("S"));
    f.PageControl1->SetActivePage(f.TabPagamento);
    // The page change handler is called explicitly after the page is set, and the instalments are
    // checked straight afterwards. Three are expected from payment condition 2.
    f.PageControl1Change(f.PageControl1);
    EXPECT_EQ(f.DM()->QueryPCPg->RecordCount(), 3);
    // Two questions come up while saving. The first is answered no, so the optional information is
    // left out, and the second confirms the save.
    RespondeMensagem(dialogs, QStringLiteral("Deseja informar?"), mrNo);
    RespondeMensagem(dialogs,
                     QStringLiteral("Tem certeza que deseja gravar esse Pedido de Compra?"), mrYes);
    Clica(f.tbGravar);
    // The total follows from what was typed in the dialog: 10 at 45,00 make 450. The status and
    // the supplier are part of the condition, so no other order can satisfy it by chance.
    EXPECT_EQ(Conta("select count(*) from pc where pcforparcod = 70 and pcsta = 'AA' and "
                    "pcvltotal = 450"),
              1)
        << dialogs.LastShown().toStdString();
    EXPECT_EQ(Conta("select count(*) from pcpg join pc on pccod = pcpgpccod where pcforparcod = "
                    "70"),
              3);
    // This reads the quantity on order itself and not a count of rows. It has to be above zero
    // once the order is saved.
    EXPECT_GT(Conta("select estqtdecompra from est where estempparcod = 1 and estprocod = 2"), 0);
}

// A transfer from the demo company to its branch under the pair's exit operation: two products
// typed by code, each with its quantity and Enter.
TEST_F(EstoqueDemoTest, TransferenciaMontada)
{
    auto &f = dynamic_cast<TFormTransfEstoque &>(Abre(QStringLiteral("formtransestoque")));
    Clica(f.tbNovo);
    TypeAndLeave(f.DBEditEmpOrig, QStringLiteral("1"));
    EXPECT_EQ(f.EditEmpOrigFan->Text(), QStringLiteral("DISTRIBUIDORA DEMO"));
    TypeAndLeave(f.DBEditEmpDest, QStringLiteral("3"));
    EXPECT_EQ(f.EditEmpDestFan->Text(), QStringLiteral("FILIAL DEMO"));
    // Typed after both companies, since the operation belongs to that pair. The assertion is fatal
    // because the items depend on it.
    TypeAndLeave(f.DBEditOpnf, QStringLiteral("41"));
    ASSERT_EQ(f.Opnf.Codigo, 41) << dialogs.LastShown().toStdString();
    for (const char *produto : {"9101", "9103"}) {
        TypeAndLeave(f.EditProCod, QString::fromLatin1(produto));
        TypeAndLeave(f.EditQtde, QStringLiteral("2"), Qt::Key_Return);
    }
    ASSERT_EQ(f.QueryNFI->RecordCount(), 2) << dialogs.LastShown().toStdString();
    // Counts items and not units: two products with a quantity of 2 each make 2 here, not 4.
    EXPECT_EQ(f.QtdeItens, 2);
    EXPECT_GT(f.ValorTotal, 0);
    // Saved: the number told, the exit shown again; its entry waits at the branch.
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("Transferência gravada.\r\nNota "
                                                              "fiscal: ")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    Clica(f.tbGravar);
    ASSERT_FALSE(f.QueryNF->EmEdicao()) << dialogs.LastShown().toStdString();
    // One save creates the notes of both sides. This one is the entry: it belongs to company 3,
    // names company 1 as the other party and has the status NA.
    EXPECT_EQ(Conta("select count(*) from nf where nfempparcod = 3 and nfparcod = 1 and nfsta = "
                    "'NA'"),
              1);
    // The consultation: the exit seen from the demo company, the entry from the branch.
    f.PageControl1->SetActivePage(f.TabConsulta);
    // The same transfer is looked up from both ends. With 1 as origin its quantity stands in
    // qt_saida; with the companies swapped it stands in qt_entrada. Both lists have one row for
    // each of the two products.
    for (const auto &[origem, destino, coluna] :
         std::initializer_list<std::tuple<const char *, const char *, const char *>>{
             {"1", "3", "qt_saida"}, {"3", "1", "qt_entrada"}}) {
        f.EditConsOrig->SetText(QString::fromLatin1(origem));
        f.EditConsDest->SetText(QString::fromLatin1(destino));
        f.bbSelAb->Click();
        ASSERT_EQ(f.QueryTransf->RecordCount(), 2) << dialogs.LastShown().toStdString();
        EXPECT_GT(f.QueryTransf->FieldByName(QString::fromLatin1(coluna)).AsFloat(), 0);
    }
}

// A rotating count of one demo product: opened on the control screen, count 1 typed on the
// count screen one unit above the stock, finished into stock.
TEST_F(EstoqueDemoTest, ContagemRotativaAplicada)
{
    // A pointer is used and not a reference, because the control screen is destroyed and opened
    // again later in the test.
    auto *ctrl = &dynamic_cast<TFrmCtrlContagemEst &>(Abre(QStringLiteral("frmctrlcontagemest")));
    ctrl->cbRotativo->SetChecked(true);
    // The handler is called by hand after the box is checked, so that the screen changes to the
    // rotating count before a product is entered.
    ctrl->cbRotativoClick(ctrl->cbRotativo);
    Executa(*ctrl, {"EditProCod", "2"});
    Clica(ctrl->tbAbrir);
    // A number above zero shows that the count was opened in the database. The count screen opened
    // later has no other link to this one.
    ASSERT_GT(ctrl->Inventario(), 0) << dialogs.LastShown().toStdString();
    EXPECT_EQ(ctrl->QItemInv->RecordCount(), 1);
    // Deleting the screen clears tela_, so that Abre can tell whether the next one opened.
    delete ctrl;

    // Read while the test runs, because earlier tests may have changed the stock of product 2, as
    // the adjustment does.
    const double estoque = RetornaValorSQL(QStringLiteral("select estqtde from est where "
                                                          "estempparcod = 1 and estprocod = 2"))
                               .AsFloat();
    auto *contagem = &dynamic_cast<TFrmContagemEst &>(Abre(QStringLiteral("frmcontagemest")));
    Clica(contagem->tbNovo);
    ASSERT_TRUE(contagem->Contando()) << dialogs.LastShown().toStdString();
    ASSERT_TRUE(contagem->QContagem->Locate(QStringLiteral("estprocod"), Variant(2)));
    contagem->QContagem->Edit();
    // One unit above the stock makes the difference exactly 1, whatever the stock is. If it is 40,
    // the count is 41 and the movement expected at the end is 1.
    contagem->QContagem->FieldByName(QStringLiteral("qtde")).SetAsFloat(estoque + 1);
    contagem->QContagem->Post();
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja gravar este lançamento?"),
                     mrYes);
    Clica(contagem->tbGravar);
    EXPECT_FALSE(contagem->Contando()) << dialogs.LastShown().toStdString();
    delete contagem;

    ctrl = &dynamic_cast<TFrmCtrlContagemEst &>(Abre(QStringLiteral("frmctrlcontagemest")));
    // Finishing asks three things in turn: whether to finish, whether to apply the count to the
    // stock, and whether to apply count 1. All are answered yes, because a no to the later ones
    // would leave the stock without the movement checked below.
    RespondeMensagem(
        dialogs, QStringLiteral("Deseja realmente finalizar este processo de contagem?"), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Deseja aplicar esta contagem no estoque?"), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Deseja realmente aplicar no estoque a Contagem1?"),
                     mrYes);
    Clica(ctrl->tbGravar);
    EXPECT_EQ(ctrl->Situacao(), QStringLiteral("FA")) << dialogs.LastShown().toStdString();
    // The movement holds the difference and not the counted quantity, so it is 1 here.
    EXPECT_EQ(Conta("select count(*) from estmv where estmvprocod = 2 and estmvhistorico = "
                    "'LANCAMENTO DE CONTAGEM DE ESTOQUE ROTATIVO' and estmvqtde = 1"),
              1);
}

// The simple payroll on the demo data: "&Novo" takes the first month the listing offers, the
// charge type is typed, a salary typed in the list and its employee marked; saved, the payroll
// and its marked row are in their tables.
class FolhaDemoTest : public PercursoCadastrosDemoTest
{
};

TEST_F(FolhaDemoTest, FolhaGravada)
{
    // Payrolls already in the demo data are counted first, so the check after saving does not
    // depend on how many there are.
    const int antes = Conta("select count(*) from folha");
    auto &f = dynamic_cast<TFormFolhaPagamento &>(Abre(QStringLiteral("formfolhapagamento")));
    // The list offers the months, and a double click on the first one chooses it. As in the
    // product search, the row's own event makes the choice, and the answer is mrNone.
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        lista.QueryLoc->First();
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    Clica(f.tbNovo);
    TQuery *itens = f.DM()->QIFolha;
    // Here the new row is still in insert state, unlike the orders above, which exist in their
    // table from the start.
    ASSERT_EQ(f.DM()->QFolha->State(), dsInsert);
    ASSERT_GT(itens->RecordCount(), 0);
    Digita(f.DBEditTCCod, Valor("sql:select min(tccod) from tc"));
    f.DBGridFolhaI->SetFocus();
    itens->First();
    // The employee is remembered before the grid is edited, so that the saved row can be looked up
    // by code even if the list moves.
    const int funcionario = itens->FieldByName(QStringLiteral("funparcod")).AsInteger();
    // Selecting the column decides where the typed text goes: first the salary, then the mark,
    // which the space key switches on. Both act on the current row, the one First went to.
    f.DBGridFolhaI->SetSelectedField(&itens->FieldByName(QStringLiteral("funfolhasalario")));
    TypeText(f.DBGridFolhaI, QStringLiteral("1850"));
    f.DBGridFolhaI->SetSelectedField(&itens->FieldByName(QStringLiteral("chk")));
    Tecla(Qt::Key_Space, QStringLiteral(" "));
    RespondeMensagem(
        dialogs, QStringLiteral("Tem certeza que deseja salvar esta Folha de Pagamento?"), mrYes);
    Clica(f.tbGravar);
    EXPECT_EQ(Conta("select count(*) from folha"), antes + 1) << dialogs.LastShown().toStdString();
    // Reads the mark and the salary of that employee together. The column has four decimals, so
    // the typed 1850 comes back as 1850.0000 and the whole text is "S:1850.0000". The payroll's
    // code fills :0 and the employee fills :1.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select folhaivalida || ':' || folhaisalario from "
                                             "folhai where folhaifolhacod = :0 and "
                                             "folhaifunparcod = :1"),
                              VarArrayOf({Variant(f.CodigoFolha()), Variant(funcionario)}))
                  .AsString(),
              QStringLiteral("S:1850.0000"));
    EXPECT_TRUE(f.tbGerar->Enabled());
}

} // namespace

// A basket proposal for the first demo client, priced from the demo book: the demo basket's
// items loaded as the reference basket's composition, saved pending, approved and sent to
// production.
class CestaDemoTest : public PercursoCadastrosDemoTest
{
};

TEST_F(CestaDemoTest, PropostaGravada)
{
    // Done in the test because the fixture adds no SetUp of its own and the base does not register
    // these screens.
    RegistrarTelasConsultas();
    auto &f = dynamic_cast<TFormCestaProp &>(Abre(QStringLiteral("formcestaprop")));
    Clica(f.tbNovo);
    // Writes straight into the row being edited, without going through a control. No lookup runs
    // on leaving a field, so the loading of the items and the totals have to be called explicitly
    // below.
    auto campo = [&f](const char *nome, const Variant &valor) {
        f.QueryCBProp->FieldByName(QString::fromLatin1(nome)).SetValue(valor);
    };
    campo("cbpropdes", QStringLiteral("CESTA PARA O DIA DAS MAES"));
    campo("cbproplpcod", Conta("select lpcod from lp where lpdes = 'LIVRO PADRAO'"));
    campo("cbpropplpgcod", 1);
    campo("cbproptccod", 1);
    // An approved client is picked by query, so the test does not depend on a particular code.
    campo("cbpropcliparcod", Conta("select min(cliparcod) from cli join par on parcod = "
                                   "cliparcod where parsit = 'A'"));
    campo("cbpropcbprocod", 9500);
    // Needs the basket code 9500 set just before, since it reads that basket's composition. The
    // totals are calculated afterwards, from the items it loaded.
    ASSERT_TRUE(f.CarregarItensCestaReferencia()) << dialogs.LastShown().toStdString();
    f.CalcularTotaisProposta();
    ASSERT_EQ(f.QueryCBPropI->RecordCount(), 3);
    // The demo stock may not cover the basket: the stock critique is then answered yes.
    if (Conta("select count(*) from cbi join est on estprocod = cbiitemprocod and estempparcod = "
              "1 join uve on uveprocod = cbiitemprocod and uvetipo = 'P' where cbicbprocod = "
              "9500 and trunc((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)/uvemult) "
              "< cbiqtde") > 0)
        RespondeMensagem(dialogs, QStringLiteral("Deseja continuar mesmo assim?"), mrYes);
    // The count above finds the items whose free stock, in whole packagings, is below what the
    // basket needs. With 25 free units and a packaging of 10 there are 2, too few for a basket
    // asking for 3. Just then is the stock question expected, ahead of this notice.
    RespondeMensagem(dialogs, QStringLiteral("Proposta gravada com sucesso!"), mrOk);
    Clica(f.tbGravar);
    // The value is part of the condition, so a proposal that was saved without prices does not
    // count.
    EXPECT_EQ(Conta("select count(*) from cbprop where cbpropdes = 'CESTA PARA O DIA DAS MAES' "
                    "and cbpropsta = 'P' and cbpropvl > 0"),
              1)
        << dialogs.LastShown().toStdString();
    EXPECT_EQ(Conta("select count(*) from cbpropi join cbprop on cbpropcod = cbpropicbpropcod"), 3);

    // Found again through "&Buscar" among the user's pending proposals.
    f.AbrirProposta(0);
    dialogs.AnswerForm(QStringLiteral("TFormCestaPropBusca"), [](TForm &form) {
        auto &busca = dynamic_cast<TFormCestaPropBusca &>(form);
        EXPECT_TRUE(busca.QueryLoc->Locate(QStringLiteral("cbpropdes"),
                                           QStringLiteral("CESTA PARA O DIA DAS MAES")));
        // The double click takes the row found by Locate, so the dialog has its choice before the
        // answer closes it.
        busca.DBGridBDblClick(busca.DBGridB);
        return mrOk;
    });
    Clica(f.tbBuscar);
    EXPECT_EQ(f.QueryCBProp->FieldByName(QStringLiteral("cbpropdes")).AsString(),
              QStringLiteral("CESTA PARA O DIA DAS MAES"));

    // Approved (the reference basket's composition follows it) and sent to production.
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja aprovar a(s) proposta(s)?"),
                     mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Proposta aprovada com sucesso."), mrOk);
    Clica(f.tbAprovar);
    // Production asks for confirmation, then for a value, answered with 1, and ends with a notice.
    // The three answers are queued in that order before the click.
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja produzir a proposta?"), mrYes);
    dialogs.AnswerInput(QStringLiteral("1"));
    RespondeMensagem(dialogs, QStringLiteral("Proposta enviada pra produção com sucesso!"), mrOk);
    Clica(f.tbProduzir);
    // Joins the production order, its item and the proposal, so one row shows three results
    // together: the proposal is approved, the order was created for it, and the product to be made
    // is basket 9500.
    EXPECT_EQ(Conta("select count(*) from op join opi on opiopcod = opcod join cbprop on "
                    "cbpropcod = opcbpropcod where cbpropsta = 'A' and opsta = 'AA' and "
                    "opiprocod = 9500"),
              1)
        << dialogs.LastShown().toStdString();
}
