/*
 * Prints invoices on fixed-row forms by describing each page as data: lists of lines for the
 * header, items, footer and continuation footer, gathered in a TQuadroNota with its SQL and row
 * limits. Each entry function builds a layout object around such a frame and hands the selection
 * to Executa, which the layout classes adjust through hooks. AoLerSelecao loads data for the whole
 * selection in one query per subject and registers datasets, values and conditions under the names
 * the lines use. AoAbrirItens then narrows that data to the current invoice and computes what its
 * header, footer or observation needs. A name used in a line and its registration in a hook must
 * therefore change together.
 */
#include "printing/invoice_layouts/LayoutsFormulario.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "printing/invoice_layouts/FormularioNota.h"
#include "printing/invoice_layouts/SegmentosNota.h"

using rascunho::Linha;

namespace {
namespace layout13 {

using namespace segmentos_nota;

// The batches of every item of the selection, by invoice and item line.
const char *const SqlLotes =
    "select nf.nfcod as chavenota,nfilotenfiseq,nfiltclassificacao from nf join nfilote on "
    "nfilotenfcod = nf.nfcod where nf.nfcod in (select unnest(cast(:0 as integer[]))) order by "
    "1,2,nfilotelotecod";

// Every line of the form starts at column 9 (6 blanks after the margin).
TSegmento Recuo()
{
    // With the margin of 2 given to QuadroFormulario, 2 + 6 columns pass before the text, which is
    // how it comes to start at column 9. LinhasAposItem repeats the 6 by hand, because it builds
    // plain strings and not segments, so the two must change together.
    return Brancos(6);
}

// The number line, the page number and the page count after `brancos` blanks.
TLinhaLayout LinhaNumero(int linha, int brancos)
{
    // The page parts come from Folha as a list, so they are joined to the number's own parts and
    // form one segment. Header row 2 and row 83 of both footers use this line, so a change of its
    // text shows in all three places. The six zeros pad the number: 123 prints as 000123.
    return Linha(linha,
                 {Brancos(brancos),
                  Seg(QList<TParteSegmento>{C("nf", "nfnum", QStringLiteral("000000")), T(" - ")} +
                      Folha(""))});
}

// The widths place the text in the form's boxes, so a column made wider must be paid for by its
// neighbours. The client rows 11, 13 and 15 each add up to 132 columns, as in 6 + 89 + 24 + 3 +
// 10, and their last field starts after 122 in all three. That keeps the issue date, the exit date
// and the hour in one column.
QList<TLinhaLayout> Cabecalho()
{
    return {
        LinhaNumero(2, 125),
        Linha(3, {Brancos(97), Condicionado(Txt(QStringLiteral("X"), 1), "saida"),
                  Condicionado(Txt(QStringLiteral("X"), 15, 'd'), "entrada")}),
        Linha(6, {Brancos(89), V("cnpjempresa", 31, 'c')}),
        Linha(8, {Recuo(), Nf("opnfdes", 45, 'e'), V("cfop", 12, 'c'), V("iest", 33, 'e'),
                  V("ieempresa", 10, 'c')}),
        Linha(11, {Recuo(), S({C("cli", "pardes"), T(" - "), C("cli", "cliparcod")}, 89, 'e'),
                   V("cnpjcpfcliente", 24, 'e'), Brancos(3), Nf("nfdemi", 10, 'e', Data)}),
        Linha(13, {Recuo(), Cli("cliruaent", 73), Cli("clibaient", 27), Cli("clicepent", 16),
                   Nf("nfdsai", 10, 'd', Data)}),
        Linha(15, {Recuo(), Cli("mundes", 68), Cli("clifoneent", 16), Cli("munufsigla", 2, 'c'),
                   Cli("parierg", 18, 'c'), Brancos(12), V("hora", 10, 'd')}),
    };
}

// Rows given as numbers are fixed; a row of 0 takes the next line. The seven lines after row 70
// thus end at row 77 at most, well before the number line at 83, and one more still fits. When the
// loading line's condition fails, the lines below it move up. Row 63 carries no condition because
// it also holds the freight, while the carrier's address on row 65 can drop out whole.
QList<TLinhaLayout> Rodape()
{
    const auto car = [](const char *campo) { return C("car", campo); };
    const auto pv = [](const char *campo) { return C("pv", campo); };
    return {
        LinhaImpostos(57, {22, 27, 26, 26, 26}, {Recuo()}),
        LinhaDespesas(59, {22, 27, 26, 26, 26}, {Recuo()}),
        Linha(63, {Recuo(), S({car("pardes")}, 74, 'e'), V("frete", 33, 'e'),
                   V("cnpjcpftransportadora", 18, 'e')}),
        Linha(65,
              {Recuo(), S({car("parrua"), T(", "), car("parbai")}, 66, 'e'),
               S({car("mundes")}, 34, 'e'), S({car("munufsigla")}, 10, 'e'),
               S({car("parierg")}, 14, 'e')},
              QStringLiteral("transportadora")),
        Linha(67, {Recuo(), V("qtdetotal", 17, 'e', Valores), Txt(QStringLiteral("Diversas"), 50),
                   Txt(QStringLiteral("Diversas"), 40), Nf("nfpesob", 17, 'e', Valores),
                   Nf("nfpesol", 7, 'e', Valores)}),
        Linha(70, {Recuo(), Seg(Folha(" FOLHA "))}),
        Linha(0,
              {Recuo(),
               Seg({T("Carregamento: "), C("nf", "nfpvcarcod", QStringLiteral("00000000")),
                    T(" - Pedido Interno: "), C("pv", "pvcod", QStringLiteral("00000000"))})},
              QStringLiteral("carregamento")),
        Linha(0, {Recuo(), S({T("Pagto: "), pv("ppdes")}, 51, 'e')}),
        Linha(0, {Recuo(), Seg({T("Pedido Cliente: "), pv("pvcodrem")})}),
        Linha(0, {Recuo(), Seg({T("Cliente: "), C("cli", "parfan")})}),
        Linha(0, {Recuo(), Seg({T("Vend.: "), pv("pardes"), T(" - Cel.: "), pv("parcel")})}),
        Linha(0, {Recuo(), Seg({T("Tipo de Cobr.: "), C("cprpg", "tctdoc")})}),
        Linha(0, {Recuo(), Txt(QStringLiteral("-- DEUS É PODER --"))}),
        LinhaNumero(83, 117),
    };
}

// The footer of a page whose invoice goes on to another page. Its row list is kept apart from the
// rows in Rodape and is not identical to them, and its page line stands at 71 instead of 70. The
// number line is the same call as in Rodape, row 83 after 117 blanks, so both kinds of page show
// it in one place.
QList<TLinhaLayout> RodapeContinuacao()
{
    return RodapeContinuacaoFormulario({57, 60, 62, 65, 67, 69}, 134,
                                       Linha(71, {Recuo(), Seg(Folha(" FOLHA "))}), 5, 51,
                                       LinhaNumero(83, 117), {Recuo()});
}

} // namespace layout13
} // namespace

