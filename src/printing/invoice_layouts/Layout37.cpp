/*
 * Describes and runs the 88-line form of layout 37, in which the page's references are packed into
 * one line and the invoice number stands at the foot. QuadroLayout37 takes the form of layouts 35
 * and 36, replaces its lines through DefineFormulario, and then changes the vehicle query, the
 * observation's sources and the instalments. Rodape joins its own lines with those of Referencias
 * and NumeroECanhoto, and the continuation footer uses NumeroECanhoto again. Layout 40 starts from
 * the result, so its untouched fields are decided here.
 */
#include "printing/invoice_layouts/Layout37.h"

#include "core/text/Texto.h"
#include "printing/invoice_layouts/FormularioNota.h"
#include "printing/invoice_layouts/Layout35e36.h"
#include "printing/invoice_layouts/LayoutsFormulario.h"
#include "printing/invoice_layouts/SegmentosNota.h"

namespace {
namespace layout37 {

using namespace segmentos_nota;

// One number format for the product, loading, seller and driver codes and for cprpgcprcod in the
// instalments, so a change here alters them all. It is set during static initialisation and may
// not be ready if a static object in another source file calls QuadroLayout37.
const QString Numero = QStringLiteral("#0000");

QList<TLinhaLayout> Cabecalho()
{
    return {
        Linha(5, {Brancos(77), Condicionado(Txt(QStringLiteral("X"), 17, 'd'), "entrada"),
                  Condicionado(Txt(QStringLiteral("X"), 17), "saida")}),
        Linha(7, {Brancos(99), Txt(QStringLiteral("D   F"), 5)}),
        Linha(12, {Nf("opnfdes", 44, 'e'), Txt(QStringLiteral(" ")), S({C("pv", "ppdes")}, 50, 'c'),
                   Txt(QStringLiteral(" ")), V("cfop", 14, 'c')}),
        Linha(16, {S({C("cli", "pardes"), T(" - "), C("cli", "cliparcod")}, 146, 'e')}),
        Linha(18, {S({C("cli", "cliruaent"), T(", "), C("cli", "clibaient")}, 146, 'e')}),
        Linha(21, {Cli("mundes", 35), Txt(QStringLiteral(" ")), Cli("clifoneent", 26, 'c'),
                   Txt(QStringLiteral(" ")), Cli("munufsigla", 9, 'c'), Txt(QStringLiteral(" ")),
                   Cli("clibaient", 21, 'c'), Txt(QStringLiteral("  ")), Cli("clicepent", 29, 'c'),
                   Txt(QStringLiteral("  ")), Nf("nfdemi", 21, 'd', Data)}),
        Linha(23,
              {Cli("parierg", 49, 'c'), Txt(QStringLiteral(" ")), V("cnpjcpfcliente", 50, 'c')}),
    };
}

// The number in plain format at 86 and the stub at 87, on every page.
QList<TLinhaLayout> NumeroECanhoto()
{
    // The order matters and there must be exactly two entries: QuadroLayout37 takes the first as
    // the number and the last as the stub for its continuation footer. A line added between them
    // would appear on the last page only.
    return {
        Linha(86, {Brancos(32), Seg({C("nf", "nfnum")})}),
        Linha(87, {Brancos(32), S({P::DeValor(QStringLiteral("cnpjcpfcliente")), T(" - "),
                                   C("cli", "parfan"), T(" - "), C("cli", "cliparcod")},
                                  86, 'e')}),
    };
}

// The last page's references: the page, trade name, loading, seller, driver and the last item's
// order, then the client's order and contact or, for a return, the returned invoice.
QList<TLinhaLayout> Referencias()
{
    // The part common to both variants below, so that they cannot drift apart. Page 2 of 3 reads
    // FOLHA:02/03. These texts bring their own leading blanks and colons, since the parts are
    // joined as they stand.
    const QList<TParteSegmento> referencias{
        T("FOLHA:"), P::DeValor(QStringLiteral("pagina"), QStringLiteral("00")),
        T("/"),      P::DeValor(QStringLiteral("paginas"), QStringLiteral("00")),
        T(" Fant:"), C("cli", "parfan"),
        T(" Car:"),  C("nf", "nfpvcarcod", Numero),
        T(" RCA:"),  C("pv", "pvparcod", Numero),
        T(" MOT:"),  C("nf", "nfmotcod", Numero),
        T(" Ped.:"), C("nfi", "nfippcod")};
    return {
        Linha(79,
              {S(referencias + QList<TParteSegmento>{T(" Ped.Cli.:"), C("pv", "pvpedcli"),
                                                     T(" Contato: "), C("cli", "clicontato")},
                 149, 'e')},
              QStringLiteral("semdevolucao")),
        Linha(79,
              {S(referencias + QList<TParteSegmento>{T(" Dev.NF:"),
                                                     C("nf", "nfdevnum", QStringLiteral("#000000")),
                                                     T("-"), C("nf", "nfdevserie")},
                 146, 'e')},
              QStringLiteral("devolucao")),
    };
}

QList<TLinhaLayout> Rodape()
{
    // The lines at 72 and 74 share their right-hand boxes. After the first 52 columns and a blank,
    // 15+18+22 on one equals the 55 of the municipality on the other, so both state cells start
    // after column 109 and both last cells after column 121. Change the widths on the two lines
    // together.
    const auto car = [](const char *campo) { return C("car", campo); };
    const auto espaco = [] { return Txt(QStringLiteral(" ")); };
    // the blank between two values goes before the next one, right-aligned as they are
    return QList<TLinhaLayout>{
               LinhaImpostos(66, {28, 21, 39, 29, 31}),
               LinhaDespesas(68, {28, 21, 39, 29, 31}),
               Linha(72, {S({car("pardes")}, 52, 'e'), espaco(), V("frete", 15, 'd'), Brancos(18),
                          S({C("vei", "veiplaca")}, 22, 'd'), espaco(),
                          S({C("vei", "veiufplaca")}, 11, 'd'), espaco(),
                          V("cnpjcpftransportadora", 28, 'c')}),
               Linha(74, {S({car("parrua"), T(" "), car("parbai")}, 52, 'e'), espaco(),
                          S({car("mundes")}, 55, 'c'), espaco(), S({car("munufsigla")}, 11, 'c'),
                          espaco(), S({car("parierg")}, 28, 'c')}),
               Linha(76, {V("qtdetotal", 15, 'c', Valores), espaco(),
                          Txt(QStringLiteral("Diversas"), 17, 'c', true), espaco(),
                          Txt(QStringLiteral("Diversas"), 17, 'c', true), espaco(), Brancos(37),
                          espaco(), Nf("nfpesob", 29, 'c', Valores), espaco(),
                          Nf("nfpesol", 28, 'c', Valores)}),
           } +
           Referencias() + NumeroECanhoto();
}

} // namespace layout37
} // namespace

