/*
 * Drives the employee screen as a user would, with clicks, typed text and focus changes, then
 * checks the outcome both in the screen's datasets and by separate SQL on the test database. A
 * record is spread over two datasets, QueryPar for the party and QueryFun for the employee row,
 * and the tests watch the state of both through insert, edit, save and delete. Dialogs are
 * answered from a script that has to be filled before the action that raises them. Each test
 * starts from the rows and session that SetUp builds and TearDown removes, so no test depends on
 * another.
 */
#include "salesforce/FormFun.h"

#include "core/data/ConsultaSQL.h"
#include "core/printing/FormImpr.h"
#include "core/tests/FormsTestSupport.h"
#include "core/tests/RelatorioMostradoTestSupport.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/TelaPapelParceiro.h"
#include "registrations/tests/CadastrosTestSupport.h"
#include "salesforce/RegistroTelasForcaVendas.h"
#include "shell/FormUsr.h"
#include "testsupport/ImagemTela.h"

namespace {

// Company 9100 (its configuration: cost centres of level 2); departments 901 (sections 1
// "BALCAO", 2 "CAIXA") and 902 (section 1 "ESTOQUE"); the logged user 9101 and employees 9102
// (on a purchase order), 9103 (on an invoice), 9104 (on a title), 9105 (a category manager) and
// 9106 (free, and a client too); the support party 100 is an employee as well.
class FormFunTest : public ::testing::Test
{
protected:
    // The connection is opened once for the whole suite; the rows, by contrast, are inserted and
    // deleted around each test.
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    // Registering the screens here is what lets AbreTela find "formfun" by name. The session's
    // company and user are set last, when their rows already exist.
    void SetUp() override
    {
        IniciaSessaoTeste();
        RegistrarTelasForcaVendas();
        // Parents go in before the rows that refer to them: town, parties, company, departments
        // and sections, then the employees. The employees come from a select on par, so party 100
        // becomes one only because it is already there; this list does not insert it. Admission is
        // 2020-01-01 plus the code less 9100, so 9101 gets 2020-01-02 and 9106 gets 2020-01-07,
        // which gives the list a known order by date. Only 9102 is in department 902, and only
        // 9103 has situation 'I'.
        for (const char *sql : {
                 "insert into mun values (9900001, 'BRASILIA', 'DF')",
                 "insert into par (parcod, pardes, parfan, parcnpjcpf, parmuncod, parrg, parsit) "
                 "values (9100, 'EMPRESA FUN', 'EMPRESA', '*', 9900001, '1', 'A'), "
                 "(9101, 'MARIA LOGADA', 'MARIA LOGADA', '*', 9900001, '1', 'A'), "
                 "(9102, 'JOSE COMPRAS', 'JOSE COMPRAS', '*', 9900001, '2', 'A'), "
                 "(9103, 'ANA NOTAS', 'ANA NOTAS', '*', 9900001, '3', 'I'), "
                 "(9104, 'RUI TITULOS', 'RUI TITULOS', '*', 9900001, '4', 'A'), "
                 "(9105, 'EVA GERENTE', 'EVA GERENTE', '*', 9900001, '5', 'A'), "
                 "(9106, 'LIVRE', 'LIVRE', '*', 9900001, '6', 'A')",
                 "insert into emp (empparcod) values (9100)",
                 "insert into conf (confempparcod, conf_usa_dv_vux_par, conf_nivel_maximo_cc) "
                 "values (9100, 'N', 2)",
                 "insert into depe values (901, 'VENDAS'), (902, 'COMPRAS')",
                 "insert into sece values (901, 1, 'BALCAO'), (901, 2, 'CAIXA'), "
                 "(902, 1, 'ESTOQUE')",
                 "insert into func (funccod, funcdes) values (91, 'VENDEDOR')",
                 "insert into cx (cxcod, cxempparcod, cxdes) values (91, 9100, 'CAIXA LOJA')",
                 "insert into ban (bancod, bandes) values (9001, 'BANCO FUN')",
                 "insert into centro_custo (cc_id, cc_descricao, cc_nivel) values "
                 "(9001, 'ADMINISTRATIVO', 1), (9002, 'LOJA', 2)",
                 "insert into fun (funparcod, funempparcod, funfunccod, funsecedepecod, "
                 "funsececod, funcxcod, funcentrocustocod, funadmissao) select parcod, 9100, 91, "
                 "case when parcod = 9102 then 902 else 901 end, 1, 91, 9002, "
                 "date '2020-01-01' + (parcod - 9100) from par where parcod in (100, 9101, 9102, "
                 "9103, 9104, 9105, 9106)",
                 "insert into usu (usulogin, usufunparcod) values ('MARIA', 9101), ('JOSE', 9102)",
                 "insert into cli (cliparcod) values (9106)",
                 "insert into pc (pcempparcod, pccadusuparcod) values (9100, 9102)",
                 "insert into nf (nfempparcod, nfparcod, nfaltusuparcod) values (9100, 9100, 9103)",
                 "insert into cpr (cprempparcod, cprcod, cprfunparcod) values (9100, 1, 9104)",
                 "insert into depp (deppcod, deppdes) values (9001, 'MERCEARIA')",
                 "insert into secp (secpcod, secpdes, secpdeppcod) values (9001, 'GRAOS', 9001)",
                 "insert into cat (catcod, catdes, catsecpcod) values (9001, 'ARROZ', 9001)",
                 "insert into gce (gceempparcod, gcefunparcod, gcecatcod) values (9100, 9105, "
                 "9001)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
        // User 9101 is the one whose name and code a new record must carry, and whom the delete
        // must refuse as logged in. Level 2 repeats the company's configuration and is the level
        // of cost centre 9002, the one the tests type.
        DefineEmpresaSessao(9100);
        Sessao.CodigoUsuario = 9101;
        Sessao.NivelMaximoCentroCusto = 2;
    }

    // The screen goes first, while the rows its datasets were opened on still exist.
    void TearDown() override
    {
        // Tests that open the screen several times delete it themselves, so the pointer may
        // already be null here.
        if (FormFun)
            delete FormFun.data();
        EncerraTelasTeste();
        // Runs from the referring rows back to the ones referred to, about the reverse of SetUp.
        // Employees created by a test have codes from the sequence, which need not be above 9000;
        // their parties are caught by the town 9900001 instead, so a new party in a test should be
        // given that town. Tables such as fun, sece, gce and privesp are emptied entirely.
        for (const char *sql : {"delete from gce",
                                "delete from cat where catcod = 9001",
                                "delete from secp where secpcod = 9001",
                                "delete from depp where deppcod = 9001",
                                "delete from cpr where cprempparcod = 9100",
                                "delete from nf where nfempparcod = 9100",
                                "delete from pc where pcempparcod = 9100",
                                "delete from cli where cliparcod = 9106",
                                "delete from usu where usufunparcod > 9100",
                                "delete from privesp",
                                "delete from fun",
                                "delete from centro_custo where cc_id >= 9001",
                                "delete from ban where bancod = 9001",
                                "delete from cx where cxcod = 91",
                                "delete from func where funccod = 91",
                                "delete from sece",
                                "delete from depe where depecod in (901, 902)",
                                "delete from conf where confempparcod = 9100",
                                "delete from emp where empparcod = 9100",
                                "delete from par where parcod > 9000 or parmuncod = 9900001",
                                "delete from mun where muncod = 9900001"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    TFormFun &AbreTela() { return AbreTelaAtiva(QStringLiteral("formfun"), FormFun); }

    // Puts an employee on the screen without going through the search. The query's first parameter
    // is the employee code, and it is closed first so that Open runs it again with the new value.
    static void Mostra(TFormFun &f, int codigo)
    {
        f.QueryFun->Close();
        f.QueryFun->Params()[0].SetValue(Variant(codigo));
        f.QueryFun->Open();
    }

    // Gives the value as text whatever its SQL type, which is why the expected counts are written
    // as "1" and not as numbers. A lookup that finds no row is expected to come back as an empty
    // text.
    static QString Valor(const QString &sql, const Variant &parametros = Variant())
    {
        return VarToStr(RetornaValorSQL(sql, parametros));
    }

    // Typed into a code edit, then the focus moves on so that its lookup runs.
    static void DigitaCodigo(TDBEdit *edit, const QString &codigo, QWidget *proximo)
    {
        Digita(edit, codigo);
        // The next control has to be another one on the page being shown: Qt does not move the
        // focus to a hidden widget, and the lookup would then not run.
        proximo->setFocus();
    }

    // The fields a new employee needs besides what the test types: his party's and his row's.
    static void CompletaNovo(TFormFun &f, const QString &nome)
    {
        // The values go straight into the dataset, without keys or focus changes, so no lookup or
        // CPF check is set off by typing. The "*" is the same document the fixture's parties have,
        // shared by all of them, so it does not make the new party look like one already
        // registered.
        for (const auto &[campo, valor] :
             {std::pair{"parcnpjcpf", Variant(QStringLiteral("*"))},
              std::pair{"pardes", Variant(nome)}, std::pair{"parrg", Variant(QStringLiteral("99"))},
              std::pair{"parmuncod", Variant(9900001)}})
            f.QueryPar->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        CompletaFuncionario(f);
    }
    // Kept apart from CompletaNovo for the case where the party already exists and only the
    // employee row is new. The codes have to agree with SetUp: section 1 exists in department 901,
    // and 9002 is a cost centre of the configured level.
    static void CompletaFuncionario(TFormFun &f)
    {
        for (const auto &[campo, valor] :
             {std::pair{"funfunccod", 91}, std::pair{"funsecedepecod", 901},
              std::pair{"funsececod", 1}, std::pair{"funcxcod", 91},
              std::pair{"funcentrocustocod", 9002}})
            f.QueryFun->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
    }

    // The list's rows: code and name, in order.
    static QStringList Relacao(TFormFun &f)
    {
        // Walks the list's own query from first to last and leaves it at the end, so a test that
        // needs a current row must position it again afterwards.
        QStringList linhas;
        TQuery *q = f.QueryFunRel;
        for (q->First(); !q->Eof(); q->Next())
            linhas << q->FieldByName(QStringLiteral("parcod")).AsString() + u' ' +
                          q->FieldByName(QStringLiteral("pardes")).AsString();
        return linhas;
    }

    // Answers wait here until a dialog takes them. PendingAnswers() at 0 after a click therefore
    // proves that the expected dialogs did appear, which a check of the data alone would not show.
    TScriptedDialogs dialogs;
};

// A new employee typed on his pages: the company and the users come from the session, the
// section is looked up within the department, the trade name is the name, the code is the
// sequence's; saved, both rows are read back.
TEST_F(FormFunTest, NovoFuncionarioDigitadoNasPaginas)
{
    TFormFun &f = AbreTela();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Funcionários")));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("FUNCIONÁRIO [v23.08.10.1]"));
    EXPECT_TRUE(f.TabSheetFolha->TabVisible()); // the support login has every right
    // The lookup buttons work only while a record is being edited; the same button is checked
    // again after "Novo".
    EXPECT_FALSE(f.bbSecE->Enabled());

    Clica(f.tbNovo);
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetDadosBasicos);
    EXPECT_FALSE(f.tbControleAcesso->Enabled());
    EXPECT_TRUE(f.bbSecE->Enabled());
    EXPECT_EQ(f.EditEmpDes->Text(), QStringLiteral("EMPRESA FUN"));
    EXPECT_EQ(f.EditUsuCadDes->Text(), QStringLiteral("MARIA LOGADA"));
    Digita(f.DBEditParCNPJCPF, QStringLiteral("11144477735"));
    // Typed in small letters on purpose: the saved trade name is expected as "CARLOS NOVO", so
    // both the capitals and the copy from the name are checked.
    Digita(f.DBEditParDes, QStringLiteral("carlos novo"));
    Digita(f.findChild<TDBEdit *>(QStringLiteral("DBEditParRG")), QStringLiteral("777"));
    DigitaCodigo(f.DBEditParMunCod, QStringLiteral("9900001"), f.DBEditParDes);
    EXPECT_EQ(f.EditMunDes->Text() + u' ' + f.EditMunUF->Text(), QStringLiteral("BRASILIA DF"));
    DigitaCodigo(f.DBEditBanCod, QStringLiteral("9001"), f.DBEditParDes);
    EXPECT_EQ(f.EditBanDes->Text(), QStringLiteral("BANCO FUN"));
    GuardaImagemTela(f, QStringLiteral("FormFun-DadosBasicos"));

    // Each page is made active before its edits are typed in, since controls on a hidden page
    // cannot take the focus.
    f.PageControl1->SetActivePage(f.TabSheetDadosGerenciais);
    // The department is typed before the section because section numbers repeat: section 1 is
    // "BALCAO" in 901 and "ESTOQUE" in 902. Getting "ESTOQUE" below shows that the lookup used the
    // department just typed.
    DigitaCodigo(f.DBEditDepECod, QStringLiteral("902"), f.DBEditCxCod);
    EXPECT_EQ(f.EditDepEDes->Text(), QStringLiteral("COMPRAS"));
    DigitaCodigo(f.DBEditSecECod, QStringLiteral("1"), f.DBEditCxCod);
    EXPECT_EQ(f.EditSecEDes->Text(), QStringLiteral("ESTOQUE"));
    DigitaCodigo(f.DBEditCxCod, QStringLiteral("91"), f.DBEditFuncCod);
    DigitaCodigo(f.DBEditFuncCod, QStringLiteral("91"), f.DBEditCxCod);
    DigitaCodigo(f.DBEditCCCod, QStringLiteral("9002"), f.DBEditCxCod);
    EXPECT_EQ(f.EditCCDes->Text(), QStringLiteral("LOJA"));
    // Day, month and year without separators: "02032024" must be saved as 2024-03-02, the second
    // of March. The salary and the percentage likewise use a decimal comma, and "1500,50" is read
    // back as 1500.50.
    Digita(f.findChild<TDBEdit *>(QStringLiteral("DBEditFunAdmissao")), QStringLiteral("02032024"));
    Digita(f.findChild<TDBEdit *>(QStringLiteral("DBEditfunfolhasalario")),
           QStringLiteral("1500,50"));
    GuardaImagemTela(f, QStringLiteral("FormFun-DadosGerenciais"));

    f.PageControl1->SetActivePage(f.TabSheetFolha);
    Digita(f.findChild<TDBEdit *>(QStringLiteral("DBEditFolhafunfolhapercinss")),
           QStringLiteral("7,5"));
    GuardaImagemTela(f, QStringLiteral("FormFun-Folha"));

    Clica(f.tbGravar);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f.QueryFun->State(), dsBrowse);
    const int codigo = f.QueryFun->FieldByName(QStringLiteral("funparcod")).AsInteger();
    // With the check digits turned off in the configuration, the code is exactly the last value
    // taken from the sequence.
    EXPECT_EQ(QString::number(codigo), Valor(QStringLiteral("select last_value from seq_par")));
    // concat_ws leaves out nulls, so a column that was not saved shortens the text and fails the
    // comparison. It also writes a boolean as "t", while the || operator used after the alteration
    // gives "true"; the two expected texts differ for that reason.
    EXPECT_EQ(Valor(QStringLiteral("select concat_ws('|', parfan, parcnpjcpf, funempparcod, "
                                   "funsecedepecod, funsececod, funusucad, funusualt, "
                                   "funadmissao, funfolhasalario, funfolhapercinss, funbancod, "
                                   "fundcad is not null) from fun join par on parcod = "
                                   "funparcod where funparcod = :0"),
                    codigo),
              QStringLiteral("CARLOS NOVO|11144477735|9100|902|1|9101|9101|2024-03-02|1500.50|"
                             "7.5000|9001|t"));
    EXPECT_TRUE(f.tbControleAcesso->Enabled());

    // Altered: the trade name follows the name; the change is stamped.
    Clica(f.tbAlterar);
    Digita(f.DBEditParDes, QStringLiteral("CARLOS ALTERADO"));
    Clica(f.tbGravar);
    // The comparison accepts equal times, as both saves may fall close together. If the alteration
    // date were null the whole concatenation would be null and the check would fail, so this also
    // proves that the date was set.
    EXPECT_EQ(Valor(QStringLiteral("select parfan || '|' || (fundalt >= fundcad) from par join "
                                   "fun on funparcod = parcod where parcod = :0"),
                    codigo),
              QStringLiteral("CARLOS ALTERADO|true"));
    f.PageControl1->SetActivePage(f.TabSheetRelacao);
    f.btSelecionar->Click();
    GuardaImagemTela(f, QStringLiteral("FormFun-Relacao"));

    // "Criar Usuário" brings the users screen up, once.
    Clica(f.tbControleAcesso);
    ASSERT_FALSE(FormUsr.isNull());
    // Kept to compare after the second click: the same pointer means that the open window was
    // reused instead of a second one being created.
    TFormUsr *usuarios = FormUsr.data();
    Clica(f.tbControleAcesso);
    EXPECT_EQ(FormUsr.data(), usuarios);
    delete usuarios;
}

// The party's code: the sequence's value, with its two check digits only when the company says
// "S".
TEST_F(FormFunTest, CodigoComDigitosSoComS)
{
    // The configuration is changed before the screen opens and the screen is deleted at the end of
    // each turn, so each value of the setting is tried on a fresh screen.
    for (const char *dv : {"N", "S"}) {
        SCOPED_TRACE(dv);
        ExecutaSQL(QStringLiteral("update conf set conf_usa_dv_vux_par = :0 where "
                                  "confempparcod = 9100"),
                   QString::fromLatin1(dv));
        TFormFun &f = AbreTela();
        Clica(f.tbNovo);
        CompletaNovo(f, QStringLiteral("NOVO ") + QString::fromLatin1(dv));
        Clica(f.tbGravar);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        const qint64 codigo = f.QueryFun->FieldByName(QStringLiteral("funparcod")).AsLargeInt();
        const qint64 sequencia =
            Valor(QStringLiteral("select last_value from seq_par")).toLongLong();
        // Integer division by 100 drops the two check digits: a sequence value of 1234 gives a
        // code 1234xx, and 1234xx / 100 is 1234 again. Only the position of the digits is checked
        // here, not their values.
        if (QLatin1String(dv) == QLatin1String("S"))
            EXPECT_EQ(codigo / 100, sequencia);
        else
            EXPECT_EQ(codigo, sequencia);
        delete FormFun.data();
    }
}

// A CPF already registered: an employee's reopens his record; another party's (here the
// company's) is taken into the registration when the user says so, and saved as an employee
// beside its other role.
TEST_F(FormFunTest, CPFJaCadastrado)
{
    // The fixture's parties all have "*" as document, so two of them get a number of their own
    // here: 9102, who is an employee, and 9100, which is only a company so far.
    ExecutaSQL(QStringLiteral("update par set parcnpjcpf = '52998224725' where parcod = 9102"));
    ExecutaSQL(QStringLiteral("update par set parcnpjcpf = '39053344705' where parcod = 9100"));
    TFormFun &f = AbreTela();
    Clica(f.tbNovo);
    RespondeMensagem(dialogs, QStringLiteral("Registro já Cadastrado!"), mrOk);
    Digita(f.DBEditParCNPJCPF, QStringLiteral("52998224725"));
    // Leaving the edit is what starts the search for the document, so the answer has to be
    // scripted before the focus moves.
    f.DBEditParDes->setFocus();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f.QueryFun->FieldByName(QStringLiteral("funparcod")).AsInteger(), 9102);
    EXPECT_EQ(f.QueryPar->State(), dsBrowse);

    Clica(f.tbNovo);
    RespondeMensagemContendo(dialogs,
                             QStringLiteral("EMPRESA FUN (390.533.447-05) já está cadastrado "
                                            "como parceiro."),
                             mrYes);
    Digita(f.DBEditParCNPJCPF, QStringLiteral("39053344705"));
    f.DBEditParDes->setFocus();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The two datasets must differ here: the employee row is new, but the party is the existing
    // one under edit. Were the party inserted too, the company would end up registered twice.
    ASSERT_EQ(f.QueryFun->State(), dsInsert);
    EXPECT_EQ(f.QueryFun->FieldByName(QStringLiteral("funparcod")).AsInteger(), 9100);
    EXPECT_EQ(f.QueryPar->State(), dsEdit);
    EXPECT_TRUE(f.DBEditParCNPJCPF->ReadOnly());
    // Only the employee's fields are filled; the party keeps the data it already had.
    CompletaFuncionario(f);
    Clica(f.tbGravar);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The party's trade name was "EMPRESA" in the fixture. It becomes "EMPRESA FUN" because the
    // save copies the name into it for an existing party as well.
    EXPECT_EQ(Valor(QStringLiteral("select (select count(*) from fun where funparcod = 9100) || "
                                   "'|' || (select count(*) from emp where empparcod = 9100) || "
                                   "'|' || (select parfan from par where parcod = 9100)")),
              QStringLiteral("1|1|EMPRESA FUN"));
}

// The section's button needs a department: without one the section is cleared and the
// department focused; the section's lookup is within the row's department.
TEST_F(FormFunTest, SecaoSoComDepartamento)
{
    TFormFun &f = AbreTela();
    Clica(f.tbNovo);
    f.PageControl1->SetActivePage(f.TabSheetDadosGerenciais);
    // Set directly in the dataset, since the point is a section present while the department is
    // still empty. The button must clear it, not merely refuse to search.
    f.QueryFun->FieldByName(QStringLiteral("funsececod")).SetAsInteger(2);
    RespondeMensagem(dialogs, QStringLiteral("Informe o Departamento"), mrOk);
    f.bbSecE->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(f.QueryFun->FieldByName(QStringLiteral("funsececod")).IsNull());
    EXPECT_TRUE(f.DBEditDepECod->hasFocus());

    // Section 2 exists only in department 901, so the same code must give "CAIXA" there and
    // nothing in 902.
    for (auto [departamento, descricao] : {std::pair{"901", "CAIXA"}, std::pair{"902", ""}}) {
        DigitaCodigo(f.DBEditDepECod, QString::fromLatin1(departamento), f.DBEditCxCod);
        f.QueryFun->FieldByName(QStringLiteral("funsececod")).SetAsInteger(2);
        QString sql;
        // The screen builds the lookup's SQL into the variable passed, and the test runs it itself
        // with section 2 as parameter. This checks the department restriction without opening a
        // search dialog.
        f.MontaSQLLookup(f.DBEditSecECod, 1, sql);
        EXPECT_EQ(Valor(sql, 2), QString::fromLatin1(descricao)) << departamento;
    }
    // Ends the pending insert, which this test never means to save.
    f.QueryFun->Cancel();
}

// The delete's checks in their order, each refusing with its message; a free employee goes
// after the question, his party and its other role staying.
TEST_F(FormFunTest, ExclusaoRecusadaPorUsoELogado)
{
    TFormFun &f = AbreTela();
    // SetUp gives the first four exactly one of the uses checked here, so the message tells which
    // check refused. 9101 has none of them and can be refused only for being the logged user.
    const struct
    {
        int funcionario;
        const char *mensagem;
    } casos[] = {
        {9105, "Exclusão Rejeitada. Funcionário está sendo utilizado em Gerentes de Categorias!"},
        {9102, "Exclusão Rejeitada. Funcionário está sendo utilizado em Pedidos de Compra!"},
        {9103, "Exclusão Rejeitada. Funcionário está sendo utilizado em Notas Fiscais!"},
        {9104, "Exclusão Rejeitada. Funcionário está sendo utilizado em Contas a Pagar e a "
               "Receber!"},
        {9101, "Não se pode excluir este funcionário porque ele está logado nesta sessão."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.funcionario);
        Mostra(f, c.funcionario);
        RespondeMensagem(dialogs, QString::fromUtf8(c.mensagem), mrOk);
        Clica(f.tbExcluir);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        // The message alone is not enough: the row must still be there after the refusal.
        EXPECT_EQ(
            Valor(QStringLiteral("select count(*) from fun where funparcod = :0"), c.funcionario),
            QStringLiteral("1"));
    }
    // A purchase order counts for the one who altered it too.
    ExecutaSQL(QStringLiteral("update pc set pccadusuparcod = null, pcaltusuparcod = 9102"));
    // The order's creator was set to null above, so the refusal can come only from the column of
    // the one who altered it.
    Mostra(f, 9102);
    RespondeMensagem(dialogs,
                     QStringLiteral("Exclusão Rejeitada. Funcionário está sendo utilizado em "
                                    "Pedidos de Compra!"),
                     mrOk);
    Clica(f.tbExcluir);

    Mostra(f, 9106);
    RespondeMensagem(dialogs, QStringLiteral("\"LIVRE\"?"), mrYes);
    Clica(f.tbExcluir);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // Being a client does not stop the delete. The result "0|1|1" reads: employee row gone, party
    // kept, client row kept.
    EXPECT_EQ(Valor(QStringLiteral("select (select count(*) from fun where funparcod = 9106) || "
                                   "'|' || (select count(*) from par where parcod = 9106) || '|' "
                                   "|| (select count(*) from cli where cliparcod = 9106)")),
              QStringLiteral("0|1|1"));
}

// A save the database refuses writes neither the party nor the employee and keeps what was
// typed, in edit, to be saved again.
TEST_F(FormFunTest, GravacaoRecusadaNaoGravaNada)
{
    // The trigger refuses only the registration "RECUSADA", so the same record can be saved later
    // in this test just by changing that field.
    ExecutaSQL(QStringLiteral(
        "create function fun_recusa() returns trigger language plpgsql as $$ begin "
        "if new.funmatricula = 'RECUSADA' then raise exception 'matricula recusada'; end if; "
        "return new; end $$"));
    ExecutaSQL(QStringLiteral("create trigger fun_recusa before insert on fun for each row "
                              "execute function fun_recusa()"));
    TFormFun &f = AbreTela();
    Clica(f.tbNovo);
    CompletaNovo(f, QStringLiteral("RECUSADO"));
    f.QueryFun->FieldByName(QStringLiteral("funmatricula")).SetAsString(QStringLiteral("RECUSADA"));
    RespondeMensagemContendo(dialogs, QStringLiteral("matricula recusada"));
    Clica(f.tbGravar);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The refusal comes from the employee's insert. Finding no party by this name shows that the
    // party's part of the save did not remain without its employee.
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from par where pardes = 'RECUSADO'")),
              QStringLiteral("0"));
    EXPECT_TRUE(EditandoOuInserindo(f.QueryPar));
    EXPECT_TRUE(EditandoOuInserindo(f.QueryFun));
    EXPECT_EQ(f.QueryPar->FieldByName(QStringLiteral("pardes")).AsString(),
              QStringLiteral("RECUSADO"));

    // The second try uses the very datasets the refusal left in edit, with one field changed. It
    // would fail if the first save had closed them or lost the typed values.
    f.QueryFun->FieldByName(QStringLiteral("funmatricula")).SetAsString(QStringLiteral("A1"));
    Clica(f.tbGravar);
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from fun join par on parcod = funparcod "
                                   "where pardes = 'RECUSADO' and funmatricula = 'A1'")),
              QStringLiteral("1"));
    // The trigger goes before its function, because PostgreSQL refuses to drop a function that a
    // trigger still depends on. TearDown knows nothing of either; the checks above are EXPECTs,
    // which do not end the test on failure, so a failed one still reaches these lines.
    ExecutaSQL(QStringLiteral("drop trigger fun_recusa on fun"));
    ExecutaSQL(QStringLiteral("drop function fun_recusa()"));
}

