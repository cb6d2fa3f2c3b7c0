/*
 * Builds the stock listings and registers them: each builder fills a TListagemRelatorio with
 * title, columns, filters, groupings and sort orders, plus a Consulta lambda that turns the
 * parameters of a request into SQL with bound values. The builders called by
 * RegistrarRelatoriosEstoque run at registration; the lambdas run later, when a report is asked
 * for. Column keys, grouping keys and sort texts name aliases of the SELECT, so renaming an alias
 * means changing all of them together. Listings that sum or window their rows put the conditions
 * on an inner query first and then wrap it with Agrega, so filters act before totals.
 */
#include "reports/RelatoriosEstoque.h"

#include "core/data/ConsultaSQL.h"
#include "core/printing/ListagemRelatorio.h"
#include "reports/FiltrosRelatorio.h"
#include "reports/ProdutoRelatorio.h"

namespace {

using F = TFormatoColunaRelatorio;

// The stock of the companies on the day "P_DTDE" (`nomeDia`): today's (or a day to come, or none
// sent) from est; a past day's from the latest daily closing on or before it. A company without a
// closing by then has no rows.
TConsultaRelatorio ConsultaPosicao(const TParametrosRelatorio &p, const QString &colunas,
                                   const QString &juncoes, const QString &nomeDia)
{
    // The caller names the day's parameter because the position report sends a single day in
    // "P_DTDE", while the stock value report closes its period with "P_DTATE".
    const auto dia = p.Data(nomeDia);
    // Compared with the server's date, so a workstation with a wrong clock can't switch the
    // source. An absent day makes this false and selects the current stock.
    const bool passado = dia && *dia < DataHoraServidor().date();
    // Both sources return the same six aliases, which lets the outer query ignore where they came
    // from; a column added to one must be added to the other. In the past branch, distinct on with
    // the date descending keeps one closing per company. For the 11th, ":0" is the 12th at
    // midnight, so a closing at 23:00 on the 11th still counts, and with closings on the 9th and
    // 10th the 10th is taken.
    const QString fonte =
        passado ? QStringLiteral(
                      "select f.estfechempparcod as emp, i.estfechiprocod as pro, "
                      "coalesce(i.estfechiqtde, 0) as qt, coalesce(i.estfechiqtdecont, 0) as "
                      "qtcont, i.estfechicustocompra as custo, i.estfechicustoreal as custocont "
                      "from (select distinct on (estfechempparcod) estfechcod, estfechempparcod "
                      "from estfech where estfechdt < :0 order by estfechempparcod, estfechdt "
                      "desc) f join estfechi i on i.estfechiestfechcod = f.estfechcod")
                : QStringLiteral("select estempparcod as emp, estprocod as pro, coalesce(estqtde, "
                                 "0) as qt, coalesce(estqtdecont, 0) as qtcont, estcustocompra as "
                                 "custo, estcustoreal as custocont from est");
    // The est row is joined even for a past day, so quantities and costs are those of the closing
    // while the attributes read through e, such as estforalinha and the CST, are the current ones.
    // The join is inner: a product without an est row in the company is left out. The five texts
    // go in with one arg call, which doesn't expand a % found inside an inserted text.
    TConsultaRelatorio c(QStringLiteral("select s.emp, %1, %2\nfrom (%3) s\n join est e on "
                                        "e.estempparcod = s.emp and e.estprocod = s.pro\n join "
                                        "pro p on p.procod = s.pro%4%5")
                             .arg(QString::fromLatin1(kColunasProduto), colunas, fonte,
                                  JuncoesProduto(QStringLiteral("s.emp")), juncoes));
    // The SQL text already contains ":0", so this has to be the first value bound; any condition
    // that binds a value before it would take that position and the closing date would receive the
    // wrong one.
    if (passado)
        c.Valor(dia->addDays(1)); // ":0", the day after
    // From here on the conditions bind their own values, after ":0" when there is one. They use
    // s.emp, the company of the chosen source, so they work for both sources.
    c.Em(QStringLiteral("s.emp"), p.Inteiros(QStringLiteral("P_EMP")));
    FiltroFornecedor(c, p, QStringLiteral("s.emp"));
    FiltrosProduto(c, p);
    // 0 adds no condition. A null estforalinha counts as not out of line: it fails the test for
    // 'S' in choice 1 and becomes 'N' through coalesce in choice 2, so each product falls in
    // exactly one of the two.
    const int foraDeLinha = Escolha0(p, QStringLiteral("P_FORADELINHA"), 3);
    if (foraDeLinha == 1)
        c.Condicao(QStringLiteral("e.estforalinha = 'S'"));
    else if (foraDeLinha == 2)
        c.Condicao(QStringLiteral("coalesce(e.estforalinha, 'N') <> 'S'"));
    // 0 adds no condition. s.qt was already coalesced to 0 in both sources, so a product with no
    // recorded quantity appears under choice 2. The test looks at the product's stock in the
    // company, in the lot listing too.
    const int situacao = Escolha0(p, QStringLiteral("P_SITEST"), 3);
    if (situacao == 1)
        c.Condicao(QStringLiteral("s.qt > 0"));
    else if (situacao == 2)
        c.Condicao(QStringLiteral("s.qt <= 0"));
    return c;
}

// The packaging a position shows: the principal one, or the alternative one with "P_UVE" 2.
QString JuncaoEmbalagem(const TParametrosRelatorio &p)
{
    // Every choice other than 2 falls back to the principal packaging, 'P'.
    const bool alternativa = Escolha0(p, QStringLiteral("P_UVE"), 3) == 2;
    // limit 1, with the lowest uvecod first, keeps a product with several packagings of the same
    // type from multiplying its stock row and its totals. The left join keeps products with no
    // such packaging; their uvedes and uvemult are null, and the callers turn these into an empty
    // text and a multiplier of 1.
    return QStringLiteral("\n left join lateral (select uvedes, uvemult from uve where uveprocod "
                          "= p.procod and uvetipo = '%1' order by uvecod limit 1) u on true")
        .arg(alternativa ? QLatin1Char('A') : QLatin1Char('P'));
}

} // namespace

