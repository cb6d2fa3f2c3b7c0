/*
 * Builds a condensed 96-line invoice form and runs it on TLayoutNota directly, with no class of
 * its own. The header, item line, closing footer lines and bank-slip label are public functions
 * taking targets or widths, so that sibling forms can place the same content elsewhere; a change
 * in one of them reaches those forms too. QuadroLayout32 puts these pieces together with this
 * form's own footer and stub, then sets the queries, observation and instalments.
 */
#include "printing/invoice_layouts/Layout32.h"

#include "printing/invoice_layouts/FormularioNota.h"
#include "printing/invoice_layouts/Layout19.h"
#include "printing/invoice_layouts/Layout23.h"
#include "printing/invoice_layouts/SegmentosNota.h"

namespace {
namespace layout32 {

using namespace segmentos_nota;

TLinhaLayout Canhoto()
{
    return Linha(91, {Brancos(28),
                      S({T("CNPJ: "), C("cli", "parcnpjcpf"), T("  "), C("cli", "parfan"), T(" - "),
                         C("cli", "cliparcod")},
                        89, 'e'),
                      Nf("nfnum", 19, 'd', QStringLiteral("000000"))});
}

QList<TLinhaLayout> Rodape()
{
    const auto car = [](const char *campo) { return C("car", campo); };
    return QList<TLinhaLayout>{
               LinhaImpostos(65, {24, 27, 26, 26, 32}),
               LinhaDespesas(68, {24, 27, 26, 26, 32}),
               Linha(72, {S({car("pardes")}, 65, 'e'), V("frete", 14, 'd'), Brancos(17), Brancos(5),
                          V("cnpjcpftransportadora", 34, 'c')}),
               Linha(75, {S({car("parrua"), T(" "), car("parbai")}, 65, 'e'),
                          S({car("mundes")}, 32, 'c'), S({car("munufsigla")}, 6, 'c'),
                          S({car("parierg")}, 34, 'c')}),
               Linha(77, {V("qtdetotal", 14, 'c', Valores),
                          Txt(QStringLiteral("Diversas"), 26, 'c', true),
                          Txt(QStringLiteral("Diversas"), 20, 'c', true), Brancos(28),
                          Nf("nfpesob", 21, 'c', Valores), Nf("nfpesol", 22, 'c', Valores)}),
           } +
           FimDoRodapeLayout32(80, 70, Canhoto());
}

} // namespace layout32
} // namespace

// Only the first and last targets vary; the lines between are fixed at 8, 12 and 15. linhaNumero
// must therefore stay below 8 and linhaMunicipio above 15, as the lines are listed in printing
// order. The X falls in column 104 for an incoming invoice and in 86 for an outgoing one, and the
// number ends at 136 in both cases.
QList<TLinhaLayout> CabecalhoLayout32(int linhaNumero, int linhaMunicipio)
{
    using namespace segmentos_nota;
    return {
        Linha(linhaNumero, {Brancos(85), Condicionado(Txt(QStringLiteral("X"), 19, 'd'), "entrada"),
                            Condicionado(Txt(QStringLiteral("X"), 19), "saida"),
                            Nf("nfnum", 32, 'd', QStringLiteral("000000"))}),
        Linha(8, {Nf("opnfdes", 39, 'e'), V("cfop", 9, 'c')}),
        Linha(12, {S({C("cli", "pardes"), T(" - "), C("cli", "cliparcod")}, 82, 'e'),
                   V("cnpjcpfcliente", 34, 'c'), Nf("nfdemi", 20, 'd', Data)}),
        Linha(15, {Cli("cliruaent", 67), Cli("clibaient", 32, 'c'), Cli("clicepent", 16, 'c'),
                   Nf("nfdsai", 20, 'd', Data)}),
        Linha(linhaMunicipio,
              {Cli("mundes", 49), Cli("clifoneent", 27, 'c'), Cli("munufsigla", 6, 'c'),
               Cli("parierg", 33, 'c'), V("hora", 20, 'd')}),
    };
}

