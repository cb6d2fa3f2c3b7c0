/*
 * Builds the listings for card reconciliation, special discounts, granted ICMS credit and
 * documents put through the cash register, and registers them by name. Each builder fills in the
 * layout and leaves a Consulta lambda that turns a request's parameters into a query. The card and
 * discount listings take SQL from the modules of the matching screens, so a change there reaches
 * the report too; the other two write their own. Parameters that cannot be served end in
 * RecusaParametro before a query is returned.
 */
#include "reports/RelatoriosConciliacao.h"

#include "core/printing/ListagemRelatorio.h"
#include "finance/cash/ConsultaConcCartao.h"
#include "reports/FiltrosRelatorio.h"
#include "sales/FormAutorizDescEspecial.h"

namespace {

using F = TFormatoColunaRelatorio;

// The screen's filter from the page's request: "P_TPDT" beyond the page's date kinds refuses,
// and so does a "P_TIPO" beyond the pending page's kinds (0 "Cartão", 1 "Factory"); the
// reconciled page lists card documents only and takes no other kind.
TFiltroConcCartao FiltroPedidoConcCartao(const TParametrosRelatorio &p, bool conciliados)
{
    TFiltroConcCartao f;
    f.Conciliados = conciliados;
    // The reconciled page lists every company's documents; "P_EMP" only names the clerk's.
    if (!conciliados)
        f.Empresa = p.Inteiro(QStringLiteral("P_EMP"));
    f.QualquerData = p.Sim(QStringLiteral("P_DTQD"));
    // Without a P_TPDT the page's usual date applies: 2, the reconciliation date, for reconciled
    // documents and 1, the due date, for pending ones. The pending page offers two dates, so 2 is
    // refused there.
    f.TipoData = p.Indice(QStringLiteral("P_TPDT"), conciliados ? 2 : 1);
    if (f.TipoData > (conciliados ? 2 : 1))
        RecusaParametro(p, QStringLiteral("P_TPDT"));
    const int tipo = p.Indice(QStringLiteral("P_TIPO"), 0);
    if (tipo > (conciliados ? 0 : 1))
        RecusaParametro(p, QStringLiteral("P_TIPO"));
    f.Factory = tipo == 1;
    // A missing end of the period becomes a null QDate, not the current day.
    f.De = p.Data(QStringLiteral("P_DTDE")).value_or(QDate());
    f.Ate = p.Data(QStringLiteral("P_DTATE")).value_or(QDate());
    f.NotaFiscal = p.Texto(QStringLiteral("P_NFNUM"));
    f.Documento = p.Texto(QStringLiteral("P_DOCNUM"));
    f.Cliente = p.Inteiro(QStringLiteral("P_CLI"));
    f.GrupoCliente = p.Inteiro(QStringLiteral("P_GRUPOCLI"));
    f.TipoCobranca = p.Inteiro(QStringLiteral("P_COB"));
    // These two filters are offered on the reconciled page alone; a value sent for them by the
    // pending page does not reach f.
    if (conciliados) {
        f.CaixaBaixa = p.Inteiro(QStringLiteral("P_CXBAIXA"));
        f.FuncionarioBaixa = p.Inteiro(QStringLiteral("P_FUNBAIXA"));
    }
    return f;
}

} // namespace

