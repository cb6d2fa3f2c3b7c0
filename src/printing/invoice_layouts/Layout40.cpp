/*
 * Describes and runs layout 40, a variant of layout 37 on a 90-line page without a margin.
 * QuadroLayout40 takes that form, replaces header, item line and footers, and then rewrites two
 * inherited or borrowed queries so that each state also comes back as two single letters.
 * EstadoEmCaixas prints those letters in separate boxes, so the footer and the queries have to
 * change together. The item and continuation lines, the observation and the instalment cell are
 * not set here and come from layout 37.
 */
#include "printing/invoice_layouts/Layout40.h"

#include "core/text/Texto.h"
#include "printing/invoice_layouts/FormularioNota.h"
#include "printing/invoice_layouts/Layout37.h"
#include "printing/invoice_layouts/LayoutsFormulario.h"
#include "printing/invoice_layouts/SegmentosNota.h"

namespace {
namespace layout40 {

using namespace segmentos_nota;

const QString Numero = QStringLiteral("#0000");

TSegmento Espaco(int n = 1)
{
    // Makes a text of n blanks, one if no number is given; these are the gaps between neighbouring
    // cells.
    return Txt(QString(n, QLatin1Char(' ')));
}

QList<TLinhaLayout> Cabecalho()
{
    const TSegmento x = Txt(QStringLiteral("X"), 3, 'd');
    return {
        Linha(7, {Brancos(93), Condicionado(x, "saida"), Condicionado(Brancos(3), "entrada"),
                  Nf("nfnum", 53, 'd', QStringLiteral("000000"))}),
        Linha(9, {Brancos(93), x}, QStringLiteral("entrada")),
        Linha(14, {Nf("opnfdes", 28, 'e'), Espaco(), V("cfop", 11, 'c')}),
        Linha(17, {Brancos(18), S({C("cli", "pardes"), T(" - "), C("cli", "cliparcod")}, 100, 'e'),
                   Espaco(2), Nf("nfdemi", 30, 'c', Data)}),
        Linha(19, {Brancos(9), Cli("cliruaent", 109)}),
        Linha(21, {Brancos(8), Cli("mundes", 26), Espaco(), Cli("clifoneent", 30, 'c'), Espaco(),
                   Cli("clibaient", 40, 'c'), Espaco(2), Cli("munufsigla", 11, 'c')}),
        Linha(22, {V("cnpjcpfcliente", 45, 'c'), Espaco(), Cli("parierg", 45, 'c'), Espaco(),
                   Cli("clicepent", 26, 'c')}),
    };
}

// The number in plain format at 85 and the stub at 89, on every page.
QList<TLinhaLayout> NumeroECanhoto()
{
    // QuadroLayout40 picks these by position, first for the number and last for the stub, so keep
    // the pair in this order. The stub at 89 is one line short of the page's 90.
    return {
        Linha(85, {Seg({C("nf", "nfnum")})}),
        Linha(89, {Brancos(35), S({P::DeValor(QStringLiteral("cnpjcpfcliente")), T(" - "),
                                   C("cli", "parfan"), T(" - "), C("cli", "cliparcod")},
                                  85, 'e')}),
    };
}

// A state one letter per box: its first and second characters (columns "uf1", "uf2") centred in
// 5 each.
QList<TSegmento> EstadoEmCaixas(const char *conjunto)
{
    // Works only for a set whose query returns uf1 and uf2. For SP the boxes show S and P, each in
    // the middle of its 5 columns.
    return {S({C(conjunto, "uf1")}, 5, 'c'), S({C(conjunto, "uf2")}, 5, 'c')};
}

QList<TLinhaLayout> Rodape()
{
    // On 72 and 74 the state boxes both start after column 104: 4+17+21 on the first equals the 42
    // of the municipality on the second, and the cells around them are the same. The client's
    // order line is held back on a return; LinhaDevolucao follows it with the same 89 columns.
    const auto car = [](const char *campo) { return C("car", campo); };
    return QList<TLinhaLayout>{
               LinhaImpostos(66, {23, 23, 38, 30, 34}),
               LinhaDespesas(68, {23, 23, 38, 30, 34}),
               Linha(72, QList<TSegmento>{S({car("pardes")}, 54, 'e'), Espaco(), V("frete", 4, 'd'),
                                          Brancos(17), S({C("vei", "veiplaca")}, 21, 'd'), Espaco(),
                                          Brancos(5), Espaco()} +
                             EstadoEmCaixas("vei") +
                             QList<TSegmento>{Espaco(), V("cnpjcpftransportadora", 36, 'c')}),
               Linha(74,
                     QList<TSegmento>{S({car("parrua"), T(" "), car("parbai")}, 54, 'e'), Espaco(),
                                      S({car("mundes")}, 42, 'c'), Espaco(), Brancos(5), Espaco()} +
                         EstadoEmCaixas("car") +
                         QList<TSegmento>{Espaco(), S({car("parierg")}, 36, 'c')}),
               Linha(76, {V("qtdetotal", 11, 'c', Valores), Espaco(),
                          Txt(QStringLiteral("Diversas"), 23, 'c', true), Espaco(),
                          Txt(QStringLiteral("Diversas"), 18, 'c', true), Espaco(), Brancos(20),
                          Espaco(), Nf("nfpesob", 39, 'c', Valores), Espaco(),
                          Nf("nfpesol", 36, 'c', Valores)}),
               Linha(79,
                     {S({T("FOLHA:"), P::DeValor(QStringLiteral("pagina"), QStringLiteral("00")),
                         T("/"), P::DeValor(QStringLiteral("paginas"), QStringLiteral("00")),
                         T(" Fant:"), C("cli", "parfan")},
                        89, 'e')}),
               Linha(0, {S({T("Car:"), C("nf", "nfpvcarcod", Numero), T(" RCA:"),
                            C("pv", "pvparcod", Numero), T(" MOT:"), C("nf", "nfmotcod", Numero),
                            T(" Ped.:"), C("nfi", "nfippcod")},
                           89, 'e')}),
               Linha(0,
                     {S({T("Ped.Cli.:"), C("pv", "pvpedcli"), T(" Contato: "),
                         C("cli", "clicontato")},
                        89, 'e')},
                     QStringLiteral("semdevolucao")),
               LinhaDevolucao(89),
           } +
           NumeroECanhoto();
}

} // namespace layout40
} // namespace

