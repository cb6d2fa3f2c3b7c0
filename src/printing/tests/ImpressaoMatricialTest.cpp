/*
 * Tests the text-mode writer TImpressaoMatricial by running short documents through it and
 * checking the bytes, the page and line counters and what gets delivered. Most tests set options,
 * call Iniciar, print, then read Pagina, Linha and the buffered Dados; the delivery tests also
 * look at the files on disk. Output reaches its destination in Finalizar: a text file is written
 * and shown through the recorded opener, while a port named LPT1 is mapped to a file in a
 * temporary folder. The counters advance the same way whichever destination receives the bytes.
 */
#include "printing/engine/ImpressaoMatricial.h"

#include "platform/print/TRawPrinter.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike here;
// tests that care check QFile::exists themselves.
QByteArray LeArquivo(const QString &caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

class ImpressaoMatricialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(portas_.isValid());
        // The folder is asserted first because an invalid QTemporaryDir gives an empty path, which
        // would leave LPT1 mapped to nothing usable.
        TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), Porta()}});
    }
    // The port map is set on the class, not on an object, so it must be emptied or the next test
    // would inherit a path into a deleted folder.
    void TearDown() override { TRawPrinter::SetPortMap({}); }

    // What a printer on LPT1 received.
    QString Porta() const { return portas_.filePath(QStringLiteral("lpt1.prn")); }

    TAreaDeTrabalhoTeste area_;
    TAbridorGravado abridor_;
    QTemporaryDir portas_;
};

// One short document through every operation of the writer: a text file and a printer port get
// the same layout, told apart by the bytes each one receives.
TEST_F(ImpressaoMatricialTest, DocumentoPorDestinoConfereComGolden)
{
    struct Caso
    {
        const char *nome;
        QString destino;
        // Selects which output is read back and which one must not exist.
        bool arquivo;
    };
    const Caso casos[] = {{"arquivo", TImpressaoMatricial::DestinoArquivo, true},
                          {"porta", QStringLiteral("LPT1"), false}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Both cases share the opener's record and the two output paths; leftovers from the first
        // case would break the checks that the other destination stayed untouched.
        abridor_.Abertos.clear();
        const QString arquivo =
            TImpressaoMatricial::ArquivoNaAreaDeTrabalho(QStringLiteral("Teste.txt"));
        QFile::remove(arquivo);
        QFile::remove(Porta());
        {
            TImpressaoMatricial saida(caso.destino, arquivo);
            saida.Iniciar();
            saida.ImprimirLinha(QStringLiteral("MAPA DE SEPARAÇÃO"));
            saida.ImprimirLinha(saida.TextoExpandido(QStringLiteral("PEDIDO 10")));
            saida.ImprimirControle(QByteArrayLiteral("\x1b\x32"), TModoSaida::Ambos);
            saida.ImprimirLinha(QStringLiteral("CLIENTE: JOSÉ"));
            saida.ImprimirControle(QByteArrayLiteral("\x1b\x30"));
            saida.NovaPagina();
            saida.ImprimirLinha(QStringLiteral("PÁGINA 2"));
            saida.QuebraPagina(TModoSaida::Ambos, true);
            saida.ImprimirLinha(QStringLiteral("PÁGINA 3"));
            saida.QuebraPagina(TModoSaida::SoImpressora, true);
            saida.ImprimirLinha(QStringLiteral("PÁGINA 4"));
            // Three breaks after page 1 give page 4, and one printed line moves Linha from 1 to 2.
            // Both destinations count this way, even where a break sends the text file no form
            // feed.
            EXPECT_EQ(saida.Pagina, 4);
            EXPECT_EQ(saida.Linha, 2);
            EXPECT_TRUE(abridor_.Abertos.isEmpty()) << "nothing is shown before Finalizar";
            saida.Finalizar();
        }
        const QByteArray bytes = LeArquivo(caso.arquivo ? arquivo : Porta());
        EXPECT_EQ(
            ComparaComGoldenTexto(bytes, ArquivoGoldenTexto(QStringLiteral("src/printing/tests"),
                                                            QStringLiteral("escrita"),
                                                            QString::fromLatin1(caso.nome))),
            QString());
        if (caso.arquivo) {
            // Accented letters are one byte each in the output: C7 and C3 are Ç and Ã in Latin-1,
            // where UTF-8 would take two bytes apiece.
            EXPECT_TRUE(bytes.startsWith("MAPA DE SEPARA\xc7\xc3O\r\n"));
            EXPECT_EQ(bytes.count('\x0c'), 1) << "only the form feed asked for both outputs";
            EXPECT_EQ(abridor_.Abertos, QStringList{arquivo});
            EXPECT_FALSE(QFile::exists(Porta()));
        } else {
            EXPECT_TRUE(bytes.startsWith(TImpressaoMatricial::ControlePadrao() + "MAPA"));
            EXPECT_EQ(TImpressaoMatricial::ControlePadrao().size(), 14);
            EXPECT_EQ(bytes.count('\x0c'), 3) << "one form feed per page break";
            EXPECT_TRUE(abridor_.Abertos.isEmpty());
            EXPECT_FALSE(QFile::exists(arquivo));
        }
    }
}

