/*
 * Builds the accounts-payable listings (settled, open, split by cost centre or account group, and
 * a summary) and registers each under its code. A builder fills a TListagemRelatorio with columns,
 * periods, filters, orders and groupings, and gives it a Consulta that turns the request's
 * parameters into a select with bound values. Base holds what the settled, open and split listings
 * share, and each then alters its own copy; the summary starts from an empty listing but reads the
 * same joins, kPagarJuncoes. Columns, groupings and orders refer to the select's aliases by name,
 * so an alias and its uses must change together.
 */
#include "reports/RelatoriosPagar.h"

#include "core/printing/ListagemRelatorio.h"
#include "reports/FiltrosRelatorio.h"
#include "reports/ProdutoRelatorio.h"

#include <optional>

namespace {

using F = TFormatoColunaRelatorio;

// The payable documents ("CP…") with their title (the first instalment link), account, group and
// cost centre.
const QString kPagar = QStringLiteral(
    "select d.doccod, d.docempparcod, cast(d.docdemi as date) as docdemi,\n"
    "  cast(d.docdvenc as date) as docdvenc, cast(d.docdlan as date) as docdlan,\n"
    "  cast(d.docdpag as date) as docdpag, cast(d.docdbai as date) as docdbai, d.docnum,\n"
    "  d.doc_notafiscal, d.docdevparcod as parceiro, p.pardes as parceiro_nome,\n"
    "  d.doc_conta_id, ct.conta_descricao, ct.conta_gc_id, gc.gc_descricao, d.doc_cc_id,\n"
    "  cc.cc_descricao, d.doctccod, tc.tcdes, d.docv,\n"
    "  cast(coalesce(d.docv, 0) + coalesce(d.docjurosb, 0) - coalesce(d.docdescb, 0) as "
    "numeric(15,2)) as valor_pago,\n"
    "  d.docobs, c.cprsta%1\n"
    "%2");

// Where the payable documents come from: the document, its partner, title, account, group, cost
// centre and collection type.
const QString kPagarJuncoes = QStringLiteral(
    "from doc d\n"
    "left join par p on p.parcod = d.docdevparcod\n"
    "left join lateral (select c.* from cde join cpr c on c.cprempparcod = "
    "cde.cdecprpgcprempparcod and c.cprcod = cde.cdecprpgcprcod where cde.cdedoccod = d.doccod "
    "order by c.cprcod limit 1) c on true\n"
    "left join cli on cli.cliparcod = d.docdevparcod\n"
    "left join conta ct on ct.conta_id = d.doc_conta_id\n"
    "left join grupo_conta gc on gc.gc_id = ct.conta_gc_id\n"
    "left join centro_custo cc on cc.cc_id = d.doc_cc_id\n"
    "left join tc on tc.tccod = d.doctccod");

// The split of the title: one line per split centre with its share (the title's own centre and
// the whole value when it has no split).
const QString kRateio = QStringLiteral(
    ",\n  coalesce(r.rc_cc_id, d.doc_cc_id) as rateio_cc,\n"
    "  rcc.cc_descricao as rateio_cc_descricao, rcc.cc_nivel as rateio_nivel,\n"
    "  coalesce(n2.cc_id, rcc.cc_id) as rateio_nv2, coalesce(n2.cc_descricao, "
    "rcc.cc_descricao) as rateio_nv2_descricao,\n"
    "  coalesce(n1.cc_id, n2.cc_id, rcc.cc_id) as rateio_nv1,\n"
    "  coalesce(n1.cc_descricao, n2.cc_descricao, rcc.cc_descricao) as rateio_nv1_descricao,\n"
    "  case when r.rc_id is null then d.docv when r.rc_perc is not null then cast(d.docv * "
    "r.rc_perc / 100 as numeric(15,2)) else r.rc_vl end as rateio_valor");
// Goes after kPagarJuncoes, whose "c" and "d" it uses, and n2 must come before n1, which reads
// n2's parent. A title with three split rows turns its document into three lines. For a level-2
// centre n2 stays null, so the coalesces in kRateio give the centre itself as level 2 and its
// parent as level 1; a level-1 centre stands for both levels.
const QString kRateioJuncao = QStringLiteral(
    "\nleft join rateio_conta r on r.rc_cprempparcod = c.cprempparcod and r.rc_cprcod = "
    "c.cprcod\n"
    "left join centro_custo rcc on rcc.cc_id = coalesce(r.rc_cc_id, d.doc_cc_id)\n"
    // The centre's ancestors: level 2 above a level-3 centre, level 1 above that.
    "left join centro_custo n2 on n2.cc_id = case when rcc.cc_nivel = 3 then rcc.cc_pai_id end\n"
    "left join centro_custo n1 on n1.cc_id = case when rcc.cc_nivel = 3 then n2.cc_pai_id when "
    "rcc.cc_nivel = 2 then rcc.cc_pai_id end");

// A pattern the screen sent ("%10.5%"), bound as it stands.
void Padrao(TConsultaRelatorio &c, const TParametrosRelatorio &p, const QString &nome,
            const QString &expressao)
{
    // The "%" and "_" in the text work as wildcards here, and the column is compared as text:
    // "%10.5%" finds 10.50 and also 110.50.
    const QString padrao = p.Texto(nome);
    // An empty text sets no condition; bound as a pattern, it would match nothing but empty text.
    if (!padrao.isEmpty())
        c.Condicao(QStringLiteral("cast(") + expressao + QStringLiteral(" as text) like ") +
                   c.Valor(padrao));
}

// The filters of the three screens: date type 1 issue (0), due (1) or entry (2); type 2 payment
// (1) or write-off (2).
void Filtros(TConsultaRelatorio &c, const TParametrosRelatorio &p)
{
    // Set here and not in kPagar, so a query built on kPagar that doesn't call Filtros has to add
    // it itself, as the open listing does.
    c.Condicao(QStringLiteral("d.doctipo like 'CP%'"));
    // The order is that of the codes 0, 1 and 2 of "P_TPDT1".
    static const char *const tipos1[] = {"d.docdemi", "d.docdvenc", "d.docdlan"};
    const int tipo1 = p.Indice(QStringLiteral("P_TPDT1"));
    // An unknown date type empties the listing instead of filtering on another date. The period
    // below is still added, so qMin keeps the index inside the array: a type of 5 reads entry 2,
    // but the false condition has already ruled out every row.
    if (tipo1 > 2)
        c.Condicao(QStringLiteral("false"));
    // The suffixes "1" and "2" tell apart the two periods that Base declares, such as "P_DTDE1"
    // and "P_DTDE2". Both can apply at once, for example due in one month and paid in another.
    PeriodoRelatorio(c, p, QStringLiteral("1"), QString::fromLatin1(tipos1[qMin(tipo1, 2)]));
    // Only 2 selects the write-off date; other values, and a missing one through the default of 1,
    // use the payment date.
    PeriodoRelatorio(c, p, QStringLiteral("2"),
                     p.Indice(QStringLiteral("P_TPDT2"), 1) == 2 ? QStringLiteral("d.docdbai")
                                                                 : QStringLiteral("d.docdpag"));
    c.Em(QStringLiteral("d.docempparcod"), p.Inteiros(QStringLiteral("P_EMP")));
    c.Em(QStringLiteral("d.docdevparcod"), p.Inteiros(QStringLiteral("P_PAR")));
    c.Igual(QStringLiteral("d.doctccod"), p.Inteiro(QStringLiteral("P_TC")));
    c.Igual(QStringLiteral("d.docfunparcod"), p.Inteiro(QStringLiteral("P_FUNCBAI")));
    c.Em(QStringLiteral("d.docdonocxcod"), p.Inteiros(QStringLiteral("P_CXB")));
    c.Em(QStringLiteral("d.doc_conta_id"), p.Inteiros(QStringLiteral("P_CONTA")));
    // The two numbers are taken as sent, with no mark to strip, unlike in the open listing.
    c.Contem(QStringLiteral("d.doc_notafiscal"), p.Texto(QStringLiteral("P_NF")));
    c.Contem(QStringLiteral("d.docnum"), p.Texto(QStringLiteral("P_DOCNUM")));
    // Value and observation go through Padrao because they arrive with their wildcards already in
    // place.
    Padrao(c, p, QStringLiteral("P_VL"), QStringLiteral("d.docv"));
    Padrao(c, p, QStringLiteral("P_OBS"), QStringLiteral("d.docobs"));
    // This is the document's own centre; the split listing filters the centres of the shares
    // separately, by "P_CCRINI" and "P_CCRFIM".
    c.Igual(QStringLiteral("d.doc_cc_id"), p.Inteiro(QStringLiteral("P_CC")));
    // The invoice range over the numeric invoice numbers.
    const QString numero = QStringLiteral(
        "case when d.doc_notafiscal ~ '^[0-9]{1,18}$' then cast(d.doc_notafiscal as bigint) end");
    // The case lets only texts of 1 to 18 digits reach the cast, so letters can't make the query
    // fail and the number always fits a bigint. "000123" compares as 123, while "12-A" becomes
    // null and drops out as soon as either end of the range is set.
    if (const auto ini = p.Inteiro(QStringLiteral("P_NOTAINI")))
        c.Condicao(numero + QStringLiteral(" >= ") + c.Valor(*ini));
    // Each end is added on its own, so a range may be open on one side; both ends are inclusive.
    if (const auto fim = p.Inteiro(QStringLiteral("P_NOTAFIM")))
        c.Condicao(numero + QStringLiteral(" <= ") + c.Valor(*fim));
}

// The title approved (1) or pending approval (2).
void SituacaoConta(TConsultaRelatorio &c, const TParametrosRelatorio &p)
{
    // The state comes from the title, which is null for a document without one. The coalesce
    // counts such a document as approved; without it the comparison would give null and the
    // document would show under neither choice. Zero sets no condition and a code above 2 empties
    // the listing.
    const int sit = p.Indice(QStringLiteral("P_SITCONTA"));
    if (sit == 1)
        c.Condicao(QStringLiteral("coalesce(c.cprsta, '') <> 'P'"));
    else if (sit == 2)
        c.Condicao(QStringLiteral("c.cprsta = 'P'"));
    else if (sit > 2)
        c.Condicao(QStringLiteral("false"));
}

// A text the open payables' screen sends with a mark of its own around it ("X123", "%50%"): the
// text as typed, matched as it stands.
QString SemMarcas(const TParametrosRelatorio &p, const QString &nome, QLatin1Char inicio,
                  std::optional<QLatin1Char> fim)
{
    // With no end mark given, a leading start mark is enough: "X123" gives "123".
    QString v = p.Texto(nome);
    // When an end mark is expected, both must be there or the text stays whole: "%50%" gives "50",
    // but "50%" is kept. The size test keeps a lone "%" from counting as both marks at once.
    if (v.startsWith(inicio) && (!fim || (v.size() >= 2 && v.endsWith(*fim)))) {
        // One mark is taken off each side, so further ones belong to the typed text: "%%50%%"
        // gives "%50%".
        v.remove(0, 1);
        if (fim)
            v.chop(1);
    }
    return v;
}

// The order matters to ListagemCPagRateio, which inserts its columns by position, counting from 0:
// "C.Custo" is 8 and "Cobrança" is 9. The open listing removes columns by field name, so it
// doesn't depend on the order.
QList<TColunaRelatorio> Colunas()
{
    return {
        {"Emissão", "docdemi", 1.6, F::Data},   {"Vencimento", "docdvenc", 1.6, F::Data},
        {"Pagamento", "docdpag", 1.6, F::Data}, {"Baixa", "docdbai", 1.6, F::Data},
        {"Documento", "docnum", 1.8},           {"NF", "doc_notafiscal", 1.4},
        {"Parceiro", "parceiro_nome", 3.4},     {"Conta", "conta_descricao", 2.4},
        {"C.Custo", "cc_descricao", 2.0},       {"Cobrança", "tcdes", 1.9},
        {"Valor", "docv", 1.8, F::Valor, true}, {"Valor Pago", "valor_pago", 1.9, F::Valor, true},
        {"Observação", "docobs", 2.6}};
}

// An entry here sets no condition; a filter works only where a listing's Consulta reads the
// parameter. The split range, for instance, is read by ListagemCPagRateio alone. The texts of
// "P_SITCONTA" follow the codes 0, 1 and 2 that SituacaoConta tests.
QList<TFiltroRelatorio> FiltrosPagar()
{
    return {{"P_EMP", "Empresa", {}},
            {"P_PAR", "Parceiro", {}},
            {"P_TC", "Cobrança", {}},
            {"P_FUNCBAI", "Funcionário", {}},
            {"P_CXB", "Caixa da Baixa", {}},
            {"P_CONTA", "Conta Gerencial", {}},
            {"P_GRUPOCONTA", "Grupo de Conta", {}},
            {"P_GRUPOCLI", "Grupo de Cliente", {}},
            {"P_CC", "Centro de Custo", {}},
            {"P_NF", "Nota Fiscal", {}},
            {"P_DOCNUM", "Doc/Cheque", {}},
            {"P_VL", "Valor", {}},
            {"P_OBS", "Observação", {}},
            {"P_NOTAINI", "Nota inicial", {}},
            {"P_NOTAFIM", "Nota final", {}},
            {"P_CCRINI", "Centro de Custo do Rateio de", {}},
            {"P_CCRFIM", "Centro de Custo do Rateio até", {}},
            {"P_SITCONTA", "Contas a Pagar", {"Todas", "Aprovadas", "Pendentes"}}};
}

// The document code after each field settles ties, so documents with the same date or partner keep
// a steady order.
QList<TOrdemRelatorio> Ordens()
{
    return {{"N.Fiscal", "doc_notafiscal, doccod"}, {"Dt.Emi", "docdemi, doccod"},
            {"Dt.Venc", "docdvenc, doccod"},        {"Dt.Pag", "docdpag, doccod"},
            {"Dt.Bai", "docdbai, doccod"},          {"Cliente", "parceiro_nome, doccod"}};
}

// Each call makes a new object, so a caller can remove columns or replace periods and orders
// without touching the other listings. The caller still has to set the groupings and the Consulta.
std::shared_ptr<TListagemRelatorio> Base(const QString &titulo)
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = titulo;
    l->Paisagem = true;
    l->Colunas = Colunas();
    l->Periodos = {{"Período", "P_DTQD1", "P_DTDE1", "P_DTATE1"},
                   {"Pagamento/Baixa", "P_DTQD2", "P_DTDE2", "P_DTATE2"}};
    l->Filtros = FiltrosPagar();
    l->ParametroOrdem = QStringLiteral("P_CLASSIF");
    l->Ordens = Ordens();
    l->ParametroDirecao = QStringLiteral("P_CLASSIFORDEM");
    return l;
}

} // namespace

