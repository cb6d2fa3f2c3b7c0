/*
 * Drives the controls one by one and compares the events they raise, their state and what they
 * show. The recurring question is which changes raise an event: some controls do so when code sets
 * a value, others only for the user's choice, and setting the same value again raises nothing.
 * Handlers append to a log or a counter, which is compared after a run of steps, so the order of
 * the steps is part of each expectation. User actions are sent as mouse and key events, or
 * imitated by calling the Qt method or signal that such an action leads to.
 */
#include "UiTestHelpers.h"

#include "platform/rtl/DateUtils.h"

#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FileListBox.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeView.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

class ControlsTest : public UiTest
{
};

// An image of one plain colour, 16 by 16 pixels, for filling image lists.
QPixmap Square(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return pixmap;
}

TEST_F(ControlsTest, CheckBoxAndRadioGroupRaiseOnClickOnEveryChange)
{
    TForm form;
    auto *layout = new QVBoxLayout(&form);
    auto *check = new TCheckBox("Ativo", &form);
    auto *group = new TRadioGroup(&form);
    group->SetCaption("Frete");
    group->SetColumns(2);
    group->Items().Assign({"CIF", "FOB", "Terceiros"});
    layout->addWidget(check);
    layout->addWidget(group);
    QStringList log;
    check->OnClick = [&](QObject *) { log << QString("check %1").arg(check->Checked()); };
    group->OnClick = [&](QObject *) { log << QString("group %1").arg(group->ItemIndex()); };
    ShowActive(form);

    check->SetChecked(true); // by code: OnClick, as the original
    check->SetChecked(true); // no change, no event
    // A point 8 pixels from the left at half height lies on the indicator. The layout may stretch
    // the widget far beyond its text, and a click in the middle could then miss the part that
    // reacts.
    const auto onIndicator = [](QWidget *w) { return QPoint(8, w->height() / 2); };
    QTest::mouseClick(check, Qt::LeftButton, {}, onIndicator(check));
    group->SetItemIndex(1);
    QTest::mouseClick(group->Buttons(2), Qt::LeftButton, {}, onIndicator(group->Buttons(2)));
    QTest::mouseClick(group->Buttons(2), Qt::LeftButton, {},
                      onIndicator(group->Buttons(2))); // already chosen
    // Six steps give four entries: the repeated SetChecked(true) and the second click on the
    // chosen button change nothing and so log nothing.
    EXPECT_EQ(log, QStringList({"check 1", "check 0", "group 1", "group 2"}));
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_TRUE(group->Buttons(2)->isChecked());
    // Index -1 clears the choice, so even the button that was on goes off.
    group->SetItemIndex(-1);
    EXPECT_FALSE(group->Buttons(2)->isChecked());

    auto *radio = new TRadioButton("Sim", &form);
    int radioClicks = 0;
    // Of the two SetChecked(true) calls that follow, only the first changes the state, so the
    // count is 1.
    radio->OnClick = [&](QObject *) { ++radioClicks; };
    radio->SetChecked(true);
    radio->SetChecked(true);
    EXPECT_EQ(radioClicks, 1);
}

TEST_F(ControlsTest, ComboBoxRaisesEventsOnlyForTheUsersChoice)
{
    TComboBox combo;
    combo.SetStyle(csDropDownList);
    combo.Items().Assign({"10 - Dez", "2 - Dois"});
    QStringList log;
    combo.OnClick = [&](QObject *) { log << "click"; };
    combo.OnChange = [&](QObject *) { log << "change " + combo.Text(); };
    combo.SetItemIndex(1);
    // The text is matched to an item without regard to case: "10 - dez" picks "10 - Dez", item 0.
    // Neither this nor SetItemIndex may raise an event.
    combo.SetText("10 - dez");
    EXPECT_EQ(combo.ItemIndex(), 0);
    EXPECT_TRUE(log.isEmpty());
    combo.setCurrentIndex(1); // what a choice in the list does
    // Qt emits activated only for a choice made by the user, so the test has to emit it after
    // moving the index. The index goes first, as the handler reads the new text.
    emit combo.activated(1);
    EXPECT_EQ(log, QStringList({"click", "change 2 - Dois"}));
    combo.OnSelect = [&](QObject *) { log << "select"; };
    combo.setCurrentIndex(0);
    emit combo.activated(0);
    // With OnSelect set, it must be the last event of a choice; the entries before it are not
    // compared.
    EXPECT_EQ(log.last(), "select");
    EXPECT_EQ(combo.Items().IndexOf("2 - DOIS"), 1);
}

