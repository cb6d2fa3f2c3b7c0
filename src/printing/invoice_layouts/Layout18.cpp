/*
 * Prints invoices on a 141-column form built over layout 25: QuadroLayout18 copies that layout's
 * description and replaces its queries, tables and rows, and TLayoutNota18 extends its steps.
 * Opening the items restarts the classification letters and prepares the delivery address, which
 * is written after the header. Each item printed then looks up or receives the letter of its
 * fiscal classification, and the footer turns the letters handed out so far into a legend, so
 * items have to be printed before the footer that explains them. RENASEM numbers are gathered
 * separately, in one pass over the items, when the lines after the observation are asked for.
 */
#include "printing/invoice_layouts/Layout18.h"

#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/invoice_layouts/FormularioNota.h"
#include "printing/invoice_layouts/SegmentosNota.h"

namespace {
namespace layout18 {

using namespace segmentos_nota;

// Parameter 0 is an array of invoice codes, so one query serves many invoices and chavenota tells
// whose row it is. The blanks at both ends matter: the literals are joined as they stand, right
// after "where" and right before "Order by".
#define NOTAS_SELECAO " nf.nfcod in (select unnest(cast(:0 as integer[]))) "

// The items by the segment and packaging description: the sold value per unit (vun) and times
// the quantity (nfivendido), the invoiced total (nfivt), the stock row's fiscal classification
// and RENASEM number (none without a stock row).
const char *const SqlItens =
    "select nf.nfcod as chavenota,nfipprocod,cast(segdes||' '||ssegdes as varchar(254)) as "
    "prodes,nfigtcst,nfipuveun,nfiqtde,nfi_val_vendido as vun,nfivt,nfi_val_vendido*nfiqtde as "
    "nfivendido,nfialiqicms,proref,nfippcod,nfigtcfopcod,gtlegenda,estclfiscal,est_renasem,0 as "
    "est_agrupamento,nfi_val_vendido,nfiseq from nf join nfi on nfinfcod = nf.nfcod and nfinfnum "
    "= nf.nfnum and nfinfserie = nf.nfserie and nfinfparcod = nf.nfparcod and nfinfempparcod = "
    "nf.nfempparcod join pro on nfipprocod = procod join seg on segcod=prosegcod join sseg on "
    "ssegcod = nfipuvessegcod left join est on estprocod=nfipprocod and "
    "estempparcod=nfinfempparcod left join gt on nfigtcod=gtcod where" NOTAS_SELECAO
    "Order by 1, prodes, nfiseq";

// The receivable documents of the invoice (not cancelled or renegotiated) by due date, numbered
// in that order; a cheque shows "CH/DH".
const char *const SqlDocumentos =
    "Select nf.nfcod as chavenota,doccod,docdvenc,docv,cast(case when tctdoc='CH' then 'CH/DH' "
    "else tctdoc end as varchar(5)) as fpgto,row_number() over (partition by nf.nfcod order by "
    "docdvenc,doccod) as numero from nf join cpr on cprtipo='CRC' and cprdocnum = nf.nfnum and "
    "cprdocserie = nf.nfserie and cprparcod = nf.nfparcod and cprempparcod = nf.nfempparcod join "
    "cde on cdecprpgcprempparcod = cprempparcod and cdecprpgcprcod = cprcod join doc on "
    "cdedoccod=doccod and docsta not in ('EX','RN') join tc on tccod = doctccod "
    "where" NOTAS_SELECAO "order by 1,docdvenc,doccod";

#undef NOTAS_SELECAO

// The invoice number in double width for the rest of the line (SO … DC4, in both modes).
TLinhaLayout LinhaNumero(int linha)
{
    // The 69 characters are in double width and so take the room of 138 normal ones, within the
    // 141 columns of the form.
    TSegmento numero = S({C("nf", "nfnum", QStringLiteral("000000"))}, 69, 'd', false);
    return Linha(linha, {ComControle(numero, QByteArrayLiteral("\x0e"), QByteArrayLiteral("\x14"),
                                     TModoSaida::Ambos)});
}

// The three widths of row 13 add up to the full 141 columns (94 + 30 + 17).
QList<TLinhaLayout> Cabecalho()
{
    return QList<TLinhaLayout>{
               LinhaNumero(2),
               Linha(5, {Txt(QString(), 99),
                         Condicionado(Txt(QStringLiteral("X"), 13, 'd'), "entrada"),
                         Condicionado(Txt(QStringLiteral("X"), 13), "saida")}),
               Linha(10, {Nf("opnfdes", 44, 'e'), V("cfop", 18, 'c'), V("iest", 37, 'c')}),
           } +
           LinhasDestinatarioPorTipo(13, {94, 30, 17}, 15, {78, 31, 15}, 17, {55, 27, 9, 33});
}

// Rows 58 to 67 each add up to 141 columns, for example 70 + 16 + 19 + 10 + 26 on row 63. From row
// 70 the left part is always 54 columns wide where a legend follows (15 + 39, 20 + 34 or a single
// 54), so the title and the six legend cells, 16 columns each, form one straight column. Rows
// given as 0 have no fixed position and follow the line before them.
QList<TLinhaLayout> Rodape()
{
    const auto car = [](const char *campo) { return C("car", campo); };
    const auto pv = [](const char *campo) { return C("pv", campo); };
    // Only names the value legenda1 to legenda6; ImprimeRodape has to define its text before the
    // footer is written.
    const auto legenda = [](int n) {
        return S({P::DeValor(QStringLiteral("legenda%1").arg(n))}, 16, 'e');
    };
    return {
        LinhaImpostos(58, {29, 31, 30, 27, 24}),
        LinhaDespesas(60, {29, 31, 30, 27, 24}),
        Linha(63, {S({car("pardes")}, 70, 'e'), V("frete", 16, 'd'), Brancos(19), Brancos(10),
                   V("cnpjcpftransportadora", 26, 'c')}),
        Linha(65,
              {S({car("parrua"), T(", "), car("parbai")}, 71, 'e'), S({car("mundes")}, 34, 'c'),
               S({car("munufsigla")}, 10, 'c'), S({car("parierg")}, 26, 'c')},
              QStringLiteral("transportadora")),
        Linha(67, {Brancos(25), Txt(QStringLiteral("VOLUMES"), 26, 'c', true), Brancos(26),
                   Brancos(26), S({C("nf", "nfpesob"), T(" kg")}, 26, 'c'),
                   S({C("nf", "nfpesol"), T(" kg")}, 12, 'c')}),
        Linha(70, {S(Folha("FOLHA "), 15, 'e'),
                   S({T("No Carga: "), C("nf", "nfpvcarcod", QStringLiteral("#0000"))}, 39, 'e'),
                   Txt(QStringLiteral(" Legenda Cl.Fisc"))}),
        Linha(0, {S({T("Vendedor: "), C("pv", "pvparcod", QStringLiteral("#0000"))}, 15, 'e'),
                  S({T(" "), pv("pardes")}, 39, 'e'), legenda(1)}),
        Linha(0, {S({T("FANTASIA: "), C("cli", "parfan")}, 54, 'e'), legenda(2)}),
        Linha(0, {S({T("Cliente: "), C("cli", "cliparcod", QStringLiteral("#0000"))}, 20, 'e'),
                  S({T("Forma de Pagto: "), C("cprpg", "fpgto")}, 34, 'e'), legenda(3)}),
        Linha(0, {S({T("Horario de Entrega: "), C("cli", "clihoraent")}, 54, 'e'), legenda(4)}),
        Linha(0, {S({T("Recebe Sabado - "), C("cli", "sabado")}, 54, 'e'), legenda(5)}),
        Linha(0, {S({T("Pedido: "), C("nfi", "nfippcod", QStringLiteral("#0000"))}, 20, 'e'),
                  S({T("Pedido do Cliente: "), pv("pvpedcli")}, 34, 'e'), legenda(6)}),
        Linha(0,
              {Seg({T("Dev. ref. Nota Fiscal: "), C("nf", "nfdevnum", QStringLiteral("#000000")),
                    T("-"), C("nf", "nfdevserie")})},
              QStringLiteral("devolucao")),
        LinhaNumero(83),
    };
}

} // namespace layout18
} // namespace

