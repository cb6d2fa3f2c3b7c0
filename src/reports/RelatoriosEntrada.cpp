/*
 * Builds four database-backed listings: two over the items of one goods entry, one over the items
 * of an import proposal, and one over product prices that is either a plain list or a list of
 * alterations. Each listing pairs a column layout with a function that turns the request's
 * parameters into a statement, and that function runs only when it is called for a request.
 * Columns, groupings and orders refer to the statement's output names as plain text, so a name
 * must be changed on both sides together. The registration at the end gives each report the name
 * it is requested by.
 */
#include "reports/RelatoriosEntrada.h"

#include "core/printing/ListagemRelatorio.h"
#include "reports/FiltrosRelatorio.h"

namespace {

using F = TFormatoColunaRelatorio;

// A value of the entry line per stock unit (quantity × multiplier), 0 for a line without
// quantity, as the entry update screen shows it.
QString PorUnidade(const QString &valor, const QString &nome)
{
    // For example, a line value of 120 with quantity 10 and multiplier 12 gives 120/(10*12) =
    // 1.00. A null quantity fails the test too, and so also gives 0. Both arguments become SQL
    // text, so they must be fixed column expressions and aliases from this code, never request
    // values.
    return QStringLiteral("case when nfi.nfiqtde > 0 then %1/(nfi.nfiqtde*nfi.nfiuvemult) else 0 "
                          "end as %2")
        .arg(valor, nome);
}

// The items of the entry "P_NFCOD" as the entry update screen lists them (entry operations other
// than adjustments, products with a stock row in the entry's company), with `colunas`; headed by
// the entry. Without an entry the report is refused; work copies (nfcod below 1) are never read.
TConsultaRelatorio ConsultaItensEntrada(const TParametrosRelatorio &p, const QStringList &colunas)
{
    // The code is demanded before any SQL is built, so a request without it never reaches the
    // statement.
    const qint64 nfcod =
        CodigoObrigatorio(p, QStringLiteral("P_NFCOD"), QStringLiteral("a entrada"));
    // The caller's columns are pasted after the shared ones, and may use the aliases nf, nfi, pro,
    // uve, est and s. The optional parts of the heading are wrapped in coalesce because
    // concatenating a null in SQL makes the whole text null. The left join on nfisugpr keeps items
    // that have no suggestion row, whose s columns are then null, while the inner joins drop items
    // lacking a matching operation, product, packaging or stock row.
    TConsultaRelatorio c(
        QStringLiteral("select nf.nfcod, nfi.nfiseq, 'NF ' || nf.nfnum || ' / ' || "
                       "coalesce(trim(nf.nfserie), '') || ' - ' || coalesce(f.pardes, '') || ' - "
                       "Emissão: ' || coalesce(to_char(nf.nfdtemi, 'dd/mm/yyyy'), '') as entrada, "
                       "nfi.nfiprocod, pro.prodes, uve.uvedes, (nfi.nfiqtde*nfi.nfiuvemult) as "
                       "qtde, ") +
        colunas.join(QStringLiteral(", ")) +
        QStringLiteral("\nfrom nf\n join opnf on nf.nfopnfcod = opnf.opnfcod and opnf.opnfnat = "
                       "'E' and opnf.opnftopnfcod <> 'AJ'\n left join par f on f.parcod = "
                       "nf.nfparcod\n join nfi on nfi.nfinfcod = nf.nfcod\n join pro on "
                       "pro.procod = nfi.nfiprocod\n join uve on uve.uveprocod = nfi.nfiprocod and "
                       "uve.uvecod = nfi.nfiuvecod\n join est on est.estprocod = nfi.nfiprocod and "
                       "est.estempparcod = nfi.nfinfempparcod\n left join nfisugpr s on "
                       "s.nfisugprnfcod = nf.nfcod and s.nfisugprprocod = nfi.nfiprocod and "
                       "s.nfisugpruvecod = nfi.nfiuvecod"));
    c.Condicao(QStringLiteral("nf.nfcod > 0"));
    c.Igual(QStringLiteral("nf.nfcod"), std::optional<qint64>(nfcod));
    // The company is matched on the entry itself, so asking for an entry together with another
    // company's code yields no rows.
    c.Igual(QStringLiteral("nf.nfempparcod"), p.Inteiro(QStringLiteral("P_EMP")));
    return c;
}

// What both listings of an entry share: the heading, the filter line and the items' order.
std::shared_ptr<TListagemRelatorio> ListagemItensEntrada(const QString &titulo,
                                                         const QStringList &colunas)
{
    // A new object is built on each call, so a caller can set its own columns on it without
    // touching the other listing.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = titulo;
    l->Paisagem = true;
    // The report covers one document, so it offers no date periods.
    l->Periodos = {};
    l->Filtros = {{"P_NFCOD", "Entrada", {}}, {"P_EMP", "Empresa", {}}};
    // The grouping relies on nfcod and the heading text entrada, both of which the shared select
    // must keep supplying even though no column prints them.
    l->Agrupamentos = {{"Entrada", "nfcod", "entrada", "nfcod"}};
    l->Ordens = {{"", "nfiseq"}};
    // The column list is captured by value because the function runs long after this call has
    // returned, when a captured reference would be dangling.
    l->Consulta = [colunas](const TParametrosRelatorio &p) {
        return ConsultaItensEntrada(p, colunas);
    };
    return l;
}

const TColunaRelatorio ColunasProdutoEntrada[] = {{"Código", "nfiprocod", 1.4, F::Inteiro},
                                                  {"Produto", "prodes", 4.4},
                                                  {"Emb.", "uvedes", 1.8},
                                                  {"Qtde", "qtde", 1.6, F::Quantidade}};

// Puts the product columns first and the listing's own columns after them, in the order given, so
// both entry listings start alike.
QList<TColunaRelatorio> ComProduto(std::initializer_list<TColunaRelatorio> colunas)
{
    QList<TColunaRelatorio> todas(std::begin(ColunasProdutoEntrada),
                                  std::end(ColunasProdutoEntrada));
    todas.append(QList<TColunaRelatorio>(colunas));
    return todas;
}

// The price listing's statement: every product of the filters in every price book of its stock
// company (the base book "P_LPCOD" and the books derived from it), as the pricing screen selects
// them, with the price row when there is one. Several books or companies come as a list of
// codes ("7861,7863"); anything else in their place is refused, never read as no filter.
TConsultaRelatorio ConsultaPrecosProduto(const TParametrosRelatorio &p, bool alteracao)
{
    // Books are joined through the company of the stock row, so a product stocked in two companies
    // with three books each gives six rows. A null estforalinha counts as in line. The price is
    // left joined, so a product without a price in a book still appears with empty prices. The
    // supplier is the one of the last entry, so P_FORN finds products last bought from it, not all
    // it can supply. The column ordem is 0 for a base book and 1 for a derived one, and a null
    // lplpcod also gives 0.
    TConsultaRelatorio c(QStringLiteral(
        "select pro.procod, pro.prodes, uve.uvedes, lp.lpcod, lp.lpdes, lp.lpuf, "
        "est.estempparcod, est.estcustoreal, preco.precoantvlvenda, preco.precovlvendaatual, "
        "preco.precovlvendafuturo, preco.precomargideal, coalesce(preco.precoalthorario, "
        "preco.precocadhorario) as precoalteracao, case when lp.lplpcod > 0 then 1 else 0 end as "
        "ordem\nfrom pro\n join uve on uve.uveprocod = pro.procod and uve.uvetipo = 'P'\n join est "
        "on est.estprocod = pro.procod and coalesce(est.estforalinha, 'N') <> 'S'\n join lp on "
        "lp.lpempparcod = est.estempparcod\n left join fpe f2 on f2.fpeprocod = pro.procod and "
        "f2.fpeforparcod = est.estforparcodultentr and f2.fpeempparcod = est.estempparcod\n left "
        "join preco on preco.precoprocod = pro.procod and preco.precolpcod = lp.lpcod"));
    c.Condicao(QStringLiteral("pro.procod > 0"));
    // The column names come from this fixed table and only the values come from the request. A new
    // filter on a whole-number code needs one more pair here and an entry in the listing's
    // Filtros.
    const std::pair<const char *, const char *> codigos[] = {
        {"P_FAMCOD", "pro.profamcod"},   {"P_SCATCOD", "pro.proscatcod"},
        {"P_CATCOD", "pro.procatcod"},   {"P_SECPCOD", "pro.prosecpcod"},
        {"P_DEPPCOD", "pro.prodeppcod"}, {"P_MARCASCOD", "pro.promarcascod"},
        {"P_FORN", "f2.fpeforparcod"}};
    for (const auto &[nome, coluna] : codigos)
        c.Igual(QString::fromLatin1(coluna), p.Inteiro(QString::fromLatin1(nome)));
    // The product period: the date of the last entry.
    if (!p.Sim(QStringLiteral("P_DTQD")))
        c.Periodo(QStringLiteral("est.estdtultentr"), p.Data(QStringLiteral("P_DTDE")),
                  p.Data(QStringLiteral("P_DTATE")));
    c.Em(QStringLiteral("est.estempparcod"), p.Inteiros(QStringLiteral("P_EMPCOD")));
    // The state is trimmed and put in capitals before the comparison, so " sp " is looked up as
    // "SP".
    c.Igual(QStringLiteral("lp.lpuf"), p.Texto(QStringLiteral("P_UF")).trimmed().toUpper());
    // The base books and the books derived from them.
    const QList<qint64> livros = p.Inteiros(QStringLiteral("P_LPCOD"));
    if (!livros.isEmpty()) {
        // Valor is called once for each place a code appears, in the order of the condition's
        // text: for 7861,7863 the two of lpcod come first, then the two of lplpcod. Merging the
        // loops would interleave the calls and break that order.
        QStringList base, derivado;
        for (qint64 livro : livros)
            base << c.Valor(livro);
        for (qint64 livro : livros)
            derivado << c.Valor(livro);
        // The parentheses keep the "or" together as one condition beside the other filters. Asking
        // for base book 7861 brings that book and each book whose lplpcod is 7861.
        c.Condicao(QStringLiteral("(lp.lpcod in (%1) or lp.lplpcod in (%2))")
                       .arg(base.join(QLatin1Char(',')), derivado.join(QLatin1Char(','))));
    }
    // The price period: the last alteration of the price, or its creation when never altered.
    if (!p.Sim(QStringLiteral("P_UDTQD")))
        c.Periodo(QStringLiteral("coalesce(preco.precoalthorario, preco.precocadhorario)"),
                  p.Data(QStringLiteral("P_UDTDE")), p.Data(QStringLiteral("P_UDTATE")));
    // The alterations: prices saved by the pricing screen over a different previous price.
    if (alteracao)
        c.Condicao(QStringLiteral("preco.precoalthorario is not null and "
                                  "preco.precoantvlvenda is distinct from "
                                  "preco.precovlvendaatual"));
    return c;
}

// The two price listings under one name: "P_ALT" "S" asks the alterations, anything else the
// list.
class TRelatorioAtualizacaoPreco : public TRelatorioPrograma
{
public:
    // Print and workbook both choose through Escolhida, so the same parameters give the same
    // listing in either form.
    TReportDocument Documento(const TParametrosRelatorio &p) const override
    {
        return Escolhida(p).Documento(p);
    }
    void Planilha(const TParametrosRelatorio &p, const QString &arquivo) const override
    {
        Escolhida(p).Planilha(p, arquivo);
    }

private:
    // The reference points into a listing owned by this object and is valid only while the report
    // lives.
    const TListagemRelatorio &Escolhida(const TParametrosRelatorio &p) const
    {
        return p.Sim(QStringLiteral("P_ALT")) ? *alteracao_ : *lista_;
    }
    // Both listings are built once with the report, and a request only picks one of them, so no
    // request changes them.
    std::shared_ptr<TListagemRelatorio> lista_ = ListagemPrecosProduto(false);
    std::shared_ptr<TListagemRelatorio> alteracao_ = ListagemPrecosProduto(true);
};

} // namespace