// Pages and tabs are counted separately: hiding a tab takes it off the tab bar but leaves its page
// in place, so a page's index and its tab's index can differ.
TEST_F(ControlsTest, PageControlHiddenTabsActivePageAndRefusedChanges)
{
    TPageControl pages;
    TTabSheet *dados = pages.AddPage("Dados");
    TTabSheet *credito = pages.AddPage("Crédito");
    TTabSheet *obs = pages.AddPage("Observações");
    auto *tabBar = pages.findChild<QTabBar *>();
    ASSERT_NE(tabBar, nullptr);
    EXPECT_EQ(pages.ActivePage(), dados);
    EXPECT_EQ(tabBar->count(), 3);

    // A wizard hides every tab and still moves between pages.
    for (int i = 0; i < pages.PageCount(); ++i)
        pages.Pages(i)->SetTabVisible(false);
    pages.SetActivePage(obs);
    EXPECT_EQ(pages.ActivePage(), obs);
    EXPECT_EQ(pages.ActivePageIndex(), 2);
    // No tab is left, yet the third page is active: the active page does not depend on the tab
    // bar.
    EXPECT_EQ(tabBar->count(), 0);
    EXPECT_FALSE(tabBar->isVisibleTo(&pages));

    for (int i = 0; i < pages.PageCount(); ++i)
        pages.Pages(i)->SetTabVisible(true);
    credito->SetTabVisible(false);
    // With "Crédito" hidden, "Observações" is page 2 but tab 1; the tab bar's indexes below are to
    // be read that way.
    EXPECT_EQ(tabBar->count(), 2);
    EXPECT_EQ(tabBar->tabText(tabBar->currentIndex()), "Observações");

    QStringList log;
    bool allow = false;
    pages.OnChanging = [&](QObject *, bool &allowChange) {
        log << "changing";
        allowChange = allow;
    };
    pages.OnChange = [&](QObject *) { log << "change " + pages.ActivePage()->Caption(); };
    // Tab 0 is "Dados". The handler sets allowChange to false, so the page must stay and the tab
    // bar must return to tab 1.
    tabBar->setCurrentIndex(0); // the user clicks "Dados"
    EXPECT_EQ(pages.ActivePage(), obs);
    EXPECT_EQ(tabBar->currentIndex(), 1);
    allow = true;
    tabBar->setCurrentIndex(0);
    EXPECT_EQ(pages.ActivePage(), dados);
    // The refused attempt logs only "changing"; the allowed one logs "changing" and then "change
    // Dados", with the new page already active when OnChange runs.
    EXPECT_EQ(log, QStringList({"changing", "changing", "change Dados"}));
    EXPECT_EQ(dados->PageIndex(), 0);
    EXPECT_EQ(obs->PageControl(), &pages);
}

