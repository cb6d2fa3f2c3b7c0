/*
 * Drives the listing dialogs by key presses and title clicks, and checks what they write back to
 * the screen that opened them. A test first queues a script under the dialog's class name, then
 * calls the opening function; the script runs while that call is still in progress, and the
 * results are checked once it returns. The dialogs share global state, such as the open flag, the
 * search column, the sort direction and the cached statement, so several checks read those globals
 * during or after a call. Expected rows come from the seven base records, coded 5001 to 5007.
 */
#include "ListagensTestSupport.h"

#include "core/listings/DMLoc.h"
#include "core/listings/FormL.h"
#include "core/listings/FormL2.h"
#include "core/listings/FormL4.h"
#include "core/listings/FormLAvanc.h"
#include "core/listings/Listagens.h"
#include "core/listings/PesquisaRegistroParametros.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TMemTable.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Timer.h"

#include <QElapsedTimer>

namespace {

// The screen a listing writes into: a code edit, two descriptions and an edit after them.
class TelaListagem : public TForm
{
public:
    // Creation order matters: Qt's default tab order follows it, so EditDes comes right after
    // EditCod, which the test of moving the focus forward relies on.
    TelaListagem()
    {
        resize(400, 200);
        EditCod = Cria("EditCod", 10);
        EditDes = Cria("EditDes", 40);
        EditFan = Cria("EditFan", 70);
        EditProximo = Cria("EditProximo", 100);
    }
    TEdit *Cria(const char *nome, int topo)
    {
        // The screen is the parent and deletes the edit with itself, so the raw pointers kept
        // below stay valid as long as the screen does.
        auto *e = new TEdit(this);
        e->SetName(QString::fromLatin1(nome));
        e->SetBounds(10, topo, 120, 22);
        return e;
    }
    TEdit *EditCod;
    TEdit *EditDes;
    TEdit *EditFan;
    TEdit *EditProximo;
};

// Keeps one fresh screen per test, with the focus on the code edit. Scripts reach the dialog
// through Ativa, and Lista opens the plain listing with the three edits as targets.
class ListagemDialogosTest : public ListagensTest
{
protected:
    void SetUp() override
    {
        ListagensTest::SetUp();
        // The base fixture is set up first. The screen must be shown and active before SetFocus,
        // since a widget in an inactive window doesn't get the keyboard focus.
        tela = CreateForm<TelaListagem>();
        MostraAtivo(*tela);
        tela->EditCod->SetFocus();
    }
    void TearDown() override
    {
        // The screen goes before the base fixture is torn down, the reverse of SetUp.
        delete tela;
        ListagensTest::TearDown();
    }

    // Shows the dialog as a user sees it: active, the grid focused.
    static TFormListagem &Ativa(TForm &form)
    {
        // The cast is to a reference, so a dialog of another class throws std::bad_cast at once
        // instead of giving a null pointer to be used later.
        auto &dialogo = dynamic_cast<TFormListagem &>(form);
        // Activation comes before SetFocus for the same reason as in SetUp: keys sent to the grid
        // should find it focused.
        QApplication::setActiveWindow(&dialogo);
        dialogo.DBGridB->SetFocus();
        return dialogo;
    }

    // The control that takes the focus when the screen is active again (the dialog was).
    QWidget *FocoDaTela() const { return tela->focusWidget(); }

    // Panel 0 holds the prompt that names the searched column, panel 1 the text typed so far.
    static QString Painel(TFormListagem &d, int i) { return d.StatusBar1->Panels()[i].Text(); }

    bool Lista(bool codigosPrimeiro = true, const QString &sql = SQLPartes())
    {
        // True means that a row was chosen; cancelling or an empty result gives false. The code
        // goes to EditCod, and the columns that follow it fill EditDes and EditFan in order.
        return MostraListagem(nullptr, {tela->EditCod}, true, codigosPrimeiro, false, sql,
                              {tela->EditDes, tela->EditFan});
    }

    // Types texto into the name column of the listing: what the search panel showed, and the
    // codes listed after the pause; Enter then chooses the first of them.
    struct TBusca
    {
        QString digitado;
        QStringList vistos;
    };
    TBusca DigitaNaBusca(const QString &texto)
    {
        // The script captures this local by reference. That works because Lista runs the script
        // before it returns, so busca is still alive and is filled by the time it is handed back.
        TBusca busca;
        dialogs.AnswerForm("TFormL", [&](TForm &form) -> TModalResult {
            TFormListagem &d = Ativa(form);
            // The grid opens on the code column; one step right makes pardes the searched column.
            TeclaEm(d.DBGridB, Qt::Key_Right);
            TypeText(d.DBGridB, texto);
            // Read before the wait, so it shows that the panel follows the typing at once while
            // the query waits for the pause.
            busca.digitado = Painel(d, 1);
            QTest::qWait(550);
            busca.vistos = ValoresColuna(*d.Consulta(), QStringLiteral("parcod"));
            TeclaEm(d.DBGridB, Qt::Key_Return);
            // mrNone adds no answer of its own, so the outcome is the one the Enter key produced.
            // Scripts that return mrCancel close the dialog without a choice.
            return mrNone;
        });
        EXPECT_TRUE(Lista());
        return busca;
    }

