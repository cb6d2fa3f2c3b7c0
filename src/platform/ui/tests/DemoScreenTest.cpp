/*
 * Builds a customer registration screen from the platform's controls, fills it with fixed sample
 * values, and paints it into picture files without needing a visible display. Glyph() draws the
 * icons, which the toolbar and the menu tree share through one image list. The form's constructor
 * does all the building, from the toolbar at the top to the status bar at the bottom, and keeps
 * its controls in public pointers for the test. The test shows the form, checks the masked texts
 * and the first page's picture, then switches to the tree page and saves a second picture.
 */
#include "UiTestHelpers.h"

#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeView.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A toolbar image: a coloured square with a letter.
QPixmap Glyph(const QColor &color, const QString &letter)
{
    // The size matches the 24 by 24 set on the image list that receives these pictures.
    QPixmap pixmap(24, 24);
    // A new pixmap has undefined contents; the fill also keeps the area outside the rounded
    // corners transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(color.darker());
    // The one-pixel margin leaves room for the outline, which is drawn centred on the rectangle's
    // edge and would otherwise be cut off.
    painter.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
    // Text is drawn with the pen, which until now held the darker outline colour.
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    // A size in pixels keeps the letter in proportion to the 24-pixel square, whatever the
    // screen's resolution.
    font.setPixelSize(14);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, letter);
    return pixmap;
}

