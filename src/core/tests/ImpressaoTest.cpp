// The export dialog, the printer-choice dialog and the print data module, driven as a user
// would through the scripted responder, on this process's test database.
#include "core/controls/Navegador.h"
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/Exportacao.h"
#include "core/printing/FormBaseJasper.h"
#include "core/printing/FormExportaArq.h"
#include "core/printing/FormImpressoras.h"
#include "core/system/Ajuda.h"
#include "core/tests/ImpressaoTestSupport.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TMemTable.h"
#include "platform/print/Printers.h"
#include "platform/system/Processes.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/Strings.h"
#include "platform/ui/ToolBar.h"
#include "testsupport/TestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// Points the shared dbvux() connection at the test database. The two fixtures and the Jasper test
// call it before they run their first SQL.
void Conecta()
{
    TestDatabase::Conecta(dbvux());
}

// In-memory table used as export input. With `linhas` at 0 the loop never runs, so the table is
// open but has no rows; with 3 it holds codes 1 to 3 and names from "Item; 1" to "Item; 3".
struct TabelaItensTeste
{
    TMemTable t;
    TabelaItensTeste(int linhas)
    {
        t.AddField(QStringLiteral("cod"), ftInteger);
        t.AddField(QStringLiteral("nome"), ftString, 20);
        t.Open();
        for (int i = 1; i <= linhas; ++i) {
            t.Append();
            t.Fields(0).SetAsInteger(i);
            t.Fields(1).SetAsString(QStringLiteral("Item; %1").arg(i));
            t.Post();
        }
    }
};

// Runs the export four times against the same base name: empty table, text, spreadsheet and
// leaving the dialog. Dialog answers are queued before each call because ExportaParaArquivo shows
// its dialogs before it returns.
TEST(ExportaParaArquivo, DialogoEscolheOFormato)
{
    // The folder and whatever was exported into it are deleted when this object goes out of scope.
    QTemporaryDir pasta;
    // The name carries no extension. The export adds ".txt" or ".xlsx" according to the chosen
    // format, as the checks below expect.
    const QString base = pasta.filePath(QStringLiteral("Consulta de Pedidos 10-12-2026 163005"));
    QList<QUrl> abertos;
    const TUrlOpener anterior = SetUrlOpener([&](const QUrl &url) {
        abertos << url;
        return true;
    });

    {
        TDialogosTeste dialogos;
        TabelaItensTeste vazio(0);
        dialogos.Mensagem(QStringLiteral("Não há o que ser Exportado!"));
        ExportaParaArquivo(vazio.t, base);
        // A single record means that only the message appeared: with no rows, the format dialog is
        // not shown at all.
        EXPECT_EQ(dialogos.Records().size(), 1);
    }
    {
        TDialogosTeste dialogos;
        TabelaItensTeste itens(3);
        // Text file.
        dialogos.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
            // The cast to a reference throws std::bad_cast if another kind of form arrives, so the
            // handler cannot go on with the wrong dialog.
            auto &f = dynamic_cast<TFormExportaArq &>(form);
            EXPECT_EQ(f.Caption(), QStringLiteral("Exportar para Arquivo"));
            EXPECT_EQ(f.RadioGroup1->ItemIndex(), 0);
            f.RadioGroup1->SetItemIndex(1);
            f.bbSelAb->Click();
            // The click has already given the form its outcome; mrNone adds no answer of its own
            // from the script.
            return mrNone;
        });
        // Queued after the form's answer because the message appears after the dialog. The text is
        // matched as a fragment, and it includes the full path to prove that ".txt" was appended
        // to the base name.
        dialogos.Mensagem(QStringLiteral("Exportação Concluída!\r\nArquivo gerado: ") + base +
                          QStringLiteral(".txt"));
        ExportaParaArquivo(itens.t, base);
        EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral(".txt")));
        // A text export is only written. The list must still be empty here, so that the count of 1
        // after the spreadsheet can be put down to the spreadsheet alone.
        EXPECT_TRUE(abertos.isEmpty());

        // Spreadsheet, the first choice: written and opened.
        dialogos.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
            dynamic_cast<TFormExportaArq &>(form).bbSelAb->Click();
            return mrNone;
        });
        dialogos.Mensagem(QStringLiteral("Arquivo gerado: ") + base + QStringLiteral(".xlsx"));
        ExportaParaArquivo(itens.t, base);
        // An assertion rather than an expectation, because the next line indexes the list and
        // needs an element there.
        ASSERT_EQ(abertos.size(), 1);
        EXPECT_EQ(abertos[0], QUrl::fromLocalFile(base + QStringLiteral(".xlsx")));

        // "Sair" exports nothing.
        QFile::remove(base + QStringLiteral(".txt"));
        dialogos.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
            auto &f = dynamic_cast<TFormExportaArq &>(form);
            f.RadioGroup1->SetItemIndex(1);
            f.BitBtn1->Click();
            return mrNone;
        });
        ExportaParaArquivo(itens.t, base);
        EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".txt")));
        // Zero pending answers shows that the scripted dialogs really appeared, since an answer
        // nobody used would still be queued.
        EXPECT_EQ(dialogos.PendingAnswers(), 0);
    }
    // The lambda refers to the local `abertos`, so it must not stay installed once this function
    // has ended.
    SetUrlOpener(anterior);
}

