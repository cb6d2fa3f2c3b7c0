/*
 * Drives a complete maintenance screen over the func table of the test database, from insert,
 * save, change and delete to closing. The screen joins a cached query, its update statements and
 * the toolbar buttons to the state controller of its base class. Tests send clicks and keys, then
 * compare the state, the enabled buttons, the status panel and the row read back by a separate
 * query. Message dialogs are modal, so each answer is queued before the click, key or close that
 * raises it. Once a screen is closed and released, only the guarded pointer form may be consulted,
 * not the reference to it.
 */
#include "FormsTestSupport.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/forms/ControleCRUD.h"
#include "core/forms/FormCRUD.h"
#include "core/forms/FormMens.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "testsupport/TestDatabase.h"

#include <QFileInfo>
#include <QGridLayout>

namespace {

// A maintenance screen of the tests on the job functions (func): one description, the key from
// seq_func, cached updates applied at each save.
class TFormFuncTeste : public TFormCRUD
{
    Q_OBJECT
public:
    TFormFuncTeste()
    {
        setObjectName(QStringLiteral("FormFuncTeste"));
        SetCaption(QStringLiteral("Funções"));
        SetKeyPreview(true);

        QueryFunc = new TQuery(&dbvux(), this);
        QueryFunc->setObjectName(QStringLiteral("QueryFunc"));
        // Filtering on the code makes the screen work on one record at a time; Busca fills
        // parameter 0.
        QueryFunc->SQL().SetText(
            QStringLiteral("select funccod, funcdes from func where funccod = :0"));
        // The format pads the code to six digits, so 42 reads 000042, which is also what the code
        // panel must show.
        QueryFunc->AddField(QStringLiteral("funccod"), ftInteger)
            .SetDisplayLabel(QStringLiteral("Código"))
            .SetDisplayFormat(QStringLiteral("000000"));
        QueryFunc->AddField(QStringLiteral("funcdes"), ftString, 40)
            .SetDisplayLabel(QStringLiteral("Descrição"));
        // With cached updates a post or delete changes only the local copy. ApplyUpdates sends it
        // to the database and CommitUpdates then clears the cache.
        QueryFunc->SetCachedUpdates(true);
        UsFunc = new TUpdateSQL(this);
        UsFunc->InsertSQL().SetText(
            QStringLiteral("insert into func (funccod, funcdes) values (:funccod, :funcdes)"));
        // The OLD_ prefix binds the value the field had before the edit, so the statement finds
        // the stored row.
        UsFunc->ModifySQL().SetText(
            QStringLiteral("update func set funcdes = :funcdes where funccod = :OLD_funccod"));
        UsFunc->DeleteSQL().SetText(
            QStringLiteral("delete from func where funccod = :OLD_funccod"));
        QueryFunc->SetUpdateObject(UsFunc);
        // The key is taken when the insert begins, not at the save, so it can be read from a
        // record that is still unsaved. A sequence does not go back, so an insert given up leaves
        // a gap in the codes.
        QueryFunc->OnNewRecord = [](TDataSet &dataSet) {
            dataSet.FieldByName(QStringLiteral("funccod"))
                .SetAsInteger(
                    RetornaValorSQL(QStringLiteral("select nextval('seq_func')")).AsInteger());
        };
        DsFunc = new TDataSource(this);
        DsFunc->SetDataSet(QueryFunc);

        auto *grade = new QGridLayout(Cliente());
        PanelCodigo = new TPanel(Cliente());
        PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
        PanelCodigo->SetAlignment(taLeftJustify);
        PanelCodigo->setMinimumHeight(24);
        grade->addWidget(PanelCodigo, 0, 0, 1, 2);
        auto *rotulo = new TLabel(QStringLiteral("Descrição"), Cliente());
        grade->addWidget(rotulo, 1, 0);
        EditFuncDes = new TDBEdit(Cliente());
        EditFuncDes->SetName(QStringLiteral("EditFuncDes"));
        EditFuncDes->SetDataSource(DsFunc);
        EditFuncDes->SetDataField(QStringLiteral("funcdes"));
        grade->addWidget(EditFuncDes, 1, 1);
        grade->addWidget(new TLabel(QStringLiteral("Filtro"), Cliente()), 2, 0);
        // This edit and the combo below have no data field. They let the insert test check that
        // plain controls are reset too.
        EditFiltro = new TEdit(Cliente());
        EditFiltro->SetName(QStringLiteral("EditFiltro"));
        grade->addWidget(EditFiltro, 2, 1);
        grade->addWidget(new TLabel(QStringLiteral("Ordem"), Cliente()), 3, 0);
        cbOrdem = new TComboBox(Cliente());
        cbOrdem->SetName(QStringLiteral("cbOrdem"));
        cbOrdem->Items().Assign({QStringLiteral("Código"), QStringLiteral("Descrição")});
        grade->addWidget(cbOrdem, 3, 1);
        grade->setRowStretch(4, 1);

        tbNovo->OnClick = [this](QObject *) { Controle()->Incluir(); };
        tbAlterar->OnClick = [this](QObject *) { Controle()->Alterar(); };
        // A refused save raises an exception before the state changes. Showing it here ends the
        // click normally and leaves the user in the edit with the typed data.
        tbGravar->OnClick = [this](QObject *) {
            try {
                Controle()->Gravar();
            } catch (const Exception &e) {
                MostraMensagem(e.Message(), MENS_ADVERTENCIA);
            }
        };
        // Anything but mrYes leaves the row alone, including a dialog ended with Esc.
        tbExcluir->OnClick = [this](QObject *) {
            if (MostraMensagem(QStringLiteral("Confirma a exclusão da função?"), MENS_EXCLUSAO) !=
                mrYes)
                return;
            // The order matters: Delete marks the row in the cache, ApplyUpdates runs the delete
            // statement, and only after that succeeds may CommitUpdates forget the change.
            QueryFunc->Delete();
            QueryFunc->ApplyUpdates();
            QueryFunc->CommitUpdates();
        };
    }

