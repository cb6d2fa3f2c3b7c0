/*
 * Exercises the routines that data-entry screens share (opening, toolbar, keys, closing, deleting,
 * copying, filling edits) through a small screen whose query reads and writes a real table,
 * tstrot. A post or delete on the query goes to its update cache and from there, in the screen's
 * own handlers, to the database, where Descricao reads the result back independently of the
 * screen. Dialogs are answered from a queue, so each answer has to be queued before the call that
 * opens the dialog, in the order the dialogs appear. Rights, the Ctrl flag, the list of open
 * screens and the help opener are program-wide and are reset around each test.
 */
#include "FormsTestSupport.h"

#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/forms/FormBase.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/EstadoLookup.h"
#include "core/system/Ajuda.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "testsupport/TestDatabase.h"

#include <QVBoxLayout>

namespace {

// An older-style screen of the tests on tstrot (cod, des, grupo): its own toolbar wired to the
// routines, three pages, two plain edits, a cached query written at each post and delete.
class TFormRotinasTeste : public TFormBase
{
    Q_OBJECT
public:
    // Builds the controls first and wires the dataset afterwards, because the state handler works
    // on the toolbar and status bar. The name can be changed so that two screens can be open as
    // different forms.
    explicit TFormRotinasTeste(const QString &nome = QStringLiteral("FormRotinasTeste"))
    {
        setObjectName(nome);
        SetCaption(QStringLiteral("Grupos"));
        ToolBar1 = new TToolBar(this);
        // The button names matter: Botao looks a button up by name and the tests compare lists of
        // them, in this order.
        for (const char *nome : {"tbNovo", "tbAlterar", "tbGravar", "tbExcluir", "tbImprimir",
                                 "tbBuscar", "tbListagem", "tbSair"})
            ToolBar1->AddButton(QLatin1String(nome), QLatin1String(nome));
        AdicionaBarraTopo(ToolBar1);
        auto *layout = new QVBoxLayout(Cliente());
        Paginas = new TPageControl(Cliente());
        for (const char *pagina : {"Um", "Dois", "Tres"})
            Paginas->AddPage(QLatin1String(pagina));
        layout->addWidget(Paginas);
        EditA = new TEdit(Cliente());
        EditA->SetName(QStringLiteral("EditA"));
        layout->addWidget(EditA);
        EditB = new TEdit(Cliente());
        EditB->SetName(QStringLiteral("EditB"));
        layout->addWidget(EditB);

        Query = new TQuery(&dbvux(), this);
        // The key is the parameter, so a screen shows one record at most; a code that does not
        // exist, such as 0, gives an empty but open query.
        Query->SQL().SetText(QStringLiteral("select cod, des, grupo from tstrot where cod = :0"));
        // Posts and deletes stay in the cache until a handler below applies them.
        Query->SetCachedUpdates(true);
        Us = new TUpdateSQL(this);
        // Fixed here because MontaSQLGravacao runs at a post and not at a delete. OLD_cod is the
        // key as it was read, so the right row goes even if cod was edited.
        Us->DeleteSQL().SetText(QStringLiteral("delete from tstrot where cod = :OLD_cod"));
        Query->SetUpdateObject(Us);
        Ds = new TDataSource(this);
        Ds->SetDataSet(Query);
        // The statements have to be ready before the post ends, since AfterPost applies the cached
        // row with them.
        Query->BeforePost = [this](TDataSet &) {
            MontaSQLGravacao(Ds, QStringLiteral("tstrot"), QStringLiteral("cod"));
        };
        Query->AfterPost = [this](TDataSet &) { AplicaAtualizacoesPendentes(*Ds, true); };
        Query->AfterDelete = [this](TDataSet &) { AplicaAtualizacoesTransacao(*Ds); };
        // Each change of state refreshes the buttons, which is why the tests can call Edit or
        // Cancel and look at the toolbar straight away.
        Ds->OnStateChange = [this](QObject *) { AtualizaBotoesToolbar(Ds, this); };
        Botao("tbGravar")->OnClick = [this](QObject *) { Query->Post(); };
    }
    // The query and the toolbar are destroyed after this body, by the base classes; a state change
    // raised then would reach a half-destroyed screen.
    ~TFormRotinasTeste() override { Ds->OnStateChange = nullptr; }