// Printer dialog tests over three registered printers. The rows are shared by the suite, while
// each test gets its own fixture object and so its own queue of scripted answers.
class ImpressorasTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Conecta();
        // The rows are inserted out of name order on purpose for the listing check. Sorted by name
        // they become index 0 "Arquivo de teste", 1 "Laser" with an empty port and 2 "Matricial
        // Expedição" on LPT1; the tests choose printers by these positions.
        dbvux().Execute(QStringLiteral("insert into impressora (impr_nome, impr_porta) values "
                                       "('Matricial Expedição', 'LPT1'), ('Laser', ''), ('Arquivo "
                                       "de teste', '/tmp/saida.txt')"));
    }

    // Picks an item as the user does (the choice raises the combo box's events).
    static void Escolhe(TFormImpressoras &f, int indice)
    {
        // In Qt, setCurrentIndex does not emit `activated`, which is kept for a choice made by the
        // user. Without the explicit emit, handlers tied to that signal would not run.
        f.ComboBox1->setCurrentIndex(indice);
        emit f.ComboBox1->activated(indice);
    }

    TDialogosTeste dialogos;
};

TEST_F(ImpressorasTest, ListaImpressorasDoBancoPrimeiroEDevolvePortaECopias)
{
    dialogos.AnswerForm(QStringLiteral("TFormImpressoras"), [](TForm &form) {
        auto &f = dynamic_cast<TFormImpressoras &>(form);
        EXPECT_EQ(f.Caption(), QStringLiteral("Imprimir"));
        EXPECT_EQ(f.PanelMensagem->Caption(), QStringLiteral("Imprimir o romaneio 15"));
        // Database printers come first, in name order, and each item is shown with three leading
        // spaces.
        QStringList esperado = {"   Arquivo de teste", "   Laser", "   Matricial Expedição"};
        QStringList portas = {"/tmp/saida.txt", "", "LPT1"};
        // The system's printers depend on the machine, so their part of the expectation is built
        // at run time. For these the port is the printer's own name.
        for (const TSystemPrinter &p : SystemPrinters()) {
            esperado << QStringLiteral("   ") + p.Name;
            portas << p.Name;
        }
        EXPECT_EQ(f.ComboBox1->Items().ToStringList(), esperado);
        // ListPorta runs parallel to the combo box: the port at an index belongs to the item at
        // the same index. Index 2 therefore gives LPT1 in both the label and the result.
        EXPECT_EQ(f.ListPorta, portas);
        Escolhe(f, 2);
        EXPECT_EQ(f.LabelPorta->Caption(), QStringLiteral("Porta :LPT1"));
        f.SpinEdit1->SetValue(3);
        f.Button2->Click();
        return mrNone;
    });
    Variant saida;
    EscolheImpressora(QStringLiteral("ignorado"), QStringLiteral("Imprimir o romaneio 15"), saida);
    ASSERT_TRUE(saida.IsArray());
    // The result has four elements: the port first, the number of copies last, and two zeros
    // between them. The length is asserted first because the lines below index the array.
    ASSERT_EQ(saida.ArrayLength(), 4);
    EXPECT_EQ(saida[0].AsString(), QStringLiteral("LPT1"));
    EXPECT_EQ(saida[1].AsInteger(), 0);
    EXPECT_EQ(saida[2].AsInteger(), 0);
    EXPECT_EQ(saida[3].AsInteger(), 3);
}

