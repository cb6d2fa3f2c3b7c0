/*
 * Describes and prints a 12-pitch invoice form. QuadroLayout30 gathers the header, the item line,
 * both footers, the queries and the instalment cell into one TQuadroNota, which the constructor
 * hands to the TLayoutNota base and Executa then works from. The lines name their data: fields of
 * the queries, or values held by Motor(). The overrides fill cfoplista and the values starting
 * with ra_: the recipient's in AoAbrirItens, the carrier's, trade name's and seller's in
 * ImprimeRodape. A value must be defined before the line showing it is written, so a new ra_ cell
 * also needs its DefineValor in the matching override.
 */
#include "printing/invoice_layouts/Layout30.h"

#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "printing/invoice_layouts/FormularioNota.h"
#include "printing/invoice_layouts/Layout19.h"
#include "printing/invoice_layouts/SegmentosNota.h"

namespace {
namespace layout30 {

using namespace segmentos_nota;

// ESC/P control codes: SO starts double width, which lasts until DC4 or the end of the line. A
// double-width character takes two normal columns, so widths given to such cells count for twice
// as much on paper.
const QByteArray SO = QByteArrayLiteral("\x0e");
const QByteArray DC4 = QByteArrayLiteral("\x14");

// A text without accents (percent signs and full stops kept).
QString SemAcentos(const QString &texto)
{
    return RemoveAcentos(texto, false, false);
}

QList<TLinhaLayout> Cabecalho()
{
    return {
        Linha(2, {ComControle(Nf("nfnum", 50, 'd', QStringLiteral("000000")), SO, SO,
                              TModoSaida::Ambos)}),
        Linha(4, {ComControle(Txt(QString(), 32), SO, QByteArray(), TModoSaida::Ambos),
                  Condicionado(ComControle(Txt(QStringLiteral("X"), 6), QByteArray(), DC4,
                                           TModoSaida::Ambos),
                               "saida"),
                  Condicionado(ComControle(Txt(QStringLiteral("X"), 6, 'd'), QByteArray(), DC4,
                                           TModoSaida::Ambos),
                               "entrada")}),
        Linha(10, {Nf("opnfdes", 35, 'e'), V("cfop", 7, 'c'), V("iest", 20, 'c')}),
        Linha(13, {V("ra_cliente", 62, 'e'), V("cnpjcpfcliente", 23, 'c'),
                   Nf("nfdemi", 14, 'd', Data)}),
        Linha(15, {V("ra_rua", 56, 'e'), V("ra_bairro", 20, 'c'), Cli("clicepent", 9, 'd'),
                   Brancos(14)}),
        Linha(17, {V("ra_cidade", 35, 'e'), Cli("clifoneent", 22, 'c'), Cli("munufsigla", 5, 'c'),
                   Cli("parierg", 23, 'c'), Brancos(14)}),
    };
}

// Used by the last page's footer and by the continued one, so the stub looks the same on both. The
// number's 8 double-width cells fill 16 columns after the 84 before them, which brings the line to
// column 100.
TLinhaLayout LinhaNumero()
{
    return Linha(
        81,
        {Brancos(14), S({C("cli", "pardes"), T(" - "), C("cli", "cliparcod")}, 70, 'e'),
         ComControle(Nf("nfnum", 8, 'd', QStringLiteral("000000")), SO, DC4, TModoSaida::Ambos)});
}

QList<TLinhaLayout> Rodape()
{
    const auto car = [](const char *campo) { return C("car", campo); };
    // Builds the page text with two-digit numbers; page 2 of 3 gives "FOLHA 02 / 03" with the bar
    // " / " and "FOLHA 02/03" with "/".
    const auto pagina = [](const char *barra) {
        return QList<TParteSegmento>{
            T("FOLHA "), P::DeValor(QStringLiteral("pagina"), QStringLiteral("00")), T(barra),
            P::DeValor(QStringLiteral("paginas"), QStringLiteral("00"))};
    };
    return {
        LinhaImpostos(56, {19, 20, 20, 18, 21}),
        LinhaDespesas(58, {19, 20, 20, 18, 21}),
        Linha(61, {V("ra_transportadora", 51, 'e'), V("frete", 10, 'd'), Brancos(13), Brancos(4),
                   V("cnpjcpftransportadora", 21, 'c')}),
        Linha(63, {V("ra_endtransportadora", 51, 'e'), V("ra_cidadetransportadora", 23, 'c'),
                   S({car("munufsigla")}, 4, 'c'), S({car("parierg")}, 21, 'c')}),
        Linha(65, {V("qtdetotal", 16, 'e', QStringLiteral("#,##0")),
                   Txt(QStringLiteral("Diversas"), 18, 'c', true),
                   Txt(QStringLiteral("Diversas"), 12, 'c', true), Brancos(19),
                   Nf("nfpesob", 17, 'c'), Nf("nfpesol", 17, 'c')}),
        Linha(68,
              {Txt(QStringLiteral(" "), 1), Condicionado(S(pagina(" / "), 18, 'e'), "carregamento"),
               Condicionado(S(pagina("/"), 18, 'e'), "semcarregamento"),
               Condicionado(
                   S({T("No Carga: "), C("nf", "nfpvcarcod", QStringLiteral("#0000"))}, 25, 'e'),
                   "carregamento"),
               Condicionado(Txt(QStringLiteral("No Carga: "), 25, 'e', true), "semcarregamento")}),
        Linha(0, {S({T(" Pedido: "), C("nfi", "nfippcod", QStringLiteral("#0000"))}, 18, 'e'),
                  V("cfoplista", 25, 'e')}),
        Linha(0, {Seg({T(" Data Ped: "), C("pv", "pvdlanc", Data)})}),
        Linha(0, {V("ra_fantasia", 39, 'e')}),
        Linha(0, {V("ra_vendedor", 39, 'e')}),
        Linha(0, {Seg({T(" Cel.: "), C("pv", "parcel")})}),
        Linha(0, {Seg({T(" Ped.Cli: "), C("pv", "pvpedcli")})}),
        Linha(0,
              {Seg({T(" Dev.NF:"), C("nf", "nfdevnum", QStringLiteral("#000000")), T("-"),
                    C("nf", "nfdevserie")})},
              QStringLiteral("devolucao")),
        LinhaNumero(),
    };
}

} // namespace layout30
} // namespace