// Serves both card listings. conciliados picks the title, the columns and the filters at once, and
// is captured by value so that the query built later stays on the same side.
std::shared_ptr<TListagemRelatorio> ListagemConcCartao(bool conciliados)
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = conciliados ? QStringLiteral("Extrato de Conciliação de Cartões - Conciliados")
                            : QStringLiteral("Extrato de Conciliação de Cartões - Não Conciliados");
    l->Paisagem = true;
    l->Colunas = {{"Filial", "docempparcod", 1.2, F::Inteiro},
                  {"Cód.Doc", "doccod", 1.4, F::Inteiro},
                  {"Dt.Emissão", "docdemi", 1.8, F::Data},
                  {"Dt.Vencimento", "docdvenc", 1.8, F::Data},
                  {"Nota Fiscal", "doc_notafiscal", 1.8},
                  {"Cliente", "pardes", 4.5},
                  {"Cobrança", "tcdes", 2.6},
                  {"Nº.Documento", "docnum", 2.0},
                  {"Valor", "docv", 2.0, F::Valor, true},
                  {"%Taxa.Oper", "doctaxacartao", 1.6, F::Valor},
                  {"Vl.Taxa.Oper", "vltaxa", 1.9, F::Valor, true},
                  // The net value: worked out from the collection type's fee while pending,
                  // from the stored one once reconciled.
                  {"Vl.Líquido", conciliados ? "vlpag" : "vlliq", 2.0, F::Valor, true}};
    if (conciliados) {
        // Both columns go in at position 4, so the one inserted last stands first: emission, due
        // date, payment, settlement, invoice. A column added ahead of them in the list above would
        // shift that position.
        l->Colunas.insert(4, {"Dt. Baixa", "docdbai", 1.8, F::Data});
        l->Colunas.insert(4, {"Dt.Pagamento", "docdpag", 1.8, F::Data});
    }
    // The position in this list is the number sent in P_TPDT, 0 to 2. The pending page gets the
    // first two, which must match the limit in FiltroPedidoConcCartao.
    const QStringList datas = {QStringLiteral("Dt. Emissão"), QStringLiteral("Dt. Vencimento"),
                               QStringLiteral("Dt.Conciliação")};
    l->Periodos = {{"Período", "P_DTQD", "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_TPDT", "Data", conciliados ? datas : datas.mid(0, 2)},
                  {"P_NFNUM", "N.Fiscal", {}},
                  {"P_DOCNUM", "Documento", {}},
                  {"P_CLI", "Cliente", {}},
                  {"P_GRUPOCLI", "Grupo de Cliente", {}},
                  {"P_COB", "Tipo de Cobrança", {}}};
    if (conciliados)
        l->Filtros += QList<TFiltroRelatorio>{{"P_CXBAIXA", "Caixa da Baixa", {}},
                                              {"P_FUNBAIXA", "Funcionário da Baixa", {}}};
    else {
        // The company is a filter of the pending page alone, because FiltroPedidoConcCartao does
        // not read P_EMP for reconciled documents.
        l->Filtros.prepend({"P_EMP", "Empresa", {}});
        l->Filtros.append(
            {"P_TIPO", "Tipo", {QStringLiteral("Cartão"), QStringLiteral("Factory")}});
    }
    l->ParametroOrdem = QStringLiteral("P_CLASSIF");
    // Title and sort expression are fetched by the same index, so the two functions must number
    // the orders alike.
    for (int i = 0; i < OrdensConcCartao().size(); ++i)
        l->Ordens << TOrdemRelatorio{OrdensConcCartao().at(i), OrdemConcCartao(i)};
    l->Consulta = [conciliados](const TParametrosRelatorio &p) {
        return ConsultaConcCartao(FiltroPedidoConcCartao(p, conciliados));
    };
    return l;
}

