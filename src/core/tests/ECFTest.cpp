/*
 * Checks the helpers between the program and the fiscal printer: return codes turned into
 * messages, status bytes turned into lines of text, drawer control and the serial number check.
 * The plain tests call pure functions. The fixture tests install a simulated printer as the
 * workstation's printer, put it into a state such as out of paper or switched off, and check what
 * the helpers report.
 */
#include "core/system/ECF.h"
#include "platform/devices/FiscalPrinterFactory.h"
#include "platform/devices/SimulatedFiscalPrinter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ECFTest, ReturnCodesGiveTheLibraryMessagesOrGoOn)
{
    struct Caso
    {
        int codigo;
        const char *texto; // nullptr: no message, the caller goes on
        const char *titulo;
        int icone;
    };
    const Caso casos[] = {
        {1, nullptr, nullptr, 0},
        {-10, nullptr, nullptr, 0},
        {-9, nullptr, nullptr, 0},
        {-17, nullptr, nullptr, 0},
        {-29, nullptr, nullptr, 0},
        {2, nullptr, nullptr, 0},
        {0, "Erro de Comunicação !", "Erro", 16},
        {-1, "Erro de Execução na Função. Verifique!", "Erro", 16},
        {-3, "Alíquota não programada !", "Atenção", 64},
        {-6, "Impressora Desligada ou Desconectada", "Atenção", 64},
        {-8, "Erro ao Criar ou Gravar no Arquivo Retorno.txt ou Status.txt", "Erro", 16},
        {-18, "Não foi possível abrir arquivo INTPOS.001 !", "Atenção", 64},
        {-24, "Forma de pagamento não programada.", "Atenção", 64},
        {-27, "Status da impressora diferente de 6,0,0 (ACK, ST1 e ST2).", "Atenção", 64},
        {-28, "Não há Informações para serem Impressas !", "Atenção", 64},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codigo);
        const auto m = MensagemRetornoBematech(c.codigo);
        // A null text marks a code that must give no message at all; the continue keeps the checks
        // below from reading an empty optional.
        if (!c.texto) {
            EXPECT_FALSE(m.has_value());
            continue;
        }
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->Texto, QString::fromUtf8(c.texto));
        EXPECT_EQ(m->Titulo, QString::fromUtf8(c.titulo));
        EXPECT_EQ(m->Icone, c.icone);
    }
    // The sweep also covers codes missing from the table, so a message added to or lost from any
    // code between -40 and 10 changes the count.
    int comMensagem = 0;
    for (int codigo = -40; codigo <= 10; ++codigo)
        comMensagem += MensagemRetornoBematech(codigo).has_value();
    EXPECT_EQ(comMensagem, 20); // 0, -1 to -8 and -18 to -28
}

TEST(ECFTest, StatusBitsReadHighestFirstST1ThenST2)
{
    // 0x81 has bits 7 and 0 set. The same bit number reads differently in each byte, so bit 7 is
    // the end of paper in ST1 but a bad parameter type in ST2.
    EXPECT_EQ(LinhasStatusECF(0x81, 0),
              (QStringList{"BIT 7 - Fim de Papel", "BIT 0 - Nº de Parâmetros Inválidos"}));
    EXPECT_EQ(LinhasStatusECF(0x02, 0x04),
              (QStringList{"BIT 1 - Cupom Aberto", "BIT 2 - Cancelamento ñ Permitido"}));
    EXPECT_TRUE(LinhasStatusECF(0, 0).isEmpty());
    const QStringList todas = LinhasStatusECF(0xFF, 0xFF);
    // Eight lines per byte: index 1 is bit 6 of ST1, index 8 is bit 7 of ST2 and index 15 is its
    // bit 0.
    ASSERT_EQ(todas.size(), 16);
    EXPECT_EQ(todas[1], "BIT 6 - Pouco Papel");
    EXPECT_EQ(todas[8], "BIT 7 - Tipo de Parâmetro Inválido");
    EXPECT_EQ(todas[15], "BIT 0 - Comando não Executado");
}

class ECFImpressoraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        auto p = std::make_unique<SimulatedFiscalPrinter>(pasta.path());
        // The raw pointer is taken before the move and only borrows the printer; tests use it to
        // change the simulated state, and it must not be used after TearDown.
        ecf = p.get();
        SetWorkstationFiscalPrinter(std::move(p)); // port left closed: the helpers open it
    }
    void TearDown() override { SetWorkstationFiscalPrinter(nullptr); }

    // As a member, the folder outlives TearDown, where the printer that works in it is taken out.
    QTemporaryDir pasta;
    SimulatedFiscalPrinter *ecf = nullptr;
};

TEST_F(ECFImpressoraTest, StatusOfARefusedCommandAsLinesAlsoInTheMemo)
{
    QStringList memo{"linha anterior"};
    EXPECT_TRUE(RetornaStatusImpressoraMFD(0, &memo).isEmpty()); // opens the port: all clear
    // Without paper the coupon is refused, which sets bit 7 of ST1 and bit 0 of ST2.
    ecf->SetSemPapel(true);
    ASSERT_EQ(ecf->AbreCupom(), RetornoECF::StatusDiferente);
    const QStringList linhas = RetornaStatusImpressoraMFD(0, &memo);
    EXPECT_EQ(linhas, (QStringList{"BIT 7 - Fim de Papel", "BIT 0 - Comando não Executado"}));
    // Lines are appended after the memo's existing text, and the earlier all-clear call added
    // none.
    EXPECT_EQ(memo, QStringList{"linha anterior"} + linhas);
}

TEST_F(ECFImpressoraTest, ANakReachesTheCallerAsAnException)
{
    ASSERT_EQ(ecf->AbrePorta(), RetornoECF::Ok);
    ecf->SetRespostaNak(true);
    // The result is ignored on purpose: the command only leaves a NAK behind for the status call
    // to find.
    ecf->LeituraX();
    QStringList memo;
    try {
        RetornaStatusImpressoraMFD(*ecf, &memo);
        FAIL() << "NAK not reported";
    } catch (const EFiscalPrinter &e) {
        EXPECT_TRUE(e.Message().startsWith("A Impressora retornou NAK."));
        EXPECT_EQ(e.Status().Ack, StatusECF::NAK);
    }
    // The exception comes before any line reaches the memo.
    EXPECT_TRUE(memo.isEmpty());
}

TEST_F(ECFImpressoraTest, DrawerHelpersUseTheWorkstationPrinter)
{
    EXPECT_FALSE(GavetaEstaAberta());
    EXPECT_EQ(AcionaGaveta(), RetornoECF::Ok);
    EXPECT_TRUE(GavetaEstaAberta());
    ecf->FechaGaveta();
    EXPECT_FALSE(GavetaEstaAberta());

    ecf->SetDesligada(true);
    EXPECT_EQ(AcionaGaveta(), RetornoECF::ImpressoraDesligada);
    // With the printer off, asking about the drawer answers false instead of throwing.
    EXPECT_FALSE(GavetaEstaAberta());
}

TEST(ECFTest, SerialCheckComparesTheFirstFifteenCharacters)
{
    // The entry has exactly 15 characters. A longer serial is cut to 15 before comparing, but one
    // of 14 fails, since a mere prefix is not enough.
    const QStringList lidas{"SIMULADOR000000"};
    EXPECT_TRUE(ConfereSerieECF(lidas, "SIMULADOR00000000001"));
    EXPECT_TRUE(ConfereSerieECF(lidas, "SIMULADOR000000"));
    EXPECT_FALSE(ConfereSerieECF(lidas, "SIMULADOR00000"));
    EXPECT_FALSE(ConfereSerieECF(lidas, "OUTRA0000000000"));
    EXPECT_FALSE(ConfereSerieECF({}, "SIMULADOR000000"));
    // A match with any entry is enough, not just the first.
    EXPECT_TRUE(ConfereSerieECF({"X", "SIMULADOR000000"}, "SIMULADOR000000999"));
}

} // namespace