// QuadroFormulario fills a frame with defaults and the assignments after it override them, so they
// must stay below that call. The setup string contains a zero byte; QByteArrayLiteral keeps it
// because it takes the literal's size, whereas building from a plain char pointer would stop
// there. The last setup byte, 0x58, is the 88 lines of the page, 11 inches at 1/8", and must stay
// above the footer's last row, 83.
TQuadroNota QuadroLayout13()
{
    using namespace segmentos_nota;
    using namespace layout13;
    // draft, 10 cpi, condensed, 1/8" lines, no skip over perforation, 88-line page
    TQuadroNota quadro = QuadroFormulario(
        13, QStringLiteral("ImprimeNFLayout13"), QStringLiteral("layout13"),
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x4f\x1b\x43\x58"), 2,
        Cabecalho(),
        {Linha(23, {Recuo(), Item("nfipprocod", 12), Item("prodes", 46),
                    Item("nfigtcfopcod", 5, 'c'), Item("nfigtcst", 8, 'c'),
                    Item("nfipuveun", 8, 'c'), Item("nfiqtde", 7, 'd', QStringLiteral("#000")),
                    Item("vun", 16, 'd', Valores), Item("nfivt", 18, 'd', Valores),
                    Item("nfialiqicms", 9, 'd', QStringLiteral("#00"))})},
        Rodape(), RodapeContinuacao());
    // 18/180" paper feed at the top of every form, in the file too
    quadro.InicioPaginaImpressora = QByteArrayLiteral("\x1b\x4a\x12");
    quadro.InicioPaginaArquivo = quadro.InicioPaginaImpressora;
    // The frame's own item query is the input here, so this works only after QuadroFormulario has
    // set it. Leaving items ungrouped also matters to LinhasAposItem, which finds the batches by
    // the item's own nfiseq and could not do so for a row standing for several items.
    quadro.SqlItens = SqlItensSemAgrupamento(quadro.SqlItens);
    quadro.SqlCarregamento = SqlTransportadoraDaNota();
    // The same row as the one written in the item line given to QuadroFormulario above; the number
    // is stated twice and has to be moved in both places.
    quadro.LinhaItem = 23;
    quadro.LinhaObservacao = 23;
    // The row just above the footer's first one, 57. Between the items' first row and this one lie
    // rows 23 to 55, which makes 33 rows.
    quadro.LinhaContinuacao = 56;
    quadro.Continuacao = {LinhaContinua(119, 6)};
    quadro.FontesObservacao = {TFonteObservacaoNota::Espaco, TFonteObservacaoNota::ObservacaoNota,
                               TFonteObservacaoNota::MensagemEmpresaSalvoAC};
    quadro.LarguraObservacao = 129;
    quadro.JuntarQuebrasObservacao = false;
    quadro.Parcelas = TParcelasNota::Cprpg;
    quadro.ParcelasFixas = true;
    // One instalment per line over three lines takes rows 18 to 20, which ends before the items at
    // row 23. A larger count has to stay within the two rows still free, 21 and 22.
    quadro.LinhaParcelas = 18;
    quadro.ParcelasPorLinha = 1;
    quadro.LinhasParcelas = 3;
    // the cell from column 9; the 60 columns from 69 stay blank
    quadro.CelulaParcela = {
        Recuo(),
        S({C("nf", "nfnum"), T("-"), C("cprpg", "cprpgcod")}, 16, 'e'),
        S({C("cprpg", "cprpgv", QStringLiteral("#,##0.00 "))}, 17, 'c'),
        S({C("cprpg", "cprpgdvenc", Data)}, 15, 'd'),
        Brancos(12),
        Brancos(60),
    };
    return quadro;
}

TLayoutNota13::TLayoutNota13() : TLayoutNota(QuadroLayout13()) {}

// Runs once the selection is known and prepares what does not depend on the current invoice: the
// batches of all selected items and the company's own registrations. LinhasAposItem later reads
// the batches from memory, which spares a query per printed item.
void TLayoutNota13::AoLerSelecao()
{
    // The loop below appends to the lists, so without this a second reading of a selection would
    // print its classifications twice.
    classificacoes_.clear();
    // The fields are read by position, so the column order in SqlLotes is part of this code:
    // invoice, item line, classification. The query's last sort column, the batch code, decides
    // the order inside each list. An item with two batches gets two entries under one key, even
    // when their classifications are equal.
    for (auto q = ConsultaSelecao(QString::fromLatin1(layout13::SqlLotes)); !q->Eof(); q->Next())
        classificacoes_[{q->Fields(0).AsInteger(), q->Fields(1).AsInteger()}]
            << q->Fields(2).AsString();
    // Two selected columns come back as an array in the order of the select, hence index 0 for the
    // CNPJ and 1 for the registration. The array test guards the indexing: without an array both
    // values are still defined, as empty strings, so the header has something to print under each
    // name.
    const Variant empresa = RetornaValorSQL(
        QStringLiteral("select parcnpjcpf,parierg from par where parcod=:0"), Sessao.CodigoEmpresa);
    Motor().DefineValor(QStringLiteral("cnpjempresa"),
                        empresa.IsArray() ? FormataCPFCNPJ(empresa[0].AsString()) : QString());
    Motor().DefineValor(QStringLiteral("ieempresa"),
                        empresa.IsArray() ? empresa[1].AsString() : QString());
}

