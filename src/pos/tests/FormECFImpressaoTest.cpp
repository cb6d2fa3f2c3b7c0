// The coupon sale's "&Imprimir" (the order shown as text on a port or "Pedido.txt", or the report
// "PV.RAV") and its fiscal-printer buttons on the simulated printer.
#include "FormECFTestSupport.h"

#include "core/printing/DMImpressao.h"
#include "core/printing/FormImpressoras.h"
#include "platform/devices/FiscalPrinterFactory.h"
#include "platform/devices/SimulatedFiscalPrinter.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/StrUtils.h"
#include "platform/system/Paths.h"
#include "platform/system/Processes.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/RadioGroup.h"
#include "sales/FormEscolheImpr.h"
#include "testsupport/PdfProbe.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

QByteArray LeArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FormECFImpressaoTest : public FormECFPedidoTest
{
protected:
    void SetUp() override
    {
        FormECFPedidoTest::SetUp();
        casaAnterior_ = qgetenv("HOME");
        qputenv("HOME", casa_.path().toUtf8());
        abridorAnterior_ = SetUrlOpener([this](const QUrl &url) {
            abertos_ << url.toLocalFile();
            return true;
        });
        relatorioAnterior_ = TDMImpressao::MostraRelatorio;
        TDMImpressao::MostraRelatorio = [this](const TReportDocument &d) { relatorios_ << d; };
        Executa({"delete from impressora where impr_nome = 'BALCAO'",
                 "insert into impressora (impr_nome, impr_porta) values ('BALCAO', 'LPT9')"});
    }

    void TearDown() override
    {
        TDMImpressao::MostraRelatorio = relatorioAnterior_;
        SetUrlOpener(abridorAnterior_);
        qputenv("HOME", casaAnterior_);
        TRawPrinter::SetPortMap({});
        SetWorkstationFiscalPrinter(nullptr);
        FormECFPedidoTest::TearDown();
    }

    // A counter order of `linhas` lines (products 100 to 102 in turn, 2 units each at 9.50 a
    // packaging of 1) typed elsewhere, shown on the coupon screen.
    static TFormECF &PedidoNaTela(int linhas)
    {
        const int pvcod = Pedido(QStringLiteral("AA"));
        ExecutaSQL(QStringLiteral("update pv set pvca = 'BL', pvppcod = 1, pvtccod = 1, pvvt = "
                                  ":0, pvparcod = 10 where pvcod = :1"),
                   VarArrayOf({19.0 * linhas, pvcod}));
        ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                                  "pviuvecod, pviuvessegcod, pviuvemult, pviqtde, pviqtdeate, "
                                  "pviqtdeatecar, pvivv, pvivvate) select 1, :0, g, 100 + g % 3, "
                                  "1001 + 10 * (g % 3), (select uvessegcod from uve where uvecod "
                                  "= 1001 + 10 * (g % 3)), 1, 2, 2, 0, 10, 9.5 from "
                                  "generate_series(1, :1) g"),
                   VarArrayOf({pvcod, linhas}));
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("VenPedECF")), TResultadoAbertura::Aberta);
        TFormECF &tela = *FormECF;
        tela.AbrePedido(pvcod, 1);
        EXPECT_FALSE(tela.QueryPV->IsEmpty());
        return tela;
    }

    // The printer-kind dialog answered with item 0 ("Impressora Matricial") or 1.
    static void RespondeTipo(TScriptedDialogs &dialogs, int item)
    {
        dialogs.AnswerForm("TFormEscolheImpr", [item](TForm &form) -> TModalResult {
            dynamic_cast<TFormEscolheImpr &>(form).RadioGroup1->SetItemIndex(item);
            return mrOk;
        });
    }

    // The printer prompt answered with the printer "BALCAO" or "Imprimir em Arquivo" (its
    // message ANA's), or cancelled.
    enum TDestino { dsPorta, dsArquivo, dsCancela };
    static void RespondeImpressora(TScriptedDialogs &dialogs, TDestino destino)
    {
        dialogs.AnswerForm("TFormImpressoras", [destino](TForm &form) -> TModalResult {
            auto &f = dynamic_cast<TFormImpressoras &>(form);
            EXPECT_EQ(f.PanelMensagem->Caption(), QStringLiteral("ANA, prepare a impressora:"));
            if (destino == dsCancela)
                return mrCancel;
            if (destino == dsArquivo)
                f.CheckArq->SetChecked(true);
            else
                f.ComboBox1->SetItemIndex(
                    f.ComboBox1->Items().ToStringList().indexOf(QStringLiteral("   BALCAO")));
            f.Button2->Click();
            return mrNone;
        });
    }

    QString ArquivoPedido() const
    {
        return QDir(DesktopFolder()).filePath(QStringLiteral("Pedido.txt"));
    }

    QTemporaryDir casa_;
    QByteArray casaAnterior_;
    TUrlOpener abridorAnterior_;
    QStringList abertos_;
    std::function<void(const TReportDocument &)> relatorioAnterior_;
    QList<TReportDocument> relatorios_;
};

} // namespace