std::shared_ptr<TListagemRelatorio> ListagemDescontoEspecial()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Relação de Descontos Especiais");
    l->Paisagem = true;
    l->Colunas = {{"Dt.Requisição", "dtrequisicao", 1.8, F::Data},
                  {"Pedido", "pedido", 1.5, F::Inteiro},
                  {"Cliente", "cliente", 4.2},
                  {"Vendedor", "vendedor", 3.2},
                  {"Tipo", "tipo", 1.2},
                  {"Produto", "produto", 4.0},
                  {"Solicitante", "solicitante", 2.6},
                  {"% Permitido", "permitido", 1.7, F::Valor},
                  {"% Solicitado", "solicitado", 1.7, F::Valor},
                  {"Vl Desc/Permitido", "valordescpermitido", 2.2, F::Valor, true},
                  {"Vl desc/solicitado", "valordescsolicitado", 2.2, F::Valor, true},
                  {"% Diferença", "percdiferenca", 1.6, F::Valor}};
    l->Periodos = {{"Período", QString(), "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_EMP", "Empresa", {}},      {"P_SUP", "Supervisor", {}},
                  {"P_RCA", "Vendedor", {}},     {"P_GRUPOCLI", "Grupo de Cliente", {}},
                  {"P_AV", "Área de Venda", {}}, {"P_LOC", "Localidade", {}}};
    // "Pedido" sorts after "Item", so tipo desc puts the request for the whole order ahead of
    // those for its items; descpvcod then settles the order among the items.
    l->Ordens = {{"", "pedido, tipo desc, descpvcod"}};
    // The screen's statements go in as subqueries x and y. A union matches columns by position and
    // takes the names of its first part, so both selects must keep the same sequence. An item
    // prints its reference or, when that is null, its code, then the description: "57 - Parafuso".
    // A client name written on the order wins over the registered one. cli and rca serve the
    // filters below; as left joins they keep orders without such rows while those filters are not
    // used.
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The screen's own lists (open order requests and open item requests), one line per
        // request, with the order's client and seller.
        TConsultaRelatorio c(
            QStringLiteral(
                "select r.*, cast(d.descpvcadhorario as date) as dtrequisicao,\n"
                "  coalesce(pv.pvnomecliente, pc.pardes) as cliente, pr.pardes as vendedor\n"
                "from (select x.descpvcod, x.pvcod as pedido, cast('Pedido' as varchar(6)) as "
                "tipo, cast('' as varchar(120)) as produto, x.solicitante, x.descpvdesctab as "
                "permitido, x.descpvdescsolicitado as solicitado, x.valordescpermitido, "
                "x.valordescsolicitado, x.percdiferenca from (%1) x\n"
                "  union all\n"
                "  select y.descpvcod, y.descpvpvcod, cast('Item' as varchar(6)), "
                "cast(coalesce(y.proref, cast(y.pviprocod as varchar)) || ' - ' || "
                "coalesce(y.prodes, '') as varchar(120)), y.solicitante, y.descpvdesctab, "
                "y.descpvdescsolicitado, y.valordescpermitido, y.valordescsolicitado, "
                "y.percdiferenca from (%2) y) r\n"
                "join descpv d on d.descpvcod = r.descpvcod\n"
                "join pv on pv.pvcod = r.pedido\n"
                "left join par pc on pc.parcod = pv.pvcliparcod\n"
                "left join par pr on pr.parcod = pv.pvrcaparcod\n"
                "left join cli on cli.cliparcod = pv.pvcliparcod\n"
                "left join rca on rca.rcaparcod = pv.pvrcaparcod")
                .arg(TFormAutorizDescEspecial::SQLPedDescPV(),
                     TFormAutorizDescEspecial::SQLItensDescPVIReq()));
        c.Periodo(QStringLiteral("d.descpvcadhorario"), p.Data(QStringLiteral("P_DTDE")),
                  p.Data(QStringLiteral("P_DTATE")));
        c.Igual(QStringLiteral("pv.pvempparcod"), p.Inteiro(QStringLiteral("P_EMP")));
        c.Igual(QStringLiteral("rca.rcasupparcod"), p.Inteiro(QStringLiteral("P_SUP")));
        c.Igual(QStringLiteral("pv.pvrcaparcod"), p.Inteiro(QStringLiteral("P_RCA")));
        c.Igual(QStringLiteral("cli.cli_cg_codigo"), p.Inteiro(QStringLiteral("P_GRUPOCLI")));
        c.Igual(QStringLiteral("cli.cli_av_codigo"), p.Inteiro(QStringLiteral("P_AV")));
        c.Igual(QStringLiteral("cli.cliloccod"), p.Inteiro(QStringLiteral("P_LOC")));
        return c;
    };
    return l;
}