    TelaListagem *tela = nullptr;
};

TEST_F(ListagemDialogosTest, DigitacaoFiltraAposAPausaEEnterEscolhe)
{
    QStringList vistos;
    // Starts as true so that the check after the call fails if the script never runs.
    bool consultouAntes = true;
    dialogs.AnswerForm("TFormL", [&](TForm &form) -> TModalResult {
        TFormListagem &d = Ativa(form);
        EXPECT_EQ(form.Caption(), QStringLiteral("Pesquisar"));
        EXPECT_TRUE(ListagemAberta);
        TDataSet &q = *d.Consulta();
        EXPECT_EQ(q.RecordCount(), 7);
        // The grid is on the code column: move to the name before typing.
        TeclaEm(d.DBGridB, Qt::Key_Right);
        // The schema's column names read as the clerk's words.
        EXPECT_EQ(Painel(d, 0), QStringLiteral("Busca por DESCRIÇÃO:"));
        // The panel must be at least as wide as its own text in the current font, or a longer
        // column name would be cut off.
        EXPECT_GE(d.StatusBar1->Panels()[0].Width(),
                  d.StatusBar1->fontMetrics().horizontalAdvance(Painel(d, 0)));
        TypeText(d.DBGridB, QStringLiteral("silva"));
        EXPECT_EQ(Painel(d, 1), QStringLiteral("SILVA"));
        // Still seven rows right after the last letter: the query has not run between keystrokes.
        consultouAntes = q.RecordCount() != 7;
        // The pause after typing: TFormL's timer stops once it has run the search.
        EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.Timer1->Enabled(); }, 5000));
        // Sorted descending on the searched column.
        vistos = ValoresColuna(q, QStringLiteral("parcod"));
        TeclaEm(d.DBGridB, Qt::Key_Return);
        return mrNone;
    });
    EXPECT_TRUE(Lista());
    EXPECT_FALSE(consultouAntes);
    // The text is found in mid-name too, as in PEDRO SILVA JOAO. Descending order puts 5006 first,
    // and Enter takes that first row.
    EXPECT_EQ(vistos, (QStringList{"5006", "5001"}));
    EXPECT_EQ(tela->EditCod->Text(), QStringLiteral("5006"));
    EXPECT_EQ(tela->EditDes->Text(), QStringLiteral("PEDRO SILVA JOAO"));
    EXPECT_EQ(tela->EditFan->Text(), QStringLiteral("Loja Norte"));
    EXPECT_TRUE(LookupConcluido);
    EXPECT_FALSE(ListagemAberta);
}

TEST_F(ListagemDialogosTest, LetrasAcentuadasEntramNaBusca)
{
    // The name is typed in lower case and must be raised to capitals with its accents kept:
    // "conceiç" becomes "CONCEIÇ".
    InserePar(5090, QStringLiteral("JOÃO CONCEIÇÃO"));
    const TBusca busca = DigitaNaBusca(QStringLiteral("joão conceiç"));
    EXPECT_EQ(busca.digitado, QStringLiteral("JOÃO CONCEIÇ"));
    EXPECT_EQ(busca.vistos, QStringList{QStringLiteral("5090")});
    EXPECT_EQ(tela->EditCod->Text(), QStringLiteral("5090"));
}

TEST_F(ListagemDialogosTest, ApostrofoEntraNaBuscaDeTexto)
{
    InserePar(5091, QStringLiteral("MARIA D'ÁVILA"));
    // A near match without the apostrophe and the accent. It must stay out of the results, so the
    // apostrophe has to reach the query as part of the searched text.
    InserePar(5092, QStringLiteral("MARIA DAVILA"));
    const TBusca busca = DigitaNaBusca(QStringLiteral("d'ávila"));
    EXPECT_EQ(busca.digitado, QStringLiteral("D'ÁVILA"));
    EXPECT_EQ(busca.vistos, QStringList{QStringLiteral("5091")});
    EXPECT_EQ(tela->EditCod->Text(), QStringLiteral("5091"));
}

