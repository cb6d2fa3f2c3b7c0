/*
 * Exercises the screen routines on real controls: focus colours, key filters, enabling, the range
 * filter, grid navigation, validation, and folder and link helpers. Controls are created on a form
 * local to each test, and dialogs are answered by replies queued before the call that opens them.
 * The reader of the party dataset and the URL opener are shared by the whole program, so the tests
 * that replace them put the previous ones back.
 */
#include "FormsTestSupport.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FrameValorMinMax.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/system/Arquivos.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TMemTable.h"
#include "platform/system/Processes.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"

#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

class RotinasTelaTest : public FormsTest
{
};

// A form holding the controls of a test.
class TFormControles : public TForm
{
    Q_OBJECT
public:
    TFormControles()
    {
        setObjectName(QStringLiteral("FormControles"));
        layout = new QVBoxLayout(this);
        SetKeyPreview(false);
    }
    // Creates a control with the form as its parent, names it and adds it to the layout. The form
    // owns the result, so a test must not delete it or use it after the form is gone.
    template <class T> T *Novo(const char *nome)
    {
        auto *c = new T(this);
        c->SetName(QLatin1String(nome));
        layout->addWidget(c);
        return c;
    }
    QVBoxLayout *layout;
};

// The focus look is all three together: background, white text and bold.
bool Destacado(TControl *c)
{
    return c->Color() == CorDestaque && c->Font().Color() == clWhite &&
           c->Font().Style().testFlag(fsBold);
}

// Not the plain opposite of Destacado: a control with a yellow background satisfies neither check,
// so the two catch a half-restored look.
bool EmRepouso(TControl *c)
{
    return c->Color() == clWhite && c->Font().Color() == clBlack &&
           !c->Font().Style().testFlag(fsBold);
}

// TCompCtrl wires the focus look and the key filters; a disabled plain edit keeps its colour
// when the focus look is restored.
TEST_F(RotinasTelaTest, CompCtrlDestacaEFiltra)
{
    TFormControles form;
    auto *qtde = form.Novo<TEdit>("EditQtde");
    auto *valor = form.Novo<TEdit>("EditValor");
    auto *nome = form.Novo<TEdit>("EditNome");
    auto *combo = form.Novo<TComboBox>("cbTipo");
    TCompCtrl::Cria(qtde)->AceitarNumeros();
    TCompCtrl::Cria(valor)->AceitarDecimal();
    TCompCtrl::Cria(nome)->AceitarMaiusculas()->AceitarLetras();
    TCompCtrl::Cria(combo);
    MostraAtivo(form);

    qtde->SetFocus();
    EXPECT_TRUE(Destacado(qtde));
    // The letter is dropped, but the comma passes even though this edit accepts numbers.
    TypeText(qtde, QStringLiteral("12a,3"));
    EXPECT_EQ(qtde->Text(), QStringLiteral("12,3"));
    // Moving the focus is what takes the highlight off the previous edit.
    valor->SetFocus();
    EXPECT_TRUE(EmRepouso(qtde));
    EXPECT_TRUE(Destacado(valor));
    // The dot turns into the decimal comma, so the comma typed later is a second one and is
    // refused. The minus is dropped too, which leaves "12,57".
    TypeText(valor, QStringLiteral("12.5,7-"));
    EXPECT_EQ(valor->Text(), QStringLiteral("12,57"));
    nome->SetFocus();
    // Letters are raised and lose their accent, while the blank and the digit are refused: "joão
    // 2" ends as "JOAO".
    TypeText(nome, QStringLiteral("joão 2"));
    EXPECT_EQ(nome->Text(), QStringLiteral("JOAO"));
    combo->SetFocus();
    EXPECT_FALSE(Destacado(combo)); // a plain combo box keeps its look

    // The grey is set before disabling, so the restore has a colour other than white to preserve.
    qtde->SetColor(clBtnFace);
    qtde->SetEnabled(false);
    RestauraCorControle(qtde);
    EXPECT_EQ(qtde->Color(), clBtnFace);
}

