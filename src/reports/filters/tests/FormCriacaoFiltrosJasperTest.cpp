/*
 * Drives the filter designer screen through its buttons, grids and dialogs, and checks the result
 * on screen, in the database and in the definition file. The fixture empties the report tables,
 * sets the sequences and registers the report screens before each test; its helpers then open the
 * screen, start a report, add filters and search. Answers to dialogs and messages must be queued
 * before the click that opens them. The definition lives in the screen's data object until
 * "Gravar" writes it to the file and to relatorioxml.
 */
#include "reports/filters/FormCriacaoFiltrosJasper.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/listings/FormL2.h"
#include "core/tests/ValidacaoTestSupport.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/ToolBar.h"
#include "registrations/tests/CadastrosTestSupport.h"
#include "reports/RegistroRelatorios.h"
#include "reports/filters/CriadorFiltrosJasper.h"
#include "reports/filters/DMRelatorio.h"
#include "reports/filters/DadosRelatorioJasper.h"
#include "reports/filters/FormFiltroJasperArquivo.h"
#include "reports/filters/ItemRelatorioJasper.h"
#include "testsupport/PastaProgramaTeste.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace designer_filtros_teste {

// Fixture for the designer tests. It combines the test database and dialog answers of its base
// with a program folder for the definition files, and leaves no form open between tests.
class FormCriacaoFiltrosJasperTest : public ValidacaoTest
{
protected:
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.Login = LoginSuporte; // every right
        LiberaListaForms(ListaFormsAbertos);
        ExecutaSQL(QStringLiteral("delete from menurel"));
        ExecutaSQL(QStringLiteral("delete from relatorio"));
        // The next draws give report 12 and menu row 41, hence the fixed names "rel12" and
        // "rel12.xml" in the tests.
        ExecutaSQL(QStringLiteral("select setval('relatorio_relatoriocod_seq', 11)"));
        ExecutaSQL(QStringLiteral("select setval('menurel_menucod_seq', 40)"));
        // Starts from an empty screen registry and then adds the report screens, as the designer
        // is opened by its registered key, "formrel".
        LimpaRegistroTelas();
        RegistrarTelasRelatorios();
    }
    void TearDown() override
    {
        // The open forms go first, then the designer if it still exists; deleting a null pointer
        // does nothing.
        LiberaListaForms(ListaFormsAbertos);
        delete FormCriacaoFiltrosJasper.data();
        LimpaRegistroTelas();
        // Objects released with deleteLater would otherwise wait for an event loop. They are
        // destroyed here, while the base fixture is still set up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ValidacaoTest::TearDown();
    }

    TFormCriacaoFiltrosJasper &Abre()
    {
        return AbreTelaAtiva(QStringLiteral("formrel"), FormCriacaoFiltrosJasper);
    }
    // "Novo" with the report's name and file typed in.
    void Novo(TFormCriacaoFiltrosJasper &f, const QString &nome, const QString &jasper)
    {
        Clica(f.tbNovo);
        Digita(f.DBEdit1, nome);
        Digita(f.DBEdit2, jasper);
    }
    // A new filter through the dialog.
    void NovoFiltro(TFormCriacaoFiltrosJasper &f, const QString &nome, int tipo)
    {
        // The answer is queued before the click on bbNovo, because the dialog is already over when
        // Click returns. It returns mrNone since the click on OK inside it decides the outcome.
        dialogs.AnswerForm(QStringLiteral("TFormAddFiltroJasper"), [=](TForm &form) {
            auto &d = dynamic_cast<TFormAddFiltroJasper &>(form);
            d.EditNome->SetText(nome);
            d.rgTipo->SetItemIndex(tipo);
            d.bbOk->Click();
            return mrNone;
        });
        f.bbNovo->Click();
    }
    // The report chosen in the search dialog by its code.
    void Busca(TFormCriacaoFiltrosJasper &f, int codigo)
    {
        dialogs.AnswerForm(QStringLiteral("TFormL2"), [=](TForm &form) {
            auto &d = dynamic_cast<TFormL2 &>(form);
            // Places the cursor on the report first; Return in the grid then picks the current
            // row, as a user would.
            EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("relatoriocod"), codigo));
            QTest::keyClick(d.DBGridB, Qt::Key_Return);
            return mrNone;
        });
        Clica(f.tbBuscar);
    }
    static QStringList Lista(TFormCriacaoFiltrosJasper &f)
    {
        // Row 0 holds the titles. A list without filters still has one blank row, so it reads as a
        // single "=" and not as an empty list.
        QStringList l;
        for (int r = 1; r < f.vlParametros->RowCount(); ++r)
            l << f.vlParametros->Keys(r) + QLatin1Char('=') + f.vlParametros->Cells(1, r);
        return l;
    }
    static QStringList Coluna(TStringGrid *g, int col)
    {
        QStringList l;
        for (int r = 1; r < g->RowCount(); ++r)
            l << g->Cells(col, r);
        return l;
    }
    // Finds a preview control by its name, a prefix plus the filter's name, such as
    // "EditCodCliente". It looks only at direct children of the preview sheet and gives null when
    // there is none, which the tests use to prove a removal.
    template <class T> static T *Preview(TFormCriacaoFiltrosJasper &f, const QString &nome)
    {
        return f.TbSPreview->findChild<T *>(nome, Qt::FindDirectChildrenOnly);
    }
    static int LinhaDe(TStringGrid *g, const QString &propriedade)
    {
        // Adds 1 for the title row: PosX, third in the lookup's list, has index 2 and row 3. A
        // property that is not there gives 0, the title row, since indexOf returns -1.
        return int(Coluna(g, 0).indexOf(propriedade)) + 1;
    }
    QString Armazenado(int codigo)
    {
        return RetornaValorSQL(QStringLiteral("select relatorioxml from relatorio where "
                                              "relatoriocod = :0"),
                               Variant(codigo))
            .AsString();
    }

    // As a member it is created before SetUp and removed after TearDown, so the folder exists for
    // as long as a screen may use it.
    TPastaProgramaTeste pasta;
};