TEST_F(ListagemDialogosTest, UmCaracterSoConsultaComEnter)
{
    int depoisDaPausa = 0;
    dialogs.AnswerForm("TFormL", [&](TForm &form) -> TModalResult {
        TFormListagem &d = Ativa(form);
        TeclaEm(d.DBGridB, Qt::Key_Right);
        TypeText(d.DBGridB, QStringLiteral("M"));
        // The pause after typing: TFormL's timer stops once it has run the search.
        EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.Timer1->Enabled(); }, 5000));
        // The timer has stopped, yet all seven rows remain: a single letter is too little for the
        // automatic search.
        depoisDaPausa = d.Consulta()->RecordCount();
        // Clearing and retyping the letter starts a new pause, so the Enter that follows arrives
        // while the search is still pending.
        TeclaEm(d.DBGridB, Qt::Key_Backspace);
        TypeText(d.DBGridB, QStringLiteral("M"));
        TeclaEm(d.DBGridB, Qt::Key_Return); // before the pause: queries at once, then chooses
        return mrNone;
    });
    EXPECT_TRUE(Lista());
    EXPECT_EQ(depoisDaPausa, 7);
    EXPECT_EQ(tela->EditCod->Text(), QStringLiteral("5002"));
}

TEST_F(ListagemDialogosTest, EscCancelaEDevolveOFocoAoCodigo)
{
    tela->EditCod->SetText(QStringLiteral("77"));
    // The focus is moved away first; otherwise the later check that it returns to EditCod would
    // pass without anything having happened.
    tela->EditProximo->SetFocus();
    dialogs.AnswerForm("TFormL", [&](TForm &form) -> TModalResult {
        TFormListagem &d = Ativa(form);
        TeclaEm(d.DBGridB, Qt::Key_Escape);
        // Esc closes the query while the dialog still exists. The cached listing tested further
        // down behaves differently and keeps its query open.
        EXPECT_FALSE(d.Consulta()->Active());
        return mrNone;
    });
    EXPECT_FALSE(Lista());
    EXPECT_EQ(tela->EditCod->Text(), QStringLiteral("77"));
    EXPECT_EQ(FocoDaTela(), tela->EditCod);
    EXPECT_FALSE(ListagemAberta);
}

TEST_F(ListagemDialogosTest, ListagemVaziaLimpaOsEdits)
{
    tela->EditCod->SetText(QStringLiteral("77"));
    tela->EditDes->SetText(QStringLiteral("ANTIGO"));
    tela->EditProximo->SetFocus();
    // Only the message box gets an answer: with no rows, the message is shown in place of the
    // listing.
    dialogs.AnswerForm("TFormMens", mrOk);
    // No record has code 1, so the extra condition empties the result. Unlike Esc, which keeps the
    // old code, this clears both the code and the description.
    EXPECT_FALSE(Lista(true, SQLPartes(QStringLiteral("and parcod = 1 "))));
    EXPECT_TRUE(dialogs.LastShown().contains(QStringLiteral("Listagem vazia!")));
    EXPECT_EQ(tela->EditCod->Text(), QString());
    EXPECT_EQ(tela->EditDes->Text(), QString());
    EXPECT_EQ(FocoDaTela(), tela->EditCod);
    EXPECT_FALSE(ListagemAberta);
}

TEST_F(ListagemDialogosTest, TituloTrocaAColunaDeBuscaEReordena)
{
    QStringList ordem;
    QString sql;
    QStringList achados;
    dialogs.AnswerForm("TFormL", [&](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL &>(Ativa(form));
        // Columns count from zero, so 2 is parfan. The click changes the searched column, the
        // prompt, the statement and the row order together.
        ClicaTitulo(d.DBGridB, 2);
        EXPECT_EQ(d.DBGridB->SelectedIndex(), 2);
        EXPECT_EQ(Painel(d, 0), QStringLiteral("Busca por FANTASIA:"));
        sql = d.QueryLoc->SQL().Text();
        ordem = ValoresColuna(*d.QueryLoc, QStringLiteral("parfan"));
        // Typed text now searches the clicked column, whatever its case.
        TypeText(d.DBGridB, QStringLiteral("sul"));
        // Enter comes before the pause has passed, so the search for "sul" runs at once and its
        // first row is taken.
        TeclaEm(d.DBGridB, Qt::Key_Return);
        return mrNone;
    });
    EXPECT_TRUE(Lista());
    // Only the searched column and the order by are replaced. The cast lets a column that is not
    // text be compared with like, and UPPER makes "sul" find "Loja Sul".
    EXPECT_TRUE(sql.contains(QStringLiteral("UPPER(cast(parfan as varchar(254))) like :0 order by "
                                            "parfan DESC")))
        << sql.toStdString();
    // The rest of the statement keeps its own text.
    EXPECT_TRUE(sql.startsWith(QStringLiteral("select parcod, pardes, parfan, parsit from par")));
    EXPECT_EQ(ordem.first(), QStringLiteral("Loja Sul"));
    EXPECT_EQ(ordem.last(), QStringLiteral("Loja Central"));
    EXPECT_EQ(tela->EditFan->Text(), QStringLiteral("Loja Sul"));
}

