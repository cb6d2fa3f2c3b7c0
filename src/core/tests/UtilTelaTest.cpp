// Session and screen utilities without a database: per-user options, the existing-record
// question, combo codes, panel lists, the code panel, the Ctrl flag, tree nodes and the
// sorting and renumbering of a dataset's rows.
#include "core/controls/UtilTela.h"
#include "core/controls/Paineis.h"
#include "core/data/Sessao.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TMemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Registry.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Form.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/Strings.h"
#include "platform/ui/TreeView.h"
#include "testsupport/QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// ---------------------------------------------------------------- per-user options

TEST(OpcoesUsuario, OptionsAreKeptUnderTheProgramsKey)
{
    // Options go to an ini file in a temporary directory for the length of the test.
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    TRegistry::SetStoreFileName(pasta.filePath(QStringLiteral("registry.ini")));
    // The destructor runs even when an ASSERT leaves the test early and, as restaura is declared
    // after pasta, before the directory is removed.
    struct Restaura
    {
        ~Restaura() { TRegistry::SetStoreFileName(QString()); }
    } restaura;

    // An option not written yet reads as an empty string instead of raising.
    EXPECT_EQ(LeRegistro(QStringLiteral("ColunasPedido")), QString());
    GravaRegistro(QStringLiteral("ColunasPedido"), QStringLiteral("procod;prodes;pviqtde"));
    GravaRegistro(QStringLiteral("empresa"), QStringLiteral("1001"));
    GravaRegistro(QStringLiteral("empresa"), QStringLiteral("1003")); // replaced
    EXPECT_EQ(LeRegistro(QStringLiteral("ColunasPedido")), QStringLiteral("procod;prodes;pviqtde"));
    // Option names ignore case: written as "empresa", read as "EMPRESA".
    EXPECT_EQ(LeRegistro(QStringLiteral("EMPRESA")), QStringLiteral("1003"));

    // Other parts of the program read the same key.
    TRegistry registro;
    ASSERT_TRUE(registro.OpenKeyReadOnly(QStringLiteral("\\Software\\Orvalek")));
    EXPECT_EQ(registro.ReadString(QStringLiteral("empresa")), QStringLiteral("1003"));
}

// ---------------------------------------------------------------- existing-record question

class PerguntaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Problems reported by the scripted dialogs become failures of the running test.
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        // The session is global state, so it is reset both before and after each test; the login
        // then holds for this fixture only.
        ReiniciaSessao();
        Sessao.Login = QStringLiteral("maria");
    }
    void TearDown() override { ReiniciaSessao(); }
};

// Each case scripts its answers in the order the questions appear. Answering no to the first
// question means Excluir, which asks for confirmation: mrNo then mrYes gives mrExcluir, while a
// second mrNo falls back to mrCancelar.
TEST_F(PerguntaTest, AnswersBecomeTheirResultNames)
{
    struct Caso
    {
        QList<TModalResult> respostas; // Alterar = yes, Excluir = no; then the confirmation
        const char *resultado;
    };
    const Caso casos[] = {
        {{mrYes}, "mrAlterar"},
        {{mrNo, mrYes}, "mrExcluir"},
        {{mrNo, mrNo}, "mrCancelar"},
        {{mrCancel}, "mrCancelar"},
    };
    for (const Caso &c : casos) {
        // A script per case, so that Shown() holds just the questions of this one.
        TScriptedDialogs dialogs;
        for (TModalResult r : c.respostas)
            dialogs.AnswerForm(QStringLiteral("TFormMens"), r);
        EXPECT_EQ(PerguntaRegistroExistente(), QString::fromLatin1(c.resultado));
        const QStringList textos = dialogs.Shown();
        // As many questions as answers: one after mrYes or mrCancel, two after mrNo. This shows
        // that altering and cancelling ask for no confirmation. It is an ASSERT because textos[0]
        // is read next.
        ASSERT_EQ(textos.size(), c.respostas.size());
        EXPECT_TRUE(
            textos[0].contains(QStringLiteral("Registro já existente. O que deseja fazer?")))
            << textos[0].toStdString();
        if (textos.size() > 1) {
            EXPECT_TRUE(textos[1].contains(QStringLiteral("Tem certeza que deseja excluir?")));
        }
    }
}

// ---------------------------------------------------------------- combo boxes and panels

