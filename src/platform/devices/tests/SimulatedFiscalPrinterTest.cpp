/*
 * Drives the simulated fiscal printer through days of trade and checks what it answers, counts,
 * prints, stores and exports. The fixture shares a temporary folder, a clock and an open printer;
 * the folder carries the state from one printer object to the next, and moving the clock starts a
 * new day. A sale has to follow a fixed order: open the coupon, register items, subtotal, pay,
 * close; a Reduction Z then ends the day. Refused commands are checked by return code, status
 * bytes and message. The last tests cover the factory, which picks a printer by model name or from
 * the workstation's configuration.
 */
#include "platform/devices/SimulatedFiscalPrinter.h"
#include "platform/devices/FiscalPrinterFactory.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The clock is fixed at 5 March 2024, 10:00, so dates in the exported records can be compared as
// exact text. Members are destroyed in reverse order, which removes the printer before its folder.
class SimulatedFiscalPrinterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        ecf = NovaImpressora();
    }

    // Works on the same folder at each call, so a second printer resumes the state the first one
    // left. EXPECT is used because ASSERT cannot leave a function that returns a value.
    std::unique_ptr<SimulatedFiscalPrinter> NovaImpressora()
    {
        auto p = std::make_unique<SimulatedFiscalPrinter>(pasta.path());
        // The lambda reads agora through the fixture at the time of the call: changing agora moves
        // the printer's date at once, without reopening it.
        p->Relogio = [this] { return agora; };
        EXPECT_EQ(p->AbrePorta(), RetornoECF::Ok);
        return p;
    }

    // Returns a snapshot by value; it has to be called again after further commands to see new
    // figures.
    ContadoresECF Contadores()
    {
        ContadoresECF c;
        EXPECT_EQ(ecf->Contadores(c), RetornoECF::Ok);
        return c;
    }

    // A coupon of one item at 18% paid in cash.
    void Venda(double valor)
    {
        // A failed ASSERT leaves Venda only and the calling test goes on, so wrong counters
        // further down may start with a failure here.
        ASSERT_EQ(ecf->AbreCupom(), RetornoECF::Ok);
        ASSERT_EQ(ecf->VendeItem("10", "ARROZ", "18,00", 1, valor), RetornoECF::Ok);
        ASSERT_EQ(ecf->SubtotalizaCupom(), RetornoECF::Ok);
        ASSERT_EQ(ecf->EfetuaPagamento("01", valor), RetornoECF::Ok);
        ASSERT_EQ(ecf->FechaCupom("Obrigado"), RetornoECF::Ok);
    }

    // A file that can't be opened reads as empty text, so the caller's check on the content fails.
    // Decoding is UTF-8, which suits the roll and the state file but not the accents of a
    // Windows-1252 export.
    static QString Le(const QString &caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir pasta;
    QDateTime agora = MakeDateTime(QDate(2024, 3, 5), QTime(10, 0));
    std::unique_ptr<SimulatedFiscalPrinter> ecf;
};