// The page of the full payroll only with the right; the simple values are everybody's.
TEST_F(FormFunTest, FolhaDePagamentoSoComDireito)
{
    // The support login has every right and would show the page in both turns, so an ordinary user
    // is needed.
    Sessao.Login = QStringLiteral("MARIA");
    // The turn without the right has to come first, as the row inserted for the second one stays
    // until TearDown.
    for (bool direito : {false, true}) {
        SCOPED_TRACE(direito);
        if (direito)
            ExecutaSQL(QStringLiteral("insert into privesp values (9101, "
                                      "'PERMITIR_ACESSO_DADOS_FOLHA_PAGAMENTO')"));
        TFormFun &f = AbreTela();
        EXPECT_EQ(f.TabSheetFolha->TabVisible(), direito);
        f.PageControl1->SetActivePage(f.TabSheetDadosGerenciais);
        Mostra(f, 9102);
        TDBEdit *salario = f.findChild<TDBEdit *>(QStringLiteral("DBEditfunfolhasalario"));
        ASSERT_NE(salario, nullptr);
        // In Qt a widget counts as visible only if its parents are too, which is why the page
        // holding the salary was made active above.
        EXPECT_TRUE(salario->isVisible());
        // The next turn needs a new screen, opened after the right has been granted.
        delete FormFun.data();
    }
}

