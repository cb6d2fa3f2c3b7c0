// The order printout of the counter/wholesale and approval screens: the two text layouts on a
// port stand-in and on "Pedido.txt", the printer-kind dialog and whose choice it is, the report
// "PV.RAV" read back from its PDF, the errors of a failed print, and the counter screen's
// fiscal-printer readings on the simulator.
#include "FormPVTestSupport.h"

#include "core/forms/FormMens.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/FormImpressoras.h"
#include "platform/devices/FiscalPrinterFactory.h"
#include "platform/devices/SimulatedFiscalPrinter.h"
#include "platform/print/TFormPreview.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/StrUtils.h"
#include "platform/system/Paths.h"
#include "platform/system/Processes.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/RadioGroup.h"
#include "sales/FormCat52.h"
#include "sales/FormEscolheImpr.h"
#include "sales/FormPVAprov.h"
#include "sales/FormPVvarejo.h"
#include "sales/ImpressaoPedido.h"
#include "testsupport/PdfProbe.h"

#include <QFile>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace {

QByteArray LeArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a Windows-1252 text with CR LF line ends (the last one ended too).
QStringList Linhas(const QByteArray &bytes)
{
    QStringList linhas = FromWindows1252(bytes).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(linhas.last().isEmpty()) << "a última linha termina em CR LF";
    linhas.removeLast();
    return linhas;
}

// The print header of an order (a client name typed with a decomposed accent) and `itens`
// counter/wholesale lines, read as the screens read them, without tables.
std::unique_ptr<TQuery> CabecalhoTeste(const QString &cliente)
{
    return AbreConsultaSQL(
        QStringLiteral("select 1 as pvempparcod, 4711 as pvcod, date '2026-12-01' as pvdlanc, "
                       "'VENDEDOR UM' as vendedor, 'BOLETO' as tcdes, 'VENDA' as opnfdes, "
                       "cast(:0 as text) as cliente, 'FANTASIA' as parfan, '12.345.678/0001-95' "
                       "as parcnpjcpf, 'ISENTO' as parierg, 20 as parcod, '' as "
                       "par_inscr_produtor, 1234.5 as pvvt"),
        cliente);
}

std::unique_ptr<TQuery> ItensVarejoTeste(int quantidade)
{
    return AbreConsultaSQL(
        QStringLiteral("select 100 + g as pviprocod, 'PRODUTO ' || g as pviprodes, 'UN' as "
                       "pviuveun, 2.5 as pvivunit, g as pviqtde, 2.5 * g as pvivt from "
                       "generate_series(1, :0) g order by g"),
        quantidade);
}

class ImpressaoPedidoTest : public FormPVTestBase
{
protected:
    static void SetUpTestSuite()
    {
        FormPVTestBase::SetUpTestSuite();
        Executa({"insert into priv (privusulogin, priva, privi, prive, privmenuform) values "
                 "('ANA', 'S', 'S', 'S', 'formpvvarejo'), ('ANA', 'S', 'S', 'S', 'formpvaprov')"});
    }

    void SetUp() override
    {
        FormPVTestBase::SetUp();
        casaAnterior_ = qgetenv("HOME");
        qputenv("HOME", casa_.path().toUtf8());
        abridorAnterior_ = SetUrlOpener([this](const QUrl &url) {
            abertos_ << url.toLocalFile();
            return true;
        });
        relatorioAnterior_ = TDMImpressao::MostraRelatorio;
        TDMImpressao::MostraRelatorio = [this](const TReportDocument &d) { relatorios_ << d; };
    }

    void TearDown() override
    {
        for (QWidget *tela : {static_cast<QWidget *>(FormPVAprov.data()),
                              static_cast<QWidget *>(FormPVvarejo.data())})
            delete tela;
        TDMImpressao::MostraRelatorio = relatorioAnterior_;
        SetUrlOpener(abridorAnterior_);
        qputenv("HOME", casaAnterior_);
        TRawPrinter::SetPortMap({});
        FormPVTestBase::TearDown();
    }