// A report designed from "Novo" to "Gravar" as a user does it: a lookup filter "Cliente" placed
// by default and moved by typing its PosX, the filter list's buttons, the multi-line box; saved
// to the program folder and relatorioxml; removing a filter drops it at the next save; "Buscar"
// reads the definition back.
TEST_F(FormCriacaoFiltrosJasperTest, FiltrosDesenhadosGravadosELidosDeVolta)
{
    TFormCriacaoFiltrosJasper &f = Abre();
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("FILTROS DE RELATÓRIOS [v16.02.03.01]"));
    QStringList barra;
    for (int i = 0; i < f.ToolBar1->ButtonCount(); ++i)
        if (!f.ToolBar1->Buttons(i)->objectName().isEmpty())
            barra << f.ToolBar1->Buttons(i)->objectName();
    EXPECT_EQ(barra, (QStringList{"tbNovo", "tbAlterar", "tbGravar", "tbExcluir", "tbBuscar",
                                  "tbExecutar", "tbAjuda", "tbSair"}));
    // Filters can be edited only while a report is being inserted or changed.
    EXPECT_FALSE(f.gbFiltros->isEnabled());

    // Any text in the name and the report file, as typed.
    Novo(f, QStringLiteral("Vendas 2024"), QStringLiteral("/opt/rel/ov_venda_acumulada.jasper"));
    EXPECT_TRUE(f.Caption().isEmpty());
    EXPECT_TRUE(f.gbFiltros->isEnabled());
    EXPECT_FALSE(f.bbSubir->Enabled());
    NovoFiltro(f, QStringLiteral("Cliente"), 2);
    EXPECT_EQ(Lista(f), QStringList{"Cliente=LooKup de Busca"});
    EXPECT_EQ(f.gbAtributos->title(), QStringLiteral("Atributos - Cliente"));
    // The grid shows the properties in alphabetical order and leaves out Nome, which appears in
    // the box's title instead.
    EXPECT_EQ(Coluna(f.sgAtributos, 0),
              (QStringList{"Largura", "Largura2", "PosX", "PosY", "Rotulo", "SQL"}));
    // The start values of a new lookup: width 50 at position 50, 100. An empty SQL is shown as
    // "vazio", and the third column marks it "grande" as a property for the multi-line box.
    EXPECT_EQ(Coluna(f.sgAtributos, 1), (QStringList{"50", "", "50", "100", "", "vazio"}));
    EXPECT_EQ(Coluna(f.sgAtributos, 2), (QStringList{"", "", "", "", "", "grande"}));
    EXPECT_EQ(f.sgAtributos->CellColor(1, 6), clInfoBk);
    EXPECT_EQ(f.sgAtributos->CellColor(1, 3), clDefault);
    // The column with the marks has width 0: it carries data for the grid and is not meant to be
    // seen.
    EXPECT_EQ(f.sgAtributos->ColWidths(2), 0);
    ASSERT_NE(Preview<TLabel>(f, "LabelCliente"), nullptr);
    EXPECT_EQ(Preview<TLabel>(f, "LabelCliente")->pos(), QPoint(50, 100));
    ASSERT_NE(Preview<TEdit>(f, "EditCodCliente"), nullptr);
    // The edit sits 15 pixels below its label, 100 + 15 = 115, and takes its width of 50 from
    // Largura.
    EXPECT_EQ(Preview<TEdit>(f, "EditCodCliente")->geometry(), QRect(50, 115, 50, 21));

    // Column 0 cannot be chosen; "200" typed into PosX moves the preview at each key.
    EXPECT_FALSE(f.sgAtributos->SelectCell(0, 3));
    ASSERT_TRUE(f.sgAtributos->SelectCell(1, LinhaDe(f.sgAtributos, "PosX")));
    f.sgAtributos->SetFocus();
    QList<int> posicoes;
    // The first key goes to the grid, which opens its cell editor and replaces the old "50". The
    // later keys must go to that editor, which exists only from here on.
    QTest::keyClick(f.sgAtributos, Qt::Key_2);
    posicoes << Preview<TEdit>(f, "EditCodCliente")->x();
    auto *editor = qobject_cast<QLineEdit *>(f.sgAtributos->InplaceEditor());
    ASSERT_NE(editor, nullptr);
    for (const char c : {'0', '0'}) {
        QTest::keyClick(editor, c);
        posicoes << Preview<TEdit>(f, "EditCodCliente")->x();
    }
    // One position per key: "2", "20" and "200" each move the control at once, without waiting for
    // the cell to be left.
    EXPECT_EQ(posicoes, (QList<int>{2, 20, 200}));
    EXPECT_EQ(f.FItemAtual()->PosX(), QStringLiteral("200"));
    EXPECT_TRUE(f.FAlterado());

    // Three filters: up off on the first row, down off on the last; "down" leaves the focus on
    // the second row.
    NovoFiltro(f, QStringLiteral("P_DTINI"), 1);
    NovoFiltro(f, QStringLiteral("P_TIPO"), 3);
    EXPECT_EQ(f.vlParametros->Row(), 3);
    EXPECT_TRUE(f.bbSubir->Enabled());
    EXPECT_FALSE(f.bbDescer->Enabled());
    // Choosing a row by itself must refresh the up and down buttons.
    f.vlParametros->SetRow(1);
    EXPECT_FALSE(f.bbSubir->Enabled());
    EXPECT_TRUE(f.bbDescer->Enabled());
    f.bbDescer->Click();
    EXPECT_EQ(Lista(f), (QStringList{"P_DTINI=Campo de Data ou Período", "Cliente=LooKup de Busca",
                                     "P_TIPO=ComboBox"}));
    // The selection follows the moved filter from row 1 to row 2, so pressing "down" again would
    // move the same one.
    EXPECT_EQ(f.vlParametros->Row(), 2);
    EXPECT_TRUE(f.vlParametros->hasFocus());
    EXPECT_EQ(f.FItemAtual()->Nome(), QStringLiteral("Cliente"));

    // The multi-line box of an empty Itens left untouched keeps it empty; typed lines go in.
    f.vlParametros->SetRow(3);
    const int itens = LinhaDe(f.sgAtributos, "Itens");
    ASSERT_TRUE(f.sgAtributos->SelectCell(1, itens));
    EXPECT_TRUE(f.gbMultiLinha->isVisible());
    EXPECT_TRUE(f.MemoMultLinha->hasFocus());
    EXPECT_TRUE(f.MemoMultLinha->Text().isEmpty());
    // Moving the focus elsewhere is what closes the box and stores its text.
    f.DBEdit1->SetFocus();
    EXPECT_FALSE(f.gbMultiLinha->isVisible());
    EXPECT_TRUE(f.FItemAtual()->ObterValor(QStringLiteral("Itens")).isEmpty());
    // Goes to the next row and back, so that selecting the Itens cell is a change again and
    // reopens the box.
    f.sgAtributos->SelectCell(1, itens + 1);
    ASSERT_TRUE(f.sgAtributos->SelectCell(1, itens));
    EXPECT_TRUE(f.MemoMultLinha->hasFocus());
    QTest::keyClicks(f.MemoMultLinha, QStringLiteral("Todos"));
    QTest::keyClick(f.MemoMultLinha, Qt::Key_Return);
    QTest::keyClicks(f.MemoMultLinha, QStringLiteral("Abertos"));
    f.DBEdit1->SetFocus();
    // Accepts both kinds of line break, as only the lines themselves matter here.
    EXPECT_EQ(
        f.FItemAtual()->ObterValor(QStringLiteral("Itens")).split(QRegularExpression("\r?\n")),
        (QStringList{"Todos", "Abertos"}));
    ASSERT_NE(Preview<QWidget>(f, "ComboBoxP_TIPO"), nullptr);

    Clica(f.tbGravar);
    EXPECT_EQ(f.FDM()->QRelatorio->State(), dsBrowse);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select relatoriodes || '|' || relatorioarqjasper "
                                             "|| '|' || menuform from relatorio join menurel on "
                                             "menurelatoriocod = relatoriocod"))
                  .AsString(),
              QStringLiteral("Vendas 2024|/opt/rel/ov_venda_acumulada.jasper|rel12"));
    QFile arquivo(pasta.Arquivo(QStringLiteral("rel12.xml")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // The column lacks the file's last line break, so it is added before comparing. Reading as
    // Latin-1 loses nothing, because the file is plain ASCII with references for the other
    // characters.
    EXPECT_EQ(Armazenado(12) + QStringLiteral("\r\n"), QString::fromLatin1(arquivo.readAll()));
    {
        TDadosRelatorioJasper lido;
        lido.Carregar(pasta.Arquivo(QStringLiteral("rel12.xml")));
        ASSERT_EQ(lido.Count(), 3);
        // Index 1 and not 0: the saved order is the one left by the "down" button.
        EXPECT_EQ(lido.Item(1)->Nome(), QStringLiteral("Cliente"));
        EXPECT_EQ(lido.Item(1)->PosX(), QStringLiteral("200"));
        EXPECT_EQ(lido.Jasper(), QStringLiteral("/opt/rel/ov_venda_acumulada.jasper"));
        EXPECT_EQ(lido.Arquivo(), QStringLiteral("rel12.xml"));
    }
    // "Executar": the definition as saved, default captions, not in the open-screen list.
    ASSERT_TRUE(f.tbExecutar->Enabled());
    // The window that runs the filters is not in the open-screen list, so it is found as the one
    // top-level widget that was not there before.
    const QWidgetList antes = QApplication::topLevelWidgets();
    Clica(f.tbExecutar);
    QPointer<TFormFiltroJasperArquivo> execucao;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *e = qobject_cast<TFormFiltroJasperArquivo *>(w); e && !antes.contains(w))
            execucao = e;
    ASSERT_FALSE(execucao.isNull());
    EXPECT_EQ(execucao->Caption(), QStringLiteral("Filtro Arquivo"));
    EXPECT_EQ(execucao->FCriador()->Count(), 3);
    EXPECT_EQ(LocalizaFormAberto(ListaFormsAbertos, execucao.data()), nullptr);
    // TearDown frees the forms in the list, and this one is not there, so the test deletes it
    // itself.
    delete execucao.data();

    // Removing Cliente asks first; the next "Gravar" drops it from file and column.
    Clica(f.tbAlterar);
    f.vlParametros->SetRow(2);
    EsperaMensagem(QStringLiteral("Tem certeza que deseja remover o filtro: Cliente?"),
                   MENS_CONFIRMACAO, mrYes);
    f.bbExcluir->Click();
    EXPECT_EQ(Lista(f), (QStringList{"P_DTINI=Campo de Data ou Período", "P_TIPO=ComboBox"}));
    EXPECT_EQ(Preview<TEdit>(f, "EditCodCliente"), nullptr);
    // The removal has changed only the screen's copy so far; the stored definition keeps Cliente
    // until the save below.
    EXPECT_TRUE(Armazenado(12).contains(QStringLiteral("Cliente")));
    // Ctrl+S saves while editing.
    f.vlParametros->SetFocus();
    QTest::keyClick(f.vlParametros, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(f.FDM()->QRelatorio->State(), dsBrowse);
    EXPECT_FALSE(Armazenado(12).contains(QStringLiteral("Cliente")));
    EXPECT_TRUE(Armazenado(12).contains(QStringLiteral("P_TIPO")));

    // "Novo" empties caption and list; "Buscar" of report 12 reads its definition back.
    Clica(f.tbNovo);
    EXPECT_TRUE(f.Caption().isEmpty());
    EXPECT_EQ(Lista(f), QStringList{"="});
    EsperaMensagem(QStringLiteral("Deseja realmente desistir da operação?"), MENS_CONFIRMACAO,
                   mrYes);
    // Escape goes to the focused control, as from the keyboard, or to the form itself when nothing
    // has the focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f, Qt::Key_Escape);
    EXPECT_EQ(f.FDM()->QMenuRel->State(), dsBrowse);
    Busca(f, 12);
    EXPECT_EQ(f.Caption(), QStringLiteral("rel12.xml"));
    EXPECT_EQ(Lista(f), (QStringList{"P_DTINI=Campo de Data ou Período", "P_TIPO=ComboBox"}));
    ASSERT_NE(Preview<QWidget>(f, "ComboBoxP_TIPO"), nullptr);

    // A stored definition cut short: the error reaches the application's handler and neither
    // list nor preview keeps the previous report's filters.
    ExecutaSQL(QStringLiteral("update relatorio set relatorioxml = left(relatorioxml, 200)"));
    QString erro;
    // The handler refers to a local variable, so it has to be taken off again before that variable
    // goes out of scope.
    Application().OnException = [&](QObject *, const Exception &e) { erro = e.Message(); };
    Busca(f, 12);
    Application().OnException = nullptr;
    EXPECT_FALSE(erro.isEmpty());
    // The lone "=" is the blank row of an empty list.
    EXPECT_EQ(Lista(f), QStringList{"="});
    EXPECT_EQ(Preview<QWidget>(f, "ComboBoxP_TIPO"), nullptr);
    // Every queued answer was used, so each expected dialog really opened.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The dialog keeps asking until a name and a kind are given; a missing report name stops
// "Gravar" at the post, nothing written and the screen still editing.
TEST_F(FormCriacaoFiltrosJasperTest, Recusas)
{
    TFormCriacaoFiltrosJasper &f = Abre();
    Novo(f, QString(), QStringLiteral("ov_x"));
    QStringList mensagens;
    // One opening of the dialog covers three clicks on OK: no name, a name but no kind, then both.
    // The two refusals leave ModalResult at mrNone and the dialog open; the third click closes it.
    dialogs.AnswerForm(QStringLiteral("TFormAddFiltroJasper"), [&](TForm &form) {
        auto &d = dynamic_cast<TFormAddFiltroJasper &>(form);
        EsperaMensagem(QStringLiteral("Informe o nome do novo filtro"));
        d.bbOk->Click();
        d.EditNome->SetText(QStringLiteral("P_VAL"));
        EsperaMensagem(QStringLiteral("Informe o tipo do novo filtro"));
        d.bbOk->Click();
        EXPECT_EQ(d.ModalResult(), mrNone);
        d.rgTipo->SetItemIndex(0);
        d.bbOk->Click();
        return mrNone;
    });
    f.bbNovo->Click();
    EXPECT_EQ(Lista(f), QStringList{"P_VAL=Campo Valor"});
    // Cancelled: nothing added.
    dialogs.AnswerForm(QStringLiteral("TFormAddFiltroJasper"), mrCancel);
    f.bbNovo->Click();
    EXPECT_EQ(f.FDados()->Count(), 1);

    // The check comes before the report is posted, so the counts below stay at 0 and no definition
    // file appears.
    EsperaMensagem(QStringLiteral("É obrigatório o preenchimento do campo \"Nome\""));
    Clica(f.tbGravar);
    EXPECT_EQ(f.FDM()->QRelatorio->State(), dsInsert);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from relatorio")).AsInteger(), 0);
    EXPECT_FALSE(QFile::exists(pasta.Arquivo(QStringLiteral("rel12.xml"))));

    // "..." writes the chosen file's full name.
    dialogs.AnswerOpenFile({QStringLiteral("/opt/rel/ov_y.jasper")});
    f.SbDir1->Click();
    EXPECT_EQ(f.FDM()->QRelatorio->FieldByName(QStringLiteral("relatorioarqjasper")).AsString(),
              QStringLiteral("/opt/rel/ov_y.jasper"));

    // The definition file cannot be written: everything rolled back, the message shown, the
    // screen still editing; saved once the file can be written.
    Digita(f.DBEdit1, QStringLiteral("Compras"));
    // Makes a folder with content where the definition file should go. No file can be written over
    // it, whatever rights the test runs with.
    ASSERT_TRUE(QDir().mkpath(pasta.Arquivo(QStringLiteral("rel12.xml/x"))));
    QString falha;
    // Takes the failure message from the dialog without fixing its wording; it only has to be
    // there.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [&](TForm &mens) {
        falha = mens.DialogText();
        return mrOk;
    });
    Clica(f.tbGravar);
    EXPECT_FALSE(falha.isEmpty());
    EXPECT_TRUE(f.Editando());
    // The report and menu rows were part of the same save as the file, so its failure must take
    // them back too.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from relatorio")).AsInteger(), 0);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from menurel")).AsInteger(), 0);
    ASSERT_TRUE(QDir(pasta.Arquivo(QStringLiteral("rel12.xml"))).removeRecursively());
    // The second save keeps code 12. A sequence is not set back by a rollback, so drawing again
    // would have given 13: the code stays with the record being edited.
    Clica(f.tbGravar);
    EXPECT_FALSE(f.Editando());
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select relatoriodes || '|' || menuform || '|' || "
                                             "relatoriocod from relatorio join menurel on "
                                             "menurelatoriocod = relatoriocod"))
                  .AsString(),
              QStringLiteral("Compras|rel12|12"));
    EXPECT_TRUE(Armazenado(12).contains(QStringLiteral("P_VAL")));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "Menu Pai" lists and names only top-level groups.
