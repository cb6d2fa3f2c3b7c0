/*
 * Builds printable listings over PostgreSQL stock data and registers them by name. A builder fills
 * a TListagemRelatorio with its layout and stores in Consulta a function that turns a request's
 * parameters into a TConsultaRelatorio. Columns, groupings and orders refer to the aliases of the
 * select, so a renamed alias has to be changed there too. Conditions are added after the statement
 * through Igual and Condicao, or written inside it with numbered placeholders whose values must be
 * bound in number order. The Consulta functions capture nothing, so a registered listing carries
 * no state between requests.
 */
#include "reports/RelatoriosEstoqueTransporte.h"

#include "core/printing/ListagemRelatorio.h"

namespace {

using F = TFormatoColunaRelatorio;

// The stock screens' classification, brand and family codes over pro `p` ("0", no filter).
void FiltrosClassificacao(TConsultaRelatorio &c, const TParametrosRelatorio &p)
{
    // The columns are fixed text that refers to the alias `p`, so a statement passed here must
    // have joined pro under that alias, as both callers do. Only the codes come from the request.
    const std::pair<const char *, const char *> codigos[] = {
        {"P_DEPP", "p.prodeppcod"}, {"P_SECP", "p.prosecpcod"},    {"P_CAT", "p.procatcod"},
        {"P_SCAT", "p.proscatcod"}, {"P_MARCA", "p.promarcascod"}, {"P_FAM", "p.profamcod"}};
    // A missing code gives an empty optional, for which Igual adds no condition, so the filters
    // combine freely: "P_CAT" 5 with "P_MARCA" 7 leaves the products that match both, whatever
    // their family.
    for (const auto &[nome, coluna] : codigos)
        c.Igual(QString::fromLatin1(coluna), p.Inteiro(QString::fromLatin1(nome)));
}

// The items of the inventory "P_INVCOD" as the count control screen lists them: products in
// line of the inventory's company, with the main packaging; the product filters of the screen
// (main supplier, classification, brand, family, only those available for sale).
TConsultaRelatorio ConsultaItensInventario(const TParametrosRelatorio &p)
{
    // The lateral join takes the 'P' packaging with the lowest uvecod, at most one row, so an item
    // is not repeated when its product has several; being a left join, it keeps a product that has
    // none, with empty texts. A missing count enters dif_contagens as zero: counts of 12 and 9
    // give 3, and 12 with no second count gives 12. The null contagem exists to print an empty
    // cell on the count sheet.
    TConsultaRelatorio c(QStringLiteral(
        "select i.i_proid as procod, p.prodes, coalesce(u.uvedes, '') as uvedes, "
        "coalesce(p.proref, '') as proref, coalesce(u.uvecodbar, '') as uvecodbar, i.i_qtde1, "
        "i.i_qtde2, i.i_qtdecont, coalesce(i.i_qtde1, 0) - coalesce(i.i_qtde2, 0) as "
        "dif_contagens, coalesce(e.estqtde, 0) as estqtde, coalesce(e.estqtdecont, 0) as "
        "estqtdecont, i.i_dif_estoque, i.i_dif_estoque_cont, cast(null as varchar) as contagem\n"
        "from itens_inventario i\n join inventario v on v.inv_id = i.i_inv_id and "
        "v.inv_empparcod = i.i_estempparcod\n join est e on e.estempparcod = i.i_estempparcod "
        "and e.estprocod = i.i_proid and coalesce(e.estforalinha, 'N') = 'N'\n join pro p on "
        "p.procod = i.i_proid\n left join lateral (select uvedes, uvecodbar from uve where "
        "uveprocod = p.procod and uvetipo = 'P' order by uvecod limit 1) u on true"));
    // Without an inventory there is nothing to list.
    c.Igual(QStringLiteral("i.i_inv_id"),
            std::optional<qint64>(p.Inteiro(QStringLiteral("P_INVCOD")).value_or(0)));
    // An exists instead of a join, so that a product with several matching fpe rows still comes
    // out once. Valor binds the code and returns its placeholder, which is what goes into the
    // text, so this condition needs no fixed position among the bound values.
    if (const auto forn = p.Inteiro(QStringLiteral("P_FORN")))
        c.Condicao(QStringLiteral("exists (select 1 from fpe y where y.fpeempparcod = "
                                  "i.i_estempparcod and y.fpeprocod = p.procod and y.fpetipo = "
                                  "'P' and y.fpeforparcod = ") +
                   c.Valor(*forn) + QLatin1Char(')'));
    FiltrosClassificacao(c, p);
    // Compared with exactly "S": an absent parameter or another text adds no condition, and
    // products not available for sale stay in the list.
    if (p.Texto(QStringLiteral("P_DISPVEN")) == QLatin1String("S"))
        c.Condicao(QStringLiteral("e.estdispven = 'S'"));
    return c;
}

// What both listings of an inventory share: the statement, its filter line and its order.
std::shared_ptr<TListagemRelatorio> ListagemItensInventario()
{
    auto l = std::make_shared<TListagemRelatorio>();
    // No period to print or filter by: the inventory's code alone decides which count is listed.
    l->Periodos = {};
    l->Filtros = {{"P_INVCOD", "Inventário", {}}, {"P_FORN", "Fornecedor", {}},
                  {"P_DEPP", "Departamento", {}}, {"P_SECP", "Seção", {}},
                  {"P_CAT", "Categoria", {}},     {"P_SCAT", "Subcategoria", {}},
                  {"P_MARCA", "Marca", {}},       {"P_FAM", "Família", {}}};
    // The code after the description settles the order of products that share a description, so
    // two runs over the same data print alike.
    l->Ordens = {{"", "prodes, procod"}};
    // Both listings run this one statement and differ in the columns they pick from it. A field
    // added for one of them is also read for the other, where it stays unseen until a column names
    // it.
    l->Consulta = ConsultaItensInventario;
    return l;
}

} // namespace

