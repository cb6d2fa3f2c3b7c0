// The fiscal-printer component over the workstation's printer: activation with the screen's
// settings, commands forwarded, refusals raised with the printer's text, the paper roll.
#include "platform/devices/FisECF.h"
#include "platform/devices/FiscalPrinterFactory.h"
#include "platform/devices/SimulatedFiscalPrinter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The simulator becomes the workstation's printer before each test, so the component finds it
// without being handed a device. SetWorkstationFiscalPrinter takes ownership; ecf is only a
// borrowed view for checking the device side and must not be used once another printer or null has
// been set.
class FisECFTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        auto simulador = std::make_unique<SimulatedFiscalPrinter>(pasta.path());
        // The raw pointer is taken before the move, since simulador is null afterwards.
        ecf = simulador.get();
        SetWorkstationFiscalPrinter(std::move(simulador));
    }
    // TearDown runs before the fixture's members are destroyed, so the printer is let go while its
    // folder still exists.
    void TearDown() override { SetWorkstationFiscalPrinter(nullptr); }

    QTemporaryDir pasta;
    SimulatedFiscalPrinter *ecf = nullptr;
};

TEST_F(FisECFTest, CupomPeloComponenteComBobina)
{
    // Counts calls to the handler set on the device itself: it must stay at 0 while the component
    // is active and grow again once the component is gone.
    int eventosAntes = 0;
    ecf->OnBobinaAdicionaLinhas = [&](const QStringList &) { ++eventosAntes; };
    {
        // The inner block ends the component's life before the device's own handler is checked
        // again.
        TFisECF fis;
        EXPECT_EQ(fis.Dispositivo(), QStringLiteral("SIMULADOR – ") + pasta.path());
        fis.SetPorta(QStringLiteral("COM3"));
        fis.SetVelocidade(115200);
        // Setting port and speed does not open anything; the device shows them only after Ativar.
        EXPECT_FALSE(fis.Ativo());
        fis.Ativar();
        EXPECT_TRUE(fis.Ativo());
        EXPECT_TRUE(ecf->PortaAberta());
        EXPECT_EQ(ecf->Porta(), QStringLiteral("COM3"));
        EXPECT_EQ(ecf->Velocidade(), 115200);

        QStringList recebidas;
        // Connected before the first printing command, otherwise recebidas would lack lines that
        // MemoBobina holds and the later comparison would fail.
        fis.OnBobinaAdicionaLinhas = [&](const QStringList &l) { recebidas += l; };
        fis.CarregaFormasPagamento();
        ASSERT_FALSE(fis.FormasPagamento().isEmpty());
        fis.AbreCupom(QStringLiteral("52998224725"), QStringLiteral("MARIA & FILHOS"));
        // A refused command raises the printer's own text and changes nothing.
        try {
            fis.VendeItem(QStringLiteral("1"), QStringLiteral("ARROZ"), QString(), 1, 10);
            ADD_FAILURE() << "sem alíquota deveria ser recusado";
        } catch (const EFiscalPrinter &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Aliquota de ICMS não pode ser vazia."));
            EXPECT_NE(e.Retorno(), RetornoECF::Ok);
        }
        // 2 x 10 = 20, exactly what the payment below covers. The angle brackets in the name are
        // there to prove that the roll's HTML escapes them.
        fis.VendeItem(QStringLiteral("1"), QStringLiteral("ARROZ <5kg>"), QStringLiteral("18,00"),
                      2, 10, 0, QStringLiteral("PC"));
        fis.SubtotalizaCupom(0, QStringLiteral("SubTotal Cupom"));
        fis.EfetuaPagamento(fis.FormasPagamento().first().Indice, 20);
        fis.FechaCupom(QStringLiteral("Obrigado pela preferencia"));
        EXPECT_EQ(fis.NumCupom().toInt(), 1);
        EXPECT_EQ(fis.NumSerie(), QStringLiteral("SIMULADOR00000000001"));

        EXPECT_EQ(recebidas, fis.MemoBobina());
        const QString html = fis.MemoBobina().join(QString());
        EXPECT_TRUE(html.contains(QStringLiteral("ARROZ&nbsp;&lt;5kg&gt;"))) << qPrintable(html);
        EXPECT_TRUE(html.contains(QStringLiteral("MARIA&nbsp;&amp;&nbsp;FILHOS")));
        EXPECT_TRUE(html.endsWith(QStringLiteral("<br>")));
        EXPECT_EQ(eventosAntes, 0); // the component had the roll while active

        EXPECT_THROW(fis.ArquivoMFD_DLL(QDateTime::currentDateTime(), QDateTime::currentDateTime(),
                                        pasta.filePath("x.txt"), 0x40000, 9),
                     EFiscalPrinter);
        fis.Desativar();
        EXPECT_FALSE(fis.Ativo());
        EXPECT_FALSE(ecf->PortaAberta());
    }
    // Deactivated and gone: the device's own roll handler is back.
    ASSERT_EQ(ecf->AbrePorta(), RetornoECF::Ok);
    // A reading prints, which gives the restored handler something to receive.
    ASSERT_EQ(ecf->LeituraX(), RetornoECF::Ok);
    EXPECT_GT(eventosAntes, 0);
}

TEST_F(FisECFTest, ImpressoraDesligadaRecusaAtivacao)
{
    ecf->SetDesligada(true);
    TFisECF fis;
    EXPECT_THROW(fis.Ativar(), EFiscalPrinter);
    EXPECT_FALSE(fis.Ativo());

    // A workstation that names no printer never drives a simulator in its place.
    SetWorkstationFiscalPrinter(nullptr);
    const QByteArray homeAnterior = qgetenv("ORVALEK_HOME");
    qputenv("ORVALEK_HOME", pasta.path().toUtf8());
    TFisECF semImpressora;
    // Caught by hand rather than with EXPECT_THROW so the text can be checked. ADD_FAILURE does
    // not leave the test, so the environment variable is still restored below.
    try {
        semImpressora.Ativar();
        ADD_FAILURE() << "sem impressora configurada";
    } catch (const EFiscalPrinter &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Nenhuma impressora fiscal")));
    }
    qputenv("ORVALEK_HOME", homeAnterior);
}

} // namespace