std::shared_ptr<TListagemRelatorio> ListagemSugestaoPreco()
{
    // The variations are absolute percentages, so they show the size of a change but not its
    // direction: a unit cost of 1.00 against a previous 0.80 gives abs(1 - 1.25) * 100 = 25, and
    // 1.00 against 1.25 gives 20. A previous cost or current price that is null or zero gives 0
    // instead of a division by it.
    auto l = ListagemItensEntrada(
        QStringLiteral("Sugestão de Preço"),
        {PorUnidade(QStringLiteral("nfi.nficustocompra"), QStringLiteral("custocompra")),
         QStringLiteral("coalesce(s.nfisugprcustocompraant, 0) as custoanterior"),
         QStringLiteral("case when s.nfisugprcustocompraant > 0 and nfi.nfiqtde > 0 then abs(1 - "
                        "(nfi.nficustocompra/(nfi.nfiqtde*nfi.nfiuvemult)/"
                        "s.nfisugprcustocompraant)) * 100 else 0 end as variacaocusto"),
         PorUnidade(QStringLiteral("nfi.nficustoreal"), QStringLiteral("custoreal")),
         QStringLiteral("s.nfisugprstp, s.nfisugprmargatual, s.nfisugprvlvendaatual, "
                        "s.nfisugprvlvendasug"),
         QStringLiteral("case when s.nfisugprvlvendaatual > 0 then abs(1 - "
                        "(s.nfisugprvlvendasug/s.nfisugprvlvendaatual)) * 100 else 0 end as "
                        "variacaopreco")});
    // Each second text must match a selected name or an alias above, such as variacaocusto. The
    // select's own order does not matter here.
    l->Colunas = ComProduto({{"C. Compra", "custocompra", 2.1, F::Valor},
                             {"C. Anterior", "custoanterior", 2.1, F::Valor},
                             {"% Var. C.", "variacaocusto", 1.8, F::Valor},
                             {"C. Contábil", "custoreal", 2.1, F::Valor},
                             {"% STP", "nfisugprstp", 1.5, F::Valor},
                             {"% Mg Atual", "nfisugprmargatual", 1.8, F::Valor},
                             {"Pr. Atual", "nfisugprvlvendaatual", 2.1, F::Valor},
                             {"Pr. Sugerido", "nfisugprvlvendasug", 2.1, F::Valor},
                             {"% Var. Pr.", "variacaopreco", 1.8, F::Valor}});
    return l;
}

