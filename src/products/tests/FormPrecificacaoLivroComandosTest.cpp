// The price-book pricing screen's keys: the bulk commands over the whole selection, giving
// up, the item pricing dialog (TFormPrecoItemLivro) and the two simulations.
#include "FormPrecificacaoLivroTestSupport.h"
#include "platform/db/TMemTable.h"
#include "platform/ui/DBChart.h"
#include "platform/ui/RadioGroup.h"
#include "products/FormPrecoItemLivro.h"
#include "products/FormPrecoSimulacao.h"
#include "testsupport/TestInput.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Presses the pricing grid's keys on fixture data and compares the rows, marks and tables that
// result. The helpers read the shared dataset QueryPreco, whose current row is also the one the
// keys start from, so a helper that walks it has to put the cursor back. Dialog answers are queued
// before the key that opens the dialog, because the press returns after the dialog has closed. The
// field "atualizado" links a command to the save: "N" is a row still to be written, "S" one with
// nothing pending. The bulk-command and recalculation tests run tables of cases that select the
// rows again for each case, so unsaved values do not carry over.
class FormPrecificacaoLivroComandosTest : public FormPrecificacaoLivroTest
{
protected:
    // Three products times two books. It is the expected record count, the bound of the row walk
    // and the length of the expected mark lists, so a product or book added to the fixture's
    // selection has to change it too.
    static constexpr int Linhas = 6; // rice, beans and salt in books 101 and 102

    // Looks the column up by field name, so the tests do not depend on the order of the grid's
    // columns. The selected column matters because F9 and F11 act on it.
    static void SelecionaColuna(TFormPrecificacaoLivro &f, const char *campo)
    {
        for (int i = 0; i < f.DBGrid2->Columns().Count(); ++i)
            if (f.DBGrid2->Columns()[i]->FieldName() == QLatin1String(campo)) {
                f.DBGrid2->SetSelectedIndex(i);
                return;
            }
        // This records a failure without stopping the test, so the caller goes on with the column
        // that was selected before.
        ADD_FAILURE() << "no column " << campo;
    }

    // One field of every row, in grid order (the cursor comes back where it was).
    static QList<Variant> Coluna(TFormPrecificacaoLivro &f, const char *campo)
    {
        // The walk moves the same cursor that the grid and its keys use. Without the saved record
        // number, a key pressed after reading a column would start from the wrong row.
        const int linha = f.QueryPreco->RecNo();
        QList<Variant> r;
        for (f.QueryPreco->First(); !f.QueryPreco->Eof(); f.QueryPreco->Next())
            r << Campo(f, campo).Value();
        f.QueryPreco->SetRecNo(linha);
        return r;
    }

    static QStringList Textos(TFormPrecificacaoLivro &f, const char *campo)
    {
        QStringList r;
        for (const Variant &v : Coluna(f, campo))
            r << VarToStr(v);
        return r;
    }

    // Product and book together identify a row, so this pair shows whether a command came back to
    // its starting row even if record numbers had shifted.
    static std::pair<int, int> Atual(TFormPrecificacaoLivro &f)
    {
        return {Campo(f, "procod").AsInteger(), Campo(f, "lpcod").AsInteger()};
    }

    // A new selection of book 101, altering.
    TFormPrecificacaoLivro &Altera()
    {
        // Reuses the screen if one is already open, which lets a table of cases run on a single
        // form. Going back to consulting and selecting again drops what the case before changed:
        // the first F11 case turns 50 into 55, and the next one still starts from 50 and expects
        // 45.
        TFormPrecificacaoLivro &f = FormPrecificacaoLivro ? *FormPrecificacaoLivro : Tela();
        f.HabilitaConsulta(true);
        f.FrameFormPrecoFiltros1->EditLPCod->SetText(QString::number(LivroSP));
        f.bbSelClick(f.bbSel);
        f.tbAlterar->Click();
        return f;
    }

    // The item dialog of the current row, answered by `acao` (it closes it itself).
    void Dialogo(std::function<void(TFormPrecoItemLivro &)> acao)
    {
        // The action is copied into the handler because it runs later, when a key opens the
        // dialog. Activating the window first lets SetFocus and typed keys reach its edits. The
        // handler returns mrNone since the action has already closed the dialog by a button or a
        // key.
        dialogs.AnswerForm(QStringLiteral("FormPrecoItemLivro"), [acao](TForm &form) {
            auto &d = dynamic_cast<TFormPrecoItemLivro &>(form);
            QApplication::setActiveWindow(&d);
            acao(d);
            return mrNone;
        });
    }

    // An edit of the dialog as the user leaves it after typing `texto` over its text.
    static void Digita(TEdit *e, const QString &texto)
    {
        // Calls the enter and exit handlers directly, so it also works on a dialog that is never
        // shown and cannot hold focus. The order matters: the text has to be in place before
        // OnExit, where the recalculation starts. Either handler may be unassigned.
        if (e->OnEnter)
            e->OnEnter(e);
        e->SetText(texto);
        if (e->OnExit)
            e->OnExit(e);
    }

    // Reads the number back from the displayed text, so it carries the rounding of that edit.
    // Comparisons built on it need a tolerance that fits the decimals shown.
    static double N(const TEdit *e) { return ExtraiValor(e->Text()); }
};