// The listing and the search never offer the support party 100.
TEST_F(FormFunTest, ListagemEBuscaSemSuporte)
{
    TFormFun &f = AbreTela();
    dialogs.AnswerForm("TFormImpr", [](TForm &form) -> TModalResult {
        auto &impr = dynamic_cast<TFormImpr &>(form);
        EXPECT_TRUE(impr.TituloListagem.endsWith(QStringLiteral("Funcionários")));
        QStringList codigos;
        for (impr.Query1->First(); !impr.Query1->Eof(); impr.Query1->Next())
            codigos << impr.Query1->Fields(0).AsString();
        // The codes follow the names, from ANA NOTAS to RUI TITULOS. 9103 is among them although
        // inactive, so the listing does not filter by situation.
        EXPECT_EQ(codigos.join(u','), QStringLiteral("9103,9105,9102,9106,9101,9104"));
        return mrCancel;
    });
    Clica(f.tbListagem);
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_EQ(d.Consulta()->RecordCount(), 6);
        // A failed Locate for 100 shows that the party is absent, not just far down the list. The
        // next one puts the grid on 9104, the row that Enter will choose.
        EXPECT_FALSE(d.Consulta()->Locate(QStringLiteral("funparcod"), Variant(100)));
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("funparcod"), Variant(9104)));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        // The choice is made by the Enter key sent to the grid, not by the value returned here.
        return mrNone;
    });
    Clica(f.tbBuscar);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f.QueryPar->FieldByName(QStringLiteral("pardes")).AsString(),
              QStringLiteral("RUI TITULOS"));
    // Opening the chosen record must also fill the descriptions beside the codes: 9104 belongs to
    // department 901, "VENDAS".
    EXPECT_EQ(f.EditDepEDes->Text(), QStringLiteral("VENDAS"));
}