// Supplies the extra lines under an item, one for each batch classification. A line takes 6 + 15 +
// 105 = 126 columns; the label with its colon and space is exactly 15 characters long, so the
// classification follows it directly.
QStringList TLayoutNota13::LinhasAposItem()
{
    QStringList linhas;
    // The pair must match the key built in AoLerSelecao, invoice first and item line second. It is
    // taken from the row on which the items dataset stands, so the caller must not have moved on
    // from the item just printed.
    const QPair<int, int> chave{Itens().FieldByName(QStringLiteral("chavenota")).AsInteger(),
                                Itens().FieldByName(QStringLiteral("nfiseq")).AsInteger()};
    // For an item without batches value() gives an empty list, so no line is added, and the lookup
    // does not insert an entry in the map as the subscript operator would.
    for (const QString &classificacao : classificacoes_.value(chave))
        linhas << QString(6, QLatin1Char(' ')) +
                      AlinhaTexto(QStringLiteral("Classificacao: "), 15, QLatin1Char('e'), true) +
                      AlinhaTexto(classificacao, 105, QLatin1Char('e'), true);
    return linhas;
}

void ImprimeNFLayout13(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    // A new object for each call, so the batches and company values of one run cannot reach the
    // next.
    TLayoutNota13 layout;
    layout.Executa(sql, motivo, destino, avisar);
}

// One row per invoice that has a vehicle: the inner join leaves out an invoice whose nfveicod is
// null or unmatched, and its plate columns then have no row to come from. The invoice key is named
// chavenota as in the other selection queries here.
QString SqlVeiculoNota()
{
    return QStringLiteral(
        "select nf.nfcod as chavenota,veiplaca,veiufplaca from nf join vei on veicod = nf.nfveicod "
        "where nf.nfcod in (select unnest(cast(:0 as integer[]))) order by 1");
}

namespace {
namespace layout15e43 {

using namespace segmentos_nota;

// The invoice's driver (nfmotcod) and vehicle (nfveicod), by invoice.
const char *const SqlMotorista =
    "select nf.nfcod as chavenota,pardes,parcnpjcpf,parrua,parbai,mundes,munufsigla,parierg from "
    "nf join mot on motparcod = nf.nfmotcod join par on motparcod = parcod join mun on parmuncod "
    "= muncod where nf.nfcod in (select unnest(cast(:0 as integer[]))) order by 1";

// Number and series, for example 000123-1. The header and both footers use it, with 120 blanks on
// row 3 and 123 on row 92.
TLinhaLayout LinhaNumero(int linha, int brancos)
{
    return Linha(linha, {Brancos(brancos), Seg({C("nf", "nfnum", QStringLiteral("000000")), T("-"),
                                                C("nf", "nfserie")})});
}

// The item heading on row 25 belongs to the item line of row 26. The two item columns before the
// CFOP take 9 + 57 = 66, so that column covers 67 to 72, and a heading that ends at 71 stands over
// a centred four-digit code. Changing those item widths means changing the 71 here too.
QList<TLinhaLayout> Cabecalho()
{
    return {
        LinhaNumero(3, 120),
        Linha(4, {Brancos(80), Condicionado(Txt(QStringLiteral("X"), 1), "saida"),
                  Condicionado(Txt(QStringLiteral("X"), 15, 'd'), "entrada")}),
        Linha(9, {Nf("opnfdes", 37, 'e'), V("cfop", 9, 'c'), V("iest", 47, 'e')}),
        Linha(12, {S({C("cli", "pardes"), T(" - "), C("cli", "cliparcod")}, 77, 'e'),
                   V("cnpjcpfcliente", 35, 'c'), Brancos(3), Nf("nfdemi", 15, 'c', Data)}),
        Linha(14, {Cli("cliruaent", 57), Cli("clibaient", 33, 'c'), Cli("clicepent", 22, 'c'),
                   Brancos(3), Nf("nfdsai", 15, 'c', Data)}),
        Linha(16, {Cli("mundes", 50), Cli("clifoneent", 22), Cli("munufsigla", 5, 'c'),
                   Cli("parierg", 26, 'c'), Brancos(3), V("hora", 20, 'd')}),
        Linha(25, {Txt(QStringLiteral("CFOP"), 71, 'd', true)}),
    };
}

// Opposite conditions come in pairs, with and without loading, with and without return, so that
// one line of each pair prints and the rows below do not shift: they run from 80 to 86, and the
// number follows at 92. The right-hand block starts at column 41, which is why lines without a
// label open with 41 blanks and labels are given a width of 41. Row 72 prints without a driver
// because the freight is on it.
QList<TLinhaLayout> Rodape()
{
    const auto mot = [](const char *campo) { return C("mot", campo); };
    const auto pv = [](const char *campo) { return C("pv", campo); };
    return {
        LinhaImpostos(65, {19, 20, 29, 24, 30}),
        LinhaDespesas(69, {19, 20, 29, 24, 30}),
        Linha(72,
              {S({mot("pardes")}, 76, 'e'), V("frete", 10, 'e'), S({C("vei", "veiplaca")}, 14, 'e'),
               S({C("vei", "veiufplaca")}, 5, 'e'), V("cnpjcpfmotorista", 29, 'c')}),
        Linha(74,
              {S({mot("parrua"), T(", "), mot("parbai")}, 62, 'e'), S({mot("mundes")}, 34, 'e'),
               S({mot("munufsigla")}, 7, 'c'), S({mot("parierg")}, 31, 'c')},
              QStringLiteral("motorista")),
        Linha(76, {Txt(QStringLiteral(" "), 11, 'c', true),
                   Txt(QStringLiteral("Diversas"), 26, 'c', true),
                   Txt(QStringLiteral("Diversas"), 17, 'c', true),
                   Txt(QStringLiteral(" "), 29, 'c', true), Nf("nfpesob", 28, 'c', Valores),
                   Nf("nfpesol", 19, 'c', Valores)}),
        Linha(79, {Seg(Folha("FOLHA "))}),
        Linha(0, {Brancos(41), S({pv("pvpedcli")}, 10, 'e', false)},
              QStringLiteral("semcarregamento")),
        Linha(0,
              {S({T("Carregamento: "), C("nf", "nfpvcarcod", QStringLiteral("00000000"))}, 41, 'e'),
               S({pv("pvpedcli")}, 10, 'e')},
              QStringLiteral("carregamento")),
        Linha(0, {Seg({T("Pedido Interno: "), C("pv", "pvcod", QStringLiteral("00000000"))})}),
        Linha(0, {S({T("Cliente: "), C("cli", "parfan")}, 41, 'e')}),
        Linha(0, {S({T("Tipo de Cobr.: "), C("cprpg", "tctdoc")}, 41, 'e'),
                  S({pv("pvcodrem")}, 10, 'e')}),
        Linha(0, {Txt(QString())}),
        Linha(0, {Brancos(41), Seg({pv("pardes")})}),
        Linha(0, {Brancos(41), Seg({pv("parcel")})}, QStringLiteral("semdevolucao")),
        Linha(0,
              {S({T("Dev. ref. NF: "), C("nf", "nfdevnum", QStringLiteral("#000000")), T("-"),
                  C("nf", "nfdevserie")},
                 41, 'e'),
               Seg({pv("parcel")})},
              QStringLiteral("devolucao")),
        LinhaNumero(92, 123),
    };
}

// The five rows listed are the fixed rows of Rodape from taxes to weights, written again by hand.
// When a field moves there, its row has to move here as well, or the two kinds of page will no
// longer match the same form.
QList<TLinhaLayout> RodapeContinuacao()
{
    return RodapeContinuacaoFormulario(
        {65, 69, 72, 74, 76}, 134, Linha(79, {Seg(Folha(" FOLHA "))}), 5, 58, LinhaNumero(92, 123));
}

} // namespace layout15e43
} // namespace