// The 18 passed to QuadroFormulario is the left margin, so the widths here count from the column
// after it. The item cells add up to 100 columns. The target of the item line and LinhaItem are
// both 26 and have to change together; the continued footer repeats the targets 56 to 65 of Rodape
// for the same reason.
TQuadroNota QuadroLayout30()
{
    using namespace segmentos_nota;
    using namespace layout30;
    // draft, 12 cpi, condensed off, 1/8" lines, no skip over perforation; no page length
    TQuadroNota quadro = QuadroFormulario(
        30, QStringLiteral("ImprimeNFLayout30"), QStringLiteral("layout30"),
        QByteArrayLiteral("\x1b\x78\x00\x1b\x4d\x1b\x12\x1b\x30\x1b\x4f"), 18, Cabecalho(),
        {Linha(26, {Item("nfipprocod", 9, 'd', QStringLiteral("#00000000")),
                    Txt(QStringLiteral(" "), 1), Item("prodes", 53), Item("nfigtcst", 3, 'd'),
                    Item("nfipuveun", 4, 'd'), Item("nfiqtde", 8, 'd', QStringLiteral("#000")),
                    Item("vun", 9, 'd', Valores), Item("nfivt", 9, 'd', Valores),
                    Item("nfialiqicms", 4, 'd', QStringLiteral("#00"))})},
        Rodape(),
        RodapeContinuacaoFormulario({56, 58, 61, 63, 65}, 99,
                                    Linha(68, {S(Folha("FOLHA "), 25, 'e')}), 7, 39,
                                    LinhaNumero()));
    quadro.Descricao.Pagina.Arquivo = QStringLiteral("Notas.txt");
    // 12/180" paper feed at the top of every page and the form feeds, in the file too
    PaginasTambemNoArquivo(quadro, QByteArrayLiteral("\x1b\x4a\x0c"));
    quadro.MensagemAntesVisualizador = true;
    quadro.LinhaAposRodape = false;
    // One line fewer than the configured capacity is used for the items of a page.
    quadro.DescontoCapacidade = 1;
    // The item cells, the order number in the footer and the CFOP list all read columns of this
    // query by name, so another query put here must return them too, nfigtcfopcod and nfippcod
    // included.
    quadro.SqlItens = SqlItensLayout19();
    quadro.SqlParcelas = SqlParcelasLayout19();
    quadro.LinhaItem = 26;
    quadro.LinhaObservacao = 26;
    // Leaves the continuation notice three lines above the footer, whose first line is 56.
    quadro.LinhaContinuacao = 53;
    quadro.Continuacao = {LinhaContinua(84, 6)};
    quadro.ContinuacaoObservacao = {LinhaContinua(73, 6)};
    quadro.FontesObservacao = {TFonteObservacaoNota::ObservacaoNota, TFonteObservacaoNota::Espaco,
                               TFonteObservacaoNota::MensagemEmpresa};
    // The observation does not pass through SemAcentos as the names and addresses do, so its
    // accents are removed by this flag.
    quadro.RemoverAcentosObservacao = true;
    quadro.LarguraObservacao = 99;
    quadro.Parcelas = TParcelasNota::Cprpg;
    quadro.LinhaParcelas = 20;
    quadro.ParcelasPorLinha = 2;
    // Two rows of two cells cap the form at four instalments. Each cell is 15 + 17 + 17 + 1 = 50
    // columns wide, so a full row takes 100, the width of the item line.
    quadro.LinhasParcelas = 2;
    quadro.CelulaParcela = {
        S({C("cprpg", "cprpgcod", QStringLiteral("#000"))}, 15, 'd'),
        S({C("cprpg", "cprpgdvenc", Data)}, 17, 'd'),
        S({C("cprpg", "cprpgv", QStringLiteral("#,##0.00 "))}, 17, 'd'),
        Txt(QStringLiteral(" "), 1),
    };
    return quadro;
}

