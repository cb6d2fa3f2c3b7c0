/*
 * Builds the frame of layout 23 and runs invoices through it. The local functions supply header,
 * footer and continuation rows, and QuadroLayout23 joins them to the item line and to queries
 * taken from other frames. During a run AoLerSelecao loads the first instalments of the whole
 * selection, AoAbrirItens narrows them to one invoice and resets the page state, and AposCabecalho
 * writes the reference line from both. AoLerSelecao has to come first, because the other two
 * dereference the query it creates. Layout 29 reuses this run through the protected constructor.
 */
#include "printing/invoice_layouts/Layout23.h"

#include "core/data/ConsultaSQL.h"
#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "printing/invoice_layouts/FormularioNota.h"
#include "printing/invoice_layouts/Layout19.h"
#include "printing/invoice_layouts/SegmentosNota.h"

namespace {
namespace layout23 {

using namespace segmentos_nota;

// The first receivable instalment of every invoice: its collection type and due date.
const char *const SqlPrimeiraParcela =
    "select distinct on (nf.nfcod) nf.nfcod as chavenota,tcdes,cprpgdvenc,cprpgv,cprpgcprcod from "
    "nf join cpr on "
    "cprtipo='CRC' and cprdocnum = nf.nfnum and cprdocserie = nf.nfserie and cprparcod = "
    "nf.nfparcod and cprempparcod = nf.nfempparcod join cprpg on cprpgcprempparcod = cprempparcod "
    "and cprpgcprcod = cprcod and cprpgsta <> 'D' join tc on tccod = cprpgtccod where nf.nfcod "
    "in (select unnest(cast(:0 as integer[]))) order by nf.nfcod,cprpgcprcod,cprpgcod";

// The number, double width on a printer (SO before the line).
TLinhaLayout LinhaNumero(int linha)
{
    // The width counts double-width characters: 67 of them fill 134 normal columns, so on the
    // printer the number ends near the right edge. SO holds for one line only, which is why the
    // closing control is empty. In a text file the byte is left out and the number ends at column
    // 67.
    return Linha(linha,
                 {ComControle(Nf("nfnum", 67, 'd', QStringLiteral("000000")),
                              QByteArrayLiteral("\x0e"), QByteArray(), TModoSaida::SoImpressora)});
}

// The recipient line, the party's code and the bottom number line, on both footers.
QList<TLinhaLayout> Fecho()
{
    return {
        Linha(80, {Brancos(29), S({C("cli", "parfan"), T(" - "), C("cli", "cliparcod")}, 80, 'e')}),
        LinhaNumero(82)};
}

TLinhaLayout LinhaFolha()
{
    return Linha(71, {Brancos(60), S(Folha("FOLHA "), 53, 'e')});
}

QList<TLinhaLayout> Cabecalho()
{
    const TSegmento espaco = Txt(QStringLiteral(" "), 1);
    return {
        LinhaNumero(2),
        Linha(4, {Txt(QString(), 89), Condicionado(Txt(QStringLiteral("X"), 11), "saida"),
                  Condicionado(Txt(QStringLiteral("X"), 11, 'd'), "entrada")}),
        Linha(10, {Txt(QString(), 38),
                   S({T("Tel. "), P::DeValor(QStringLiteral("foneemitente"))}, 49, 'e', false)}),
        Linha(13, {espaco, Nf("opnfdes", 71, 'e'), V("cfop", 18, 'c')}),
        Linha(17, {espaco, Cli("pardes", 65), Cli("cliparcod", 23, 'c'),
                   V("cnpjcpfcliente", 34, 'c'), Nf("nfdemi", 13, 'd', Data)}),
        Linha(20, {espaco, Cli("cliruaent", 65), Cli("clibaient", 33, 'c'),
                   Cli("clicepent", 24, 'c'), Nf("nfdsai", 13, 'd', Data)}),
        Linha(23, {espaco, Cli("mundes", 44), Cli("clifoneent", 33, 'c'),
                   Cli("munufsigla", 12, 'c'), Cli("parierg", 33, 'c'), V("hora", 13, 'd')}),
    };
}

QList<TLinhaLayout> Rodape()
{
    const auto car = [](const char *campo) { return C("car", campo); };
    return QList<TLinhaLayout>{
               Linha(57, {Nf("nfbcicms", 31, 'd', Valores), Nf("nfvicms", 33, 'd', Valores),
                          Nf("nfvipi", 42, 'd', Valores), Nf("nfvp", 29, 'd', Valores)}),
               Linha(60, {Nf("nfvf", 31, 'd', Valores), Nf("nfvs", 33, 'd', Valores),
                          Nf("nfvodesp", 42, 'd', Valores), Nf("nfvc", 29, 'd', Valores)}),
               Linha(64, {S({car("pardes")}, 64, 'e'), V("frete", 12, 'd'), Brancos(25), Brancos(8),
                          V("cnpjcpftransportadora", 28, 'c')}),
               Linha(66, {S({car("parrua"), T(" "), car("parbai")}, 64, 'e'),
                          S({car("mundes")}, 39, 'c'), S({car("munufsigla")}, 5, 'c'),
                          S({car("parierg")}, 39, 'c')}),
               Linha(68, {V("qtdetotal", 18, 'c', Valores),
                          Txt(QStringLiteral("Diversas"), 21, 'c', true),
                          Txt(QStringLiteral("Diversas"), 25, 'c', true), Brancos(22),
                          Nf("nfpesob", 29, 'c'), Nf("nfpesol", 11, 'c')}),
               LinhaFolha(),
           } +
           LinhasClientePedido(53, {Brancos(60)}) + Fecho();
}

QList<TLinhaLayout> RodapeContinuacao()
{
    // Fills the same five lines that carry totals, carrier and volumes in Rodape with asterisks,
    // so a continued page shows no amounts in those boxes.
    QList<TLinhaLayout> rodape;
    for (int linha : {57, 60, 64, 66, 68})
        rodape << Linha(linha, {Txt(RepeteCaractere(QLatin1Char('*'), 134))});
    rodape << LinhaFolha();
    // A target of 0 lies above the current line, so these rows simply follow the sheet line, at 72
    // to 74, in the 53 columns that hold the client and order text in the normal footer.
    for (int i = 0; i < 3; ++i)
        rodape << Linha(0, {Brancos(60), Txt(RepeteCaractere(QLatin1Char('*'), 53))});
    return rodape + Fecho();
}

} // namespace layout23
} // namespace