    // The base class reaches the screen's data through this override. The source belongs to the
    // screen, so callers only borrow it.
    TDataSource *ObtemDataSource() override { return DsFunc; }

    // What the search dialog does once a row is chosen: the query reopens on its key.
    void Busca(int codigo)
    {
        // An open query keeps the rows of its former parameter, so it is closed, given the new
        // code and opened again. A code without a row leaves the screen empty.
        QueryFunc->Close();
        QueryFunc->Params()[0].SetValue(Variant(codigo));
        QueryFunc->Open();
    }

    // These objects are created with the screen or its client area as parent and are destroyed
    // with it, so no destructor is needed.
    TQuery *QueryFunc;
    TUpdateSQL *UsFunc;
    TDataSource *DsFunc;
    TPanel *PanelCodigo;
    TDBEdit *EditFuncDes;
    TEdit *EditFiltro;
    TComboBox *cbOrdem;
};

class FormCRUDTest : public FormsTest
{
protected:
    // Runs once, before the first SetUp, which already needs the connection. Transaction control
    // gets the same database the queries use.
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
    }

    void SetUp() override
    {
        FormsTest::SetUp();
        Sessao.Login = LoginSuporte; // every right; the rights tests set their own
        // Starting from an empty table lets tests insert fixed codes such as 901 on every run.
        ExecutaSQL(QStringLiteral("delete from func"));
    }

    void TearDown() override
    {
        // The guarded pointer is null when the test closed the screen and it was freed; only a
        // screen left open is deleted here.
        if (form)
            delete form.data();
        FormsTest::TearDown();
    }

    // The reference is good only until the screen is released; after a close, tests ask form
    // instead.
    TFormFuncTeste &AbreTela()
    {
        form = CreateForm<TFormFuncTeste>();
        MostraAtivo(*form);
        return *form;
    }

    // The enabled managed buttons, in toolbar order.
    static QStringList Habilitados(TFormFuncTeste &f)
    {
        // The names follow the order of the list below, so expected lists must be written in that
        // order to compare equal.
        QStringList nomes;
        for (TToolButton *b :
             {f.tbNovo, f.tbAlterar, f.tbGravar, f.tbExcluir, f.tbBuscar, f.tbImprimir, f.tbSair})
            if (b->Enabled())
                nomes << b->Name();
        return nomes;
    }

    static QString Painel(TFormFuncTeste &f, int i) { return f.StatusBar1->Panels()[i].Text(); }