// The party document edit drops the document mask of the main data module's party dataset only
// while that dataset is being edited or inserted, and takes the focus look in every state.
TEST_F(RotinasTelaTest, DestacaControleCNPJCPFTiraAMascaraSoEmEdicao)
{
    TMemTable parceiro;
    parceiro.AddField(QStringLiteral("parcnpjcpf"), ftString, 18);
    parceiro.Open();
    parceiro.Append();
    parceiro.Fields(0).SetAsString(QStringLiteral("12345678909"));
    parceiro.Post();
    const QString mascara = QStringLiteral("999.999.999-99;0;_");
    TFormControles form;
    auto *edit = form.Novo<TEdit>("DBEditParCNPJCPF");
    // The lambda refers to the local dataset, so the previous reader has to be put back before
    // this test ends.
    const TLeitorDataSetParceiro anterior =
        DefineDataSetParceiro([&parceiro]() -> TDataSet * { return &parceiro; });

    const struct
    {
        const char *caso;
        std::function<void()> prepara;
        bool semMascara;
    } casos[] = {
        {"consultando", [] {}, false},
        {"alterando", [&] { parceiro.Edit(); }, true},
        {"incluindo", [&] { parceiro.Insert(); }, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // The previous case may have left the dataset in edit or insert and without its mask.
        // Cancelling, setting the mask again and restoring the colours give every case the same
        // start.
        parceiro.Cancel();
        parceiro.Fields(0).SetEditMask(mascara);
        RestauraCorControle(edit);
        c.prepara();
        DestacaControleCNPJCPF(edit);
        EXPECT_EQ(parceiro.Fields(0).EditMask().isEmpty(), c.semMascara);
        EXPECT_TRUE(Destacado(edit));
    }
    parceiro.Cancel();

    DefineDataSetParceiro(nullptr); // no main data module: only the focus look
    RestauraCorControle(edit);
    DestacaControleCNPJCPF(edit);
    EXPECT_TRUE(Destacado(edit));
    DefineDataSetParceiro(anterior);
}

TEST_F(RotinasTelaTest, HabilitaControles)
{
    TFormControles form;
    auto *edit = form.Novo<TEdit>("EditA");
    auto *dbEdit = form.Novo<TDBEdit>("EditB");
    auto *label = form.Novo<TLabel>("LabelC");
    // Disabling treats the kinds differently: the plain edit is disabled and turns grey, the
    // data-bound edit stays enabled but read-only, and the label is disabled. The yellow is
    // applied to the edit only when enabling.
    HabilitaControlesCor({edit, dbEdit, label}, false, clYellow);
    EXPECT_FALSE(edit->Enabled());
    EXPECT_EQ(edit->Color(), clBtnFace);
    EXPECT_TRUE(dbEdit->Enabled());
    EXPECT_TRUE(dbEdit->ReadOnly());
    EXPECT_FALSE(label->Enabled());
    HabilitaControlesCor({edit, dbEdit, label}, true, clYellow);
    EXPECT_TRUE(edit->Enabled());
    EXPECT_EQ(edit->Color(), clYellow);
    EXPECT_FALSE(dbEdit->ReadOnly());
    // HabilitaControles changes the state without touching the colour, so the aqua must remain.
    edit->SetColor(clAqua);
    HabilitaControles({edit}, false);
    EXPECT_EQ(edit->Color(), clAqua);
}

TEST_F(RotinasTelaTest, FrameValorMinMaxMontaACondicao)
{
    // In opcao, 0 asks for a minimum, 1 for a maximum and 2 for a range. With tipo 1 the values
    // are written whole, with tipo 0 they get four decimals and a dot.
    struct Caso
    {
        int opcao;
        QString ini, fim;
        int tipo;
        QString condicao;
    };
    // An empty first value gives no condition for a minimum, even with "7" in the second edit,
    // which counts only for a range. In a range an empty start becomes .0000. Text that is no
    // number becomes 0, and "2,5" becomes 2.5000.
    const std::vector<Caso> casos = {
        {2, "10", "20", 1, " and c between 10 and 20"},
        {0, "", "", 0, ""},
        {0, "5", "", 1, " and c >= 5"},
        {1, "2,5", "", 0, " and c <= 2.5000"},
        {1, "abc", "", 1, " and c <= 0"},
        {2, "", "7", 0, " and c between .0000 and 7.0000"},
        {0, "", "7", 1, ""},
    };
    TFrameValorMinMax frame;
    for (const Caso &caso : casos) {
        frame.cbFlag->SetItemIndex(caso.opcao);
        frame.cbFlagChange(frame.cbFlag);
        EXPECT_EQ(frame.EditVlFim->Visible(), caso.opcao == 2);
        EXPECT_EQ(frame.Lblentre->Visible(), caso.opcao == 2);
        frame.EditVlIni->SetText(caso.ini);
        frame.EditVlFim->SetText(caso.fim);
        // Starting from junk shows that MontaFiltro replaces the text it is given, also when the
        // result is empty.
        QString condicao = QStringLiteral("lixo");
        frame.MontaFiltro(QStringLiteral("c"), caso.tipo, condicao);
        EXPECT_EQ(condicao, caso.condicao) << caso.opcao << " " << caso.ini.toStdString();
    }
}

// Enter on the last editable column of a row being edited posts it, moves to the next row and
// selects the first editable column; read-only columns are passed over.
TEST_F(RotinasTelaTest, AvancaColunaGridSimples)
{
    TFormControles form;
    TMemTable tabela;
    tabela.AddField(QStringLiteral("cod"), ftInteger).SetReadOnly(true);
    tabela.AddField(QStringLiteral("qtde"), ftInteger);
    tabela.AddField(QStringLiteral("obs"), ftString, 20);
    tabela.AddField(QStringLiteral("total"), ftFloat).SetReadOnly(true);
    tabela.Open();
    for (int i = 1; i <= 2; ++i) {
        tabela.Append();
        // The key column is read-only for the grid, so the lock is lifted just long enough to fill
        // it.
        tabela.Fields(0).SetReadOnly(false);
        tabela.Fields(0).SetAsInteger(i);
        tabela.Fields(0).SetReadOnly(true);
        tabela.Post();
    }
    tabela.First();
    TDataSource fonte;
    fonte.SetDataSet(&tabela);
    auto *grid = form.Novo<TDBGrid>("GridItens");
    grid->SetDataSource(&fonte);
    // Column 0 is read-only, so editing starts at column 1.
    grid->SetSelectedIndex(1);

    QChar enter = QLatin1Char('\r');
    AvancaColunaGridSimples(grid, enter);
    EXPECT_EQ(grid->SelectedIndex(), 2);
    tabela.Edit();
    tabela.FieldByName(QStringLiteral("obs")).SetAsString(QStringLiteral("x"));
    // Column 2 is the last editable one because total is read-only. Enter therefore posts the row,
    // goes to record 2 and selects column 1, not column 0.
    AvancaColunaGridSimples(grid, enter);
    EXPECT_EQ(tabela.State(), dsBrowse);
    EXPECT_EQ(tabela.RecNo(), 2);
    EXPECT_EQ(grid->SelectedIndex(), 1);
    QChar outra = QLatin1Char('a');
    AvancaColunaGridSimples(grid, outra);
    EXPECT_EQ(grid->SelectedIndex(), 1);
}

TEST_F(RotinasTelaTest, ValidaCPFCNPJEdit)
{
    // An empty mensagem means that no warning is expected, and so no answer is queued for that
    // case.
    struct Caso
    {
        QString digitado;
        QChar tipo;
        bool valido;
        QString texto; // the edit afterwards
        QString mensagem;
    };
    // The check digits of 529982247 are 25, so the same number ending in 24 is refused and the
    // edit emptied. Accepted numbers come back with their punctuation, whether or not it was
    // typed. With 'A', 11 digits are taken as a CPF and 14 as a CNPJ, and the text with letters is
    // kept as typed.
    const std::vector<Caso> casos = {
        {"52998224725", 'F', true, "529.982.247-25", ""},
        {"529.982.247-25", 'A', true, "529.982.247-25", ""},
        {"52998224724", 'F', false, "", "Informe CPF válido."},
        {"11222333000181", 'A', true, "11.222.333/0001-81", ""},
        {"11222333000182", 'J', false, "", "Informe CNPJ válido."},
        {"AB.CDE.FGH/IJKL-12", 'A', true, "AB.CDE.FGH/IJKL-12", ""},
    };
    TFormControles form;
    auto *edit = form.Novo<TEdit>("EditCNPJ");
    for (const Caso &caso : casos) {
        edit->SetText(caso.digitado);
        if (!caso.mensagem.isEmpty())
            dialogs.AnswerForm("TFormMens", [&](TForm &mens) {
                EXPECT_EQ(mens.Caption(), QStringLiteral("Mensagem de Advertência"));
                EXPECT_TRUE(mens.DialogText().endsWith(caso.mensagem));
                return mrOk;
            });
        EXPECT_EQ(ValidaCPFCNPJEdit(edit, caso.tipo), caso.valido) << caso.digitado.toStdString();
        EXPECT_EQ(edit->Text(), caso.texto);
    }
}

TEST_F(RotinasTelaTest, ValidaFormulaDataERetornoDaImpressora)
{
    QStringList itens;
    // Items are split at semicolons and trimmed, and the empty one between ";;" disappears. A
    // range may have "?" in place of either end.
    EXPECT_TRUE(ValidaFormula(QStringLiteral("1; 2;;3-5;?-9;10-?"), itens));
    EXPECT_EQ(itens, QStringList({"1", "2", "3-5", "?-9", "10-?"}));
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().endsWith(QStringLiteral("Sintaxe da fórmula incorreta.")));
        return mrOk;
    });
    // A second hyphen breaks the range syntax. Blank text is refused as well, but with a message
    // of its own.
    EXPECT_FALSE(ValidaFormula(QStringLiteral("1-2-3"), itens));
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().endsWith(QStringLiteral("Informe a fórmula corretamente.")));
        return mrOk;
    });
    EXPECT_FALSE(ValidaFormula(QStringLiteral("   "), itens));

    // A mask with nothing filled in counts as no date and is accepted. 29 February passes because
    // 2024 is a leap year, while 31 February exists in no year.
    EXPECT_TRUE(ValidaData(QStringLiteral("__/__/____")));
    EXPECT_TRUE(ValidaData(QStringLiteral("29/02/2024")));
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().endsWith(QStringLiteral("A data está incorreta.")));
        return mrOk;
    });
    EXPECT_FALSE(ValidaData(QStringLiteral("31/02/2024")));

    // Codes 1 and -10 both let the caller go on, while -6 shows a message and returns false.
    EXPECT_TRUE(TrataRetornoBematech(1));
    EXPECT_TRUE(TrataRetornoBematech(-10));
    dialogs.Answer(mrOk, QStringLiteral("Impressora Desligada ou Desconectada"));
    EXPECT_FALSE(TrataRetornoBematech(-6));
    EXPECT_EQ(dialogs.Records().back().Caption, QStringLiteral("Atenção"));
}

