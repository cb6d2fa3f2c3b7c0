/*
 * Checks the helpers for printed text against one small two-page output, `Impressa`. The same
 * bytes go through the dump, the difference message, the golden comparison and the page reader, so
 * most expected pages, lines and columns can be counted off that constant. The golden test also
 * depends on its order: the file is missing, then written, then compared.
 */
#include "testsupport/SaidaTextoTeste.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The literal is cut after `\x0e` because a hex escape takes in the hex digits that follow it, and
// the D of DUPLO is one. QByteArrayLiteral keeps the zero byte inside the data instead of ending
// there.
const QByteArray Impressa = QByteArrayLiteral("\x1b\x78\x00\x1b\x0fTITULO\r\n"
                                              "\x0e"
                                              "DUPLO\x14\r\n"
                                              "\x0c"
                                              "PAG 2 PEDIDO 10\r\n"
                                              "S\xc3O PAULO\r\n");

TEST(SaidaTextoTeste, DumpNomeiaOsBytesDeControle)
{
    EXPECT_EQ(DumpSaidaTexto(Impressa),
              QStringLiteral("<ESC>x<00><ESC><SI>TITULO\n<SO>DUPLO<DC4>\n<FF>PAG 2 PEDIDO 10\n"
                             "SÃO PAULO\n"));
    // A CR or LF standing alone gets a name; the CR LF pairs above came out as plain line ends.
    EXPECT_EQ(DumpSaidaTexto("A\rB\nC\x01"), QStringLiteral("A<CR>B<LF>C<01>"));
}

// A deliberate one-byte difference: the message names where it is and shows both lines.
TEST(SaidaTextoTeste, DiferencaDeUmByteNomeiaPaginaLinhaEColuna)
{
    QByteArray obtida = Impressa;
    // The first "10" closes PAG 2 PEDIDO 10, where its 1 is the 14th character; with a 2 there the
    // line reads 20.
    obtida[obtida.indexOf("10")] = '2';
    const QString mensagem = DiferencaSaidaTexto(Impressa, obtida);
    EXPECT_TRUE(mensagem.contains(QStringLiteral("page 2, line 1, column 14")))
        << qPrintable(mensagem);
    EXPECT_TRUE(mensagem.contains(QStringLiteral("expected: \"PAG 2 PEDIDO 10\"")))
        << qPrintable(mensagem);
    EXPECT_TRUE(mensagem.contains(QStringLiteral("got:      \"PAG 2 PEDIDO 20\"")))
        << qPrintable(mensagem);

    // A missing control byte on the first line, and an output cut short.
    EXPECT_TRUE(DiferencaSaidaTexto(Impressa, Impressa.mid(1))
                    .contains(QStringLiteral("page 1, line 1, column 1")));
    // SÃO PAULO has 9 characters, so with its CR LF gone the first byte lost is at column 10.
    EXPECT_TRUE(DiferencaSaidaTexto(Impressa, Impressa.left(Impressa.size() - 2))
                    .contains(QStringLiteral("page 2, line 2, column 10")));
    EXPECT_EQ(DiferencaSaidaTexto(Impressa, Impressa), QString());
}

TEST(SaidaTextoTeste, GoldenAusenteOuDiferenteEApontado)
{
    QTemporaryDir pasta;
    const QString golden = pasta.filePath(QStringLiteral("x-caso.prn"));
    EXPECT_TRUE(ComparaComGoldenTexto(Impressa, golden).contains(QStringLiteral("missing")));
    qputenv("ORV_UPDATE_GOLDEN", "1");
    EXPECT_EQ(ComparaComGoldenTexto(Impressa, golden), QString());
    // The variable belongs to the whole process; left set, it would still be in force for the
    // comparisons below and for later tests.
    qunsetenv("ORV_UPDATE_GOLDEN");
    EXPECT_EQ(ComparaComGoldenTexto(Impressa, golden), QString());
    EXPECT_TRUE(ComparaComGoldenTexto(Impressa + "X", golden).contains(QStringLiteral("line 3")));
}

TEST(SaidaTextoTeste, LeitorPorPaginaLinhaEColuna)
{
    const TLeitorSaidaTexto leitor(Impressa + QByteArrayLiteral("\x0c"));
    EXPECT_EQ(leitor.Paginas(), 2) << "a closing form feed opens no page";
    EXPECT_EQ(leitor.Linhas(1), (QStringList{QStringLiteral("TITULO"), QStringLiteral("DUPLO")}));
    EXPECT_EQ(leitor.Linha(2, 2), QStringLiteral("SÃO PAULO"));
    EXPECT_EQ(leitor.Texto(2, 1, 7, 6), QStringLiteral("PEDIDO"));
    EXPECT_EQ(leitor.Linha(2, 3), QString());
    const auto posicao = leitor.Procura(QStringLiteral("PAULO"));
    EXPECT_EQ(posicao.Pagina, 2);
    EXPECT_EQ(posicao.Linha, 2);
    EXPECT_EQ(posicao.Coluna, 5);
    // Parameter bytes of ESC commands are no text: page length, line spacing, bold.
    EXPECT_EQ(TLeitorSaidaTexto(QByteArrayLiteral("\x1b\x43\x58\x1b\x33\x0f\x1b\x45"
                                                  "A\x1b\x43\x00\x0b"
                                                  "B\r\n"))
                  .Linha(1, 1),
              QStringLiteral("AB"));
    // A parameter byte of the form feed's value (ESC J 12, a paper feed) ends no page.
    const TLeitorSaidaTexto avanco(QByteArrayLiteral("\x1b\x4a\x0c"
                                                     "A\r\n\x0c\x1b\x4a\x0c"
                                                     "B\r\n\x0c"));
    // Of the four 0x0c bytes two are ESC J parameters, one separates the pages and the last closes
    // page 2.
    EXPECT_EQ(avanco.Paginas(), 2);
    EXPECT_EQ(avanco.Linha(2, 1), QStringLiteral("B"));
}

} // namespace