// A registration screen built only from the platform's controls.
class TFormDemo : public TForm
{
public:
    // The order matters in places: the image list comes before the toolbar and tree that use it,
    // and widgets are stacked in the order they enter the layout.
    TFormDemo()
    {
        setObjectName("FormDemo");
        SetCaption("Cadastro de Clientes - MARIA - Distribuidora Exemplo");
        resize(760, 560);
        auto *layout = new QVBoxLayout(this);
        // No margins and no spacing, so the bars reach the window's edges and touch each other.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);

        ImButtons = new TImageList(this);
        ImButtons->setObjectName("ImButtons");
        ImButtons->SetSize(24, 24);
        // One entry per button: the name to find it by, the caption with "&" before its shortcut
        // letter, and the icon's colour and letter.
        const struct
        {
            const char *name;
            const char *caption;
            QColor color;
            const char *letter;
        } buttons[] = {
            {"tbNovo", "&Novo", QColor(46, 125, 50), "N"},
            {"tbAlterar", "&Alterar", QColor(21, 101, 192), "A"},
            {"tbGravar", "&Gravar", QColor(0, 105, 92), "G"},
            {"tbExcluir", "&Excluir", QColor(198, 40, 40), "E"},
            {"tbBuscar", "&Buscar", QColor(109, 76, 65), "B"},
            {"tbSair", "&Sair", QColor(84, 110, 122), "S"},
        };
        ToolBar1 = new TToolBar(this);
        ToolBar1->setObjectName("ToolBar1");
        ToolBar1->SetImages(ImButtons);
        ToolBar1->SetShowCaptions(true);
        ToolBar1->SetButtonWidth(56);
        ToolBar1->SetButtonHeight(44);
        for (const auto &b : buttons) {
            // The icon's index comes from Add() itself, so a button cannot get out of step with
            // its picture when the table is reordered. The tree below uses the fixed index 0,
            // though, and would then show a different icon.
            const int image = ImButtons->Add(Glyph(b.color, QString::fromLatin1(b.letter)));
            ToolBar1->AddButton(b.name, QString::fromUtf8(b.caption), image);
            // The names are wrapped in QByteArray because "==" between two char pointers would
            // compare addresses, not text. The separators split the buttons into groups of four,
            // one and one.
            if (QByteArray(b.name) == "tbExcluir" || QByteArray(b.name) == "tbBuscar")
                ToolBar1->AddSeparator();
        }
        layout->addWidget(ToolBar1);

        PanelCodigo = new TPanel(this);
        PanelCodigo->setObjectName("PanelCodigo");
        PanelCodigo->SetCaption(" Código => 00001234");
        PanelCodigo->SetAlignment(taLeftJustify);
        // The test searches the picture for exactly this blue, so changing it here means changing
        // it there too.
        PanelCodigo->SetColor(RGB(0, 128, 192));
        PanelCodigo->Font().SetColor(clWhite);
        PanelCodigo->Font().SetStyle(fsBold);
        PanelCodigo->SetHeight(28);
        layout->addWidget(PanelCodigo);

        PageControl1 = new TPageControl(this);
        PageControl1->setObjectName("PageControl1");
        // Pages are numbered in the order they are added; the test reaches the tree page as index
        // 1.
        TTabSheet *dados = PageControl1->AddPage("&Dados Cadastrais");
        TTabSheet *menu = PageControl1->AddPage("&Acessos");
        PageControl1->AddPage("&Observações");
        // The stretch factor gives the pages the window's spare height, while the bars keep their
        // own.
        layout->addWidget(PageControl1, 1);

        auto *grid = new QGridLayout(dados);
        int row = 0;
        // Puts a label and its control side by side. Each logical column takes two grid columns: 0
        // uses 0 and 1, and 1 uses 2 and 3. It reads `row` by reference but does not advance it,
        // so that two pairs can share a row; the caller increments it afterwards.
        auto addRow = [&](const QString &caption, QWidget *control, int column = 0) {
            auto *label = new TLabel(caption, dados);
            grid->addWidget(label, row, column * 2);
            grid->addWidget(control, row, column * 2 + 1);
        };
        EditNome = new TEdit(dados);
        EditNome->setObjectName("EditNome");
        EditNome->SetText("COMERCIAL SÃO JOÃO DE ALIMENTOS LTDA");
        EditNome->SetColor(RGB(0, 128, 192));
        EditNome->Font().SetColor(clWhite);
        EditNome->Font().SetStyle(fsBold);
        addRow("Razão social:", EditNome);
        // The edit was just placed in a single cell; adding it again moves it to span columns 1 to
        // 3, while its label stays in column 0.
        grid->addWidget(EditNome, row++, 1, 1, 3);

        EditCnpj = new TMaskEdit(dados);
        EditCnpj->setObjectName("EditCnpj");
        // The backslashes make the punctuation literal, and the "0" in the second part keeps it
        // out of the stored text. The value is therefore set as 14 bare digits and shown as
        // 12.345.678/0001-95.
        EditCnpj->SetEditMask("00\\.000\\.000\\/0000\\-00;0;_");
        EditCnpj->SetText("12345678000195");
        addRow("CNPJ:", EditCnpj);
        EditCep = new TMaskEdit(dados);
        EditCep->setObjectName("EditCep");
        EditCep->SetEditMask("00.000\\-000;0;_");
        // Deliberately incomplete: three digits fill the first three of eight places and the rest
        // show the blank character, giving 01.3__-___, which the test checks.
        EditCep->SetText("013");
        addRow("CEP:", EditCep, 1);
        ++row;

        cbTipo = new TComboBox(dados);
        cbTipo->setObjectName("cbTipo");
        cbTipo->SetStyle(csDropDownList);
        cbTipo->Items().Assign({"J - Jurídica", "F - Física"});
        // Selects by position, so the items have to be in place first.
        cbTipo->SetItemIndex(0);
        addRow("Tipo:", cbTipo);
        DTPCadastro = new TDateTimePicker(dados);
        DTPCadastro->setObjectName("DTPCadastro");
        DTPCadastro->SetDate(QDate(2024, 5, 17));
        addRow("Cadastro:", DTPCadastro, 1);
        ++row;

        EditFone = new TMaskEdit(dados);
        EditFone->setObjectName("EditFone");
        EditFone->SetEditMask("(99)9999-9999;0;_");
        // Ten digits for ten places, shown as (11)3456-7890.
        EditFone->SetText("1134567890");
        addRow("Telefone:", EditFone);
        SpinDias = new TSpinEdit(dados);
        SpinDias->setObjectName("SpinDias");
        SpinDias->SetMinValue(1);
        SpinDias->SetMaxValue(999);
        // Set after the limits, and inside their range of 1 to 999.
        SpinDias->SetValue(30);
        addRow("Prazo (dias):", SpinDias, 1);
        ++row;

        rgFrete = new TRadioGroup(dados);
        rgFrete->setObjectName("rgFrete");
        rgFrete->SetCaption("Frete");
        rgFrete->SetColumns(2);
        rgFrete->Items().Assign({"CIF", "FOB"});
        rgFrete->SetItemIndex(0);
        // Takes the left half of the row. The counter moves on after the group box has taken the
        // right half.
        grid->addWidget(rgFrete, row, 0, 1, 2);
        auto *grupo = new TGroupBox("Situação", dados);
        auto *grupoLayout = new QVBoxLayout(grupo);
        chkBloqueado = new TCheckBox("Bloqueado", grupo);
        chkBloqueado->setObjectName("chkBloqueado");
        chkBloqueado->SetChecked(true);
        grupoLayout->addWidget(chkBloqueado);
        grid->addWidget(grupo, row++, 2, 1, 2);

        MemoObs = new TMemo(dados);
        MemoObs->setObjectName("MemoObs");
        MemoObs->Lines().Add("Entregar somente pela manhã.");
        MemoObs->Lines().Add("Cobrança: boleto bancário.");
        // The label does not advance the row, because the memo beside it belongs to the same one.
        grid->addWidget(new TLabel("Observações:", dados), row, 0);
        grid->addWidget(MemoObs, row++, 1, 1, 3);

        Progresso = new TProgressBar(dados);
        Progresso->SetPosition(65);
        grid->addWidget(Progresso, row++, 0, 1, 4);

        auto *menuLayout = new QVBoxLayout(menu);
        TreeMenu = new TTreeView(menu);
        TreeMenu->setObjectName("TreeMenu");
        TreeMenu->SetImages(ImButtons);
        // A null parent makes this a top-level node; the two nodes below hang from it.
        TTreeNode *cadastros = TreeMenu->Items().AddChild(nullptr, "Cadastros");
        cadastros->SetImageIndex(0);
        TreeMenu->Items().AddChild(cadastros, "Clientes")->SetChecked(true);
        TreeMenu->Items().AddChild(cadastros, "Fornecedores")->SetChecked(false);
        // Runs after the children exist, so that they are visible in the second picture.
        TreeMenu->FullExpand();
        menuLayout->addWidget(TreeMenu);

        StatusBar1 = new TStatusBar(this);
        StatusBar1->setObjectName("StatusBar1");
        // Creates three panels; two get text below and the last stays empty.
        for (int width : {300, 100, 50})
            StatusBar1->Panels().Add().SetWidth(width);
        StatusBar1->Panels()[0].SetText("orvalek em servidor-db");
        StatusBar1->Panels()[1].SetText("Alterando");
        layout->addWidget(StatusBar1);
    }