TEST_F(ListagemDialogosTest, LimiteDeLinhasEPontoEVirgula)
{
    // With the seven base rows this makes 67, enough to go over the row limit; the check holds
    // only while LimiteListagem is no higher than that.
    for (int i = 0; i < 60; ++i)
        InserePar(5100 + i, QStringLiteral("CLIENTE %1").arg(i, 2, 10, QChar(u'0')));
    int linhas = 0;
    dialogs.AnswerForm("TFormL", [&](TForm &form) -> TModalResult {
        linhas = Ativa(form).Consulta()->RecordCount();
        return mrCancel;
    });
    // The closing semicolon must not end up in front of the added limit, or the statement would be
    // invalid.
    EXPECT_FALSE(Lista(true, SQLPartes() + u';'));
    EXPECT_EQ(linhas, LimiteListagem);

    dialogs.AnswerForm("TFormL", [&](TForm &form) -> TModalResult {
        linhas = Ativa(form).Consulta()->RecordCount();
        return mrCancel;
    });
    // A limit already in the statement is respected, here 3 rows, even with a semicolon after it.
    EXPECT_FALSE(Lista(true, SQLPartes() + QStringLiteral(" limit 3;")));
    EXPECT_EQ(linhas, 3);
}

TEST_F(ListagemDialogosTest, ResultadoEscolhidoOuAlterado)
{
    const auto escolhePrimeira = [](TForm &form) -> TModalResult {
        TFormListagem &d = Ativa(form);
        // Locate moves to the record by its code, so the choice doesn't depend on the current sort
        // order.
        d.Consulta()->Locate(QStringLiteral("parcod"), Variant(5002));
        TeclaEm(d.DBGridB, Qt::Key_Return);
        return mrNone;
    };
    tela->EditCod->SetText(QStringLiteral("5002"));
    dialogs.AnswerForm("TFormL", escolhePrimeira);
    EXPECT_TRUE(Lista());
    dialogs.AnswerForm("TFormL", escolhePrimeira);
    // The two functions report different things. Lista returned true for 5002 over 5002 because a
    // row was chosen; this one returns false because the code did not change. Starting from "1",
    // the same choice returns true.
    EXPECT_FALSE(MostraListagemSemDataSource({tela->EditCod}, true, true, true, SQLPartes(),
                                             {tela->EditDes}));
    tela->EditCod->SetText(QStringLiteral("1"));
    dialogs.AnswerForm("TFormL", escolhePrimeira);
    EXPECT_TRUE(MostraListagemSemDataSource({tela->EditCod}, true, true, true, SQLPartes(),
                                            {tela->EditDes}));
    EXPECT_EQ(tela->EditDes->Text(), QStringLiteral("MARIA SOUZA"));
    // focarProximo: the focus went past the code edit.
    EXPECT_EQ(FocoDaTela(), tela->EditDes);

    // Codes last: the last column is the description, the one before it the code.
    tela->EditCod->SetText(QString());
    dialogs.AnswerForm("TFormL", escolhePrimeira);
    // With one description and four columns, the last one, parsit, goes to EditDes as "A", and
    // parcod just before it goes to EditCod. The leading pardes and parfan are not written
    // anywhere.
    EXPECT_TRUE(MostraListagemSemDataSource(
        {tela->EditCod}, true, false, false,
        QStringLiteral("select pardes, parfan, parcod, parsit from par where parcod between 5001 "
                       "and 5999 and pardes like :0 order by pardes"),
        {tela->EditDes}));
    EXPECT_EQ(tela->EditCod->Text(), QStringLiteral("5002"));
    EXPECT_EQ(tela->EditDes->Text(), QStringLiteral("A"));
}