TEST(UtilTela, ComboCodesCompareAsWholeCodes)
{
    TComboBox combo;
    combo.Items().Add(QStringLiteral("10 - A"));
    combo.Items().Add(QStringLiteral("2 - B"));
    combo.Items().Add(QStringLiteral("02 - C"));
    // The code is the text before " - " and is compared as text, not as a number or a prefix: "2"
    // finds index 1 and not "02 - C", and "1" does not match "10 - A". No match and a null combo
    // both give -1.
    EXPECT_EQ(LocalizaCodigoCombo(&combo, QStringLiteral("2")), 1);
    EXPECT_EQ(LocalizaCodigoCombo(&combo, QStringLiteral("10")), 0);
    EXPECT_EQ(LocalizaCodigoCombo(&combo, QStringLiteral("02")), 2);
    EXPECT_EQ(LocalizaCodigoCombo(&combo, QStringLiteral("1")), -1);
    EXPECT_EQ(LocalizaCodigoCombo(nullptr, QStringLiteral("2")), -1);
}

TEST(UtilTela, PanelListKeepsOneEntryPerName)
{
    TListaPaineis lista;
    TPanel primeiro, segundo, outro;
    primeiro.setObjectName(QStringLiteral("panel_formcli"));
    segundo.setObjectName(QStringLiteral("panel_formcli"));
    outro.setObjectName(QStringLiteral("panel_formpv"));

    AdicionaPainel(lista, &primeiro);
    AdicionaPainel(lista, &outro);
    // segundo has the same name as primeiro, so the existing entry is pointed at the new panel and
    // keeps its place at the back, behind panel_formpv; the list stays at two entries.
    AdicionaPainel(lista, &segundo);
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista.front().nome, QStringLiteral("panel_formpv")); // newest name at the head
    EXPECT_EQ(lista.back().painel.data(), &segundo);

    // The lookup goes by object name, not by pointer: primeiro finds the entry that now holds
    // segundo.
    EXPECT_EQ(LocalizaPainel(lista, &primeiro), &lista.back());
    TPanel semEntrada;
    semEntrada.setObjectName(QStringLiteral("panel_formnf"));
    EXPECT_EQ(LocalizaPainel(lista, &semEntrada), nullptr);
}

TEST(UtilTela, CodePanelShowsTheFirstFieldWithItsFormat)
{
    TForm form;
    auto *painel = new TPanel(&form);
    // The caption goes to the form's panel with this object name.
    painel->setObjectName(QStringLiteral("PanelCodigo"));
    TMemTable tabela;
    // The display format turns the stored 1234 into 001234, which shows that the caption takes the
    // field's formatted text and not its raw value.
    tabela.AddField(QStringLiteral("clicod"), ftInteger).SetDisplayFormat(QStringLiteral("000000"));
    tabela.AddField(QStringLiteral("clides"), ftString, 40);
    tabela.Open();
    tabela.Append();
    tabela.FieldByName(QStringLiteral("clicod")).SetAsInteger(1234);
    tabela.Post();

    MostraCodigoPainel(&form, &tabela);
    EXPECT_EQ(painel->Caption(), QStringLiteral(" Código => 001234"));

    TForm semPainel; // nothing to show, nothing raised
    MostraCodigoPainel(&semPainel, &tabela);
    MostraCodigoPainel(nullptr, &tabela);
}

TEST(UtilTela, CtrlReleaseClearsTheFlag)
{
    // The flag is global, so the test sets it instead of relying on what ran before. Code 17
    // clears it through SoltaTeclaCtrl; 16 does not, and neither does 17 when given to
    // TrataTeclaDireita.
    TeclaCtrlPressionada = true;
    SoltaTeclaCtrl(16);
    EXPECT_TRUE(TeclaCtrlPressionada);
    TrataTeclaDireita(17);
    EXPECT_TRUE(TeclaCtrlPressionada);
    SoltaTeclaCtrl(17);
    EXPECT_FALSE(TeclaCtrlPressionada);
}