// Gives one row per invoice, CFOP and rate, with the credit worked out on the summed goods. Lines
// of 1000 and 500 under one CFOP at 3 percent give 1500 and a credit of 45.00; a line at another
// rate opens a second row for the same invoice.
std::shared_ptr<TListagemRelatorio> ListagemCreditoOutorgado()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Registro de Crédito Outorgado");
    l->Paisagem = true;
    l->Colunas = {{"Dt.Emissão", "data", 2.0, F::Data},
                  {"Nota", "nfnum", 1.6, F::Inteiro},
                  {"Série", "nfserie", 1.0},
                  {"Participante", "participante", 5.5},
                  {"CNPJ/CPF", "documento", 3.0},
                  {"CFOP", "cfop", 1.3},
                  {"% Crédito", "percentual", 1.7, F::Valor},
                  {"Valor Mercadoria", "mercadoria", 2.6, F::Valor, true},
                  {"Crédito Outorgado", "credito", 2.6, F::Valor, true}};
    l->Periodos = {{"Período", QString(), "P_DTINI", "P_DTFIM"}};
    l->Filtros = {{"P_EMP", "Empresa", {}}};
    // nfcod keeps the rows of one invoice together when another has the same date and number.
    l->Ordens = {{"", "data, nfnum, nfcod, cfop, percentual"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The rate is the one of the tax group the invoice line was billed under (nfigtcod):
        // the credit the group grants on the goods value.
        TConsultaRelatorio c(QStringLiteral(
            "select n.nfcod, n.nfnum, n.nfserie, cast(n.nfdtemi as date) as data,\n"
            "  coalesce(pa.pardes, '') as participante, coalesce(pa.parcnpjcpf, '') as "
            "documento,\n"
            "  i.nficfopcod as cfop, g.gtperccredicmsbenef as percentual,\n"
            "  sum(coalesce(i.nfivl, 0)) as mercadoria,\n"
            "  round(cast(sum(coalesce(i.nfivl, 0)) * g.gtperccredicmsbenef / 100 as numeric), "
            "2) as credito\n"
            "from nfi i join nf n on n.nfcod = i.nfinfcod join opnf o on o.opnfcod = "
            "n.nfopnfcod\n"
            "  join gt g on g.gtcod = i.nfigtcod\n"
            "  left join par pa on pa.parcod = n.nfparcod"));
        c.Condicao(QStringLiteral("n.nfcod > 0 and coalesce(n.nfsta, '') <> 'EX'"));
        // A null rate counts as 0, so lines whose group grants no credit stay out of the goods
        // value as well.
        c.Condicao(QStringLiteral("o.opnfnat = 'S' and coalesce(g.gtperccredicmsbenef, 0) > 0"));
        // A company that was asked for but gives no integer is refused here, before it could reach
        // Igual as an empty optional.
        if (p.Filtra(QStringLiteral("P_EMP")) && !p.Inteiro(QStringLiteral("P_EMP")))
            RecusaParametro(p, QStringLiteral("P_EMP"));
        c.Igual(QStringLiteral("n.nfempparcod"), p.Inteiro(QStringLiteral("P_EMP")));
        c.Periodo(QStringLiteral("cast(n.nfdtemi as date)"), p.Data(QStringLiteral("P_DTINI")),
                  p.Data(QStringLiteral("P_DTFIM")));
        // The group by lands after the conditions, so they must be added before this call. The 4
        // is the position of data in the select; a column inserted ahead of it would need a new
        // number here.
        return Agrega(c, QStringLiteral("select * from (%1 group by n.nfcod, n.nfnum, n.nfserie, "
                                        "4, pa.pardes, pa.parcnpjcpf, i.nficfopcod, "
                                        "g.gtperccredicmsbenef) x"));
    };
    return l;
}