TEST_F(ListagemDialogosTest, TitulosELargurasDaFonte)
{
    TMemTable tabela;
    // Only parcod and pardes exist in this source. The other two titles must come from elsewhere:
    // "Situação" from the schema name, "Loja fantasia" from the alias.
    tabela.AddField(QStringLiteral("parcod"), ftInteger).SetDisplayLabel(QStringLiteral("Código"));
    tabela.AddField(QStringLiteral("pardes"), ftString, 120)
        .SetDisplayLabel(QStringLiteral("Razão Social"))
        .SetDisplayWidth(30);
    tabela.Open();
    TDataSource fonte;
    fonte.SetDataSet(&tabela);
    QStringList titulos;
    QList<int> larguras;
    dialogs.AnswerForm("TFormL", [&](TForm &form) -> TModalResult {
        TFormListagem &d = Ativa(form);
        for (int i = 0; i < d.DBGridB->Columns().Count(); ++i) {
            titulos << d.DBGridB->Columns()[i]->Title().Caption();
            larguras << d.DBGridB->Columns()[i]->Width();
        }
        return mrCancel;
    });
    MostraListagem(&fonte, {tela->EditCod}, true, true, false,
                   QStringLiteral("select parcod, pardes, parsit, parfan as loja_fantasia from par "
                                  "where parcod > 5000 and pardes like :0 order by pardes"),
                   {});
    EXPECT_EQ(titulos, (QStringList{"Código", "Razão Social", "Situação", "Loja fantasia"}));
    // 7 x display width; 7 x size (1 to 29); last column widened to the grid.
    EXPECT_EQ(larguras.mid(0, 3), (QList<int>{77, 210, 7}));
    // The last column takes what is left of 690 pixels after the other three and a margin of 22:
    // 690 - 77 - 210 - 7 - 22 = 374.
    EXPECT_EQ(larguras.at(3), 690 - 77 - 210 - 7 - 22);
}

TEST_F(ListagemDialogosTest, MultiplaDevolveOsCodigosMarcados)
{
    QString titulo;
    dialogs.AnswerForm("TFormLAvanc", [&](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormLAvanc &>(Ativa(form));
        titulo = form.Caption();
        TDataSet &q = *d.Consulta();
        // Comes up sorted on the first real column, the mark column selected.
        EXPECT_EQ(d.DBGridB->SelectedIndex(), 0);
        // Column 0 holds the marks, so the search starts on column 1 although the grid selection
        // stays on 0.
        EXPECT_EQ(ColunaBuscaAtual, 1);
        q.Locate(QStringLiteral("parcod"), Variant(5002));
        TeclaEm(d.DBGridB, Qt::Key_Space);
        q.Locate(QStringLiteral("parcod"), Variant(5004));
        TeclaEm(d.DBGridB, Qt::Key_Space);
        q.Locate(QStringLiteral("parcod"), Variant(5005));
        // Two double clicks cancel out, so 5005 ends unmarked and must be missing from the result.
        d.DBGridBDblClick(d.DBGridB);
        d.DBGridBDblClick(d.DBGridB); // toggled back
        TeclaEm(d.DBGridB, Qt::Key_Return);
        return mrNone;
    });
    EXPECT_TRUE(MostraListagemMultipla(nullptr, {tela->EditCod}, true, true, false, SQLPartes(),
                                       {tela->EditDes}));
    EXPECT_EQ(titulo, QStringLiteral("Localização"));
    EXPECT_EQ(tela->EditCod->Text(), QStringLiteral("VÁRIOS"));
    // With several rows the code edit shows a word instead of a code, and the first description
    // edit receives the codes separated by commas. They are compared as a set because their order
    // is not part of the check.
    const QStringList codigos = tela->EditDes->Text().split(u',');
    EXPECT_EQ(QSet<QString>(codigos.begin(), codigos.end()), (QSet<QString>{"5002", "5004"}));
}

TEST_F(ListagemDialogosTest, MultiplaComUmaLinhaEscreveCodigoEDescricoes)
{
    dialogs.AnswerForm("TFormLAvanc", [&](TForm &form) -> TModalResult {
        TFormListagem &d = Ativa(form);
        d.Consulta()->Locate(QStringLiteral("parcod"), Variant(5003));
        TeclaEm(d.DBGridB, Qt::Key_Return); // none marked: the current row
        return mrNone;
    });
    EXPECT_TRUE(MostraListagemMultipla(nullptr, {tela->EditCod}, true, true, false, SQLPartes(),
                                       {tela->EditDes, tela->EditFan}));
    EXPECT_EQ(tela->EditCod->Text(), QStringLiteral("5003"));
    // The descriptions are the columns right after the code.
    EXPECT_EQ(tela->EditDes->Text(), QStringLiteral("JOAO PEREIRA"));
    EXPECT_EQ(tela->EditFan->Text(), QStringLiteral("Loja Central"));

    // Title click on the mark column marks every row; Esc gives up.
    int marcadas = -1;
    dialogs.AnswerForm("TFormLAvanc", [&](TForm &form) -> TModalResult {
        TFormListagem &d = Ativa(form);
        ClicaTitulo(d.DBGridB, 0);
        // Marks are stored as "X" in the check field, so a filter on it counts the marked rows. It
        // is removed before Esc, so the dialog closes with its full set of rows.
        d.Consulta()->SetFilter(QStringLiteral("check = 'X'"));
        d.Consulta()->SetFiltered(true);
        marcadas = d.Consulta()->RecordCount();
        d.Consulta()->SetFiltered(false);
        TeclaEm(d.DBGridB, Qt::Key_Escape);
        return mrNone;
    });
    EXPECT_FALSE(MostraListagemMultipla(nullptr, {tela->EditCod}, true, true, false, SQLPartes(),
                                        {tela->EditDes}));
    EXPECT_EQ(marcadas, 7);
    EXPECT_EQ(tela->EditCod->Text(), QStringLiteral("5003"));
}