    // Reads the database, not the screen's cache. The aggregate max gives one row even when
    // nothing matches, and coalesce turns its null into "(nenhuma)", so a missing code still
    // returns text.
    static QString Descricao(int codigo)
    {
        return VarToStr(RetornaValorSQL(
            QStringLiteral(
                "select coalesce(max(funcdes), '(nenhuma)') from func where funccod = :0"),
            codigo));
    }

    QPointer<TFormFuncTeste> form;
};

// Without a record there is nothing to alter, delete or print, so those three buttons stay off.
const QStringList kConsultaVazia = {"tbNovo", "tbBuscar", "tbSair"};
const QStringList kConsultaComRegistro = {"tbNovo",   "tbAlterar",  "tbExcluir",
                                          "tbBuscar", "tbImprimir", "tbSair"};
// During an edit only the save is offered; giving up goes through Esc or closing the screen.
const QStringList kEditando = {"tbGravar"};
const QString kDesistir = QStringLiteral("Deseja realmente desistir da operação?");
const QString kSalvar = QStringLiteral("Deseja salvar alterações antes de sair?");

// Answers the next message dialog with `resultado`, checking that its text contains `texto`.

TEST_F(FormCRUDTest, IncluiGravaAlteraCancelaEExcluiComOsBotoesDeCadaEstado)
{
    TFormFuncTeste &f = AbreTela();
    std::vector<TEstadoTela> estados;
    // Records the states announced by the event, which shows that listeners are told and not just
    // that EstadoAtual changed.
    f.EstadoCRUD1->aoMudarDeEstado = [&](TEstadoTela e) { estados.push_back(e); };
    EXPECT_EQ(f.EstadoAtual(), tetConsulta);
    EXPECT_EQ(Habilitados(f), kConsultaVazia);
    EXPECT_EQ(Painel(f, 1), QStringLiteral("Consultando"));

    // Insert: the plain edits are cleared, the plain combo back on its first item.
    f.EditFiltro->SetText(QStringLiteral("X"));
    f.cbOrdem->SetItemIndex(1);
    // A notice left in the first panel must be gone once the insert starts.
    f.StatusBar1->Panels()[0].SetText(QStringLiteral("aviso"));
    f.tbNovo->Click();
    EXPECT_EQ(f.EstadoAtual(), tetInsercao);
    EXPECT_EQ(estados.back(), tetInsercao);
    EXPECT_EQ(Habilitados(f), kEditando);
    EXPECT_EQ(Painel(f, 1), QStringLiteral("Incluindo"));
    EXPECT_EQ(Painel(f, 0), QString());
    EXPECT_EQ(f.EditFiltro->Text(), QString());
    EXPECT_EQ(f.cbOrdem->ItemIndex(), 0);
    f.EditFuncDes->SetFocus();
    TypeText(f.EditFuncDes, QStringLiteral("gerente de vendas"));

    // Esc asks; No keeps the edit with what was typed.
    RespondeMensagemContendo(dialogs, kDesistir, mrNo);
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(f.EstadoAtual(), tetInsercao);
    EXPECT_EQ(f.EditFuncDes->Text(), QStringLiteral("GERENTE DE VENDAS"));

    // Save.
    f.tbGravar->Click();
    EXPECT_EQ(f.EstadoAtual(), tetConsulta);
    EXPECT_EQ(Habilitados(f), kConsultaComRegistro);
    // The code came from the sequence, so the test has to read it from the record before it can
    // look for the row.
    const int codigo = f.QueryFunc->FieldByName(QStringLiteral("funccod")).AsInteger();
    EXPECT_EQ(Descricao(codigo), QStringLiteral("GERENTE DE VENDAS"));
    // Width 6, base 10 and a zero as filler: code 42 gives " Código => 000042".
    EXPECT_EQ(f.PanelCodigo->Caption(),
              QStringLiteral(" Código => %1").arg(codigo, 6, 10, QLatin1Char('0')));

    // Alter, then give up with Esc answered Yes: nothing reaches the database.
    f.tbAlterar->Click();
    EXPECT_EQ(f.EstadoAtual(), tetAlteracao);
    EXPECT_EQ(Habilitados(f), kEditando);
    EXPECT_EQ(Painel(f, 1), QStringLiteral("Alterando"));
    f.EditFuncDes->SetFocus();
    // Selecting everything makes the typed text replace the stored description instead of being
    // added to it.
    f.EditFuncDes->SelectAll();
    TypeText(f.EditFuncDes, QStringLiteral("diretor"));
    RespondeMensagemContendo(dialogs, kDesistir, mrYes);
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(f.EstadoAtual(), tetConsulta);
    EXPECT_EQ(Habilitados(f), kConsultaComRegistro);
    // Two separate checks: the screen shows the former text again, and the stored row was never
    // changed.
    EXPECT_EQ(f.EditFuncDes->Text(), QStringLiteral("GERENTE DE VENDAS"));
    EXPECT_EQ(Descricao(codigo), QStringLiteral("GERENTE DE VENDAS"));

    // Delete: answered No keeps the row, Yes deletes it.
    RespondeMensagemContendo(dialogs, QStringLiteral("Confirma a exclusão"), mrNo);
    f.tbExcluir->Click();
    EXPECT_EQ(Descricao(codigo), QStringLiteral("GERENTE DE VENDAS"));
    RespondeMensagemContendo(dialogs, QStringLiteral("Confirma a exclusão"), mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Descricao(codigo), QStringLiteral("(nenhuma)"));
    EXPECT_EQ(f.EstadoAtual(), tetConsulta);
    // The query held only the deleted row, so the buttons return to those of an empty screen.
    EXPECT_EQ(Habilitados(f), kConsultaVazia);

    // Esc while consulting closes the screen.
    Tecla(Qt::Key_Escape);
    ProcessaLiberacoes();
    EXPECT_TRUE(form.isNull());
}