    TToolButton *Botao(const char *nome) const
    {
        return Component<TToolButton>(QLatin1String(nome));
    }
    // In toolbar order, so the expected lists have to be written in that order too.
    QStringList Habilitados() const
    {
        QStringList nomes;
        for (int i = 0; i < ToolBar1->ButtonCount(); ++i)
            if (ToolBar1->Buttons(i)->Enabled())
                nomes << ToolBar1->Buttons(i)->Name();
        return nomes;
    }
    // Closes first, so the new code takes effect. Any TField reference taken earlier is no longer
    // valid afterwards.
    void Abre(int codigo)
    {
        Query->Close();
        Query->Params()[0].SetValue(Variant(codigo));
        Query->Open();
    }

    // All owned by the form or its client area and freed with it.
    TToolBar *ToolBar1;
    TPageControl *Paginas;
    TEdit *EditA;
    TEdit *EditB;
    TQuery *Query;
    TUpdateSQL *Us;
    TDataSource *Ds;
};

class RotinasCadastroTest : public FormsTest
{
protected:
    // Once for the whole suite: connects, gives the transaction control its database, and creates
    // the table if an earlier run has not left it there.
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        ExecutaSQL(QStringLiteral("create table if not exists tstrot (cod integer primary key, "
                                  "des varchar(40), grupo integer)"));
    }

    void SetUp() override
    {
        FormsTest::SetUp();
        ExecutaSQL(QStringLiteral("delete from tstrot"));
        ExecutaSQL(QStringLiteral("insert into tstrot values (1, 'MESA', 7), (2, 'CADEIRA', 8), "
                                  "(3, 'SOFA', 9)"));
        // Granted before any screen exists, because a screen keeps the rights it read; a test that
        // wants others sets them before NovaTela.
        DireitoIncluir = DireitoAlterar = DireitoExcluir = true;
        TeclaCtrlPressionada = false;
    }

    void TearDown() override
    {
        // The registered screens are also in `forms`. Both lists hold guarded pointers, so a
        // screen deleted here, or closed by the test, is null in the second loop and is not
        // deleted twice.
        for (TipoForm &e : ListaFormsAbertos)
            delete e.form.data();
        LiberaListaForms(ListaFormsAbertos);
        for (auto &f : forms)
            delete f.data();
        // The opener set by a test captures that test's local variables, so it cannot outlive it.
        DefineAbridorAjuda(nullptr);
        DireitoIncluir = DireitoAlterar = DireitoExcluir = false;
        TeclaCtrlPressionada = false;
        FormsTest::TearDown();
    }

    // The reference is good until the screen is closed; TearDown deletes the ones still open.
    TFormRotinasTeste &NovaTela(const QString &nome = QStringLiteral("FormRotinasTeste"))
    {
        forms << CreateForm<TFormRotinasTeste>(nome);
        return *forms.last();
    }

    // Read from the database, not from the screen's query, so a change left in the cache does not
    // show. A missing row and a null des both give "(nenhuma)".
    static QString Descricao(int codigo)
    {
        return VarToStr(RetornaValorSQL(
            QStringLiteral("select coalesce((select des from tstrot where cod = :0), "
                           "'(nenhuma)')"),
            codigo));
    }

    // Guarded pointers, since a test may close a screen and have it deleted before TearDown.
    QList<QPointer<TFormRotinasTeste>> forms;
};

// Answers the next message dialog with `resultado`, checking its text (after the login line).