// No order shown: the message and nothing else. An order of 29 lines as text: on a port the
// set-up bytes, 28 items on the first page, a form feed with its line end and the heading again
// before the 29th; in "Pedido.txt" no control byte, the same pages, opened in the viewer. The
// unit value is the served value of a unit, the total the line's. A cancelled printer prompt
// prints nothing; the button is enabled again every time.
TEST_F(FormECFImpressaoTest, TextoNaPortaENoArquivo)
{
    TScriptedDialogs dialogs;
    EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("VenPedECF")), TResultadoAbertura::Aberta);
    RespondeMensagemContendo(dialogs,
                             QStringLiteral("Nestas condições não há o que ser impresso."));
    FormECF->tbImprimir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(relatorios_.isEmpty());
    delete FormECF.data();

    TFormECF &tela = PedidoNaTela(29);
    const QString porta = casa_.filePath(QStringLiteral("lpt9.bin"));
    TRawPrinter::SetPortMap({{QStringLiteral("LPT9"), porta}});
    RespondeTipo(dialogs, 0);
    RespondeImpressora(dialogs, dsPorta);
    tela.tbImprimir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    EXPECT_EQ(tela.TipoImpressora, QStringLiteral("MATRICIAL"));
    EXPECT_TRUE(tela.tbImprimir->Enabled());
    QByteArray bytes = LeArquivo(porta);
    ASSERT_TRUE(bytes.startsWith(QByteArray("\x1bx\x00", 3)));
    ASSERT_EQ(bytes.count('\x0c'), 1);
    const qsizetype quebra = bytes.indexOf('\x0c');
    EXPECT_EQ(bytes.mid(quebra, 3), QByteArray("\x0c\r\n"));
    QStringList primeira =
        FromWindows1252(bytes.mid(14, quebra - 14)).split(QStringLiteral("\r\n"));
    ASSERT_TRUE(primeira.last().isEmpty());
    primeira.removeLast();
    EXPECT_EQ(primeira.size(), 10 + 28) << "the heading's 10 lines and 28 items";
    const QString segunda = FromWindows1252(bytes.mid(quebra + 3));
    EXPECT_TRUE(segunda.startsWith(QStringLiteral("Pedido de Venda")));

    RespondeTipo(dialogs, 0);
    RespondeImpressora(dialogs, dsArquivo);
    tela.tbImprimir->Click();
    EXPECT_EQ(abertos_, QStringList{ArquivoPedido()});
    bytes = LeArquivo(ArquivoPedido());
    for (char c : bytes)
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 || c == '\r' || c == '\n')
            << "byte de controle " << int(c);
    const QStringList linhas = FromWindows1252(bytes).split(QStringLiteral("\r\n"));
    EXPECT_EQ(linhas.filter(QStringLiteral("Pedido de Venda")).size(), 2);
    const QString item = linhas[10];
    EXPECT_EQ(item.left(10).trimmed(), QStringLiteral("101"));
    EXPECT_EQ(item.mid(75, 25).trimmed(), QStringLiteral("9,50")) << item.toStdString();
    EXPECT_EQ(item.mid(120).trimmed(), QStringLiteral("19,00")) << item.toStdString();
    EXPECT_TRUE(linhas[3].contains(QStringLiteral("Forma Pag.:   ") + tela.EditCPDes->Text()));

    RespondeTipo(dialogs, 0);
    RespondeImpressora(dialogs, dsCancela);
    abertos_.clear();
    tela.tbImprimir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(abertos_.isEmpty());
    EXPECT_TRUE(tela.tbImprimir->Enabled());
}