TQuadroNota QuadroLayout18()
{
    using namespace segmentos_nota;
    using namespace layout18;
    // layout 25's queries, capacity, continuation and observation on this form
    TQuadroNota quadro = QuadroLayout25();
    // The settings from here on are made after the copy and so take the place of layout 25's; what
    // is not set stays shared with that layout and changes with it.
    quadro.Codigo = 18;
    quadro.Rotina = QStringLiteral("ImprimeNFLayout18");
    quadro.Descricao.Nome = QStringLiteral("layout18");
    // draft, 10 cpi, condensed, 1/8" lines, paper-out detector, 88-line page; no margin
    quadro.Descricao.Pagina.ControleInicial =
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x39\x1b\x43\x58");
    quadro.Descricao.Pagina.Margem = 0;
    // 11/180" paper feed at the top of every page, in the file too
    quadro.InicioPaginaImpressora = QByteArrayLiteral("\x1b\x4a\x0b");
    quadro.InicioPaginaArquivo = quadro.InicioPaginaImpressora;
    quadro.Descricao.Tabelas.insert(QStringLiteral("cabecalho"), Cabecalho());
    // The columns add up to 141, the last 13 of them blank. The "letra" column is no field of the
    // query: ImprimeItem defines it for each item.
    quadro.Descricao.Tabelas.insert(
        QStringLiteral("item"),
        {Linha(29, {Item("nfipprocod", 13, 'e', QStringLiteral("#000000")), Item("prodes", 46),
                    V("letra", 4, 'c'), Item("nfigtcst", 4, 'c'), Item("nfipuveun", 4, 'c'),
                    Item("nfiqtde", 14, 'd', QStringLiteral("#,##0.0000")),
                    Item("vun", 17, 'd', Valores), Item("nfivendido", 20, 'd', Valores),
                    Item("nfialiqicms", 6, 'd', QStringLiteral("#00")), Brancos(5), Brancos(8)})});
    quadro.Descricao.Tabelas.insert(QStringLiteral("rodape1"), Rodape());
    // Uses the rows of the last page's footer (58, 60, 63, 65, 67, 70 and 83) and its width of
    // 141, so both kinds of page fit the same form. The two have to be changed together.
    quadro.Descricao.Tabelas.insert(
        QStringLiteral("rodape2"),
        RodapeContinuacaoFormulario({58, 60, 63, 65, 67}, 141,
                                    Linha(70, {S(Folha("FOLHA "), 25, 'e')}), 7, 70,
                                    LinhaNumero(83)));
    quadro.LinhaAposRodape = false;
    quadro.SqlItens = QString::fromLatin1(layout18::SqlItens);
    // the order of the last item
    quadro.PedidoDoItem = TItemPedidoNota::Ultimo;
    quadro.LinhaItem = 29;
    quadro.LinhaObservacao = 29;
    // the receivable documents, four in a row, three rows from line 20
    quadro.Parcelas = TParcelasNota::Cprpg;
    quadro.SqlParcelas = QString::fromLatin1(SqlDocumentos);
    // Room for 4 x 3 = 12 documents. A cell takes 5 + 11 + 14 = 30 columns, a full row 120; row
    // 24, where the delivery address starts, lies below these rows.
    quadro.LinhaParcelas = 20;
    quadro.ParcelasPorLinha = 4;
    quadro.LinhasParcelas = 3;
    quadro.CelulaParcela = {
        S({T("  "), C("cprpg", "numero")}, 5, 'e'),
        S({C("cprpg", "docdvenc", Data)}, 11, 'e'),
        S({C("cprpg", "docv", QStringLiteral("#,##0.00 "))}, 14, 'e'),
    };
    return quadro;
}