QString SqlClienteComContato()
{
    // Works on a copy of the standard query by replacing text. Each pattern must match the
    // standard wording exactly, capitals included: a pattern that is not found changes nothing and
    // raises no error, and the missing column shows up only when clicontato is read.
    QString sql = QuadroNotaPadrao().SqlCliente;
    sql.replace(QStringLiteral("cliloccod From nf"),
                QStringLiteral("cliloccod,clicontato From nf"));
    sql.replace(QStringLiteral("clicontricms,cliloccod from cli"),
                QStringLiteral("clicontricms,cliloccod,clicontato from cli"));
    // This select reads par alone and has no cli row to take a contact from, so it supplies a
    // blank under the same column name.
    sql.replace(QStringLiteral("'S' as c,0 as l from par"),
                QStringLiteral("'S' as c,0 as l,cast(' ' as varchar(40)) as clicontato from par"));
    return sql;
}

TQuadroNota QuadroLayout23()
{
    using namespace segmentos_nota;
    using namespace layout23;
    // draft, 10 cpi, condensed, 1/8" lines, paper-out detector, 88-line page, 9/180" feed
    TQuadroNota quadro = QuadroFormulario(
        23, QStringLiteral("ImprimeNFLayout23"), QStringLiteral("layout23"),
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x39\x1b\x43\x58\x1b\x4a\x09"),
        0, Cabecalho(),
        {Linha(32, {Txt(QStringLiteral(" "), 1), Item("proref", 10), Item("prodes", 42), Brancos(3),
                    Item("nfigtcst", 5, 'c'), Item("nfipuveun", 5, 'c'),
                    Item("nfiqtde", 8, 'd', QStringLiteral("#000")), Item("vun", 11, 'd', Valores),
                    Brancos(11), Brancos(11), Item("nfivt", 16, 'd', Valores),
                    Item("nfialiqicms", 4, 'd', QStringLiteral("#00"))})},
        Rodape(), RodapeContinuacao());
    quadro.SqlCliente = SqlClienteComContato();
    // the invoiced value per unit, the sold total
    quadro.SqlItens = SqlItensLayout19();
    quadro.LinhaAposRodape = false;
    // Both lines repeat the 32 given to the item row in the frame call above; moving the items
    // means changing all three.
    quadro.LinhaItem = 32;
    quadro.LinhaObservacao = 32;
    ContinuacaoLarga(quadro, 53);
    ObservacaoParagrafoDFAR(quadro, 136);
    return quadro;
}