// --- stock position ----------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemPosicaoEstoque(TFormaPosicaoEstoque forma)
{
    // forma drives two switches that must agree: the first selects the SQL aliases and joins, the
    // second the columns printed from them. A new column needs its alias in the first switch,
    // unless it is already among the shared ones.
    auto l = std::make_shared<TListagemRelatorio>();
    const QList<TColunaRelatorio> produto = {{"Código", "procod", 1.6, F::Inteiro},
                                             {"Produto", "prodes", 7.0},
                                             {"Embalagem", "uvedes", 2.5}};
    // Quantity and value carry the final true flag and the cost doesn't, since adding unit costs
    // of different products has no meaning.
    const QList<TColunaRelatorio> fisico = {{"Quantidade", "qtde", 2.2, F::Quantidade, true},
                                            {"Custo", "custo", 2.2, F::Valor},
                                            {"Valor", "valor", 2.6, F::Valor, true}};
    // A position belongs to one day, so there is no period; "P_DTDE" is presented as the first
    // filter instead.
    l->Periodos = {};
    l->Filtros = {{"P_DTDE", "Estoque do dia", {}}};
    l->Filtros += FiltrosLinhaProduto();
    l->Filtros +=
        {{"P_TIPOFORN", "Tipo Fornecedor", {"Todos", "Principal", "Alternativo"}},
         {"P_FORADELINHA", "Fora de Linha", {"Todos", "Sim", "Não"}},
         {"P_SITEST", "Condição", {"Todos", "Estoque Positivo", "Estoque Zero/Negativo"}}};
    // These are common to all four forms. CST and NCM are also grouping keys, and coalesce brings
    // the products without one together under an empty key instead of null.
    QString colunas = QStringLiteral(
        "coalesce(u.uvedes, '') as uvedes, coalesce(e.estcstpiscofinscod, '') as cst, "
        "coalesce(p.proncm, '') as ncm, s.custo, s.custocont");
    QString juncoes;
    switch (forma) {
    case TFormaPosicaoEstoque::Produto:
    case TFormaPosicaoEstoque::Broker:
        // The quantity is shown in packagings but the value is worked out in base units. With 120
        // units, a multiplier of 12 and a cost of 2.50, qtde is 10 and valor is 300.00. nullif
        // turns a zero multiplier into null and coalesce then into 1, which avoids a division by
        // zero. The cast is needed because PostgreSQL's round with a number of decimals takes
        // numeric, not double precision.
        colunas += QStringLiteral(", s.qt / coalesce(nullif(u.uvemult, 0), 1) as qtde, "
                                  "round(cast(s.qt * coalesce(s.custo, 0) as numeric), 2) as "
                                  "valor");
        break;
    case TFormaPosicaoEstoque::Lote:
        // Here a row is a lot, not a product: quantity and value come from l.estloteqtde, while
        // the unit cost remains that of the product in the company. Two lots of 30 and 20 units at
        // 4.00 give rows of 120.00 and 80.00.
        colunas += QStringLiteral(
            ", lt.lotedes, lt.lotedtvenc, coalesce(l.estloteqtde, 0) / coalesce(nullif(u.uvemult, "
            "0), 1) as qtde, round(cast(coalesce(l.estloteqtde, 0) * coalesce(s.custo, 0) as "
            "numeric), 2) as valor");
        // The join to estlote is inner, so products without lot rows leave this listing. The join
        // to lote is a left one, so a quantity whose lot record is absent still appears, with no
        // description or expiry date.
        juncoes = QStringLiteral("\n join estlote l on l.estloteempparcod = s.emp and "
                                 "l.estloteprocod = s.pro left join lote lt on lt.lotecod = "
                                 "l.estlotelotecod");
        break;
    case TFormaPosicaoEstoque::Contabil:
        // The physical pair and the accounting pair are kept apart: s.qt goes with s.custo,
        // s.qtcont with s.custocont. Both quantities are divided by the same packaging multiplier,
        // so they can be compared side by side.
        colunas += QStringLiteral(
            ", s.qt / coalesce(nullif(u.uvemult, 0), 1) as qtde, round(cast(s.qt * "
            "coalesce(s.custo, 0) as numeric), 2) as valor, s.qtcont / coalesce(nullif(u.uvemult, "
            "0), 1) as qtdecont, round(cast(s.qtcont * coalesce(s.custocont, 0) as numeric), 2) "
            "as valorcont");
        break;
    }
    // CST and NCM are appended after the shared product groupings, so the positions of the shared
    // ones, which the requests send as numbers, stay as they are in the other listings.
    QList<TAgrupamentoRelatorio> agrupamentos = AgrupamentosProduto();
    agrupamentos += {{"CST", "cst", "", "cst"}, {"NCM", "ncm", "", "ncm"}};
    l->ParametroAgrupamento = QStringLiteral("P_AGRUP");
    l->Agrupamentos = agrupamentos;
    // The unnamed entry at position 0 moves the real choices to 1 and 2, and repeats the
    // description order for a request that sends none. emp comes last so that one product's rows
    // from several companies keep a fixed order.
    l->ParametroOrdem = QStringLiteral("P_ORDEM");
    // Sent counted from 1.
    l->Ordens = {{"", "prodes, procod, emp"},
                 {"Descrição Produto", "prodes, procod, emp"},
                 {"Cód. Produto", "procod, emp"}};
    // The second half of the choice made above: title, columns and orientation, plus the grouping
    // rules of the two forms that differ.
    switch (forma) {
    case TFormaPosicaoEstoque::Produto:
        l->Titulo = QStringLiteral("Posição de Estoque");
        l->Colunas = produto + fisico;
        break;
    case TFormaPosicaoEstoque::Lote:
        l->Titulo = QStringLiteral("Posição de Estoque por Lote");
        // The lot columns sit between the product and the amounts because each amount on the row
        // is that of the lot.
        l->Colunas = produto +
                     QList<TColunaRelatorio>{{"Lote", "lotedes", 2.5},
                                             {"Validade", "lotedtvenc", 2.0, F::Data}} +
                     fisico;
        l->Paisagem = true;
        break;
    case TFormaPosicaoEstoque::Contabil:
        l->Titulo = QStringLiteral("Posição de Estoque Contábil");
        l->Colunas = produto + fisico +
                     QList<TColunaRelatorio>{{"Qt. Contábil", "qtdecont", 2.2, F::Quantidade, true},
                                             {"Custo Contábil", "custocont", 2.2, F::Valor},
                                             {"Valor Contábil", "valorcont", 2.6, F::Valor, true}};
        l->Paisagem = true;
        // The grouping is sent counted from 1.
        l->Agrupamentos = QList<TAgrupamentoRelatorio>{agrupamentos.first()} + agrupamentos;
        break;
    case TFormaPosicaoEstoque::Broker:
        l->Titulo = QStringLiteral("Posição de Estoque - Broker");
        // forn_codpro isn't among the aliases built in this method; it comes with the shared
        // kColunasProduto columns.
        l->Colunas =
            QList<TColunaRelatorio>{{"Cód. Fornecedor", "forn_codpro", 2.5}} + produto + fisico;
        l->Paisagem = true;
        // Always by principal supplier.
        l->ParametroAgrupamento.clear();
        // This depends on the supplier being the second entry returned by AgrupamentosProduto;
        // changing the order there would regroup this report without any error. With the parameter
        // name cleared above, "P_AGRUP" no longer chooses.
        l->Agrupamentos = {agrupamentos.at(1)};
        break;
    }
    // The captures are copies because the lambda outlives this call. The packaging join can't be
    // prepared outside with juncoes, since "P_UVE" is known only when a request arrives.
    l->Consulta = [forma, colunas, juncoes](const TParametrosRelatorio &p) {
        TConsultaRelatorio c =
            ConsultaPosicao(p, colunas, JuncaoEmbalagem(p) + juncoes, QStringLiteral("P_DTDE"));
        // fo is the supplier alias brought by JuncoesProduto. Products with no supplier would
        // otherwise form a group without a name in a report that is split by supplier.
        if (forma == TFormaPosicaoEstoque::Broker)
            c.Condicao(QStringLiteral("fo.forn_cod is not null"));
        return c;
    };
    return l;
}