// The frame for a 96-line page, 0x60 in the setup string, which is 12 inches at 1/8"; the last
// footer row, 92, has to stay below that. The item line prints valorunitario and valortotal, which
// are values of the engine and not fields of the item query, so the layout class that uses this
// frame must supply them.
TQuadroNota QuadroLayout15e43()
{
    using namespace segmentos_nota;
    using namespace layout15e43;
    // draft, 10 cpi, condensed, 1/8" lines, 96-line page
    TQuadroNota quadro = QuadroFormulario(
        15, QStringLiteral("ImprimeNFLayout15e43"), QStringLiteral("layout15e43"),
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x43\x60"), 2, Cabecalho(),
        {Linha(26,
               {Item("proref", 9), S({C("nfi", "prodes"), T(" "), C("nfi", "gtlegenda")}, 57, 'e'),
                Item("nfigtcfopcod", 6, 'c'), Item("nfigtcst", 4, 'c'), Item("nfipuveun", 6, 'c'),
                Item("nfiqtde", 6, 'd', QStringLiteral("#000")),
                V("valorunitario", 16, 'd', Valores), V("valortotal", 23, 'd', Valores),
                Item("nfialiqicms", 5, 'd', QStringLiteral("#00"))})},
        Rodape(), RodapeContinuacao());
    // A second form of the item line, for a grouping. Its nine widths repeat those of the single
    // item, 132 columns in sum, so that both kinds of line stand under the same headings; change
    // them together. It is inserted here because QuadroFormulario receives just the single item's
    // line.
    quadro.Descricao.Tabelas.insert(
        QStringLiteral("agrupado"),
        {Linha(26,
               {V("agr_ref", 9, 'e'), V("agr_des", 57, 'e'), V("agr_cfop", 6, 'c'),
                V("agr_cst", 4, 'c'), V("agr_un", 6, 'c'),
                V("agr_qtde", 6, 'd', QStringLiteral("#000")), V("agr_vun", 16, 'd', Valores),
                V("agr_vtotal", 23, 'd', Valores), V("agr_icms", 5, 'd', QStringLiteral("#00"))})});
    quadro.LinhaItem = 26;
    quadro.LinhaObservacao = 26;
    quadro.LinhaContinuacao = 62;
    quadro.Continuacao = {LinhaContinua(105, 6)};
    quadro.FontesObservacao = {TFonteObservacaoNota::Espaco, TFonteObservacaoNota::ObservacaoNotaDF,
                               TFonteObservacaoNota::MensagensFiscais,
                               TFonteObservacaoNota::MensagemEmpresa};
    quadro.LarguraObservacao = 131;
    quadro.Parcelas = TParcelasNota::Cprpg;
    quadro.LinhaParcelas = 18;
    // Three cells of 18 + 12 + 12 = 42 columns fill 126 of the line, and three lines give room for
    // nine instalments on rows 18 to 20. The heading on row 25 leaves space below them.
    quadro.ParcelasPorLinha = 3;
    quadro.LinhasParcelas = 3;
    quadro.CelulaParcela = {
        S({C("nf", "nfnum"), T("-"), C("cprpg", "cprpgcod")}, 18, 'd'),
        S({C("cprpg", "cprpgv", QStringLiteral("#,##0.00 "))}, 12, 'd'),
        S({C("cprpg", "cprpgdvenc", Data)}, 12, 'd'),
    };
    return quadro;
}

TLayoutNota15e43::TLayoutNota15e43() : TLayoutNota16(QuadroLayout15e43()) {}

// Both queries are kept in members because the engine receives bare pointers from get() and reads
// through them long after this method has returned; local queries would be gone by then.
void TLayoutNota15e43::AoLerSelecao()
{
    motorista_ = ConsultaSelecao(QString::fromLatin1(layout15e43::SqlMotorista));
    veiculo_ = ConsultaSelecao(SqlVeiculoNota());
    Motor().DefineConjunto(QStringLiteral("mot"), motorista_.get());
    Motor().DefineConjunto(QStringLiteral("vei"), veiculo_.get());
    // Evaluated when a line asks for it and not here, so after AoAbrirItens has filtered the query
    // it answers for the current invoice. The driver's address line depends on it.
    Motor().DefineCondicao(QStringLiteral("motorista"), [this] { return !motorista_->IsEmpty(); });
}

