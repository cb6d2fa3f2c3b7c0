// "Reservar" of the basket sales order: the lines built for the order server as a table of
// cases, and the exchange against a loopback line server — the answer kept, a silent server
// stopped by the time-out with the window still running, a refused connection, no server set.
#include "core/printing/DMImpressao.h"
#include "core/printing/FormImpressoras.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/net/NetError.h"
#include "platform/print/TFormPreview.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/IniFile.h"
#include "platform/system/Paths.h"
#include "platform/system/Processes.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "sales/FormEscolheImpr.h"
#include "sales/ImpressaoPedido.h"
#include "sales_queries/basket/EnvioPedidoCesta.h"
#include "sales_queries/basket/FormPVCB.h"
#include "sales_queries/basket/ImpressaoPedidoCesta.h"
#include "sales_queries/tests/ConsultasTestSupport.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/TestServers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// Keeps the text of each line and drops its caption, so a whole message can be compared with a
// plain list.
QStringList Textos(const QList<TLinhaEnvioCesta> &linhas)
{
    QStringList l;
    for (const TLinhaEnvioCesta &x : linhas)
        l << x.Texto;
    return l;
}

// Accepts both LF and CR LF and drops empty lines, so a comparison made with it cannot tell
// whether the memo holds blank ones.
QStringList Linhas(TMemo &memo)
{
    return memo.Lines().Text().split(QRegularExpression(QStringLiteral("\r?\n")),
                                     Qt::SkipEmptyParts);
}

// The sample figures are picked for their formatting: 1234.5 must gain a second decimal, and the
// quantities 2 and 2.5 show a whole and a fractional number. Cases that need other values change a
// copy.
TPedidoEnvioCesta PedidoExemplo()
{
    TPedidoEnvioCesta p;
    p.Vendedor = QStringLiteral("20000292");
    p.Pedido = QStringLiteral("1000");
    p.Total = 1234.5;
    p.Plano = QStringLiteral("2");
    p.TipoCobranca = QStringLiteral("1");
    p.PedidoCliente = QStringLiteral("PC-9");
    p.Cliente = QStringLiteral("20");
    p.Operacao = QStringLiteral("213");
    p.Data = QDate(2026, 12, 14);
    p.Linhas = {{QStringLiteral("500"), 2, 46}, {QStringLiteral("520"), 2.5, 15}};
    return p;
}

// The customer number and the customer code differ, so a test can tell which of them goes into the
// line and which into its caption.
TServidorPedidos ServidorExemplo()
{
    TServidorPedidos s;
    s.NumeroCliente = QStringLiteral("12345678");
    s.CodigoCliente = QStringLiteral("123456");
    s.CNPJ = QStringLiteral("12.345.678/0001-95");
    return s;
}

TEST(EnvioPedidoCesta, LinhasDoPedido)
{
    const QList<TLinhaEnvioCesta> linhas =
        MontaEnvioPedidoCesta(PedidoExemplo(), ServidorExemplo());
    // 30 lines: 18 of header, five for each of the two items and two to close. Amounts have a
    // point and two decimals (1234.50, 46.00), while quantities have a comma and no padding (2,
    // then 2,5).
    EXPECT_EQ(Textos(linhas), QStringList({"pvcabv2",    "200",     "0000292", "1000",
                                           "1000",       "1234.50", "123456",  "12.345.678/0001-95",
                                           "1",          "1",       "2",       "1",
                                           "DH",         "PC-9",    "obs1",    "20",
                                           "2026-12-14", "F",       "pvdet",   "500",
                                           "2",          "46.00",   "0",       "pvdet",
                                           "520",        "2,5",     "15.00",   "0",
                                           "pvfim",      "i!"}));
    EXPECT_EQ(linhas.at(0).Legenda, QStringLiteral("FLAG: pvcabv2"));
    // The caption shows the customer number 12345678, while the text sent on the same line is the
    // code 123456.
    EXPECT_EQ(linhas.at(6).Legenda, QStringLiteral("Cliente: 12345678"));
    // Here too caption and text differ: the caption keeps operation 213, the text is the sale type
    // 1 derived from it.
    EXPECT_EQ(linhas.at(9).Legenda, QStringLiteral("TIPO VENDA: 213"));
    EXPECT_EQ(linhas.at(12).Legenda, QStringLiteral("COB: DH"));

    // The sale type, the collection line and the representative's digits.
    struct Caso
    {
        const char *operacao, *cobranca, *vendedor;
        const char *tipoVenda, *legendaTipo;
        // Lines before the first "pvdet": 18 when the collection line is there, 17 when the
        // collection type gives none.
        int linhasCabecalho;
        // The representative loses the first character and keeps at most seven of the rest:
        // 20000292 gives 0000292, 10 gives 0, and 1234567890 gives 2345678. An empty code stays
        // empty.
        const char *rca;
    };
    // Operations 213 and 223 give sale types 1 and 5. Operation 214 gives 0, in the caption as
    // well. Collection types 2 and 3 have a line of their own; 4 and the empty one do not.
    const Caso casos[] = {
        {"223", "2", "20000292", "5", "TIPO VENDA: 223", 18, "0000292"},
        {"214", "3", "10", "0", "TIPO VENDA: 0", 18, "0"},
        {"213", "4", "1234567890", "1", "TIPO VENDA: 213", 17, "2345678"},
        {"213", "", "", "1", "TIPO VENDA: 213", 17, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.operacao + std::string("/") + c.cobranca);
        TPedidoEnvioCesta p = PedidoExemplo();
        p.Operacao = QString::fromLatin1(c.operacao);
        p.TipoCobranca = QString::fromLatin1(c.cobranca);
        p.Vendedor = QString::fromLatin1(c.vendedor);
        const QList<TLinhaEnvioCesta> l = MontaEnvioPedidoCesta(p, ServidorExemplo());
        int cabecalho = 0;
        // The size check ends the loop when there is no item at all; the count is then the whole
        // message and the comparison below fails instead of reading past the end.
        while (cabecalho < l.size() && l.at(cabecalho).Texto != QLatin1String("pvdet"))
            ++cabecalho;
        EXPECT_EQ(cabecalho, c.linhasCabecalho);
        // Positions 2 and 9 can be fixed for each case because the collection line, the one that
        // may be absent, comes later, at 12.
        EXPECT_EQ(l.at(9).Texto, QString::fromLatin1(c.tipoVenda));
        EXPECT_EQ(l.at(9).Legenda, QString::fromLatin1(c.legendaTipo));
        EXPECT_EQ(l.at(2).Texto, QString::fromLatin1(c.rca));
    }
}

