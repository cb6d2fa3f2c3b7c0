/*
 * Builds the frame of the 68-line layout 28 and prints invoices with it. QuadroLayout28 joins
 * local header, item and footer rows to an item query of its own and to the client query with
 * contacts from layout 23. The one hook, AoAbrirItens, decides for each invoice whether the
 * inspection text applies and hands the engine a value and a condition under the same name,
 * "textosif". The footer row of that name reads both, so they have to be set before the footer is
 * written.
 */
#include "printing/invoice_layouts/Layout28.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "printing/invoice_layouts/FormularioNota.h"
#include "printing/invoice_layouts/Layout23.h"
#include "printing/invoice_layouts/SegmentosNota.h"

namespace {
namespace layout28 {

using namespace segmentos_nota;

// The items by the segment and packaging description; the invoiced value per unit (0 for a
// quantity of 0) and total. A product without brand is still listed.
const char *const SqlItens =
    "select nf.nfcod as chavenota,nfipprocod,proref,cast(segdes||' '||ssegdes as varchar(254)) as "
    "prodes,nfigtcst,nfipuveun,nfiqtde,(nfivt/nullif(nfiqtde,0)) as vun,nfivt,nfivv,nfivdesc,"
    "nfialiqicms,nfippcod,nfigtcfopcod,gtlegenda,0 as est_agrupamento,nfi_val_vendido,nfiseq from "
    "nf join nfi on nfinfcod = nf.nfcod and nfinfnum = nf.nfnum and nfinfserie = nf.nfserie and "
    "nfinfparcod = nf.nfparcod and nfinfempparcod = nf.nfempparcod join pro on nfipprocod = "
    "procod join seg on segcod=prosegcod join sseg on ssegcod = nfipuvessegcod left join marcas "
    "on marcascod=promarcascod left join gt on nfigtcod=gtcod where nf.nfcod in (select "
    "unnest(cast(:0 as integer[]))) Order by 1, prodes, nfiseq";

QList<TLinhaLayout> Cabecalho()
{
    return {
        Linha(4, {Txt(QString(), 80), Condicionado(Txt(QStringLiteral("X"), 14), "saida"),
                  Condicionado(Txt(QStringLiteral("X"), 14, 'd'), "entrada"),
                  Nf("nfnum", 38, 'd', QStringLiteral("000000"))}),
        Linha(11, {Nf("opnfdes", 41, 'e'), V("cfop", 9, 'c'), V("iest", 29, 'c')}),
        Linha(14, {S({C("cli", "pardes"), T(" - "), C("cli", "cliparcod")}, 79, 'e'),
                   V("cnpjcpfcliente", 32, 'c'), Nf("nfdemi", 24, 'd', Data)}),
        Linha(16, {Cli("cliruaent", 61), Cli("clibaient", 32, 'c'), Cli("clicepent", 18, 'c'),
                   Nf("nfdsai", 24, 'd', Data)}),
        Linha(18, {Cli("mundes", 42), Cli("clifoneent", 32, 'c'), Cli("munufsigla", 5, 'c'),
                   Cli("parierg", 32, 'c')}),
    };
}

// The party's line and the number line, on both footers.
QList<TLinhaLayout> Fecho()
{
    // Two separate rows, because the continuation footer takes them one at a time. The number is
    // in normal width here, so its cell is 132 columns and not half of that as on layout 23.
    return {
        Linha(61, {Brancos(29), S({C("cli", "parfan"), T(" - "), C("cli", "cliparcod")}, 80, 'e')}),
        Linha(62, {Nf("nfnum", 132, 'd', QStringLiteral("000000"))})};
}

// Only the width differs between the footers: 56 in the normal one, like the text rows under it,
// and 53 on a continued page.
TLinhaLayout LinhaFolha(int largura)
{
    return Linha(47, {S(Folha("FOLHA "), largura, 'e')});
}

QList<TLinhaLayout> Rodape()
{
    const auto car = [](const char *campo) { return C("car", campo); };
    // Target 0 puts each row directly under the one before it, so the order of the calls below is
    // the order on paper. An empty condition means the row has none.
    const auto texto = [](QList<TParteSegmento> partes, const char *condicao = "") {
        return Linha(0, {S(std::move(partes), 56, 'e')}, QString::fromLatin1(condicao));
    };
    // The sheet line at 47 is followed by up to eight text rows, 48 to 55, the last two only when
    // their conditions hold. The closing rows have fixed lines, 61 and 62, and do not move when a
    // text row is absent.
    return QList<TLinhaLayout>{
               LinhaImpostos(34, {24, 25, 26, 26, 34}),
               LinhaDespesas(36, {24, 25, 26, 26, 34}),
               Linha(40, {S({car("pardes")}, 60, 'e'), V("frete", 14, 'd'), Brancos(16), Brancos(6),
                          V("cnpjcpftransportadora", 40, 'c')}),
               Linha(42, {S({car("parrua"), T(" "), car("parbai")}, 60, 'e'),
                          S({car("mundes")}, 30, 'c'), S({car("munufsigla")}, 6, 'c'),
                          S({car("parierg")}, 40, 'c')}),
               Linha(44, {V("qtdetotal", 12, 'c', Valores),
                          Txt(QStringLiteral("Diversas"), 22, 'c', true),
                          Txt(QStringLiteral("Diversas"), 26, 'c', true), Brancos(22),
                          Nf("nfpesob", 31, 'c'), Nf("nfpesol", 23, 'c')}),
               LinhaFolha(56),
               texto({T("Car.: "), C("nf", "nfpvcarcod", QStringLiteral("#0000"))}),
               texto({T("Fantasia: "), C("cli", "parfan")}),
               texto({T("Ped.Cli.: "), C("pv", "pvpedcli")}),
               texto({T("Contato: "), C("cli", "clicontato")}),
               texto({T("F.Pgto: "), C("pv", "ppdes")}),
               texto({T("Cob: "), C("pv", "tctdoc")}),
               texto({P::DeValor(QStringLiteral("textosif"))}, "textosif"),
               texto({T("Dev.NF:"), C("nf", "nfdevnum", QStringLiteral("#000000")), T("-"),
                      C("nf", "nfdevserie")},
                     "devolucao"),
           } +
           Fecho();
}

QList<TLinhaLayout> RodapeContinuacao()
{
    // The asterisks cover the five lines of taxes, carrier and volumes, and then eight rows of 56
    // characters in place of the text rows of Rodape; a row added there changes the 8 here. The
    // helper takes a single closing row, so the party's line goes in as that argument and the
    // number line is appended after it.
    return RodapeContinuacaoFormulario({34, 36, 40, 42, 44}, 132, LinhaFolha(53), 8, 56,
                                       Fecho().constFirst()) +
           QList<TLinhaLayout>{Fecho().constLast()};
}

} // namespace layout28
} // namespace