// Starts from the shared inventory listing and adds the columns that set the two counts beside the
// stock. A new object is built on each call, so changing it here does not reach the count sheet.
std::shared_ptr<TListagemRelatorio> ListagemInventario()
{
    auto l = ListagemItensInventario();
    l->Titulo = QStringLiteral("Inventário");
    l->Paisagem = true;
    // "Dif. Contagens" is worked out by the statement, whereas "Dif. Estoque" and "Dif. Contábil"
    // are read from the inventory item, not recomputed from the stock columns printed beside them.
    // The widths add up to 27.1, against 18.5 for the count sheet, which is why this one is
    // landscape.
    l->Colunas = {{"Código", "procod", 1.6, F::Inteiro},
                  {"Descrição", "prodes", 6.5},
                  {"Emb", "uvedes", 2.2},
                  {"Contagem 1", "i_qtde1", 2.0, F::Quantidade, true},
                  {"Contagem 2", "i_qtde2", 2.0, F::Quantidade, true},
                  {"Dif. Contagens", "dif_contagens", 2.2, F::Quantidade, true},
                  {"Contábil", "i_qtdecont", 2.0, F::Quantidade, true},
                  {"Estoque", "estqtde", 2.0, F::Quantidade, true},
                  {"Est. Contábil", "estqtdecont", 2.2, F::Quantidade, true},
                  {"Dif. Estoque", "i_dif_estoque", 2.2, F::Quantidade, true},
                  {"Dif. Contábil", "i_dif_estoque_cont", 2.2, F::Quantidade, true}};
    return l;
}

// Uses the same items, filters and order as the inventory listing, so a sheet and the later
// comparison can be read side by side when they get the same parameters.
std::shared_ptr<TListagemRelatorio> ListagemContagemInventario()
{
    auto l = ListagemItensInventario();
    l->Titulo = QStringLiteral("Lista de Produtos para Contagem");
    // Neither the stock nor the earlier counts appear among the columns. "contagem" is null in the
    // statement, so its cells print empty, and it is not marked for a total.
    l->Colunas = {{"Código", "procod", 1.6, F::Inteiro},
                  {"Descrição", "prodes", 6.5},
                  {"Emb", "uvedes", 2.2},
                  {"Referência", "proref", 2.2},
                  {"Cód Barras", "uvecodbar", 3.0},
                  {"Contagem", "contagem", 3.0}};
    return l;
}