std::shared_ptr<TListagemRelatorio> ListagemLevantamentoST()
{
    // The unit price is brought down from the packaging to the stock unit: 24.00 for a packaging
    // of 12 gives 2.00. A null or zero multiplier leaves the price as it is. Unlike the two values
    // from PorUnidade, it does not depend on the quantity.
    auto l = ListagemItensEntrada(
        QStringLiteral("Levantamento de ST"),
        {QStringLiteral("nfi.nfivl, case when nfi.nfiuvemult > 0 then "
                        "nfi.nfivlunit/nfi.nfiuvemult else nfi.nfivlunit end as vlnf, "
                        "nfi.nfialiqiva, nfi.nfibcicmsst, nfi.nfialiqicmsst, nfi.nfivlicmsst"),
         PorUnidade(QStringLiteral("nfi.nfivlicmsst"), QStringLiteral("vlst")),
         PorUnidade(QStringLiteral("nfi.nficustocompra"), QStringLiteral("custocompra"))});
    // The closing true is set on amounts of the whole line only. Unit values and percentages go
    // without it.
    l->Colunas = ComProduto({{"Vl. Total", "nfivl", 2.0, F::Valor, true},
                             {"Vl. Unit.", "vlnf", 1.8, F::Valor},
                             {"% MVA", "nfialiqiva", 1.5, F::Valor},
                             {"BC ST", "nfibcicmsst", 2.0, F::Valor, true},
                             {"% ST", "nfialiqicmsst", 1.4, F::Valor},
                             {"Vl. ST", "nfivlicmsst", 2.0, F::Valor, true},
                             {"ST Unit.", "vlst", 1.8, F::Valor},
                             {"Custo Compra", "custocompra", 1.9, F::Valor}});
    return l;
}