TEST_F(RotinasTelaTest, ArquivosLinksECalculos)
{
    // A zero first term gives 0 instead of a division by zero. Otherwise the result is 5 * 7 / 2 =
    // 17.5.
    EXPECT_EQ(RegraDeTres(0, 5, 7), 0.0);
    EXPECT_DOUBLE_EQ(RegraDeTres(2, 5, 7), 17.5);
    // The name comes without the cedilla, and a month outside 1 to 12 gives an empty text.
    EXPECT_EQ(NomeMesMinusculo(3), QStringLiteral("marco"));
    EXPECT_EQ(NomeMesMinusculo(12), QStringLiteral("dezembro"));
    EXPECT_EQ(NomeMesMinusculo(13), QString());
    EXPECT_EQ(NomeMesMinusculo(0), QString());

    QTemporaryDir temp;
    const QString pasta = temp.filePath(QStringLiteral("a/b"));
    // Both missing levels, a and then b, are created. The path is returned only when the folder
    // exists in the end, so an empty path or one taken by a plain file gives an empty text.
    EXPECT_EQ(GaranteDiretorio(pasta), pasta);
    EXPECT_TRUE(QFileInfo(pasta).isDir());
    EXPECT_EQ(GaranteDiretorio(QString()), QString());
    QFile arquivo(temp.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    EXPECT_EQ(GaranteDiretorio(temp.filePath(QStringLiteral("arquivo"))), QString());

    QStringList links;
    // The replacement records the addresses instead of opening a browser. It writes to the local
    // list, so it must be removed before the list goes out of scope.
    TUrlOpener anterior = SetUrlOpener([&](const QUrl &url) {
        links << url.toString();
        return true;
    });
    AbreLinkExterno(QStringLiteral("www.exemplo.com.br"), QStringLiteral("H"));
    AbreLinkExterno(QStringLiteral("fulano@exemplo.com.br"), QStringLiteral("E"));
    SetUrlOpener(anterior);
    EXPECT_EQ(links, QStringList({"http://www.exemplo.com.br",
                                  "mailto:fulano@exemplo.com.br?subject=&body="}));

    TFormControles form;
    auto *edit = form.Novo<TEdit>("EditPasta");
    edit->SetText(QStringLiteral("antes"));
    // An empty answer stands for a cancelled dialog, which must leave the edit as it was.
    dialogs.AnswerFolder(QString());
    SelecionaDiretorio(edit);
    EXPECT_EQ(edit->Text(), QStringLiteral("antes"));
    dialogs.AnswerFolder(pasta);
    SelecionaDiretorio(edit);
    EXPECT_EQ(edit->Text(), pasta);
    dialogs.AnswerOpenFile({temp.filePath(QStringLiteral("arquivo"))});
    SelecionaArquivo(edit, QStringLiteral("Todos|*.*"), QStringLiteral("Arquivo"));
    EXPECT_EQ(edit->Text(), temp.filePath(QStringLiteral("arquivo")));
    EXPECT_EQ(dialogs.Records().back().Caption, QStringLiteral("Arquivo"));

    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_TRUE(
            mens.DialogText().endsWith(QStringLiteral("Tela ainda não disponível nesta versão.")));
        return mrOk;
    });
    MostraHistoricoDocumento(15);
}

} // namespace

#include "RotinasTelaTest.moc"