    QString ArquivoPedido() const
    {
        return QDir(PastaDesktopTeste()).filePath(QStringLiteral("Pedido.txt"));
    }
    static QString PastaDesktopTeste();

    // The printer-kind dialog answered: item 0 or 1 with "OK", or closed without a choice.
    static void RespondeTipo(TScriptedDialogs &dialogs, int item, bool confirma = true)
    {
        dialogs.AnswerForm("TFormEscolheImpr", [item, confirma](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormEscolheImpr &>(form);
            EXPECT_EQ(d.Caption(), QStringLiteral("Escolha o Tipo de Impressora"));
            EXPECT_EQ(d.RadioGroup1->ItemIndex(), 0);
            d.RadioGroup1->SetItemIndex(item);
            return confirma ? mrOk : mrCancel;
        });
    }

    // The printer-kind dialog closed by a key (Enter on its focused "OK", or Esc) after the
    // other item was marked: it leaves without a choice.
    static void RespondeTecla(TScriptedDialogs &dialogs, Qt::Key tecla)
    {
        dialogs.AnswerForm("TFormEscolheImpr", [tecla](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormEscolheImpr &>(form);
            d.RadioGroup1->SetItemIndex(1);
            QKeyEvent evento(QEvent::KeyPress, tecla, Qt::NoModifier,
                             tecla == Qt::Key_Escape ? QStringLiteral("\x1b")
                                                     : QStringLiteral("\r"));
            QApplication::sendEvent(d.Button1, &evento);
            EXPECT_EQ(d.ModalResult(), mrCancel) << tecla;
            return d.ModalResult();
        });
    }

    // The printer choice answered "Imprimir em Arquivo"; its message must be ANA's.
    static void RespondeArquivo(TScriptedDialogs &dialogs)
    {
        dialogs.AnswerForm("TFormImpressoras", [](TForm &form) -> TModalResult {
            auto &f = dynamic_cast<TFormImpressoras &>(form);
            EXPECT_EQ(f.PanelMensagem->Caption(), QStringLiteral("ANA, prepare a impressora:"));
            f.CheckArq->SetChecked(true);
            f.Button2->Click();
            return mrNone;
        });
    }

    // A telesales order of company 1 with three lines of the fixture's products.
    static int PedidoAprovComItens()
    {
        const int pvcod = Pedido(QStringLiteral("AP"));
        ExecutaSQL(QStringLiteral("update pv set pvca = 'TA', pvppcod = 1, pvvt = 57.5, "
                                  "pvcliparcod = 20 where pvcod = :0"),
                   pvcod);
        ExecutaSQL(
            QStringLiteral(
                "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
                "pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivv, pvivvate) select 1, :0, "
                "s, p, u, 1, s, s, 0, 10, 9.5 from (values (1, 100, 1001), (2, 101, 1011), (3, "
                "102, 1021)) v(s, p, u)"),
            pvcod);
        return pvcod;
    }

    static TFormPVAprov &AbreAprov()
    {
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venaprov")), TResultadoAbertura::Aberta);
        return *FormPVAprov;
    }

    static TFormPVvarejo &AbreVarejo()
    {
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpedvarejo")),
                  TResultadoAbertura::Aberta);
        return *FormPVvarejo;
    }

    QTemporaryDir casa_;
    QByteArray casaAnterior_;
    TUrlOpener abridorAnterior_;
    QStringList abertos_;
    std::function<void(const TReportDocument &)> relatorioAnterior_;
    QList<TReportDocument> relatorios_;
};

QString ImpressaoPedidoTest::PastaDesktopTeste()
{
    return DesktopFolder();
}

} // namespace