TEST_F(RotinasCadastroTest, IniciaFormularioAbreVazioEDecoraOTituloUmaVez)
{
    // The two names differ so that the caption shows which one is used: parfan, not pardes.
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parfan) values (5001, "
                              "'SOL DISTRIBUIDORA LTDA', 'DISTRIBUIDORA SOL')"));
    DefineEmpresaSessao(5001);
    TFormRotinasTeste &f = NovaTela();
    // A record, a status text and an unfinished lookup are put in place on purpose, so the checks
    // below prove that IniciaFormulario clears them.
    f.Abre(1);
    f.StatusBar1->Panels()[0].SetText(QStringLiteral("aviso"));
    LookupConcluido = false;

    // Called twice: the user and company must be added to the caption a single time.
    IniciaFormulario(&f, f.Ds);
    IniciaFormulario(&f, f.Ds);
    EXPECT_EQ(f.Caption(), QStringLiteral("Grupos - [MARIA] - [DISTRIBUIDORA SOL]"));
    EXPECT_TRUE(f.Query->Active());
    EXPECT_TRUE(f.Query->IsEmpty());
    EXPECT_EQ(f.StatusBar1->Panels()[0].Text(), QString());
    EXPECT_TRUE(LookupConcluido);
    // With no record there is nothing to alter, delete or print, even with all rights granted.
    EXPECT_EQ(f.Habilitados(), QStringList({"tbNovo", "tbBuscar", "tbListagem", "tbSair"}));
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("Consultando"));
    // SetUp empties tstrot but not par, so this row has to be removed here.
    ExecutaSQL(QStringLiteral("delete from par where parcod = 5001"));
}

// Each screen keeps the rights it read: a screen opened later (which sets the program-wide
// triple for itself) does not change the toolbar of one opened before.
TEST_F(RotinasCadastroTest, ToolbarSegueEstadoRegistroEDireitosDaPropriaTela)
{
    DireitoIncluir = true;
    DireitoAlterar = false;
    DireitoExcluir = true;
    TFormRotinasTeste &a = NovaTela();
    a.Abre(1);
    EXPECT_EQ(a.Habilitados(), QStringList({"tbNovo", "tbExcluir", "tbImprimir", "tbBuscar",
                                            "tbListagem", "tbSair"}));

    // The program-wide rights are now all false, and they stay so while `a` is used again below.
    DireitoIncluir = DireitoAlterar = DireitoExcluir = false;
    TFormRotinasTeste &b = NovaTela(QStringLiteral("FormOutraTela"));
    b.Abre(1);
    EXPECT_EQ(b.Habilitados(), QStringList({"tbImprimir", "tbBuscar", "tbListagem", "tbSair"}));

    a.Query->Edit();
    EXPECT_EQ(a.Habilitados(), QStringList({"tbGravar"}));
    EXPECT_EQ(a.StatusBar1->Panels()[1].Text(), QStringLiteral("Alterando"));
    a.Query->Cancel();
    // Leaving the edit recomputes the buttons: tbNovo and tbExcluir come back, so `a` used its own
    // rights and not the current program-wide ones.
    EXPECT_EQ(a.Habilitados(), QStringList({"tbNovo", "tbExcluir", "tbImprimir", "tbBuscar",
                                            "tbListagem", "tbSair"}));

    // The rights passed in, a record meaning a first field that is not NULL.
    struct Caso
    {
        bool inserindo, incluir, excluir, alterar;
        QStringList esperado;
        QString painel;
    };
    // The rights passed differ from those `b` read, which were all false; tbNovo, tbAlterar and
    // tbExcluir can therefore come from the arguments alone.
    const std::vector<Caso> casos = {
        {false,
         true,
         true,
         true,
         {"tbNovo", "tbAlterar", "tbExcluir", "tbImprimir", "tbBuscar", "tbListagem", "tbSair"},
         "Consultando"},
        {false,
         false,
         true,
         false,
         {"tbExcluir", "tbImprimir", "tbBuscar", "tbListagem", "tbSair"},
         "Consultando"},
        {true, true, true, true, {"tbGravar", "tbListagem"}, "Incluindo"},
    };
    for (const Caso &caso : casos) {
        if (caso.inserindo)
            b.Query->Insert();
        // Everything off except tbListagem, so each other button found enabled was turned on by
        // the call. In the insert case tbListagem stays on, unlike during the edit above, where
        // AtualizaBotoesToolbar left tbGravar alone.
        for (int i = 0; i < b.ToolBar1->ButtonCount(); ++i)
            b.ToolBar1->Buttons(i)->SetEnabled(b.ToolBar1->Buttons(i)->Name() == "tbListagem");
        AtualizaBotoesToolbarPermissoes(b.Ds, &b, caso.incluir, caso.excluir, caso.alterar);
        EXPECT_EQ(b.Habilitados(), caso.esperado);
        EXPECT_EQ(b.StatusBar1->Panels()[1].Text(), caso.painel);
        // Ends the insert of the last case; the other cases have nothing to cancel.
        b.Query->Cancel();
    }
}