// Follows one day from the sale to the fiscal memory: the first coupon is sold and cancelled, a
// second one stays valid, and the Z closes the day. The later figures build on the earlier ones,
// so the steps can't be reordered without recomputing them.
TEST_F(SimulatedFiscalPrinterTest, CountersFollowASaleItsCancellationAndTheReductionZ)
{
    ASSERT_EQ(ecf->AbreCupom("12345678909", "MARIA"), RetornoECF::Ok);
    ASSERT_EQ(ecf->VendeItem("1", "FEIJÃO", "18,00", 2, 10.00), RetornoECF::Ok);
    // The last argument is a percentage: 10 % of 5,00 takes off 0,50, leaving 4,50.
    ASSERT_EQ(ecf->VendeItem("2", "REFRIGERANTE", "FF", 1, 5.00, 10), RetornoECF::Ok); // 10 %
    ASSERT_EQ(ecf->VendeItem("3", "SABÃO", "II", 1, 3.00), RetornoECF::Ok);
    // The item is taken out of the coupon but stays in the grand total; its 3,00 goes to the day's
    // cancellations.
    ASSERT_EQ(ecf->CancelaItem(3), RetornoECF::Ok);
    // A negative value is a discount: 20,00 + 4,50 - 1,00 = 23,50 to pay.
    ASSERT_EQ(ecf->SubtotalizaCupom(-1.00), RetornoECF::Ok);
    ASSERT_EQ(ecf->EfetuaPagamento("01", 30.00), RetornoECF::Ok);
    ASSERT_EQ(ecf->FechaCupom(), RetornoECF::Ok);

    ContadoresECF c = Contadores();
    EXPECT_EQ(c.COO, 1);
    EXPECT_EQ(c.CCF, 1);
    EXPECT_DOUBLE_EQ(c.GT, 28.00); // 20,00 + 5,00 + 3,00 as registered
    EXPECT_DOUBLE_EQ(c.VendaBrutaDia, 28.00);
    // 0,50 on the second item plus 1,00 on the subtotal.
    EXPECT_DOUBLE_EQ(c.DescontosDia, 1.50);
    EXPECT_DOUBLE_EQ(c.CancelamentosDia, 3.00);
    EXPECT_EQ(c.DataMovimento, QDate(2024, 3, 5));
    QList<FormaPagamentoECF> formas;
    ASSERT_EQ(ecf->FormasPagamento(formas), RetornoECF::Ok);
    EXPECT_DOUBLE_EQ(formas.value(0).TotalDia, 23.50); // 30,00 less 6,50 change

    // The last coupon is cancelled as a new document; the grand total never goes back.
    QString coo;
    ASSERT_EQ(ecf->CancelaCupom(), RetornoECF::Ok);
    ASSERT_EQ(ecf->NumeroCupom(coo), RetornoECF::Ok);
    EXPECT_EQ(coo, "000002");
    c = Contadores();
    EXPECT_EQ(c.CFC, 1);
    EXPECT_DOUBLE_EQ(c.GT, 28.00);
    // The 3,00 of the cancelled item plus the 23,50 the coupon was worth after discounts.
    EXPECT_DOUBLE_EQ(c.CancelamentosDia, 26.50);
    ASSERT_EQ(ecf->FormasPagamento(formas), RetornoECF::Ok);
    // Cancelling the coupon also takes its payment back out of the method's total for the day.
    EXPECT_DOUBLE_EQ(formas.value(0).TotalDia, 0);
    EXPECT_EQ(ecf->CancelaCupom(), RetornoECF::StatusDiferente); // only once

    Venda(7.00);
    ASSERT_EQ(ecf->ReducaoZ("", ""), RetornoECF::Ok);
    c = Contadores();
    // COO numbers all documents: sale 1, its cancellation 2, the 7,00 sale 3 and the Z 4. CCF
    // counts only the two sales coupons.
    EXPECT_EQ(c.COO, 4);
    EXPECT_EQ(c.CCF, 2);
    EXPECT_EQ(c.CRZ, 1);
    EXPECT_EQ(c.CRO, 1);
    // 28,00 kept from the cancelled coupon plus 7,00. The Z clears the day's totals but not this
    // one.
    EXPECT_DOUBLE_EQ(c.GT, 35.00);
    EXPECT_DOUBLE_EQ(c.VendaBrutaDia, 0);
    EXPECT_DOUBLE_EQ(c.CancelamentosDia, 0);
    // No movement is open between a Z and the next sale, so the date is invalid instead of
    // repeating the last day.
    EXPECT_FALSE(c.DataMovimento.isValid());
    EXPECT_EQ(c.DataUltimaReducaoZ, QDate(2024, 3, 5));

    // The reduction is in the fiscal memory: its Sintegra day record carries it.
    const QString arquivo = pasta.filePath("sintegra.txt");
    ASSERT_EQ(ecf->ArquivoMFD(QDate(2024, 3, 1), QDate(2024, 3, 31), arquivo,
                              FinalidadeArquivoMFD::Sintegra),
              RetornoECF::Ok);
    const QStringList linhas = Le(arquivo).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_FALSE(linhas.isEmpty());
    const QString m = linhas.first();
    // Records have a fixed width of 126 characters, so the checks below cut fields by position,
    // counted from zero.
    EXPECT_EQ(m.size(), 126);
    EXPECT_EQ(m.left(11), "60M20240305");
    EXPECT_EQ(m.mid(11, 20), "SIMULADOR00000000001");
    EXPECT_EQ(m.mid(36, 6), "000001");           // first COO of the day
    EXPECT_EQ(m.mid(42, 6), "000004");           // the Z itself
    EXPECT_EQ(m.mid(48, 6), "000001");           // CRZ
    // Amounts are whole cents padded with zeros, which is why they are compared as integers.
    EXPECT_EQ(m.mid(57, 16).toLongLong(), 3500); // gross sales 35,00
    EXPECT_EQ(m.mid(73, 16).toLongLong(), 3500); // grand total
    EXPECT_TRUE(linhas.contains(QString("60A20240305SIMULADOR00000000001CANC000000002650") +
                                QString(79, ' ')));
    // The 28 characters skipped are the date and the serial number, which puts the match on the
    // tax field. The FF and II items were both cancelled, so no total is left to write for them.
    EXPECT_TRUE(linhas.filter(QRegularExpression("^60A.{28}(F|I) ")).isEmpty()); // zero totals
    // Items: the cancelled coupon's as CANC, the sold one with its ICMS base and value.
    EXPECT_TRUE(linhas.contains(QString("60I20240305SIMULADOR000000000012D0000010033") +
                                QString(13, ' ') + "0000000001000" + "0000000000300" +
                                "000000000000" + "CANC" + "000000000000" + QString(16, ' ')));
    // Coupon 000003, item 001, product 10: quantity 1,000, value and base 7,00, rate 18,00 and tax
    // 7,00 x 18 % = 1,26, written as 126.
    EXPECT_TRUE(linhas.contains(QString("60I20240305SIMULADOR000000000012D00000300110") +
                                QString(12, ' ') + "0000000001000" + "0000000000700" +
                                "000000000700" + "1800" + "000000000126" + QString(16, ' ')));
    // A 75 per product of those items, cancelled ones included, in code order, after the 60s.
    QFile bruto(arquivo);
    ASSERT_TRUE(bruto.open(QIODevice::ReadOnly));
    // Read a second time as Windows-1252, because the product descriptions compared below carry
    // accents.
    const QStringList todas = FromWindows1252(bruto.readAll()).split("\r\n", Qt::SkipEmptyParts);
    const QStringList p75 = todas.filter(QRegularExpression("^75"));
    // Builds the expected record: type and period, code in 14 columns, description in 53, unit in
    // 6 and the rate in hundredths, with the other fields at zero. The parts add up to 126
    // characters.
    auto r75 = [](const QString &codigo, const QString &descricao, const char *aliquota) {
        return "752024030120240331" + codigo.leftJustified(14) + "00000000" +
               descricao.leftJustified(53) + "UN    " + "00000" + aliquota + "00000" +
               QString(13, '0');
    };
    // Codes are ordered as text, so "10" comes before "2". FF and II carry no rate of their own
    // and are written as 0000.
    EXPECT_EQ(p75, QStringList({r75("1", "FEIJÃO", "1800"), r75("10", "ARROZ", "1800"),
                                r75("2", "REFRIGERANTE", "0000"), r75("3", "SABÃO", "0000")}));
    for (const QString &l : p75)
        EXPECT_EQ(l.size(), 126);
    // With four products, the first record 75 has to stand four lines from the end; anything
    // written after them would break this.
    EXPECT_EQ(todas.indexOf(p75.first()), todas.size() - 4);
}