// The items of the adjustment "P_AJUSTECOD" as its screen shows them, under a heading with the
// adjustment's reason, kind and date; entries and exits apart, each summed in packages.
std::shared_ptr<TListagemRelatorio> ListagemAjusteEstoque()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Ajuste de Estoque");
    l->Paisagem = true;
    l->Periodos = {};
    l->Filtros = {{"P_AJUSTECOD", "Ajuste", {}}};
    // Entries and exits have separate columns, both totalled, so the two sums stay apart instead
    // of cancelling out. "Mult." is a factor of the packaging and has no total, since adding
    // factors of different packagings means nothing.
    l->Colunas = {{"Código", "procod", 1.6, F::Inteiro},
                  {"Referência", "proref", 2.2},
                  {"Cód.Barras", "uvecodbar", 3.0},
                  {"Descrição", "prodes", 6.5},
                  {"Embalagem", "uvedes", 2.5},
                  {"UN", "uveun", 1.2},
                  {"Mult.", "uvemult", 1.5, F::Quantidade},
                  {"Natureza", "natureza", 1.8},
                  {"Entrada", "entrada", 2.0, F::Quantidade, true},
                  {"Saída", "saida", 2.0, F::Quantidade, true}};
    // Always headed by the adjustment.
    l->Agrupamentos = {{"Ajuste", "ajusteestcod", "ajuste", "ajusteestcod"}};
    l->Ordens = {{"", "prodes, procod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The packaging's description, unit and multiplier are read from the adjustment item; uve
        // gives only the barcode, through a left join that keeps an item whose packaging is not
        // found. An 'E' item of 5 fills entrada with 5 and leaves saida null, so it prints in one
        // column. The quantity is not multiplied: 3 boxes of 12 show as 3, with 12 under "Mult.".
        TConsultaRelatorio c(QStringLiteral(
            "select a.ajusteestcod, a.ajusteestcod || ' - ' || a.ajusteestmotivo || ' - "
            "Espécie: ' || a.ajusteestesp || ' - ' || to_char(a.ajusteestcadhorario, "
            "'dd/mm/yyyy hh24:mi') as ajuste, i.ajusteestiprocod as procod, coalesce(p.proref, "
            "'') as proref, coalesce(u.uvecodbar, '') as uvecodbar, p.prodes, i.ajusteestiuvedes "
            "as uvedes, i.ajusteestiuveun as uveun, i.ajusteestiuvemult as uvemult, case "
            "i.ajusteestinatureza when 'E' then 'Entrada' else 'Saída' end as natureza, case "
            "when i.ajusteestinatureza = 'E' then i.ajusteestiqtde end as entrada, case when "
            "i.ajusteestinatureza <> 'E' then i.ajusteestiqtde end as saida\n"
            "from ajusteest a\n join ajusteesti i on i.ajusteestiajusteestcod = a.ajusteestcod\n"
            " join pro p on p.procod = i.ajusteestiprocod\n left join uve u on u.uvecod = "
            "i.ajusteestiuvecod"));
        // Without an adjustment there is nothing to list.
        c.Igual(QStringLiteral("a.ajusteestcod"),
                std::optional<qint64>(p.Inteiro(QStringLiteral("P_AJUSTECOD")).value_or(0)));
        return c;
    };
    return l;
}

// The composition of the product "P_PRO" as its screen shows it: the raw materials with their
// accounting cost in the company "P_EMP" times the quantity and their weight, then the cost
// items; the total is the screen's production cost.
std::shared_ptr<TListagemRelatorio> ListagemComposicaoProduto()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Composição do Produto");
    l->Periodos = {};
    l->Filtros = {{"P_EMP", "Empresa", {}}, {"P_PRO", "Produto", {}}};
    // The unit cost has no total, as a sum of unit costs would say nothing; the cost times
    // quantity and the weight do.
    l->Colunas = {{"Código", "codigo", 1.6, F::Inteiro},
                  {"Descrição", "descricao", 6.0},
                  {"Embalagem", "uvedes", 2.2},
                  {"Referência", "proref", 2.2},
                  {"Qtde", "qtde", 2.0, F::Quantidade},
                  {"Custo Cont.", "custo", 2.0, F::Valor},
                  {"Custo Total", "custototal", 2.2, F::Valor, true},
                  {"Peso", "peso", 2.0, F::Quantidade, true}};
    // Always in its two parts.
    l->Agrupamentos = {{"Parte", "parte", "partedes", "parte"}};
    l->Ordens = {{"", "codigo"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The outer select makes one table of both parts, so that grouping and order can use the
        // names of the first branch. The second branch must keep the same ten positions, with
        // nulls where a cost item has no value. The company test sits in the join with est, so a
        // material without stock there stays listed, with a total cost of 0. A material costing
        // 2.50 with quantity 4 gives 10.00; with a cost item of 3.00 the production cost is 13.00.
        TConsultaRelatorio c(QStringLiteral(
            "select * from (select 1 as parte, 'Matérias-primas' as partedes, m.prompmpcod as "
            "codigo, p.prodes as descricao, u.uvedes, p.proref, m.prompmpqtde as qtde, "
            "e.estcustoreal as custo, coalesce(e.estcustoreal, 0) * m.prompmpqtde as "
            "custototal, coalesce(u.uvepesobruto, 0) * m.prompmpqtde as peso\n from promp m "
            "join pro p on p.procod = m.prompmpcod\n left join lateral (select uvedes, "
            "uvepesobruto from uve where uveprocod = p.procod and uvetipo = 'P' order by "
            "uvecod limit 1) u on true\n left join est e on e.estprocod = p.procod and "
            "e.estempparcod = :0\n where m.prompprocod = :1\n union all\n select 2, 'Itens "
            "de custo', c.proicpicpcod, i.icpdes, null, null, null, null, c.proicpv, null\n "
            "from proicp c join icp i on i.icpcod = c.proicpicpcod where c.proicpprocod = :1) "
            "x"));
        // The placeholders are already in the text, so what Valor returns is dropped and the order
        // of these two calls is what counts: swapped, the company would be read as the product.
        // ":1" serves both branches of the union and is bound once.
        c.Valor(p.Inteiro(QStringLiteral("P_EMP")).value_or(0)); // ":0"
        c.Valor(p.Inteiro(QStringLiteral("P_PRO")).value_or(0)); // ":1"
        return c;
    };
    return l;
}