// The dot-matrix layout: 29 items print the header twice — after a form feed line on a port,
// right after the 28th item in the file —, a long client name shifts the rest of its line,
// and the footer closes it; the port's control bytes are the ESC/P set.
TEST(ImpressaoPedidoCesta, LayoutTexto)
{
    // In-memory tables take the place of the order's and items' queries, so the layout is tested
    // without a database.
    TMemTable pv;
    for (const char *c :
         {"pvcod", "vendedor", "tcdes", "opnfdes", "cliente", "parfan", "parcnpjcpf", "parierg",
          "parcod", "cliloccod", "locdes", "mundes", "munufsigla", "pvobspv"})
        pv.AddField(QString::fromLatin1(c), ftString, 120);
    pv.AddField(QStringLiteral("pvdlanc"), ftDateTime);
    pv.AddField(QStringLiteral("pvvt"), ftFloat);
    pv.AddField(QStringLiteral("pvvtate"), ftFloat);
    pv.Open();
    pv.Append();
    pv.FieldByName(QStringLiteral("pvcod")).SetAsString(QStringLiteral("1000"));
    pv.FieldByName(QStringLiteral("cliente")).SetAsString(QString(90, QLatin1Char('X')));
    pv.FieldByName(QStringLiteral("parcod")).SetAsString(QStringLiteral("20"));
    pv.FieldByName(QStringLiteral("parcnpjcpf")).SetAsString(QStringLiteral("52998224725"));
    pv.FieldByName(QStringLiteral("pvdlanc"))
        .SetAsDateTime(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    pv.FieldByName(QStringLiteral("pvvt")).SetAsFloat(1234.5);
    // The attended total differs from the order total, so the footer check would notice the two
    // being swapped.
    pv.FieldByName(QStringLiteral("pvvtate")).SetAsFloat(1000);
    pv.Post();
    TMemTable pvi;
    pvi.AddField(QStringLiteral("procod"), ftString, 10);
    pvi.AddField(QStringLiteral("prodes"), ftString, 100);
    pvi.AddField(QStringLiteral("uveun"), ftString, 2);
    for (const char *c : {"valorunit", "pviqtde", "pviqtdeate", "total"})
        pvi.AddField(QString::fromLatin1(c), ftFloat);
    pvi.Open();
    // 29 is the smallest count that goes past the 28 items of a page, leaving a single item under
    // the second header.
    for (int i = 1; i <= 29; ++i) {
        pvi.Append();
        pvi.FieldByName(QStringLiteral("procod")).SetAsString(QString::number(i));
        pvi.FieldByName(QStringLiteral("prodes")).SetAsString(QStringLiteral("ARROZ"));
        pvi.FieldByName(QStringLiteral("valorunit")).SetAsFloat(1500);
        pvi.FieldByName(QStringLiteral("pviqtde")).SetAsFloat(2.5);
        pvi.FieldByName(QStringLiteral("pviqtdeate")).SetAsFloat(2);
        // 2.5 times 1500.
        pvi.FieldByName(QStringLiteral("total")).SetAsFloat(3750);
        pvi.Post();
    }
    for (bool porta : {false, true}) {
        SCOPED_TRACE(porta ? "porta" : "arquivo");
        const QStringList l = LinhasPedidoTextoCesta(pv, pvi,
                                                     QStringLiteral("CIDADE, 14 de "
                                                                    "dezembro de 2026"),
                                                     QStringLiteral("30 DIAS"), porta);
        // 13 header lines, 28 items, the form feed line on a port, 13 header lines again, one item
        // and three footer lines: 58 in the file and 59 on a port. It is an ASSERT because the
        // checks below index into the list.
        ASSERT_EQ(l.size(), 13 + 28 + (porta ? 1 : 0) + 13 + 1 + 3);
        // The place and date are 30 characters long and are pushed to the right of a field of 100,
        // hence the 100 - 30 blanks after the title and its 20.
        EXPECT_EQ(l.at(0), QStringLiteral("Pedido de Venda") + QString(20, QLatin1Char(' ')) +
                               QString(100 - 30, QLatin1Char(' ')) +
                               QStringLiteral("CIDADE, 14 de dezembro de 2026"));
        EXPECT_EQ(l.at(2).mid(80), QStringLiteral("Data de Lanc: 14/12/2026"));
        // A client name past its width pushes the document along.
        EXPECT_TRUE(l.at(5).startsWith(QStringLiteral("Cliente:  20 - ") +
                                       QString(90, QLatin1Char('X')) +
                                       QStringLiteral("CNPJ/CPF:     52998224725")));
        // Values are padded on the right: the code to 10 places, the unit price to 20 (eight
        // characters and 12 blanks), the two quantities to 15 each, and the total to 30 (eight
        // characters and 22 blanks).
        EXPECT_EQ(l.at(13), QStringLiteral("1") + QString(9, QLatin1Char(' ')) +
                                QStringLiteral("ARROZ") + QString(50, QLatin1Char(' ')) +
                                QString(10, QLatin1Char(' ')) + QStringLiteral("1.500,00") +
                                QString(12, QLatin1Char(' ')) + QStringLiteral("2,5") +
                                QString(12, QLatin1Char(' ')) + QStringLiteral("2") +
                                QString(14, QLatin1Char(' ')) + QStringLiteral("3.750,00") +
                                QString(22, QLatin1Char(' ')));
        // Index of the second header: 41 in the file, 42 on a port, where the form feed takes a
        // line of its own just before it.
        const int segundo = 13 + 28 + (porta ? 1 : 0);
        if (porta) {
            EXPECT_EQ(l.at(segundo - 1), QString(QChar(12)));
        }
        EXPECT_TRUE(l.at(segundo).startsWith(QStringLiteral("Pedido de Venda")));
        EXPECT_TRUE(l.at(segundo + 13).startsWith(QStringLiteral("29 ")));
        // The footer has three lines, and both totals stand on the middle one, the last but one of
        // the list.
        EXPECT_TRUE(l.at(l.size() - 2).endsWith(QStringLiteral("Valor Total Atendido: 1.000,00")));
        EXPECT_TRUE(l.at(l.size() - 2).contains(QStringLiteral("Valor Total: 1.234,50")));
    }
    // Compared as hexadecimal text because the set contains a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(ControlePedidoTextoCesta().toHex(), QByteArray("1b78001b4d1b0f1b321b4f1b2b42"));
}

// Fixture for sending and printing. Each test gets a temporary folder as its home, a line server
// on this machine, and hooks that record files to be opened and reports to be shown instead of
// displaying them. The hooks and environment variables belong to the whole process, so TearDown
// has to put them back.
class FormPVCBEnvioTest : public ConsultasTest
{
protected:
    void SetUp() override
    {
        ConsultasTest::SetUp();
        Application().OnException = nullptr;
        // The value is read before it is overwritten, since TearDown needs it to restore the
        // variable.
        anterior_ = qgetenv("ORVALEK_HOME");
        ASSERT_TRUE(pasta_.isValid());
        qputenv("ORVALEK_HOME", pasta_.path().toUtf8());
        ASSERT_TRUE(servidor_.Listen());
        casaAnterior_ = qgetenv("HOME");
        qputenv("HOME", pasta_.path().toUtf8());
        // Records the path and reports success, so no viewer starts and the tests can check which
        // file would have been opened.
        abridorAnterior_ = SetUrlOpener([this](const QUrl &url) {
            abertos_ << url.toLocalFile();
            return true;
        });
        relatorioAnterior_ = TDMImpressao::MostraRelatorio;
        // The hook is static and its lambda uses this fixture's list, so it must be replaced
        // before the fixture is destroyed; TearDown does that.
        TDMImpressao::MostraRelatorio = [this](const TReportDocument &d) { relatorios_ << d; };
        // The registration outlasts a single test, so it is made only when an earlier test has not
        // made it already.
        if (!TDMImpressao::ProjetoRaveRegistrado(ProjetoPedidoVenda))
            RegistrarProjetoPedidoVenda();
    }

    // Undoes SetUp with the hooks first and the base class last. The port map is also emptied,
    // because a test may have pointed a port at a file in the temporary folder.
    void TearDown() override
    {
        TDMImpressao::MostraRelatorio = relatorioAnterior_;
        SetUrlOpener(abridorAnterior_);
        TRawPrinter::SetPortMap({});
        qputenv("HOME", casaAnterior_);
        qputenv("ORVALEK_HOME", anterior_);
        ConsultasTest::TearDown();
    }

    // Writes the server settings to the file that TServidorPedidos names. A test may call it again
    // between two sends to change the server with the same form open. The limit is in seconds.
    void Configura(int porta, int segundos = 2, bool comHost = true)
    {
        TIniFile ini(TServidorPedidos::ArquivoConfiguracao());
        ini.WriteString(QStringLiteral("ServidorPedidos"), QStringLiteral("Host"),
                        comHost ? QStringLiteral("127.0.0.1") : QString());
        ini.WriteInteger(QStringLiteral("ServidorPedidos"), QStringLiteral("Porta"), porta);
        ini.WriteInteger(QStringLiteral("ServidorPedidos"), QStringLiteral("TempoLimite"),
                         segundos);
    }

    // A new order on screen (not saved): the client's, plan 2, one line of two baskets.
    std::unique_ptr<TFormPVCB> Tela()
    {
        // The caller owns the form. The order stays in edit, so a test that uses it cancels
        // QueryPV before the form goes away.
        auto t = std::make_unique<TFormPVCB>();
        t->PodeIncluir = t->PodeAlterar = t->PodeExcluir = true;
        t->Show();
        t->tbNovoClick(nullptr);
        t->QueryPV->FieldByName(QStringLiteral("pvcliparcod")).SetAsInteger(Cliente);
        t->QueryPV->FieldByName(QStringLiteral("pvplpgcod")).SetAsInteger(2);
        t->QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(1);
        TQuery &l = *t->QueryPVICB;
        l.Append();
        l.FieldByName(QStringLiteral("pviprocod")).SetAsInteger(100);
        l.FieldByName(QStringLiteral("pviuvecod")).SetAsInteger(1001);
        l.FieldByName(QStringLiteral("pviqtde")).SetAsFloat(2);
        l.FieldByName(QStringLiteral("pviqtdeate")).SetAsFloat(2);
        l.FieldByName(QStringLiteral("pvivltab")).SetAsFloat(10);
        l.FieldByName(QStringLiteral("pvivlven")).SetAsFloat(10);
        l.FieldByName(QStringLiteral("pvivltotal")).SetAsFloat(20);
        l.Post();
        // The line was written straight to the dataset, so the totals are recalculated here; the
        // 20 they give is the amount the server is expected to receive.
        t->RecalcularTotaisPedido();
        return t;
    }

    // The printer-kind dialog answered: item 0 ("Impressora Matricial") or 1 with "OK".
    void RespondeTipo(int item)
    {
        dialogs.AnswerForm(QStringLiteral("TFormEscolheImpr"), [item](TForm &form) {
            auto &d = dynamic_cast<TFormEscolheImpr &>(form);
            // The cast to a reference throws if the dialog is of another type, so the radio group
            // is never reached on a wrong form.
            EXPECT_EQ(d.Caption(), QStringLiteral("Escolha o Tipo de Impressora"));
            d.RadioGroup1->SetItemIndex(item);
            return mrOk;
        });
    }

    // The dialog closed by a key after the other item was marked: no choice.
    void RespondeTecla(Qt::Key tecla)
    {
        dialogs.AnswerForm(QStringLiteral("TFormEscolheImpr"), [tecla](TForm &form) {
            auto &d = dynamic_cast<TFormEscolheImpr &>(form);
            // Item 1 is marked first to show that a key does not take the marked item: the choice
            // must count as not made.
            d.RadioGroup1->SetItemIndex(1);
            QKeyEvent evento(QEvent::KeyPress, tecla, Qt::NoModifier,
                             tecla == Qt::Key_Escape ? QStringLiteral("\x1b")
                                                     : QStringLiteral("\r"));
            // The key goes to the button rather than the form. Return as well as Escape must close
            // with mrCancel, and the result the key has set is what is handed back.
            QApplication::sendEvent(d.Button1, &evento);
            EXPECT_EQ(d.ModalResult(), mrCancel) << tecla;
            return d.ModalResult();
        });
    }

    // The printer choice: "Imprimir em Arquivo", or the registered printer of that name.
    void RespondeImpressora(const QString &nome = QString())
    {
        dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), [nome](TForm &form) {
            auto &f = dynamic_cast<TFormImpressoras &>(form);
            EXPECT_TRUE(
                f.PanelMensagem->Caption().endsWith(QStringLiteral(", prepare a impressora:")));
            if (nome.isEmpty()) {
                f.CheckArq->SetChecked(true);
            } else {
                // The list shows printer names indented by three blanks, so the search adds them.
                // A name not found gives -1, which the next check reports.
                const int i =
                    f.ComboBox1->Items().ToStringList().indexOf(QStringLiteral("   ") + nome);
                EXPECT_GE(i, 0);
                f.ComboBox1->setCurrentIndex(i);
                // Changing the index in code does not emit activated, which Qt reserves for the
                // user's choice, so it is emitted by hand for the form to react.
                emit f.ComboBox1->activated(i);
            }
            // The button's own click ends the dialog; mrNone then adds no result of its own.
            f.Button2->Click();
            return mrNone;
        });
    }

    QString ArquivoPedido() const
    {
        return QDir(DesktopFolder()).filePath(QStringLiteral("Pedido.txt"));
    }

    QByteArray anterior_;
    QTemporaryDir pasta_;
    TTestLineServer servidor_;
    QByteArray casaAnterior_;
    TUrlOpener abridorAnterior_;
    // Local paths of the files the program asked to open, in order.
    QStringList abertos_;
    std::function<void(const TReportDocument &)> relatorioAnterior_;
    // Reports that would have been shown, kept so that a test can count them or save them as PDF.
    QList<TReportDocument> relatorios_;
};

