/*
 * Exercises the base screen class and the shared list of open screens through a small test screen
 * driven by simulated typing and keys. A test creates its screen, registers it in
 * ListaFormsAbertos when the list matters, shows it when keys or closing matter, and then reads
 * back the controls or the list. That list is global and outlives a test, so TearDown deletes what
 * is left in it and empties it. A closed screen is freed later, so its release is checked with a
 * QPointer after ProcessaLiberacoes has run.
 */
#include "FormsTestSupport.h"

#include "core/forms/FormBase.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/system/Ajuda.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/StatusBar.h"

#include <QVBoxLayout>

namespace {

// A screen of the tests: three edits around a memo, key preview on.
class TFormTeste : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormTeste(const QString &nome)
    {
        setObjectName(nome);
        auto *layout = new QVBoxLayout(Cliente());
        // Returns the pointer type it was given, so each member keeps its concrete class. The
        // controls are created in the order in which the Enter test expects the focus to move.
        auto novo = [&](auto *controle, const char *componente) {
            controle->SetName(QLatin1String(componente));
            layout->addWidget(controle);
            return controle;
        };
        EditNome = novo(new TEdit(Cliente()), "EditNome");
        // The first bar ends the balloon's title and the next one becomes a line break: title
        // "Nome", body "Informe o nome\r\ncompleto".
        EditNome->SetHint(QStringLiteral("Nome|Informe o nome|completo"));
        EditCidade = novo(new TEdit(Cliente()), "EditCidade");
        // Without a bar the whole hint is the body and the title falls back to "Informação".
        EditCidade->SetHint(QStringLiteral("Cidade do cliente"));
        MemoObs = novo(new TMemo(Cliente()), "MemoObs");
        EditFim = novo(new TEdit(Cliente()), "EditFim");
        SetKeyPreview(true);
    }

    // While recusaFechar is set, Abort leaves by exception before the base handler runs, so the
    // screen and its open entry both stay.
    void FormClose(QObject *sender, TCloseAction &action) override
    {
        if (recusaFechar)
            Abort();
        TFormBase::FormClose(sender, action);
    }

    TEdit *EditNome;
    TEdit *EditCidade;
    TMemo *MemoObs;
    TEdit *EditFim;
    bool recusaFechar = false;
};

class FormBaseTest : public FormsTest
{
protected:
    void TearDown() override
    {
        // The screens go before the list, which holds the only pointers to them here. An entry
        // whose screen is already freed gives null, and deleting null does nothing.
        for (TipoForm &e : ListaFormsAbertos)
            delete e.form.data();
        LiberaListaForms(ListaFormsAbertos);
        // The F1 test installs a lambda that refers to a local list, so it must not outlive that
        // test.
        DefineAbridorAjuda(nullptr);
        FormsTest::TearDown();
    }
};

// Counts only entries marked open. Entradas also counts closed ones, because closing a screen
// keeps its entry.
int Abertos()
{
    int n = 0;
    for (const TipoForm &e : ListaFormsAbertos)
        n += e.aberto ? 1 : 0;
    return n;
}

int Entradas()
{
    return int(ListaFormsAbertos.size());
}

TEST_F(FormBaseTest, DigitacaoEmMaiusculasEEnterComoTab)
{
    TFormTeste *form = CreateForm<TFormTeste>(QStringLiteral("FormTeste"));
    MostraAtivo(*form);
    form->EditNome->SetFocus();
    // Typing changes three things at once: letters go to upper case, accents are dropped and the
    // apostrophe disappears.
    TypeText(form->EditNome, QStringLiteral("ação d'água"));
    EXPECT_EQ(form->EditNome->Text(), QStringLiteral("ACAO DAGUA"));
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(form->ActiveControl(), form->EditCidade);
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(form->ActiveControl(), form->MemoObs);
    TypeText(form->MemoObs, QStringLiteral("a"));
    // In a memo Enter breaks the line instead of moving on, hence two lines and an unchanged
    // focus.
    Tecla(Qt::Key_Return, QStringLiteral("\r"));
    TypeText(form->MemoObs, QStringLiteral("b"));
    EXPECT_EQ(form->ActiveControl(), form->MemoObs);
    EXPECT_EQ(form->MemoObs->Lines().ToStringList(), QStringList({"A", "B"}));
    delete form;
}

TEST_F(FormBaseTest, EscFechaEF1AbreAjuda54)
{
    QList<int> contextos;
    DefineAbridorAjuda([&](int contexto) { contextos << contexto; });
    QPointer<TFormTeste> form = CreateForm<TFormTeste>(QStringLiteral("FormTeste"));
    RegistraFormAberto(ListaFormsAbertos, form);
    MostraAtivo(*form);
    form->EditNome->SetFocus();
    Tecla(Qt::Key_F1);
    EXPECT_EQ(contextos, QList<int>{54});
    Tecla(Qt::Key_Escape);
    ProcessaLiberacoes();
    EXPECT_TRUE(form.isNull()); // closed and freed
    EXPECT_EQ(Abertos(), 0);
    EXPECT_EQ(Entradas(), 1);
}

