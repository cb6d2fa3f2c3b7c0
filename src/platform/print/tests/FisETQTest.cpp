#include "platform/print/TFisETQ.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray LeArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FisETQTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        arquivo = dir.filePath(QStringLiteral("lpt1.prn"));
        TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), arquivo}});
    }
    void TearDown() override { TRawPrinter::SetPortMap({}); }

    // One label: a text with an accent and quotes, a Code 128 barcode with its readable code,
    // a box of 2-dot sides; two copies.
    static void UmaEtiqueta(TFisETQ &etq, const QString &tipoBarras)
    {
        etq.IniciarEtiqueta();
        etq.ImprimirTexto(orNormal, 2, 1, 1, 100, 50, QStringLiteral("Café \"1\""));
        etq.ImprimirBarras(orNormal, tipoBarras, QStringLiteral("4"), QStringLiteral("1"), 300, 50,
                           QStringLiteral("7891234567895"), 125, becSIM);
        etq.ImprimirCaixa(10, 10, 500, 600, 3, 3);
        etq.FinalizarEtiqueta(2, 1000);
    }

    QTemporaryDir dir;
    QString arquivo;
};

} // namespace

// The bytes one label sends to a port mapped to a file, in each language the device speaks
// (positions in tenths of a millimetre become dots at 8 per millimetre).
TEST_F(FisETQTest, UmaEtiquetaEmCadaLinguagem)
{
    struct Caso
    {
        TFisETQModelo modelo;
        const char *tipoBarras;
        QByteArray esperado;
    };
    const Caso casos[] = {
        {etqZPLII, "C",
         QByteArray("^XA\r\n"
                    "^FO40,80^A2N,10,10^FDCaf\xe9 \"1\"^FS\r\n"
                    "^FO40,240^BY1,3.0,100^BCN,100,Y,N^FD7891234567895^FS\r\n"
                    "^FO8,8^GB400,2,2^FS\r\n"
                    "^FO8,486^GB400,2,2^FS\r\n"
                    "^FO8,8^GB2,480,2^FS\r\n"
                    "^FO406,8^GB2,480,2^FS\r\n"
                    "^PQ2\r\n^XZ\r\n")},
        {etqEpl2, "1",
         QByteArray("\r\nN\r\n"
                    "A40,80,0,2,1,1,N,\"Caf\xe9 \\\"1\\\"\"\r\n"
                    "B40,240,0,1,1,3,100,B,\"7891234567895\"\r\n"
                    "LO8,8,400,2\r\n"
                    "LO8,486,400,2\r\n"
                    "LO8,8,2,480\r\n"
                    "LO406,8,2,480\r\n"
                    "P2\r\n")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(NomeModeloETQ(caso.modelo).toStdString());
        QFile::remove(arquivo);
        TFisETQ etq;
        etq.SetModelo(caso.modelo);
        etq.SetPorta(QStringLiteral("lpt1"));
        etq.Ativar();
        UmaEtiqueta(etq, QString::fromLatin1(caso.tipoBarras));
        EXPECT_FALSE(QFile::exists(arquivo)); // nothing reaches the port before Imprimir
        etq.Imprimir(1, 1000);
        EXPECT_EQ(LeArquivo(arquivo), caso.esperado);
        EXPECT_TRUE(etq.Buffer().isEmpty());
        etq.Desativar();
        EXPECT_FALSE(etq.Ativo());
    }
}

// Each Imprimir is one delivery; a file standing for the port keeps all of them. A line (a box
// no taller than its sides), reversed and turned text, and ZPL's command characters escaped.
TEST_F(FisETQTest, EntregasSeguidasLinhasEEscapes)
{
    TFisETQ etq;
    etq.SetModelo(etqZPLII);
    etq.SetLimparMemoria(true);
    etq.Ativar();
    etq.IniciarEtiqueta();
    etq.ImprimirTexto(or90, 11, 2, 3, 0, 0, QStringLiteral("A^B_C"), 0, true);
    etq.FinalizarEtiqueta();
    etq.Imprimir();
    etq.IniciarEtiqueta();
    etq.ImprimirCaixa(0, 0, 500, 3, 3, 3);
    etq.FinalizarEtiqueta();
    etq.Imprimir();
    EXPECT_EQ(LeArquivo(arquivo), QByteArray("^XA^MCY^XZ\r\n"
                                             "^XA\r\n"
                                             "^FO0,0^ABR,30,20^FR^FH^FDA_5EB_5FC^FS\r\n"
                                             "^PQ1\r\n^XZ\r\n"
                                             "^XA\r\n"
                                             "^FO0,0^GB400,2,2^FS\r\n"
                                             "^PQ1\r\n^XZ\r\n"));
}

// Refused before anything is built: a language the device does not speak, an unknown port, a
// label outside an activation.
TEST_F(FisETQTest, RecusasAntesDeEnviar)
{
    TFisETQ etq;
    EXPECT_EQ(etq.Modelo(), etqEpl2);
    EXPECT_EQ(etq.Porta(), QStringLiteral("LPT1"));
    for (TFisETQModelo modelo : {etqNenhum, etqPpla, etqPplb}) {
        etq.SetModelo(modelo);
        try {
            etq.Ativar();
            ADD_FAILURE() << "ativou " << NomeModeloETQ(modelo).toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Modelo de impressora de etiquetas não suportado: ") +
                          NomeModeloETQ(modelo));
        }
        EXPECT_FALSE(etq.Ativo());
    }
    etq.SetModelo(etqEpl2);
    etq.SetPorta(QStringLiteral("COM9"));
    EXPECT_THROW(etq.Ativar(), EInOutError);
    EXPECT_FALSE(etq.Ativo());
    EXPECT_THROW(etq.IniciarEtiqueta(), Exception);
    EXPECT_FALSE(QFile::exists(arquivo));
}