// The order sent line by line, the answer up to "fim" kept in the answer log (empty lines
// skipped), each line sent preceded by its caption in the send log; the unsaved order's code
// goes as 0.
TEST_F(FormPVCBEnvioTest, EnviaEGuardaAResposta)
{
    Configura(servidor_.Port());
    // "i!" is the last line of the message, so the server answers once it has the whole order. The
    // answer mixes LF and CR LF and has one blank line, to test how it is split.
    servidor_.Answers.insert("i!", "pvret\n123\n\n0\r\nOK\npvretfim\nfim\n");
    auto t = Tela();
    t->tbReservarClick(t->tbReservar);
    EXPECT_EQ(Linhas(*t->Memo2), QStringList({"pvret", "123", "0", "OK", "pvretfim", "fim"}));
    QStringList recebidas;
    for (const QByteArray &l : servidor_.Received)
        recebidas << QString::fromLatin1(l);
    // 18 header lines, five for the single item and two to close.
    ASSERT_EQ(recebidas.size(), 25);
    // Seller 10 loses its first digit and becomes 0. The unsaved order's number, also 0, goes
    // twice, and the total is two baskets at 10.
    EXPECT_EQ(recebidas.mid(0, 6),
              QStringList({"pvcabv2", "200", "0", "0", "0", "20.00"})); // seller 10, order 0
    // The item block starts right after the 18 header lines: product, quantity, price and a
    // closing 0.
    EXPECT_EQ(recebidas.mid(18, 5), QStringList({"pvdet", "100", "2", "10.00", "0"}));
    const QStringList envio = Linhas(*t->Memo1);
    EXPECT_EQ(envio.first(), QStringLiteral("Enviando pedido... Aguarde."));
    EXPECT_TRUE(envio.contains(QStringLiteral("RESPOSTA... ")));
    EXPECT_TRUE(t->tbReservar->Enabled());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The new order is still in edit, so it is cancelled before the form is destroyed at the end
    // of the test.
    t->QueryPV->Cancel();
}