TQuadroNota QuadroLayout28()
{
    using namespace segmentos_nota;
    using namespace layout28;
    // draft, 10 cpi, condensed, 1/8" lines, 68-line page, 11/180" feed
    TQuadroNota quadro = QuadroFormulario(
        28, QStringLiteral("ImprimeNFLayout28"), QStringLiteral("layout28"),
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x43\x44\x1b\x4a\x0b"), 0,
        Cabecalho(),
        {Linha(22, {Item("nfipprocod", 12), Item("prodes", 62), Item("nfigtcst", 8, 'c'),
                    Item("nfipuveun", 7, 'c'), Item("nfiqtde", 8, 'd', QStringLiteral("#0.000")),
                    Item("vun", 14, 'd', Valores), Item("nfivt", 19, 'd', Valores),
                    Item("nfialiqicms", 6, 'd', QStringLiteral("#0.00"))})},
        Rodape(), RodapeContinuacao());
    // The "Contato: " row of the footer reads clicontato, which the standard client query does not
    // select.
    quadro.SqlCliente = SqlClienteComContato();
    // The unit value is nfivt over nfiqtde: a total of 30.00 for 4 units gives 7.50. The nullif
    // turns a quantity of 0 into null, so the division gives null and not an error that would stop
    // the query for all selected invoices. Rows are sorted by invoice, description and then
    // nfiseq, which gives items with equal descriptions a fixed order.
    quadro.SqlItens = QString::fromLatin1(layout28::SqlItens);
    quadro.DescontoCapacidade = 1;
    quadro.LinhaAposRodape = false;
    quadro.LinhaItem = 22;
    quadro.LinhaObservacao = 22;
    // Has to stay between the items, which start at 22, and the first footer row at 34.
    quadro.LinhaContinuacao = 31;
    quadro.Continuacao = {LinhaContinua(105, 6)};
    ObservacaoParagrafoDFAR(quadro, 136);
    return quadro;
}

TLayoutNota28::TLayoutNota28() : TLayoutNota(QuadroLayout28()) {}

// Defines the value and the condition for every invoice, also when the text is empty. If they were
// set only for flagged invoices, the text of an earlier one would stay in the engine and print on
// the next.
void TLayoutNota28::AoAbrirItens()
{
    const int nota = Selecao().FieldByName(QStringLiteral("nfcod")).AsInteger();
    const int empresa = Selecao().FieldByName(QStringLiteral("nfempparcod")).AsInteger();
    QString texto;
    // One flagged item is enough. The stock row must belong to the invoice's own company, so a
    // flag kept by another company for the same product does not count, and the text is fetched
    // only after a match.
    if (ExisteRegistroSQL(QStringLiteral("select 1 from nfi join est on estsif='S' and "
                                         "nfipprocod=estprocod and nfinfempparcod=estempparcod "
                                         "where nfinfcod = :0"),
                          nota))
        texto = RetornaValorSQL(QStringLiteral("select confsif from conf where confempparcod=:0"),
                                empresa)
                    .AsString();
    Motor().DefineValor(QStringLiteral("textosif"), texto);
    // The test is on the text and not on the flag, so a flagged invoice whose company has no text
    // prints no row. The lambda keeps a copy of the string because it is called after this method
    // has returned; a reference would dangle by then.
    Motor().DefineCondicao(QStringLiteral("textosif"), [texto] { return !texto.isEmpty(); });
}

void ImprimeNFLayout28(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    TLayoutNota28 layout;
    layout.Executa(sql, motivo, destino, avisar);
}
