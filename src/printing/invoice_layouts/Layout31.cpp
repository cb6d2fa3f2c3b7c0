/*
 * Builds an invoice form by taking layout 37's description and replacing its page set-up, header,
 * item line, footers and item query. The result runs on TLayoutNota itself, without a class of its
 * own, since the differences all fit in the TQuadroNota. Whatever QuadroLayout31 does not set
 * keeps layout 37's value, so a change there reaches this form as well. The last page and the
 * continued page share their closing lines through FimDoRodape and differ only in the lines from
 * 58 to 69.
 */
#include "printing/invoice_layouts/Layout31.h"

#include "core/text/Texto.h"
#include "printing/invoice_layouts/FormularioNota.h"
#include "printing/invoice_layouts/Layout37.h"
#include "printing/invoice_layouts/SegmentosNota.h"

namespace {
namespace layout31 {

using namespace segmentos_nota;

// Pads a code to at least six digits, 123 becoming "000123"; shared by the product code and the
// codes on the reference line.
const QString Codigo = QStringLiteral("#000000");

// The two "XX" cells share one 20-column place after 92 blanks, and only the one whose condition
// holds takes up room. The number cell therefore starts after column 112 in both cases and ends at
// 145. Giving the two cells different widths would move the number.
QList<TLinhaLayout> Cabecalho()
{
    return {
        Linha(7, {Brancos(92), Condicionado(Txt(QStringLiteral("XX"), 20), "saida"),
                  Condicionado(Txt(QStringLiteral("XX"), 20, 'd'), "entrada"),
                  Nf("nfnum", 33, 'd', QStringLiteral("000000"))}),
        Linha(17, {Brancos(15), Nf("opnfdes", 33, 'e'), V("cfop", 6, 'e')}),
        Linha(20, {Brancos(15), S({C("cli", "pardes"), T(" - "), C("cli", "cliparcod")}, 80, 'e'),
                   V("cnpjcpfcliente", 18, 'e'), Nf("nfdemi", 25, 'd', Data)}),
        Linha(23, {Brancos(15), Cli("cliruaent", 63), Cli("clibaient", 30), Cli("clicepent", 12),
                   Nf("nfdsai", 18, 'd', Data)}),
        Linha(25, {Brancos(15), Cli("mundes", 50), Cli("clifoneent", 20), Cli("munufsigla", 8),
                   Cli("parierg", 25)}),
    };
}

// What both footers end with: the page and trade name at 77, the references on the next line
// (the current item's order), the stub at 89 and one blank at 91.
QList<TLinhaLayout> FimDoRodape()
{
    // The stub's CNPJ/CPF is the engine value cnpjcpfcliente, the same one the header prints, not
    // the client's stored field that layout 32's stub uses. The reference line has no target of
    // its own and falls on 78, right after the page number.
    return {
        Linha(77, {Brancos(16),
                   S({T("FOLHA:"), P::DeValor(QStringLiteral("pagina"), QStringLiteral("00")),
                      T("/"), P::DeValor(QStringLiteral("paginas"), QStringLiteral("00")),
                      T("  Fantasia:"), C("cli", "parfan")},
                     90, 'e')}),
        Linha(0, {Brancos(16),
                  S({T("Carregamento: "), C("nf", "nfpvcarcod", Codigo), T("  RCA: "),
                     C("pv", "pvparcod", Codigo), T("  Motorista: "), C("nf", "nfmotcod", Codigo),
                     T("  Pedido: "), C("nfi", "nfippcod", Codigo)},
                    90, 'e')}),
        Linha(89, {Brancos(35),
                   S({P::DeValor(QStringLiteral("cnpjcpfcliente")), T(" - "), C("cli", "parfan"),
                      T(" - "), C("cli", "cliparcod")},
                     85, 'e'),
                   Nf("nfnum", 18, 'd', QStringLiteral("000000"))}),
        Linha(91, {Txt(QStringLiteral(" "))}),
    };
}

// The carrier and volume lines open with 16 blanks, while the tax and expense lines are given
// none: their first width, 37, has to span those columns too. Their five widths add up to 137.
QList<TLinhaLayout> Rodape()
{
    const auto car = [](const char *campo) { return C("car", campo); };
    return QList<TLinhaLayout>{
               LinhaImpostos(58, {37, 25, 25, 25, 25}),
               LinhaDespesas(60, {37, 25, 25, 25, 25}),
               Linha(64, {Brancos(16), S({car("pardes")}, 72, 'e'), V("frete", 4, 'd'),
                          S({C("vei", "veiplaca")}, 10, 'd'), S({C("vei", "veiufplaca")}, 4, 'c'),
                          V("cnpjcpftransportadora", 30, 'd')}),
               Linha(67, {Brancos(16), S({car("parrua"), T(" "), car("parbai")}, 61, 'e'),
                          S({car("mundes")}, 33, 'e'), S({car("munufsigla")}, 4, 'c'),
                          S({car("parierg")}, 18, 'd')}),
               Linha(69, {Brancos(16), V("qtdetotal", 11, 'c', Valores),
                          Txt(QStringLiteral("Diversas"), 23, 'c', true),
                          Txt(QStringLiteral("Diversas"), 18, 'c', true),
                          Nf("nfpesob", 45, 'd', Valores), Nf("nfpesol", 25, 'd', Valores)}),
           } +
           FimDoRodape();
}

// The continued page: " Continua" after the asterisks of line 58, asterisk lines at 60 to 69.
QList<TLinhaLayout> RodapeContinuacao()
{
    const QString asteriscos = RepeteCaractere(QLatin1Char('*'), 120);
    QList<TLinhaLayout> rodape{
        Linha(58, {Brancos(16), Txt(asteriscos.left(110) + QStringLiteral(" Continua"))})};
    // These are the targets of the remaining lines of Rodape before FimDoRodape, so the asterisks
    // fill the same places the last page uses for expenses, carrier and volumes. Move a line there
    // and it must move here as well.
    for (int linha : {60, 64, 67, 69})
        rodape << Linha(linha, {Brancos(16), Txt(asteriscos)});
    return rodape + FimDoRodape();
}

} // namespace layout31
} // namespace