// The products of the company "P_EMP" with stock pending release, as the pending stock screen
// lists them: the main packaging, the screen's product filters (a supplier of the product,
// classification, brand, family) and, when "P_DISPVENDA" is "S", only those available for sale.
std::shared_ptr<TListagemRelatorio> ListagemEstoquePendente()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Relação de Estoque Pendente");
    l->Periodos = {};
    l->Filtros = {{"P_EMP", "Empresa", {}},       {"P_FORN", "Fornecedor", {}},
                  {"P_DEPP", "Departamento", {}}, {"P_SECP", "Seção", {}},
                  {"P_CAT", "Categoria", {}},     {"P_SCAT", "Subcategoria", {}},
                  {"P_MARCA", "Marca", {}},       {"P_FAM", "Família", {}}};
    // The barcode and reference come as empty texts when missing; the pending quantity is the one
    // column totalled, and it adds up stock in the units est holds.
    l->Colunas = {{"Cod", "procod", 1.6, F::Inteiro},
                  {"Produto", "prodes", 6.5},
                  {"Embalagem", "uvedes", 2.5},
                  {"Referência", "proref", 2.5},
                  {"Cod.Barras", "uvecodbar", 3.0},
                  {"UN", "uveun", 1.2},
                  {"Qtde Pend.", "estqtdepend", 2.4, F::Quantidade, true}};
    l->Ordens = {{"", "prodes, procod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // Here the lateral join is an inner one: a product without a 'P' packaging is left out,
        // whereas the inventory listing keeps it. The limit still holds a product to one row,
        // which keeps the pending total from counting it twice.
        TConsultaRelatorio c(QStringLiteral(
            "select e.estprocod as procod, p.prodes, u.uvedes, coalesce(p.proref, '') as proref, "
            "coalesce(u.uvecodbar, '') as uvecodbar, u.uveun, e.estqtdepend\n from est e\n join "
            "pro p on p.procod = e.estprocod\n join lateral (select uvedes, uvecodbar, uveun "
            "from uve where uveprocod = p.procod and uvetipo = 'P' order by uvecod limit 1) u on "
            "true"));
        // Also drops the rows where the pending quantity is null, because a comparison with null
        // is not true.
        c.Condicao(QStringLiteral("e.estqtdepend > 0"));
        // The value is wrapped in an optional that is never empty, so the condition is added even
        // when no company came. Passing the parameter straight on would drop it and mix the stock
        // of several companies.
        c.Igual(QStringLiteral("e.estempparcod"),
                std::optional<qint64>(p.Inteiro(QStringLiteral("P_EMP")).value_or(0)));
        // Wider than the inventory's supplier filter: neither the company nor the kind of supplier
        // is tested, so one link between product and supplier is enough.
        if (const auto forn = p.Inteiro(QStringLiteral("P_FORN")))
            c.Condicao(QStringLiteral("exists (select 1 from fpe y where y.fpeprocod = p.procod "
                                      "and y.fpeforparcod = ") +
                       c.Valor(*forn) + QLatin1Char(')'));
        FiltrosClassificacao(c, p);
        // This screen's parameter is "P_DISPVENDA", while the inventory statement reads
        // "P_DISPVEN"; the two names are not interchangeable.
        if (p.Texto(QStringLiteral("P_DISPVENDA")) == QLatin1String("S"))
            c.Condicao(QStringLiteral("e.estdispven = 'S'"));
        return c;
    };
    return l;
}