TQuadroNota QuadroLayout37()
{
    using namespace segmentos_nota;
    using namespace layout37;
    const auto espaco = [] { return Txt(QStringLiteral(" ")); };
    // The splitting of NumeroECanhoto in the call below is needed because the footer builder takes
    // a single closing line: the number goes in as that line and the stub is appended. The
    // references from constFirst and constLast hold until the call ends, as the temporary lists
    // live that long.
    TQuadroNota quadro = QuadroLayout35e36();
    // draft, 12-pitch condensed, 1/8" lines, 88-line page
    DefineFormulario(
        quadro, 37, QStringLiteral("ImprimeNFLayout37"), QStringLiteral("layout37"),
        QByteArrayLiteral("\x1b\x78\x00\x1b\x21\x01\x1b\x0f\x1b\x30\x1b\x43\x58"), 6, Cabecalho(),
        {Linha(31, {Item("nfipprocod", 7, 'e', Numero), Txt(QStringLiteral("  ")),
                    Item("prodes", 74), espaco(), Item("nfigtcfopcod", 6, 'd'), espaco(),
                    Item("nfigtcst", 5, 'd'), espaco(), Item("nfipuveun", 6, 'c'), espaco(),
                    Item("nfiqtde", 6, 'd', QStringLiteral("#000")), Txt(QStringLiteral("  ")),
                    Item("vun", 9, 'd', Valores), Txt(QStringLiteral("  ")),
                    Item("nfivt", 13, 'd', Valores), Txt(QStringLiteral("  ")),
                    Item("nfialiqicms", 5, 'd', QStringLiteral("#00"))})},
        Rodape(),
        RodapeContinuacaoFormulario({66, 68, 72, 74, 76}, 146,
                                    Linha(79, {S(Folha("FOLHA "), 55, 'e')}), 0, 0,
                                    NumeroECanhoto().constFirst()) +
            QList<TLinhaLayout>{NumeroECanhoto().constLast()});
    // no page-start bytes; the invoice's vehicle
    quadro.InicioPaginaImpressora.clear();
    // Both sequences have to be cleared, since layout 34's feed arrives here through the form of
    // 35 and 36.
    quadro.InicioPaginaArquivo.clear();
    // Fills the vei set, from which the transport line at 72 takes the plate and its state.
    quadro.SqlVeiculo = SqlVeiculoNota();
    // Takes back what layout 34 turned on, the formatting of the carrier's CNPJ even when there is
    // no carrier.
    quadro.CnpjTransportadoraSempreFormatado = false;
    quadro.LinhaItem = 31;
    quadro.LinhaObservacao = 31;
    quadro.LinhaContinuacao = 63;
    // 136 asterisks and the 9 characters of the blank and the word make 145 columns, one less than
    // the observation's 146.
    quadro.Continuacao = {RepeteCaractere(QLatin1Char('*'), 136) + QStringLiteral(" Continua")};
    // a blank, the messages, the company's message and the invoice's note for every operation
    quadro.FontesObservacao = {
        TFonteObservacaoNota::Espaco, TFonteObservacaoNota::MensagensFiscaisDFAR,
        TFonteObservacaoNota::MensagemEmpresa, TFonteObservacaoNota::ObservacaoNota};
    quadro.LarguraObservacao = 146;
    // four compact entries right-aligned in 30, one row at 26
    quadro.LinhaParcelas = 26;
    // Four entries of 30 columns fill 120, and with a single row allowed, four instalments are the
    // limit.
    quadro.ParcelasPorLinha = 4;
    quadro.LinhasParcelas = 1;
    quadro.LinhaSemParcelas = false;
    // One joined text and not a cell per value, so a short code or value leaves no gap inside the
    // entry; the spare columns gather on its left.
    quadro.CelulaParcela = {
        S({T(" |"), C("cprpg", "cprpgcprcod", Numero), T("-"), C("cprpg", "cprpgcod"), T(" "),
           C("cprpg", "fpgto"), T(" "), C("cprpg", "cprpgdvenc", Data), T(" "),
           C("cprpg", "cprpgv", Valores)},
          30, 'd'),
    };
    return quadro;
}

void ImprimeNFLayout37(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    TLayoutNota layout(QuadroLayout37());
    layout.Executa(sql, motivo, destino, avisar);
}
