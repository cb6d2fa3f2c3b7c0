/*
 * Describes and runs the narrow form of layout 38, which has no instalments and writes its text
 * output to a file of its own. QuadroLayout38 takes the form of layout 22, extends its set-up
 * bytes, replaces the lines through DefineFormulario and then sets what goes to the file and where
 * the items and the continuation stand. Rodape and the continuation footer share LinhaFolha,
 * Canhoto and Espaco, so the page line, the stub and the indent agree on every page.
 */
#include "printing/invoice_layouts/Layout38.h"

#include "printing/invoice_layouts/FormularioNota.h"
#include "printing/invoice_layouts/Layout22.h"
#include "printing/invoice_layouts/SegmentosNota.h"

namespace {
namespace layout38 {

using namespace segmentos_nota;

// The blank of the line's own after the margin.
QList<TSegmento> Espaco()
{
    // Returned as a list, not as one segment, so that + can put it in front of a line's cells. The
    // item line and the lines that open with Brancos do without it: after the 1-column margin the
    // items start in column 2, the indented lines in column 3.
    return {Txt(QStringLiteral(" "))};
}

QList<TLinhaLayout> Cabecalho()
{
    // Counting the line's own blank, 14 and 16 both come to 97 columns (1+56+30+10 and
    // 1+46+17+23+10), which puts the two dates one under the other.
    return {
        Linha(1, {Brancos(90), Nf("nfnum", 6, 'd', QStringLiteral("000000"))}),
        Linha(4, {Brancos(60), Condicionado(Txt(QStringLiteral("X"), 13, 'd'), "entrada"),
                  Condicionado(Txt(QStringLiteral("X"), 13), "saida")}),
        Linha(11, Espaco() + QList<TSegmento>{Nf("opnfdes", 28, 'e'), V("cfop", 4, 'c')}),
        Linha(14, Espaco() +
                      QList<TSegmento>{
                          S({C("cli", "pardes"), T(" - "), C("cli", "cliparcod")}, 56, 'e'),
                          V("cnpjcpfcliente", 30, 'c'), Nf("nfdemi", 10, 'd', Data)}),
        Linha(16,
              Espaco() + QList<TSegmento>{Cli("cliruaent", 46), Cli("clibaient", 17, 'c'),
                                          Cli("clicepent", 23, 'c'), Nf("nfdsai", 10, 'd', Data)}),
        Linha(18, Espaco() + QList<TSegmento>{Cli("mundes", 29), Cli("clifoneent", 25, 'c'),
                                              Cli("munufsigla", 3, 'c'), Cli("parierg", 20, 'c')}),
    };
}

TLinhaLayout Canhoto()
{
    // The 29 blanks already place the stub, so the usual extra blank is left out; adding it would
    // shift the number as well.
    return Linha(82,
                 {Brancos(29), S({C("cli", "parfan"), T(" - "), C("cli", "cliparcod")}, 57, 'e'),
                  Nf("nfnum", 6, 'e', QStringLiteral("000000"))});
}

TLinhaLayout LinhaFolha()
{
    // Called by both footers, so the page line keeps to 65 and to 70 columns whether or not the
    // invoice goes on.
    return Linha(65, Espaco() + QList<TSegmento>{S(Folha("FOLHA "), 70, 'e')});
}

QList<TLinhaLayout> Rodape()
{
    const auto car = [](const char *campo) { return C("car", campo); };
    return QList<TLinhaLayout>{
               LinhaImpostos(54, {18, 18, 20, 18, 23}, Espaco()),
               Linha(56, Espaco() + QList<TSegmento>{Nf("nfvf", 13, 'd', Valores),
                                                     Nf("nfvs", 14, 'd', Valores),
                                                     Nf("nfvodesp", 14, 'd', Valores),
                                                     Nf("nfvipi", 15, 'd', Valores),
                                                     Txt(QStringLiteral("0,00"), 16, 'd', true),
                                                     Nf("nfvc", 25, 'd', Valores)}),
               Linha(59, Espaco() + QList<TSegmento>{S({car("pardes")}, 54, 'e'),
                                                     V("frete", 2, 'd'), Brancos(11), Brancos(9),
                                                     V("cnpjcpftransportadora", 18, 'e')}),
               Linha(61, Espaco() +
                             QList<TSegmento>{S({car("parrua"), T(", "), car("parbai")}, 55, 'e'),
                                              S({car("mundes")}, 15, 'c'),
                                              S({car("munufsigla")}, 5, 'c'),
                                              S({car("parierg")}, 18, 'c')}),
               Linha(63, Espaco() + QList<TSegmento>{V("qtdetotal", 15, 'e', Valores),
                                                     Txt(QStringLiteral("Diversas"), 20, 'c', true),
                                                     Txt(QStringLiteral("Diversas"), 17, 'c', true),
                                                     Brancos(15), Nf("nfpesob", 15, 'c', Valores),
                                                     Nf("nfpesol", 15, 'c', Valores)}),
               LinhaFolha(),
           } +
           LinhasPedidoVendedor(0, "Carregamento: ", "Ped.Feldor: ", "Vendedor: ", {70, 70, 70, 70},
                                Espaco()) +
           QList<TLinhaLayout>{Canhoto()};
}

} // namespace layout38
} // namespace

