/*
 * Builds the form of layout 33 as data and runs it. QuadroLayout33 starts from the finished form
 * of layout 32, puts in its own header, item line and footers through DefineFormulario, then
 * overrides the fields that differ; what it leaves alone stays as layout 32 has it. Cabecalho,
 * Rodape and Canhoto only describe lines, cells and widths, and hold no state. ImprimeNFLayout33
 * hands the result to TLayoutNota, whose Executa does the run.
 */
#include "printing/invoice_layouts/Layout33.h"

#include "printing/invoice_layouts/FormularioNota.h"
#include "printing/invoice_layouts/Layout19.h"
#include "printing/invoice_layouts/Layout32.h"
#include "printing/invoice_layouts/SegmentosNota.h"

namespace {
namespace layout33 {

using namespace segmentos_nota;

QList<TLinhaLayout> Cabecalho()
{
    return {
        Linha(1, {Brancos(60), Condicionado(Txt(QStringLiteral("X"), 14, 'd'), "entrada"),
                  Condicionado(Txt(QStringLiteral("X"), 14), "saida"),
                  Nf("nfnum", 23, 'd', QStringLiteral("000000"))}),
        Linha(7, {Nf("opnfdes", 28, 'e'), V("cfop", 7, 'c')}),
        Linha(11, {S({C("cli", "pardes"), T(" - "), C("cli", "cliparcod")}, 59, 'e'),
                   V("cnpjcpfcliente", 23, 'c'), Nf("nfdemi", 14, 'd', Data)}),
        Linha(13, {Cli("cliruaent", 48), Cli("clibaient", 23, 'c'), Cli("clicepent", 11, 'c'),
                   Nf("nfdsai", 14, 'd', Data)}),
        Linha(15, {Cli("mundes", 36), Cli("clifoneent", 18, 'c'), Cli("munufsigla", 5, 'c'),
                   Cli("parierg", 23, 'c')}),
    };
}

TLinhaLayout Canhoto()
{
    // Both the last page's footer and the continuation footer take the stub from here, so it
    // cannot differ between them; 19+60+17 gives 96 columns again.
    return Linha(81, {Brancos(19),
                      S({T("CNPJ: "), C("cli", "parcnpjcpf"), T("  "), C("cli", "parfan"), T(" - "),
                         C("cli", "cliparcod")},
                        60, 'e'),
                      Nf("nfnum", 17, 'd', QStringLiteral("000000"))});
}

QList<TLinhaLayout> Rodape()
{
    // Fixes the set name for the transport fields. The list below is spelled out as
    // QList<TLinhaLayout> because a bare braced list cannot stand on the left of +.
    const auto car = [](const char *campo) { return C("car", campo); };
    return QList<TLinhaLayout>{
               LinhaImpostos(58, {18, 18, 19, 18, 23}),
               LinhaDespesas(60, {18, 18, 19, 18, 23}),
               Linha(64, {S({car("pardes")}, 47, 'e'), V("frete", 10, 'd'), Brancos(12), Brancos(4),
                          V("cnpjcpftransportadora", 23, 'c')}),
               Linha(66, {S({car("parrua"), T(" "), car("parbai")}, 47, 'e'),
                          S({car("mundes")}, 22, 'c'), S({car("munufsigla")}, 4, 'c'),
                          S({car("parierg")}, 23, 'c')}),
               Linha(68, {V("qtdetotal", 11, 'c', Valores),
                          Txt(QStringLiteral("Diversas"), 18, 'c', true),
                          Txt(QStringLiteral("Diversas"), 18, 'c', true), Brancos(20),
                          Nf("nfpesob", 14, 'c', Valores), Nf("nfpesol", 17, 'c', Valores)}),
           } +
           FimDoRodapeLayout32(71, 50, Canhoto());
}

} // namespace layout33
} // namespace

TQuadroNota QuadroLayout33()
{
    using namespace segmentos_nota;
    using namespace layout33;
    // The item line reads cst23, a column that exists only because SqlItens below adds it under
    // that alias: two characters from the second turn 060 into 60. Rename the two together.
    TQuadroNota quadro = QuadroLayout32();
    // draft, 12 cpi, 15/180" lines, condensed off, 86-line page
    DefineFormulario(
        quadro, 33, QStringLiteral("ImprimeNFLayout33"), QStringLiteral("layout33"),
        QByteArrayLiteral("\x1b\x78\x00\x1b\x4d\x1b\x33\x0f\x1b\x12\x1b\x43\x56"), 1, Cabecalho(),
        {Linha(25, {Item("nfipprocod", 6), Item("prodes", 54), Txt(QStringLiteral(" ")),
                    Item("nfigtcfopcod", 4, 'd'), Txt(QStringLiteral(" ")), Item("cst23", 2, 'd'),
                    Item("nfipuveun", 3, 'd'), Item("nfiqtde", 6, 'd', QStringLiteral("#000")),
                    Item("vun", 7, 'd', Valores), Item("nfivt", 10, 'd', Valores),
                    Item("nfialiqicms", 3, 'd', QStringLiteral("#00"))})},
        Rodape(),
        RodapeContinuacaoFormulario({58, 60, 64, 66, 68}, 98,
                                    Linha(71, {S(Folha("FOLHA "), 53, 'e')}), 6, 50, Canhoto()));
    // and characters 2 and 3 of the CST
    quadro.SqlItens = SqlItensLayout19(QStringLiteral("substr(nfigtcst,2,2) as cst23"));
    // a 77/180" feed at every page head, in the file too
    quadro.InicioPaginaImpressora = QByteArrayLiteral("\x1b\x4a\x4d");
    quadro.InicioPaginaArquivo = quadro.InicioPaginaImpressora;
    // This 25 and the next repeat the line number of the item table above; the three move
    // together.
    quadro.LinhaItem = 25;
    quadro.LinhaObservacao = 25;
    // Three lines above the tax line at 58, so the continuation mark stays clear of the footer.
    quadro.LinhaContinuacao = 55;
    quadro.Continuacao = {LinhaContinua(81, 6)};
    quadro.LarguraObservacao = 98;
    // three rows at most after 4 blanks; none: no row
    quadro.LinhaParcelas = 19;
    quadro.LinhasParcelas = 3;
    quadro.LinhaSemParcelas = false;
    quadro.RecuoParcelas = 4;
    // 9+10+12 makes 31 columns an instalment, and three of them after the 4 blanks take 97, one
    // less than the observation's 98. One more column in a cell would give 100.
    quadro.CelulaParcela = {
        RotuloBoleto(9),
        S({C("cprpg", "cprpgdvenc", Data)}, 10, 'd'),
        S({C("cprpg", "cprpgv", Valores)}, 12, 'd'),
    };
    return quadro;
}

void ImprimeNFLayout33(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    TLayoutNota layout(QuadroLayout33());
    layout.Executa(sql, motivo, destino, avisar);
}