TEST(UtilTela, MarkedSiblingIsFoundAmongTheParentsChildren)
{
    TTreeView arvore;
    TTreeNode *raiz = arvore.Items().Add(nullptr, QStringLiteral("Rota 1"));
    TTreeNode *outraRaiz = arvore.Items().Add(nullptr, QStringLiteral("Rota 2"));
    TTreeNode *a = arvore.Items().AddChild(raiz, QStringLiteral("Cliente A"));
    TTreeNode *b = arvore.Items().AddChild(raiz, QStringLiteral("Cliente B"));
    TTreeNode *c = arvore.Items().AddChild(outraRaiz, QStringLiteral("Cliente C"));
    // Image index 1 is the mark and 0 its absence. c is marked from the start but hangs under the
    // other root, so it must not count for a or b, nor for raiz, whose own level is the one
    // searched.
    a->SetImageIndex(0);
    b->SetImageIndex(0);
    c->SetImageIndex(1);
    EXPECT_FALSE(IrmaoMarcado(a));
    b->SetImageIndex(1);
    EXPECT_TRUE(IrmaoMarcado(a));
    EXPECT_TRUE(IrmaoMarcado(b)); // the node itself counts
    // Top-level nodes: their siblings are the other top-level nodes.
    EXPECT_FALSE(IrmaoMarcado(raiz));
    outraRaiz->SetImageIndex(1);
    EXPECT_TRUE(IrmaoMarcado(raiz));
    EXPECT_FALSE(IrmaoMarcado(nullptr));
}

// ---------------------------------------------------------------- sorting and renumbering

class RenumeraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tabela.AddField(QStringLiteral("seq"), ftInteger);
        tabela.AddField(QStringLiteral("ordem"), ftInteger);
        tabela.AddField(QStringLiteral("texto"), ftString, 20);
        tabela.Open();
        fonte.SetDataSet(&tabela);
    }

    // Appends and posts the rows in the order given, as seq, ordem and texto. The cursor stays on
    // the last one.
    void Linhas(const QList<std::tuple<int, int, const char *>> &linhas)
    {
        for (const auto &[seq, ordem, texto] : linhas) {
            tabela.Append();
            tabela.FieldByName(QStringLiteral("seq")).SetAsInteger(seq);
            tabela.FieldByName(QStringLiteral("ordem")).SetAsInteger(ordem);
            tabela.FieldByName(QStringLiteral("texto")).SetAsString(QString::fromLatin1(texto));
            tabela.Post();
        }
    }

    // "seq/ordem/texto" of every row, in order.
    QStringList Conteudo()
    {
        // Walking the rows moves the table's own cursor, which is left at the end.
        QStringList linhas;
        for (tabela.First(); !tabela.Eof(); tabela.Next())
            linhas << QStringLiteral("%1/%2/%3")
                          .arg(tabela.FieldByName(QStringLiteral("seq")).AsInteger())
                          .arg(tabela.FieldByName(QStringLiteral("ordem")).AsInteger())
                          .arg(tabela.FieldByName(QStringLiteral("texto")).AsString());
        return linhas;
    }

    // seq receives the new numbers and ordem is the sort key; the result is the number of rows in
    // the dataset.
    int Renumera()
    {
        return OrdenaRenumeraDataSet(&fonte, QStringLiteral("seq"), QStringLiteral("ordem"));
    }

    // Declared before fonte, so the data source is destroyed before the dataset it points to.
    TMemTable tabela;
    TDataSource fonte;
};

// Rows are sorted by ordem, then seq becomes the position counted from 1, while ordem itself keeps
// its value. In the second case p and q (ordem 1) come first as 1 and 2, and x, y, z (ordem 2)
// follow as 3, 4, 5.
TEST_F(RenumeraTest, RowsAreSortedStablyAndNumberedByPosition)
{
    struct Caso
    {
        QList<std::tuple<int, int, const char *>> linhas;
        QStringList esperado;
    };
    const Caso casos[] = {
        {{{1, 3, "c"}, {2, 1, "a"}, {3, 2, "b"}}, {"1/1/a", "2/2/b", "3/3/c"}},
        // equal order values keep their relative order
        {{{1, 2, "x"}, {2, 1, "p"}, {3, 2, "y"}, {4, 1, "q"}, {5, 2, "z"}},
         {"1/1/p", "2/1/q", "3/2/x", "4/2/y", "5/2/z"}},
        // in order but not numbered by position
        {{{4, 1, "a"}, {0, 2, "b"}, {9, 3, "c"}}, {"1/1/a", "2/2/b", "3/3/c"}},
    };
    for (const Caso &c : casos) {
        // Reopening empties the memory table, so each case starts without the rows of the one
        // before.
        tabela.Close();
        tabela.Open();
        Linhas(c.linhas);
        EXPECT_EQ(Renumera(), int(c.linhas.size()));
        EXPECT_EQ(Conteudo(), c.esperado);
    }
}