// The screen whose query a record search reopens.
class TelaRegistro : public TForm
{
public:
    TelaRegistro()
    {
        // The query and the data source both belong to the screen and are deleted with it. The
        // parameter is set before Open, so the screen starts on record 5001.
        QueryPar = new TQuery(&dbvux(), this);
        QueryPar->SQL().SetText(
            QStringLiteral("select parcod, pardes from par where parcod = :parcod"));
        QueryPar->Params()[0].SetAsInteger(5001);
        QueryPar->Open();
        DsPar = new TDataSource(this);
        DsPar->SetDataSet(QueryPar);
    }
    TQuery *QueryPar;
    TDataSource *DsPar;
};

TEST_F(ListagemDialogosTest, PesquisaRegistroReabreAConsultaDaTelaComALinhaEscolhida)
{
    std::unique_ptr<TelaRegistro> registro(CreateForm<TelaRegistro>());
    QString linhaInicial;
    QStringList ordens;
    dialogs.AnswerForm("TFormL2", [&](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(Ativa(form));
        EXPECT_EQ(d.LabelInativos->Caption(), QStringLiteral("*Linha em vermelho INATIVOS*"));
        TQuery &q = *d.Consulta();
        // Placed on the screen's current row; sorted descending on ColunaBuscaAtual (0).
        linhaInicial = q.FieldByName(QStringLiteral("parcod")).AsString();
        // The seven codes are joined into one entry, so ordens ends with four: the initial order,
        // then the first name after each of the three clicks.
        ordens << ValoresColuna(q, QStringLiteral("parcod")).join(u' ');
        // Another column: ascending, again: descending, a third time: ascending.
        for (int i = 0; i < 3; ++i) {
            ClicaTitulo(d.DBGridB, 1);
            ordens << ValoresColuna(q, QStringLiteral("pardes")).first();
        }
        TypeText(d.DBGridB, QStringLiteral("MAR"));
        // Read right after typing, with no wait: this dialog narrows its rows as the keys arrive,
        // while TFormL waits for a pause.
        EXPECT_EQ(q.RecordCount(), 1);
        TeclaEm(d.DBGridB, Qt::Key_Return);
        return mrNone;
    });
    // The field to focus is one the reopening builds anew: it is found again by name.
    EXPECT_TRUE(PesquisaRegistro(
        QStringLiteral("select parcod, pardes from par where parcod between 5001 and 5999 and "
                       "pardes like :0 order by pardes"),
        registro->DsPar, registro->QueryPar->FindField(QStringLiteral("pardes")), true));
    EXPECT_EQ(linhaInicial, QStringLiteral("5001"));
    // ANAXLIMA comes before ANA_LIMA in ascending order because X has a lower character code than
    // the underscore.
    EXPECT_EQ(ordens, (QStringList{"5007 5006 5005 5004 5003 5002 5001", "ANAXLIMA",
                                   "PEDRO SILVA JOAO", "ANAXLIMA"}));
    // The chosen code is written to the parameter of the screen's query, which is then reopened;
    // the screen therefore moves from 5001 to 5002.
    EXPECT_EQ(registro->QueryPar->Params()[0].AsInteger(), 5002);
    EXPECT_TRUE(registro->QueryPar->Active());
    EXPECT_EQ(registro->QueryPar->FieldByName(QStringLiteral("pardes")).AsString(),
              QStringLiteral("MARIA SOUZA"));
    EXPECT_FALSE(OrdemDecrescenteBusca);

    // Cancelled: the screen's query is left as it was.
    dialogs.AnswerForm("TFormL2", [&](TForm &form) -> TModalResult {
        TeclaEm(Ativa(form).DBGridB, Qt::Key_Escape);
        return mrNone;
    });
    EXPECT_FALSE(PesquisaRegistro(SQLPartes(), registro->DsPar, nullptr, true));
    EXPECT_EQ(registro->QueryPar->Params()[0].AsInteger(), 5002);
}