// The cells add up to 137 columns. The target must be the one the form also sets as LinhaItem, 28
// for layout 32.
TLinhaLayout ItemLayout32(int linha)
{
    using namespace segmentos_nota;
    return Linha(linha, {Item("nfipprocod", 7), Item("prodes", 80), Item("nfigtcfopcod", 5, 'd'),
                         Item("nfigtcst", 4, 'd'), Item("nfipuveun", 3, 'd'),
                         Item("nfiqtde", 10, 'd', QStringLiteral("#000")),
                         Item("vun", 10, 'd', Valores), Item("nfivt", 14, 'd', Valores),
                         Item("nfialiqicms", 4, 'd', QStringLiteral("#00"))});
}

// The stub comes last with its own target. The client and order lines are given only a width, so
// the space between linhaFolha and the stub's line has to hold them.
QList<TLinhaLayout> FimDoRodapeLayout32(int linhaFolha, int largura, const TLinhaLayout &canhoto)
{
    using namespace segmentos_nota;
    return QList<TLinhaLayout>{Linha(linhaFolha, {S(Folha("FOLHA "), largura, 'e')})} +
           LinhasClientePedido(largura) + QList<TLinhaLayout>{canhoto};
}

// Invoice 1234, first of four slips, gives "1234 1/4"; in the 13 columns of layout 32 five blanks
// precede it. Position and total are engine values that exist only while instalments are being
// printed, so the segment belongs in an instalment cell.
TSegmento RotuloBoleto(int largura)
{
    using namespace segmentos_nota;
    return S({C("nf", "nfnum", QStringLiteral("#0000")), T(" "),
              P::DeValor(QStringLiteral("ordemparcela")), T("/"),
              P::DeValor(QStringLiteral("totalparcelas"))},
             largura, 'd');
}

TQuadroNota QuadroLayout32()
{
    using namespace segmentos_nota;
    using namespace layout32;
    // draft, 10 cpi, condensed, 1/8" lines, 96-line page
    TQuadroNota quadro = QuadroFormulario(
        32, QStringLiteral("ImprimeNFLayout32"), QStringLiteral("layout32"),
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x43\x60"), 0,
        CabecalhoLayout32(2, 18), {ItemLayout32(28)}, Rodape(),
        RodapeContinuacaoFormulario({65, 68, 72, 75, 77}, 134,
                                    Linha(80, {S(Folha("FOLHA "), 53, 'e')}), 6, 70, Canhoto()));
    // layout 22's items; the recipient's contact
    quadro.SqlItens = SqlItensLayout19();
    quadro.SqlCliente = SqlClienteComContato();
    quadro.LinhaAposRodape = false;
    quadro.DescontoCapacidade = 1;
    quadro.LinhaItem = 28;
    quadro.LinhaObservacao = 28;
    // Three lines above the footer, which starts at 65.
    quadro.LinhaContinuacao = 62;
    quadro.Continuacao = {LinhaContinua(119, 6)};
    // every item's tax message, whatever the client, after a leading blank line
    ObservacaoParagrafoDFAR(quadro, 136);
    // the bank slips "nnnn i/N", three a row after 2 blanks, no limit of rows; none: a row of the
    // 2 blanks
    quadro.Parcelas = TParcelasNota::Cprpg;
    quadro.ParcelasSoBoletos = true;
    quadro.LinhaParcelas = 21;
    quadro.ParcelasPorLinha = 3;
    quadro.LinhasParcelas = 0;
    quadro.LinhaSemParcelas = true;
    quadro.RecuoParcelas = 2;
    // A cell is 13 + 16 + 16 = 45 columns, so three of them after the indent of 2 reach column
    // 137, the width of the item line. Widening a cell means checking that sum.
    quadro.CelulaParcela = {
        RotuloBoleto(13),
        S({C("cprpg", "cprpgdvenc", Data)}, 16, 'd'),
        S({C("cprpg", "cprpgv", Valores)}, 16, 'd'),
    };
    return quadro;
}

void ImprimeNFLayout32(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    TLayoutNota layout(QuadroLayout32());
    layout.Executa(sql, motivo, destino, avisar);
}