TEST_F(ControlsTest, TreeViewNodesCarryImagesChecksAndData)
{
    TImageList images;
    images.Add(Square(Qt::red));
    images.Add(Square(Qt::green));
    TTreeView tree;
    // The images are set before any node exists, so each icon is drawn when its node's image index
    // is set.
    tree.SetImages(&images);
    TTreeNode *cadastros = tree.Items().AddChild(nullptr, "Cadastros");
    TTreeNode *clientes = tree.Items().AddChild(cadastros, "Clientes");
    clientes->SetData(QString("formcli"));
    clientes->SetImageIndex(1);
    TTreeNode *fornecedores = tree.Items().Add(clientes, "Fornecedores");
    fornecedores->SetChecked(true);
    // Added beside "Cadastros", so at top level. Depth first the nodes are now "Cadastros" 0,
    // "Clientes" 1, "Fornecedores" 2 and "Vendas" 3.
    TTreeNode *vendas = tree.Items().Add(cadastros, "Vendas");

    EXPECT_EQ(tree.Items().Count(), 4);
    EXPECT_EQ(tree.Items().Item(2), fornecedores);
    EXPECT_EQ(clientes->Parent(), cadastros);
    EXPECT_EQ(clientes->Level(), 1);
    EXPECT_EQ(clientes->GetNextSibling(), fornecedores);
    // "Fornecedores" has no child and no next sibling, so GetNext climbs to "Cadastros" and takes
    // the node after it.
    EXPECT_EQ(fornecedores->GetNext(), vendas);
    EXPECT_EQ(vendas->AbsoluteIndex(), 3);
    EXPECT_EQ(clientes->Data().toString(), "formcli");
    EXPECT_FALSE(clientes->icon(0).isNull());
    EXPECT_TRUE(fornecedores->Checked());
    // A node whose check mark was never set counts as not checked.
    EXPECT_FALSE(clientes->Checked());

    QStringList changes;
    tree.OnChange = [&](QObject *, TTreeNode *node) { changes << node->Text(); };
    tree.SetSelected(clientes);
    // This takes the signal's path to OnChange, while SetSelected above takes the direct one; each
    // must report exactly once.
    tree.setCurrentItem(vendas); // as the user's click does
    EXPECT_EQ(changes, QStringList({"Clientes", "Vendas"}));
    EXPECT_EQ(tree.Selected(), vendas);
    tree.FullExpand();
    EXPECT_TRUE(cadastros->Expanded());
    cadastros->DeleteChildren();
    // The two children are gone, and "Cadastros" and "Vendas" remain.
    EXPECT_EQ(tree.Items().Count(), 2);
}

