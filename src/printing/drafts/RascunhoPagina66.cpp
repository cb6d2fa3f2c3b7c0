/*
 * Builds the descriptions and queries of four draft layouts that share one page set-up, and offers
 * one entry routine for each. Descricao fills the tables for the header, payment, totals,
 * observation and items from a layout value. The Quadro functions join that description to page
 * limits and SQL, and TRascunhoLayout runs the result over the caller's selection. Description and
 * query are tied only by column names written as text, so a column renamed in an item query must
 * also be renamed in the item parts that read it.
 */
#include "printing/drafts/RascunhoPagina66.h"

#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "printing/drafts/SegmentosRascunho.h"

namespace {

using namespace rascunho;

// Makes the "=" lines of the totals tables, whose width is fixed when the description is built.
// The frame's own rules take their width from LarguraRegra instead, so a change of width has to be
// made in both places.
QString Regra(char caractere, int largura)
{
    return RepeteCaractere(QLatin1Char(caractere), largura);
}

// Chooses the variant in Cabecalho and Descricao, which compare it by equality and never by order.
// A new value would count as "not Lay0003" in both, and would receive MERIDALE's name in Descricao
// until it had a branch of its own.
enum class TLayout66 { Lay0003, Kalperis, Carvu, Meridale };

// The header of the four layouts: lay0003 has its title, the walk-in client and the operation's
// status; the others the operation digit and the guarantor, KALPERIS and CARVU the order's date
// and loading twins, CARVU its sheet title and the invoice number label.
QList<TLinhaLayout> Cabecalho(TLayout66 layout)
{
    // True for KALPERIS, CARVU and MERIDALE alike, that is, for every layout but lay0003. Tests
    // meant for KALPERIS alone compare the layout value itself.
    const bool kalperis = layout != TLayout66::Lay0003;
    const bool carvu = layout == TLayout66::Carvu;
    const char *emissao = kalperis ? "nfdemi" : "nfdtemi";
    // MERIDALE stays with lay0003 on nfcarcod here, although it shares the issue date column
    // nfdemi with KALPERIS and CARVU.
    const char *carga = layout == TLayout66::Kalperis || carvu ? "nfpvcarcod" : "nfcarcod";
    QList<TLinhaLayout> linhas;
    if (!kalperis)
        linhas << Linha(
            1, {ComControle(Txt(QStringLiteral("RASCUNHO"), 40, 'c', true),
                            QByteArrayLiteral("\x0e"), QByteArray(), TModoSaida::SoImpressora)});
    // lay0003 passes 0 because its title line before this one already carries the 1; in the other
    // layouts this is the first line of the table.
    linhas << Linha(kalperis ? 1 : 0,
                    {Txt(QStringLiteral("AUTORIZACAO DE RECEBIMENTO DE MERCADORIA"))},
                    QStringLiteral("autorizacao"));
    if (carvu)
        linhas << Linha(0, {Txt(QStringLiteral("ROMANEIO DE ENTREGA E SEPARAÇÃO"), 80, 'c', true)})
               << Linha(0, {Txt(QString(20, QLatin1Char(' ')))});
    // The three cells fill 80 columns (25 + 25 + 30). The date cell is the tightest: a label of 17
    // characters and a date of 10 make 27 of its 30.
    linhas << Linha(
        1, {Seg({P::DeTexto("PEDIDO: "), P::DeCampo("pv", "pvcod", "0000000")}, 25, 'e', true),
            Seg({P::DeTexto(carvu ? QStringLiteral("Nº DA NOTA: ") : QStringLiteral("CONTROLE: ")),
                 P::DeCampo("nf", "nfnum", "000000")},
                25, 'e', true),
            Seg({P::DeTexto("DATA DE EMISSAO: "), P::DeCampo("nf", emissao, "dd/mm/yyyy")}, 30, 'e',
                true)});
    // "digito" is a value the frame must have defined from the operation's status, as
    // DigitoOperacao gives it: status 'C' prints "OPERACAO : 2 " and then the description. lay0003
    // prints the description first and then the status as stored.
    if (kalperis)
        linhas << Linha(3, {Seg({P::DeTexto("OPERACAO : "), P::DeValor("digito"), P::DeTexto(" "),
                                 P::DeCampo("opnf", "opnfdes")},
                                80, 'e', true)});
    else
        linhas << Linha(3, {Seg({P::DeTexto("OPERACAO : "), P::DeCampo("opnf", "opnfdes"),
                                 P::DeTexto(" "), P::DeCampo("opnf", "opnfsta")},
                                80, 'e', true)});
    // Only lay0003 puts a condition on the client lines, because only its table also has the
    // "avulso" line, which takes the name from the invoice's pvnomecliente instead of the client
    // query.
    const QString cadastrado = kalperis ? QString() : QStringLiteral("cadastrado");
    linhas << Linha(4, {Seg({P::DeTexto("CARREGAMENTO: "), P::DeCampo("nf", carga, "#0000")}, 30,
                            'e', true)})
           << Linha(6, {Seg({P::DeTexto("VENDEDOR: "), P::DeCampo("pv", "pvrcaparcod"),
                             P::DeTexto(" - "), P::DeCampo("pv", "pardes")},
                            80, 'e', true)})
           << Linha(8,
                    {Seg({P::DeTexto("CLIENTE: "), P::DeCampo("cli", "cliparcod", "#0000"),
                          P::DeTexto(" - "), P::DeCampo("cli", "pardes")},
                         80, 'e', true)},
                    cadastrado)
           << Linha(0,
                    {Seg({P::DeTexto("NOME FANTASIA: "), P::DeCampo("cli", "parfan")}, 80, 'e',
                         true)},
                    cadastrado);
    // KALPERIS prints a guarantor text prepared in advance as the value "avalista", while CARVU
    // and MERIDALE put theirs together from the order query's aval columns. All three depend on
    // the condition "avalista", so the final else is reached by lay0003 alone.
    if (layout == TLayout66::Kalperis)
        linhas << Linha(0, {Seg({P::DeValor("avalista")}, 80, 'e', true)},
                        QStringLiteral("avalista"));
    else if (kalperis) // the guarantor's CNPJ/CPF as stored
        linhas << Linha(0,
                        {Seg({P::DeTexto("Avalista: "), P::DeCampo("pv", "avalpardes"),
                              P::DeTexto(" - "), P::DeCampo("pv", "avalparcnpjcpf"),
                              P::DeTexto("  codigo: "), P::DeCampo("pv", "pvavalparcod")},
                             80, 'e', true)},
                        QStringLiteral("avalista"));
    else
        linhas << Linha(
            8,
            {ComControle(Seg({P::DeTexto("CLIENTE: "), P::DeCampo("nf", "pvnomecliente")}),
                         Espaco16, QByteArray())},
            QStringLiteral("avulso"));
    // These lines are common to the four layouts and read the client query, except the last, which
    // prints the value "respabast" under the condition "abastecimento".
    linhas << Linha(0, {Seg({P::DeTexto("ENDERECO: "), P::DeCampo("cli", "cliruaent"),
                             P::DeTexto(" "), P::DeCampo("cli", "clibaient")},
                            80, 'e', true)})
           << Linha(0, {Seg({P::DeTexto("CIDADE: "), P::DeCampo("cli", "mundes"), P::DeTexto("-"),
                             P::DeCampo("cli", "munufsigla"), P::DeTexto("    CEP: "),
                             P::DeCampo("cli", "clicepent"), P::DeTexto("    FONE: "),
                             P::DeCampo("cli", "clifoneent")},
                            80, 'e', true)})
           << Linha(0, {Seg({P::DeTexto("LOCALIDADE: "), P::DeCampo("cli", "loccod"),
                             P::DeTexto(" - "), P::DeCampo("cli", "locdes")},
                            80, 'e', true)})
           << Linha(0, {Seg({P::DeValor("respabast")}, 80, 'e', true)},
                    QStringLiteral("abastecimento"));
    return linhas;
}

// CARVU's totals line and receipt block: the declaration, date, signature and identity lines and
// the box of the receiver's stamp.
QList<TLinhaLayout> TotaisCarvu()
{
    // The repeated lines are built once and copied into the list wherever they are named. The
    // stamp box takes ten lines: a border, four empty lines, the "Carimbo" line, three empty lines
    // and a border.
    const TLinhaLayout branca = Linha(0, {Txt(QString(20, QLatin1Char(' ')))});
    const TLinhaLayout borda =
        Linha(0, {Txt(QStringLiteral("|----------------------------------|"), 20)});
    const TLinhaLayout caixa =
        Linha(0, {Txt(QStringLiteral("|                                  |"), 100)});
    // The order of the list is the order on paper. "empresa" is not a query column:
    // QuadroRascunhoCarvu defines it for each invoice, so another layout using this table would
    // have to define it too. VOLUME is a fixed label with no value read for it.
    return {
        Linha(40, {Txt(Regra('=', 80))}),
        Linha(0, {Seg({P::DeTexto("QTDE DE ITENS: "), P::DeValor("qtdeitens")}, 22),
                  Seg({P::DeTexto("PESO BRUTO: "), P::DeCampo("nf", "nfpesob", "#,##0.00")}, 22),
                  Txt(QStringLiteral("VOLUME:        "), 15),
                  Seg({P::DeTexto("VALOR TOTAL: "), P::DeCampo("nf", "nfvc", "#,##0.00")}, 34)}),
        branca,
        Linha(0, {Seg({P::DeTexto("Recebemos da "), P::DeValor("empresa"), P::DeTexto(" ")}, 100)}),
        Linha(0,
              {Txt(QStringLiteral("os Produtos constantes da nota fiscal indicada a cima."), 100)}),
        branca,
        branca,
        Linha(0, {Txt(QStringLiteral("---------------"), 20),
                  Txt(QStringLiteral("------------------------------"), 25, 'd'),
                  Txt(QStringLiteral("   --------------------------"), 25, 'd')}),
        Linha(0, {Txt(QStringLiteral("Data"), 15, 'c'), Txt(QStringLiteral("Assinatura"), 40, 'c'),
                  Txt(QStringLiteral("R.G."), 25, 'c')}),
        branca,
        branca,
        borda,
        caixa,
        caixa,
        caixa,
        caixa,
        Linha(0, {Txt(QStringLiteral("|             Carimbo              |"), 100)}),
        caixa,
        caixa,
        caixa,
        borda};
}

// Sets what the layouts have in common first, then adds the item columns by layout. CARVU and
// MERIDALE leave at the early return; KALPERIS and lay0003 go on to the shared price titles at the
// end.
TDescricaoLayout Descricao(TLayout66 layout)
{
    // As in Cabecalho, this means any layout other than lay0003; KALPERIS alone is meant only
    // after the early return below.
    const bool kalperis = layout != TLayout66::Lay0003;
    const bool semPreco = layout == TLayout66::Carvu;
    const bool meridale = layout == TLayout66::Meridale;
    TDescricaoLayout d;
    d.Nome = layout == TLayout66::Lay0003    ? QStringLiteral("lay0003")
             : layout == TLayout66::Kalperis ? QStringLiteral("LAY_RASCUNHO_KALPERIS")
             : semPreco                      ? QStringLiteral("LAY_RASCUNHO_CARVU")
                                             : QStringLiteral("LAY_RASCUNHO_MERIDALE");
    // These set-up bytes serve both passes unless the frame is given a ControleRascunho, which
    // replaces them for the drafts only.
    d.Pagina.ControleInicial = Pagina66;
    d.Pagina.LinhaEmBranco = QStringLiteral(" ");
    d.Pagina.Arquivo = QStringLiteral("Rascunho.txt");
    d.Pagina.MensagemUm = QStringLiteral("Foi impresso um rascunho.");
    d.Pagina.MensagemVarios = QStringLiteral("Foram impressos %1 rascunhos.");
    d.Tabelas.insert(QStringLiteral("cabecalho"), Cabecalho(layout));
    d.Tabelas.insert(
        QStringLiteral("pagamento"),
        {Linha(15,
               {Seg({P::DeTexto("COND. PAGAMENTO : "), P::DeCampo("tc", "tcdes"), P::DeTexto(" - "),
                     kalperis ? P::DeCampo("tc", "ppdes") : P::DeCampo("cprpg", "plpgdes")},
                    80, 'e', true)})});
    // The value and its bar share 8 columns: a value of more than six characters loses the bar.
    d.Parcela.Partes = {
        Seg({P::DeCampo("cprpg", "cprpgcprcod"), P::DeTexto("-"), P::DeCampo("cprpg", "cprpgcod")},
            9, 'e', true),
        Seg({P::DeCampo("cprpg", "cprpgdvenc", "dd/mm/yyyy")}, 11, 'e', true),
        Seg({P::DeCampo("cprpg", "cprpgv", "#,##0.00"), P::DeTexto(" |")}, 8, 'e', true)};
    d.Parcela.Separador = QStringLiteral(" ");
    // Equals the LarguraRegra each layout gives its frame: 90 for lay0003 and 80 for the others.
    // CARVU does not use it, since TotaisCarvu writes its own rule of 80.
    const int regra = kalperis ? 80 : 90;
    if (semPreco)
        d.Tabelas.insert(QStringLiteral("totais"), TotaisCarvu());
    else
        d.Tabelas.insert(
            QStringLiteral("totais"),
            {Linha(50, {Txt(Regra('=', regra))}),
             Linha(0, {Seg({P::DeTexto("QTDE DE ITENS: "), P::DeValor("qtdeitens")}, 20),
                       Seg({P::DeTexto("PESO BRUTO: "),
                            P::DeCampo("nf", kalperis ? "nfpesob" : "nfpesobruto", "#,##0.00")},
                           25, 'd'),
                       Seg({P::DeTexto("VALOR TOTAL: "),
                            P::DeCampo("nf", kalperis ? "nfvc" : "nfvl", "#,##0.00")},
                           34, 'd')})});
    d.Tabelas.insert(QStringLiteral("observacao"), {Linha(0, {Txt(QStringLiteral(" "))}),
                                                    Linha(0, {Txt(QStringLiteral(" Observacao:"))}),
                                                    Linha(0, {Txt(QStringLiteral(" "))})});
    // The column name is fixed by the frame's observation query, which must return its text as
    // pvobsnf.
    d.Observacao.Fontes = {P::DeCampo("obs", "pvobsnf")};
    d.Observacao.Largura = 80;

    // With 40 columns the draft row of lay0003 comes to 5 + 4 + 40 + 14 + 7 + 10 + 10 = 90, the
    // width of its rule. With 44, MERIDALE's comes to 5 + 4 + 44 + 7 + 10 + 10 = 80. Widening one
    // column means taking the space from another.
    const int descricao = kalperis ? 44 : 40;
    d.Observacao.Largura = 80;
    d.TitulosRascunho = {Txt("QTDE", 5), Txt("UN", 4), Txt("DESCRICAO", descricao)};
    // Copied while it holds only the three common titles. From here the two lists grow apart,
    // which keeps the price titles out of the authorization copies.
    d.TitulosAutorizacao = d.TitulosRascunho;
    // The names follow the item query: SqlItensKalperis, used by KALPERIS and CARVU, returns
    // nfipuveun and nfipprocod, while the queries of MERIDALE and lay0003 return nfiuveun and
    // nfiprocod.
    const char *unidade = kalperis && !meridale ? "nfipuveun" : "nfiuveun";
    const char *produto = kalperis && !meridale ? "nfipprocod" : "nfiprocod";
    d.ItemRascunho = {Item("nfiqtde", 5, 'e', "#,##0"), Item(unidade, 4),
                      Item("prodes", descricao)};
    // The authorization row has its own quantity alignment and a part of two spaces, so it cannot
    // simply be copied from ItemRascunho.
    d.ItemAutorizacao = {Item("nfiqtde", 5, 'd', "#,##0"), Txt("  "), Item(unidade, 4),
                         Item("prodes", descricao)};
    if (semPreco || meridale) {
        d.TitulosRascunho << Txt("CODIGO", 7, 'd');
        d.TitulosAutorizacao << Txt("CODIGO", 7, 'd') << Txt("REFERENCIA", 10);
        d.ItemRascunho << Item(produto, 7, 'd', "#000");
        d.ItemAutorizacao << Item(produto, 7, 'e', "#000");
        // Only the MERIDALE draft gets prices in this branch; CARVU's item rows show none in
        // either pass.
        if (meridale) {
            d.TitulosRascunho << Txt("PR.UNIT", 10, 'd') << Txt("PR.TOTAL", 10, 'd');
            d.ItemRascunho << Item("vun", 10, 'd', "#,##0.00")
                           << Item("nfivl", 10, 'd', "#,##0.00");
        }
        // Leaving here matters: the lines at the end would add a second pair of price titles to
        // MERIDALE and give CARVU titles with no values beneath them.
        return d;
    }
    if (kalperis) {
        d.TitulosRascunho << Txt("REFERENCIA", 12, 'd');
        // Both prices are computed by SqlItensKalperis. vun divides the stored nfivt by the
        // quantity, so 30 over 4 gives 7.5; the nfivt read here is the query's alias,
        // nfi_val_vendido times the quantity.
        d.ItemRascunho << Item("proref", 12, 'd') << Item("vun", 10, 'd', "#,##0.00")
                       << Item("nfivt", 10, 'd', "#,##0.00");
        d.ItemAutorizacao << Item("nfipprocod", 7, 'e', "#000");
    } else {
        d.TitulosRascunho << Txt("EMBALAGEM", 14) << Txt("REF", 7, 'd');
        d.TitulosAutorizacao << Txt("EMBALAGEM", 14);
        // Unlike the other priced layouts, lay0003 reads its unit price as stored, from nfivlunit,
        // and not from a vun column.
        d.ItemRascunho << Item("nfiuvedes", 14) << Item("proref", 7, 'd')
                       << Item("nfivlunit", 10, 'd', "#,##0.00")
                       << Item("nfivl", 10, 'd', "#,##0.00");
        d.ItemAutorizacao << Item("nfiuvedes", 14) << Item("nfiprocod", 7, 'e', "#000");
    }
    // Reached by KALPERIS and lay0003, whose branches have already added the two price values as
    // the last item parts. Titles and parts are matched by position, so these must stay last as
    // well.
    d.TitulosRascunho << Txt("PR.UNIT", 10, 'd') << Txt("PR.TOTAL", 10, 'd');
    d.TitulosAutorizacao << Txt("CODIGO", 7, 'd') << Txt("REFERENCIA", 10);
    return d;
}

// The inner join leaves out a line whose product has no row in pro. Lines come out by description,
// and nfiseq settles the order between equal descriptions. The four parameters are bound by
// position, in the order of the invoice's number key.
const char *const SqlItensLay0003 =
    "select nfiprocod, prodes, nficstcod, nfiuveun, nfiqtde, nfivlunit, nfivl, nfialiqicms, "
    "proref, nficfopcod, nfinfempparcod, nfiuvedes from nfi join pro on procod = nfiprocod "
    "where nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 and "
    "nfinfcod > 0 order by prodes, nfiseq";

// The unit price is the line value over the quantity (0 for a quantity of 0); a line whose
// product has no row in the product view of the company still prints.
const char *const SqlItensKalperis =
    "select nfipprocod, prodes, nfigtcst, nfipuveun, nfiqtde, "
    "coalesce(nfivt / nullif(nfiqtde, 0), 0) as vun, (nfi_val_vendido * nfiqtde) as nfivt, "
    "nfialiqicms, proref, nfippcod, nfigtcfopcod, nfinfempparcod from nfi left join vw_produto "
    "on nfipprocod = procod and ssegcod = nfipuvessegcod and estempparcod = nfinfempparcod "
    "where nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 and "
    "nfinfcod > 0 order by prodes, nfiseq";

// The order of the invoice's lines, its unit price and line value (MERIDALE).
const char *const SqlItensMeridale =
    "select nfiqtde, prodes, nfiuveun, nfiprocod, nfivlunit as vun, nfivl, nfinfempparcod, "
    "nfippcod from nfi join pro on procod = nfiprocod left join uve on uveprocod = procod and "
    "uvecod = nfiuvecod where nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and "
    "nfinfempparcod = :3 and nfinfcod > 0 order by prodes, nfiseq";

// Common frame of KALPERIS, CARVU and MERIDALE. It replaces the shared order and observation
// queries, which go through the invoice's nfpvcod, with those that find the order through the
// invoice's items.
TQuadroRascunho QuadroPorNumero(TLayout66 layout, int itensPorPagina, const char *sqlItens)
{
    TQuadroRascunho q = QuadroRascunho(Descricao(layout), itensPorPagina, 80);
    q.SqlItens = QString::fromLatin1(sqlItens);
    q.SqlPedido = SqlPedidoItensRascunho();
    q.SqlObservacao = SqlObservacaoItensRascunho();
    return q;
}

} // namespace

