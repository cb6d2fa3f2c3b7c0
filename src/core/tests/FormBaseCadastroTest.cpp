/*
 * Drives a complete data-entry screen against a real test database: toolbar clicks and typed text
 * go through the form's dataset and the model's rules to the table tstsec. The model and form
 * defined here supply the rules and fields, and the fixture resets the rows and opens the screen
 * for each test. Results are checked on both sides, in the screen's state and by reading the table
 * directly. Answers to messages and dialogs are queued before the action that opens them.
 */
#include "FormsTestSupport.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/EstadoGravacao.h"
#include "core/data/ModeloBase.h"
#include "core/forms/FormBaseCadastro.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/FormL2.h"
#include "core/printing/FormImpr.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "testsupport/TestDatabase.h"

#include <QVBoxLayout>

namespace {

// The rules of the test sections (tstsec): a description nobody may use, a section in use
// cannot go, new sections start active.
class ModeloSecaoTeste : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;
    void Configurar() override
    {
        SetNomeTabela(QStringLiteral("tstsec"));
        SetNomesChave(QStringLiteral("seccod"));
        SetNomeSequencia(QStringLiteral("seq_tstsec"));
        SetCampoChave(QStringLiteral("seccod"));
        SetCampoDescricao(QStringLiteral("secdes"));
        SetDescricaoRegistro(QStringLiteral("a Seção"));
        SetSQLListagem(QStringLiteral("select seccod,secdes from tstsec order by secdes"));
        // The search takes one parameter, :0, for the description. Both statements return the key
        // first and the description second, and the listing test reads the description by that
        // position.
        SetSQLPesquisa(QStringLiteral(
            "select seccod,secdes from tstsec where secdes like :0 order by secdes"));
    }
    // Fills secativo alone. secobs stays null on purpose, so that the insert test can see the
    // table's own default arrive.
    void NovoRegistro(TDataSet &dataSet) override
    {
        dataSet.FieldByName(QStringLiteral("secativo")).SetAsString(QStringLiteral("S"));
    }
    // The comparison is in capitals because the text typed in the edit arrives in capitals:
    // "proibida" is seen here as "PROIBIDA". The refusal is reported as a message and not thrown
    // from here.
    void AntesGravar(TDataSet &dataSet) override
    {
        if (dataSet.FieldByName(QStringLiteral("secdes")).AsString() == QStringLiteral("PROIBIDA"))
            AdicionaMensagem(QStringLiteral("Descrição não permitida."));
    }
    // Throwing here is what stops the delete. The text of the exception is what the user sees once
    // the screen's handler shows it.
    void AntesExcluir(TDataSet &dataSet) override
    {
        if (ExisteRegistroSQL(QStringLiteral("select 1 from tstsecuso where usosec = :0"),
                              dataSet.FieldByName(QStringLiteral("seccod")).Value()))
            throw Exception(QStringLiteral("Exclusão Rejeitada. Seção em uso!"));
    }
    void AposGravar(TDataSet &) override { estadosAposGravar << EstadoGravacao; }

    // Grows by one entry per successful save. The dataset is back in browse after a save, so
    // EstadoGravacao is what still tells an insert (dsInsert) from an alteration (dsEdit).
    QList<TDataSetState> estadosAposGravar;
};

class TFormSecaoTeste : public TFormBaseCadastro
{
    Q_OBJECT
public:
    TFormSecaoTeste()
    {
        setObjectName(QStringLiteral("FormSecaoTeste"));
        SetCaption(QStringLiteral("Seções"));
        // This title also names the listing, which the last test expects as "Listagem de SEÇÕES".
        PanelTitulo->SetCaption(QStringLiteral("SEÇÕES"));
        QueryCadastro->SQL().SetText(QStringLiteral(
            "select seccod, secdes, secobs, secativo from tstsec where seccod = :0"));
        // The six-digit format shows up in the code panel: key 100 reads " Código => 000100".
        QueryCadastro->AddField(QStringLiteral("seccod"), ftInteger)
            .SetDisplayLabel(QStringLiteral("Código"))
            .SetDisplayFormat(QStringLiteral("000000"));
        // The label and the required flag work together: saving with this field empty gives a
        // message that quotes "Descrição".
        QueryCadastro->AddField(QStringLiteral("secdes"), ftString, 40)
            .SetDisplayLabel(QStringLiteral("Descrição"))
            .SetRequired(true);
        QueryCadastro->AddField(QStringLiteral("secobs"), ftString, 40);
        QueryCadastro->AddField(QStringLiteral("secativo"), ftString, 1);
        auto *layout = new QVBoxLayout(CamposCadastro());
        EditSecDes = new TDBEdit(CamposCadastro());
        EditSecDes->SetName(QStringLiteral("EditSecDes"));
        EditSecDes->SetDataSource(DsCadastro);
        EditSecDes->SetDataField(QStringLiteral("secdes"));
        layout->addWidget(EditSecDes);
    }
    // The base class runs first, then the model is attached to the form's data source. Regras
    // depends on this having happened.
    void FormCreate(QObject *sender) override
    {
        TFormBaseCadastro::FormCreate(sender);
        DefineModelo(ModeloBase::Criar<ModeloSecaoTeste>(DsCadastro));
    }
    // The cast is unchecked. It holds because FormCreate installs a ModeloSecaoTeste; with another
    // model, or before FormCreate, it would be undefined behaviour.
    ModeloSecaoTeste &Regras() const { return static_cast<ModeloSecaoTeste &>(*Modelo()); }
    // Loads a row by key without the search dialog. The query is closed before the parameter
    // changes, so that Open runs the select again with the new key.
    void Busca(int codigo)
    {
        QueryCadastro->Close();
        QueryCadastro->Params()[0].SetValue(Variant(codigo));
        QueryCadastro->Open();
    }
    TField &Campo(const char *nome) const
    {
        return QueryCadastro->FieldByName(QLatin1String(nome));
    }