// One row of the refusal table. Rows are filled by position, so moving a field here means moving
// it in each row as well.
struct CasoRecusa
{
    const char *nome;
    // Brings a fresh, open printer to the state in which the command must be refused.
    std::function<void(SimulatedFiscalPrinter &)> prepara;
    // Runs the single command under test and passes its return code on.
    std::function<int(SimulatedFiscalPrinter &)> comando;
    int retorno;
    // Status expected after the refusal, not before it: an open coupon, for instance, must still
    // show as open.
    int st1;
    int st2;
    // Checked twice, as the number in the third status byte and as the text of the last message.
    ErroECF erro;
};

// Runs each row on its own printer and compares return code, status, message and state file. The
// last check is what proves that a refusal leaves no half-done change behind.
TEST_F(SimulatedFiscalPrinterTest, RefusalsReachTheCallerAndChangeNothing)
{
    auto semNada = [](SimulatedFiscalPrinter &) {};
    // Leaves a coupon open with 10,00 registered and no subtotal. Return codes are not checked in
    // these helpers; a step that failed would show up as a wrong refusal in the row using it.
    auto cupomComItem = [](SimulatedFiscalPrinter &p) {
        p.AbreCupom();
        p.VendeItem("1", "ITEM", "01", 1, 10);
    };
    // Sells, closes and reduces within the same day, since the clock does not move between the
    // steps.
    auto vendaFeitaEReduzida = [](SimulatedFiscalPrinter &p) {
        p.AbreCupom();
        p.VendeItem("1", "ITEM", "01", 1, 10);
        p.SubtotalizaCupom();
        p.EfetuaPagamento("01", 10);
        p.FechaCupom();
        p.ReducaoZ();
    };
    const int naoExecutado = StatusBitECF::ComandoNaoExecutado;
    // The columns after the command are return code, first and second status byte, and error.
    // Commands given out of order set ComandoNaoExecutado, while an empty tax code or an unknown
    // payment method leaves the second byte at 0 and is told by the return code and the error.
    const QList<CasoRecusa> casos{
        {"sale without coupon", semNada,
         [](SimulatedFiscalPrinter &p) { return p.VendeItem("1", "ITEM", "01", 1, 10); },
         RetornoECF::StatusDiferente, 0, naoExecutado, ErroECF::CupomNaoAberto},
        {"empty tax code", cupomComItem,
         [](SimulatedFiscalPrinter &p) { return p.VendeItem("2", "ITEM", " ", 1, 10); },
         RetornoECF::ParametroInvalido, StatusBitECF::CupomAberto, 0, ErroECF::AliquotaVazia},
        {"rate not programmed", cupomComItem,
         [](SimulatedFiscalPrinter &p) { return p.VendeItem("2", "ITEM", "33,00", 1, 10); },
         RetornoECF::AliquotaNaoProgramada, StatusBitECF::CupomAberto,
         StatusBitECF::AliquotaNaoProgramada, ErroECF::AliquotaNaoProgramada},
        {"payment before the subtotal", cupomComItem,
         [](SimulatedFiscalPrinter &p) { return p.EfetuaPagamento("01", 10); },
         RetornoECF::StatusDiferente, StatusBitECF::CupomAberto, naoExecutado,
         ErroECF::CupomNaoSubtotalizado},
        {"payment method not programmed",
         [](SimulatedFiscalPrinter &p) {
             p.AbreCupom();
             p.VendeItem("1", "ITEM", "01", 1, 10);
             p.SubtotalizaCupom();
         },
         [](SimulatedFiscalPrinter &p) { return p.EfetuaPagamento("07", 10); },
         RetornoECF::FormaPagamentoNaoProgramada, StatusBitECF::CupomAberto, 0,
         ErroECF::FormaPagamentoNaoProgramada},
        {"closing an unpaid coupon",
         [](SimulatedFiscalPrinter &p) {
             p.AbreCupom();
             p.VendeItem("1", "ITEM", "01", 1, 10);
             p.SubtotalizaCupom();
             // Pays 4 of the 10 due, so the close must fail with 6 still missing.
             p.EfetuaPagamento("01", 4);
         },
         [](SimulatedFiscalPrinter &p) { return p.FechaCupom(); }, RetornoECF::StatusDiferente,
         StatusBitECF::CupomAberto, naoExecutado, ErroECF::PagamentoInsuficiente},
        {"a second coupon while one is open", cupomComItem,
         [](SimulatedFiscalPrinter &p) { return p.AbreCupom(); }, RetornoECF::StatusDiferente,
         StatusBitECF::CupomAberto, naoExecutado, ErroECF::DocumentoAberto},
        {"coupon after the day's Z", vendaFeitaEReduzida,
         [](SimulatedFiscalPrinter &p) { return p.AbreCupom(); }, RetornoECF::StatusDiferente, 0,
         naoExecutado, ErroECF::ReducaoZEmitida},
        {"second Z on the same day", vendaFeitaEReduzida,
         [](SimulatedFiscalPrinter &p) { return p.ReducaoZ(); }, RetornoECF::StatusDiferente, 0,
         naoExecutado, ErroECF::ReducaoZEmitida},
        {"cancelling with no coupon to cancel", semNada,
         [](SimulatedFiscalPrinter &p) { return p.CancelaCupom(); }, RetornoECF::StatusDiferente, 0,
         StatusBitECF::CancelamentoNaoPermitido | naoExecutado, ErroECF::CancelamentoNaoPermitido},
        {"paper out", [](SimulatedFiscalPrinter &p) { p.SetSemPapel(true); },
         [](SimulatedFiscalPrinter &p) { return p.AbreCupom(); }, RetornoECF::StatusDiferente,
         StatusBitECF::FimPapel, naoExecutado, ErroECF::FimPapel},
        {"printer switched off", [](SimulatedFiscalPrinter &p) { p.SetDesligada(true); },
         [](SimulatedFiscalPrinter &p) { return p.LeituraX(); }, RetornoECF::ImpressoraDesligada, 0,
         0, ErroECF::ImpressoraDesligada},
        {"port closed", [](SimulatedFiscalPrinter &p) { p.FechaPorta(); },
         [](SimulatedFiscalPrinter &p) { return p.AbreCupom(); }, RetornoECF::ErroComunicacao, 0, 0,
         ErroECF::PortaFechada},
    };
    for (const CasoRecusa &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A folder of its own keeps one case's coupons and reductions from deciding the next case.
        QTemporaryDir dir;
        SimulatedFiscalPrinter p(dir.path());
        p.Relogio = [this] { return agora; };
        ASSERT_EQ(p.AbrePorta(), RetornoECF::Ok);
        caso.prepara(p);
        // The bytes are taken after the preparation, so they include what it did and leave the
        // refused command as the only possible source of a difference.
        const QByteArray antes = [&] {
            QFile f(p.ArquivoEstado());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        EXPECT_EQ(caso.comando(p), caso.retorno);
        // Status and message are read straight from the printer object, which works even in the
        // cases where it is switched off or its port is closed.
        EXPECT_EQ(p.Status().St1, caso.st1);
        EXPECT_EQ(p.Status().St2, caso.st2);
        EXPECT_EQ(p.Status().St3, int(caso.erro));
        EXPECT_EQ(p.UltimaMensagem(), TextoErroECF(caso.erro));
        QFile depois(p.ArquivoEstado());
        // The file has to exist even where nothing was sold; a missing file fails here and isn't
        // taken for an unchanged one.
        ASSERT_TRUE(depois.open(QIODevice::ReadOnly));
        EXPECT_EQ(depois.readAll(), antes);
    }
}

// A day with sales must be reduced before the next one can start, even if the Z comes after
// midnight.
TEST_F(SimulatedFiscalPrinterTest, AnUnreducedDayBlocksTheNextUntilItsReductionZ)
{
    Venda(10.00);
    agora = agora.addDays(1);
    // Only the clock moved. The movement of 5 March is still open, and that alone blocks the
    // coupon.
    EXPECT_EQ(ecf->AbreCupom(), RetornoECF::StatusDiferente);
    EXPECT_EQ(ecf->Status().St3, int(ErroECF::ReducaoZPendente));

    // This late Z counts for 5 March, so it does not use up 6 March: a sale on the same date is
    // accepted right after it, unlike a sale following a Z of its own day.
    ASSERT_EQ(ecf->ReducaoZ(), RetornoECF::Ok);
    EXPECT_EQ(Contadores().DataUltimaReducaoZ, QDate(2024, 3, 5)); // the day reduced
    Venda(5.00);                                                   // the new day is open
    EXPECT_EQ(Contadores().DataMovimento, QDate(2024, 3, 6));
}

// Covers both sides of the state file: a new printer picks up an open coupon from it, and a
// damaged file stops the printer without being replaced.
TEST_F(SimulatedFiscalPrinterTest, StateSurvivesARestartAndABadStateFileIsNeverOverwritten)
{
    ASSERT_EQ(ecf->AbreCupom(), RetornoECF::Ok);
    ASSERT_EQ(ecf->VendeItem("1", "LEITE", "12,00", 3, 4.50), RetornoECF::Ok);
    ASSERT_EQ(ecf->AcionaGaveta(), RetornoECF::Ok);
    // The old printer is destroyed before the new one exists, so whatever the new one knows can
    // come only from the folder.
    ecf.reset();

    ecf = NovaImpressora();
    StatusECF status;
    ASSERT_EQ(ecf->RetornoImpressora(status), RetornoECF::Ok);
    EXPECT_EQ(status.St1, StatusBitECF::CupomAberto);
    int gaveta = -1;
    ASSERT_EQ(ecf->VerificaEstadoGaveta(gaveta), RetornoECF::Ok);
    EXPECT_EQ(gaveta, EstadoGaveta::Aberta);
    ASSERT_EQ(ecf->SubtotalizaCupom(), RetornoECF::Ok);
    // The method is accepted as "1" as well as "01". The amount is 3 x 4,50 = 13,50, from the item
    // registered before the restart.
    ASSERT_EQ(ecf->EfetuaPagamento("1", 13.50), RetornoECF::Ok);
    ASSERT_EQ(ecf->FechaCupom(), RetornoECF::Ok);
    EXPECT_DOUBLE_EQ(Contadores().GT, 13.50);

    QFile estado(ecf->ArquivoEstado());
    // Damaged while the printer is running: the refusal that follows shows that the state is read
    // from the file again and not taken from memory.
    ASSERT_TRUE(estado.open(QIODevice::WriteOnly | QIODevice::Truncate));
    estado.write("{ quebrado");
    estado.close();
    EXPECT_EQ(ecf->AbreCupom(), RetornoECF::ErroExecucao);
    EXPECT_TRUE(ecf->UltimaMensagem().contains("estado.json"));
    // Writing a fresh state over a damaged one would lose the counters, so the broken text must
    // still be there.
    EXPECT_EQ(Le(ecf->ArquivoEstado()), "{ quebrado");
    EXPECT_EQ(QFileInfo(ecf->ArquivoEstado()).dir().entryList(QDir::Files).filter("estado").size(),
              1); // no temporary file left behind
}

// The roll file and the roll event must carry the same lines in the same order.
TEST_F(SimulatedFiscalPrinterTest, PrintedLinesGoToTheRollAndToTheRollEvent)
{
    QStringList recebidas;
    // Set before the first command; the roll file keeps lines from the start, so a later handler
    // would miss some.
    ecf->OnBobinaAdicionaLinhas = [&](const QStringList &l) { recebidas << l; };
    ASSERT_EQ(ecf->AbreCupom(), RetornoECF::Ok);
    ASSERT_EQ(ecf->VendeItem("77", "AÇÚCAR CRISTAL", "FF", 2, 3.25), RetornoECF::Ok);
    // Refused for its empty tax code, and therefore expected to leave no trace on the roll.
    EXPECT_EQ(ecf->VendeItem("78", "SEM ALIQUOTA", "", 1, 1), RetornoECF::ParametroInvalido);

    const QStringList rolo = Le(ecf->ArquivoBobina()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(rolo, recebidas);
    EXPECT_TRUE(recebidas.contains(QString("001 77 AÇÚCAR CRISTAL")));
    EXPECT_TRUE(recebidas.filter("CUPOM FISCAL").size() == 1);
    // Printed lines are at most 48 characters long, counted in characters and not in UTF-8 bytes.
    for (const QString &l : recebidas)
        EXPECT_LE(l.size(), 48) << l.toStdString();
    EXPECT_TRUE(recebidas.filter("SEM ALIQUOTA").isEmpty());
}

TEST_F(SimulatedFiscalPrinterTest, DrawerOpensOnCommandAndClosesByHand)
{
    int estado = -1;
    ASSERT_EQ(ecf->VerificaEstadoGaveta(estado), RetornoECF::Ok);
    EXPECT_EQ(estado, EstadoGaveta::Fechada);
    ASSERT_EQ(ecf->AcionaGaveta(), RetornoECF::Ok);
    ASSERT_EQ(ecf->VerificaEstadoGaveta(estado), RetornoECF::Ok);
    EXPECT_EQ(estado, EstadoGaveta::Aberta);
    // Closing is a direct call on the simulator with no return code to check, so the query that
    // follows is what proves it.
    ecf->FechaGaveta();
    ASSERT_EQ(ecf->VerificaEstadoGaveta(estado), RetornoECF::Ok);
    EXPECT_EQ(estado, EstadoGaveta::Fechada);
}

// Tax rates can't change while a day has sales; payment methods can. The second half uses the new
// rate and the new method in one sale and its linked receipt.
TEST_F(SimulatedFiscalPrinterTest, ProgrammingRatesWaitsForTheReductionZ)
{
    Venda(10.00);
    EXPECT_EQ(ecf->ProgramaAliquota(25.00), RetornoECF::StatusDiferente);
    EXPECT_EQ(ecf->Status().St3, int(ErroECF::ProgramacaoAposReducaoZ));
    ASSERT_EQ(ecf->ReducaoZ(), RetornoECF::Ok);
    // The coupon further down needs a new date, because after a Z no coupon opens again on the
    // same day.
    agora = agora.addDays(1);
    ASSERT_EQ(ecf->ProgramaAliquota(25.00), RetornoECF::Ok);
    // Programming the same rate twice is refused, so the table holds no duplicates.
    EXPECT_EQ(ecf->ProgramaAliquota(25.00), RetornoECF::StatusDiferente); // already there
    const auto a = ecf->AchaICMSAliquota(25.00);
    ASSERT_TRUE(a.has_value());
    // Indexes are two-digit text, so the leading zero is part of the value.
    EXPECT_EQ(a->Indice, "05");

    // Payment methods can be added during the day and found by description.
    ASSERT_FALSE(ecf->AchaFPGDescricao("CARTAO DE CREDI").has_value());
    ASSERT_EQ(ecf->ProgramaFormaPagamento("CARTAO DE CREDI"), RetornoECF::Ok);
    // The search ignores case and the trailing blank.
    const auto f = ecf->AchaFPGDescricao("cartao de credi ");
    ASSERT_TRUE(f.has_value());
    ASSERT_EQ(ecf->AbreCupom(), RetornoECF::Ok);
    ASSERT_EQ(ecf->VendeItem("9", "TINTA", "25,00", 1, 40), RetornoECF::Ok);
    ASSERT_EQ(ecf->SubtotalizaCupom(), RetornoECF::Ok);
    // Paid by the index just found, which ties the receipt below to this method and to the amount
    // of 40.
    ASSERT_EQ(ecf->EfetuaPagamento(f->Indice, 40), RetornoECF::Ok);
    ASSERT_EQ(ecf->FechaCupom(), RetornoECF::Ok);

    // The card payment can be followed by its linked receipt, once.
    ASSERT_EQ(ecf->AbreComprovanteVinculado(f->Indice, 40), RetornoECF::Ok);
    ASSERT_EQ(ecf->UsaComprovanteVinculado("VIA DO CLIENTE"), RetornoECF::Ok);
    ASSERT_EQ(ecf->FechaComprovanteVinculado(), RetornoECF::Ok);
    // The payment's one receipt has been used, so the same method and amount are refused now.
    EXPECT_EQ(ecf->AbreComprovanteVinculado(f->Indice, 40), RetornoECF::StatusDiferente);
    EXPECT_EQ(ecf->Status().St3, int(ErroECF::VinculadoNaoPermitido));
}

// A NAK refuses the command and shows in the status until normal answers are switched back on.
TEST_F(SimulatedFiscalPrinterTest, NakAnswersShowInTheStatus)
{
    ecf->SetRespostaNak(true);
    EXPECT_EQ(ecf->AbreCupom(), RetornoECF::StatusDiferente);
    StatusECF status;
    ecf->RetornoImpressora(status);
    EXPECT_EQ(status.Ack, StatusECF::NAK);
    ecf->SetRespostaNak(false);
    // Succeeds only because the refused attempt opened nothing; otherwise this would be a second
    // coupon over an open one.
    EXPECT_EQ(ecf->AbreCupom(), RetornoECF::Ok);
    ecf->RetornoImpressora(status);
    EXPECT_EQ(status.Ack, StatusECF::ACK);
}

// The reading sits between two sales, so a download of its number alone must leave both coupons
// out.
TEST_F(SimulatedFiscalPrinterTest, MemoryTapeDownloadsByCooAndFormatsAsText)
{
    Venda(10.00);                               // COO 1
    ASSERT_EQ(ecf->LeituraX(), RetornoECF::Ok); // COO 2
    Venda(20.00);                               // COO 3
    const QString mfd = pasta.filePath("download.mfd");
    const QString saida = pasta.filePath("saida.txt");
    // Both ends of the range are included: "2" to "2" yields exactly one document.
    ASSERT_EQ(ecf->DownloadMFD(mfd, TipoDownloadMFD::COO, "2", "2"), RetornoECF::Ok);
    ASSERT_EQ(ecf->FormatoDadosMFD(mfd, saida), RetornoECF::Ok);
    QFile f(saida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(texto.contains("LEITURA X"));
    EXPECT_FALSE(texto.contains("CUPOM FISCAL"));
    EXPECT_TRUE(texto.endsWith("\r\n"));

    // 31 February does not exist. The date is refused instead of being moved into March.
    EXPECT_EQ(ecf->DownloadMFD(mfd, TipoDownloadMFD::Data, "31/02/2024", "01/03/2024"),
              RetornoECF::ParametroInvalido);
}

// One coupon of 2 x 10,00 + 5,00 = 25,00 and its Z, exported with a CFOP given: item and summary
// records are narrowed to that CFOP, while the coupon and day records keep the full totals.
TEST_F(SimulatedFiscalPrinterTest, SpedRecordsOfTheMonthFollowTheCouponsAndReductions)
{
    ASSERT_EQ(ecf->AbreCupom("12345678909", "JOSE"), RetornoECF::Ok);
    ASSERT_EQ(ecf->VendeItem("1", "CAFE", "18,00", 2, 10.00), RetornoECF::Ok);
    ASSERT_EQ(ecf->VendeItem("2", "GUARANA", "FF", 1, 5.00), RetornoECF::Ok);
    ASSERT_EQ(ecf->SubtotalizaCupom(), RetornoECF::Ok);
    ASSERT_EQ(ecf->EfetuaPagamento("01", 25.00), RetornoECF::Ok);
    ASSERT_EQ(ecf->FechaCupom(), RetornoECF::Ok);
    ASSERT_EQ(ecf->ReducaoZ(), RetornoECF::Ok);

    const QString arquivo = pasta.filePath("sped.txt");
    ASSERT_EQ(ecf->ArquivoMFD(QDate(2024, 3, 1), QDate(2024, 3, 31), arquivo,
                              FinalidadeArquivoMFD::Sped, "5405"),
              RetornoECF::Ok);
    const QStringList l = Le(arquivo).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_TRUE(l.contains("|C400|2D|SIMULADOR|SIMULADOR00000000001|001|"));
    // The Z is document 2, right after the coupon, and both the grand total and the day's gross
    // sales are 25,00.
    EXPECT_TRUE(l.contains("|C405|05032024|1|1|2|25,00|25,00|"));
    EXPECT_TRUE(l.contains("|C420|02T1800|20,00|2||"));
    // The whole coupon is reported at 25,00, although only its 5,00 item appears below.
    EXPECT_TRUE(l.contains("|C460|2D|00|1|05032024|25,00|0,00|0,00|12345678909|JOSE|"));
    EXPECT_TRUE(l.contains("|C470|2|1,000|0,000|UN|5,00|060|5405|0,00|0,00|0,00|"));
    EXPECT_TRUE(l.filter("|C470|1|").isEmpty()); // taxed item is of another CFOP
    // Sums the items that passed the filter, here only the 5,00 drink; the 20,00 taxed at 18 %
    // must not be in it.
    EXPECT_TRUE(l.contains("|C490|060|5405|0,00|5,00|0,00|0,00||"));
}

// An empty name gives the simulator and case does not matter, but an unknown name throws instead
// of falling back to it.
TEST(FiscalPrinterFactoryTest, ChoosesTheDeviceByModelName)
{
    QTemporaryDir dir;
    const auto padrao = CreateFiscalPrinter(QString(), dir.path());
    EXPECT_EQ(padrao->Modelo(), "SIMULADOR");
    EXPECT_EQ(CreateFiscalPrinter("simulador", dir.path())->Modelo(), "SIMULADOR");
    EXPECT_THROW(CreateFiscalPrinter("XPTO-9000", dir.path()), EFiscalPrinter);
    EXPECT_EQ(FiscalPrinterModels(), QStringList{"SIMULADOR"});
}

// The workstation's printer is the one its configuration names ("ecf.ini" in the program
// folder) or one installed by the program: with neither, a clear refusal instead of a silent
// simulator.
TEST(FiscalPrinterFactoryTest, WorkstationPrinterOnlyWhenConfigured)
{
    QTemporaryDir home;
    // The variable is process-wide, so it is saved here and put back at the end for the tests that
    // follow.
    const QByteArray homeAntes = qgetenv("ORVALEK_HOME");
    qputenv("ORVALEK_HOME", home.path().toUtf8());
    const QString ini = QDir(home.path()).filePath("ecf.ini");
    const QString nenhuma = QString::fromUtf8("Nenhuma impressora fiscal configurada nesta "
                                              "estação (arquivo ecf.ini, seção [ECF], Modelo).");
    // The rows separate three outcomes: no file or a blank model is not configured, a known model
    // works, and an unknown one counts as configured but fails when the printer is created.
    const struct
    {
        const char *conteudo; // null: no file
        bool configurada;
        QString erro; // empty: the simulator in the program folder
    } casos[] = {
        {nullptr, false, nenhuma},
        {"[ECF]\nModelo=  \n", false, nenhuma},
        {"[ECF]\nModelo=simulador\n", true, QString()},
        {"[ECF]\nModelo=XPTO-9000\n", true, "Modelo de impressora fiscal desconhecido: XPTO-9000"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.conteudo ? c.conteudo : "sem arquivo");
        // Clears the file of the previous row, which matters for a row that expects none.
        QFile::remove(ini);
        // The block closes the file on leaving, so its content is on disk before the configuration
        // is read.
        if (c.conteudo) {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.conteudo);
        }
        // Drops the printer of the previous row, so that each row is decided by its own file.
        SetWorkstationFiscalPrinter(nullptr);
        EXPECT_EQ(WorkstationFiscalPrinterConfigured(), c.configurada);
        try {
            FiscalPrinter &ecf = WorkstationFiscalPrinter();
            // Reached only if no exception came, so a row that expects an error fails here. An
            // unexpected exception fails in the handler, where its text differs from the empty
            // one.
            EXPECT_TRUE(c.erro.isEmpty());
            EXPECT_EQ(ecf.Modelo(), "SIMULADOR");
            EXPECT_EQ(ecf.AbrePorta(), RetornoECF::Ok);
            QString serie(15, ' ');
            EXPECT_EQ(ecf.NumeroSerie(serie), RetornoECF::Ok);
            // The simulator keeps its state in the "ecf" folder below the program folder.
            EXPECT_TRUE(QFileInfo::exists(QDir(home.path()).filePath("ecf/estado.json")));
        } catch (const EFiscalPrinter &e) {
            EXPECT_EQ(e.Message(), c.erro);
        }
    }

    // A printer installed by the program is the workstation's whatever the file says.
    QFile::remove(ini);
    QTemporaryDir outra;
    auto instalada = std::make_unique<SimulatedFiscalPrinter>(outra.path());
    // The address is kept before the move so the test can prove that this very object is returned,
    // not another of the same model.
    FiscalPrinter *esperada = instalada.get();
    SetWorkstationFiscalPrinter(std::move(instalada));
    EXPECT_TRUE(WorkstationFiscalPrinterConfigured());
    EXPECT_EQ(&WorkstationFiscalPrinter(), esperada);

    SetWorkstationFiscalPrinter(nullptr);
    // qgetenv returns empty for an unset variable too, so in that case the variable is removed
    // rather than left defined but empty.
    if (homeAntes.isEmpty())
        qunsetenv("ORVALEK_HOME");
    else
        qputenv("ORVALEK_HOME", homeAntes);
}

} // namespace