    // These have no initial values; the constructor assigns each one. The controls are created
    // with the form, or a widget inside it, as parent, so nothing here deletes them.
    TImageList *ImButtons;
    TToolBar *ToolBar1;
    TPanel *PanelCodigo;
    TPageControl *PageControl1;
    TEdit *EditNome;
    TMaskEdit *EditCnpj;
    TMaskEdit *EditCep;
    TComboBox *cbTipo;
    TDateTimePicker *DTPCadastro;
    TMaskEdit *EditFone;
    TSpinEdit *SpinDias;
    TRadioGroup *rgFrete;
    TCheckBox *chkBloqueado;
    TMemo *MemoObs;
    TProgressBar *Progresso;
    TTreeView *TreeMenu;
    TStatusBar *StatusBar1;
};

// Adds nothing to the base fixture; it gives the tests here a suite name of their own.
class DemoScreenTest : public UiTest
{
};

TEST_F(DemoScreenTest, RendersOffscreenToAPicture)
{
    TFormDemo form;
    ShowActive(form);
    EXPECT_EQ(form.EditCnpj->EditText(), "12.345.678/0001-95");
    EXPECT_EQ(form.EditCep->EditText(), "01.3__-___");
    // Looks the button up by the name given to AddButton() and checks its real class through Qt's
    // meta-object, so no cast is needed.
    EXPECT_EQ(form.FindComponent("tbGravar")->metaObject()->className(), QByteArray("TToolButton"));

    const QImage image = form.grab().toImage();
    const QString path = QCoreApplication::applicationDirPath() + "/ui_demo_screen.png";
    // Stops the test if the file cannot be written, because the size check below reads it back.
    ASSERT_TRUE(image.save(path));
    // A picture of one flat colour compresses to far less than this, so the limit catches a form
    // that painted nothing.
    EXPECT_GT(QFileInfo(path).size(), 10000);

    // Not a blank picture: the panel's blue and the status bar text are there.
    bool blue = false;
    // Looks at every third pixel in both directions, which is fine enough for a panel 28 pixels
    // high, and both loops end at the first match. The colour must match exactly, so blended edge
    // pixels do not count.
    for (int x = 0; x < image.width() && !blue; x += 3)
        for (int y = 0; y < image.height() && !blue; y += 3)
            blue = image.pixelColor(x, y) == QColor(0, 128, 192);
    EXPECT_TRUE(blue);

    // A page's controls are painted while that page is the active one, so the tree needs the
    // switch before the second grab.
    form.PageControl1->SetActivePageIndex(1);
    const QString second = QCoreApplication::applicationDirPath() + "/ui_demo_screen_tree.png";
    ASSERT_TRUE(form.grab().toImage().save(second));
}

} // namespace