TEST_F(ImpressaoMatricialTest, TemEspacoQuebraAPaginaQuandoOBlocoNaoCabe)
{
    TImpressaoMatricial saida(QStringLiteral("LPT1"), QString());
    int quebras = 0;
    // Set before Iniciar, so the count of 1 below also shows that Iniciar itself does not fire the
    // callback.
    saida.AoNovaPagina = [&quebras] { ++quebras; };
    saida.Iniciar();
    EXPECT_TRUE(saida.TemEspaco(61));
    EXPECT_EQ(saida.Pagina, 1);
    EXPECT_FALSE(saida.TemEspaco(62)) << "page 2 begins although page 1 holds nothing";
    EXPECT_EQ(saida.Pagina, 2);
    EXPECT_EQ(saida.Linha, 1);
    EXPECT_EQ(quebras, 1);
    EXPECT_EQ(saida.Dados(), TImpressaoMatricial::ControlePadrao() + "\x0c");

    // One line at a time a page holds 61 lines.
    for (int i = 0; i < 60; ++i)
        saida.ImprimirLinha();
    EXPECT_EQ(saida.Linha, 61);
    EXPECT_TRUE(saida.TemEspaco(1));
    saida.ImprimirLinha();
    EXPECT_FALSE(saida.TemEspaco(1));
    EXPECT_EQ(saida.Pagina, 3);
}

TEST_F(ImpressaoMatricialTest, IniciarRecomecaAPaginaMasNaoALinha)
{
    TImpressaoMatricial saida(QStringLiteral("LPT1"), QString());
    saida.Iniciar();
    saida.ImprimirLinha(QStringLiteral("A"));
    saida.NovaPagina();
    saida.ImprimirLinha(QStringLiteral("B"));
    saida.ImprimirLinha(QStringLiteral("C"));
    saida.Iniciar();
    EXPECT_EQ(saida.Pagina, 1);
    // The break put Linha back to 1, B and C took it to 3, and the second Iniciar leaves it there
    // while Pagina returns to 1 and the buffer is emptied.
    EXPECT_EQ(saida.Linha, 3);
    EXPECT_EQ(saida.Dados(), TImpressaoMatricial::ControlePadrao()) << "the output starts over";
}

// The counting pass of a two-pass layout: pages and lines as in the writing pass, no byte.
TEST_F(ImpressaoMatricialTest, SomenteContarContaENaoEscreve)
{
    for (const QString &destino : {TImpressaoMatricial::DestinoArquivo, QStringLiteral("LPT1")}) {
        SCOPED_TRACE(destino.toStdString());
        const QString arquivo = area_.Arquivo(QStringLiteral("Conta.txt"));
        TImpressaoMatricial saida(destino, arquivo);
        // Set before Iniciar, because otherwise the initial control bytes would already be in the
        // buffer that must stay empty.
        saida.SomenteContar = true;
        saida.Iniciar();
        saida.ImprimirLinha(QStringLiteral("X"));
        saida.ImprimirControle(QByteArrayLiteral("\x1b\x32"), TModoSaida::Ambos);
        saida.QuebraPagina(TModoSaida::Ambos, true);
        saida.ImprimirLinha(QStringLiteral("Y"));
        saida.ImprimirLinha(QStringLiteral("Z"));
        EXPECT_EQ(saida.Pagina, 2);
        EXPECT_EQ(saida.Linha, 3);
        EXPECT_TRUE(saida.Dados().isEmpty());
        saida.Finalizar();
        EXPECT_FALSE(QFile::exists(arquivo));
        EXPECT_FALSE(QFile::exists(Porta()));
        EXPECT_TRUE(abridor_.Abertos.isEmpty());
    }
}

