/*
 * Checks how TMotorLayout turns a layout description into lines of text on a TImpressaoMatricial,
 * both for a printer port and for a file. The fixture supplies a one-record table, which the tests
 * register with the engine beside named values and conditions, and segments draw their text from
 * these. Some tests print whole lines at target line numbers and compare the collected bytes and
 * the line counter. Another composes segments without starting an output and looks at the returned
 * strings.
 */
#include "printing/layouts/MotorLayout.h"

#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// With the default width of 0 a segment is neither padded nor cut. The alignment letters are 'e'
// for left, 'c' for centre and 'd' for right.
TSegmento Segmento(QList<TParteSegmento> partes, int largura = 0, char alinhamento = 'e',
                   bool cortar = true)
{
    return TSegmento::De(std::move(partes), largura, alinhamento, cortar);
}

TSegmento Texto(const QString &texto, int largura = 0, char alinhamento = 'e', bool cortar = true)
{
    return Segmento({TParteSegmento::DeTexto(texto)}, largura, alinhamento, cortar);
}

class MotorLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(portas_.isValid());
        // LPT1 is mapped to a file in the temporary directory, so the printer path runs without a
        // device.
        TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), portas_.filePath("lpt1.prn")}});
        itens_.AddField(QStringLiteral("nficod"), ftInteger);
        itens_.AddField(QStringLiteral("prodes"), ftString, 40);
        itens_.AddField(QStringLiteral("nfivl"), ftFloat);
        itens_.Open();
        itens_.Append();
        itens_.FieldByName(QStringLiteral("nficod")).SetAsString(QStringLiteral("7"));
        // The accented letters take two bytes each in UTF-8, so the cut to 8 shows that width
        // counts characters: "AÇÚCAR C".
        itens_.FieldByName(QStringLiteral("prodes")).SetAsString(QStringLiteral("AÇÚCAR CRISTAL"));
        // Large enough to need two thousands separators, with one decimal digit that the mask must
        // fill out to two.
        itens_.FieldByName(QStringLiteral("nfivl")).SetAsFloat(1234567.5);
        itens_.Post();
    }
    // The port map is static and outlives the fixture, so it is emptied before the temporary
    // directory goes away.
    void TearDown() override { TRawPrinter::SetPortMap({}); }

    TAreaDeTrabalhoTeste area_;
    TAbridorGravado abridor_;
    QTemporaryDir portas_;
    TMemTable itens_;
};

// A small description of lines at targets, a field with a mask, control bytes of both modes and
// a conditional segment, written to a printer and to the file.
TEST_F(MotorLayoutTest, DescricaoPequenaConfereComGolden)
{
    TDescricaoLayout descricao;
    descricao.Pagina.ControleInicial = QByteArrayLiteral("\x1b\x43\x2c");
    descricao.Pagina.Margem = 2;
    TSegmento cliente = Texto(QStringLiteral("CLIENTE: "));
    cliente.ControleAntes = QByteArrayLiteral("\x1b\x32");
    cliente.ModoControle = TModoSaida::Ambos;
    TSegmento local = Texto(QStringLiteral("LOCAL"), 8);
    local.ControleDepois = QByteArrayLiteral("\x1b\x30");
    TSegmento avalista = Texto(QStringLiteral(" Avalista: X"));
    avalista.Condicao = QStringLiteral("avalista");
    descricao.Tabelas.insert(
        QStringLiteral("cabecalho"),
        {{3, {cliente, local, avalista}, {}},
         {2,
          {Segmento({TParteSegmento::DeTexto("ITEM "), TParteSegmento::DeCampo("nfi", "nficod")},
                    10, 'd'),
           Segmento({TParteSegmento::DeCampo("nfi", "prodes")}, 8),
           Segmento({TParteSegmento::DeCampo("nfi", "nfivl", "#,#0.00")}, 14, 'd')},
          {}},
         {6, {Segmento({TParteSegmento::DeValor("hora")})}, {}}});

    for (const bool arquivo : {false, true}) {
        SCOPED_TRACE(arquivo ? "arquivo" : "porta");
        TImpressaoMatricial saida(arquivo ? TImpressaoMatricial::DestinoArquivo
                                          : QStringLiteral("LPT1"),
                                  TImpressaoMatricial::ArquivoNaAreaDeTrabalho("Motor.txt"));
        TMotorLayout motor(descricao, saida);
        motor.DefineConjunto(QStringLiteral("nfi"), &itens_);
        motor.DefineValor(QStringLiteral("hora"), QStringLiteral("08:15:00"));
        bool comAvalista = false;
        // The lambda captures the flag by reference, so changing it between two prints changes the
        // outcome without registering the condition again.
        motor.DefineCondicao(QStringLiteral("avalista"), [&] { return comAvalista; });
        motor.PreparaSaida();
        saida.Iniciar();
        motor.ImprimeTabela(QStringLiteral("cabecalho"));
        comAvalista = true;
        motor.ImprimeLinha(descricao.Tabelas.value("cabecalho").first());
        EXPECT_EQ(saida.Linha, 8);
        EXPECT_EQ(
            ComparaComGoldenTexto(
                saida.Dados(),
                ArquivoGoldenTexto(QStringLiteral("src/printing/tests"), QStringLiteral("motor"),
                                   arquivo ? QStringLiteral("arquivo") : QStringLiteral("porta"))),
            QString());

        // On paper: the target 2 after line 3 went to line 4; the price grouped in thousands.
        TLeitorSaidaTexto leitor(saida.Dados());
        EXPECT_EQ(leitor.Linha(1, 3), QStringLiteral("  CLIENTE: LOCAL   "));
        // Margin 2, then "ITEM 7" right-aligned in 10 gives six leading spaces; the 12 characters
        // of the price in 14 give two more.
        EXPECT_EQ(leitor.Linha(1, 4), QStringLiteral("      ITEM 7AÇÚCAR C  1.234.567,50"));
        EXPECT_EQ(leitor.Linha(1, 7), QStringLiteral("  CLIENTE: LOCAL    Avalista: X"));
    }
}