// Runs for each invoice. The base class goes first so that its own preparation of the items is
// kept, then the driver and vehicle are narrowed to this invoice.
void TLayoutNota15e43::AoAbrirItens()
{
    TLayoutNota16::AoAbrirItens();
    const int nota = Selecao().FieldByName(QStringLiteral("nfcod")).AsInteger();
    // Must come before the driver's document is read below, or the value would be that of
    // whichever invoice the query last stood on.
    FiltraNota(*motorista_, nota);
    FiltraNota(*veiculo_, nota);
    // Set again for each invoice, also for one without a driver, so that the previous driver's
    // number does not remain in the footer.
    Motor().DefineValor(
        QStringLiteral("cnpjcpfmotorista"),
        CnpjCpfOuVazio(motorista_->FieldByName(QStringLiteral("parcnpjcpf")).AsString()));
}

void ImprimeNFLayout15e43(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                          bool avisar)
{
    TLayoutNota15e43 layout;
    layout.Executa(sql, motivo, destino, avisar);
}

namespace {
namespace layout26 {

using namespace segmentos_nota;

// The margin is 0 in this layout, so these widths are true columns. The client rows 12, 15 and 18
// each sum to 135, the same column at which the invoice number of row 1 ends. Rows 2 and 8 have a
// second role: AposLinhaCabecalho waits for exactly these numbers to change the line spacing.
QList<TLinhaLayout> Cabecalho()
{
    return {
        Linha(1, {Nf("nfnum", 135, 'd', QStringLiteral("000000"))}),
        Linha(2, {Txt(QString(), 87), Condicionado(Txt(QStringLiteral("X"), 17, 'd'), "entrada"),
                  Condicionado(Txt(QStringLiteral("X"), 17), "saida")}),
        Linha(8, {Nf("opnfdes", 39, 'e'), V("cfop", 7, 'c')}),
        Linha(12, {Cli("pardes", 70), Cli("cliparcod", 14, 'c'), V("cnpjcpfcliente", 33, 'c'),
                   Nf("nfdemi", 18, 'd', Data)}),
        Linha(15, {Cli("cliruaent", 68), Cli("clibaient", 29, 'c'), Cli("clicepent", 20, 'c'),
                   Nf("nfdsai", 18, 'd', Data)}),
        Linha(18, {Cli("mundes", 50), Cli("clifoneent", 28, 'c'), Cli("munufsigla", 6, 'c'),
                   Cli("parierg", 33, 'c'), Nf("nfhsai", 18, 'd', QStringLiteral("hh:mm:ss"))}),
    };
}

// The number line must remain the last element, because RodapeContinuacao picks it with
// constLast(). The return line is conditional and stands last among the lines of row 0, so its
// absence moves nothing else.
QList<TLinhaLayout> Rodape()
{
    const auto car = [](const char *campo) { return C("car", campo); };
    const auto pv = [](const char *campo) { return C("pv", campo); };
    return {
        LinhaImpostos(60, {19, 31, 29, 29, 26}),
        LinhaDespesas(63, {25, 25, 29, 29, 26}),
        Linha(67, {S({car("pardes")}, 66, 'e'), V("frete", 15, 'd'), Brancos(19), Brancos(6),
                   V("cnpjcpftransportadora", 29, 'c')}),
        Linha(69, {S({car("parrua"), T(" "), car("parbai")}, 66, 'e'), S({car("mundes")}, 34, 'c'),
                   S({car("munufsigla")}, 6, 'c'), S({car("parierg")}, 29, 'c')}),
        Linha(71, {V("qtdetotal", 21, 'c', Valores), Txt(QStringLiteral("Diversas"), 27, 'c', true),
                   Txt(QStringLiteral("Diversas"), 23, 'c', true), Brancos(22),
                   Nf("nfpesob", 22, 'c', Valores), Nf("nfpesol", 22, 'c', Valores)}),
        Linha(74, {Txt(QString(), 12), S(Folha("FOLHA "), 18, 'e'), Brancos(2),
                   S({T("Car.: "), C("nf", "nfpvcarcod", QStringLiteral("#0000"))}, 18, 'e'),
                   Brancos(2), S({T("Ped.Cli.: "), pv("pvpedcli")}, 18, 'e')}),
        Linha(0, {S({T("Pg: "), pv("ppdes")}, 35, 'e'), Brancos(2),
                  S({T("Cob: "), pv("tcdes")}, 35, 'e')}),
        Linha(0, {S({T("Fantasia: "), C("cli", "parfan")}, 35, 'e'), Brancos(1),
                  S({T("Vend: "), pv("parfan")}, 35, 'e')}),
        Linha(0,
              {S({T("Dev.NF: "), C("nf", "nfdevnum", QStringLiteral("#000000")), T("-"),
                  C("nf", "nfdevserie")},
                 72, 'e')},
              QStringLiteral("devolucao")),
        Linha(83, {Brancos(29), S({C("cli", "parfan"), T(" - "), C("cli", "cliparcod")}, 95, 'e'),
                   Nf("nfnum", 10, 'd', QStringLiteral("000000"))}),
    };
}

QList<TLinhaLayout> RodapeContinuacao()
{
    // Takes the last line of the normal footer, so row 83 is described once for both kinds of
    // page. The list made by Rodape() is a temporary, but it lives until this whole call has
    // ended, so the reference from constLast() is still valid while it is used.
    return RodapeContinuacaoFormulario({60, 63, 67, 69, 71}, 134,
                                       Linha(74, {Txt(QString(), 12), S(Folha("FOLHA "), 60, 'e')}),
                                       3, 72, Rodape().constLast());
}

} // namespace layout26
} // namespace