// The counter/wholesale layout of 60 items: pages of 28, 28 and 4 items under a heading each; on
// a port the set-up bytes first and a form feed before each later page, in the file neither and
// no control byte at all. Windows-1252 with CR LF; a decomposed accent comes out as its letter;
// a long client name pushes its line instead of being cut.
TEST_F(ImpressaoPedidoTest, TextoVarejoPaginasNaPortaENoArquivo)
{
    const QString nome = QStringLiteral("JOSE") + QChar(0x0301) +
                         QStringLiteral(" DA SILVA COMERCIO DE GENEROS ALIMENTICIOS E BEBIDAS "
                                        "LIMITADA FILIAL NORTE");
    const auto pv = CabecalhoTeste(nome);
    const auto itens = ItensVarejoTeste(60);
    const QString porta = casa_.filePath(QStringLiteral("lpt1.bin"));
    TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), porta}});

    ImprimePedidoTexto(QStringLiteral("LPT1"), *pv, *itens, QStringLiteral("A VISTA"),
                       LayoutPedidoVarejo());
    EXPECT_TRUE(abertos_.isEmpty()) << "a porta não abre visualizador";
    QByteArray bytes = LeArquivo(porta);
    const QByteArray inicio("\x1bx\x00\x1bM\x1b\x0f\x1b"
                            "2\x1bO\x1b+B",
                            14);
    ASSERT_TRUE(bytes.startsWith(inicio));
    EXPECT_EQ(bytes.count('\x0c'), 2);
    const QList<QByteArray> paginas = bytes.mid(inicio.size()).split('\x0c');
    ASSERT_EQ(paginas.size(), 3);
    const QList<int> itensPorPagina = {28, 28, 4};
    for (int i = 0; i < 3; ++i) {
        const QStringList linhas = Linhas(paginas[i]);
        EXPECT_TRUE(linhas.first().startsWith(QStringLiteral("Pedido de Venda"))) << i;
        const int rodape = i == 2 ? 3 : 0;
        EXPECT_EQ(linhas.size(), 10 + itensPorPagina[i] + rodape) << i;
        EXPECT_TRUE(linhas[10].startsWith(QStringLiteral("%1").arg(101 + 28 * i, -10)))
            << linhas[10].toStdString();
    }

    ImprimePedidoTexto(TRawPrinter::FileDestination, *pv, *itens, QStringLiteral("A VISTA"),
                       LayoutPedidoVarejo());
    EXPECT_EQ(abertos_, QStringList{ArquivoPedido()});
    bytes = LeArquivo(ArquivoPedido());
    for (char c : bytes)
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 || c == '\r' || c == '\n')
            << "byte de controle " << int(c);
    const QStringList linhas = Linhas(bytes);
    EXPECT_EQ(linhas.size(), 3 * 10 + 60 + 3);
    EXPECT_EQ(linhas.filter(QRegularExpression(QStringLiteral("^Pedido de Venda "))).size(), 3);
    EXPECT_EQ(linhas.first().size(), 135);
    EXPECT_TRUE(bytes.contains(QByteArray("JOS\xc9 DA SILVA")));
    const QString cliente = linhas[5];
    EXPECT_TRUE(cliente.startsWith(QStringLiteral("Cliente:  20 - JOS") + QChar(0xC9) +
                                   QStringLiteral(" DA SILVA")))
        << cliente.toStdString();
    EXPECT_TRUE(cliente.contains(QStringLiteral("FILIAL NORTECNPJ/CPF:     12.345.678/0001-95")))
        << "a linha cresce, nada é cortado: " << cliente.toStdString();
    EXPECT_EQ(linhas[2], QStringLiteral("Pedido:   4711").leftJustified(80) +
                             QStringLiteral("Data de Lanc: 01/12/2026"));
    EXPECT_EQ(
        linhas[10],
        QStringLiteral("101").leftJustified(10) + QStringLiteral("PRODUTO 1").leftJustified(55) +
            QStringLiteral("UN").leftJustified(10) + QStringLiteral("2,5000").leftJustified(25) +
            QStringLiteral("1").leftJustified(20) + QStringLiteral("2,50").leftJustified(30));
    EXPECT_EQ(linhas[linhas.size() - 2],
              QStringLiteral("Valor Total: 1.234,50").rightJustified(135));
}