TLayoutNota30::TLayoutNota30() : TLayoutNota(QuadroLayout30()) {}

// Needs the client and item queries open. The CFOP loop leaves the item query past its last row,
// so whoever reads items afterwards has to go back to the first one.
void TLayoutNota30::AoAbrirItens()
{
    using layout30::SemAcentos;
    const auto cli = [this](const char *campo) {
        return Cliente().FieldByName(QString::fromLatin1(campo)).AsString();
    };
    Motor().DefineValor(QStringLiteral("ra_cliente"),
                        SemAcentos(cli("pardes") + QStringLiteral(" - ") + cli("cliparcod")));
    Motor().DefineValor(QStringLiteral("ra_rua"), SemAcentos(cli("cliruaent")));
    Motor().DefineValor(QStringLiteral("ra_bairro"), SemAcentos(cli("clibaient")));
    Motor().DefineValor(QStringLiteral("ra_cidade"), SemAcentos(cli("mundes")));
    // the CFOPs of a mixed invoice, in the items' order
    QStringList cfops;
    // Keeps the first appearance of each code: items with 5102, 5405 and 5102 give "CFOP:
    // 5102/5405". An item whose code reads as empty text counts as a code of its own.
    for (Itens().First(); !Itens().Eof(); Itens().Next()) {
        const QString cfop = Itens().FieldByName(QStringLiteral("nfigtcfopcod")).AsString();
        if (!cfops.contains(cfop))
            cfops << cfop;
    }
    // With a single code, or no items, the value is defined as empty and the footer cell stays
    // blank. The cell has 25 columns; after "CFOP: " there is room for four codes of four
    // characters with their bars.
    Motor().DefineValor(QStringLiteral("cfoplista"),
                        cfops.size() > 1 ? QStringLiteral("CFOP: ") + cfops.join(QLatin1Char('/'))
                                         : QString());
}

// Defines the footer's values first and calls the base last, because the base writes the lines
// that show them. The carrier's fields are composed by the engine under the name "car", as the
// C("car", ...) cells of the footer are. The labels of the trade name and the seller are part of
// the value and use 11 of its 39 columns, leaving 28 for the name.
void TLayoutNota30::ImprimeRodape(int modo)
{
    using layout30::SemAcentos;
    const auto car = [this](const char *campo) {
        return Motor().ComporParte(
            TParteSegmento::DeCampo(QStringLiteral("car"), QString::fromLatin1(campo)));
    };
    Motor().DefineValor(QStringLiteral("ra_transportadora"), SemAcentos(car("pardes")));
    Motor().DefineValor(QStringLiteral("ra_endtransportadora"),
                        SemAcentos(car("parrua") + QStringLiteral(", ") + car("parbai")));
    Motor().DefineValor(QStringLiteral("ra_cidadetransportadora"), SemAcentos(car("mundes")));
    Motor().DefineValor(QStringLiteral("ra_fantasia"),
                        SemAcentos(QStringLiteral(" Fantasia: ") +
                                   Cliente().FieldByName(QStringLiteral("parfan")).AsString()));
    Motor().DefineValor(QStringLiteral("ra_vendedor"),
                        SemAcentos(QStringLiteral(" Vendedor: ") +
                                   Pedido().FieldByName(QStringLiteral("pardes")).AsString()));
    TLayoutNota::ImprimeRodape(modo);
}

void TLayoutNota30::ImprimeListasProprias()
{
    // Target 0 puts the blank on the next line, wherever the items ended.
    EscreveLinha(QStringLiteral(" "), 0);
}

void ImprimeNFLayout30(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    TLayoutNota30 layout;
    layout.Executa(sql, motivo, destino, avisar);
}