// The column nfivvtotal exists only because the item query is extended here. The item line prints
// it and AoAbrirItens sums it by the same name, so renaming it affects three places. With a sale
// value of 2.50 and a quantity of 4 it holds 10.00.
TQuadroNota QuadroLayout26()
{
    using namespace segmentos_nota;
    using namespace layout26;
    // draft, 10 cpi, condensed, 1/8" lines, paper-out detector, 88-line page
    TQuadroNota quadro = QuadroFormulario(
        26, QStringLiteral("ImprimeNFLayout26"), QStringLiteral("layout26"),
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x39\x1b\x43\x58"), 0,
        Cabecalho(),
        {Linha(22, {Item("proref", 14), Item("prodes", 65), Item("nfigtcst", 5),
                    Item("nfipuveun", 3), Item("nfiqtde", 7, 'd', QStringLiteral("#000")),
                    Item("nfivv", 19, 'd', Valores), Item("nfivvtotal", 19, 'd', Valores)})},
        Rodape(), RodapeContinuacao());
    // every item on its own line, with its sale value per unit and times the quantity
    quadro.SqlItens = SqlItensSemAgrupamento(quadro.SqlItens,
                                             QStringLiteral("nfivv,nfivv*nfiqtde as nfivvtotal"));
    quadro.LinhaItem = 22;
    quadro.LinhaObservacao = 22;
    // The footers begin at row 60, so a continued page keeps rows 55 to 59 between this line and
    // the first footer field.
    quadro.LinhaContinuacao = 54;
    quadro.Continuacao = {LinhaContinua(119, 6)};
    quadro.FontesObservacao = {
        TFonteObservacaoNota::ObservacaoNotaDFAR, TFonteObservacaoNota::Espaco,
        TFonteObservacaoNota::MensagensFiscaisDFAR, TFonteObservacaoNota::MensagemEmpresa,
        TFonteObservacaoNota::ObservacaoPedidos};
    quadro.LarguraObservacao = 136;
    return quadro;
}

TLayoutNota26::TLayoutNota26() : TLayoutNota(QuadroLayout26()) {}

// Called with the number of the header line just written. The commands go to the printer and to
// the file alike, so a file printed later keeps the same spacing. If either row were renumbered in
// Cabecalho, its command would not be sent and the rows below would drift from the form.
void TLayoutNota26::AposLinhaCabecalho(int linha)
{
    // line spacing 27/216" after line 2, 1/8" again after line 8: they lead the next line
    if (linha == 2)
        Saida().ImprimirControle(QByteArrayLiteral("\x1b\x33\x1b"), TModoSaida::Ambos);
    else if (linha == 8)
        Saida().ImprimirControle(QByteArrayLiteral("\x1b\x30"), TModoSaida::Ambos);
}

// Computed when the invoice's items are opened and kept for LinhasAntesObservacao, which has no
// access to the sum otherwise. It is overwritten for each invoice, so no amount carries over.
void TLayoutNota26::AoAbrirItens()
{
    desconto_ = SomaVendaSobreTotal(Itens(), QStringLiteral("nfivvtotal"));
}

// The number of lines depends on the amount: zero or less gives a single line with a space, while
// 12.50 gives three, so a discount takes two more rows from the page.
QStringList TLayoutNota26::LinhasAntesObservacao()
{
    if (desconto_ <= 0)
        return {QStringLiteral(" ")};
    return {QString(), LinhaDesconto(113, desconto_), QStringLiteral(" ")};
}

void ImprimeNFLayout26(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    TLayoutNota26 layout;
    layout.Executa(sql, motivo, destino, avisar);
}