TEST_F(FormBaseTest, BarraDeStatusEBaloes)
{
    TFormTeste *form = CreateForm<TFormTeste>(QStringLiteral("FormTeste"));
    TStatusPanels &paineis = form->StatusBar1->Panels();
    ASSERT_EQ(paineis.Count(), 3);
    EXPECT_EQ(paineis[0].Width(), 300);
    EXPECT_EQ(paineis[1].Width(), 100);
    EXPECT_EQ(paineis[2].Width(), 50);
    EXPECT_EQ(form->EditNome->property("balaoTitulo").toString(), QStringLiteral("Nome"));
    EXPECT_EQ(form->EditNome->property("balaoCorpo").toString(),
              QStringLiteral("Informe o nome\r\ncompleto"));
    EXPECT_EQ(form->EditCidade->property("balaoTitulo").toString(), QStringLiteral("Informação"));
    EXPECT_EQ(form->EditCidade->property("balaoCorpo").toString(),
              QStringLiteral("Cidade do cliente"));
    delete form;
}

TEST_F(FormBaseTest, MostraExcecaoComoAdvertencia)
{
    TFormTeste *form = CreateForm<TFormTeste>(QStringLiteral("FormTeste"));
    form->InstalaMostraExcecao();
    // The answer is queued first because the dialog is modal. PendingAnswers at zero later proves
    // that it was really shown.
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_EQ(mens.Caption(), QStringLiteral("Mensagem de Advertência"));
        EXPECT_EQ(mens.DialogText(), QStringLiteral("MARIA\r\nValor inválido"));
        return mrOk;
    });
    // HandleException receives only the form, so it must be called inside the catch block, where
    // the exception is still the current one.
    try {
        throw Exception(QStringLiteral("Valor inválido"));
    } catch (...) {
        Application().HandleException(form);
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    delete form;
}

// Opening, closing and reopening a screen keeps one entry; closing the main window closes the
// open screens newest first, and a screen that refuses stays open.
TEST_F(FormBaseTest, ListaDeFormsAbertosFechaOMaisNovoPrimeiro)
{
    QPointer<TFormTeste> a = CreateForm<TFormTeste>(QStringLiteral("FormA"));
    RegistraFormAberto(ListaFormsAbertos, a);
    a->Show();
    a->Close();
    ProcessaLiberacoes();
    EXPECT_TRUE(a.isNull());
    // A new object with the name of the closed one takes over its entry. FormB below, of the same
    // class but another name, gets a second entry, so the name decides.
    a = CreateForm<TFormTeste>(QStringLiteral("FormA"));
    RegistraFormAberto(ListaFormsAbertos, a);
    a->Show();
    EXPECT_EQ(Entradas(), 1);
    EXPECT_EQ(Abertos(), 1);
    EXPECT_EQ(LocalizaFormAberto(ListaFormsAbertos, a)->form, a.data());

    QPointer<TFormTeste> b = CreateForm<TFormTeste>(QStringLiteral("FormB"));
    RegistraFormAberto(ListaFormsAbertos, b);
    b->Show();
    b->recusaFechar = true;

    // Each call tries to close one screen and returns true only when none was open: false for the
    // refusal, false for b, false for a, then true.
    EXPECT_FALSE(FechaPrimeiroFormAberto(ListaFormsAbertos));
    ProcessaLiberacoes();
    EXPECT_FALSE(b.isNull()); // refused: stays open, and so does the main window
    EXPECT_EQ(Abertos(), 2);

    b->recusaFechar = false;
    EXPECT_FALSE(FechaPrimeiroFormAberto(ListaFormsAbertos));
    ProcessaLiberacoes();
    EXPECT_TRUE(b.isNull());
    EXPECT_FALSE(a.isNull());
    EXPECT_FALSE(FechaPrimeiroFormAberto(ListaFormsAbertos));
    ProcessaLiberacoes();
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(FechaPrimeiroFormAberto(ListaFormsAbertos));
    EXPECT_EQ(Entradas(), 2);

    TFormTeste avulso(QStringLiteral("FormAvulso"));
    // A screen that was never registered has no entry to mark as closed, so the result is null.
    EXPECT_EQ(RegistraFormFechado(ListaFormsAbertos, &avulso), nullptr);
    LiberaListaForms(ListaFormsAbertos);
    EXPECT_TRUE(ListaFormsAbertos.empty());
}

// A screen that is gone without closing is passed over instead of being used.
TEST_F(FormBaseTest, EntradaDeFormDestruidoEIgnorada)
{
    auto *a = CreateForm<TFormTeste>(QStringLiteral("FormA"));
    RegistraFormAberto(ListaFormsAbertos, a);
    // The entry is fetched while the screen still exists; the list does not change afterwards, so
    // the pointer stays valid past the delete.
    TipoForm *entrada = LocalizaFormAberto(ListaFormsAbertos, a);
    delete a;
    entrada->aberto = true; // as if it had vanished without its close
    EXPECT_TRUE(FechaPrimeiroFormAberto(ListaFormsAbertos));
}

} // namespace

#include "FormBaseTest.moc"