std::shared_ptr<TListagemRelatorio> ListagemCPagQuitada()
{
    auto l = Base(QStringLiteral("Contas a Pagar Quitadas"));
    l->ParametroAgrupamento = QStringLiteral("P_AGRUP");
    // Each entry gives a heading, the key that separates the groups, the text shown and the order.
    // Grouping by partner code and showing the name keeps two partners of the same name apart.
    l->Agrupamentos = {{"Geral", "", "", ""},
                       {"Dt.Pagamento", "docdpag", "", "", F::Data},
                       {"Dt.Vencimento", "docdvenc", "", "", F::Data},
                       {"Dt.Emissão", "docdemi", "", "", F::Data},
                       {"Cobrança", "doctccod", "tcdes", "tcdes"},
                       {"Fornecedor", "parceiro", "parceiro_nome", "parceiro_nome"},
                       {"Conta Gerencial", "doc_conta_id", "conta_descricao", "conta_descricao"},
                       {"Grupo Conta", "conta_gc_id", "gc_descricao", "gc_descricao"},
                       {"Centro de Custo", "doc_cc_id", "cc_descricao", "cc_descricao"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The empty first argument removes the place for extra columns. Both arguments go into a
        // single arg call, so the text put in for one is not searched for the other's marker.
        TConsultaRelatorio c(kPagar.arg(QString(), kPagarJuncoes));
        c.Condicao(QStringLiteral("d.docsta = 'BA'"));
        Filtros(c, p);
        // The client and account groups are not part of Filtros; they rest on the joins to "cli"
        // and "ct" in kPagarJuncoes.
        c.Igual(QStringLiteral("cli.cli_cg_codigo"), p.Inteiro(QStringLiteral("P_GRUPOCLI")));
        c.Em(QStringLiteral("ct.conta_gc_id"), p.Inteiros(QStringLiteral("P_GRUPOCONTA")));
        return c;
    };
    return l;
}

std::shared_ptr<TListagemRelatorio> ListagemCPagAberto()
{
    auto l = Base(QStringLiteral("Contas a Pagar em Aberto"));
    // Payment date, write-off date and paid value are left off the page, though the shared select
    // still returns them.
    l->Colunas.removeIf([](const TColunaRelatorio &c) {
        return c.Campo == QLatin1String("docdpag") || c.Campo == QLatin1String("docdbai") ||
               c.Campo == QLatin1String("valor_pago");
    });
    // Replaces the two periods of Base with one whose parameters have no suffix, which is why the
    // query passes an empty suffix to PeriodoRelatorio.
    l->Periodos = {{"Período", "P_DTQD", "P_DTDE", "P_DTATE"}};
    l->Filtros.prepend({"P_SIT", "Situação", {"Todas", "Vencidas", "A Vencer"}});
    l->Filtros << TFiltroRelatorio{"P_USUFUN", "Usuário de Lançamento", {}}
               << TFiltroRelatorio{"P_COB", "Cobrança", {}}
               << TFiltroRelatorio{"P_TCTDOC", "Tipo de Cobrança", {}};
    l->ParametroAgrupamento = QStringLiteral("P_AGRUP");
    l->Agrupamentos = {{"Geral", "", "", ""},
                       {"Dt.Vencimento", "docdvenc", "", "", F::Data},
                       {"Fornecedor", "parceiro", "parceiro_nome", "parceiro_nome"}};
    // Replaces the orders of Base, leaving out those by payment and write-off date.
    l->Ordens = {{"N.Fiscal", "doc_notafiscal, doccod"},
                 {"Dt.Emi", "docdemi, doccod"},
                 {"Dt.Venc", "docdvenc, doccod"},
                 {"Fornecedor", "parceiro_nome, doccod"}};
    // Doesn't call Filtros, since this screen's parameters differ: one period, "P_COB" for the
    // collection type, and marks around the typed texts.
    l->Consulta = [](const TParametrosRelatorio &p) {
        TConsultaRelatorio c(kPagar.arg(QString(), kPagarJuncoes));
        c.Condicao(QStringLiteral("d.doctipo like 'CP%'"));
        // The coalesce keeps documents with no state in the list: a null tested with "not in"
        // gives null, which would drop them.
        c.Condicao(QStringLiteral("coalesce(d.docsta, '') not in ('BA', 'RN', 'EX')"));
        // Date type: issue (0), due (1) or entry (2).
        static const char *const tipos[] = {"d.docdemi", "d.docdvenc", "d.docdlan"};
        // The result indexes the array with no further check, so the 3 has to stay equal to the
        // number of entries.
        const int tipo = Escolha0(p, QStringLiteral("P_TPDT"), 3);
        PeriodoRelatorio(c, p, QString(), QString::fromLatin1(tipos[tipo]));
        c.Em(QStringLiteral("d.docempparcod"), p.Inteiros(QStringLiteral("P_EMP")));
        c.Em(QStringLiteral("d.docdevparcod"), p.Inteiros(QStringLiteral("P_PAR")));
        c.Igual(QStringLiteral("c.cprfunparcod"), p.Inteiro(QStringLiteral("P_USUFUN")));
        // Overdue (1) or not yet due (2) on the server's date.
        const int sit = Escolha0(p, QStringLiteral("P_SIT"), 3);
        // A document due today is not overdue: the first test is strictly below the current date
        // and the second includes it. One without a due date shows under neither.
        if (sit == 1)
            c.Condicao(QStringLiteral("cast(d.docdvenc as date) < current_date"));
        else if (sit == 2)
            c.Condicao(QStringLiteral("cast(d.docdvenc as date) >= current_date"));
        c.Em(QStringLiteral("d.doc_conta_id"), p.Inteiros(QStringLiteral("P_CONTA")));
        c.Igual(QStringLiteral("d.doctccod"), p.Inteiro(QStringLiteral("P_COB")));
        // The screen sends the numbers behind an "X" and the value and observation between
        // "%": the typed text is looked for as it stands, "%" and "_" included.
        c.Contem(QStringLiteral("d.doc_notafiscal"),
                 SemMarcas(p, QStringLiteral("P_NF"), QLatin1Char('X'), std::nullopt));
        c.Contem(QStringLiteral("d.docnum"),
                 SemMarcas(p, QStringLiteral("P_DOCNUM"), QLatin1Char('X'), std::nullopt));
        // The value is searched as text, so "%50%" is stripped to "50" and finds 50.00 as well as
        // 150.00.
        c.Contem(QStringLiteral("cast(d.docv as text)"),
                 SemMarcas(p, QStringLiteral("P_VL"), QLatin1Char('%'), QLatin1Char('%')));
        c.Contem(QStringLiteral("d.docobs"),
                 SemMarcas(p, QStringLiteral("P_OBS"), QLatin1Char('%'), QLatin1Char('%')));
        SituacaoConta(c, p);
        c.Igual(QStringLiteral("d.doc_cc_id"), p.Inteiro(QStringLiteral("P_CC")));
        c.Igual(QStringLiteral("cli.cli_cg_codigo"), p.Inteiro(QStringLiteral("P_GRUPOCLI")));
        c.Igual(QStringLiteral("tc.tctdoc"), p.Texto(QStringLiteral("P_TCTDOC")));
        return c;
    };
    return l;
}

// The flag changes the title, the columns and the groupings; the query is the same for both
// listings and captures nothing.
std::shared_ptr<TListagemRelatorio> ListagemCPagRateio(bool grupo)
{
    auto l = Base(grupo ? QStringLiteral("Contas a Pagar por Grupo de Contas")
                        : QStringLiteral("Contas a Pagar por Centro de Custo"));
    // Position 9 puts the split centre between "C.Custo" and "Cobrança". It is inserted before the
    // account group at 8, because the other way round the later positions would already have moved
    // by one.
    l->Colunas.insert(9, {"C.Custo Rateio", "rateio_cc_descricao", 2.4});
    if (grupo)
        l->Colunas.insert(8, {"Grupo de Conta", "gc_descricao", 2.4});
    // A document split over several centres shows once per share: only the shares add up.
    for (TColunaRelatorio &c : l->Colunas)
        c.Total = false;
    // Added after the loop that clears the totals, so it is the one column that still adds up.
    l->Colunas << TColunaRelatorio{"Valor Rateio", "rateio_valor", 1.9, F::Valor, true};
    if (grupo) {
        l->ParametroAgrupamento = QStringLiteral("P_AGRUP");
        l->Agrupamentos = {
            {"Centro Custo", "rateio_cc", "rateio_cc_descricao", "rateio_cc_descricao"},
            {"Centro Custo nv1", "rateio_nv1", "rateio_nv1_descricao", "rateio_nv1_descricao"},
            {"Centro Custo nv2", "rateio_nv2", "rateio_nv2_descricao", "rateio_nv2_descricao"}};
    } else {
        l->Agrupamentos = {
            {"Centro de Custo", "rateio_cc", "rateio_cc_descricao", "rateio_cc_descricao"}};
    }
    l->Consulta = [](const TParametrosRelatorio &p) {
        // kRateio opens with a comma to carry on the select list. A document of 1000.00 split 60%
        // and 40% gives lines of 600.00 and 400.00; a share without a percentage uses its fixed
        // value, and a document without a split gives one line with its whole value.
        TConsultaRelatorio c(kPagar.arg(kRateio, kPagarJuncoes + kRateioJuncao));
        c.Condicao(QStringLiteral("d.docsta <> 'EX'"));
        Filtros(c, p);
        SituacaoConta(c, p);
        // The range tests the centre of each share, not of the document: with shares in centres 10
        // and 20, a range of 10 to 15 shows only the first line.
        if (const auto ini = p.Inteiro(QStringLiteral("P_CCRINI")))
            c.Condicao(QStringLiteral("coalesce(r.rc_cc_id, d.doc_cc_id) >= ") + c.Valor(*ini));
        if (const auto fim = p.Inteiro(QStringLiteral("P_CCRFIM")))
            c.Condicao(QStringLiteral("coalesce(r.rc_cc_id, d.doc_cc_id) <= ") + c.Valor(*fim));
        return c;
    };
    return l;
}

std::shared_ptr<TListagemRelatorio> ListagemCPagResumo()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Contas a Pagar - Resumo");
    l->Colunas = {{"Apresentação", "descricao", 7.0},
                  {"Títulos", "quantidade", 1.6, F::Inteiro, true},
                  {"Valor", "valor", 2.6, F::Valor, true}};
    l->Periodos = {{"Período", "P_DTQD", "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_EMP", "Empresa", {}},
                  {"P_SIT", "Situação", {"Todas", "Vencidas", "A Vencer"}},
                  {"P_FORN", "Parceiro", {}},
                  {"P_GCONTA", "Grupo de Conta", {}},
                  {"P_CONTA", "Conta Gerencial", {}}};
    // "P_APR" counts from one; "Mês/Semana" heads the weeks by their month.
    l->ParametroAgrupamento = QStringLiteral("P_APR");
    // The entries run parallel to the rows of "chaves" in the query, from 0 to 7. Only entry 2,
    // the weeks, has a heading, fed by "mes" and "mes_texto", so a new presentation needs a place
    // in both lists.
    l->Agrupamentos = {
        {"Geral", "", "", ""}, {"Geral", "", "", ""}, {"Mês", "mes", "mes_texto", "mes"},
        {"Geral", "", "", ""}, {"Geral", "", "", ""}, {"Geral", "", "", ""},
        {"Geral", "", "", ""}, {"Geral", "", "", ""}};
    // Sorts by "ordem" because the shown text may not sort by time: as MM/YYYY, month 01 of a year
    // would come before month 12 of the year before.
    l->Ordens = {{"Apresentação", "ordem, descricao"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // Each presentation's key, its text and its order (fixed expressions, chosen by index).
        static const char *const chaves[][3] = {
            {"cast(d.docdvenc as date)", "to_char(d.docdvenc, 'DD/MM/YYYY')",
             "cast(d.docdvenc as date)"},
            {"cast(d.docdvenc as date)", "to_char(d.docdvenc, 'DD/MM/YYYY')",
             "cast(d.docdvenc as date)"},
            {"to_char(d.docdvenc, 'IYYY-IW')", "'Semana ' || to_char(d.docdvenc, 'IW/IYYY')",
             "to_char(d.docdvenc, 'IYYY-IW')"},
            {"to_char(d.docdvenc, 'YYYY-MM')", "to_char(d.docdvenc, 'MM/YYYY')",
             "to_char(d.docdvenc, 'YYYY-MM')"},
            {"d.docdevparcod", "p.pardes", "p.pardes"},
            {"d.doc_conta_id", "ct.conta_descricao", "ct.conta_descricao"},
            {"ct.conta_gc_id", "gc.gc_descricao", "gc.gc_descricao"},
            {"d.doc_cc_id", "cc.cc_descricao", "cc.cc_descricao"}};
        const int apr = p.Indice(QStringLiteral("P_APR"), 1);
        // Row 0 only fills the place before the first code. A code outside 1 to 7 falls back to 1,
        // one line per due day.
        const auto &k = chaves[apr >= 1 && apr <= 7 ? apr : 1];
        const QString chave = QString::fromLatin1(k[0]);
        // The window functions put the key's count and sum on every document's row, and distinct
        // folds equal rows into one: documents of 100, 200 and 50 due the same day give one line
        // with 3 and 350. This needs every other column to be constant within a key. A week with
        // its Monday on 30 June and a due date on 2 July would otherwise appear under both months,
        // each time with the full total.
        TConsultaRelatorio c(
            QStringLiteral("select distinct %1 as chave, %2 as descricao, %3 as ordem,\n"
                           "  %4 as mes, %5 as mes_texto,\n"
                           "  count(*) over (partition by %1) as quantidade,\n"
                           "  sum(d.docv) over (partition by %1) as valor\n")
                .arg(chave, QString::fromLatin1(k[1]), QString::fromLatin1(k[2]),
                     // A week belongs to the month of its Monday.
                     apr == 2 ? QStringLiteral("to_char(date_trunc('week', d.docdvenc), "
                                               "'YYYY-MM')")
                              : QStringLiteral("''"),
                     apr == 2 ? QStringLiteral("to_char(date_trunc('week', d.docdvenc), "
                                               "'MM/YYYY')")
                              : QStringLiteral("''")) +
            kPagarJuncoes);
        c.Condicao(QStringLiteral("d.doctipo like 'CP%' and d.docsta <> 'EX'"));
        static const char *const datas[] = {"d.docdemi", "d.docdvenc", "d.docdlan", "d.docdpag",
                                            "d.docdbai"};
        const int tipo = p.Indice(QStringLiteral("P_TPDT"));
        // An unknown date type falls back to the due date, where Filtros would empty the listing.
        PeriodoRelatorio(c, p, QString(), QString::fromLatin1(datas[tipo < 5 ? tipo : 1]));
        c.Igual(QStringLiteral("d.docempparcod"), p.Inteiro(QStringLiteral("P_EMP")));
        // Overdue or to fall due: the documents still open.
        const int sit = p.Indice(QStringLiteral("P_SIT"));
        // With neither choice, settled documents are counted too; only the state "EX" stays out.
        if (sit == 1)
            c.Condicao(QStringLiteral("d.docdbai is null and d.docsta not in ('BA', 'RN') and "
                                      "cast(d.docdvenc as date) < current_date"));
        else if (sit == 2)
            c.Condicao(QStringLiteral("d.docdbai is null and d.docsta not in ('BA', 'RN') and "
                                      "cast(d.docdvenc as date) >= current_date"));
        c.Em(QStringLiteral("d.docdevparcod"), p.Inteiros(QStringLiteral("P_FORN")));
        c.Igual(QStringLiteral("ct.conta_gc_id"), p.Inteiro(QStringLiteral("P_GCONTA")));
        c.Igual(QStringLiteral("d.doc_conta_id"), p.Inteiro(QStringLiteral("P_CONTA")));
        return c;
    };
    return l;
}

// The last two codes share one builder and differ only in its flag.
void RegistrarRelatoriosPagar()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_cpag_resumo"), ListagemCPagResumo());
    RegistrarListagemRelatorio(QStringLiteral("ov_conta_pag_quitada"), ListagemCPagQuitada());
    RegistrarListagemRelatorio(QStringLiteral("ov_conta_pag_aberto"), ListagemCPagAberto());
    RegistrarListagemRelatorio(QStringLiteral("ov_conta_pag_centro_custo"),
                               ListagemCPagRateio(false));
    RegistrarListagemRelatorio(QStringLiteral("ov_conta_pag_grupo_conta"),
                               ListagemCPagRateio(true));
}