// A server that never sends "fim": the time-out after the configured second with the event
// loop running meanwhile, the cause shown, the lines read so far kept; a refused connection;
// no server configured: nothing sent.
TEST_F(FormPVCBEnvioTest, FalhasDoServidor)
{
    Configura(servidor_.Port(), 1);
    // The answer begins but has no "fim", so the form keeps waiting until its limit.
    servidor_.Answers.insert("i!", "pvret\n");
    auto t = Tela();
    int ticks = 0;
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&ticks] { ++ticks; });
    // A tick each 50 ms can only be counted if the event loop runs while the form waits, about 20
    // in one second; more than 5 is enough proof.
    relogio.start(50);
    bool desligado = false;
    // Looks at the button 200 ms into the exchange, well before the one-second limit. The click
    // below blocks the test, so a timer has to take this reading.
    QTimer::singleShot(200, [&t, &desligado] { desligado = !t->tbReservar->Enabled(); });
    Responde(QStringLiteral("Servidor de pedidos não respondeu: "));
    QElapsedTimer tempo;
    tempo.start();
    t->tbReservarClick(t->tbReservar);
    // The limit is 1000 ms; 900 leaves room for timer inaccuracy.
    EXPECT_GE(tempo.elapsed(), 900);
    EXPECT_GT(ticks, 5);
    EXPECT_TRUE(desligado) << "Reservar desligado durante a troca";
    EXPECT_TRUE(t->tbReservar->Enabled());
    // What arrived before the time-out stays in the answer log.
    EXPECT_EQ(Linhas(*t->Memo2), QStringList({"pvret"}));

    // Nothing listens on this port, so the connection itself fails, yet the message begins the
    // same way as for the silent server.
    Configura(UnusedLocalPort(), 1);
    Responde(QStringLiteral("Servidor de pedidos não respondeu: "));
    t->tbReservarClick(t->tbReservar);

    // Taken before the last attempt, so the comparison shows that without a configured server no
    // connection is even tried.
    const int conexoes = servidor_.Connections;
    Configura(servidor_.Port(), 1, false);
    EsperaMensagem(QStringLiteral("Servidor de pedidos não configurado."));
    t->tbReservarClick(t->tbReservar);
    EXPECT_EQ(servidor_.Connections, conexoes);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    t->QueryPV->Cancel();
}