// The choice of the last item's order is given twice, in the description and to the constructor of
// TLayoutNota25, so a change to one concerns the other.
TLayoutNota18::TLayoutNota18() : TLayoutNota25(QuadroLayout18(), TItemPedidoNota::Ultimo) {}

// Gives the letter of a classification, handing out the next one when it is new. Classifications
// x, y, x in a new invoice give A, B, A and leave the counter at 'C'. An empty classification is
// not filtered out: it takes a letter like another.
QChar TLayoutNota18::LetraClassificacao(const QString &classificacao)
{
    if (const TClassificacao *entrada = LocalizaClassificacao(classificacao))
        return entrada->Letra;
    // the counter's low byte is the letter
    const QChar letra = QChar::fromLatin1(char(contadorLegenda_ & 0xFF));
    classificacoes_.append({letra, classificacao});
    ++contadorLegenda_;
    return letra;
}

// Compares the text exactly. The pointer leads into classificacoes_ and holds only until that list
// changes, so use it before appending or clearing.
const TLayoutNota18::TClassificacao *
TLayoutNota18::LocalizaClassificacao(const QString &classificacao) const
{
    for (const TClassificacao &entrada : classificacoes_)
        if (entrada.Classificacao == classificacao)
            return &entrada;
    return nullptr;
}

// Empties the table and rewinds the legend cursor, but leaves contadorLegenda_ alone; AoAbrirItens
// sets that one itself.
void TLayoutNota18::LiberaClassificacoes()
{
    classificacoes_.clear();
    legenda_ = 0;
}

// Hands out one entry per call by moving legenda_ forward, and an empty text once the table is
// used up, which leaves the remaining cells blank. The letter and " - " take 4 of the 16 columns,
// leaving 12 for the classification.
QString TLayoutNota18::ProximaLegenda()
{
    if (legenda_ >= classificacoes_.size())
        return QString();
    const TClassificacao &entrada = classificacoes_.at(legenda_++);
    return AlinhaTexto(QString(entrada.Letra) + QStringLiteral(" - ") + entrada.Classificacao, 16,
                       QLatin1Char('e'), true);
}

// Keeps each number once and puts a new one in front, so items with R1, R2, R1 end up as R2, R1.
void TLayoutNota18::AcumulaRenasem(const QString &renasem)
{
    if (!LocalizaRenasem(renasem))
        renasem_.prepend(renasem);
}