TEST_F(ImpressaoMatricialTest, GuardaDePaginaQuebraAntesDaLinhaQueNaoCabe)
{
    struct Caso
    {
        QString destino;
        TModoSaida modo;
        bool fimDeLinha;
        QByteArray esperado;
    };
    // With a guard of 2, the break comes when the third line is printed, not right after the
    // second. A printer-only break leaves no trace in a text file, not even the line end asked
    // for. The first literal is split after \x0c because the following 3 would otherwise be read
    // as part of the hex escape.
    const Caso casos[] = {
        {QStringLiteral("LPT1"), TModoSaida::SoImpressora, false,
         "1\r\n2\r\n\x0c"
         "3\r\n"},
        {QStringLiteral("LPT1"), TModoSaida::Ambos, true, "1\r\n2\r\n\x0c\r\n3\r\n"},
        {TImpressaoMatricial::DestinoArquivo, TModoSaida::SoImpressora, true, "1\r\n2\r\n3\r\n"},
        {TImpressaoMatricial::DestinoArquivo, TModoSaida::Ambos, true, "1\r\n2\r\n\x0c\r\n3\r\n"},
    };
    for (const Caso &caso : casos) {
        TImpressaoMatricial saida(caso.destino, area_.Arquivo(QStringLiteral("Guarda.txt")));
        // Without the initial control bytes, the expected values hold just the lines and the
        // break.
        saida.ControleInicial.clear();
        saida.GuardaPagina = 2;
        saida.ModoQuebraGuarda = caso.modo;
        saida.FimDeLinhaQuebraGuarda = caso.fimDeLinha;
        saida.Iniciar();
        for (const char *texto : {"1", "2", "3"})
            saida.ImprimirLinha(QString::fromLatin1(texto));
        EXPECT_EQ(DumpSaidaTexto(saida.Dados()), DumpSaidaTexto(caso.esperado));
        EXPECT_EQ(saida.Pagina, 2);
        // The line end sent after the form feed is not counted: only "3" moves Linha from 1 to 2.
        EXPECT_EQ(saida.Linha, 2);
    }
}

TEST_F(ImpressaoMatricialTest, PortaDesconhecidaRecusadaSemDeixarArquivo)
{
    TImpressaoMatricial saida(QStringLiteral("LPT9"), area_.Arquivo(QStringLiteral("X.txt")));
    try {
        // The refusal comes from Iniciar, not from the constructor, which runs outside the try
        // block.
        saida.Iniciar();
        FAIL() << "an unknown port must be refused";
    } catch (const EInOutError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Impressora ou porta \"LPT9\" não encontrada."));
    }
    EXPECT_TRUE(QDir(area_.Pasta()).entryList(QDir::Files).isEmpty());
    // A relative path: the port name must not have been taken for a file name in the current
    // directory.
    EXPECT_FALSE(QFile::exists(QStringLiteral("LPT9")));
}

// A layout that fails half-way leaves Finalizar out: the file the last run wrote stays as it
// was, and nothing is opened.
TEST_F(ImpressaoMatricialTest, SaidaNaoFinalizadaNaoEEntregue)
{
    const QString arquivo = area_.Arquivo(QStringLiteral("Mapa.txt"));
    {
        QFile anterior(arquivo);
        ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
        anterior.write("ANTERIOR\r\n");
    }
    {
        TImpressaoMatricial saida(TImpressaoMatricial::DestinoArquivo, arquivo);
        saida.Iniciar();
        // The writer is destroyed at the end of this block with text still pending, so the checks
        // below also cover its destructor.
        saida.ImprimirLinha(QStringLiteral("METADE"));
    }
    EXPECT_EQ(LeArquivo(arquivo), QByteArray("ANTERIOR\r\n"));
    EXPECT_TRUE(abridor_.Abertos.isEmpty());
}

} // namespace