// The list never shows party 100; its filters are bound (a quote is only part of a code that
// matches nothing); the report prints the same rows.
TEST_F(FormFunTest, RelacaoEImpressao)
{
    TFormFun &f = AbreTela();
    f.PageControl1->SetActivePage(f.TabSheetRelacao);
    // Situation 0 lists everyone, 1 the active and 2 the inactive, who is 9103 alone. Order 0 is
    // by name; order 2 puts the latest admission first, so 9106 leads and 9101 closes. The code
    // with a quote would bring every employee if it were pasted into the SQL; bound as a value it
    // must bring none.
    const struct
    {
        int situacao;
        const char *departamento;
        const char *funcionario;
        int ordem;
        QStringList linhas;
    } casos[] = {
        {0,
         "",
         "",
         0,
         {"9103 ANA NOTAS", "9105 EVA GERENTE", "9102 JOSE COMPRAS", "9106 LIVRE",
          "9101 MARIA LOGADA", "9104 RUI TITULOS"}},
        {1,
         "",
         "",
         2,
         {"9106 LIVRE", "9105 EVA GERENTE", "9104 RUI TITULOS", "9102 JOSE COMPRAS",
          "9101 MARIA LOGADA"}},
        {2, "", "", 0, {"9103 ANA NOTAS"}},
        {0, "902", "", 0, {"9102 JOSE COMPRAS"}},
        {0, "", "9104", 0, {"9104 RUI TITULOS"}},
        {0, "", "9104' or '1'='1", 0, {}},
        {0, "901", "", 1, {"9101 MARIA LOGADA"}}, // by login: MARIA first, then no login
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4")
                         .arg(c.situacao)
                         .arg(QLatin1String(c.departamento), QLatin1String(c.funcionario))
                         .arg(c.ordem)
                         .toStdString());
        f.ComboSituacao->SetItemIndex(c.situacao);
        f.EditDepFiltro->SetText(QString::fromLatin1(c.departamento));
        f.EditFunFiltro->SetText(QString::fromLatin1(c.funcionario));
        f.ComboOrdem->SetItemIndex(c.ordem);
        f.btSelecionar->Click();
        // By login only the first row is compared: the other employees of department 901 have no
        // login, so nothing fixes the order among them.
        if (c.ordem == 1)
            EXPECT_EQ(Relacao(f).value(0), c.linhas.value(0));
        else
            EXPECT_EQ(Relacao(f), c.linhas);
        // The label is compared with the rows actually in the query, so it is checked for the
        // empty list too, where it must say 0.
        EXPECT_EQ(f.LabelQtde->Caption(),
                  QStringLiteral("Qtde Registros: ") + QString::number(Relacao(f).size()));
    }

    // Printed: the active employees of department 901 by name.
    f.ComboSituacao->SetItemIndex(1);
    // All four filters are set again because the last case left its own values in them.
    // "Selecionar" is not clicked, so the report has to follow the filters as they stand and not
    // the rows listed before.
    f.EditDepFiltro->SetText(QStringLiteral("901"));
    f.EditFunFiltro->SetText(QString());
    f.ComboOrdem->SetItemIndex(0);
    const QString texto = TextoRelatorioMostrado([&f] { f.btImprimir->Click(); });
    for (const char *nome : {"Relação de Funcionários", "EVA GERENTE", "LIVRE", "MARIA LOGADA",
                             "RUI TITULOS", "MARIA", "VENDAS", "CAIXA LOJA", "Ativos"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(nome))) << nome << "\n" << texto.toStdString();
    // Each is missing for a different reason: ANA NOTAS is inactive and JOSE COMPRAS belongs to
    // department 902. Together they show that both filters reach the report.
    for (const char *ausente : {"ANA NOTAS", "JOSE COMPRAS"})
        EXPECT_FALSE(texto.contains(QString::fromUtf8(ausente))) << ausente;
    // Compares positions in the report's text, as a check that the rows are printed by name.
    EXPECT_LT(texto.indexOf(QStringLiteral("EVA GERENTE")), texto.indexOf(QStringLiteral("LIVRE")));
}

} // namespace