TQuadroRascunho QuadroRascunhoLay0003()
{
    // Keeps the shared order and observation queries of QuadroRascunho, so seller and observation
    // come from the order in the invoice's nfpvcod.
    TQuadroRascunho q = QuadroRascunho(Descricao(TLayout66::Lay0003), 37, 90);
    // Must be set explicitly: left at 0, the rule at an item page break would take LarguraRegra
    // and be 90 wide.
    q.LarguraRegraQuebra = 80;
    q.SqlItens = QString::fromLatin1(SqlItensLay0003);
    return q;
}

TQuadroRascunho QuadroRascunhoKalperis()
{
    TQuadroRascunho q = QuadroPorNumero(TLayout66::Kalperis, 40, SqlItensKalperis);
    // An empty array is not the same as no value. With no value the draft pass would send the
    // page's Pagina66 bytes; with this one it sends no set-up bytes, while the authorization
    // copies still get Pagina66.
    q.ControleRascunho = QByteArray();
    return q;
}

TQuadroRascunho QuadroRascunhoCarvu()
{
    TQuadroRascunho q = QuadroPorNumero(TLayout66::Carvu, 37, SqlItensKalperis);
    // The receipt names the current company.
    q.AoCarregarDados = [](TMotorLayout &motor, const Variant &) {
        // Runs for each invoice after the frame has loaded its data, so the name is there when the
        // totals are printed. The invoice key is ignored because the name does not depend on it.
        motor.DefineValor(QStringLiteral("empresa"), RetornaNomeEmpresa());
    };
    return q;
}