// "Impr.Mapa": an approved order whose map did not open (the report page is not available in
// this version) keeps its status, pressed once or twice; a quotation is refused; an order
// deleted on another station meanwhile is refused and stays deleted.
TEST_F(FormPVCBEnvioTest, MapaDeSeparacao)
{
    const QString indisponivel =
        QStringLiteral("Relatório ainda não disponível nesta versão: kq_mapa_sep_pv_balcao");
    const QString recusa = QStringLiteral("Pedido não pode ser mapeado!");
    Pedido(7001, 213, Variant::Null(), Empresa, QStringLiteral("AA"));
    Pedido(7002, 213, Variant::Null(), Empresa, QStringLiteral("AP"));
    auto t = std::make_unique<TFormPVCB>();
    t->Show();
    // Besides the status, the string holds the user and whether an action time is set, so a map
    // that did not open must leave all three as they were.
    auto status = [](int pvcod) {
        return Texto(QStringLiteral("select concat_ws(' ', pvsta, pvusuparcod, pvhorarioacao is "
                                    "not null) from pv where pvcod = :0"),
                     pvcod);
    };
    const QString inicial = status(7001);
    EXPECT_EQ(inicial.section(QLatin1Char(' '), 0, 0), QStringLiteral("AA"));
    t->AbrirPedido(7001);
    EXPECT_TRUE(t->tbMapear->Enabled());
    // The second round shows that the first failure left neither the order nor the button in a
    // state that blocks another try.
    for (int vez = 1; vez <= 2; ++vez) {
        Responde(indisponivel);
        t->tbMapearClick(t->tbMapear);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(status(7001), inicial) << vez;
        EXPECT_EQ(t->StatusPedido(), QStringLiteral("AA")) << vez;
        EXPECT_TRUE(t->tbMapear->Enabled()) << vez;
    }

    t->AbrirPedido(7002);
    Responde(recusa);
    t->tbMapearClick(t->tbMapear);
    EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = 7002")),
              QStringLiteral("AP"));

    Pedido(7003, 213, Variant::Null(), Empresa, QStringLiteral("AA"));
    t->AbrirPedido(7003);
    // Changed behind the form's back: the order was opened as AA and the database now says EX. The
    // refusal shows that the stored status counts, not the one on screen.
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'EX' where pvcod = 7003"));
    Responde(recusa);
    t->tbMapearClick(t->tbMapear);
    EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = 7003")),
              QStringLiteral("EX"));

    // "&Impr.&Pedido": the print datasets of the order and its items; nothing to print for an
    // order that is not there.
    Item(7001, 1, 100, 1001, 2, 10);
    t->AbrirPedido(7001);
    RespondeTipo(1);
    t->tbImprimirClick(t->tbImprimir);
    EXPECT_EQ(relatorios_.size(), 1);
    ASSERT_FALSE(t->QAuxPV->IsEmpty());
    EXPECT_EQ(t->QAuxPVI->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(t->QAuxPVI->FieldByName(QStringLiteral("valorunit")).AsFloat(), 10);
    // The items go before the order they belong to.
    ExecutaSQL(QStringLiteral("delete from pvi where pvipvcod = 7001"));
    ExecutaSQL(QStringLiteral("delete from pv where pvcod = 7001"));
    Responde(QStringLiteral("Nestas condições não há o que ser impresso."));
    // No answer for the printer kind is queued this time: the message has to come without that
    // dialog.
    t->tbImprimirClick(t->tbImprimir);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "&Impr.&Pedido" as text: 29 items through "Impressora Matricial" to "Pedido.txt" (no control
// bytes, Windows-1252 with CR LF, the header again right after the 28th item, opened); Esc
// keeps that choice and the port gets the ESC/P set and a form feed line before the second
// header; "Impressora Jato de Tinta" gives the report.
TEST_F(FormPVCBEnvioTest, ImprimePedidoEmTexto)
{
    const QString porta = pasta_.filePath(QStringLiteral("lpt1.bin"));
    // What the program sends to LPT1 goes to a file in the temporary folder, so the raw bytes can
    // be read back.
    TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), porta}});
    // Removes a printer of this name left by an interrupted run; the end of the test removes the
    // one added here.
    ExecutaSQL(QStringLiteral("delete from impressora where impr_nome = 'Matricial Cesta'"));
    ExecutaSQL(QStringLiteral("insert into impressora (impr_nome, impr_porta) values "
                              "('Matricial Cesta', 'LPT1')"));
    Pedido(7101, 213, Variant::Null(), Empresa, QStringLiteral("AA"));
    ExecutaSQL(QStringLiteral("update pv set pvobsped = 'ENTREGAR CEDO' where pvcod = 7101"));
    // Item i has quantity i at a price of 10, so the 29th line totals 290,00 and can be recognised
    // on the second page.
    for (int i = 1; i <= 29; ++i)
        Item(7101, i, 100, 1001, i, 10);
    auto t = std::make_unique<TFormPVCB>();
    t->Show();
    t->AbrirPedido(7101);
    // A file that cannot be opened gives an empty array, which the checks that follow reject.
    const auto leitura = [](const QString &caminho) {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // The kind of printer is asked before the printer itself, so the answers are queued in that
    // order.
    RespondeTipo(0);
    RespondeImpressora();
    t->tbImprimirClick(t->tbImprimir);
    EXPECT_EQ(t->TipoImpressora, QStringLiteral("MATRICIAL"));
    EXPECT_TRUE(t->tbImprimir->Enabled());
    EXPECT_EQ(abertos_, QStringList{ArquivoPedido()});
    const QByteArray arquivo = leitura(ArquivoPedido());
    // The cast is needed because accented letters in Windows-1252 lie above 127 and would be
    // negative as signed char, failing the comparison with 32.
    for (char c : arquivo)
        ASSERT_TRUE(static_cast<unsigned char>(c) >= 32 || c == '\r' || c == '\n')
            << "byte de controle " << int(c);
    ASSERT_TRUE(arquivo.endsWith("\r\n"));
    // Equal counts mean that no LF stands without its CR.
    EXPECT_EQ(arquivo.count('\n'), arquivo.count("\r\n"));
    // The final CR LF is cut off first; otherwise the split would add an empty line and the count
    // below would be one too high.
    const QStringList linhas = FromWindows1252(arquivo.chopped(2)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(linhas.size(), 13 + 28 + 13 + 1 + 3) << arquivo.toStdString();
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("Pedido de Venda")));
    const QString saoPaulo = Texto(QStringLiteral("select mundes from mun where muncod = :0"),
                                   TFixtureVendas::MunicipioSP);
    EXPECT_TRUE(linhas[0].contains(saoPaulo + QStringLiteral(", "))) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[2].startsWith(QStringLiteral("Pedido:   7101")));
    EXPECT_TRUE(linhas[3].contains(QStringLiteral("Forma Pag.:   ") + t->EditCPDes->Text()));
    EXPECT_TRUE(
        linhas[8].startsWith(QStringLiteral("Cidade: ") + saoPaulo + QStringLiteral(" - SP")))
        << linhas[8].toStdString();
    EXPECT_TRUE(linhas[9].startsWith(QStringLiteral("Observação do Pedido: ENTREGAR CEDO")))
        << linhas[9].toStdString();
    EXPECT_TRUE(linhas[11].contains(QStringLiteral("Qtde Ate.")));
    // Index 40 is the 28th item, after 13 header lines and 27 items; the second header follows
    // directly at 41.
    EXPECT_TRUE(linhas[40].startsWith(QStringLiteral("100 "))) << linhas[40].toStdString();
    EXPECT_TRUE(linhas[41].startsWith(QStringLiteral("Pedido de Venda")));
    // 41 plus 13 header lines gives 54, the 29th item.
    EXPECT_TRUE(linhas[54].contains(QStringLiteral("290,00"))) << linhas[54].toStdString();
    EXPECT_TRUE(linhas[56].contains(QStringLiteral("Valor Total Atendido: ")));

    // The dialog is closed with the other kind marked, and the earlier choice must still hold.
    RespondeTecla(Qt::Key_Escape);
    RespondeImpressora(QStringLiteral("Matricial Cesta"));
    t->tbImprimirClick(t->tbImprimir);
    EXPECT_EQ(t->TipoImpressora, QStringLiteral("MATRICIAL"));
    EXPECT_EQ(abertos_.size(), 1) << "a porta não abre visualizador";
    const QByteArray bytes = leitura(porta);
    EXPECT_TRUE(bytes.startsWith(ControlePedidoTextoCesta()));
    EXPECT_EQ(bytes.count('\x0c'), 1);
    const qsizetype quebra = bytes.indexOf('\x0c');
    // The 20 bytes are the end of the previous line, the form feed with its own CR LF and the 15
    // letters of the title.
    EXPECT_EQ(bytes.mid(quebra - 2, 20), QByteArray("\r\n\x0c\r\nPedido de Venda"));
    // The port must get the file's text with the form feed line put in before the second header.
    // 14 is the length of the control set, so quebra - 14 is the same place in the file; if the
    // set changes length, this number has to change too.
    EXPECT_EQ(bytes.mid(ControlePedidoTextoCesta().size()),
              arquivo.left(quebra - 14) + "\x0c\r\n" + arquivo.mid(quebra - 14));

    RespondeTipo(1);
    t->tbImprimirClick(t->tbImprimir);
    EXPECT_EQ(t->TipoImpressora, QStringLiteral("JATO"));
    EXPECT_EQ(relatorios_.size(), 1);
    EXPECT_EQ(abertos_.size(), 1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ExecutaSQL(QStringLiteral("delete from impressora where impr_nome = 'Matricial Cesta'"));
}