    TDBEdit *EditSecDes;
};

class FormBaseCadastroTest : public FormsTest
{
protected:
    // Runs once, before the first test. Tables that already exist are kept as they are, so a
    // changed column definition here does not reach an existing database. The sequence starts at
    // 100 to stay clear of keys 1 and 2, which the tests insert by hand, and the unique secdes is
    // what makes the database refuse a repeated description.
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        for (const char *sql :
             {"create sequence if not exists seq_tstsec start 100",
              "create table if not exists tstsec (seccod integer primary key, secdes "
              "varchar(40) not null unique, secobs varchar(40) default 'SEM OBS', secativo "
              "varchar(1))",
              "create table if not exists tstsecuso (usosec integer)"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // Leaves exactly one row, with key 1. The sequence is not reset, so tests may expect a new key
    // of at least 100 but not a particular number.
    void SetUp() override
    {
        FormsTest::SetUp();
        Sessao.Login = LoginSuporte; // every right
        ExecutaSQL(QStringLiteral("delete from tstsec"));
        ExecutaSQL(QStringLiteral("delete from tstsecuso"));
        ExecutaSQL(QStringLiteral("insert into tstsec values (1, 'CAIXAS', 'OBS ORIGINAL', 'S')"));
    }

    // A screen that closed and freed itself has already cleared the QPointer, so it is not deleted
    // twice. One left open by a test is deleted here, before the list of open screens is released
    // and the base class cleans up.
    void TearDown() override
    {
        if (form)
            delete form.data();
        LiberaListaForms(ListaFormsAbertos);
        FormsTest::TearDown();
    }

    // The screen is registered in the open list before it is shown. The returned reference dies
    // with the screen, so after a close tests look at the form pointer and no longer at the
    // reference.
    TFormSecaoTeste &AbreTela()
    {
        form = CreateForm<TFormSecaoTeste>();
        RegistraFormAberto(ListaFormsAbertos, form);
        MostraAtivo(*form);
        return *form;
    }

    // Names come out in the order of this button list, and the expected lists must follow it.
    // tbListagem is not among them, so its state is not checked here.
    static QStringList Habilitados(TFormSecaoTeste &f)
    {
        QStringList nomes;
        for (TToolButton *b :
             {f.tbNovo, f.tbAlterar, f.tbGravar, f.tbExcluir, f.tbBuscar, f.tbCopiar, f.tbSair})
            if (b->Enabled())
                nomes << b->Name();
        return nomes;
    }

    // Reads the row from the database, not from the form's dataset. Joining text with a null gives
    // null in SQL, so the nullable columns are replaced by 'NULL' first; the outer coalesce then
    // fires just when no row exists. Row 1 as set up gives "CAIXAS|OBS ORIGINAL|S", and a missing
    // key gives "(nenhuma)".
    static QString Linha(int codigo)
    {
        return VarToStr(RetornaValorSQL(
            QStringLiteral("select coalesce((select secdes || '|' || coalesce(secobs, 'NULL') || "
                           "'|' || coalesce(secativo, 'NULL') from tstsec where seccod = :0), "
                           "'(nenhuma)')"),
            codigo));
    }

    QPointer<TFormSecaoTeste> form;
};

// Enabled buttons with no row shown, with a row shown, and while inserting or editing. During an
// edit even tbSair is off, so saving is the one toolbar choice among those checked.
const QStringList kVazia = {"tbNovo", "tbBuscar", "tbSair"};
const QStringList kComRegistro = {"tbNovo", "tbAlterar", "tbExcluir", "tbBuscar", "tbSair"};
const QStringList kEditando = {"tbGravar"};

// New row: key 0 takes the sequence, the columns left NULL take the table's defaults, the model
// fills its defaults and hears the save as an insert.
TEST_F(FormBaseCadastroTest, IncluiPelaBarraComChaveDaSequencia)
{
    TFormSecaoTeste &f = AbreTela();
    EXPECT_EQ(f.Caption(), QStringLiteral("Seções - [PLUMVEX] - []"));
    EXPECT_TRUE(f.QueryCadastro->IsEmpty());
    EXPECT_EQ(Habilitados(f), kVazia);
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Consultando"));

    f.tbNovo->Click();
    EXPECT_EQ(Habilitados(f), kEditando);
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Incluindo"));
    // The 0 is a placeholder; the real key is read back after the save.
    EXPECT_EQ(f.Campo("seccod").AsInteger(), 0);
    f.EditSecDes->SetFocus();
    TypeText(f.EditSecDes, QStringLiteral("estantes  de aço"));
    f.tbGravar->Click();

    const int codigo = f.Campo("seccod").AsInteger();
    EXPECT_GE(codigo, 100);
    // The typed "estantes  de aço" is stored in capitals, without the cedilla and with the double
    // space reduced to one. "SEM OBS" comes from the table and "S" from NovoRegistro.
    EXPECT_EQ(Linha(codigo), QStringLiteral("ESTANTES DE ACO|SEM OBS|S"));
    EXPECT_EQ(f.Regras().estadosAposGravar, QList<TDataSetState>({dsInsert}));
    EXPECT_EQ(f.PanelCodigo->Caption(),
              QStringLiteral(" Código => %1").arg(codigo, 6, 10, QLatin1Char('0')));
    EXPECT_EQ(Habilitados(f), kComRegistro);
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Consultando"));
    EXPECT_FALSE(f.QueryCadastro->UpdatesPending());

    // Shown again: the caption is decorated only once.
    f.OnShow(&f);
    EXPECT_EQ(f.Caption(), QStringLiteral("Seções - [PLUMVEX] - []"));
}

// The model refuses: a required field, or a rule of its own. Nothing is posted or written.
TEST_F(FormBaseCadastroTest, RecusaDoModeloNaoGrava)
{
    TFormSecaoTeste &f = AbreTela();
    f.tbNovo->Click();
    RespondeMensagem(dialogs,
                     QStringLiteral("É obrigatório o preenchimento do campo \"Descrição\""), mrOk);
    // A missing required field shows its message and the click returns normally, while the model's
    // own rule below ends in EAbort. In both cases the row stays in insert with the typed data.
    f.tbGravar->Click();
    EXPECT_EQ(f.QueryCadastro->State(), dsInsert);

    f.EditSecDes->SetFocus();
    TypeText(f.EditSecDes, QStringLiteral("proibida"));
    RespondeMensagem(dialogs, QStringLiteral("Descrição não permitida."), mrOk);
    EXPECT_THROW(f.tbGravar->Click(), EAbort); // the rule has spoken: a silent abort
    EXPECT_EQ(f.QueryCadastro->State(), dsInsert);
    EXPECT_EQ(Habilitados(f), kEditando);
    EXPECT_FALSE(f.QueryCadastro->UpdatesPending());
    // The 1 is the row from SetUp; a refused insert that reached the table would make it 2.
    EXPECT_EQ(VarToStr(RetornaValorSQL(QStringLiteral("select count(*) from tstsec"))),
              QStringLiteral("1"));
    EXPECT_TRUE(f.Regras().estadosAposGravar.isEmpty());

    // Esc gives the insert up after asking.
    RespondeMensagem(dialogs, QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(f.QueryCadastro->State(), dsBrowse);
    EXPECT_EQ(Habilitados(f), kVazia);
}

// An alteration writes the changed column alone; what another workstation changed meanwhile in
// another column stays.
TEST_F(FormBaseCadastroTest, AlteraSoAColunaAlterada)
{
    TFormSecaoTeste &f = AbreTela();
    f.Busca(1);
    EXPECT_EQ(Habilitados(f), kComRegistro);
    // Runs after the screen has loaded the row, so the form still holds 'OBS ORIGINAL'. A save
    // that wrote all the columns would put that old value back over 'DE OUTRO'.
    ExecutaSQL(QStringLiteral("update tstsec set secobs = 'DE OUTRO' where seccod = 1"));

    f.tbAlterar->Click();
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Alterando"));
    EXPECT_EQ(f.ValorChaveEdicao().AsInteger(), 1);
    f.EditSecDes->SetFocus();
    // Selecting everything makes the typed text replace the old description instead of adding to
    // it.
    f.EditSecDes->SelectAll();
    TypeText(f.EditSecDes, QStringLiteral("caixas grandes"));
    f.tbGravar->Click();
    EXPECT_EQ(Linha(1), QStringLiteral("CAIXAS GRANDES|DE OUTRO|S"));
    // The statement is built from the changes: secdes is the one column set, and the row is found
    // by :OLD_seccod, the key as it was before the edit.
    EXPECT_EQ(f.USCadastro->ModifySQL().Text(),
              QStringLiteral("update tstsec\n set \nsecdes = :secdes\n where \nseccod = "
                             ":OLD_seccod\n"));
    EXPECT_EQ(f.Regras().estadosAposGravar, QList<TDataSetState>({dsEdit}));

    // Esc while consulting closes the screen.
    Tecla(Qt::Key_Escape);
    // Lets the pending release of the closed screen run; the pointer is checked after that.
    ProcessaLiberacoes();
    EXPECT_TRUE(form.isNull());
}

// A delete the model refuses shows its message and keeps the row; otherwise the row goes from
// the screen and the database at once.
TEST_F(FormBaseCadastroTest, ExclusaoRejeitadaMantemORegistro)
{
    // This use row is what makes AntesExcluir refuse the first attempt. Removing it further down
    // lets the same delete succeed.
    ExecutaSQL(QStringLiteral("insert into tstsecuso values (1)"));
    TFormSecaoTeste &f = AbreTela();
    f.InstalaMostraExcecao();
    f.Busca(1);
    const QString pergunta =
        QStringLiteral("tem certeza que deseja excluir a Seção\r\n\"CAIXAS\"?");

    // Two answers are queued because the refused delete opens two messages: the question, then the
    // error text.
    RespondeMensagem(dialogs, pergunta, mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Exclusão Rejeitada. Seção em uso!"), mrOk);
    f.tbExcluir->click(); // as the user: the error goes to the screen's handler
    EXPECT_EQ(Linha(1), QStringLiteral("CAIXAS|OBS ORIGINAL|S"));
    EXPECT_EQ(f.Campo("secdes").AsString(), QStringLiteral("CAIXAS"));
    EXPECT_EQ(Habilitados(f), kComRegistro);

    ExecutaSQL(QStringLiteral("delete from tstsecuso"));
    RespondeMensagem(dialogs, pergunta, mrYes);
    f.tbExcluir->click();
    EXPECT_EQ(Linha(1), QStringLiteral("(nenhuma)"));
    EXPECT_TRUE(f.QueryCadastro->IsEmpty());
    EXPECT_FALSE(f.QueryCadastro->UpdatesPending());
    EXPECT_EQ(Habilitados(f), kVazia);
}

// Closing during an edit asks first: a screen kept open stays in the list of open screens.
TEST_F(FormBaseCadastroTest, FecharDuranteEdicaoPerguntaAntesDeSair)
{
    TFormSecaoTeste &f = AbreTela();
    f.Busca(1);
    f.tbAlterar->Click();
    f.EditSecDes->SetFocus();
    f.EditSecDes->SelectAll();
    TypeText(f.EditSecDes, QStringLiteral("perdida"));

    RespondeMensagem(dialogs, QStringLiteral("Deseja salvar alterações antes de sair?"), mrCancel);
    f.close();
    ProcessaLiberacoes();
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(f.QueryCadastro->State(), dsEdit);
    // Cancel must leave the entry marked open, since the screen is still there with its edit under
    // way.
    EXPECT_TRUE(LocalizaFormAberto(ListaFormsAbertos, &f)->aberto);

    RespondeMensagem(dialogs, QStringLiteral("Deseja salvar alterações antes de sair?"), mrNo);
    f.close();
    ProcessaLiberacoes();
    EXPECT_TRUE(form.isNull());
    // The entry outlives the screen: it stays in the list, now marked as closed, which is why
    // front() can still be read here.
    EXPECT_FALSE(ListaFormsAbertos.front().aberto);
    EXPECT_EQ(Linha(1), QStringLiteral("CAIXAS|OBS ORIGINAL|S"));
}

// A save the database refuses keeps the row in edit with what was typed; corrected, it is
// written (still as a new row); given up, nothing stays pending.
TEST_F(FormBaseCadastroTest, GravacaoRecusadaPeloBancoVoltaParaEdicao)
{
    TFormSecaoTeste &f = AbreTela();
    // Both rounds use the same screen, so the first must end in browse with nothing pending before
    // tbNovo is clicked again.
    for (bool corrige : {true, false}) {
        SCOPED_TRACE(corrige ? "corrigida" : "desistida");
        f.tbNovo->Click();
        f.EditSecDes->SetFocus();
        // Becomes "CAIXAS", which row 1 already has, so the unique constraint refuses the insert.
        TypeText(f.EditSecDes, QStringLiteral("caixas"));
        EXPECT_THROW(f.tbGravar->Click(), EDatabaseError);
        // The state is dsEdit and not dsInsert: the row is already in the dataset and is reopened
        // for correction. The next save still inserts it, as the dsInsert recorded by the model
        // shows.
        EXPECT_EQ(f.QueryCadastro->State(), dsEdit);
        EXPECT_EQ(Habilitados(f), kEditando);
        EXPECT_EQ(f.Campo("secdes").AsString(), QStringLiteral("CAIXAS"));
        // The key is read after the refusal and stays with the row: once corrected, the row is
        // found in the table under this same number.
        const int codigo = f.Campo("seccod").AsInteger();
        if (corrige) {
            f.EditSecDes->SetFocus();
            // Nothing is selected here, so the text is added to "CAIXAS" and gives "CAIXAS NOVAS".
            TypeText(f.EditSecDes, QStringLiteral(" novas"));
            f.tbGravar->Click();
            EXPECT_EQ(Linha(codigo), QStringLiteral("CAIXAS NOVAS|SEM OBS|S"));
            EXPECT_EQ(f.Regras().estadosAposGravar, QList<TDataSetState>({dsInsert}));
        } else {
            RespondeMensagem(dialogs, QStringLiteral("Deseja realmente desistir da operação?"),
                             mrYes);
            Tecla(Qt::Key_Escape);
            EXPECT_EQ(Linha(codigo), QStringLiteral("(nenhuma)"));
        }
        EXPECT_EQ(f.QueryCadastro->State(), dsBrowse);
        EXPECT_FALSE(f.QueryCadastro->UpdatesPending());
    }
}

TEST_F(FormBaseCadastroTest, DireitosDaTelaEBuscaPeloModelo)
{
    ExecutaSQL(QStringLiteral("insert into tstsec values (2, 'PRATELEIRAS', null, 'S')"));
    TFormSecaoTeste &f = AbreTela();
    // With these rights tbNovo and tbExcluir stay off. tbAlterar is allowed but needs a row, so it
    // is missing now and appears after the search has loaded one.
    f.DefinePrivilegios(false, true, false);
    EXPECT_EQ(Habilitados(f), QStringList({"tbBuscar", "tbSair"}));

    // The search: the chosen row reopens the screen's query on its key.
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("seccod"), Variant(2)));
        // Enter on the grid makes the choice, as a user would; the handler itself returns mrNone.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f.tbBuscar->Click();
    EXPECT_EQ(f.Campo("secdes").AsString(), QStringLiteral("PRATELEIRAS"));
    EXPECT_EQ(Habilitados(f), QStringList({"tbAlterar", "tbBuscar", "tbSair"}));

    // The listing: the model's statement under the screen's title, columns after its fields.
    dialogs.AnswerForm("TFormImpr", [](TForm &form) -> TModalResult {
        auto &impr = dynamic_cast<TFormImpr &>(form);
        EXPECT_EQ(impr.TituloListagem, QStringLiteral("Listagem de SEÇÕES"));
        QStringList linhas;
        for (impr.Query1->First(); !impr.Query1->Eof(); impr.Query1->Next())
            linhas << impr.Query1->Fields(1).AsString();
        // The order comes from the statement's "order by secdes", not from the keys.
        EXPECT_EQ(linhas, QStringList({"CAIXAS", "PRATELEIRAS"}));
        return mrCancel;
    });
    f.tbListagem->Click();
    // Confirms that both dialogs really opened. The checks inside the two handlers count for
    // nothing if a handler is never called.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // A model without the statements says so.
    f.Regras().SetSQLPesquisa(QString());
    RespondeMensagem(dialogs, QStringLiteral("Não foi definido uma select para Busca!"), mrOk);
    EXPECT_THROW(f.tbBuscar->Click(), EAbort);
    f.Regras().SetSQLListagem(QString());
    RespondeMensagem(dialogs, QStringLiteral("Não foi definido uma select para listagem!"), mrOk);
    EXPECT_THROW(f.tbListagem->Click(), EAbort);
}

} // namespace

#include "FormBaseCadastroTest.moc"