std::shared_ptr<TListagemRelatorio> ListagemCaixaBalcao()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Demonstrativo de Desdobramento");
    l->Paisagem = true;
    l->Colunas = {{"Nota Fiscal", "doc_notafiscal", 1.8},
                  {"Parc.", "docparc", 1.0},
                  {"Cliente", "cliente", 5.0},
                  {"Documento", "docnum", 2.2},
                  {"Vencimento", "docdvenc", 1.8, F::Data},
                  {"Situação", "situacao", 1.8},
                  {"Caixa", "caixa", 3.0},
                  {"Efetivação", "docefetdt", 2.4, F::DataHora},
                  {"Valor", "docv", 2.2, F::Valor, true}};
    l->Filtros = {{"P_DT", "Dt.Efetivação", {}}, {"P_EMP", "Empresa", {}}};
    // Groups by the code and shows the name. Sorting by name and then code keeps two collection
    // types with the same name in separate, unbroken groups.
    l->Agrupamentos = {{"Cobrança", "doctccod", "tcdes", "tcdes, doctccod"}};
    l->Ordens = {{"", "doc_notafiscal, docparc, doccod"}};
    // The status is spelled out for BA, LA and EX, and other codes print as they are. A document
    // marked EX is not filtered out; it prints as "Excluído". The left joins keep documents
    // without client, collection type or register.
    l->Consulta = [](const TParametrosRelatorio &p) {
        // Every document the effectivation wrote on the day (instalments settled into the cash
        // register, renegotiated documents), as it left them.
        TConsultaRelatorio c(QStringLiteral(
            "select d.doccod, d.doctccod, coalesce(tc.tcdes, '') as tcdes, d.doc_notafiscal, "
            "d.docparc,\n"
            "  coalesce(pa.pardes, '') as cliente, d.docnum, d.docdvenc, d.docefetdt, "
            "cast(d.docv as double precision) as docv,\n"
            "  case d.docsta when 'BA' then 'Baixado' when 'LA' then 'Em aberto' when 'EX' then "
            "'Excluído' else coalesce(d.docsta, '') end as situacao,\n"
            "  coalesce(cx.cxdes, '') as caixa\n"
            "from doc d left join tc on tc.tccod = d.doctccod\n"
            "  left join par pa on pa.parcod = d.docdevparcod\n"
            "  left join cx on cx.cxcod = d.docefetcxcod"));
        // A summary of one day: the day is required.
        const auto dia = p.Data(QStringLiteral("P_DT"));
        if (!dia)
            RecusaParametro(p, QStringLiteral("P_DT"));
        // The same day is both start and end of the period, and a document with a null docefetdt
        // does not match it.
        c.Periodo(QStringLiteral("d.docefetdt"), dia, dia);
        c.Igual(QStringLiteral("d.docempparcod"), p.Inteiro(QStringLiteral("P_EMP")));
        return c;
    };
    return l;
}

// ListagemConcCartao is registered twice, and its argument has to agree with the name: false for
// the pending statement, true for the reconciled one. Swapped, each name would print the other's
// documents and offer the other's filters.
void RegistrarRelatoriosConciliacao()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_ext_conc_cartao_nao_conciliado"),
                               ListagemConcCartao(false));
    RegistrarListagemRelatorio(QStringLiteral("ov_ext_conc_cartao_conciliado"),
                               ListagemConcCartao(true));
    RegistrarListagemRelatorio(QStringLiteral("ov_relacao_desconto_especial"),
                               ListagemDescontoEspecial());
    RegistrarListagemRelatorio(QStringLiteral("ov_fiscal_icms_credito_outorg"),
                               ListagemCreditoOutorgado());
    RegistrarListagemRelatorio(QStringLiteral("ov_caixa_balcao"), ListagemCaixaBalcao());
}