// "Impressora Jato de Tinta": the report "PV.RAV" with the order, its client, items and total,
// the dated place ("Data") and the plan shown ("FormaPag"), read back from its PDF.
TEST_F(FormECFImpressaoTest, RelatorioEmPdf)
{
    TScriptedDialogs dialogs;
    TFormECF &tela = PedidoNaTela(2);
    RespondeTipo(dialogs, 1);
    tela.tbImprimir->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    EXPECT_EQ(tela.TipoImpressora, QStringLiteral("JATO"));
    ASSERT_EQ(relatorios_.size(), 1);
    const QString pdf = casa_.filePath(QStringLiteral("pv.pdf"));
    relatorios_.first().SaveToPdf(pdf);
    const QString texto = PdfProbe::Text(pdf);
    const int pvcod = tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
    for (const QString &esperado :
         {QStringLiteral("Pedido: %1").arg(pvcod), QStringLiteral("CLIENTE UM"),
          QStringLiteral("9,50"), QStringLiteral("19,00"), QStringLiteral("Valor Total: 38,00"),
          QStringLiteral("Forma Pag.: ") + tela.EditCPDes->Text(), QStringLiteral("São Paulo, ")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n"
                                              << texto.toStdString();
    EXPECT_FALSE(tela.EditCPDes->Text().isEmpty());
}

// The fiscal-printer buttons on the simulated printer: "Leit. X" prints a reading on the roll;
// "Red.Z" answered No sends nothing, Yes closes the day, a second one the same day shows the
// printer's refusal; "Lei. Fiscal" tells "O Retorno foi: OK.", and with the printer switched off
// the text of its code (not one of the reading's table). The screen keeps the last code.
TEST_F(FormECFImpressaoTest, BotoesDaImpressoraFiscal)
{
    TScriptedDialogs dialogs;
    QTemporaryDir pasta;
    auto simulador = std::make_unique<SimulatedFiscalPrinter>(pasta.path());
    SimulatedFiscalPrinter &ecf = *simulador;
    SetWorkstationFiscalPrinter(std::move(simulador));
    EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("VenPedECF")), TResultadoAbertura::Aberta);
    TFormECF &tela = *FormECF;
    const auto reducoes = [&ecf] {
        ContadoresECF c;
        EXPECT_EQ(ecf.Contadores(c), RetornoECF::Ok);
        return c.CRZ;
    };

    tela.tbLeitX->Click();
    EXPECT_EQ(tela.UltimoRetornoECF, RetornoECF::Ok);
    EXPECT_TRUE(QString::fromUtf8(LeArquivo(pasta.filePath(QStringLiteral("bobina.txt"))))
                    .contains(QStringLiteral("LEITURA X")));

    const QString aviso = QStringLiteral("A Redução Z impossibilitará novas impressões");
    RespondeMensagemContendo(dialogs, aviso, mrNo);
    tela.tbRedZ->Click();
    EXPECT_EQ(reducoes(), 0);
    RespondeMensagemContendo(dialogs, aviso, mrYes);
    tela.tbRedZ->Click();
    EXPECT_EQ(tela.UltimoRetornoECF, RetornoECF::Ok);
    EXPECT_EQ(reducoes(), 1);
    RespondeMensagemContendo(dialogs, aviso, mrYes);
    dialogs.Answer(mrOk); // the printer's refusal, through TrataRetornoBematech
    tela.tbRedZ->Click();
    EXPECT_NE(tela.UltimoRetornoECF, RetornoECF::Ok);
    EXPECT_FALSE(dialogs.LastShown().contains(aviso)) << dialogs.LastShown().toStdString();
    EXPECT_EQ(reducoes(), 1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();

    RespondeMensagemContendo(dialogs, QStringLiteral("O Retorno foi: OK."));
    tela.ToolButton2->Click();
    EXPECT_EQ(tela.UltimoRetornoECF, RetornoECF::Ok);
    ecf.SetDesligada(true);
    RespondeMensagemContendo(dialogs, QStringLiteral("Nao foi possivel obter o retorno"));
    tela.ToolButton2->Click();
    EXPECT_EQ(tela.UltimoRetornoECF, RetornoECF::ImpressoraDesligada);
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
}