TQuadroNota QuadroLayout40()
{
    using namespace segmentos_nota;
    using namespace layout40;
    // Layout 37 has already set LinhaItem and LinhaObservacao to 31 and the continuation to 63,
    // and they are not set again below. The item table must therefore stay at 31, and the taxes at
    // 66 must stay below the mark.
    TQuadroNota quadro = QuadroLayout37();
    // draft, 12-pitch condensed, 1/8" lines, 90-line page
    DefineFormulario(
        quadro, 40, QStringLiteral("ImprimeNFLayout40"), QStringLiteral("layout40"),
        QByteArrayLiteral("\x1b\x78\x00\x1b\x21\x01\x1b\x0f\x1b\x30\x1b\x43\x5a"), 0, Cabecalho(),
        {Linha(31, {Item("nfipprocod", 7, 'e', Numero), Espaco(2),
                    Item("nfiqtde", 6, 'd', QStringLiteral("#000")), Espaco(3),
                    Item("nfipuveun", 8, 'c'), Espaco(), Item("prodes", 63), Espaco(),
                    Item("nfigtcfopcod", 6, 'd'), Espaco(), Item("nfigtcst", 7, 'd'), Espaco(),
                    Item("vun", 14, 'd', Valores), Espaco(2), Item("nfivt", 17, 'd', Valores),
                    Espaco(2), Item("nfialiqicms", 5, 'd', QStringLiteral("#00"))})},
        Rodape(),
        RodapeContinuacaoFormulario({66, 68, 72, 74, 76}, 150,
                                    Linha(79, {S(Folha("FOLHA "), 89, 'e')}), 0, 0,
                                    NumeroECanhoto().constFirst()) +
            QList<TLinhaLayout>{NumeroECanhoto().constLast()});
    // the states' first two characters, for their boxes
    const QString caixas =
        QStringLiteral("munufsigla,substr(munufsigla,1,1) as uf1,substr(munufsigla,2,1) as uf2,");
    // This changes the text of the transport query inherited through layout 37 from 35 and 36.
    // QString::replace acts on every match and does nothing, without an error, if there is none,
    // so a new column order or spacing in that query must be followed here. The original column is
    // kept in front of the two new ones.
    quadro.SqlCarregamento.replace(QStringLiteral("munufsigla,"), caixas);
    // The same for the vehicle query. The blank after veiufplaca is part of the match and is put
    // back at the end, or the alias uf2 would run into the next word of the SQL.
    quadro.SqlVeiculo = SqlVeiculoNota().replace(
        QStringLiteral("veiufplaca "),
        QStringLiteral("veiufplaca,substr(veiufplaca,1,1) as uf1,substr(veiufplaca,2,1) as uf2 "));
    // one row of four after 4 blanks at 25
    quadro.LinhaParcelas = 25;
    // 4 blanks and layout 37's four entries of 30 columns end at column 124.
    quadro.RecuoParcelas = 4;
    return quadro;
}

void ImprimeNFLayout40(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    // The form is built anew for each run and belongs to this local object, so nothing carries
    // over to the next call.
    TLayoutNota layout(QuadroLayout40());
    layout.Executa(sql, motivo, destino, avisar);
}