TEST_F(ControlsTest, ToolBarStatusBarAndButtons)
{
    TForm form;
    auto *layout = new QVBoxLayout(&form);
    TImageList images;
    images.SetSize(24, 24);
    images.Add(Square(Qt::blue));
    images.Add(Square(Qt::darkGreen));
    auto *toolBar = new TToolBar(&form);
    toolBar->SetImages(&images);
    toolBar->SetShowCaptions(true);
    toolBar->SetButtonWidth(48);
    toolBar->SetButtonHeight(36);
    TToolButton *tbNovo = toolBar->AddButton("tbNovo", "&Novo", 0);
    toolBar->AddSeparator();
    TToolButton *tbGravar = toolBar->AddButton("tbGravar", "&Gravar", 1);
    auto *status = new TStatusBar(&form);
    for (int width : {300, 100, 50})
        status->Panels().Add().SetWidth(width);
    auto *edit = new TEdit(&form);
    layout->addWidget(toolBar);
    layout->addWidget(edit);
    layout->addWidget(status);

    // The separator counts as a button: two buttons and one separator make 3.
    EXPECT_EQ(toolBar->ButtonCount(), 3);
    // "Novo" fits in 48 pixels, so the button keeps the exact ButtonWidth and ButtonHeight.
    EXPECT_EQ(tbNovo->size(), QSize(48, 36));
    EXPECT_FALSE(tbGravar->icon().isNull());
    EXPECT_EQ(tbGravar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    status->Panels()[1].SetText("Consultando");
    EXPECT_EQ(status->Panels().Count(), 3);
    EXPECT_EQ(status->Panels()[1].Text(), "Consultando");
    EXPECT_EQ(status->Panels()[0].Width(), 300);
    // Panels wider than the form are cut at its edge: they never widen the form.
    status->Panels()[1].SetWidth(1900);
    // The three panels now ask for 300 + 1900 + 50 pixels; a status bar that passed this on would
    // push the form's hints past 1000.
    EXPECT_LT(form.minimumSizeHint().width(), 1000);
    EXPECT_LT(form.sizeHint().width(), 1000);
    status->Panels()[1].SetWidth(100);
    // ButtonWidth is the least width: a longer caption widens its own button, never cut.
    TToolButton *tbCarregar = toolBar->AddButton("tbCarregar", "Carreg. p/ Rota", 0);
    EXPECT_GE(tbCarregar->width(), tbCarregar->fontMetrics().horizontalAdvance("Carreg. p/ Rota"));
    EXPECT_GT(tbCarregar->width(), 48);
    // Only the button with the long caption grows; its neighbour keeps 48.
    EXPECT_EQ(tbNovo->width(), 48);

    // A toolbar button takes no focus: the edit keeps it, no exit runs.
    int exits = 0;
    int clicks = 0;
    edit->OnExit = [&](QObject *) { ++exits; };
    tbGravar->OnClick = [&](QObject *) { ++clicks; };
    // The form must be active before the edit can hold the focus that the click on the toolbar is
    // to leave alone.
    ShowActive(form);
    edit->SetFocus();
    QTest::mouseClick(tbGravar, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    tbGravar->SetEnabled(false);
    QTest::mouseClick(tbGravar, Qt::LeftButton);
    // The click on the disabled button must not reach OnClick, so the count stays at 1.
    EXPECT_EQ(clicks, 1);

    // Speed buttons of one group stay down one at a time.
    auto *sb1 = new TSpeedButton(&form);
    auto *sb2 = new TSpeedButton(&form);
    sb1->SetGroupIndex(1);
    sb2->SetGroupIndex(1);
    sb1->SetDown(true);
    sb2->SetDown(true);
    EXPECT_FALSE(sb1->Down());
    EXPECT_TRUE(sb2->Down());
    // click() goes through the same toggling as the user's click, and the button was already down.
    sb2->click();
    EXPECT_TRUE(sb2->Down()); // AllowAllUp off: stays down
}

TEST_F(ControlsTest, EditorsAndSmallControls)
{
    TMemo memo;
    memo.Lines().Add("primeira");
    memo.Lines().Add("segunda");
    // The memo's text has a break only between its lines, while Lines().Text() ends every line
    // with one, the last included.
    EXPECT_EQ(memo.Text(), "primeira\r\nsegunda");
    EXPECT_EQ(memo.Lines().Text(), "primeira\r\nsegunda\r\n");
    memo.Lines().Delete(0);
    EXPECT_EQ(memo.Lines()[0], "segunda");
    memo.SetText("a\r\nb\nc");
    // CR LF and a lone LF both separate lines, so this text has three.
    EXPECT_EQ(memo.Lines().Count(), 3);
    // Lines added at the end give the text of the lines joined: a closing line break is not a
    // line, an empty line added last shows only once another follows; only a change notifies.
    struct Caso
    {
        // The memo's text before, the line added, and the plain text expected afterwards; changes
        // is how often OnChange must run.
        const char *texto, *linha, *depois;
        int changes;
    } casos[] = {{"", "x", "x", 1},
                 {"", "", "", 0},
                 {"a", "", "a\n", 1},
                 {"a\n", "", "a\n", 0},
                 {"a\n", "x", "a\nx", 1},
                 {"a\n\n", "x", "a\n\nx", 1},
                 {"a\nb", "x\r\ny", "a\nb\nx\ny", 1}};
    for (const Caso &c : casos) {
        TMemo m;
        m.SetText(c.texto);
        int changes = 0;
        m.OnChange = [&](QObject *) { ++changes; };
        const int antes = m.Lines().Count();
        // Add returns the number of lines there were before it, even when the added text holds two
        // lines: "a\nb" with "x\r\ny" gives 2.
        EXPECT_EQ(m.Lines().Add(c.linha), antes) << c.texto;
        EXPECT_EQ(m.toPlainText(), c.depois) << c.texto;
        // Lines() must count as SplitLines does, so "a\n" is one line and "a\n\n" two.
        EXPECT_EQ(m.Lines().Count(), SplitLines(m.toPlainText()).size()) << c.texto;
        EXPECT_EQ(changes, c.changes) << c.texto;
    }

    TEdit edit;
    edit.SetCharCase(ecUpperCase);
    edit.SetText("São Paulo");
    // The upper-casing covers accented letters and applies to text set by code, not only to typed
    // text.
    EXPECT_EQ(edit.Text(), "SÃO PAULO");
    edit.SetMaxLength(5);
    EXPECT_EQ(edit.MaxLength(), 5);
    edit.SetColor(RGB(0, 128, 192));
    edit.Font().SetColor(clWhite);
    edit.Font().SetStyle(fsBold);
    // A TColor holds blue in its high byte and red in its low one: 0, 128, 192 is 00, 80, C0 in
    // hexadecimal and so becomes 0xC08000.
    EXPECT_EQ(edit.Color(), TColor(0xC08000));
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(0, 128, 192));
    EXPECT_EQ(edit.Font().Color(), clWhite);
    EXPECT_TRUE(edit.font().bold());

    TSpinEdit spin;
    spin.SetMinValue(1);
    spin.SetMaxValue(999);
    int spinChanges = 0;
    spin.OnChange = [&](QObject *) { ++spinChanges; };
    spin.SetValue(5000);
    // 5000 is cut to the maximum of 999, and this counts as a single change.
    EXPECT_EQ(spin.Value(), 999);
    EXPECT_EQ(spinChanges, 1);

    TDateTimePicker picker;
    int pickerChanges = 0;
    picker.OnChange = [&](QObject *) { ++pickerChanges; };
    picker.SetDateTime(MakeDateTime(QDate(2024, 2, 29), QTime(10, 30)));
    EXPECT_EQ(picker.Date(), QDate(2024, 2, 29));
    // The picker shows only the date, but the time of 10:30 must survive in DateTime(); the switch
    // to dtkTime below brings it to view.
    EXPECT_EQ(picker.DateTime(), MakeDateTime(QDate(2024, 2, 29), QTime(10, 30)));
    EXPECT_EQ(picker.DateTime().timeSpec(), Qt::UTC);
    EXPECT_EQ(picker.text(), "29/02/2024");
    EXPECT_TRUE(picker.calendarPopup());
    // A date set by code raises no OnChange, unlike the spin edit's value above.
    EXPECT_EQ(pickerChanges, 0);
    picker.SetKind(dtkTime);
    EXPECT_EQ(picker.text(), "10:30:00");

    TProgressBar progress;
    progress.SetMax(20);
    progress.SetStep(15);
    progress.StepIt();
    progress.StepIt();
    // Position wraps past the maximum: the first step gives 15, the second 30, which is 20 too
    // much by the maximum and leaves 10.
    EXPECT_EQ(progress.Position(), 10);

    TLabel label("&Nome:", nullptr);
    // The accelerator mark is not shown, but Caption() gives the text back as it was set.
    EXPECT_EQ(label.text(), "Nome:");
    EXPECT_EQ(label.Caption(), "&Nome:");

    TPopupMenu menu;
    auto *item = new TMenuItem("&Ocultar coluna", &menu);
    menu.Items()->Add(item);
    // A caption of a single hyphen makes a separator; it counts as an item and as an action of the
    // menu.
    auto *separator = new TMenuItem("-", &menu);
    menu.Items()->Add(separator);
    int menuClicks = 0;
    item->OnClick = [&](QObject *) { ++menuClicks; };
    item->trigger();
    EXPECT_EQ(menuClicks, 1);
    EXPECT_EQ(menu.Items()->Count(), 2);
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_EQ(menu.actions().size(), 2);
}

// A text the program sets shows from its start while the edit has no focus (a long client name
// its first characters, not its last); in the edit being typed in the cursor goes to its end.
TEST_F(ControlsTest, TextoDefinidoSemFocoMostraOInicio)
{
    TForm form;
    auto *layout = new QVBoxLayout(&form);
    auto *focada = new TEdit(&form);
    auto *edit = new TEdit(&form);
    auto *maiusculas = new TEdit(&form);
    maiusculas->SetCharCase(ecUpperCase);
    auto *mascara = new TMaskEdit(&form);
    for (TCustomEdit *e : std::initializer_list<TCustomEdit *>{focada, edit, maiusculas, mascara}) {
        // 80 pixels are far too few for the long text below, so the cursor's position decides
        // which part is seen.
        e->setFixedWidth(80);
        layout->addWidget(e);
    }
    ShowActive(form);
    focada->SetFocus();
    const QString longo = QStringLiteral("Supermercado Boa Compra Ltda - Filial Centro");
    struct Caso
    {
        const char *nome;
        TCustomEdit *edit;
        // Expected cursor position: 0 shows the start of the text, its full length shows the end.
        int cursor;
    } casos[] = {{"sem foco", edit, 0},
                 {"maiúsculas", maiusculas, 0},
                 {"edit de máscara", mascara, 0},
                 {"com foco", focada, int(longo.size())}};
    for (const Caso &c : casos) {
        c.edit->SetText(longo);
        EXPECT_EQ(c.edit->cursorPosition(), c.cursor) << c.nome;
        // Both sides are compared in upper case, as the edit with ecUpperCase changes the letters.
        EXPECT_EQ(c.edit->Text().toUpper(), longo.toUpper()) << c.nome;
    }
    // What the user then types into it goes where he puts the cursor.
    edit->SetFocus();
    // Moves the cursor to the end without selecting, so the typed character is added and replaces
    // nothing.
    edit->end(false);
    QTest::keyClicks(edit, "!");
    EXPECT_EQ(edit->Text(), longo + QStringLiteral("!"));
}

// A NUL character never stays in an edit, however it comes: typed, pasted, dropped or set.
TEST_F(ControlsTest, EditDropsNulCharacters)
{
    const QString nul(QChar(0));
    TEdit edit;
    edit.show();
    edit.setFocus();
    QTest::keyClicks(&edit, "ab");
    // A key event built by hand, whose text is the NUL character itself, sent between ordinary
    // keys to show that typing goes on normally after it.
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, nul);
    QApplication::sendEvent(&edit, &tecla);
    QTest::keyClicks(&edit, "c");
    EXPECT_EQ(edit.Text(), "abc");
    QGuiApplication::clipboard()->setText("x" + nul + "y");
    edit.paste();
    EXPECT_EQ(edit.Text(), "abcxy");
    // The cursor stands after the five characters kept; counting the dropped NUL would put it at
    // 6.
    EXPECT_EQ(edit.cursorPosition(), 5);
    edit.insert(nul + "z");
    EXPECT_EQ(edit.Text(), "abcxyz");
    edit.SetText("1" + nul + "2");
    EXPECT_EQ(edit.Text(), "12");
}