TEST_F(RotinasCadastroTest, TeclasDoFormulario)
{
    TFormRotinasTeste &f = NovaTela();
    // Tells at the end whether the screen was really deleted, when `f` can no longer be used.
    QPointer<TFormRotinasTeste> guarda(&f);
    QList<int> contextos;
    DefineAbridorAjuda([&](int contexto) { contextos << contexto; });

    // Pages: only with Ctrl held, wrapping at both ends.
    f.Paginas->SetActivePageIndex(2);
    // Ctrl has not been pressed, so the arrow does nothing.
    TrataTeclasFormulario(f.Ds, VK_RIGHT, 12, f.Paginas, &f);
    EXPECT_EQ(f.Paginas->ActivePageIndex(), 2);
    // Ctrl arrives as a key of its own and is remembered in a program-wide flag until
    // SoltaTeclaCtrl: Right then goes from page 2 to 0, and Left from 0 back to 2.
    TrataTeclasFormulario(f.Ds, VK_CONTROL, 12, f.Paginas, &f);
    EXPECT_TRUE(TeclaCtrlPressionada);
    TrataTeclasFormulario(f.Ds, VK_RIGHT, 12, f.Paginas, &f);
    EXPECT_EQ(f.Paginas->ActivePageIndex(), 0);
    TrataTeclasFormulario(f.Ds, VK_LEFT, 12, f.Paginas, &f);
    EXPECT_EQ(f.Paginas->ActivePageIndex(), 2);
    SoltaTeclaCtrl(VK_CONTROL);
    TrataTeclasFormulario(f.Ds, VK_LEFT, 12, f.Paginas, &f);
    EXPECT_EQ(f.Paginas->ActivePageIndex(), 2);

    // The help context passed in, 12, reaches the opener as it is.
    TrataTeclasFormulario(f.Ds, VK_F1, 12, f.Paginas, &f);
    EXPECT_EQ(contextos, QList<int>({12}));

    // Esc while editing asks: No keeps the edit; Yes cancels and refreshes after an edit.
    f.Abre(1);
    int rolagens = 0;
    // Set after Abre, so opening is not counted; the single scroll seen later comes from the
    // refresh after the cancelled edit.
    f.Query->AfterScroll = [&](TDataSet &) { ++rolagens; };
    f.Query->Edit();
    f.Query->FieldByName(QStringLiteral("des")).SetAsString(QStringLiteral("BANCO"));
    RespondeMensagem(dialogs, QStringLiteral("Deseja realmente desistir da operação?"), mrNo);
    TrataTeclasFormulario(f.Ds, VK_ESCAPE, 12, f.Paginas, &f);
    EXPECT_EQ(f.Query->State(), dsEdit);
    RespondeMensagem(dialogs, QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    TrataTeclasFormulario(f.Ds, VK_ESCAPE, 12, f.Paginas, &f);
    EXPECT_EQ(f.Query->State(), dsBrowse);
    EXPECT_EQ(f.Query->FieldByName(QStringLiteral("des")).AsString(), QStringLiteral("MESA"));
    EXPECT_EQ(rolagens, 1);

    // Esc while consulting closes the screen.
    MostraAtivo(f);
    TrataTeclasFormulario(f.Ds, VK_ESCAPE, 12, f.Paginas, &f);
    // The screen is gone by the time this returns, so nothing may use `f` from here on.
    ProcessaLiberacoes();
    EXPECT_TRUE(guarda.isNull());
}

TEST_F(RotinasCadastroTest, FechaFormularioDataSetPerguntaSeSalvaAntesDeSair)
{
    const QString salvar = QStringLiteral("Deseja salvar alterações antes de sair?");
    TFormRotinasTeste &f = NovaTela();
    RegistraFormAberto(ListaFormsAbertos, &f);
    f.Abre(1);
    // Good as long as the query stays open, which covers the first three cases; the last one
    // reopens it.
    TField &des = f.Query->FieldByName(QStringLiteral("des"));

    // Cancelar: nothing happens, the screen stays registered and in its edit.
    f.Query->Edit();
    des.SetAsString(QStringLiteral("MESA REDONDA"));
    RespondeMensagem(dialogs, salvar, mrCancel);
    // EAbort is how the caller learns that the closing was given up.
    EXPECT_THROW(FechaFormularioDataSet(&f, f.Query), EAbort);
    EXPECT_EQ(f.Query->State(), dsEdit);
    EXPECT_TRUE(LocalizaFormAberto(ListaFormsAbertos, &f)->aberto);

    // Sim with a save that fails: the failure is shown and the screen stays in its edit.
    f.Botao("tbGravar")->OnClick = [](QObject *) {
        throw Exception(QStringLiteral("Gravação recusada."));
    };
    // The exception thrown by the button's handler ends up here and becomes a second dialog, hence
    // the two answers queued below: the question, then the failure.
    Application().OnException = [](QObject *, const Exception &e) {
        MostraMensagem(e.Message(), 4);
    };
    RespondeMensagem(dialogs, salvar, mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Gravação recusada."), mrOk);
    EXPECT_THROW(FechaFormularioDataSet(&f, f.Query), EAbort);
    EXPECT_EQ(f.Query->State(), dsEdit);

    // Sim saving: written, dataset closed, screen unregistered.
    f.Botao("tbGravar")->OnClick = [&f](QObject *) { f.Query->Post(); };
    RespondeMensagem(dialogs, salvar, mrYes);
    // The save goes the whole way: the button's handler posts, AfterPost applies the cache, and
    // the row is in the database before the query closes.
    FechaFormularioDataSet(&f, f.Query);
    EXPECT_EQ(Descricao(1), QStringLiteral("MESA REDONDA"));
    EXPECT_FALSE(f.Query->Active());
    // The entry remains in the list, marked as no longer open.
    EXPECT_FALSE(LocalizaFormAberto(ListaFormsAbertos, &f)->aberto);

    // Não: the edit is given up.
    RegistraFormAberto(ListaFormsAbertos, &f);
    f.Abre(1);
    f.Query->Edit();
    // Reopened: the fields are new ones.
    f.Query->FieldByName(QStringLiteral("des")).SetAsString(QStringLiteral("PERDIDA"));
    RespondeMensagem(dialogs, salvar, mrNo);
    FechaFormularioDataSet(&f, f.Query);
    // Still the text saved by the case before; "PERDIDA" never reached the table.
    EXPECT_EQ(Descricao(1), QStringLiteral("MESA REDONDA"));
    EXPECT_FALSE(f.Query->Active());
}

TEST_F(RotinasCadastroTest, ExclusoesComConfirmacao)
{
    TFormRotinasTeste &f = NovaTela();
    f.Abre(1);
    // Built from the two arguments, the article and noun as given and the record's name in quotes
    // on a line of its own.
    const QString pergunta = QStringLiteral("tem certeza que deseja excluir o grupo\r\n\"MESA\"?");

    RespondeMensagem(dialogs, pergunta, mrNo);
    ConfirmaExcluiRegistro(f.Ds, QStringLiteral("MESA"), QStringLiteral("o grupo"));
    EXPECT_EQ(Descricao(1), QStringLiteral("MESA"));
    RespondeMensagem(dialogs, pergunta, mrYes);
    // After Yes, AfterDelete applies the cached delete, so the row is gone from the table as well
    // as from the query.
    ConfirmaExcluiRegistro(f.Ds, QStringLiteral("MESA"), QStringLiteral("o grupo"));
    EXPECT_EQ(Descricao(1), QStringLiteral("(nenhuma)"));
    EXPECT_TRUE(f.Query->IsEmpty());

    // A refused delete is shown as a warning; the row stays.
    f.Abre(2);
    // Stands for a rule that forbids the delete: the question is answered Yes first, then the
    // exception's text comes up as a second dialog and the result is false.
    f.Query->BeforeDelete = [](TDataSet &) {
        throw Exception(QStringLiteral("Exclusão Rejeitada. Grupo usado em produtos!"));
    };
    RespondeMensagem(dialogs, QStringLiteral("excluir o grupo\r\n\"CADEIRA\"?"), mrYes);
    RespondeMensagem(dialogs, QStringLiteral("Exclusão Rejeitada. Grupo usado em produtos!"), mrOk);
    EXPECT_FALSE(ExcluiComConfirmacao(f.Ds, QStringLiteral("CADEIRA"), QStringLiteral("o grupo")));
    EXPECT_FALSE(f.Query->IsEmpty());
    EXPECT_EQ(Descricao(2), QStringLiteral("CADEIRA"));

    // With the rule lifted the same record can be deleted, so the refusal left the query usable.
    f.Query->BeforeDelete = nullptr;
    RespondeMensagem(dialogs, QStringLiteral("excluir o grupo\r\n\"CADEIRA\"?"), mrYes);
    EXPECT_TRUE(ExcluiComConfirmacao(f.Ds, QStringLiteral("CADEIRA"), QStringLiteral("o grupo")));
    EXPECT_EQ(Descricao(2), QStringLiteral("(nenhuma)"));
}

// The statement runs in a transaction; a failure rolls back and says so instead of passing in
// silence.
TEST_F(RotinasCadastroTest, ConfirmaExcluiSQLExecutaOuAvisaDaFalha)
{
    TFormRotinasTeste &f = NovaTela();
    f.Abre(3);
    const QString pergunta = QStringLiteral("Tem certeza que deseja excluir?");

    // Protects row 3 alone, while the statement under test deletes rows 2 and 3. Row 2 still being
    // there afterwards shows that the whole statement was undone.
    ExecutaSQL(QStringLiteral("create or replace function tstrot_recusa() returns trigger "
                              "language plpgsql as $$ begin if old.cod = 3 then raise exception "
                              "'registro protegido'; end if; return old; end $$"));
    // A run that was interrupted may have left the trigger behind, and creating it again would
    // fail.
    ExecutaSQL(QStringLiteral("drop trigger if exists tstrot_recusa on tstrot"));
    ExecutaSQL(QStringLiteral("create trigger tstrot_recusa before delete on tstrot for each row "
                              "execute function tstrot_recusa()"));
    RespondeMensagem(dialogs, pergunta, mrYes);
    // The database's own message has to appear in the dialog, among whatever else it says.
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("registro protegido")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    EXPECT_FALSE(ConfirmaExcluiSQL(f.Ds, QStringLiteral("delete from tstrot where cod >= :0"), 2));
    // A transaction left open would swallow the work of the tests that follow.
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Descricao(2), QStringLiteral("CADEIRA"));
    // Dropped before the second attempt, and also because SetUp's "delete from tstrot" would fail
    // on row 3.
    ExecutaSQL(QStringLiteral("drop trigger tstrot_recusa on tstrot"));

    RespondeMensagem(dialogs, pergunta, mrYes);
    EXPECT_TRUE(ConfirmaExcluiSQL(f.Ds, QStringLiteral("delete from tstrot where cod >= :0"), 2));
    EXPECT_EQ(Descricao(2), QStringLiteral("(nenhuma)"));
    EXPECT_EQ(Descricao(3), QStringLiteral("(nenhuma)"));
    // The query was on row 3; it is open and empty now, so it was read again after the statement.
    EXPECT_TRUE(f.Query->Active());
    EXPECT_TRUE(f.Query->IsEmpty());

    // No rows: no question.
    EXPECT_FALSE(ConfirmaExcluiSQL(f.Ds, QStringLiteral("delete from tstrot")));
    EXPECT_EQ(Descricao(1), QStringLiteral("MESA"));
}

// The rule of the copy is the calling screen's, whatever other screen is open.
TEST_F(RotinasCadastroTest, CopiaRegistroPelaRegraDaTelaQueCopia)
{
    // Open and registered merely to be there: the copy made by `f` must not follow this screen's
    // name.
    TFormRotinasTeste &produto = NovaTela(QStringLiteral("FormPro"));
    RegistraFormAberto(ListaFormsAbertos, &produto);
    TFormRotinasTeste &f = NovaTela();
    f.Abre(0);
    // The new record clears the edits, as a screen would, so their texts survive the copy only if
    // the routine keeps them and puts them back.
    f.Query->OnNewRecord = [&f](TDataSet &) {
        f.EditA->Clear();
        f.EditB->Clear();
    };
    f.EditA->SetText(QStringLiteral("7"));
    f.EditB->SetText(QStringLiteral("GRUPO SETE"));
    const QString sql = QStringLiteral("select * from tstrot where cod = :0");

    // Copies row 1 into an insert. By the default rule the key is kept, des gets " - COPIA", and
    // CodigoLookupAtual becomes 7, the value grupo holds, and not the key 1.
    CopiaRegistro(f.Ds, {f.EditA, f.EditB}, sql, 1);
    EXPECT_EQ(f.Query->State(), dsInsert);
    EXPECT_EQ(f.Query->FieldByName(QStringLiteral("cod")).AsInteger(), 1);
    EXPECT_EQ(f.Query->FieldByName(QStringLiteral("des")).AsString(),
              QStringLiteral("MESA - COPIA"));
    EXPECT_EQ(f.Query->FieldByName(QStringLiteral("grupo")).AsInteger(), 7);
    EXPECT_EQ(CodigoLookupAtual, QStringLiteral("7"));
    EXPECT_EQ(f.EditA->Text(), QStringLiteral("7"));
    EXPECT_EQ(f.EditB->Text(), QStringLiteral("GRUPO SETE"));
    // The texts of the edits, in the order the controls were passed.
    EXPECT_EQ(DescricoesMemorizadas, QStringList({"7", "GRUPO SETE"}));
    f.Query->Cancel();

    // The product composition screen keeps the first field as the code and zeroes the key.
    TFormRotinasTeste &composicao = NovaTela(QStringLiteral("FormCompPro"));
    composicao.Abre(0);
    TRegraCopia regraComposicao;
    // Field 0 is cod: the code remembered is "2", the one of the row copied, although ZeraChave
    // leaves 0 in the new record. Without MarcaCopia des stays plain "CADEIRA".
    regraComposicao.CampoCodigo = 0;
    regraComposicao.ZeraChave = true;
    regraComposicao.MarcaCopia = false;
    CopiaRegistro(composicao.Ds, {composicao.EditA}, sql, 2, regraComposicao);
    EXPECT_EQ(CodigoLookupAtual, QStringLiteral("2"));
    EXPECT_EQ(composicao.Query->FieldByName(QStringLiteral("cod")).AsInteger(), 0);
    EXPECT_EQ(composicao.Query->FieldByName(QStringLiteral("des")).AsString(),
              QStringLiteral("CADEIRA"));
    composicao.Query->Cancel();
}

TEST_F(RotinasCadastroTest, ExcluiTodosRegistros)
{
    TFormRotinasTeste &f = NovaTela();
    // Turned into a range so that code 0 brings all three rows.
    f.Query->SQL().SetText(QStringLiteral("select cod, des, grupo from tstrot where cod > :0"));
    f.Abre(0);
    ASSERT_EQ(f.Query->RecordCount(), 3);
    // Taken out so the deletes gather in the cache; they are written together by the ApplyUpdates
    // below.
    f.Query->AfterDelete = nullptr;
    ExcluiTodosRegistros(f.Ds);
    EXPECT_TRUE(f.Query->IsEmpty());
    // Controls left disabled would stop the screen from following the dataset.
    EXPECT_FALSE(f.Query->ControlsDisabled());
    f.Query->ApplyUpdates();
    // Empties the cache once the deletes are written, so they are not applied again.
    f.Query->CommitUpdates();
    EXPECT_EQ(Descricao(2), QStringLiteral("(nenhuma)"));
}

TEST_F(RotinasCadastroTest, PreencheControlesDeUmaLinha)
{
    TFormRotinasTeste &f = NovaTela();
    const QList<QWidget *> edits = {f.EditA, f.EditB};
    // An empty parameter clears the controls and runs nothing (the statement would fail).
    const QList<Variant> vazios = {Variant(0), Variant(QString()), Variant::Null(),
                                   Variant(DataNula()), VarArrayOf({1, Variant(QString())})};
    for (const Variant &vazio : vazios) {
        f.EditA->SetText(QStringLiteral("x"));
        f.EditB->SetText(QStringLiteral("y"));
        // The table does not exist, so the call would throw if the statement were run.
        PreencheControlesSQL(QStringLiteral("select * from tabela_inexistente"), vazio, edits);
        EXPECT_EQ(f.EditA->Text(), QString());
        EXPECT_EQ(f.EditB->Text(), QString());
    }

    // Columns go to controls by position: des to EditA, grupo to EditB.
    CarregaControlesSQL(QStringLiteral("select des, grupo from tstrot where cod = :0"), 2, edits);
    EXPECT_EQ(f.EditA->Text(), QStringLiteral("CADEIRA"));
    EXPECT_EQ(f.EditB->Text(), QStringLiteral("8"));
    // One column for two controls: EditB is left with the 8 of the call before.
    PreencheControlesSQL(QStringLiteral("select des from tstrot where cod = :0"), 3, edits);
    EXPECT_EQ(f.EditA->Text(), QStringLiteral("SOFA"));
    EXPECT_EQ(f.EditB->Text(), QStringLiteral("8"));
    ExecutaSQL(QStringLiteral("update tstrot set grupo = null where cod = 3"));
    // A null column, unlike a missing one, clears its control.
    PreencheControlesSQL(QStringLiteral("select des, grupo from tstrot where cod = :0"), 3, edits);
    EXPECT_EQ(f.EditB->Text(), QString());
}

TEST(NormalizaEspacosCampoTest, TextosSemEspacosSobrando)
{
    // A table in memory, so this test needs neither the database nor the fixture.
    TMemTable t;
    t.AddField(QStringLiteral("des"), ftString, 60);
    t.AddField(QStringLiteral("ususenha"), ftString, 60);
    // Tag 2 on this field, and the name ususenha above, mark the two whose blanks must stay as
    // typed.
    t.AddField(QStringLiteral("codigo"), ftString, 60).SetTag(2);
    t.AddField(QStringLiteral("obs"), ftString, 60);
    t.Open();
    t.Append();
    t.FieldByName(QStringLiteral("des")).SetAsString(QStringLiteral("  rua   das  flores "));
    t.FieldByName(QStringLiteral("ususenha")).SetAsString(QStringLiteral(" a  b "));
    t.FieldByName(QStringLiteral("codigo")).SetAsString(QStringLiteral(" 01  02"));
    for (const char *nome : {"des", "ususenha", "codigo", "obs"})
        NormalizaEspacosCampo(&t.FieldByName(QLatin1String(nome)));
    // Blanks at both ends go and inner runs shrink to one.
    EXPECT_EQ(t.FieldByName(QStringLiteral("des")).AsString(), QStringLiteral("rua das flores"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("ususenha")).AsString(), QStringLiteral(" a  b "));
    EXPECT_EQ(t.FieldByName(QStringLiteral("codigo")).AsString(), QStringLiteral(" 01  02"));
    // A field never filled stays null and does not become an empty text.
    EXPECT_TRUE(t.FieldByName(QStringLiteral("obs")).IsNull());
}

} // namespace

#include "RotinasCadastroTest.moc"