namespace {
namespace layout25 {

using namespace segmentos_nota;

// The recipient with its own address and, for a client, its delivery address, hours and
// Saturdays ("SIM"/"NAO"); a party that is no client delivers at its own address.
const char *const SqlCliente =
    "Select nf.nfcod as chavenota,coalesce(c.cliparcod,parcod) as cliparcod,pardes,parcnpjcpf,"
    "parierg,par_inscr_produtor,parfan,parrua,parbai,parcep,mun.mundes,mun.munufsigla,parfone,"
    "coalesce(c.cliruaent,parrua) as cliruaent,coalesce(c.clibaient,parbai) as clibaient,"
    "coalesce(c.clicepent,parcep) as clicepent,coalesce(c.mundesent,mun.mundes) as mundesent,"
    "coalesce(c.clifoneent,parfone) as clifoneent,coalesce(c.munufsiglaent,mun.munufsigla) as "
    "munufsiglaent,c.clihoraent,coalesce(c.sabado,'NAO') as sabado from nf join par on parcod = "
    "nf.nfparcod left join mun on parmuncod = mun.muncod left join (select cliparcod,cliruaent,"
    "clibaient,clicepent,m.mundes as mundesent,clifoneent,m.munufsigla as munufsiglaent,"
    "clihoraent,case when clientsab='S' then 'SIM' else 'NAO' end as sabado from cli left join "
    "mun m on climuncodent = m.muncod) c on c.cliparcod = parcod where nf.nfcod in (select "
    "unnest(cast(:0 as integer[]))) order by 1";

// The payment form of the invoice's first receivable document (by due date) that is not
// cancelled or renegotiated; a cheque shows "CH/DH".
const char *const SqlDocumentos =
    "select distinct on (nf.nfcod) nf.nfcod as chavenota,cast(case when tctdoc='CH' then 'CH/DH' "
    "else tctdoc end as varchar(5)) as fpgto from nf join cpr on cprtipo='CRC' and cprdocnum = "
    "nf.nfnum and cprdocserie = nf.nfserie and cprparcod = nf.nfparcod and cprempparcod = "
    "nf.nfempparcod join cde on cdecprpgcprempparcod = cprempparcod and cdecprpgcprcod = cprcod "
    "join doc on cdedoccod = doccod and docsta not in ('EX','RN') join tc on tccod = doctccod "
    "where nf.nfcod in (select unnest(cast(:0 as integer[]))) order by nf.nfcod,docdvenc,doccod";

// The first three rows are fixed and the recipient's come from the shared helper, which returns
// both address variants. The widths 89 + 32 + 10 on row 14 add up to 131, so the issue date ends
// in the same column as the invoice number on row 4.
QList<TLinhaLayout> Cabecalho()
{
    return QList<TLinhaLayout>{
               Linha(4, {Nf("nfnum", 131, 'd', QStringLiteral("000000"))}),
               Linha(5,
                     {Txt(QString(), 86), Condicionado(Txt(QStringLiteral("X"), 7, 'd'), "entrada"),
                      Condicionado(Txt(QStringLiteral("X"), 7), "saida")}),
               Linha(11, {Nf("opnfdes", 48, 'e'), V("cfop", 4, 'c')}),
           } +
           LinhasDestinatarioPorTipo(14, {89, 32, 10}, 16, {70, 34, 11}, 18, {64, 20, 3, 17});
}

// The eight lines after row 53 reach row 61 at most, before the number at 65 on a page of 68. The
// payment form comes from the "doc" dataset, which AoLerSelecao registers and AoAbrirItens
// filters. The order number is read from the items dataset, so it belongs to the item on which
// that dataset stands when the footer prints. The last line is reused by RodapeContinuacao and has
// to stay last.
QList<TLinhaLayout> Rodape()
{
    const auto car = [](const char *campo) { return C("car", campo); };
    const auto pv = [](const char *campo) { return C("pv", campo); };
    return {
        LinhaImpostos(42, {16, 23, 29, 33, 20}),
        LinhaDespesas(44, {16, 23, 29, 33, 20}),
        Linha(47, {S({car("pardes")}, 45, 'e'), V("frete", 34, 'd'), Brancos(3), Brancos(15),
                   V("cnpjcpftransportadora", 32, 'c')}),
        Linha(49,
              {S({car("parrua"), T(", "), car("parbai")}, 45, 'e'), S({car("mundes")}, 57, 'c'),
               S({car("munufsigla")}, 5, 'c'), S({car("parierg")}, 16, 'c')},
              QStringLiteral("transportadora")),
        Linha(53, {S(Folha("FOLHA "), 15, 'e'),
                   S({T("No Carga: "), C("nf", "nfpvcarcod", QStringLiteral("#0000"))}, 30, 'e'),
                   Txt(QStringLiteral(" Legenda Cl.Fisc"))}),
        Linha(0, {S({T("Cond.Pag.: "), pv("ppdes")}, 70, 'e', false)}),
        Linha(0, {S({T("T.Cob.: "), C("doc", "fpgto")}, 70, 'e', false)}),
        Linha(0, {S({T("Vendedor: "), C("pv", "pvparcod", QStringLiteral("#0000"))}, 15, 'e'),
                  S({T(" "), pv("pardes")}, 39, 'e')}),
        Linha(0, {S({T("FANTASIA: "), C("cli", "parfan")}, 54, 'e')}),
        Linha(0, {S({T("Horario de Entrega: "), C("cli", "clihoraent")}, 54, 'e')}),
        Linha(0, {S({T("Recebe Sabado - "), C("cli", "sabado")}, 54, 'e')}),
        Linha(0, {S({T("Pedido: "), C("nfi", "nfippcod", QStringLiteral("#0000"))}, 20, 'e'),
                  S({T("Pedido do Cliente: "), pv("pvpedcli")}, 34, 'e')}),
        Linha(0,
              {Seg({T("Dev. ref. Nota Fiscal: "), C("nf", "nfdevnum", QStringLiteral("#000000")),
                    T("-"), C("nf", "nfdevserie")})},
              QStringLiteral("devolucao")),
        Linha(65, {Brancos(23), Brancos(66), Nf("nfnum", 75, 'c', QStringLiteral("000000"))}),
    };
}

// The first four rows lie 16 below their counterparts in Rodape, as 42 becomes 58 and 49 becomes
// 65, so a continued page has that much more room for items. The row asked for the page line is
// already passed once row 67 is written, which is why it lands on the next free line.
QList<TLinhaLayout> RodapeContinuacao()
{
    // the page line requested at line 60, written on the next line
    return RodapeContinuacaoFormulario({58, 60, 63, 65, 67}, 141,
                                       Linha(60, {S(Folha("FOLHA "), 24, 'e')}), 7, 70,
                                       Rodape().constLast());
}

} // namespace layout25
} // namespace

// Builds the recipient block for layouts that switch between delivery address and own address.
// Street and city rows appear twice with the same row number and opposite conditions, so one of
// each pair prints. A layout that uses it must define both conditions and the value "inscricao",
// and its client query must return both sets of fields, as TLayoutNota25 and its SqlCliente do.
QList<TLinhaLayout> LinhasDestinatarioPorTipo(int linhaNome, std::array<int, 3> nome, int linhaRua,
                                              std::array<int, 3> rua, int linhaCidade,
                                              std::array<int, 4> cidade)
{
    using namespace segmentos_nota;
    // These two names must equal those passed to DefineCondicao in TLayoutNota25::AoLerSelecao;
    // the compiler cannot notice a difference between the strings.
    const QString ac = QStringLiteral("acompanhamento");
    const QString outro = QStringLiteral("semacompanhamento");
    // Both variants take their widths from one array, so the columns stay in place whichever
    // address is printed. Capturing the array by reference is enough, as the lambda is not used
    // after this function returns.
    const auto ruaDe = [&rua](const char *r, const char *b, const char *c) {
        return QList<TSegmento>{Cli(r, rua[0]), Cli(b, rua[1], 'c'), Cli(c, rua[2], 'c')};
    };
    const auto cidadeDe = [&cidade](const char *m, const char *f, const char *u) {
        return QList<TSegmento>{Cli(m, cidade[0]), Cli(f, cidade[1], 'c'), Cli(u, cidade[2], 'c'),
                                V("inscricao", cidade[3], 'c')};
    };
    return {
        Linha(linhaNome, {S({C("cli", "pardes"), T(" - "), C("cli", "cliparcod")}, nome[0], 'e'),
                          V("cnpjcpfcliente", nome[1], 'c'), Nf("nfdemi", nome[2], 'd', Data)}),
        Linha(linhaRua, ruaDe("cliruaent", "clibaient", "clicepent"), ac),
        Linha(linhaRua, ruaDe("parrua", "parbai", "parcep"), outro),
        Linha(linhaCidade, cidadeDe("mundesent", "clifoneent", "munufsiglaent"), ac),
        Linha(linhaCidade, cidadeDe("mundes", "parfone", "munufsigla"), outro),
    };
}