// The file list: the folder's files matching the mask (case aside), by name; Update() shows a
// file written later; several selected with MultiSelect, in list order.
TEST_F(ControlsTest, FileListBoxListsTheFolderByMask)
{
    QTemporaryDir dir;
    for (const char *name : {"b.txt", "A.TXT", "c.csv"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder whose name matches the mask; the list must leave it out and count only the two
    // files.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pasta.txt")));
    TFileListBox list;
    list.SetMask(QStringLiteral("*.txt"));
    list.SetDirectory(dir.path());
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.FileName(0), QStringLiteral("A.TXT"));
    EXPECT_EQ(list.FileName(1), QStringLiteral("b.txt"));
    QFile later(dir.filePath(QStringLiteral("a2.txt")));
    ASSERT_TRUE(later.open(QIODevice::WriteOnly));
    later.close();
    // The list is read when the folder is set, not watched: the new file is missing until
    // Update().
    EXPECT_EQ(list.Count(), 2);
    list.Update();
    EXPECT_EQ(list.Count(), 3);

    // The order is now "A.TXT", "a2.txt", "b.txt", so indexes 0 and 2 are the first and last file.
    // In single selection the second call replaces the first.
    list.SetSelected(0, true);
    list.SetSelected(2, true);
    EXPECT_EQ(list.SelectedFiles(), QStringList{QStringLiteral("b.txt")}); // single selection
    list.SetMultiSelect(true);
    list.SetSelected(0, true);
    list.SetSelected(2, true);
    EXPECT_EQ(list.SelectedFiles(),
              (QStringList{QStringLiteral("A.TXT"), QStringLiteral("b.txt")}));
    // "a2.txt" lies between the two selected files and must stay unselected: the calls mark single
    // rows, not a range.
    EXPECT_FALSE(list.Selected(1));

    list.SetDirectory(QString());
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