TQuadroNota QuadroLayout31()
{
    using namespace segmentos_nota;
    using namespace layout31;
    // Must come first: DefineFormulario and the assignments below overwrite parts of this copy.
    TQuadroNota quadro = QuadroLayout37();
    // draft, 12-pitch condensed, 1/8" lines, 90-line page
    DefineFormulario(
        quadro, 31, QStringLiteral("ImprimeNFLayout31"), QStringLiteral("layout31"),
        QByteArrayLiteral("\x1b\x78\x00\x1b\x21\x01\x1b\x0f\x1b\x30\x1b\x43\x5a"), 0, Cabecalho(),
        {Linha(30, {Brancos(16), Item("nfipprocod", 9, 'e', Codigo), Item("prodes", 50),
                    Item("nfigtcfopcod", 5, 'd'), Item("nfigtcst", 6, 'd'),
                    Item("nfipuveun", 9, 'c'), Item("nfiqtde", 6, 'd', QStringLiteral("#000")),
                    Item("vun", 14, 'd', Valores), Item("nfivt", 20, 'd', Valores),
                    Item("nfialiqicms", 5, 'd', QStringLiteral("#00"))})},
        Rodape(), RodapeContinuacao());
    // the stored item total
    quadro.SqlItens = SqlItensSemAgrupamento(QuadroNotaPadrao().SqlItens);
    // Has to agree with the target given to the item line above, also 30.
    quadro.LinhaItem = 30;
    quadro.LinhaObservacao = 31;
    // the continued footer carries the continuation
    quadro.LinhaContinuacao = 0;
    // The description starts as a copy of layout 37's, so any continuation lines it brought are
    // dropped here; otherwise they would stand beside the " Continua" of the footer.
    quadro.Continuacao.clear();
    // one row of four after 35 + 4 blanks
    quadro.RecuoParcelas = 39;
    // The instalment cell and the number per row are not set here and stay as layout 37 defines
    // them; only the indent is this form's own.
    return quadro;
}

// The description holds all that is particular to this form, so the base class runs it directly.
void ImprimeNFLayout31(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    TLayoutNota layout(QuadroLayout31());
    layout.Executa(sql, motivo, destino, avisar);
}