// Every command on a selection with a price row for every product and book (current price
// 50, future price 20, commission 3): what each leaves in each row, which rows it marks, and
// the current row back where it was.
TEST_F(FormPrecificacaoLivroComandosTest, ComandosSobreTodaASelecao)
{
    // These rows go in before the update below, which has no condition, so they receive the same
    // prices and commission as the rows of the fixture.
    ExecutaSQL(QStringLiteral("insert into preco (precolpcod, precoprocod, precodisp) values "
                              "(102, 901, 'N'), (101, 903, 'N'), (102, 903, 'N')"));
    ExecutaSQL(QStringLiteral("update preco set precovlvendaatual = 50, precovlvendafuturo = 20, "
                              "precoperccom = 3, precodesc = 0"));
    ExecutaSQL(QStringLiteral("update est set estcustocompra = 100 where estprocod = 900"));
    ExecutaSQL(QStringLiteral("update preco set precomarkupideal = 40 where precoprocod = 900"));
    using TEsperado = std::function<Variant(const Variant &antes, TFormPrecificacaoLivro &f)>;
    // An expectation receives the value the row had before the key and the form placed on that
    // same row. It can therefore keep the old value, compute from it or read another field of the
    // row.
    const TEsperado mantem = [](const Variant &a, TFormPrecificacaoLivro &) { return a; };
    auto valor = [](double v) -> TEsperado {
        return [v](const Variant &, TFormPrecificacaoLivro &) { return Variant(v); };
    };
    // "coluna" is where the key is pressed and "campo" is the field checked afterwards. They
    // differ for F7, which is pressed on the commission but changes the future price. "marca"
    // tells whether changed rows must be flagged for saving, and an empty "prepara" means that no
    // dialog is expected.
    struct Caso
    {
        const char *nome;
        int produto, livro; // the current row
        const char *coluna;
        Qt::Key tecla;
        std::function<void(TFormPrecificacaoLivro &)> prepara; // the dialogs' answers
        const char *campo;
        TEsperado esperado;
        bool marca;
    };
    // Returns a function instead of queuing at once, because the table is built before any case
    // runs. An answer queued here would be waiting for the wrong case.
    auto digita = [this](const char *texto) {
        return [this, texto](TFormPrecificacaoLivro &) {
            dialogs.AnswerInput(QString::fromUtf8(texto));
        };
    };
    auto sim = [this](const char *pergunta) {
        return [this, pergunta](TFormPrecificacaoLivro &) {
            Responde(QString::fromUtf8(pergunta), mrYes);
        };
    };
    // F11 takes a percentage of the present value: 10 turns 50 into 55 and 20 into 22, and -10
    // turns 50 into 45. F9 puts the typed number itself into the column, so "12,5" gives 12.5 in
    // all rows.
    const QList<Caso> casos{
        {"F11 +10 no preco atual", Feijao, LivroSP, "precovlvendaatual", Qt::Key_F11, digita("10"),
         "precovlvendaatual", valor(55), true},
        {"F11 -10 no preco atual", Feijao, LivroSP, "precovlvendaatual", Qt::Key_F11, digita("-10"),
         "precovlvendaatual", valor(45), true},
        {"F11 no futuro de um livro derivado nada faz",
         Arroz,
         LivroVinc,
         "precovlvendafuturo",
         Qt::Key_F11,
         {},
         "precovlvendafuturo",
         mantem,
         false},
        {"F11 no futuro de outra linha muda todas", Sal, LivroSP, "precovlvendafuturo", Qt::Key_F11,
         digita("10"), "precovlvendafuturo", valor(22), true},
        {"F11 no markup ideal", Sal, LivroSP, "precomarkupideal", Qt::Key_F11, digita("50"),
         "precomarkupideal",
         [](const Variant &a, TFormPrecificacaoLivro &) {
             // Raising by 50 % multiplies by 1.5, so the rice markup of 40 becomes 60. A row
             // without an ideal markup has nothing to raise and has to stay empty, not become 0.
             return a.IsNull() ? a : Variant(a.AsFloat() * 1.5);
         },
         true},
        {"F7 copia o preco ideal de cada linha", Feijao, LivroVinc, "precoperccom", Qt::Key_F7,
         sim("Tem certeza que deseja atribuir o Preço Sugerido ao Preço Futuro?"),
         "precovlvendafuturo",
         [](const Variant &, TFormPrecificacaoLivro &f) {
             // Read after the command, while the check stands on the row in question, so each
             // future price is compared with the ideal price of its own row and not with that of
             // the row where F7 was pressed.
             return Campo(f, "vlvendaideal").Value();
         },
         true},
        {"F8 copia o futuro no atual", Arroz, LivroSP, "precoperccom", Qt::Key_F8,
         sim("Tem certeza que deseja atribuir o Preço futuro ao Preço Atual?"), "precovlvendaatual",
         valor(20), true},
        {"F9 com virgula na comissao", Arroz, LivroVinc, "precoperccom", Qt::Key_F9, digita("12,5"),
         "precoperccom", valor(12.5), true},
        {"F9 em campo somente leitura avisa", Arroz, LivroSP, "precodesc", Qt::Key_F9,
         [this](TFormPrecificacaoLivro &f) {
             // The flag belongs to the field of a form that the later cases share, which is why
             // the loop clears it again after the key.
             Campo(f, "precodesc").SetReadOnly(true);
             Responde(QStringLiteral("O campo: % Desc não pode ser alterado."), mrOk);
         },
         "precodesc", mantem, false},
        {"F9 com abc nada muda", Sal, LivroVinc, "precoperccom", Qt::Key_F9,
         [this](TFormPrecificacaoLivro &) {
             // Two dialogs follow one another here: the input box takes the text, then the message
             // refuses it. The answers are queued in that order.
             dialogs.AnswerInput(QStringLiteral("abc"));
             dialogs.Answer(mrOk, QStringLiteral("\"abc\" não é um número válido. Digite só "
                                                 "algarismos, com vírgula antes dos decimais"));
         },
         "precoperccom", mantem, false},
        {"F11 com abc nada muda", Sal, LivroVinc, "precovlvendaatual", Qt::Key_F11,
         [this](TFormPrecificacaoLivro &) {
             dialogs.AnswerInput(QStringLiteral("abc"));
             dialogs.Answer(mrOk, QStringLiteral("\"abc\" não é um número válido."));
         },
         "precovlvendaatual", mantem, false},
        {"F11 cancelado nada muda", Sal, LivroVinc, "precovlvendaatual", Qt::Key_F11,
         [this](TFormPrecificacaoLivro &) { dialogs.CancelInput(); }, "precovlvendaatual", mantem,
         false},
        {"F9 fora das colunas ajustaveis nada faz",
         Sal,
         LivroVinc,
         "markupatual",
         Qt::Key_F9,
         {},
         "precovlvendaatual",
         mantem,
         false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TFormPrecificacaoLivro &f = Altera();
        ASSERT_EQ(f.QueryPreco->RecordCount(), Linhas);
        ASSERT_TRUE(Vai(f, c.produto, c.livro));
        SelecionaColuna(f, c.coluna);
        // Taken before the key and in grid order, so that entry i belongs to the row reached in
        // step i of the check below. Coluna restores the cursor, so the row chosen by Vai is still
        // current when the key is pressed.
        const QList<Variant> antes = Coluna(f, c.campo);
        if (c.prepara)
            c.prepara(f);
        Tecla(f.DBGrid2, c.tecla);
        Campo(f, "precodesc").SetReadOnly(false);
        // An answer left over would mean that an expected dialog never opened, and it would also
        // be taken by a dialog of the next case.
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        // Checked before the walk below moves the cursor. The command passes over the whole
        // selection and has to end on the row it started from.
        EXPECT_EQ(Atual(f), std::make_pair(c.produto, c.livro));
        EXPECT_FALSE(f.EmLote);
        EXPECT_TRUE(f.tbGravar->Enabled());
        f.QueryPreco->First();
        for (int i = 0; i < Linhas; ++i, f.QueryPreco->Next()) {
            // Computed on each step, with the form already on row i, because an expectation may
            // read other fields of that row.
            const Variant esperado = c.esperado(antes[i], f);
            const Variant agora = Campo(f, c.campo).Value();
            // Emptiness is compared apart from the number, so that an empty value cannot pass for
            // 0.
            EXPECT_EQ(agora.IsNull(), esperado.IsNull()) << i;
            if (!esperado.IsNull()) {
                EXPECT_NEAR(agora.AsFloat(), esperado.AsFloat(), 1e-9) << i;
            }
            // Marked for saving where the command changed the row (an empty value stays).
            const bool mudou =
                antes[i].IsNull() != esperado.IsNull() ||
                (!esperado.IsNull() && std::abs(antes[i].AsFloat() - esperado.AsFloat()) > 1e-9);
            // A row counts as changed if it gained or lost its value or moved by more than 1e-9.
            // With F11 on the ideal markup, a rice row going from 40 to 60 must be "N", while a
            // row with no markup stays "S" although the case marks rows.
            EXPECT_EQ(Campo(f, "atualizado").AsString(),
                      c.marca && mudou ? QStringLiteral("N") : QStringLiteral("S"))
                << i;
        }
    }
    // F7 and F9 in consulting do nothing.
    TFormPrecificacaoLivro &f = *FormPrecificacaoLivro;
    // Selecting again clears the flags left by the last case. Otherwise the final check for "S"
    // could fail because of changes made while altering.
    f.HabilitaConsulta(true);
    f.bbSelClick(f.bbSel);
    SelecionaColuna(f, "precoperccom");
    Tecla(f.DBGrid2, Qt::Key_F7);
    Tecla(f.DBGrid2, Qt::Key_F9);
    EXPECT_EQ(Textos(f, "atualizado"), QStringList(Linhas, QStringLiteral("S")));
}

// F3 marks every row and F4 unmarks it: rows unmarked at selection time end as they were, so
// nothing is left to save; the title follows.
TEST_F(FormPrecificacaoLivroComandosTest, F3DepoisF4NaoDeixaNadaParaGravar)
{
    ExecutaSQL(QStringLiteral("update preco set precodisp = 'N'"));
    // Taken after the update above, so the comparison at the end shows what the screen wrote and
    // not what the test itself prepared.
    const QString antes = Tabelas();
    TFormPrecificacaoLivro &f = Altera();
    ASSERT_TRUE(Vai(f, Feijao, LivroVinc));
    // F3 goes to one grid and F4 to the other, which shows that both grids answer these keys and
    // work on the same rows.
    Tecla(f.DBGrid2, Qt::Key_F3);
    EXPECT_EQ(f.DBGrid1->Columns()[0]->Title().Caption(), QStringLiteral("X"));
    EXPECT_EQ(Textos(f, "chk"), QStringList(Linhas, QStringLiteral("X")));
    EXPECT_EQ(Textos(f, "atualizado"), QStringList(Linhas, QStringLiteral("N")));
    Tecla(f.DBGrid1, Qt::Key_F4);
    EXPECT_EQ(f.DBGrid1->Columns()[0]->Title().Caption(), QStringLiteral(" "));
    // F4 leaves one space in the mark. A row whose mark was given up with Esc reads as an empty
    // text instead, as the next test expects, so the two must not be compared as equal strings.
    EXPECT_EQ(Textos(f, "chk"), QStringList(Linhas, QStringLiteral(" ")));
    EXPECT_EQ(Textos(f, "atualizado"), QStringList(Linhas, QStringLiteral("S")));
    EXPECT_EQ(Atual(f), std::make_pair(Feijao, LivroVinc));
    Grava(f);
    EXPECT_EQ(Tabelas(), antes);
}

// Esc while altering asks; No keeps the changes; Yes brings every changed row back (prices,
// marks, the costs copied to the other book) and consults on the same row, so "Alterar" and
// "Gravar" afterwards write nothing. While a row is being edited Esc asks nothing; consulting,
// it closes the screen.
TEST_F(FormPrecificacaoLivroComandosTest, EscDesisteDasAlteracoes)
{
    const QString antes = Tabelas();
    TFormPrecificacaoLivro &f = Altera();
    ASSERT_TRUE(Vai(f, Arroz, LivroSP));
    Muda(f, "precovlvendaatual", Variant(199.0));
    // This cost belongs to the product's stock, so the change also shows in the other book's rice
    // row. Giving up therefore has to restore a row that was never edited directly.
    Muda(f, "estvlfreteultentr", Variant(9.0));
    ASSERT_TRUE(Vai(f, Feijao, LivroSP));
    f.DBGrid1DblClick(f.DBGrid1);
    ASSERT_EQ(Campo(f, "chk").AsString(), QStringLiteral("X"));

    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrNo);
    Tecla(f.DBGrid2, Qt::Key_Escape);
    EXPECT_TRUE(f.tbGravar->Enabled());
    EXPECT_EQ(Campo(f, "chk").AsString(), QStringLiteral("X"));

    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    Tecla(f.DBGrid2, Qt::Key_Escape);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_TRUE(f.tbAlterar->Enabled());
    EXPECT_EQ(Atual(f), std::make_pair(Feijao, LivroSP));
    EXPECT_EQ(Campo(f, "chk").AsString(), QString());
    EXPECT_EQ(Textos(f, "atualizado"), QStringList(Linhas, QStringLiteral("S")));
    // The first two rows are rice in its two books. Both are back at 5 after the 9 typed in one of
    // them.
    EXPECT_EQ(Textos(f, "estvlfreteultentr"), QStringList({"5", "5", "0", "0", "0", "0"}));
    ASSERT_TRUE(Vai(f, Arroz, LivroSP));
    EXPECT_DOUBLE_EQ(Campo(f, "precovlvendaatual").AsFloat(), 140);

    // Altering and saving right after giving up would write any change still flagged, so equal
    // tables show that nothing was left behind.
    f.tbAlterar->Click();
    Grava(f);
    EXPECT_EQ(Tabelas(), antes);

    f.tbAlterar->Click();
    // With the dataset in edit state, Esc belongs to the row being edited. No answer is queued,
    // and the screen has to remain in alteration.
    f.QueryPreco->Edit();
    Tecla(f.DBGrid2, Qt::Key_Escape);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(f.tbGravar->Enabled());
    f.QueryPreco->Cancel();
    f.HabilitaConsulta(true);
    Tecla(f.DBGrid2, Qt::Key_Escape);
    // A form that asks to be deleted later stays alive until the event loop handles that request.
    // The test runs no loop at this point, so it delivers the deferred deletions itself. The check
    // below accepts a deleted form or one that is just hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormPrecificacaoLivro.isNull() || !FormPrecificacaoLivro->isVisible());
}