TQuadroRascunho QuadroRascunhoMeridale()
{
    return QuadroPorNumero(TLayout66::Meridale, 37, SqlItensMeridale);
}

void ImprimeRascunhoCarvu(const QString &selecao, const QString &porta, bool mostraTotal,
                          bool imprimeAutorizacao, const Variant &parametros)
{
    // The frame is a temporary that lives until Executa returns, so each call starts with fresh
    // counters and queries. Executa takes the bound parameters second, whereas the entry signature
    // has them last.
    TRascunhoLayout(QuadroRascunhoCarvu())
        .Executa(selecao, parametros, porta, mostraTotal, imprimeAutorizacao);
}

// The selection must supply nfdemi, nfcarcod, nfpesob and nfvc: this layout mixes the loading
// column of lay0003 with the date, weight and total columns of the other two.
void ImprimeRascunhoMeridale(const QString &selecao, const QString &porta, bool mostraTotal,
                             bool imprimeAutorizacao, const Variant &parametros)
{
    TRascunhoLayout(QuadroRascunhoMeridale())
        .Executa(selecao, parametros, porta, mostraTotal, imprimeAutorizacao);
}

// Reads the invoice under the other names of the twin columns: nfdtemi, nfcarcod, nfpesobruto and
// nfvl. It also needs pvnomecliente for the walk-in client, so a selection made for another layout
// may not be enough.
void ImprimeRascunhoLay0003(const QString &selecao, const QString &porta, bool mostraTotal,
                            bool imprimeAutorizacao, const Variant &parametros)
{
    TRascunhoLayout(QuadroRascunhoLay0003())
        .Executa(selecao, parametros, porta, mostraTotal, imprimeAutorizacao);
}

// Needs nfdemi, nfpvcarcod, nfpesob and nfvc in the selection, the same invoice columns as CARVU.
void ImprimeRascunhoKalperis(const QString &selecao, const QString &porta, bool mostraTotal,
                             bool imprimeAutorizacao, const Variant &parametros)
{
    TRascunhoLayout(QuadroRascunhoKalperis())
        .Executa(selecao, parametros, porta, mostraTotal, imprimeAutorizacao);
}