// "PV.RAV" for a basket order: Enter with no earlier choice gives the report; its PDF shows the
// client's city ("Cidade"), the dated place ("Data"), the plan, the order and its items.
TEST_F(FormPVCBEnvioTest, ImprimePedidoNoRelatorio)
{
    // The client is moved to another city than the one in the dated line, so the two can be told
    // apart in the PDF.
    ExecutaSQL(QStringLiteral("update par set parmuncod = :0 where parcod = :1"),
               VarArrayOf({TFixtureVendas::MunicipioRJ, Cliente}));
    Pedido(7201, 213, Variant::Null(), Empresa, QStringLiteral("AA"));
    Item(7201, 1, 100, 1001, 3, 10.25);
    Item(7201, 2, 101, 1011, 2, 6);
    // 3 times 10.25 is 30.75 and 2 times 6 is 12: together 42.75, the figure looked for in the
    // PDF.
    ExecutaSQL(QStringLiteral("update pv set pvvltotal = 42.75 where pvcod = 7201"));
    const auto cidade = [](int muncod) {
        return Texto(QStringLiteral("select mundes from mun where muncod = :0"), muncod);
    };
    auto t = std::make_unique<TFormPVCB>();
    t->Show();
    t->AbrirPedido(7201);
    RespondeTecla(Qt::Key_Return);
    t->tbImprimirClick(t->tbImprimir);
    // The city is put back right after printing, before an ASSERT can end the test and leave the
    // shared client changed.
    ExecutaSQL(QStringLiteral("update par set parmuncod = :0 where parcod = :1"),
               VarArrayOf({TFixtureVendas::MunicipioSP, Cliente}));
    // Return counted as no choice: the report was printed, but no printer kind is remembered.
    EXPECT_TRUE(t->TipoImpressora.isEmpty());
    ASSERT_EQ(relatorios_.size(), 1);
    EXPECT_TRUE(abertos_.isEmpty());
    const QString pdf = pasta_.filePath(QStringLiteral("pvcb.pdf"));
    relatorios_.first().SaveToPdf(pdf);
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("PV.RAV-cesta"));
    {
        // The inner block destroys the preview window as soon as its picture is taken.
        TFormPreview preview(relatorios_.first());
        preview.resize(900, 700);
        preview.grab().save(QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("PVCBPreview.png")));
    }
    QStringList produtos;
    // The product names are taken from the print dataset, so the PDF is compared with what the
    // form loaded and not with fixed text.
    for (t->QAuxPVI->First(); !t->QAuxPVI->Eof(); t->QAuxPVI->Next())
        produtos << t->QAuxPVI->FieldByName(QStringLiteral("prodes")).AsString();
    ASSERT_EQ(produtos.size(), 2);
    const QString texto = PdfProbe::Text(pdf);
    for (const QString &esperado :
         QStringList{QStringLiteral("Cidade: ") + cidade(TFixtureVendas::MunicipioRJ),
                     cidade(TFixtureVendas::MunicipioSP) + QStringLiteral(", "),
                     QStringLiteral("Pedido: 7201"), QStringLiteral("CLIENTE UM"),
                     QStringLiteral("Forma Pag.: ") + t->EditCPDes->Text(), produtos[0],
                     produtos[1], QStringLiteral("10,25"), QStringLiteral("30,75"),
                     QStringLiteral("Valor Total: 42,75")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n"
                                              << texto.toStdString();
    // With an empty plan name the search for "Forma Pag.: " would succeed on the label alone, so
    // the name must not be empty.
    EXPECT_FALSE(t->EditCPDes->Text().isEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