bool TLayoutNota18::LocalizaRenasem(const QString &renasem) const
{
    return renasem_.contains(renasem);
}

// Moves the item cursor through the whole set and leaves it at the end, so a caller can't count on
// the current item afterwards. Blank numbers are skipped; the others are kept as read, without
// trimming.
void TLayoutNota18::ColetaRenasem()
{
    for (Itens().First(); !Itens().Eof(); Itens().Next()) {
        const QString renasem = Itens().FieldByName(QStringLiteral("est_renasem")).AsString();
        if (!renasem.trimmed().isEmpty())
            AcumulaRenasem(renasem);
    }
}

// Without any number there are no lines at all, not even the spacer that otherwise comes first.
QStringList TLayoutNota18::AdicionaRenasem() const
{
    if (renasem_.isEmpty())
        return {};
    QStringList linhas{QStringLiteral(" ")};
    for (const QString &renasem : renasem_)
        linhas << AlinhaTexto(QStringLiteral("RENASEM : ") + renasem, 130, QLatin1Char('e'), true);
    return linhas;
}

void TLayoutNota18::LiberaRenasem()
{
    renasem_.clear();
}

// The base step runs first, then this layout's own state is renewed. Without setting the counter
// back, a second invoice would go on from the letter where the first one stopped.
void TLayoutNota18::AoAbrirItens()
{
    TLayoutNota25::AoAbrirItens();
    // a new invoice: letters from "A" again
    LiberaClassificacoes();
    contadorLegenda_ = 'A';
    // the delivery address, but for returns to the client or to the supplier
    QString entrega = QStringLiteral(" ");
    if (TipoOperacao() != QLatin1String("DC") && TipoOperacao() != QLatin1String("DF")) {
        const auto cli = [this](const char *campo) {
            return Cliente().FieldByName(QString::fromLatin1(campo)).AsString();
        };
        entrega = cli("cliruaent") + QStringLiteral(", ") + cli("clibaient") + QLatin1Char(' ') +
                  cli("mundesent") + QLatin1Char('-') + cli("munufsiglaent") + QLatin1Char(' ') +
                  cli("clicepent") + QStringLiteral(" Fone: ") + cli("clifoneent");
    }
    // The address is wrapped at 69 columns and only the first two lines are kept; a longer one
    // loses the rest.
    entrega_ = QuebraTextoLinhas(entrega, 69, false, false).mid(0, 2);
}

// The list is filled, used and cleared within this call. AoAbrirItens does not clear it, so
// without LiberaRenasem the numbers of one invoice would show up on the next.
QStringList TLayoutNota18::LinhasAposObservacao()
{
    ColetaRenasem();
    const QStringList linhas = AdicionaRenasem();
    LiberaRenasem();
    return linhas;
}

void TLayoutNota18::AposCabecalho()
{
    ImprimeEntrega();
}

// The first line goes to row 24 and the second follows it. With 72 blanks in front, the 69 columns
// of text end exactly at column 141. Reads entrega_ without changing it, so AoAbrirItens must have
// run before.
void TLayoutNota18::ImprimeEntrega()
{
    for (int i = 0; i < entrega_.size(); ++i)
        EscreveLinha(QString(72, QLatin1Char(' ')) + entrega_.at(i), i == 0 ? 24 : 0);
}

// The letter must be defined before the base writes the row, or the row would show the letter of
// the item before. The lookup also enters new classifications into the table that the legend is
// made from.
void TLayoutNota18::ImprimeItem()
{
    Motor().DefineValor(
        QStringLiteral("letra"),
        LetraClassificacao(Itens().FieldByName(QStringLiteral("estclfiscal")).AsString()));
    TLayoutNota25::ImprimeItem();
}

// Rewinds the cursor and defines all six values every time, so no cell keeps the text of an
// earlier page or invoice. With two classifications in mode 1, legenda1 and legenda2 get the
// entries of A and B and the other four are empty; in another mode all six are. This has to come
// before the base call, which writes the rows that read them.
void TLayoutNota18::ImprimeRodape(int modo)
{
    // the legend of the first six letters, on the last page only
    legenda_ = 0;
    for (int linha = 1; linha <= 6; ++linha)
        Motor().DefineValor(QStringLiteral("legenda%1").arg(linha),
                            modo == 1 ? ProximaLegenda() : QString());
    TLayoutNota25::ImprimeRodape(modo);
}

// The classification table is the only list to release here, as the RENASEM list is already
// cleared where it is used.
void TLayoutNota18::LiberaListasProprias()
{
    LiberaClassificacoes();
}

// A new layout object for each run, so letters, address and RENASEM numbers start empty.
void ImprimeNFLayout18(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    TLayoutNota18 layout;
    layout.Executa(sql, motivo, destino, avisar);
}
