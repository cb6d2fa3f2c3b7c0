#include "transport/volumes/EtiquetasVolume.h"
#include "core/data/ConsultaSQL.h"
#include "core/system/UtilSistema.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Processes.h"
#include "testsupport/TestDatabase.h"
#include "transport/volumes/ServicoVolumesPedido.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QByteArray CR = "\r\n";
const QByteArray SO = "\x0e";

QByteArray Campo(const QString &texto)
{
    return texto.leftJustified(56, QLatin1Char(' '), true).toLatin1();
}

QByteArray Linha(std::initializer_list<QString> campos)
{
    QByteArray l;
    for (const QString &c : campos)
        l += Campo(c);
    return l + CR;
}

TEtiquetaVolume Dados()
{
    return {123, QStringLiteral("MERCADO BOM PRECO"), QStringLiteral("RUA DAS FLORES 10"),
            QStringLiteral("CENTRO"), QStringLiteral("CAMPINAS-SP")};
}

QByteArray Escreve(bool porta, const TEtiquetaVolume &d, int volumes, int porLinha, bool primeira)
{
    QTemporaryDir dir;
    TRawPrinter saida(TRawPrinter::FileDestination, dir.filePath(QStringLiteral("x.txt")));
    EscreveEtiquetasVolume(saida, porta, d, volumes, porLinha, primeira);
    return saida.Data();
}

} // namespace

// One label per row: each label its own row with the volume counted up to N; the number with
// six digits; a trade name longer than a field cut at 56.
TEST(EtiquetasVolumeTest, UmaPorLinha)
{
    TEtiquetaVolume d = Dados();
    d.Fantasia = QString(60, QLatin1Char('X'));
    QByteArray esperado;
    for (int v = 1; v <= 4; ++v)
        esperado += SO + Linha({QStringLiteral("NOTA FISCAL: 000123")}) +
                    Linha({QString(56, QLatin1Char('X'))}) + Linha({d.Rua}) + Linha({d.Bairro}) +
                    SO + Linha({d.Municipio}) +
                    Linha({QStringLiteral("%1 de 4 Volume(s)").arg(v)}) + CR + CR;
    EXPECT_EQ(Escreve(false, d, 4, 1, false), esperado);
}

// Two per row on a printer port with the first print ticked: the set-up bytes, a first row of
// six lines (district and municipality together, a closing line of spaces), then rows of eight;
// five volumes leave the last label of the last row blank.
TEST(EtiquetasVolumeTest, DuasPorLinhaPrimeiraImpressaoNaPorta)
{
    const TEtiquetaVolume d = Dados();
    const QString nf = QStringLiteral("NOTA FISCAL: 000123");
    const QString v = QString(56, QLatin1Char(' '));
    const QByteArray fecho = "  " + CR;
    QByteArray esperado = QByteArray("\x1bx\x00\x1bP\x1b\x0f\x1bO\x1b"
                                     "0\x1bJ\x02",
                                     14);
    esperado +=
        SO + Linha({nf, nf}) + Linha({d.Fantasia, d.Fantasia}) + Linha({d.Rua, d.Rua}) +
        Linha({QStringLiteral("CENTRO CAMPINAS-SP"), QStringLiteral("CENTRO CAMPINAS-SP")}) +
        Linha({QStringLiteral("1 de 5 Volume(s)"), QStringLiteral("2 de 5 Volume(s)")}) + fecho;
    esperado +=
        SO + Linha({nf, nf}) + Linha({d.Fantasia, d.Fantasia}) + Linha({d.Rua, d.Rua}) +
        Linha({QStringLiteral("CENTRO CAMPINAS-SP"), QStringLiteral("CENTRO CAMPINAS-SP")}) + SO +
        Linha({QString(), QString()}) +
        Linha({QStringLiteral("3 de 5 Volume(s)"), QStringLiteral("4 de 5 Volume(s)")}) + fecho +
        fecho;
    esperado += SO + Linha({nf, v}) + Linha({d.Fantasia, v}) + Linha({d.Rua, v}) +
                Linha({QStringLiteral("CENTRO CAMPINAS-SP"), v}) + SO + Linha({QString(), v}) +
                Linha({QStringLiteral("5 de 5 Volume(s)"), v}) + fecho + fecho;
    EXPECT_EQ(Escreve(true, d, 5, 2, true), esperado);
}

class EtiquetasVolumeArquivoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        casaAnterior_ = qgetenv("HOME");
        qputenv("HOME", casa_.path().toUtf8());
        QDir(PastaDesktop()).mkpath(QStringLiteral("."));
        abridorAnterior_ = SetUrlOpener([this](const QUrl &url) {
            abertos_ << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override
    {
        SetUrlOpener(abridorAnterior_);
        qputenv("HOME", casaAnterior_);
    }

    QTemporaryDir casa_;
    QByteArray casaAnterior_;
    TUrlOpener abridorAnterior_;
    QStringList abertos_;
};

// "<Arquivo>" writes "Volume.txt" on the desktop without set-up bytes and opens it; no labels
// per row is refused with nothing written; a cancelled choice prints nothing.
TEST_F(EtiquetasVolumeArquivoTest, ArquivoNaAreaDeTrabalho)
{
    const QString arquivo = QDir(PastaDesktop()).filePath(QStringLiteral("Volume.txt"));
    try {
        ImprimirEtiquetasTexto(TRawPrinter::FileDestination, Dados(), 2, 0, false);
        ADD_FAILURE() << "printed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), TextoSemEtiquetasPorLinha());
    }
    ImprimirEtiquetasTexto(QString(), Dados(), 2, 1, false);
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_TRUE(abertos_.isEmpty());

    ImprimirEtiquetasTexto(TRawPrinter::FileDestination, Dados(), 2, 1, false);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), Escreve(false, Dados(), 2, 1, false));
    EXPECT_EQ(abertos_, QStringList{QFileInfo(arquivo).absoluteFilePath()});
}

// The carrier list's status items give their codes: the text before " -", spaces dropped.
TEST(FiltroStatusTest, CodigosDosItens)
{
    EXPECT_EQ(TServicoVolumesPedido::FiltroStatus(TServicoVolumesPedido::ItensStatus()),
              (QList<QString>{QStringLiteral("AP"), QStringLiteral("AA"), QStringLiteral("MP"),
                              QStringLiteral("MT"), QStringLiteral("FT")}));
    EXPECT_TRUE(TServicoVolumesPedido::FiltroStatus({}).isEmpty());
}