// The setup string sets 68 lines, 0x44, or 8.5 inches at 1/8", and the footer's last row, 65, must
// remain inside it. As in the other frames, the overrides depend on the defaults that
// QuadroFormulario sets first.
TQuadroNota QuadroLayout25()
{
    using namespace segmentos_nota;
    using namespace layout25;
    // draft, 10 cpi, condensed, 1/8" lines, paper-out detector, 68-line page, 6/180" feed
    TQuadroNota quadro = QuadroFormulario(
        25, QStringLiteral("ImprimeNFLayout25"), QStringLiteral("layout25"),
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x39\x1b\x43\x44\x1b\x4a\x06"),
        8, Cabecalho(),
        {Linha(22,
               {Item("nfipprocod", 8, 'e', QStringLiteral("#000000")), Item("prodes", 56),
                Item("nfigtcfopcod", 4, 'c'), Item("nfigtcst", 6, 'c'), Item("nfipuveun", 4, 'c'),
                Item("nfiqtde", 11, 'd', QStringLiteral("#,##0.0000")),
                Item("vun", 10, 'd', Valores), Item("nfivendido", 22, 'd', Valores),
                Item("nfialiqicms", 15, 'd', QStringLiteral("#00")), Brancos(5), Brancos(8)})},
        Rodape(), RodapeContinuacao());
    // every item on its own line, with its total at the sold value
    quadro.SqlItens = SqlItensSemAgrupamento(
        quadro.SqlItens, QStringLiteral("nfi_val_vendido*nfiqtde as nfivendido"));
    // The header needs columns for both addresses, the producer registration and the delivery
    // hours in a single row. The query's fallbacks fill the delivery fields from the party itself,
    // so the "AC" variant of the header also works for a party that is not a client.
    quadro.SqlCliente = QString::fromLatin1(layout25::SqlCliente);
    quadro.DescontoCapacidade = 1;
    quadro.LinhaItem = 22;
    quadro.LinhaObservacao = 29;
    // Measured against the continuation footer, which starts at row 58, and not against the normal
    // footer at row 42: a page that continues uses the rows between them for items.
    quadro.LinhaContinuacao = 55;
    quadro.Continuacao = {LinhaContinua(120, 11)};
    quadro.FontesObservacao = {TFonteObservacaoNota::ObservacaoNota,
                               TFonteObservacaoNota::MensagemEmpresaSalvoAC};
    quadro.LarguraObservacao = 130;
    quadro.JuntarQuebrasObservacao = false;
    return quadro;
}

TLayoutNota25::TLayoutNota25() : TLayoutNota(QuadroLayout25()) {}

// For a layout that keeps this behaviour but has its own frame. The second argument chooses
// whether the first or the last item's order decides the registration in AoAbrirItens. The frame
// must use the same names, "doc", "inscricao" and "nfivendido", for the hooks to have an effect.
TLayoutNota25::TLayoutNota25(TQuadroNota quadro, TItemPedidoNota itemDaInscricao)
    : TLayoutNota(std::move(quadro)), itemDaInscricao_(itemDaInscricao)
{
}

void TLayoutNota25::AoLerSelecao()
{
    documentos_ = ConsultaSelecao(QString::fromLatin1(layout25::SqlDocumentos));
    Motor().DefineConjunto(QStringLiteral("doc"), documentos_.get());
    // Asks for the operation type each time a line is tested, because one selection can hold
    // invoices of different types. The opposite condition below captures this lambda by copy,
    // since the local variable ends with this method while the engine keeps the conditions.
    const auto acompanhamento = [this] { return TipoOperacao() == QLatin1String("AC"); };
    Motor().DefineCondicao(QStringLiteral("acompanhamento"), acompanhamento);
    Motor().DefineCondicao(QStringLiteral("semacompanhamento"),
                           [acompanhamento] { return !acompanhamento(); });
}

void TLayoutNota25::AoAbrirItens()
{
    FiltraNota(*documentos_, Selecao().FieldByName(QStringLiteral("nfcod")).AsInteger());
    desconto_ = SomaVendaSobreTotal(Itens(), QStringLiteral("nfivendido"));
    // the state registration: the producer's when the party has one, except for "AC" when the
    // first item's order asks for the ordinary one
    const QString ie = Cliente().FieldByName(QStringLiteral("parierg")).AsString();
    const QString produtor = Cliente().FieldByName(QStringLiteral("par_inscr_produtor")).AsString();
    // A producer number made of spaces counts as missing, but a present one is used as stored,
    // without trimming.
    QString inscricao = produtor.trimmed().isEmpty() ? ie : produtor;
    // The order is looked up only when it can change the result; with no producer number the
    // ordinary one has already been chosen and the query is spared. The item is positioned
    // explicitly, so the lookup does not depend on where earlier reading left the dataset.
    if (!produtor.trimmed().isEmpty() && TipoOperacao() == QLatin1String("AC")) {
        if (itemDaInscricao_ == TItemPedidoNota::Primeiro)
            Itens().First();
        else
            Itens().Last();
        // Order code and company together select the order, and their places in the array match :0
        // and :1 in the query below.
        const Variant pedido =
            VarArrayOf({Itens().FieldByName(QStringLiteral("nfippcod")).AsInteger(),
                        Selecao().FieldByName(QStringLiteral("nfempparcod")).AsInteger()});
        if (RetornaValorSQL(QStringLiteral("select pv_acompanhamento_inscrestadual from pv where "
                                           "pvcod=:0 and pvempparcod=:1"),
                            pedido)
                .AsString()
                .trimmed() == QLatin1String("S"))
            inscricao = ie;
    }
    // Both city lines of LinhasDestinatarioPorTipo print this value, so it is set whichever
    // address applies, and again for each invoice.
    Motor().DefineValor(QStringLiteral("inscricao"), inscricao);
}

// Without a discount the observation is preceded by two lines, one with a space and one empty. A
// positive discount adds its own line and another space line between them, four in all, which
// leaves two rows fewer for the observation.
QStringList TLayoutNota25::LinhasAntesObservacao()
{
    QStringList linhas{QStringLiteral(" ")};
    if (desconto_ > 0)
        linhas << LinhaDesconto(93, desconto_) << QStringLiteral(" ");
    return linhas << QString();
}

void ImprimeNFLayout25(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    TLayoutNota25 layout;
    layout.Executa(sql, motivo, destino, avisar);
}