TEST_F(FormCriacaoFiltrosJasperTest, MenuPaiSoGruposDoTopo)
{
    // A group of the top level names itself as its group, as 90001 does; 90002 points to 90001 and
    // so is an entry below it.
    ExecutaSQL(QStringLiteral("insert into menu (menucod, menudes, menugrupo) values "
                              "(90001, 'ZZ GRUPO TESTE', 90001), (90002, 'ZZ ITEM TESTE', 90001) "
                              "on conflict do nothing"));
    QString lista, descricao;
    // The second argument chooses the query: 2 gives the list for the search, 1 the one that finds
    // a description by code.
    TFormCriacaoFiltrosJasper::RetornaSQLMenu(nullptr, 2, lista);
    EXPECT_TRUE(lista.isEmpty()) << "only for DBEditMenuCod";
    // Only the object's name counts, so a bare QObject can stand in for the edit.
    QObject codigo;
    codigo.setObjectName(QStringLiteral("DBEditMenuCod"));
    TFormCriacaoFiltrosJasper::RetornaSQLMenu(&codigo, 2, lista);
    TFormCriacaoFiltrosJasper::RetornaSQLMenu(&codigo, 1, descricao);
    TQuery q;
    q.SetDatabase(&dbvux());
    q.SQL().SetText(lista);
    // The pattern limits the result to the two rows of this test, whatever else the menu table
    // holds.
    q.Params()[0].SetAsString(QStringLiteral("ZZ %"));
    q.Open();
    QStringList achados;
    for (; !q.Eof(); q.Next())
        achados << q.Fields(1).AsString();
    EXPECT_EQ(achados, QStringList{"ZZ GRUPO TESTE"});
    EXPECT_EQ(RetornaValorSQL(descricao, 90001).AsString(), QStringLiteral("ZZ GRUPO TESTE"));
    // A code below the top level gets no description, so it cannot be mistaken for a valid parent.
    EXPECT_TRUE(RetornaValorSQL(descricao, 90002).AsString().isEmpty());
}