std::shared_ptr<TListagemRelatorio> ListagemPropostaImportacao()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Proposta de Importação");
    l->Paisagem = true;
    l->Periodos = {};
    l->Filtros = {{"P_PICOD", "Proposta", {}}, {"P_EMP", "Empresa", {}}};
    l->Colunas = {{"Código", "piiprocod", 1.4, F::Inteiro},
                  {"Descrição", "prodes", 4.0},
                  {"Emb.", "piiuvedes", 1.6},
                  {"Qtde", "piiqtde", 1.4, F::Quantidade},
                  {"Total", "piivl", 1.9, F::Valor, true},
                  {"Frete", "piivlfrete", 1.6, F::Valor, true},
                  {"Vl. Aduaneiro", "vladuaneiro", 1.9, F::Valor, true},
                  {"Desc.", "piivldesc", 1.5, F::Valor, true},
                  {"II", "piiimpvlii", 1.5, F::Valor, true},
                  {"IPI", "piivlipi", 1.5, F::Valor, true},
                  {"Pis", "piivlpis", 1.5, F::Valor, true},
                  {"Cofins", "piivlcofins", 1.5, F::Valor, true},
                  {"Siscomex", "piiimpvlsiscomex", 1.5, F::Valor, true},
                  {"BC ICMS", "piibcicms", 1.8, F::Valor, true},
                  {"Vl. ICMS", "piivlicms", 1.6, F::Valor, true}};
    // Always headed by the proposal, its numbers and parties.
    l->Agrupamentos = {{"Proposta", "picod", "proposta", "picod"}};
    // The product code settles the order of items that share a sequence number.
    l->Ordens = {{"", "piiseq, piiprocod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        const qint64 picod = CodigoObrigatorio(p, QStringLiteral("P_PICOD"),
                                               QStringLiteral("a proposta de importação"));
        // The customs value is item value plus freight plus the two charges, each null counting as
        // 0: 1000 + 100 + 20 + null gives 1120. The discount and the taxes stay out of it. The
        // client's label sits inside the coalesce, so it vanishes together with a missing client,
        // while the supplier's label stays. An item whose product is not found is kept with an
        // empty description, but a proposal without items gives no rows.
        TConsultaRelatorio c(QStringLiteral(
            "select pi.picod, 'Cotação: ' || "
            "coalesce(trim(pi.pinum), '') || ' - Processo: ' || coalesce(trim(pi.pinumproc), '') "
            "|| ' - Fornecedor: ' || coalesce(f.pardes, '') || coalesce(' - Cliente: ' || "
            "c.pardes, '') as proposta, i.piiseq, i.piiprocod, pro.prodes, i.piiuvedes, "
            "i.piiqtde, i.piivl, i.piivlfrete, coalesce(i.piivl, 0) + coalesce(i.piivlfrete, 0) + "
            "coalesce(i.piitaxaforn, 0) + coalesce(i.piitaxaorigem, 0) as vladuaneiro, "
            "i.piivldesc, i.piiimpvlii, i.piivlipi, i.piivlpis, i.piivlcofins, "
            "i.piiimpvlsiscomex, i.piibcicms, i.piivlicms\nfrom pi\n join pii i on i.piipicod = "
            "pi.picod\n left join pro on pro.procod = i.piiprocod\n left join par f on f.parcod = "
            "pi.piparcod\n left join par c on c.parcod = pi.picliparcod"));
        c.Igual(QStringLiteral("pi.picod"), std::optional<qint64>(picod));
        c.Igual(QStringLiteral("pi.piempparcod"), p.Inteiro(QStringLiteral("P_EMP")));
        return c;
    };
    return l;
}