TQuadroNota QuadroLayout38()
{
    using namespace segmentos_nota;
    using namespace layout38;
    // The call below reads layout 22's set-up bytes out of this form and passes them back with the
    // paper advance added. That works because arguments are evaluated before DefineFormulario
    // runs; fetching them after the call would find the new bytes. The advance belongs to the
    // set-up here, not to the page heads as in layouts 33 and 34.
    TQuadroNota quadro = QuadroLayout22();
    // layout 22's set-up and a paper advance of 14/180"
    DefineFormulario(
        quadro, 38, QStringLiteral("ImprimeNFLayout38"), QStringLiteral("layout38"),
        quadro.Descricao.Pagina.ControleInicial + QByteArrayLiteral("\x1b\x4a\x0e"), 1, Cabecalho(),
        {Linha(22, {Item("nfipprocod", 9), Item("prodes", 47), Item("nfigtcfopcod", 5, 'c'),
                    Item("nfigtcst", 5, 'c'), Item("nfipuveun", 3),
                    Item("nfiqtde", 6, 'd', QStringLiteral("#000")), Item("vun", 10, 'd', Valores),
                    Item("nfivt", 11, 'd', Valores),
                    Item("nfialiqicms", 4, 'd', QStringLiteral("#00"))})},
        Rodape(),
        RodapeContinuacaoFormulario({54, 56, 59, 61, 63}, 79, LinhaFolha(), 1, 70, Canhoto(),
                                    Espaco()));
    // a file of its own: the set-up bytes and the feed after an invoice on the printer only;
    // the page-break feeds in both
    quadro.Descricao.Pagina.Arquivo = QStringLiteral("Pedido.txt");
    quadro.ControleTambemNoArquivo = false;
    quadro.SaltoAposNotaArquivo = false;
    // With instalments off, nothing here needs to set their line, row count or cell.
    quadro.Parcelas = TParcelasNota::Nenhuma;
    // Takes one from the capacity given by elqinf: a value of 28 leaves 27.
    quadro.DescontoCapacidade = 1;
    // The items start on the line their table names, 22, and the observation's line has to follow
    // if that moves.
    quadro.LinhaItem = 22;
    quadro.LinhaObservacao = 22;
    // Three lines before the taxes at 54, which leaves 22 to 50 above the mark.
    quadro.LinhaContinuacao = 51;
    return quadro;
}

void ImprimeNFLayout38(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    TLayoutNota layout(QuadroLayout38());
    layout.Executa(sql, motivo, destino, avisar);
}