// The item dialog as the keys open it. Consulting: a simulation (label, OK disabled); typed
// and left with Esc it asks, and nothing comes back. Altering: OK hands the values back into
// the row, marked, with the kinds of the "%"/"$" buttons, but not the simulated ICMS %; the
// close button and an untaxed book hand nothing back. The last entry is the row's company's.
TEST_F(FormPrecificacaoLivroComandosTest, DialogoDoItemPelasTeclas)
{
    ExecutaSQL(QStringLiteral("update est set estcustocompra = 100 where estprocod = 900"));
    ExecutaSQL(QStringLiteral("update preco set precomarkupideal = 40 where precoprocod = 900"));
    TFormPrecificacaoLivro &f = Seleciona();
    ASSERT_TRUE(Vai(f, Arroz, LivroSP));
    Dialogo([this](TFormPrecoItemLivro &d) {
        EXPECT_EQ(d.Caption(), QStringLiteral("Preficificar Item [v19.09.17.01]"));
        EXPECT_TRUE(d.lbSimulacao->Visible());
        EXPECT_EQ(d.lbSimulacao->Caption(), QStringLiteral("**** SIMULAÇÃO ****"));
        EXPECT_FALSE(d.bbOK->Enabled());
        EXPECT_EQ(d.EditProDes->Text(), QStringLiteral("ARROZ"));
        EXPECT_EQ(d.EditUveDes->Text(), QStringLiteral("FD 10"));
        EXPECT_EQ(d.EditLPDes->Text(), QStringLiteral("LIVRO SP"));
        EXPECT_EQ(d.Component<TEdit>(QStringLiteral("EditUltEntrData"))->Text(),
                  QStringLiteral("10/03/2026"));
        EXPECT_EQ(d.EditPercMarkupIdeal->Text(), QStringLiteral("40,00"));
        d.EditPercComissao->SetFocus();
        d.EditPercComissao->SelectAll();
        TypeText(d.EditPercComissao, QStringLiteral("9"));
        d.bbOK->Click(); // disabled: nothing
        // Queued inside the action, because the question opens on top of the item dialog while
        // that dialog is still running.
        Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
        Tecla(QApplication::focusWidget(), Qt::Key_Escape);
    });
    Tecla(f.DBGrid2, Qt::Key_F2);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_DOUBLE_EQ(Campo(f, "precoperccom").AsFloat(), 3);
    EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("S"));

    f.tbAlterar->Click();
    ASSERT_TRUE(Vai(f, Arroz, LivroSP));
    // Fixes the starting state, so that the "S" found after the dialog can come from the "$"
    // button alone.
    ASSERT_EQ(Campo(f, "chkGravaPercFrete").AsString(), QStringLiteral("N"));
    // Lives outside the action because the dialog is gone when the row is checked. Capturing it by
    // reference works since the key press below runs the whole dialog before returning.
    double idealDialogo = 0;
    Dialogo([&](TFormPrecoItemLivro &d) {
        EXPECT_TRUE(d.bbOK->Enabled());
        EXPECT_FALSE(d.lbSimulacao->Visible());
        const QString ideal = d.EditVlPrecoIdealMG->Text();
        d.EditPercICMS->SetFocus();
        d.EditPercICMS->SelectAll();
        TypeText(d.EditPercICMS, QStringLiteral("12"));
        d.EditPercMarkupIdeal->SetFocus(); // leaving ICMS recalculates
        EXPECT_NE(d.EditVlPrecoIdealMG->Text(), ideal);
        d.EditPercMarkupIdeal->SelectAll();
        TypeText(d.EditPercMarkupIdeal, QStringLiteral("35"));
        d.EditVlPrecoFuturo->SetFocus();
        d.EditVlPrecoFuturo->SelectAll();
        TypeText(d.EditVlPrecoFuturo, QStringLiteral("151,5"));
        d.bbValorFPEFrete->Click();
        // Moving the focus leaves the future price edit, so its exit handling is done before the
        // margin is read and OK is clicked.
        d.EditPercComissao->SetFocus();
        idealDialogo = N(d.EditPercMargemIdeal);
        d.bbOK->Click();
    });
    QTest::keyClick(f.DBGrid2, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_DOUBLE_EQ(Campo(f, "precomarkupideal").AsFloat(), 35);
    EXPECT_DOUBLE_EQ(Campo(f, "precomargideal").AsFloat(), idealDialogo);
    EXPECT_DOUBLE_EQ(Campo(f, "precovlvendafuturo").AsFloat(), 151.5);
    // The 12 typed in the dialog was a simulation, so the row keeps its rate of 18.
    EXPECT_DOUBLE_EQ(Campo(f, "gtaliqefet").AsFloat(), 18);
    EXPECT_EQ(Campo(f, "chkGravaPercFrete").AsString(), QStringLiteral("S"));
    EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("N"));
    // Ideal price of the row: the purchase cost (the dialog computed it from the entry, 105.5)
    // marked up by 35 %.
    EXPECT_NEAR(Campo(f, "vlvendaideal").AsFloat(), 105.5 * 1.35, 1e-6);

    // The close button, and OK on an untaxed book, hand nothing back.
    ASSERT_TRUE(Vai(f, Arroz, LivroVinc));
    Dialogo([](TFormPrecoItemLivro &d) {
        d.EditPercComissao->SetFocus();
        TypeText(d.EditPercComissao, QStringLiteral("7"));
        d.close();
    });
    Tecla(f.DBGrid2, Qt::Key_F2);
    EXPECT_DOUBLE_EQ(Campo(f, "precoperccom").AsFloat(), 3);
    ASSERT_TRUE(Vai(f, Feijao, LivroSP));
    Dialogo([this](TFormPrecoItemLivro &d) {
        d.EditPercMarkupIdeal->SetText(QStringLiteral("60"));
        Responde(QStringLiteral("Não é possível aplicar alterações à esse livro pois esse produto "
                                "não possui tributação"),
                 mrOk);
        d.bbOK->Click();
    });
    Tecla(f.DBGrid2, Qt::Key_F2);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Campo(f, "precomarkupideal").AsString(), QString());
    EXPECT_EQ(Campo(f, "atualizado").AsString(), QStringLiteral("S"));

    // A book of company 2: the last entry of company 2's stock row.
    ExecutaSQL(QStringLiteral("update est set estnfultentr = 777 where estprocod = 900 and "
                              "estempparcod = 2"));
    // The rice row still holds unsaved values from the dialog, so leaving the alteration asks
    // first. The screen has to be consulting before another book is selected.
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    Tecla(f.DBGrid2, Qt::Key_Escape);
    TFormPrecificacaoLivro &rj = Seleciona(LivroRJ);
    Dialogo([](TFormPrecoItemLivro &d) {
        EXPECT_EQ(d.Component<TEdit>(QStringLiteral("EditUltEntrNFNum"))->Text(),
                  QStringLiteral("777"));
        EXPECT_EQ(d.Component<TEdit>(QStringLiteral("EditUltEntrData"))->Text(),
                  QStringLiteral("05/01/2026"));
        d.BitBtn1->Click();
    });
    Tecla(rj.DBGrid2, Qt::Key_F2);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The dialog's recalculation, case by case on the rice row of book 101 (purchase cost 105.5