// The goods transferred from the company "P_EMPTRANSF1" to "P_EMPTRANSF2" issued in the period,
// per product, as the transfer screen's query shows them: out, in and the balance in units.
// Invoices deleted or still a work copy (code not above zero) are left out.
std::shared_ptr<TListagemRelatorio> ListagemConsultaTransferencia()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Consulta de Transferência de Mercadorias");
    // The second field is empty because this period has no "any date" parameter; leaving a date
    // out opens that end instead.
    l->Periodos = {{"Emissão", "", "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_EMPTRANSF1", "Empresa Origem", {}}, {"P_EMPTRANSF2", "Empresa Destino", {}}};
    l->Colunas = {{"Cód.", "procod", 1.6, F::Inteiro},
                  {"Produto", "prodes", 6.5},
                  {"UN", "uveun", 1.2},
                  {"Embalagem", "uvedes", 2.5},
                  {"Qt. Saída", "qt_saida", 2.2, F::Quantidade, true},
                  {"Qt. Entrada", "qt_entrada", 2.2, F::Quantidade, true},
                  {"Saldo", "qt_saldo", 2.2, F::Quantidade, true}};
    l->Ordens = {{"", "prodes, procod"}};
    // The statement ends in a group by, so a condition added after it would be out of place; a new
    // filter belongs in the inner where with the next placeholder number. Quantities are turned
    // into units before they are summed: 10 boxes of 12 out and 4 boxes in give 120, 48 and a
    // balance of 72. Casting the issue moment to a date keeps the whole last day in the period.
    l->Consulta = [](const TParametrosRelatorio &p) {
        // Summed per product: the filters go inside, bound in the order they are written.
        TConsultaRelatorio c(QStringLiteral(
            "select p.procod, p.prodes, u.uveun, u.uvedes, coalesce(sum(case when o.opnfnat = "
            "'S' then i.nfiqtde * i.nfiuvemult end), 0) as qt_saida, coalesce(sum(case when "
            "o.opnfnat = 'E' then i.nfiqtde * i.nfiuvemult end), 0) as qt_entrada, sum(case when "
            "o.opnfnat = 'S' then i.nfiqtde * i.nfiuvemult else -i.nfiqtde * i.nfiuvemult end) "
            "as qt_saldo\n from nf n\n join opnf o on o.opnfcod = n.nfopnfcod\n join nfi i on "
            "i.nfinfcod = n.nfcod\n join pro p on p.procod = i.nfiprocod\n left join lateral "
            "(select uveun, uvedes from uve where uveprocod = p.procod and uvetipo = 'P' order "
            "by uvecod limit 1) u on true\n where n.nfcod > 0 and n.nfsta <> 'EX' and "
            "o.opnftopnfcod = 'TF' and n.nfempparcod = :0 and n.nfparcod = :1 and "
            "cast(n.nfdtemi as date) between coalesce(cast(:2 as date), '-infinity') and "
            "coalesce(cast(:3 as date), 'infinity')\n group by p.procod, p.prodes, u.uveun, "
            "u.uvedes"));
        // The origin is matched with the company of the invoice (":0") and the destination with
        // its party (":1"). A missing company is bound as 0 and not skipped, since skipping it
        // would shift the numbers that follow.
        c.Valor(p.Inteiro(QStringLiteral("P_EMPTRANSF1")).value_or(0));
        c.Valor(p.Inteiro(QStringLiteral("P_EMPTRANSF2")).value_or(0));
        // The list's order gives ":2" and ":3". An absent date is bound as null to hold its place,
        // and the statement turns it into -infinity or infinity: with just "P_DTATE" given, the
        // period runs from the beginning up to that day.
        for (const char *nome : {"P_DTDE", "P_DTATE"}) {
            const auto dia = p.Data(QString::fromLatin1(nome));
            c.Valor(dia ? Variant(*dia) : Variant::Null());
        }
        return c;
    };
    return l;
}