TEST_F(FormCRUDTest, FecharDuranteInclusaoPerguntaSeSalva)
{
    TFormFuncTeste &f = AbreTela();
    f.tbNovo->Click();
    f.EditFuncDes->SetFocus();
    TypeText(f.EditFuncDes, QStringLiteral("conferente"));
    // Read now, since the screen and its query no longer exist when the database is checked at the
    // end.
    const int codigo = f.QueryFunc->FieldByName(QStringLiteral("funccod")).AsInteger();

    // Cancel: the screen stays in its insert with the typed data.
    RespondeMensagemContendo(dialogs, kSalvar, mrCancel);
    f.close();
    ProcessaLiberacoes();
    // An ASSERT stops the test here if the screen was freed, because the next lines still use the
    // reference f.
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.EstadoAtual(), tetInsercao);
    EXPECT_EQ(f.EditFuncDes->Text(), QStringLiteral("CONFERENTE"));

    // No: the insert is given up and the screen closes; nothing is written.
    RespondeMensagemContendo(dialogs, kSalvar, mrNo);
    f.close();
    ProcessaLiberacoes();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(Descricao(codigo), QStringLiteral("(nenhuma)"));
}

TEST_F(FormCRUDTest, SimAoSalvarAntesDeSairGravaEFechaMasNaoFechaQuandoFalha)
{
    ExecutaSQL(QStringLiteral("insert into func (funccod, funcdes) values (901, 'MOTORISTA')"));
    TFormFuncTeste &f = AbreTela();
    f.Busca(901);
    EXPECT_EQ(Habilitados(f), kConsultaComRegistro);

    // A save that fails (the description is required by the table): the error is shown, the
    // screen stays open in its edit with the typed data.
    f.tbAlterar->Click();
    // Clearing the field directly makes it null, which the table refuses. The error text names the
    // column, and that is what the second queued answer looks for.
    f.QueryFunc->FieldByName(QStringLiteral("funcdes")).Clear();
    // Answers are queued in the order the dialogs appear: first the question about saving, then
    // the error from the failed save.
    RespondeMensagemContendo(dialogs, kSalvar, mrYes);
    RespondeMensagemContendo(dialogs, QStringLiteral("funcdes"), mrOk);
    f.close();
    ProcessaLiberacoes();
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(f.EstadoAtual(), tetAlteracao);
    EXPECT_EQ(Habilitados(f), kEditando);
    EXPECT_EQ(Descricao(901), QStringLiteral("MOTORISTA"));

    // Corrected, Yes saves and closes.
    f.EditFuncDes->SetFocus();
    // The field is still empty from the failed attempt, so typing without selecting first gives
    // exactly the new text.
    TypeText(f.EditFuncDes, QStringLiteral("motorista entregador"));
    RespondeMensagemContendo(dialogs, kSalvar, mrYes);
    f.close();
    ProcessaLiberacoes();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(Descricao(901), QStringLiteral("MOTORISTA ENTREGADOR"));
}