// from its entry, ideal markup 40, STP 38.53 %): what a typed markup, margin, base choice or
// benefit % gives, and the chart's row.
TEST_F(FormPrecificacaoLivroComandosTest, RecalculoDoDialogo)
{
    ExecutaSQL(QStringLiteral("update preco set precomarkupideal = 40, precoperccomercial = 1 "
                              "where precolpcod = 101 and precoprocod = 900"));
    ExecutaSQL(QStringLiteral("update est set estperccredicmsultentr = 12 where estprocod = 900 "
                              "and estempparcod = 1"));
    // The patterns check the number of decimals and allow a minus sign and dots between thousands,
    // as in "1.234,5678". The margin is shown with four decimals and the markup with two.
    const QRegularExpression quatroCasas(QStringLiteral("^-?[\\d.]+,\\d{4}$"));
    const QRegularExpression duasCasas(QStringLiteral("^-?[\\d.]+,\\d{2}$"));
    struct Caso
    {
        const char *nome;
        const char *beneficio; // gtperccredicmsbenef of the tax group
        std::function<void(TFormPrecoItemLivro &)> digita;
        std::function<void(TFormPrecoItemLivro &)> confere;
    };
    // With a cost of 105.5, a markup of 50 gives an ideal price of 105.5 × 1.5 = 158.25. Markup
    // and margin drive each other: the one typed fixes the ideal price, and the other is worked
    // out from that price.
    const QList<Caso> casos{
        {"markup digitado recalcula margem e preco ideal", "0",
         [](TFormPrecoItemLivro &d) { Digita(d.EditPercMarkupIdeal, QStringLiteral("50")); },
         [&](TFormPrecoItemLivro &d) {
             EXPECT_NEAR(N(d.EditVlPrecoIdealMG), N(d.EditCustoCompra) * 1.5, 1e-4);
             EXPECT_TRUE(quatroCasas.match(d.EditPercMargemIdeal->Text()).hasMatch())
                 << d.EditPercMargemIdeal->Text().toStdString();
             EXPECT_NEAR(N(d.EditPercMargemIdeal),
                         100 - 38.53 - N(d.EditCustoContabil) / N(d.EditVlPrecoIdealMG) * 100,
                         1e-4);
         }},
        {"margem digitada recalcula markup e preco ideal", "0",
         [](TFormPrecoItemLivro &d) { Digita(d.EditPercMargemIdeal, QStringLiteral("25")); },
         [&](TFormPrecoItemLivro &d) {
             // The accounting cost is what remains of the price after the STP and the margin. With
             // 38.53 % and 25 % it is 36.47 % of the price, so the price is the cost divided by
             // 0.3647.
             const double ideal = N(d.EditCustoContabil) / (1 - (38.53 + 25) / 100);
             EXPECT_NEAR(N(d.EditVlPrecoIdealMG), ideal, 1e-4);
             EXPECT_TRUE(duasCasas.match(d.EditPercMarkupIdeal->Text()).hasMatch())
                 << d.EditPercMarkupIdeal->Text().toStdString();
             // The markup is shown with two decimals, so the text can differ from the exact value
             // by up to 0.005.
             EXPECT_NEAR(N(d.EditPercMarkupIdeal),
                         (ideal - N(d.EditCustoCompra)) / N(d.EditCustoCompra) * 100, 0.005);
             EXPECT_NEAR(N(d.EditVlMargemIdeal), ideal * 0.25, 1e-4);
         }},
        {"STP sobre o preco atual", "0",
         [](TFormPrecoItemLivro &d) { d.rgAprValores->SetItemIndex(2); },
         [](TFormPrecoItemLivro &d) {
             EXPECT_EQ(d.EditPercSTP->Text(), QStringLiteral("38,53"));
             EXPECT_EQ(d.EditVlSTP->Text(), QStringLiteral("53,9420")); // 140 × 38.53 %
             // The commission is 3 % of the current price: 140 × 0.03 = 4.2.
             EXPECT_EQ(d.EditVlComissao->Text(), QStringLiteral("4,2000"));
         }},
        {"sem beneficio o credito final e o do ICMS",
         "0",
         {},
         [](TFormPrecoItemLivro &d) {
             EXPECT_EQ(d.EditFinalPercCredICMS->Text(), QStringLiteral("12,00"));
             EXPECT_EQ(d.EditFinalVlCredICMS->Text(), QStringLiteral("12,0000"));
             EXPECT_TRUE(d.EditPercCredICMS->Enabled());
         }},
        {"beneficio mostra o par do beneficio e desabilita o credito",
         "5",
         {},
         [](TFormPrecoItemLivro &d) {
             // The benefit percentage of the tax group takes the place of the 12 % from the last
             // entry, and the edits of the replaced credit are disabled.
             EXPECT_EQ(d.EditFinalPercCredICMS->Text(), QStringLiteral("5,00"));
             EXPECT_EQ(d.EditFinalVlCredICMS->Text(), QStringLiteral("5,0000"));
             EXPECT_FALSE(d.EditPercCredICMS->Enabled());
             EXPECT_FALSE(d.EditVlCredICMS->Enabled());
         }},
        {"ICMS digitado muda o preco ideal", "0",
         [](TFormPrecoItemLivro &d) { Digita(d.EditPercICMS, QStringLiteral("12")); },
         [](TFormPrecoItemLivro &d) {
             // Lowering ICMS from 18 to 12 takes 6 points off the STP: 38.53 - 6 = 32.53.
             EXPECT_EQ(d.EditPercSTP->Text(), QStringLiteral("32,53"));
             // The ideal margin stays: the ideal price falls with the STP, the markup follows.
             const double ideal =
                 N(d.EditCustoContabil) / (1 - (32.53 + N(d.EditPercMargemIdeal)) / 100);
             EXPECT_NEAR(N(d.EditVlPrecoIdealMG), ideal, 1e-3);
             EXPECT_LT(N(d.EditVlPrecoIdealMG), N(d.EditCustoCompra) * 1.4 - 1);
             EXPECT_NEAR(N(d.EditPercMarkupIdeal),
                         (ideal - N(d.EditCustoCompra)) / N(d.EditCustoCompra) * 100, 0.005);
         }},
        {"grafico com custo negativo acima de cem", "0",
         [](TFormPrecoItemLivro &d) { Digita(d.EditPercMargemIdeal, QStringLiteral("70")); },
         [](TFormPrecoItemLivro &d) {
             TMemTable &q = *d.QChart;
             EXPECT_EQ(q.RecordCount(), 1);
             // The shares have to add up to 100, so a margin of 70 leaves 100 - 38.53 - 70 = -8.53
             // for the cost. The chart must keep that sign and not cut the bar at zero.
             EXPECT_NEAR(q.FieldByName(QStringLiteral("custo")).AsFloat(), 100 - 38.53 - 70, 1e-9);
             EXPECT_NEAR(q.FieldByName(QStringLiteral("stp")).AsFloat(), 38.53, 1e-9);
             EXPECT_NEAR(q.FieldByName(QStringLiteral("margem")).AsFloat(), 70, 1e-9);
             EXPECT_EQ(q.FieldByName(QStringLiteral("descri")).AsString(),
                       QStringLiteral("Preço Atual"));
             EXPECT_LT(d.DBChart1->Bars(QSize(300, 200)).first().Value, 0);
         }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Written before the selection, because the dialog is filled from the selected row and
        // would otherwise show the benefit of the case before.
        ExecutaSQL(QStringLiteral("update gt set gtperccredicmsbenef = %1 where gtcod = 9901")
                       .arg(QString::fromLatin1(c.beneficio)));
        TFormPrecificacaoLivro &f = Seleciona();
        ASSERT_TRUE(Vai(f, Arroz, LivroSP));
        // The dialog is created here without being shown, so DoCreate has to run its creation step
        // before it is filled. The cases change its edits through Digita, which needs no focus.
        TFormPrecoItemLivro d;
        d.DoCreate();
        d.SetPodeGravar(true);
        d.PreencheDoLivro(*f.QueryPreco);
        // As filled: the markup drives the margin (4 decimals), the chart follows.
        EXPECT_EQ(d.EditPercSTP->Text(), QStringLiteral("38,53"));
        EXPECT_NEAR(N(d.EditVlPrecoIdealMG), N(d.EditCustoCompra) * 1.4, 1e-4);
        EXPECT_NEAR(d.QChart->FieldByName(QStringLiteral("custo")).AsFloat() +
                        d.QChart->FieldByName(QStringLiteral("stp")).AsFloat() +
                        d.QChart->FieldByName(QStringLiteral("margem")).AsFloat(),
                    100, 1e-9);
        // Some cases check the dialog just as it was filled and have no input. Calling an empty
        // std::function would throw.
        if (c.digita)
            c.digita(d);
        c.confere(d);
    }
}

// The simulation panel opens and closes, follows the current row and its base choice; F1
// opens the simulation dialog on the current price. Pictures of the screen with the panel and
// of the item dialog with its chart.
TEST_F(FormPrecificacaoLivroComandosTest, SimulacaoPainelEDialogo)
{
    ExecutaSQL(QStringLiteral("update uve_base set uvedispven = 'S', uvedivunit = 1"));
    ExecutaSQL(QStringLiteral("update est set estcustocompra = 100 where estprocod = 900"));
    ExecutaSQL(QStringLiteral("update preco set precomarkupideal = 40 where precoprocod = 900"));
    // Leaves a single payment plan, so the simulation's plan column is known: column 1 with an
    // average term of 7 days gives the title "C1 - 07".
    ExecutaSQL(QStringLiteral("delete from plpg"));
    ExecutaSQL(QStringLiteral("insert into plpg (plpgcod, plpgdes, plpgpzmedio, plpgcol, plpgtipo, "
                              "plpgpercfin) values (11, 'SETE', 7, 1, 'P', 1.02)"));
    TFormPrecificacaoLivro &f = Seleciona();
    f.resize(1500, 900);
    ASSERT_TRUE(Vai(f, Arroz, LivroSP));
    EXPECT_FALSE(f.gbSimulacao->isVisibleTo(&f));
    f.bbSim->Click();
    EXPECT_TRUE(f.gbSimulacao->isVisibleTo(&f));
    EXPECT_EQ(f.bbSim->Caption(), QStringLiteral("Fechar Simulação (F1)"));
    // Reads the field anew on each call, because the simulation's row changes with the base choice
    // and with the current row of the grid.
    auto sim = [&f](const char *campo) { return f.QuerySim->FieldByName(campo).AsFloat(); };
    ASSERT_EQ(f.QuerySim->RecordCount(), 1);
    EXPECT_EQ(f.DBGridSim->Columns()[5]->Title().Caption(), QStringLiteral("C1 - 07"));
    EXPECT_DOUBLE_EQ(sim("procod"), Arroz);
    EXPECT_DOUBLE_EQ(sim("preco"), 1400); // 140 × 10 units
    EXPECT_DOUBLE_EQ(sim("markup"), 1300);
    f.rgPrecoBase->SetItemIndex(2); // the ideal price, 140 too: driven by the markup
    EXPECT_NEAR(sim("preco"), Campo(f, "vlvendaideal").AsFloat() * 10, 1e-3);
    f.rgPrecoBase->SetItemIndex(1);
    EXPECT_DOUBLE_EQ(sim("preco"), 1500);
    ASSERT_TRUE(Vai(f, Sal, LivroSP)); // follows the row: salt has no price
    EXPECT_DOUBLE_EQ(sim("procod"), Sal);
    EXPECT_DOUBLE_EQ(sim("preco"), 0);
    // Goes back to rice, since the picture and the F1 dialog below expect a row that has a price.
    ASSERT_TRUE(Vai(f, Arroz, LivroSP));
    f.DBGrid2->SetFocus();
    // Lets pending layout and paint events run, so the picture shows the panel as it now stands.
    QApplication::processEvents();
    SalvaTela(f, QStringLiteral("FormPrecificacaoLivroSimulacao.png"));

    // F1: the dialog on the current price.
    dialogs.AnswerForm(QStringLiteral("FormPrecoSimulacao"), [](TForm &form) {
        auto &d = dynamic_cast<TFormPrecoSimulacao &>(form);
        EXPECT_EQ(d.EditPrecoBase->Text(), QStringLiteral("140,00"));
        EXPECT_EQ(d.CodLivro, LivroSP);
        EXPECT_EQ(d.CodProduto, Arroz);
        EXPECT_EQ(d.QuerySim->RecordCount(), 1);
        return mrCancel;
    });
    Tecla(f.DBGrid2, Qt::Key_F1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // The item dialog with its chart.
    Dialogo([](TFormPrecoItemLivro &d) {
        d.resize(1100, 700);
        QApplication::processEvents();
        SalvaTela(d, QStringLiteral("FormPrecoItemLivro.png"));
        EXPECT_EQ(d.DBChart1->Labels(), QStringList{QStringLiteral("Preço Atual")});
        // One label with three bars: the cost, the STP and the margin of the current price.
        EXPECT_EQ(d.DBChart1->Bars(QSize(300, 200)).size(), 3);
        d.BitBtn1->Click();
    });
    Tecla(f.DBGrid2, Qt::Key_F2);

    f.bbSim->Click();
    EXPECT_FALSE(f.gbSimulacao->isVisibleTo(&f));
    EXPECT_EQ(f.bbSim->Caption(), QStringLiteral("Abrir Simulação (F1)"));
    // F1 on an empty selection does nothing.
    f.FrameFormPrecoFiltros1->EditProCod->SetText(QStringLiteral("99999"));
    // A product code that matches nothing empties the selection. F1 then has no row to simulate,
    // and no dialog answer is queued for it.
    f.bbSel->Click();
    Tecla(f.DBGrid2, Qt::Key_F1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
