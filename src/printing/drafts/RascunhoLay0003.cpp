/*
 * Describes two variants of one printed page and runs each through the draft engine. A single flag
 * picks the column names, widths and texts while the tables, the instalment cell and the item
 * columns are put together; the frame then adds the page size, the rule widths and the queries,
 * and the entry functions run it. The descriptions only name datasets, values and conditions,
 * which TRascunhoLayout binds for each invoice. A name used here must therefore be bound there,
 * and an item column must be an alias of the item query of the same variant.
 */
#include "printing/drafts/RascunhoLay0003.h"

#include "core/text/Texto.h"
#include "printing/drafts/SegmentosRascunho.h"

namespace {

using namespace rascunho;

QString Regra(char caractere, int largura)
{
    return RepeteCaractere(QLatin1Char(caractere), largura);
}

// The header of both layouts: lay0003 has its title, the walk-in client and the operation's
// status; KALPERIS the order's date and loading twins, the operation digit and the guarantor.
QList<TLinhaLayout> Cabecalho(bool kalperis)
{
    // Each variant reads its own twin of the issue date and of the load number. MontaSQLRascunho
    // selects both names of each pair, so either one is found in "nf".
    const char *emissao = kalperis ? "nfdemi" : "nfdtemi";
    const char *carga = kalperis ? "nfpvcarcod" : "nfcarcod";
    QList<TLinhaLayout> linhas;
    if (!kalperis)
        linhas << Linha(
            1, {ComControle(Txt(QStringLiteral("RASCUNHO"), 40, 'c', true),
                            QByteArrayLiteral("\x0e"), QByteArray(), TModoSaida::SoImpressora)});
    linhas << Linha(kalperis ? 1 : 0,
                    {Txt(QStringLiteral("AUTORIZACAO DE RECEBIMENTO DE MERCADORIA"))},
                    QStringLiteral("autorizacao"))
           << Linha(1,
                    {Seg({P::DeTexto("PEDIDO: "), P::DeCampo("pv", "pvcod", "0000000")}, 25, 'e',
                         true),
                     Seg({P::DeTexto("CONTROLE: "), P::DeCampo("nf", "nfnum", "000000")}, 25, 'e',
                         true),
                     Seg({P::DeTexto("DATA DE EMISSAO: "), P::DeCampo("nf", emissao, "dd/mm/yyyy")},
                         30, 'e', true)});
    // For an operation of status "C", KALPERIS prints the digit "2" from DigitoOperacao before the
    // description, while lay0003 prints the description followed by the status "C" itself.
    if (kalperis)
        linhas << Linha(3, {Seg({P::DeTexto("OPERACAO : "), P::DeValor("digito"), P::DeTexto(" "),
                                 P::DeCampo("opnf", "opnfdes")},
                                80, 'e', true)});
    else
        linhas << Linha(3, {Seg({P::DeTexto("OPERACAO : "), P::DeCampo("opnf", "opnfdes"),
                                 P::DeTexto(" "), P::DeCampo("opnf", "opnfsta")},
                                80, 'e', true)});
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
    // The whole guarantor text is composed in CarregaDadosRascunho. Its condition tests the same
    // pvavalparcod, so an order without a guarantor (code 0) takes up no line.
    if (kalperis)
        linhas << Linha(0, {Seg({P::DeValor("avalista")}, 80, 'e', true)},
                        QStringLiteral("avalista"));
    else
        linhas << Linha(
            8,
            {ComControle(Seg({P::DeTexto("CLIENTE: "), P::DeCampo("nf", "pvnomecliente")}),
                         Espaco16, QByteArray())},
            QStringLiteral("avulso"));
    // Address, city and locality carry no condition: for a walk-in client they still come from the
    // party registered on the invoice.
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

// Builds the description for either variant. Titles and item cells are parallel lists matched by
// position alone, so a column added to one needs its counterpart at the same place in the other.
TDescricaoLayout Descricao(bool kalperis)
{
    TDescricaoLayout d;
    d.Nome = kalperis ? QStringLiteral("LAY_RASCUNHO_KALPERIS") : QStringLiteral("lay0003");
    d.Pagina.ControleInicial = Pagina66;
    d.Pagina.LinhaEmBranco = QStringLiteral(" ");
    d.Pagina.Arquivo = QStringLiteral("Rascunho.txt");
    d.Pagina.MensagemUm = QStringLiteral("Foi impresso um rascunho.");
    // The engine puts the count in place of %1. The singular message serves a count of exactly 1,
    // so a run of 0 also uses this one.
    d.Pagina.MensagemVarios = QStringLiteral("Foram impressos %1 rascunhos.");
    d.Tabelas.insert(QStringLiteral("cabecalho"), Cabecalho(kalperis));
    // lay0003 takes the plan's description from the current instalment row, which works because
    // the engine moves to the first instalment before it prints this table. KALPERIS reads it from
    // "tc", which does not depend on the instalments.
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
    // Goes between cells and not before the first of a row. A cell is 9 + 11 + 8 = 28 columns, so
    // two cells with their separator take 57.
    d.Parcela.Separador = QStringLiteral(" ");
    // The same widths are passed to QuadroRascunho below for the rules around the instalments;
    // change both together or the rules of a page will differ in length.
    const int regra = kalperis ? 80 : 90;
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
    // None of these lines has a condition, so the heading prints even for an order without an
    // observation.
    d.Tabelas.insert(QStringLiteral("observacao"), {Linha(0, {Txt(QStringLiteral(" "))}),
                                                    Linha(0, {Txt(QStringLiteral(" Observacao:"))}),
                                                    Linha(0, {Txt(QStringLiteral(" "))})});
    // Both variants can read this one name because the query KALPERIS uses returns pvobs under the
    // alias pvobsnf.
    d.Observacao.Fontes = {P::DeCampo("obs", "pvobsnf")};
    d.Observacao.Largura = 80;

    // In lay0003 the draft columns add up to the 90 of its rule: 5 + 4 + 40, then 14 + 7 for
    // packaging and reference, then 10 + 10 for the prices.
    const int descricao = kalperis ? 44 : 40;
    d.TitulosRascunho = {Txt("QTDE", 5), Txt("UN", 4), Txt("DESCRICAO", descricao)};
    // Copied at this point, while the list holds only the shared columns; taken any later, the
    // copies would also get the draft's reference and price titles.
    d.TitulosAutorizacao = d.TitulosRascunho;
    const char *unidade = kalperis ? "nfipuveun" : "nfiuveun";
    d.ItemRascunho = {Item("nfiqtde", 5, 'e', "#,##0"), Item(unidade, 4),
                      Item("prodes", descricao)};
    // The quantity is right-aligned here, so two blanks keep it apart from the unit. No price cell
    // is added to the authorization items in either variant.
    d.ItemAutorizacao = {Item("nfiqtde", 5, 'd', "#,##0"), Txt("  "), Item(unidade, 4),
                         Item("prodes", descricao)};
    if (kalperis) {
        d.TitulosRascunho << Txt("REFERENCIA", 12, 'd');
        d.ItemRascunho << Item("proref", 12, 'd') << Item("vun", 10, 'd', "#,##0.00")
                       << Item("nfivt", 10, 'd', "#,##0.00");
        d.ItemAutorizacao << Item("nfipprocod", 7, 'e', "#000");
    } else {
        d.TitulosRascunho << Txt("EMBALAGEM", 14) << Txt("REF", 7, 'd');
        d.TitulosAutorizacao << Txt("EMBALAGEM", 14);
        d.ItemRascunho << Item("nfiuvedes", 14) << Item("proref", 7, 'd')
                       << Item("nfivlunit", 10, 'd', "#,##0.00")
                       << Item("nfivl", 10, 'd', "#,##0.00");
        d.ItemAutorizacao << Item("nfiuvedes", 14) << Item("nfiprocod", 7, 'e', "#000");
    }
    // Appended after the branch because the prices are the last item cells in both variants.
    d.TitulosRascunho << Txt("PR.UNIT", 10, 'd') << Txt("PR.TOTAL", 10, 'd');
    d.TitulosAutorizacao << Txt("CODIGO", 7, 'd') << Txt("REFERENCIA", 10);
    return d;
}

// Parameters :0 to :3 are the number, series, party and company, in the order ChaveNota builds
// them. The inner join returns only items whose product exists in pro.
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

} // namespace

TQuadroRascunho QuadroRascunhoLay0003()
{
    TQuadroRascunho q = QuadroRascunho(Descricao(false), 37, 90);
    // Narrows just the dashed rule printed before a page break inside an invoice; the '=' rules
    // keep the 90 given above.
    q.LarguraRegraQuebra = 80;
    q.SqlItens = QString::fromLatin1(SqlItensLay0003);
    return q;
}

TQuadroRascunho QuadroRascunhoKalperis()
{
    TQuadroRascunho q = QuadroRascunho(Descricao(true), 40, 80);
    // An empty control is still a control that has been set: AbreSaida uses it in place of the
    // page set-up for the drafts, while the authorization copies keep the description's own.
    q.ControleRascunho = QByteArray();
    q.SqlItens = QString::fromLatin1(SqlItensKalperis);
    // Here the orders are reached through the invoice's items (nfippcod) and not through the
    // invoice's own order number, for the seller and guarantor as well as for the observation.
    q.SqlPedido = SqlPedidoItensRascunho();
    q.SqlObservacao = SqlObservacaoItensRascunho();
    return q;
}

// The layout object lives for one run, so no dataset or cached client passes from one call to the
// next. Executa takes the parameters before the port, the reverse of this signature.
void ImprimeRascunhoLay0003(const QString &selecao, const QString &porta, bool mostraTotal,
                            bool imprimeAutorizacao, const Variant &parametros)
{
    TRascunhoLayout(QuadroRascunhoLay0003())
        .Executa(selecao, parametros, porta, mostraTotal, imprimeAutorizacao);
}

void ImprimeRascunhoKalperis(const QString &selecao, const QString &porta, bool mostraTotal,
                             bool imprimeAutorizacao, const Variant &parametros)
{
    TRascunhoLayout(QuadroRascunhoKalperis())
        .Executa(selecao, parametros, porta, mostraTotal, imprimeAutorizacao);
}