// The approval layout on a port: the form feed is followed by a line end; a page holds the
// heading and 28 items.
TEST_F(ImpressaoPedidoTest, TextoAprovacaoQuebraComFimDeLinha)
{
    const auto pv = CabecalhoTeste(QStringLiteral("CLIENTE UM"));
    const auto itens = AbreConsultaSQL(QStringLiteral(
        "select g as procod, 'PRODUTO ' || g as prodes, 'CX' as uveun, g as pviqtde, 1.5 as "
        "valorunit, 1.5 * g as total from generate_series(1, 29) g order by g"));
    const QString porta = casa_.filePath(QStringLiteral("lpt2.bin"));
    TRawPrinter::SetPortMap({{QStringLiteral("LPT2"), porta}});
    ImprimePedidoTexto(QStringLiteral("LPT2"), *pv, *itens, QStringLiteral("30 DIAS"),
                       LayoutPedidoAprovacao());
    const QByteArray bytes = LeArquivo(porta);
    EXPECT_EQ(bytes.count('\x0c'), 1);
    const qsizetype quebra = bytes.indexOf('\x0c');
    EXPECT_EQ(bytes.mid(quebra, 3), QByteArray("\x0c\r\n"));
    const QStringList primeira = Linhas(bytes.mid(14, quebra - 14));
    EXPECT_EQ(primeira.size(), 10 + 28);
    EXPECT_TRUE(primeira[10].contains(QStringLiteral("1,50"))) << primeira[10].toStdString();
    EXPECT_FALSE(primeira[10].contains(QStringLiteral("1,5000")));
}