// While shown, each dialog is the auxiliary window that screens bring to front; a message shown
// over the printer dialog comes first.
TEST_F(ImpressorasTest, DialogosSaoAJanelaAuxiliarDaFrenteEnquantoAbertos)
{
    // The handler runs while the dialog is open, which is the only time the auxiliary window can
    // be observed. It captures `this` so that it can queue a further answer from inside.
    dialogos.AnswerForm(QStringLiteral("TFormImpressoras"), [this](TForm &form) {
        TJanelaAuxiliar qual{};
        EXPECT_EQ(JanelaAuxiliarAberta(&qual), &form);
        EXPECT_EQ(qual, TJanelaAuxiliar::FormImpressoras);
        // This answer has to be queued before the click: the message opens inside Click, which
        // returns only once the message has been answered.
        dialogos.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
            TJanelaAuxiliar qualMens{};
            EXPECT_EQ(JanelaAuxiliarAberta(&qualMens), &mens);
            EXPECT_EQ(qualMens, TJanelaAuxiliar::FormMens);
            return mrOk;
        });
        dynamic_cast<TFormImpressoras &>(form).Button2->Click(); // "Escolha a impressora."
        // With the message closed, the printer dialog below it is the front window again.
        EXPECT_EQ(JanelaAuxiliarAberta(), &form);
        return mrCancel;
    });
    QString porta;
    EscolhePortaImpressora(porta);
    EXPECT_EQ(JanelaAuxiliarAberta(), nullptr);

    // One row is needed here, because an empty table would bring up a message instead of the
    // export dialog.
    TabelaItensTeste itens(1);
    dialogos.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        TJanelaAuxiliar qual{};
        EXPECT_EQ(JanelaAuxiliarAberta(&qual), &form);
        EXPECT_EQ(qual, TJanelaAuxiliar::FormExportaArq);
        return mrCancel;
    });
    ExportaParaArquivo(itens.t, QStringLiteral("nada"));
    EXPECT_EQ(JanelaAuxiliarAberta(), nullptr);
}

// Covers the three ways out of the dialog: refused for lack of a port, accepted as a file, and
// cancelled.
TEST_F(ImpressorasTest, SemPortaPedeImpressoraEArquivoValeParaQualquerEscolha)
{
    dialogos.AnswerForm(QStringLiteral("TFormImpressoras"), [this](TForm &form) {
        auto &f = dynamic_cast<TFormImpressoras &>(form);
        f.Button2->Click(); // nothing chosen
        // A refused click leaves ModalResult at mrNone, so the dialog stays open and the same
        // handler can go on to the next attempt.
        EXPECT_EQ(f.ModalResult(), mrNone);
        Escolhe(f, 1); // "Laser" has no port
        f.Button2->Click();
        EXPECT_EQ(f.ModalResult(), mrNone);
        // With the box ticked the empty port of "Laser" no longer matters, and the third click is
        // accepted.
        f.CheckArq->SetChecked(true);
        f.Button2->Click();
        // The three records are the printer dialog itself and the two refusals; the accepted click
        // adds none.
        EXPECT_EQ(dialogos.Records().size(), 3) << "duas vezes \"Escolha a impressora.\"";
        return mrNone;
    });
    // Both messages are queued behind the form's answer, in the order the dialogs open, although
    // they are shown while the form's handler is still running.
    dialogos.Mensagem(QStringLiteral("Escolha a impressora."))
        .Mensagem(QStringLiteral("Escolha a impressora."));
    QString porta;
    EscolhePortaImpressora(porta);
    EXPECT_EQ(porta, QStringLiteral("<Arquivo>"));

    // "Imprimir em Arquivo" with no printer chosen at all.
    dialogos.AnswerForm(QStringLiteral("TFormImpressoras"), [](TForm &form) {
        auto &f = dynamic_cast<TFormImpressoras &>(form);
        f.CheckArq->SetChecked(true);
        f.Button2->Click();
        return mrNone;
    });
    EscolhePortaImpressora(porta);
    EXPECT_EQ(porta, QStringLiteral("<Arquivo>"));

    // Cancelled: nothing comes back.
    dialogos.AnswerForm(QStringLiteral("TFormImpressoras"), [](TForm &form) {
        auto &f = dynamic_cast<TFormImpressoras &>(form);
        Escolhe(f, 2);
        f.Button3->Click();
        return mrNone;
    });
    EscolhePortaImpressora(porta);
    // `porta` still held "<Arquivo>" from the previous call, so an empty string proves that
    // cancelling clears the caller's variable rather than leaving it alone.
    EXPECT_EQ(porta, QString());
    // Starts as a one-element array for the same reason: only a call that resets it on cancel can
    // leave it empty.
    Variant saida = VarArrayOf({Variant(1)});
    dialogos.AnswerForm(QStringLiteral("TFormImpressoras"), mrCancel);
    EscolheImpressora(QString(), QString(), saida);
    EXPECT_TRUE(saida.IsEmpty());
}