// The mirror of the blind check of the invoice "P_ENTRCOD": under the invoice's number, series,
// party, date and value, the items counted (what the screen lists), with the invoiced, given
// back and counted quantities in packagings.
std::shared_ptr<TListagemRelatorio> ListagemFichaEntradaCega()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Espelho da Entrada Cega");
    l->Periodos = {};
    l->Filtros = {{"P_ENTRCOD", "Entrada", {}}};
    l->Colunas = {{"Cód. Barras", "uvecodbar", 3.0},
                  {"Produto", "procod", 1.6, F::Inteiro},
                  {"Descrição", "prodes", 6.0},
                  {"Embalagem", "uvedes", 2.4},
                  {"Qtde. Nota", "qtdenf", 2.2, F::Quantidade, true},
                  {"Qtde. Dev.", "qtdedevol", 2.2, F::Quantidade, true},
                  {"Qtde. Conf.", "qtdeconfer", 2.2, F::Quantidade, true}};
    // Always headed by the invoice.
    l->Agrupamentos = {{"Nota Fiscal", "nfcod", "nota", "nfcod"}};
    l->Ordens = {{"", "prodes, procod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // Joining text with a null makes the whole text null, so the series, the party's name and
        // the value get a fallback to keep the heading from vanishing. The packaging is left
        // joined, which keeps a counted item whose packaging is not found.
        TConsultaRelatorio c(QStringLiteral(
            "select n.nfcod, 'Nota ' || n.nfnum || ' Série ' || coalesce(n.nfserie, '') || ' - ' "
            "|| n.nfparcod || ' ' || coalesce(r.pardes, '') || ' - ' || to_char(n.nfcadhorario, "
            "'dd/mm/yyyy') || ' - Valor ' || to_char(coalesce(n.nfvl, 0), 'FM999G999G990D00') as "
            "nota, coalesce(u.uvecodbar, '') as uvecodbar, i.entrcegaiprocod as procod, "
            "p.prodes, u.uvedes, i.entrcegaiqtdenf as qtdenf, i.entrcegaiqtdedevol as qtdedevol, "
            "i.entrcegaiqtdeconfer as qtdeconfer\n from entrcega e\n join nf n on n.nfcod = "
            "e.entrceganfcod\n left join par r on r.parcod = n.nfparcod\n join entrcegai i on "
            "i.entrcegaientrcegacodigo = e.entrcegacodigo\n join pro p on p.procod = "
            "i.entrcegaiprocod\n left join uve_base u on u.uvecod = i.entrcegaiuvecod"));
        c.Condicao(QStringLiteral("n.nfcod > 0"));
        // An item not yet counted, with a null or zero quantity, stays off the mirror even if the
        // invoice has a quantity for it.
        c.Condicao(QStringLiteral("i.entrcegaiqtdeconfer > 0"));
        // "P_ENTRCOD" is compared with the invoice's code held by the check, not with the check's
        // own code. A missing parameter becomes 0, which cannot match because the invoice's code
        // must be above zero.
        c.Igual(QStringLiteral("e.entrceganfcod"),
                std::optional<qint64>(p.Inteiro(QStringLiteral("P_ENTRCOD")).value_or(0)));
        return c;
    };
    return l;
}

// Builds the seven listings once and hands them over by name. No statement is made at this point,
// since Consulta waits for parameters. The names are what a request has to use, so renaming one
// breaks the screens that ask for it.
void RegistrarRelatoriosEstoqueTransporte()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_ficha_entrada_cega"), ListagemFichaEntradaCega());
    RegistrarListagemRelatorio(QStringLiteral("ov_consulta_transf_mercadoria"),
                               ListagemConsultaTransferencia());
    RegistrarListagemRelatorio(QStringLiteral("ov_relacao_estoque_pendente"),
                               ListagemEstoquePendente());
    RegistrarListagemRelatorio(QStringLiteral("ov_composicao_pro"), ListagemComposicaoProduto());
    RegistrarListagemRelatorio(QStringLiteral("ov_ajuste_estoque"), ListagemAjusteEstoque());
    RegistrarListagemRelatorio(QStringLiteral("ov_inventario"), ListagemInventario());
    RegistrarListagemRelatorio(QStringLiteral("ov_contagem_estoque_inventario"),
                               ListagemContagemInventario());
}