// The approval screen's "&Imprimir" as text: the stored order, 10 heading lines, 3 items, 3 footer
// lines, no printer commands, opened in the viewer. The dialog comes at every printout, and its
// choice is the approval screen's even with the desk screen open.
TEST_F(ImpressaoPedidoTest, AprovacaoImprimeTextoDoPedidoDaEmpresa)
{
    TScriptedDialogs dialogs;
    const int pvcod = PedidoAprovComItens();
    Abre(); // the desk screen stays open behind
    TFormPVAprov &tela = AbreAprov();
    tela.AbrePedido(pvcod, 1);

    RespondeTipo(dialogs, 0);
    RespondeArquivo(dialogs);
    tela.tbImprimir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(tela.TipoImpressora, QStringLiteral("MATRICIAL"));
    EXPECT_TRUE(tela.tbImprimir->Enabled());
    EXPECT_EQ(abertos_, QStringList{ArquivoPedido()});
    const QStringList linhas = Linhas(LeArquivo(ArquivoPedido()));
    ASSERT_EQ(linhas.size(), 16) << linhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(linhas[0].contains(QStringLiteral("São Paulo, "))) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[2].startsWith(QStringLiteral("Pedido:   %1").arg(pvcod)));
    EXPECT_TRUE(linhas[3].contains(QStringLiteral("Forma Pag.:   ") + tela.EditPPDes->Text()));
    EXPECT_TRUE(linhas[5].contains(QStringLiteral("CLIENTE UM")));
    const QStringList produtos = {linhas[10].left(10).trimmed(), linhas[11].left(10).trimmed(),
                                  linhas[12].left(10).trimmed()};
    EXPECT_EQ(produtos, QStringList({"100", "101", "102"}));
    EXPECT_TRUE(linhas[10].mid(75, 25).startsWith(QStringLiteral("9,50")))
        << linhas[10].toStdString();
    EXPECT_EQ(linhas[14], QStringLiteral("Valor Total: 57,50").rightJustified(135));

    // Closed without a choice: the earlier choice stays (the text again).
    RespondeTipo(dialogs, 1, false);
    RespondeArquivo(dialogs);
    tela.tbImprimir->Click();
    EXPECT_EQ(tela.TipoImpressora, QStringLiteral("MATRICIAL"));
    EXPECT_EQ(abertos_.size(), 2);
    EXPECT_TRUE(relatorios_.isEmpty());

    // "Impressora Jato de Tinta": the report, and the choice stays the approval screen's.
    RespondeTipo(dialogs, 1);
    tela.tbImprimir->Click();
    EXPECT_EQ(tela.TipoImpressora, QStringLiteral("JATO"));
    EXPECT_EQ(relatorios_.size(), 1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// No stored order: the message and nothing else. Enter and Esc close the dialog without a choice:
// at first that means the report, later the earlier choice stays. A failing text file: no partial
// file, the error shown, the button enabled.
TEST_F(ImpressaoPedidoTest, AprovacaoSemPedidoEscolhaInicialEErro)
{
    TScriptedDialogs dialogs;
    TFormPVAprov &tela = AbreAprov();
    RespondeMensagemContendo(dialogs,
                             QStringLiteral("Nestas condições não há o que ser impresso."));
    tela.tbImprimir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(relatorios_.isEmpty());

    const int pvcod = PedidoAprovComItens();
    tela.AbrePedido(pvcod, 1);
    RespondeTecla(dialogs, Qt::Key_Escape);
    tela.tbImprimir->Click();
    EXPECT_TRUE(tela.TipoImpressora.isEmpty());
    EXPECT_EQ(relatorios_.size(), 1);
    RespondeTipo(dialogs, 0);
    RespondeArquivo(dialogs);
    tela.tbImprimir->Click();
    RespondeTecla(dialogs, Qt::Key_Return);
    RespondeArquivo(dialogs);
    tela.tbImprimir->Click();
    EXPECT_EQ(tela.TipoImpressora, QStringLiteral("MATRICIAL"));
    EXPECT_EQ(relatorios_.size(), 1);
    abertos_.clear();
    ASSERT_TRUE(QFile::remove(ArquivoPedido()));

    // "Pedido.txt" cannot be replaced (a folder stands in its place).
    ASSERT_TRUE(QDir().mkpath(ArquivoPedido()));
    RespondeTipo(dialogs, 0);
    RespondeArquivo(dialogs);
    RespondeMensagemContendo(dialogs, QStringLiteral("Pedido.txt"));
    tela.tbImprimir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(tela.tbImprimir->Enabled());
    EXPECT_TRUE(abertos_.isEmpty());
    EXPECT_EQ(QDir(PastaDesktopTeste()).entryList(QDir::Files), QStringList());
}

// "PV.RAV" for a counter/wholesale order: the PDF holds the order's code, client, each line, the
// total and the parameters "Data" and "FormaPag".
TEST_F(ImpressaoPedidoTest, VarejoRelatorioEmPdf)
{
    TScriptedDialogs dialogs;
    const int pvcod = Pedido(QStringLiteral("AA"));
    ExecutaSQL(QStringLiteral("update pv set pvca = 'BL', pvppcod = 1, pvvt = 42.75 where pvcod "
                              "= :0"),
               pvcod);
    ExecutaSQL(QStringLiteral(
                   "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
                   "pviuvemult, pviqtde, pviprodes, pviuveun, pvivunit, pvivt) values (1, :0, 1, "
                   "100, 1001, 1, 3, 'ARROZ TIPO UM', 'UN', 10.25, 30.75), (1, :0, 2, 101, 1011, "
                   "1, 2, 'FEIJAO PRETO', 'CX', 6, 12)"),
               pvcod);
    TFormPVvarejo &tela = AbreVarejo();
    tela.AbrePedido(pvcod, 1);
    RespondeTipo(dialogs, 1);
    tela.tbImprimir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    ASSERT_EQ(relatorios_.size(), 1);
    const QString pdf = casa_.filePath(QStringLiteral("pv.pdf"));
    relatorios_.first().SaveToPdf(pdf);
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("PV.RAV"));
    {
        TFormPreview preview(relatorios_.first());
        preview.resize(900, 700);
        SalvaImagem(preview, QStringLiteral("PVRAVPreview.png"));
    }
    const QString texto = PdfProbe::Text(pdf);
    for (const QString &esperado :
         {QStringLiteral("PEDIDO DE VENDA"), QStringLiteral("Pedido: %1").arg(pvcod),
          QStringLiteral("CLIENTE UM"), QStringLiteral("ARROZ TIPO UM"), QStringLiteral("10,2500"),
          QStringLiteral("30,75"), QStringLiteral("FEIJAO PRETO"), QStringLiteral("12,00"),
          QStringLiteral("Valor Total: 42,75"),
          QStringLiteral("Forma Pag.: ") + tela.EditCPDes->Text(), QStringLiteral("São Paulo, ")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n"
                                              << texto.toStdString();
    EXPECT_FALSE(tela.EditCPDes->Text().isEmpty());
}

// "Leit.X" prints a reading; "Red. Z" answered No sends nothing, Yes closes the day.
TEST_F(ImpressaoPedidoTest, VarejoReducaoZELeituraX)
{
    TScriptedDialogs dialogs;
    QTemporaryDir pasta;
    SetWorkstationFiscalPrinter(std::make_unique<SimulatedFiscalPrinter>(pasta.path()));
    TFormPVvarejo &tela = AbreVarejo();
    const auto reducoes = [] {
        ContadoresECF c;
        FiscalPrinter &ecf = WorkstationFiscalPrinter();
        if (!ecf.PortaAberta())
            ecf.AbrePorta();
        EXPECT_EQ(ecf.Contadores(c), RetornoECF::Ok);
        return c.CRZ;
    };
    tela.tbLeituraX->Click();
    EXPECT_TRUE(QString::fromUtf8(LeArquivo(pasta.filePath(QStringLiteral("bobina.txt"))))
                    .contains(QStringLiteral("LEITURA X")));
    const QString aviso = QStringLiteral("A Redução Z impossibilitará novas impressões");
    RespondeMensagemContendo(dialogs, aviso, mrNo);
    tela.tbReducaoZ->Click();
    EXPECT_EQ(reducoes(), 0);
    RespondeMensagemContendo(dialogs, aviso, mrYes);
    tela.tbReducaoZ->Click();
    EXPECT_EQ(reducoes(), 1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    SetWorkstationFiscalPrinter(nullptr);
}

// "Cat52" on the simulator: the folder is asked for, an end date before the start is refused
// before anything runs, one file per day with movement (named after the printer and the day), a
// day the printer refuses reported and the next one still generated, a second run replaces the
// file, a failed download keeps the dialog open.
TEST_F(ImpressaoPedidoTest, Cat52UmArquivoPorDia)
{
    TScriptedDialogs dialogs;
    QTemporaryDir memoria;
    auto simulador = std::make_unique<SimulatedFiscalPrinter>(memoria.path());
    SimulatedFiscalPrinter &ecf = *simulador;
    ASSERT_EQ(ecf.AbrePorta(), RetornoECF::Ok);
    QDateTime agora(QDate(2026, 3, 2), QTime(10, 0));
    ecf.Relogio = [&agora] { return agora; };
    ASSERT_EQ(ecf.LeituraX(), RetornoECF::Ok);
    ASSERT_EQ(ecf.ReducaoZ(), RetornoECF::Ok) << ecf.UltimaMensagem().toStdString();
    agora = QDateTime(QDate(2026, 3, 4), QTime(11, 0));
    ASSERT_EQ(ecf.LeituraX(), RetornoECF::Ok) << ecf.UltimaMensagem().toStdString();
    SetWorkstationFiscalPrinter(std::move(simulador));
    QTemporaryDir destino;
    TFormPVvarejo &tela = AbreVarejo();

    // Runs the dialog with the period and the folder, then "Gerar Arquivos" (the messages it
    // shows answered by `respostas`); true when it closed.
    const auto gera = [&](const QDate &inicio, const QDate &fim, const QString &pasta,
                          const std::function<void()> &respostas = {}) {
        bool fechou = false;
        dialogs.AnswerForm("TFormCat52", [&](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormCat52 &>(form);
            d.EditArquivos->SetText(pasta);
            d.dtpDataIni->SetDate(inicio);
            d.dtpDataFim->SetDate(fim);
            if (respostas)
                respostas();
            d.BitBtn7->Click();
            fechou = d.ModalResult() != mrNone;
            return mrCancel;
        });
        tela.tbCat52->Click();
        return fechou;
    };
    const QString dia2 = QStringLiteral("SIMULADOR00000000001_20260302.txt");
    const QString dia4 = QStringLiteral("SIMULADOR00000000001_20260304.txt");

    // What the dialog shows first; the folder button.
    dialogs.AnswerForm("TFormCat52", [&](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormCat52 &>(form);
        EXPECT_EQ(d.Caption(), QStringLiteral("Salvar Arquivo CAT-52"));
        EXPECT_EQ(d.EditArquivos->Text(), PastaDesktopTeste());
        EXPECT_EQ(d.dtpDataIni->Date(), DataHoraServidor().date());
        EXPECT_EQ(d.dtpDataFim->Date(), DataHoraServidor().date());
        dialogs.AnswerFolder(destino.path());
        d.bbRCA->Click();
        EXPECT_EQ(d.EditArquivos->Text(), destino.path());
        SalvaImagem(d, QStringLiteral("FormCat52.png"));
        d.bbCancel->Click();
        EXPECT_NE(d.ModalResult(), mrNone);
        return mrCancel;
    });
    tela.tbCat52->Click();

    EXPECT_FALSE(gera(QDate(2026, 3, 2), QDate(2026, 3, 2), QString(), [&] {
        RespondeMensagemContendo(dialogs,
                                 QStringLiteral("Informe a pasta dos Arquivos que serão gerados."));
    }));
    EXPECT_FALSE(gera(QDate(2026, 3, 4), QDate(2026, 3, 2), destino.path(), [&] {
        RespondeMensagemContendo(
            dialogs, QStringLiteral("A data final deve ser igual ou posterior à data inicial."));
    }));
    EXPECT_FALSE(QFile::exists(TFormCat52::ArquivoDownload()));
    EXPECT_TRUE(QDir(destino.path()).isEmpty());

    // 02/03 and 04/03 have movement, 03/03 is refused and reported.
    EXPECT_TRUE(gera(QDate(2026, 3, 2), QDate(2026, 3, 4), destino.path(), [&] {
        dialogs.Answer(mrOk, QStringLiteral("Status da impressora diferente"));
    }));
    EXPECT_EQ(QDir(destino.path()).entryList(QDir::Files), QStringList({dia2, dia4}));
    EXPECT_TRUE(LeArquivo(QDir(destino.path()).filePath(dia4))
                    .startsWith("CAT52|SIMULADOR00000000001|20260304\r\n"));

    // Again for one day: the earlier file is replaced.
    QFile antigo(QDir(destino.path()).filePath(dia2));
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("antigo");
    antigo.close();
    EXPECT_TRUE(gera(QDate(2026, 3, 2), QDate(2026, 3, 2), destino.path()));
    EXPECT_TRUE(LeArquivo(QDir(destino.path()).filePath(dia2)).startsWith("CAT52|"));
    EXPECT_EQ(QDir(destino.path()).entryList(QDir::Files).size(), 2);

    // The printer switched off: the download fails and the dialog stays.
    ecf.SetDesligada(true);
    EXPECT_FALSE(gera(QDate(2026, 3, 2), QDate(2026, 3, 2), destino.path(), [&] {
        dialogs.Answer(mrOk);
        RespondeMensagemContendo(dialogs,
                                 QStringLiteral("Não foi possível fazer o download do Arquivo "
                                                "MFD da memória da impressora."));
    }));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    SetWorkstationFiscalPrinter(nullptr);
}