// Report tests that run as company 7101. The company's rows are inserted once for the suite, while
// the global Sessao is switched and put back around each test.
class DMImpressaoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Conecta();
        // The city may already exist, hence its "on conflict" clause. The other three rows carry
        // no such clause and need code 7101 to be free.
        for (const char *sql :
             {"insert into mun (muncod, mundes, munufsigla) values (3550308, 'São Paulo', 'SP') "
              "on conflict (muncod) do nothing",
              "insert into par (parcod, pardes, parbai, parrua, parfone, parcnpjcpf, parierg, "
              "parmuncod) values (7101, 'Distribuidora Orvalho Ltda', 'Centro', 'Rua Direita, 10', "
              "'1133334444', '11222333000181', '110042490114', 3550308)",
              "insert into emp (empparcod) values (7101)",
              "insert into conf (confempparcod) values (7101)"})
            dbvux().Execute(QString::fromUtf8(sql));
    }

    void SetUp() override
    {
        // The copy must be taken before DefineEmpresaSessao changes the global session, since
        // TearDown writes it back for the tests that follow.
        anterior = Sessao;
        DefineEmpresaSessao(7101);
    }
    void TearDown() override { Sessao = anterior; }

    TSessao anterior;
    TDialogosTeste dialogos;
};

// Runs one registered project twice, first with a logo file that exists and then with one that
// does not, and checks the parameters handed to the drawing code.
TEST_F(DMImpressaoTest, ProjetoRecebeCabecalhoDaEmpresaParametrosELogo)
{
    QTemporaryDir pasta;
    // The unequal sides, 40 by 20, let the size check further down tell this image from an empty
    // or rotated one.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const QString arquivoLogo = pasta.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(arquivoLogo));
    dbvux().Execute(QStringLiteral("update conf set conf_arq_logo = :0 where confempparcod = 7101"),
                    arquivoLogo);

    TParametrosRave recebido;
    // Registers drawing code under a project name. It keeps a copy of the parameters it was given,
    // so they can be checked after the report has been produced.
    TDMImpressao::RegistrarProjetoRave(
        QStringLiteral("RelCliente.rav"), [&](TReportCanvas &canvas, const TParametrosRave &p) {
            recebido = p;
            canvas.PrintLeft(1, 1, p.Parametro(QStringLiteral("EmpDes")));
        });
    TDMImpressao dm;
    // The two lists are matched by position: "Titulo" receives "Clientes ativos" and "Cliente"
    // receives "123". The company's values are added without being passed in.
    const TReportDocument doc = dm.GeraProjetoRave(
        QStringLiteral("RelCliente.rav"), {QStringLiteral("Titulo"), QStringLiteral("Cliente")},
        {QStringLiteral("Clientes ativos"), QStringLiteral("123")});
    EXPECT_EQ(doc.PageCount(), 1);
    EXPECT_EQ(recebido.Parametro(QStringLiteral("EmpDes")),
              QStringLiteral("Distribuidora Orvalho Ltda"));
    // Built from four columns in two tables: street, district, then city and state joined by a
    // slash.
    EXPECT_EQ(recebido.Parametro(QStringLiteral("EmpEndereco")),
              QStringLiteral("Rua Direita, 10 - Centro - São Paulo/SP"));
    EXPECT_EQ(recebido.Parametro(QStringLiteral("EmpFone")), QStringLiteral("1133334444"));
    // Stored as the 14 bare digits 11222333000181 and punctuated on the way to the report.
    EXPECT_EQ(recebido.Parametro(QStringLiteral("EmpCNPJ")), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(recebido.Parametro(QStringLiteral("EmpIE")), QStringLiteral("110042490114"));
    // The clock decides the value, so only its shape is checked: the company's city, a two-digit
    // day, a month name in lower case, a four-digit year and the time.
    EXPECT_TRUE(recebido.Parametro(QStringLiteral("Data"))
                    .contains(QRegularExpression(QStringLiteral(
                        "^São Paulo, \\d\\d de [a-zç]+ de \\d{4} às \\d\\d:\\d\\d:\\d\\d$"))))
        << recebido.Parametro(QStringLiteral("Data")).toStdString();
    EXPECT_EQ(recebido.Parametro(QStringLiteral("Titulo")), QStringLiteral("Clientes ativos"));
    EXPECT_EQ(recebido.Parametro(QStringLiteral("Cliente")), QStringLiteral("123"));
    EXPECT_EQ(recebido.Imagens.value(QStringLiteral("BitmapLogo")).size(), QSize(40, 20));

    // A logo file that is gone: reported, and the report runs without it.
    dbvux().Execute(QStringLiteral("update conf set conf_arq_logo = :0 where confempparcod = 7101"),
                    pasta.filePath(QStringLiteral("sumiu.bmp")));
    // Queued before the run because the message comes up during it.
    dialogos.Mensagem(QStringLiteral("O arquivo: ") + pasta.filePath(QStringLiteral("sumiu.bmp")) +
                      QStringLiteral(" não foi encontrado."));
    QList<int> mostrados;
    // MostraRelatorio is a shared hook that receives the finished document. Replacing it keeps a
    // viewer from opening and lets the test count the pages.
    const auto mostraAnterior = TDMImpressao::MostraRelatorio;
    TDMImpressao::MostraRelatorio = [&](const TReportDocument &d) { mostrados << d.PageCount(); };
    // The name is in lower case while the project was registered as "RelCliente.rav", so this also
    // proves that the lookup ignores case. Both parameter lists may be empty.
    dm.ExecutarProjetoRave(QStringLiteral("relcliente.rav"), {}, {});
    // Put back straight after the call, because the replacement refers to the local list.
    TDMImpressao::MostraRelatorio = mostraAnterior;
    EXPECT_EQ(mostrados, QList<int>{1});
    // The second run assigned `recebido` again as a whole, so the logo of the first run cannot
    // linger in it.
    EXPECT_FALSE(recebido.Imagens.contains(QStringLiteral("BitmapLogo")));

    // A project nobody registered.
    EXPECT_THROW(dm.GeraProjetoRave(QStringLiteral("NaoExiste.rav"), {}, {}), Exception);
}

// Without a registered manager the user gets a message and the caller gets false. Once one is
// registered, its return value is passed on.
TEST_F(DMImpressaoTest, GerenciadorDeImpressaoAindaNaoConstruido)
{
    dialogos.Mensagem(QStringLiteral("Tela ainda não disponível nesta versão."));
    EXPECT_FALSE(
        AbreGerenciadorImpressao(QStringLiteral("ROMANEIO"), QStringLiteral("P_CARCOD=15")));

    // The caller gets the manager's own answer: a request it did not take is not taken.
    QStringList pedidos;
    // Captured by reference, so changing it between calls changes the manager's answer without
    // registering it again.
    bool aceita = true;
    RegistrarGerenciadorImpressao([&](const QString &operacao, const QString &parametros) {
        pedidos << operacao + QLatin1Char('|') + parametros;
        return aceita;
    });
    EXPECT_TRUE(
        AbreGerenciadorImpressao(QStringLiteral("ROMANEIO"), QStringLiteral("P_CARCOD=15")));
    aceita = false;
    EXPECT_FALSE(AbreGerenciadorImpressao(QStringLiteral("ETIQUETA_VOLUME"), QString()));
    // Passing nullptr removes the handler, which refers to locals of this test.
    RegistrarGerenciadorImpressao(nullptr);
    // Both requests reached the manager, the refused one too. The empty parameter string shows as
    // nothing after the bar.
    EXPECT_EQ(pedidos, (QStringList{"ROMANEIO|P_CARCOD=15", "ETIQUETA_VOLUME|"}));
}

TEST(ExecutarRvSystemA4, A4EmCentimetrosDiretoParaAVisualizacao)
{
    QList<std::pair<QSizeF, QRectF>> mostrados;
    const auto mostraAnterior = TDMImpressao::MostraRelatorio;
    TDMImpressao::MostraRelatorio = [&](const TReportDocument &d) {
        // Takes the paper size and the rectangle of the last item on the first page, enough to
        // check orientation and units without keeping the document.
        mostrados << std::make_pair(d.PaperSize(), d.Page(0).last().rect);
    };
    TDMImpressao dm;
    dm.ExecutarRvSystemA4(QPageLayout::Landscape, [](TReportCanvas &canvas) {
        // With no left margin, the horizontal coordinates used by the drawing code count from the
        // edge of the paper.
        EXPECT_EQ(canvas.MarginLeft(), 0.0);
        canvas.PrintLeft(2, 3, QStringLiteral("Resumo"));
    });
    TDMImpressao::MostraRelatorio = mostraAnterior;
    ASSERT_EQ(mostrados.size(), 1);
    // Landscape swaps the sides of A4, so the width is 297 mm and the height 210. The tolerance
    // absorbs rounding in unit conversion.
    EXPECT_NEAR(mostrados[0].first.width(), 297.0, 0.01);
    EXPECT_NEAR(mostrados[0].first.height(), 210.0, 0.01);
    EXPECT_DOUBLE_EQ(mostrados[0].second.x(), 20.0); // 2 cm
    EXPECT_DOUBLE_EQ(mostrados[0].second.y(), 30.0);
}

// Prints the same text with each alignment letter on one canvas. The vertical position comes
// before the horizontal one in the call: 2 and 10 end up as y = 20 mm and x = 100 mm.
TEST(ImprimeTextoRelatorio, AlinhamentoNegritoEFundo)
{
    TReportCanvas canvas;
    canvas.SetUnits(TReportUnits::Centimetre);
    // The letters e, c and d select left, centre and right. An unknown letter such as x prints
    // nothing, so the alignment in its row is never compared.
    const struct
    {
        QChar alinhamento;
        bool imprime;
        TTextAlign esperado;
    } casos[] = {{'e', true, TTextAlign::Left},
                 {'c', true, TTextAlign::Center},
                 {'d', true, TTextAlign::Right},
                 {'x', false, TTextAlign::Left}};
    for (const auto &caso : casos) {
        // The canvas keeps the items of earlier cases, so each case compares with the count taken
        // just before it.
        const int antes = int(canvas.Document().Page(0).size());
        ImprimeTextoRelatorio(canvas, QStringLiteral("Total"), QStringLiteral("verdana"), 2, 10, 8,
                              0, true, caso.alinhamento, Qt::yellow);
        const TReportPage &pagina = canvas.Document().Page(0);
        ASSERT_EQ(int(pagina.size()), antes + (caso.imprime ? 1 : 0));
        if (!caso.imprime)
            continue;
        const TReportItem &item = pagina.last();
        EXPECT_EQ(item.align, caso.esperado);
        EXPECT_TRUE(item.font.bold());
        EXPECT_EQ(item.background, QColor(Qt::yellow));
        // The x stays at 100 for all three alignments: the rectangle keeps the requested position
        // and the alignment is recorded separately in the item.
        EXPECT_DOUBLE_EQ(item.rect.x(), 100.0); // 10 cm
        EXPECT_DOUBLE_EQ(item.rect.y(), 20.0);  // 2 cm
        // The font asked for, as every device resolves it.
        EXPECT_EQ(item.font.family(), QStringLiteral("DejaVu Sans"));
        EXPECT_DOUBLE_EQ(item.font.pointSizeF(), 8.0);
    }
}

// Drives the report form through its buttons and checks the address parameters it builds, the help
// topic it asks for and its release on closing.
TEST(TFormBaseJasper, FormatoEUsuarioNosParametrosDoEndereco)
{
    Conecta();
    // The trade name holds an ampersand and differs from the legal name, so the parameters show
    // both which column is used and how it is encoded.
    dbvux().Execute(QStringLiteral("insert into par (parcod, pardes, parfan) values "
                                   "(7401, 'Loja e Companhia Ltda', 'Loja & Cia')"));
    const TSessao anterior = Sessao;
    TDialogosTeste dialogos;
    QList<int> ajudas;
    const TAbridorAjuda abridor = DefineAbridorAjuda([&](int contexto) { ajudas << contexto; });

    // A QPointer turns null when its object is destroyed, which is how the end of the test learns
    // that the form is gone.
    QPointer<TFormBaseJasper> form = CreateForm<TFormBaseJasper>();
    EXPECT_EQ(form->RGFormato->Items().ToStringList(),
              QStringList({"HTML (Visualizar)", "PDF (Acrobat)", "XLS (Excel)", "TXT(Texto)"}));
    EXPECT_EQ(form->RGFormato->ItemIndex(), 1);
    EXPECT_EQ(form->tbImprimir->Caption(), QStringLiteral("&Gerar"));

    Sessao.CodigoUsuario = 7401;
    form->RGFormato->SetItemIndex(0);
    form->tbImprimir->Click();
    // The name is percent-encoded, space as %20 and the ampersand as %26, so the latter cannot be
    // read as the start of another pair. Each pair ends with its own ampersand.
    EXPECT_EQ(form->ParametrosURL, QStringLiteral("formato=html&P_USU=Loja%20%26%20Cia&"));

    Sessao.CodigoUsuario = 0; // no party: the pair is left out
    form->RGFormato->SetItemIndex(3);
    form->tbImprimir->Click();
    // The string is built afresh on each click; nothing of the earlier html request remains.
    EXPECT_EQ(form->ParametrosURL, QStringLiteral("formato=txt&"));

    form->tbAjuda->Click();
    EXPECT_EQ(ajudas, QList<int>{108});
    form->tbSair->Click();
    // Closing only schedules the deletion. No event loop runs here, so the deferred delete event
    // has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "fechar libera a tela";

    DefineAbridorAjuda(abridor);
    Sessao = anterior;
}

TEST(CarregaHTMLNavegador, MostraOTextoERolaAteOFim)
{
    QTextBrowser navegador;
    // A small window makes the 60 lines taller than the view, so there is something to scroll.
    navegador.resize(300, 120);
    navegador.show();
    QString html = QStringLiteral("<html><body style = 'font-size:15px;' >");
    for (int i = 1; i <= 60; ++i)
        html += QStringLiteral("Nota %1 importada<br>").arg(i);
    html += QStringLiteral("<b>Fim &amp; resumo</b></body></html>");
    CarregaHTMLNavegador(&navegador, html);
    EXPECT_TRUE(navegador.toPlainText().startsWith(QStringLiteral("Nota 1 importada")));
    EXPECT_TRUE(navegador.toPlainText().endsWith(QStringLiteral("Fim & resumo")));
    // Loading leaves the view at the top; moving to the end is a separate call.
    EXPECT_EQ(navegador.verticalScrollBar()->value(), 0);
    RolaNavegadorFim(&navegador);
    // Without this check the next one could pass with value and maximum both 0, when nothing
    // needed scrolling.
    EXPECT_GT(navegador.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(navegador.verticalScrollBar()->value(), navegador.verticalScrollBar()->maximum());
}

} // namespace