TEST_F(RenumeraTest, RowsInOrderAreNotTouched)
{
    // ordem never decreases (1, 1, 5) and seq already equals the position, so there is nothing to
    // write; ties and gaps in ordem do not count as disorder.
    Linhas({{1, 1, "a"}, {2, 1, "b"}, {3, 5, "c"}});
    int gravacoes = 0;
    // Counts the rows put into edit. The result is still 3 with none rewritten, so it does not
    // tell how many rows changed.
    tabela.BeforeEdit = [&](TDataSet &) { ++gravacoes; };
    EXPECT_EQ(Renumera(), 3);
    EXPECT_EQ(gravacoes, 0);
    EXPECT_EQ(Conteudo(), QStringList({"1/1/a", "2/1/b", "3/5/c"}));

    TMemTable fechada;
    fechada.AddField(QStringLiteral("seq"), ftInteger);
    TDataSource fonteFechada;
    fonteFechada.SetDataSet(&fechada);
    // A dataset that was never opened gives 0 and raises nothing.
    EXPECT_EQ(OrdenaRenumeraDataSet(&fonteFechada, QStringLiteral("seq"), QStringLiteral("seq")),
              0);
}

TEST_F(RenumeraTest, HandlersSeeTheFlagAndControlsComeBack)
{
    Linhas({{1, 2, "b"}, {2, 1, "a"}});
    int vistos = 0;
    tabela.BeforePost = [&](TDataSet &) {
        EXPECT_TRUE(RenumerandoDataSet);
        EXPECT_TRUE(tabela.ControlsDisabled());
        ++vistos;
    };
    Renumera();
    // Both rows are out of place, so each is posted once.
    EXPECT_EQ(vistos, 2);
    EXPECT_FALSE(RenumerandoDataSet);
    EXPECT_FALSE(tabela.ControlsDisabled());

    // Controls suspended by the caller stay suspended.
    tabela.BeforePost = nullptr;
    // The current row is now b, as 2/2/b. With ordem 0 it must move ahead of a, which gives the
    // second call real work. The handler had to go first, since it expects the renumbering flag
    // and this Post is an ordinary one.
    tabela.Edit();
    tabela.FieldByName(QStringLiteral("ordem")).SetAsInteger(0);
    tabela.Post();
    tabela.DisableControls();
    Renumera();
    EXPECT_TRUE(tabela.ControlsDisabled());
    tabela.EnableControls();
    EXPECT_EQ(Conteudo(), QStringList({"1/0/b", "2/1/a"}));
}

TEST_F(RenumeraTest, AnErrorMidwayLosesNothing)
{
    // Fully reversed, so all four rows need rewriting and the failure at the third comes with two
    // already stored.
    Linhas({{1, 4, "d"}, {2, 3, "c"}, {3, 2, "b"}, {4, 1, "a"}});
    const QStringList antes = Conteudo();
    // The third rewritten row fails, as a screen's check could.
    int posts = 0;
    tabela.BeforePost = [&](TDataSet &) {
        if (++posts == 3)
            throw Exception(QStringLiteral("Vencimento inválido"));
    };
    try {
        Renumera();
        FAIL() << "the error was swallowed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Vencimento inválido"));
    }
    tabela.BeforePost = nullptr;
    // The edit that was under way is cancelled too, so the dataset is not left in dsEdit.
    EXPECT_EQ(tabela.State(), dsBrowse);
    EXPECT_EQ(Conteudo(), antes);
    EXPECT_FALSE(RenumerandoDataSet);
    EXPECT_FALSE(tabela.ControlsDisabled());

    // A handler that fails after the row was stored is undone too.
    posts = 0;
    // Unlike BeforePost, this fails once the second row is already stored, so undoing only the
    // earlier rows would leave this one changed.
    tabela.AfterPost = [&](TDataSet &) {
        if (++posts == 2)
            throw Exception(QStringLiteral("Falha depois da gravação"));
    };
    EXPECT_THROW(Renumera(), Exception);
    // The handler refers to the local posts, and the table outlives this test body.
    tabela.AfterPost = nullptr;
    EXPECT_EQ(Conteudo(), antes);
}

} // namespace