TEST_F(MotorLayoutTest, CortesEMascarasPorAlinhamento)
{
    struct Caso
    {
        TSegmento segmento;
        QString esperado;
    };
    // An overlong text loses its end under 'e' and 'c' but its beginning under 'd'. Centring "AB"
    // in 5 leaves 3 spaces, one before and two after. Both masks give the same grouping in
    // thousands.
    const Caso casos[] = {
        {Texto(QStringLiteral("ABCDEFGH"), 5, 'e'), QStringLiteral("ABCDE")},
        {Texto(QStringLiteral("ABCDEFGH"), 5, 'c'), QStringLiteral("ABCDE")},
        {Texto(QStringLiteral("ABCDEFGH"), 5, 'd'), QStringLiteral("DEFGH")},
        {Texto(QStringLiteral("ABCDEFGH"), 5, 'e', false), QStringLiteral("ABCDEFGH")},
        {Texto(QStringLiteral("AB"), 5, 'c'), QStringLiteral(" AB  ")},
        {Texto(QStringLiteral("AB"), 5, 'd'), QStringLiteral("   AB")},
        {Segmento({TParteSegmento::DeCampo("nfi", "nfivl", "#,#0.00")}),
         QStringLiteral("1.234.567,50")},
        {Segmento({TParteSegmento::DeCampo("nfi", "nfivl", "#,##0.00")}),
         QStringLiteral("1.234.567,50")},
    };
    TDescricaoLayout descricao;
    TImpressaoMatricial saida(TImpressaoMatricial::DestinoArquivo, QStringLiteral("x.txt"));
    TMotorLayout motor(descricao, saida);
    motor.DefineConjunto(QStringLiteral("nfi"), &itens_);
    for (const Caso &caso : casos) {
        EXPECT_EQ(motor.ComporSegmento(caso.segmento), caso.esperado);
        // Aligned where it stands in a line, after another segment and before a third.
        EXPECT_EQ(motor.JuntaSegmentos(
                      {Texto(QStringLiteral("X>")), caso.segmento, Texto(QStringLiteral("<"))}),
                  QStringLiteral("X>") + caso.esperado + u'<');
    }

    // A data set or value that was never defined raises an exception instead of printing blanks.
    EXPECT_THROW(motor.ComporSegmento(Segmento({TParteSegmento::DeCampo("nf", "nfnum")})),
                 Exception);
    EXPECT_THROW(motor.ComporSegmento(Segmento({TParteSegmento::DeValor("nada")})), Exception);
}

// Blank lines up to a target hold the page's blank text; a target at the limit or beyond goes
// on the next line after FF CR LF on a printer only, and the count goes on from where it was.
TEST_F(MotorLayoutTest, AlvoNoLimiteDaPaginaEBrancos)
{
    TDescricaoLayout descricao;
    descricao.Pagina.Margem = 1;
    descricao.Pagina.LinhaEmBranco = QStringLiteral(" ");
    descricao.Pagina.AlvoLimite = 44;
    for (const bool arquivo : {false, true}) {
        SCOPED_TRACE(arquivo ? "arquivo" : "porta");
        TImpressaoMatricial saida(arquivo ? TImpressaoMatricial::DestinoArquivo
                                          : QStringLiteral("LPT1"),
                                  TImpressaoMatricial::ArquivoNaAreaDeTrabalho("Motor.txt"));
        // Without start bytes the expected arrays below hold just the lines and the page break.
        saida.ControleInicial.clear();
        TMotorLayout motor(descricao, saida);
        saida.Iniciar();
        // Two blank lines come first, each holding the one-space blank text without the margin
        // added to it.
        motor.ImprimeLinha({3, {Texto(QStringLiteral("A"))}, {}});
        motor.ImprimeLinha({44, {Texto(QStringLiteral("B"))}, {}});
        // The page break does not touch the counter: A on 3, B on 4, next 5.
        EXPECT_EQ(saida.Linha, 5);
        EXPECT_EQ(saida.Dados(), arquivo ? QByteArray(" \r\n \r\n A\r\n B\r\n")
                                         : QByteArray(" \r\n \r\n A\r\n\x0c\r\n B\r\n"));
    }
}

} // namespace