// The alterations need a recorded alteration time and a previous price different from the current
// one. The comparison is "is distinct from", so a price going from null to 10.00 counts, which a
// plain <> would miss. Products without a price row therefore appear only in the plain list.
std::shared_ptr<TListagemRelatorio> ListagemPrecosProduto(bool alteracao)
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = alteracao ? QStringLiteral("Alteração de Preços de Produtos")
                          : QStringLiteral("Lista de Preços de Produtos");
    l->Paisagem = true;
    // When a period's first parameter is set to yes, its two dates are ignored and the statement
    // gets no condition for it.
    l->Periodos = {{"Última entrada", "P_DTQD", "P_DTDE", "P_DTATE"},
                   {"Alteração do preço", "P_UDTQD", "P_UDTDE", "P_UDTATE"}};
    l->Filtros = {{"P_LPCOD", "Livro", {}},
                  {"P_EMPCOD", "Empresa", {}},
                  {"P_UF", "UF", {}},
                  {"P_FORN", "Fornecedor", {}},
                  {"P_FAMCOD", "Família", {}},
                  {"P_DEPPCOD", "Departamento", {}},
                  {"P_SECPCOD", "Seção", {}},
                  {"P_CATCOD", "Categoria", {}},
                  {"P_SCATCOD", "Subcategoria", {}},
                  {"P_MARCASCOD", "Marca", {}}};
    l->Colunas = {{"Código", "procod", 1.5, F::Inteiro},
                  {"Produto", "prodes", 6.0},
                  {"Emb.", "uvedes", 2.0},
                  {"Livro", "lpdes", 3.5},
                  {"Custo Contábil", "estcustoreal", 2.2, F::Valor}};
    if (alteracao)
        l->Colunas << TColunaRelatorio{"Preço Anterior", "precoantvlvenda", 2.2, F::Valor};
    // These follow the previous price when it is present, so the alterations show old and new
    // price side by side. The alteration time falls back to the creation time for a price never
    // altered.
    l->Colunas << TColunaRelatorio{"Preço Atual", "precovlvendaatual", 2.2, F::Valor}
               << TColunaRelatorio{"Preço Futuro", "precovlvendafuturo", 2.2, F::Valor}
               << TColunaRelatorio{"Marg. Ideal", "precomargideal", 1.8, F::Valor}
               << TColunaRelatorio{"Alteração", "precoalteracao", 2.8, F::DataHora};
    // The pricing screen's order: product, then the base books, then the book's name.
    l->Ordens = {{"", "prodes, procod, ordem, lpdes, lpcod"}};
    // The flag is captured by value, which ties each listing to its own variant whatever the
    // request says. The choice by P_ALT is made earlier, in TRelatorioAtualizacaoPreco.
    l->Consulta = [alteracao](const TParametrosRelatorio &p) {
        return ConsultaPrecosProduto(p, alteracao);
    };
    return l;
}

std::shared_ptr<const TRelatorioPrograma> RelatorioAtualizacaoPrecoProduto()
{
    return std::make_shared<TRelatorioAtualizacaoPreco>();
}

void RegistrarRelatoriosEntrada()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_sugestao_preco"), ListagemSugestaoPreco());
    RegistrarListagemRelatorio(QStringLiteral("ov_levantamento_st"), ListagemLevantamentoST());
    RegistrarListagemRelatorio(QStringLiteral("ov_proposta_importacao"),
                               ListagemPropostaImportacao());
    // This one is registered as a program report rather than as a listing, because it has to
    // choose between two listings at each request.
    RegistrarRelatorioJasper(QStringLiteral("ov_atualizacao_preco_produto"),
                             RelatorioAtualizacaoPrecoProduto());
}