// A save refused by the database keeps the edit; giving it up then brings back the stored row
// and leaves nothing pending.
TEST_F(FormCRUDTest, DesistirDepoisDeGravacaoRecusadaVoltaAoRegistroGravado)
{
    ExecutaSQL(QStringLiteral("insert into func (funccod, funcdes) values (904, 'ESTOQUISTA')"));
    TFormFuncTeste &f = AbreTela();
    f.Busca(904);
    f.tbAlterar->Click();
    f.QueryFunc->FieldByName(QStringLiteral("funcdes")).Clear();
    // Saving with the button asks no question, so the error is the only dialog to answer.
    RespondeMensagemContendo(dialogs, QStringLiteral("funcdes"), mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(f.EstadoAtual(), tetAlteracao);
    RespondeMensagemContendo(dialogs, kDesistir, mrYes);
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(f.EstadoAtual(), tetConsulta);
    // The refused change must leave the cache as well, or the next ApplyUpdates would send it
    // again.
    EXPECT_FALSE(f.QueryFunc->UpdatesPending());
    EXPECT_EQ(f.EditFuncDes->Text(), QStringLiteral("ESTOQUISTA"));
    EXPECT_EQ(Habilitados(f), kConsultaComRegistro);
}

TEST_F(FormCRUDTest, BotoesSeguemOsDireitosDaTela)
{
    ExecutaSQL(QStringLiteral("insert into func (funccod, funcdes) values (902, 'AJUDANTE')"));
    Sessao.Login = QStringLiteral("maria"); // no rights of her own on this screen
    TFormFuncTeste &f = AbreTela();
    EXPECT_FALSE(f.DireitoIncluirTela());
    EXPECT_EQ(Habilitados(f), QStringList({"tbBuscar", "tbSair"}));

    // The first argument governs tbNovo; the other two, equal in both calls here, govern tbAlterar
    // and tbExcluir.
    f.DefinePrivilegios(false, true, true);
    EXPECT_EQ(Habilitados(f), QStringList({"tbBuscar", "tbSair"})); // no record: nothing to alter
    // Finding a record is enough to turn the permitted buttons on; the rights are not set again.
    f.Busca(902);
    EXPECT_EQ(Habilitados(f),
              QStringList({"tbAlterar", "tbExcluir", "tbBuscar", "tbImprimir", "tbSair"}));
    f.tbAlterar->Click();
    EXPECT_EQ(Habilitados(f), kEditando);
    RespondeMensagemContendo(dialogs, kDesistir, mrYes);
    Tecla(Qt::Key_Escape);
    // Returning from the edit must apply the rights anew and not switch on every button of the
    // consulting state.
    EXPECT_FALSE(f.tbNovo->Enabled());

    f.DefinePrivilegios(true, false, false);
    // Printing depends on there being a record, not on these rights, so tbImprimir stays on.
    EXPECT_EQ(Habilitados(f), QStringList({"tbNovo", "tbBuscar", "tbImprimir", "tbSair"}));
}

TEST_F(FormCRUDTest, ImagemDaTela)
{
    ExecutaSQL(QStringLiteral("insert into func (funccod, funcdes) values (903, 'VENDEDOR')"));
    TFormFuncTeste &f = AbreTela();
    // A fixed size gives the picture the same layout on each run.
    f.resize(679, 358);
    f.Busca(903);
    f.tbAlterar->Click();
    f.EditFuncDes->SetFocus();
    DestacaControle(f.EditFuncDes);
    const QString arquivo = SalvaImagem(f, QStringLiteral("FormCRUD.png"));
    // QFileInfo gives size 0 for a file that does not exist, so this also catches a picture that
    // was never written.
    EXPECT_GT(QFileInfo(arquivo).size(), 0);
    // Gives up the edit, so the screen is consulting again when TearDown deletes it.
    RespondeMensagemContendo(dialogs, kDesistir, mrYes);
    Tecla(Qt::Key_Escape);
}

} // namespace

#include "FormCRUDTest.moc"