// The preview with one filter of each kind (PNG for review).
TEST_F(FormCriacaoFiltrosJasperTest, PreVisualizacaoComCincoFiltros)
{
    TFormCriacaoFiltrosJasper &f = Abre();
    Novo(f, QStringLiteral("Vendas por Região"), QStringLiteral("ov_vendas_regiao"));
    const QStringList nomes{"P_VAL", "P_DTINI", "P_CLI", "P_TIPO", "P_SIT"};
    for (int i = 0; i < 5; ++i) {
        // The position in the list is also the kind's index in the dialog, so the five names cover
        // the kinds 0 to 4.
        NovoFiltro(f, nomes[i], i);
        TItemRelatorioJasper *item = f.FItemAtual();
        // Lays the filters out in two columns and three rows: number 3 goes to x = 20 + 260 = 280
        // and y = 20 + 70 = 90, number 4 to 20 and 160.
        item->SetPosX(QString::number(20 + (i % 2) * 260));
        item->SetPosY(QString::number(20 + (i / 2) * 70));
        item->SetRotulo(nomes[i].mid(2));
        item->SetLargura(QStringLiteral("120"));
        // The kinds differ in their properties and DefinirValor refuses an unknown one, so each is
        // asked for first.
        if (item->TemPropriedade(QStringLiteral("Itens")))
            item->DefinirValor(QStringLiteral("Itens"), QStringLiteral("Todos\r\nAbertos"));
        if (item->TemPropriedade(QStringLiteral("Altura")))
            item->DefinirValor(QStringLiteral("Altura"), QStringLiteral("60"));
    }
    // The items were changed directly and not through the grid, so the preview has to be built
    // again to show it.
    f.FCriador()->MontarControles();
    EXPECT_EQ(f.FCriador()->Count(), 5);
    f.vlParametros->SetRow(4);
    f.sgAtributos->SelectCell(1, LinhaDe(f.sgAtributos, "Largura"));
    f.resize(1000, 600);
    // Lets the resize and the pending paint events take effect before the picture is taken.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.grab().save(QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("FormCriacaoFiltrosJasper.png"))));
}

} // namespace designer_filtros_teste