// --- stock value -------------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemValorEstoque()
{
    // Sums the stock position by one classification and shows each group's share of the total. It
    // reuses ConsultaPosicao, so its choice between current stock and closing and its product
    // filters are the same as in the position report.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Valor de Estoque");
    l->Colunas = {{"Código", "chave", 2.0},
                  {"Descrição", "descricao", 7.5},
                  {"Quantidade", "qtde", 2.6, F::Quantidade, true},
                  {"Valor de Custo", "valor", 3.0, F::Valor, true},
                  {"% Part.", "perc", 2.0, F::Valor, true}};
    // Both dates describe the period, but the query reads "P_DTATE" alone: a stock value is a
    // balance at one moment, not a sum over days.
    l->Periodos = {{"Período", "", "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_AGRUP",
                   "Agrupamento",
                   {"", "Fornecedor", "Departamento", "Seção", "Categoria", "Subcategoria", "Marca",
                    "Família"}}};
    l->Filtros += FiltrosLinhaProduto();
    // Positions 0 and 4 are alike, so a request without an order gets the largest share first.
    l->ParametroOrdem = QStringLiteral("P_ORDEM");
    // Sent counted from 1.
    l->Ordens = {{"", "perc desc, descricao"},
                 {"Código", "chave"},
                 {"Descrição", "descricao, chave"},
                 {"Custo", "valor desc, descricao"},
                 {"Maior Participação", "perc desc, descricao"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // Pairs of code and description aliases, in the same order as the options of "P_AGRUP"
        // above after its blank one. An option added or moved there needs the same change here.
        static const char *const chaves[][2] = {
            {"forn_cod", "forn_des"}, {"depp_cod", "depp_des"}, {"secp_cod", "secp_des"},
            {"cat_cod", "cat_des"},   {"scat_cod", "scat_des"}, {"marca_cod", "marca_des"},
            {"fam_cod", "fam_des"}};
        // The choice counts from 1 and the table from 0: 3, "Seção", reads chaves[2]. The 7 passed
        // as limit has to match the number of pairs, or the index could leave the table.
        const auto &chave = chaves[Escolha1(p, QStringLiteral("P_AGRUP"), 7) - 1];
        // The stock closing the period.
        const TConsultaRelatorio c = ConsultaPosicao(
            p,
            QStringLiteral("s.qt, round(cast(s.qt * coalesce(s.custo, 0) as numeric), 2) as "
                           "valor"),
            QString(), QStringLiteral("P_DTATE"));
        // The first arg call fills in the two names, taken from the fixed table and never from the
        // request, and puts "%1" back in place for Agrega to replace with the inner query. Groups
        // worth 300 and 100 get 75.00 and 25.00 in perc; a total of zero gives null instead of a
        // division error. chave is cast to text, so ordering by "Código" compares characters and
        // "10" comes before "2".
        return Agrega(c, QStringLiteral("select chave, descricao, qtde, valor, round(100.0 * "
                                        "valor / nullif(sum(valor) over (), 0), 2) as perc from "
                                        "(select cast(%2 as text) as chave, max(%3) as "
                                        "descricao, sum(qt) as qtde, sum(valor) as valor from "
                                        "(%1) x group by 1) y")
                             .arg(QStringLiteral("%1"), QString::fromLatin1(chave[0]),
                                  QString::fromLatin1(chave[1])));
    };
    return l;
}

// --- stock turnover ----------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemGiroEstoque()
{
    // Compares the stock with the minimum quantity, one row per company and product. The figures
    // come ready from the view sd.vw_est; only the suggestion and the excess are derived here.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Giro de Estoque");
    l->Paisagem = true;
    l->Colunas = {{"Emp.", "emp", 1.3, F::Inteiro},
                  {"Código", "procod", 1.6, F::Inteiro},
                  {"Produto", "prodes", 7.0},
                  {"Embalagem", "uvedes", 2.5},
                  {"Estoque", "qtde", 2.2, F::Quantidade, true},
                  {"Venda/Dia", "girodia", 2.2, F::Quantidade, true},
                  {"Dias Estoque", "dias", 2.2, F::Quantidade},
                  {"Est. Mínimo", "qtmin", 2.2, F::Quantidade},
                  {"Sugestão", "sugestao", 2.2, F::Quantidade, true},
                  {"Excesso", "excesso", 2.2, F::Quantidade, true}};
    l->Filtros = FiltrosLinhaProduto();
    l->Filtros +=
        {{"P_CONDICAO",
          "Condição",
          {"Todos", "Somente produtos com sugestão de compra", "Somente protudos com excesso"}}};
    l->ParametroOrdem = QStringLiteral("P_ORDEM");
    // No blank entry here, unlike the orders that are sent counted from 1: position 0 is already
    // "Descrição".
    l->Ordens = {{"Descrição", "prodes, procod, emp"},
                 {"Código", "procod, emp"},
                 {"Quantidade", "qtde desc, prodes, emp"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // With a minimum of 50, a stock of 30 gives a suggestion of 20 and no excess, and a stock
        // of 80 gives an excess of 30 and no suggestion; greatest keeps the opposite figure at 0
        // instead of negative. pro and est add no column to the result: they supply the aliases p
        // and e for the product filters.
        TConsultaRelatorio c(QStringLiteral(
            "select v.est_emp_cod as emp, v.est_pro_cod as procod, v.est_pro_des as prodes, "
            "coalesce(v.est_uve_des, '') as uvedes, v.est_qt as qtde, v.est_girodia as girodia, "
            "v.est_duracao as dias, v.est_qtmin as qtmin, greatest(v.est_qtmin - v.est_qt, 0) as "
            "sugestao, greatest(v.est_qt - v.est_qtmin, 0) as excesso\nfrom sd.vw_est v\n join "
            "pro p on p.procod = v.est_pro_cod\n join est e on e.estempparcod = v.est_emp_cod "
            "and e.estprocod = v.est_pro_cod"));
        c.Em(QStringLiteral("v.est_emp_cod"), p.Inteiros(QStringLiteral("P_EMP")));
        // The view carries its own supplier column, so the filter compares it directly and
        // JuncoesProduto isn't needed.
        c.Igual(QStringLiteral("v.est_forn_cod"), p.Inteiro(QStringLiteral("P_FORN")));
        FiltrosProduto(c, p);
        // Both tests are strict, so a product exactly at its minimum shows up in neither choice 1
        // nor 2, only in the full list. They mirror the two greatest expressions: each choice
        // keeps the rows where its figure is above zero.
        const int condicao = Escolha0(p, QStringLiteral("P_CONDICAO"), 3);
        if (condicao == 1)
            c.Condicao(QStringLiteral("v.est_qtmin > v.est_qt"));
        else if (condicao == 2)
            c.Condicao(QStringLiteral("v.est_qt > v.est_qtmin"));
        return c;
    };
    return l;
}

// --- warehouse balance -------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemSaldoProdArmaz()
{
    // Totals the entries and exits of a period per product. The balance is that of the period's
    // movements, not the stock on hand, so it can be negative when more left than came in.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Saldo Armazenagem");
    l->Paisagem = true;
    l->Colunas = {{"Código", "procod", 1.6, F::Inteiro},
                  {"Produto", "prodes", 7.0},
                  {"Qt. Entrada", "qtent", 2.3, F::Quantidade, true},
                  {"Vl. Entrada", "vlent", 2.6, F::Valor, true},
                  {"Qt. Saída", "qtsai", 2.3, F::Quantidade, true},
                  {"Vl. Saída", "vlsai", 2.6, F::Valor, true},
                  {"Saldo", "qtsaldo", 2.3, F::Quantidade, true},
                  {"Vl. Saldo", "vlsaldo", 2.6, F::Valor, true}};
    l->Periodos = {{"Período", "", "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_TPDT", "Tipo de Data", {"", "Entrada", "Saída"}}};
    l->Filtros += FiltrosLinhaProduto();
    l->ParametroAgrupamento = QStringLiteral("P_AGRUP");
    l->Agrupamentos = AgrupamentosProduto();
    l->ParametroOrdem = QStringLiteral("P_ORDEM");
    // Sent counted from 1.
    l->Ordens = {{"", "prodes, procod"},
                 {"Produto", "prodes, procod"},
                 {"Qt. Entrada", "qtent desc, prodes"},
                 {"Vl. Entrada", "vlent desc, prodes"},
                 {"Qt. Saída", "qtsai desc, prodes"},
                 {"Vl.Saída", "vlsai desc, prodes"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The physical movements of the period (not the accounting-only ones), in base units,
        // valued at the stock row's purchase cost.
        TConsultaRelatorio c(
            QStringLiteral(
                "select %1, case when m.estmvnatcod = 'E' then m.estmvqtde * "
                "coalesce(m.estmvuvemult, 1) else 0 end as qtent, case when m.estmvnatcod = 'S' "
                "then m.estmvqtde * coalesce(m.estmvuvemult, 1) else 0 end as qtsai, "
                "coalesce(e.estcustocompra, 0) as custo\nfrom estmv m\n join est e on "
                "e.estempparcod = m.estmvempparcod and e.estprocod = m.estmvprocod\n join pro p "
                "on p.procod = m.estmvprocod%2")
                .arg(QString::fromLatin1(kColunasProduto),
                     JuncoesProduto(QStringLiteral("m.estmvempparcod"))));
        // Without the coalesce, a movement with a null estmvesp would be dropped too, because null
        // <> 'C' isn't true in SQL.
        c.Condicao(QStringLiteral("coalesce(m.estmvesp, '') <> 'C'"));
        c.Periodo(QStringLiteral("m.estmvcadhorario"), p.Data(QStringLiteral("P_DTDE")),
                  p.Data(QStringLiteral("P_DTATE")));
        c.Em(QStringLiteral("m.estmvempparcod"), p.Inteiros(QStringLiteral("P_EMP")));
        FiltroFornecedor(c, p, QStringLiteral("m.estmvempparcod"));
        // These conditions all go into the inner query, before the sums. The entry, exit and
        // balance tests below apply to a product's totals, so they go into the having clause
        // instead.
        FiltrosProduto(c, p);
        // The products that had an entry ("P_TPDT" 1) or an exit (2) in the period.
        const QString tipo = Escolha1(p, QStringLiteral("P_TPDT"), 2) == 1
                                 ? QStringLiteral("sum(qtent) > 0")
                                 : QStringLiteral("sum(qtsai) > 0");
        // An additional limit on top of the entry or exit test; when it isn't requested, an empty
        // text leaves the having clause with that test alone.
        const QString positivo = p.Sim(QStringLiteral("P_SALDOPOSITIVO"))
                                     ? QStringLiteral(" and sum(qtent) - sum(qtsai) > 0")
                                     : QString();
        // Entries of 10 units and exits of 4 at a cost of 5.00 give 50.00, 20.00, a balance of 6
        // and a balance value of 30.00. The numbers in group by are positions in the select list,
        // so a product column added there must also be added to the group by. custo isn't grouped
        // and therefore passes through max. The outermost select exists because vlsaldo needs
        // qtsaldo and custo already computed.
        return Agrega(
            c, QStringLiteral("select *, round(cast(qtsaldo * custo as numeric), 2) as vlsaldo "
                              "from (select procod, prodes, forn_cod, forn_des, depp_cod, "
                              "depp_des, secp_cod, secp_des, cat_cod, cat_des, scat_cod, "
                              "scat_des, marca_cod, marca_des, sum(qtent) as qtent, "
                              "round(cast(sum(qtent * custo) as numeric), 2) as vlent, "
                              "sum(qtsai) as qtsai, round(cast(sum(qtsai * custo) as numeric), 2) "
                              "as vlsai, sum(qtent) - sum(qtsai) as qtsaldo, max(custo) as custo "
                              "from (%1) x group by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 "
                              "having %2%3) y")
                   .arg(QStringLiteral("%1"), tipo, positivo));
    };
    return l;
}

// --- warehouse control -------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemControleArmazenagem()
{
    // Shows how long the stock on hand has been held, one row per company and product, with the
    // days counted from the last entry to the database's current date.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Controle de Armazenagem");
    l->Colunas = {{"Código", "procod", 1.6, F::Inteiro},
                  {"Produto", "prodes", 6.5},
                  {"NF Entrada", "nf", 1.8},
                  {"Dt. Entrada", "dtentrada", 2.0, F::Data},
                  {"Dias", "dias", 1.4, F::Inteiro},
                  {"Quantidade", "qtde", 2.2, F::Quantidade, true}};
    l->Filtros = {{"P_QTDIAS", "Qt. Dias", {}}, {"P_NF", "Nota Fiscal", {}}};
    l->Filtros += FiltrosLinhaProduto();
    l->ParametroAgrupamento = QStringLiteral("P_AGRUP");
    l->Agrupamentos = AgrupamentosProduto();
    // No order parameter is set, so this is the one order: the goods held longest come first.
    l->Ordens = {{"", "dias desc, prodes, procod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The stock still held, counted from its last entry invoice.
        TConsultaRelatorio c(
            QStringLiteral(
                "select * from (select %1, cast(e.estnfultentr as text) as nf, e.estdtultentr as "
                "dtentrada, current_date - e.estdtultentr as dias, "
                "coalesce(e.estqtde, 0) as qtde\nfrom est e\n join pro p on "
                "p.procod = e.estprocod%2")
                .arg(QString::fromLatin1(kColunasProduto),
                     JuncoesProduto(QStringLiteral("e.estempparcod"))));
        c.Condicao(QStringLiteral("coalesce(e.estqtde, 0) > 0"));
        // Without a last entry date there is nothing to count from, and dias would be null.
        c.Condicao(QStringLiteral("e.estdtultentr is not null"));
        c.Em(QStringLiteral("e.estempparcod"), p.Inteiros(QStringLiteral("P_EMP")));
        // The comparison is strict: with 30 sent, goods that entered exactly 30 days ago stay out
        // and those of 31 days ago come in. Valor binds the number and returns its placeholder for
        // the text; the cast makes it an integer, so that subtracting it from current_date gives a
        // date.
        if (const auto dias = p.Inteiro(QStringLiteral("P_QTDIAS")))
            c.Condicao(QStringLiteral("e.estdtultentr < current_date - cast(") + c.Valor(*dias) +
                       QStringLiteral(" as integer)"));
        c.Igual(QStringLiteral("e.estnfultentr"), p.Inteiro(QStringLiteral("P_NF")));
        FiltroFornecedor(c, p, QStringLiteral("e.estempparcod"));
        FiltrosProduto(c, p);
        // The query above opens "select * from (" and leaves the bracket open, so the added
        // conditions land inside, where the aliases e and p exist. This closes it, and must come
        // after the last condition.
        return Agrega(c, QStringLiteral("%1) x"));
    };
    return l;
}

// --- product cuts ------------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemCorteProduto()
{
    // Sums by product what was ordered and not delivered, valuing the same missing quantity twice,
    // at two prices.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Corte de Produto");
    l->Paisagem = true;
    l->Colunas = {{"Código", "procod", 1.6, F::Inteiro},
                  {"Produto", "prodes", 7.5},
                  {"Qt. Pedida", "qtped", 2.3, F::Quantidade, true},
                  {"Qt. Atendida", "qtate", 2.3, F::Quantidade, true},
                  {"Qt. Corte", "qtcorte", 2.3, F::Quantidade, true},
                  {"Vl. Falta", "vlfalta", 2.6, F::Valor, true},
                  {"Vl. Corte", "vlcorte", 2.6, F::Valor, true}};
    l->Periodos = {{"Período", "", "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_EMP", "Empresa", {}}, {"P_SUP", "Supervisor", {}}, {"P_RCA", "Vendedor", {}}};
    l->Filtros += FiltrosLinhaProduto();
    l->ParametroOrdem = QStringLiteral("P_ORDEM");
    // Sent counted from 1.
    l->Ordens = {{"", "prodes, procod"},
                 {"Produto", "prodes, procod"},
                 {"Vl. Falta", "vlfalta desc, prodes"},
                 {"Vl. Corte", "vlcorte desc, prodes"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The order lines of the period (orders not cancelled) that were not attended in full:
        // what is missing at the list price and the cut at the sold price.
        TConsultaRelatorio c(QStringLiteral(
            "select p.procod, p.prodes, coalesce(i.pviqtde, 0) as qtped, coalesce(i.pviqtdeate, "
            "0) as qtate, coalesce(i.pvivltab, 0) as vltab, coalesce(i.pvivlven, 0) as vlven\n"
            "from pvi i\n join pv v on v.pvempparcod = i.pvipvempparcod and v.pvcod = i.pvipvcod\n "
            "join pro p on p.procod = "
            "i.pviprocod"));
        // An order with a null status is kept, since coalesce makes it an empty text, which
        // differs from 'EX'.
        c.Condicao(QStringLiteral("coalesce(v.pvsta, '') <> 'EX'"));
        // Applied line by line, before the sums. A line attended beyond what was ordered is left
        // out, so its surplus can't offset a cut of the same product in another order, and every
        // difference summed below is positive.
        c.Condicao(QStringLiteral("coalesce(i.pviqtde, 0) > coalesce(i.pviqtdeate, 0)"));
        // The period is that of the order's registration, as the lines have no date of their own
        // in this query.
        c.Periodo(QStringLiteral("v.pvcadhorario"), p.Data(QStringLiteral("P_DTDE")),
                  p.Data(QStringLiteral("P_DTATE")));
        c.Em(QStringLiteral("v.pvempparcod"), p.Inteiros(QStringLiteral("P_EMP")));
        c.Igual(QStringLiteral("v.pvsupparcod"), p.Inteiro(QStringLiteral("P_SUP")));
        c.Igual(QStringLiteral("v.pvrcaparcod"), p.Inteiro(QStringLiteral("P_RCA")));
        FiltroFornecedor(c, p, QStringLiteral("v.pvempparcod"));
        // This query doesn't join est as e, as the others that use FiltrosProduto do, and it is
        // the one call that passes false.
        FiltrosProduto(c, p, false);
        // A line of 10 ordered and 7 attended, with a list price of 5.00 and a sold price of 4.50,
        // adds 3 to qtcorte, 15.00 to vlfalta and 13.50 to vlcorte. Rounding comes after the sum,
        // so cents aren't lost line by line.
        return Agrega(
            c, QStringLiteral("select procod, prodes, sum(qtped) as qtped, sum(qtate) as qtate, "
                              "sum(qtped - qtate) as qtcorte, round(cast(sum((qtped - qtate) * "
                              "vltab) as numeric), 2) as vlfalta, round(cast(sum((qtped - qtate) "
                              "* vlven) as numeric), 2) as vlcorte from (%1) x group by 1, 2"));
    };
    return l;
}

// --- product movement --------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemMovProduto()
{
    // A stock ledger: each movement with the balance after it, grouped by product.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Movimentação de Produto");
    l->Paisagem = true;
    // The balance has no true flag: it is already accumulated, and adding its rows up would count
    // the same stock many times.
    l->Colunas = {{"Data", "data", 3.0, F::DataHora},
                  {"Emp.", "emp", 1.3, F::Inteiro},
                  {"Documento", "doc", 2.0, F::Inteiro},
                  {"Tipo", "tipo", 5.0},
                  {"Entrada", "qtent", 2.3, F::Quantidade, true},
                  {"Saída", "qtsai", 2.3, F::Quantidade, true},
                  {"Saldo", "saldo", 2.3, F::Quantidade}};
    l->Periodos = {{"Período", "", "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_EMP", "Empresa", {}}, {"P_MOVPROCOD", "Produto", {}}};
    l->Agrupamentos = {{"Produto", "produto", "", "produto"}};
    // Has to follow the partition and order of the window in the query, company, then date, then
    // code. With another order the running balances would be printed out of sequence.
    l->Ordens = {{"Data", "emp, data, cod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The physical movements in base units; the balance runs from the one before the
        // period's first movement.
        TConsultaRelatorio c(QStringLiteral(
            "select m.estmvcod as cod, m.estmvempparcod as emp, m.estmvprocod as procod, "
            "m.estmvprocod || ' - ' || p.prodes as produto, m.estmvcadhorario as data, "
            "m.estmvdoccod as doc, coalesce(nullif(m.estmvtipo, ''), m.estmvrotina, '') as tipo, "
            "case when m.estmvnatcod = 'E' then 1 else -1 end * m.estmvqtde * "
            "coalesce(m.estmvuvemult, 1) as mov, coalesce(m.estmvestqtde, 0) as antes\n"
            "from estmv m\n join pro p on p.procod = m.estmvprocod"));
        // Accounting-only movements would shift the running sum away from the physical quantity,
        // so they are removed before the window is computed.
        c.Condicao(QStringLiteral("coalesce(m.estmvesp, '') <> 'C'"));
        c.Periodo(QStringLiteral("m.estmvcadhorario"), p.Data(QStringLiteral("P_DTDE")),
                  p.Data(QStringLiteral("P_DTATE")));
        c.Em(QStringLiteral("m.estmvempparcod"), p.Inteiros(QStringLiteral("P_EMP")));
        c.Igual(QStringLiteral("m.estmvprocod"), p.Inteiro(QStringLiteral("P_MOVPROCOD")));
        // mov is signed, and greatest splits it into two columns: -5 gives 0 in and 5 out. The
        // balance is the quantity before the first listed movement plus the sum so far: starting
        // from 100, movements of +20 and -5 show 120 and 115. The partition restarts it for each
        // company and product, even though the printed grouping is by product alone.
        return Agrega(
            c, QStringLiteral("select cod, emp, procod, produto, data, doc, tipo, greatest(mov, 0) "
                              "as qtent, greatest(-mov, 0) as qtsai, first_value(antes) over w + "
                              "sum(mov) over w as saldo from (%1) x window w as (partition by "
                              "emp, procod order by data, cod rows between unbounded preceding "
                              "and current row)"));
    };
    return l;
}

// --- stock conversions -------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemConversaoEstoque()
{
    // Lists production orders with one row per consumed product, next to the item produced from
    // it.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Conversão de Estoque");
    l->Paisagem = true;
    // Qt. Produzida has no true flag because it repeats on the row of each product consumed: 10
    // units made from three ingredients would add up to 30.
    l->Colunas = {{"Data", "data", 2.2, F::Data},
                  {"Produzido", "produzido", 6.0},
                  {"Qt. Produzida", "qtprod", 2.3, F::Quantidade},
                  {"Consumido", "consumido", 6.0},
                  {"Qt. Consumida", "qtcons", 2.3, F::Quantidade, true}};
    l->Periodos = {{"Período", "P_QDT", "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_EMP", "Empresa", {}}, {"P_OPCOD", "OP", {}}};
    l->Agrupamentos = {{"OP", "opcod", "op", "opcod"}};
    l->Ordens = {{"", "produzido, consumido"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The item is matched by order and by produced product, so in an order that makes several
        // items each consumption stays with its own. All joins are inner, so an item without
        // recorded consumption doesn't appear. pi and px are the same table pro, once for the
        // produced and once for the consumed product.
        TConsultaRelatorio c(QStringLiteral(
            "select o.opcod, 'OP ' || o.opcod || ' - ' || o.opsta as op, "
            "cast(o.opcadhorario as date) as data, i.opiprocod || ' - ' || pi.prodes as "
            "produzido, i.opiqtde as qtprod, x.opimpprocod || ' - ' || px.prodes as consumido, "
            "x.opimpqtde as qtcons\nfrom opimp x\n join opi i on i.opiopcod = x.opimpopiopcod "
            "and i.opiprocod = x.opimpopiprocod\n join op o on o.opcod = i.opiopcod\n join pro pi "
            "on pi.procod = i.opiprocod\n join pro px on px.procod = x.opimpprocod"));
        // "P_QDT" turns the period off: when it is set, the dates are ignored even if they were
        // sent.
        if (!p.Sim(QStringLiteral("P_QDT")))
            c.Periodo(QStringLiteral("o.opcadhorario"), p.Data(QStringLiteral("P_DTDE")),
                      p.Data(QStringLiteral("P_DTATE")));
        c.Em(QStringLiteral("o.opempparcod"), p.Inteiros(QStringLiteral("P_EMP")));
        c.Igual(QStringLiteral("o.opcod"), p.Inteiro(QStringLiteral("P_OPCOD")));
        return c;
    };
    return l;
}

// Each listing is built here and kept under the name by which it is requested, so this has to run
// before the first request. The four position reports share one builder and differ in the forma
// passed; a new form needs a case in both of its switches and a registration here.
void RegistrarRelatoriosEstoque()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_posicao_estoque"),
                               ListagemPosicaoEstoque(TFormaPosicaoEstoque::Produto));
    RegistrarListagemRelatorio(QStringLiteral("ov_posicao_estoque_lote"),
                               ListagemPosicaoEstoque(TFormaPosicaoEstoque::Lote));
    RegistrarListagemRelatorio(QStringLiteral("ov_posicao_estoque_cont"),
                               ListagemPosicaoEstoque(TFormaPosicaoEstoque::Contabil));
    RegistrarListagemRelatorio(QStringLiteral("ov_posicao_estoque_broker"),
                               ListagemPosicaoEstoque(TFormaPosicaoEstoque::Broker));
    RegistrarListagemRelatorio(QStringLiteral("ov_valor_estoque"), ListagemValorEstoque());
    RegistrarListagemRelatorio(QStringLiteral("ov_giro_estoque"), ListagemGiroEstoque());
    RegistrarListagemRelatorio(QStringLiteral("ov_saldo_prod_armaz"), ListagemSaldoProdArmaz());
    RegistrarListagemRelatorio(QStringLiteral("ov_controle_armazenagem"),
                               ListagemControleArmazenagem());
    RegistrarListagemRelatorio(QStringLiteral("ov_corte_produto"), ListagemCorteProduto());
    RegistrarListagemRelatorio(QStringLiteral("ov_mov_produto"), ListagemMovProduto());
    RegistrarListagemRelatorio(QStringLiteral("ov_conversao_estoque"), ListagemConversaoEstoque());
}