TLayoutNota23::TLayoutNota23() : TLayoutNota(QuadroLayout23()) {}

TLayoutNota23::TLayoutNota23(TQuadroNota quadro) : TLayoutNota(std::move(quadro)) {}

void TLayoutNota23::AoLerSelecao()
{
    // One query serves the whole selection. Its "distinct on" with the order by cprpgcprcod and
    // cprpgcod keeps one row per invoice, the instalment with the lowest code and not the earliest
    // due date. Rows with status 'D' are dropped first: if instalment 1 has it, instalment 2 is
    // the one kept.
    primeiraParcela_ = ConsultaSelecao(QString::fromLatin1(layout23::SqlPrimeiraParcela));
    Selecao().First();
    // Read once, from the company of the first invoice selected, and then used by the header of
    // every page in the run.
    Motor().DefineValor(
        QStringLiteral("foneemitente"),
        RetornaValorSQL(QStringLiteral("Select parfone from par where parcod = :0"),
                        Selecao().FieldByName(QStringLiteral("nfempparcod")).AsInteger())
            .AsString());
}

void TLayoutNota23::AoAbrirItens()
{
    // Narrows the run-wide result to the current invoice; without this the reference line would
    // show another invoice's instalment.
    FiltraNota(*primeiraParcela_, Selecao().FieldByName(QStringLiteral("nfcod")).AsInteger());
    // a locality without route: 0
    rota_ =
        FormatFloat(QStringLiteral("#0000"),
                    RetornaValorSQL(QStringLiteral("select locrotacod from loc where loccod=:0"),
                                    Cliente().FieldByName(QStringLiteral("cliloccod")).AsInteger())
                        .AsFloat());
    // The first item's order is saved before printing starts, and the flag is raised again for
    // each invoice. A flag left over from the previous invoice would make the new first page read
    // the order from the item cursor instead.
    Itens().First();
    pedidoPrimeiroItem_ = Itens().FieldByName(QStringLiteral("nfippcod")).AsInteger();
    primeiraPagina_ = true;
}

// Reading the order also uses up the first-page flag, so a second call on the same page could give
// a different answer. With items of orders 10, 10 and 12 and a page break before the third, page
// one gets 10 and page two gets 12.
int TLayoutNota23::PedidoDaPagina()
{
    const int pedido = primeiraPagina_
                           ? pedidoPrimeiroItem_
                           : Itens().FieldByName(QStringLiteral("nfippcod")).AsInteger();
    primeiraPagina_ = false;
    return pedido;
}

// Builds the line from centred cells of 22 columns with one blank between them: four cells take 91
// columns, and the collection type and due date bring it to 128. Order, route and seller are
// padded to four digits, so 12 prints as 0012.
void TLayoutNota23::AposCabecalho()
{
    const auto centro = [](const QString &texto) {
        return AlinhaTexto(texto, 22, QLatin1Char('c'), true);
    };
    const QString mascara = QStringLiteral("#0000");
    QString linha =
        centro(FormatFloat(mascara, PedidoDaPagina())) + QLatin1Char(' ') + centro(rota_) +
        QLatin1Char(' ') +
        centro(FormatFloat(mascara, Pedido().FieldByName(QStringLiteral("pvparcod")).AsFloat())) +
        QLatin1Char(' ') + centro(Pedido().FieldByName(QStringLiteral("ppdes")).AsString());
    // Without a receivable instalment there is no row to read, and the line ends after the payment
    // plan.
    if (!primeiraParcela_->IsEmpty())
        linha += QLatin1Char(' ') +
                 centro(primeiraParcela_->FieldByName(QStringLiteral("tcdes")).AsString()) +
                 QLatin1Char(' ') +
                 AlinhaTexto(
                     FormatDateTime(
                         QStringLiteral("dd/mm/yyyy"),
                         primeiraParcela_->FieldByName(QStringLiteral("cprpgdvenc")).AsDateTime()),
                     13, QLatin1Char('d'), true);
    EscreveLinha(linha, 27);
}

void ImprimeNFLayout23(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    // A new object for each call, so the instalment query, route and page flag never pass from one
    // run to the next.
    TLayoutNota23 layout;
    layout.Executa(sql, motivo, destino, avisar);
}