// Further bound values (:1, :2 …) narrow the search and stay while the user sorts and types.
TEST_F(ListagemDialogosTest, PesquisaRegistroComParametrosMantemOsValores)
{
    std::unique_ptr<TelaRegistro> registro(CreateForm<TelaRegistro>());
    QStringList vistos;
    dialogs.AnswerForm("TFormL2", [&](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(Ativa(form));
        TQuery &q = *d.Consulta();
        vistos << ValoresColuna(q, QStringLiteral("parcod")).join(u' ');
        ClicaTitulo(d.DBGridB, 1);
        vistos << ValoresColuna(q, QStringLiteral("parcod")).join(u' ');
        TypeText(d.DBGridB, QStringLiteral("MAR"));
        vistos << ValoresColuna(q, QStringLiteral("parcod")).join(u' ');
        TeclaEm(d.DBGridB, Qt::Key_Return);
        return mrNone;
    });
    // The search text keeps :0, and the listed values fill :1 and :2 in order, giving the range
    // 5001 to 5002.
    EXPECT_TRUE(PesquisaRegistroParametros(
        QStringLiteral("select parcod, pardes from par where pardes like :0 and parcod between "
                       ":1 and :2 order by parcod"),
        {Variant(5001), Variant(5002)}, registro->DsPar, nullptr, true));
    // Fatal, because the next lines index the list, which would be empty had the script not run.
    // Two codes before and after the sort show that the range is still bound.
    ASSERT_EQ(vistos.size(), 3);
    EXPECT_EQ(vistos[0].split(u' ').size(), 2);
    EXPECT_EQ(vistos[1].split(u' ').size(), 2);
    EXPECT_EQ(registro->QueryPar->FieldByName(QStringLiteral("pardes")).AsString(),
              QStringLiteral("MARIA SOUZA"));
}

TEST_F(ListagemDialogosTest, PesquisaRegistroCoresPintaPelaSituacao)
{
    std::unique_ptr<TelaRegistro> registro(CreateForm<TelaRegistro>());
    QList<bool> vermelhas;
    dialogs.AnswerForm("TFormL2", [&](TForm &form) -> TModalResult {
        TFormListagem &d = Ativa(form);
        ClicaTitulo(d.DBGridB, 0); // ascending by code: 5001 … 5007
        d.DBGridB->SetSelectedIndex(2);
        // Lets pending paint events run, so the image shows the grid after the sort and the new
        // selection.
        QTest::qWait(20);
        // The viewport is grabbed, not the whole grid, so the cell rectangles match the image
        // coordinates without an offset.
        const QImage imagem = d.DBGridB->viewport()->grab().toImage();
        for (int linha = 0; linha < 7; ++linha) {
            // The selected column: the grid keeps it in view (a wide column before it may
            // scroll the others out of a 750-pixel listing).
            const QRect celula = d.DBGridB->CellRect(linha, 2);
            bool vermelha = false;
            for (int y = celula.top(); y <= celula.bottom() && !vermelha; ++y)
                for (int x = celula.left(); x <= celula.right() && !vermelha; ++x) {
                    const QColor cor = imagem.pixelColor(x, y);
                    // The limits accept the softened edges of red letters but reject black text
                    // and a white background, since white fails on green and blue. One such pixel
                    // is enough, and both loops then stop.
                    vermelha = cor.red() > 150 && cor.green() < 90 && cor.blue() < 90;
                }
            vermelhas << vermelha;
        }
        return mrCancel;
    });
    // A status missing from the list ("A") is drawn in black.
    EXPECT_FALSE(PesquisaRegistroCores(SQLPartes(), registro->DsPar, QStringLiteral("parsit"),
                                       false, true, nullptr, {clRed}, {QStringLiteral("I")}));
    // Positions count from 5001, so the red rows are the third and the sixth: 5003 and 5006, those
    // with status "I". The colour and status lists are matched by position.
    EXPECT_EQ(vermelhas, (QList<bool>{false, false, true, false, false, true, false}));
}

TEST_F(ListagemDialogosTest, PesquisaRegistroCoresDaLargura150AsColunasCalculadas)
{
    std::unique_ptr<TelaRegistro> registro(CreateForm<TelaRegistro>());
    QList<int> larguras;
    dialogs.AnswerForm("TFormL2", [&](TForm &form) -> TModalResult {
        TFormListagem &d = Ativa(form);
        for (int i = 0; i < d.DBGridB->Columns().Count(); ++i)
            larguras << d.DBGridB->Columns()[i]->Width();
        return mrCancel;
    });
    EXPECT_FALSE(PesquisaRegistroCores(
        QStringLiteral("select parcod, upper(parfan) as fantasia, parsit, pardes from par"
                       " where parcod between 5001 and 5999 and pardes like :0 order by pardes"),
        registro->DsPar, QStringLiteral("parsit"), false, true, nullptr, {clRed},
        {QStringLiteral("I")}));
    ASSERT_EQ(larguras.size(), 4);
    // Only upper(parfan) is an expression; it gets the fixed width while the plain columns beside
    // it do not.
    EXPECT_EQ(larguras[1], 150);
    EXPECT_NE(larguras[0], 150);
    EXPECT_NE(larguras[2], 150);
}

TEST_F(ListagemDialogosTest, ListagemEmCacheSoReconsultaQuandoOSQLMuda)
{
    const auto escolhe = [](int codigo) {
        // The code is captured by value because the returned script runs after escolhe has ended.
        return [codigo](TForm &form) -> TModalResult {
            TFormListagem &d = Ativa(form);
            d.Consulta()->Locate(QStringLiteral("parcod"), Variant(codigo));
            TeclaEm(d.DBGridB, Qt::Key_Return);
            return mrNone;
        };
    };
    const auto lista = [&] {
        return MostraListagemDestaqueCache(nullptr, {tela->EditCod}, true, clRed,
                                           QStringLiteral("I"), QStringLiteral("parsit"), true,
                                           false, SQLPartes(), {tela->EditDes});
    };
    dialogs.AnswerForm("TFormL4", escolhe(5004));
    EXPECT_TRUE(lista());
    EXPECT_EQ(tela->EditDes->Text(), QStringLiteral("ANA_LIMA"));
    // The statement text is remembered as the key of the cache: the same text reuses the open
    // query.
    EXPECT_EQ(UltimoSQLListagem, SQLPartes());

    // A new row is not seen while the statement is the same; the typed filter stays; the
    // column left selected comes back.
    InserePar(5050, QStringLiteral("NOVO"));
    int linhas = 0;
    int coluna = -1;
    dialogs.AnswerForm("TFormL4", [&](TForm &form) -> TModalResult {
        TFormListagem &d = Ativa(form);
        linhas = d.Consulta()->RecordCount();
        TeclaEm(d.DBGridB, Qt::Key_Right);
        TypeText(d.DBGridB, QStringLiteral("SILVA"));
        // Esc follows the typing at once, yet the filter is already in place and survives the
        // closing; the next opening sees it.
        TeclaEm(d.DBGridB, Qt::Key_Escape);
        return mrNone;
    });
    EXPECT_FALSE(lista());
    EXPECT_EQ(linhas, 7);
    EXPECT_EQ(ColunaListagemSalva, 1);
    EXPECT_TRUE(DMLocCompartilhado().QueryLoc->Active());
    dialogs.AnswerForm("TFormL4", [&](TForm &form) -> TModalResult {
        TFormListagem &d = Ativa(form);
        linhas = d.Consulta()->RecordCount();
        coluna = d.DBGridB->SelectedIndex();
        TeclaEm(d.DBGridB, Qt::Key_Escape);
        return mrNone;
    });
    EXPECT_FALSE(lista());
    // The two rows are those left by the SILVA filter typed in the previous opening, 5001 and
    // 5006.
    EXPECT_EQ(linhas, 2);
    EXPECT_EQ(coluna, 1);

    // Another statement runs again.
    dialogs.AnswerForm("TFormL4", escolhe(5050));
    // A semicolon changes the text but not the meaning, and that is enough to run the query again.
    // The choice of 5050 also shows that the old filter is gone, as NOVO does not contain SILVA.
    EXPECT_TRUE(MostraListagemDestaqueCache(nullptr, {tela->EditCod}, true, clRed,
                                            QStringLiteral("I"), QStringLiteral("parsit"), true,
                                            false, SQLPartes() + u';', {tela->EditDes}));
    EXPECT_EQ(tela->EditDes->Text(), QStringLiteral("NOVO"));
}

TEST_F(ListagemDialogosTest, ErroNaAberturaPassaELimpaListagemAberta)
{
    // No answer is queued because the query fails before a dialog can appear. The exception must
    // reach the caller, and the open flag must still be reset on the way out, or the program would
    // go on believing that a listing is open.
    EXPECT_THROW(Lista(true, QStringLiteral("select parcod from tabela_inexistente where pardes "
                                            "like :0 order by pardes")),
                 EDatabaseError);
    EXPECT_FALSE(ListagemAberta);
}

} // namespace
