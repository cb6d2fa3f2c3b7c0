#include "reports/RelatoriosOperacoes.h"

#include "core/printing/ListagemRelatorio.h"
#include "reports/FiltrosRelatorio.h"
#include "transport/effectivation/SelecaoEfetivacao.h"

namespace {

using F = TFormatoColunaRelatorio;

// The value condition of the purchase order query: "P_TIPOVL" 1 at least "P_VLINI", 2 below it,
// 3 between "P_VLINI" and "P_VLFIN"; the screen sends "0.00" for an empty box, so a value of
// zero (both, for a range) sets no condition, as an empty box sets none on the screen.
void FiltroValorPedido(TConsultaRelatorio &c, const TParametrosRelatorio &p)
{
    const int tipo = Escolha1(p, QStringLiteral("P_TIPOVL"), 3);
    const double de = p.Valor(QStringLiteral("P_VLINI")).value_or(0);
    const double ate = p.Valor(QStringLiteral("P_VLFIN")).value_or(0);
    const QString valor = QStringLiteral("cast(coalesce(pc.pcvltotal, 0) as numeric(14,4))");
    if (tipo == 3) {
        if (de != 0 || ate != 0) {
            // The markers in the order they are bound.
            const QString inicio = c.Valor(de);
            const QString fim = c.Valor(ate);
            c.Condicao(valor + QStringLiteral(" between ") + inicio + QStringLiteral(" and ") +
                       fim);
        }
    } else if (de != 0) {
        c.Condicao(valor + (tipo == 1 ? QStringLiteral(" >= ") : QStringLiteral(" < ")) +
                   c.Valor(de));
    }
}

} // namespace

// The purchase orders of every company as the order query lists them for the same filters:
// the entry period unless "P_DTQD" is "S", the order, supplier, representative and product
// typed, the statuses checked ("P_STA", quoted codes) and the value condition; in the ordering
// chosen ("P_ORDEM", from 0), newest or greatest first as on the screen. "P_OPNF", when a
// request sends it, is the operation. "P_EMP" (the session's company) only heads the page.
std::shared_ptr<TListagemRelatorio> ListagemRelacaoPedidoCompra()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Relação de Pedidos de Compra");
    l->Paisagem = true;
    l->Colunas = {{"Código", "pccod", 1.6, F::Inteiro},
                  {"Dt.Lanc.", "pccadhorario", 2.8, F::DataHora},
                  {"Sta", "pcsta", 0.9},
                  {"Fornecedor", "forn_pardes", 5.0},
                  {"Representante", "r_pardes", 4.0},
                  {"Operação", "opnfdes", 4.0},
                  {"Dt. Prog.", "pcdtprog", 2.0, F::Data},
                  {"Vl.Total", "pcvltotal", 2.4, F::Valor, true},
                  {"Usuário", "fun_pardes", 3.0}};
    l->Periodos = {{"Período", "P_DTQD", "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_PCCOD", "Pedido", {}},       {"P_FORN", "Fornecedor", {}},
                  {"P_REPR", "Representante", {}}, {"P_OPNF", "Operação", {}},
                  {"P_PRO", "Produto", {}},        {"P_STA", "Status", {}}};
    l->ParametroOrdem = QStringLiteral("P_ORDEM");
    l->Ordens = {{"Nº Pedido", "pccod desc"},
                 {"Dt.Emissão", "pccadhorario desc, pccod desc"},
                 {"Dt.Programação", "pcdtprog desc, pccod desc"},
                 {"Vl.Total", "pcvltotal desc, pccod desc"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        TConsultaRelatorio c(QStringLiteral(
            "select pc.pccod, pc.pccadhorario, pc.pcsta, forn.pardes as forn_pardes, r.pardes as "
            "r_pardes, opnf.opnfdes, pc.pcdtprog, pc.pcvltotal, fun.pardes as fun_pardes\n"
            "from pc\n left join opnf on opnf.opnfcod = pc.pcopnfcod\n left join par forn on "
            "forn.parcod = pc.pcforparcod\n left join par fun on fun.parcod = "
            "pc.pccadusuparcod\n left join par r on r.parcod = pc.pcrepparcod"));
        PeriodoRelatorio(c, p, QString(), QStringLiteral("pc.pccadhorario"));
        c.Igual(QStringLiteral("pc.pccod"), p.Inteiro(QStringLiteral("P_PCCOD")));
        c.Igual(QStringLiteral("pc.pcforparcod"), p.Inteiro(QStringLiteral("P_FORN")));
        c.Igual(QStringLiteral("pc.pcrepparcod"), p.Inteiro(QStringLiteral("P_REPR")));
        c.Igual(QStringLiteral("pc.pcopnfcod"), p.Inteiro(QStringLiteral("P_OPNF")));
        if (const auto produto = p.Inteiro(QStringLiteral("P_PRO")))
            c.Condicao(QStringLiteral("exists (select 1 from pci where pci.pcipccod = pc.pccod and "
                                      "pci.pcipcempparcod = pc.pcempparcod and pci.pciprocod = ") +
                       c.Valor(*produto) + QLatin1Char(')'));
        c.Em(QStringLiteral("pc.pcsta"), p.Textos(QStringLiteral("P_STA")));
        FiltroValorPedido(c, p);
        return c;
    };
    return l;
}

// The documents of the loading "P_CAR" as the effectivation screen lists them (its own
// statement, every company, origin and collection type), under the loading with its driver and
// date: cancelled documents and invoices still a work copy left out, so that the totals are the
// loading's value, what was effectivated and what is pending.
std::shared_ptr<TListagemRelatorio> ListagemDemonstrativoEfetivacao()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Demonstrativo de Efetivação");
    l->Paisagem = true;
    l->Colunas = {{"Tipo", "tipo", 1.0},
                  {"Número", "numero", 1.6, F::Inteiro},
                  {"Emissão", "dtemi", 1.9, F::Data},
                  {"Natureza", "natureza", 2.0},
                  {"Cliente", "parcod", 1.4, F::Inteiro},
                  {"Fantasia", "parfan", 3.8},
                  {"Cobrança", "tcdes", 3.0},
                  {"Parc.", "qttit", 1.2, F::Inteiro, true},
                  {"Efet.", "qttitefet", 1.2, F::Inteiro, true},
                  {"Valor", "vl", 2.2, F::Valor, true},
                  {"Vl. Efetivado", "vlefet", 2.2, F::Valor, true},
                  {"Vl. Pendente", "vlpendente", 2.2, F::Valor, true},
                  {"Situação", "situacao", 2.0}};
    l->Periodos = {};
    l->Filtros = {{"P_CAR", "Carregamento", {}}};
    // Always headed by the loading.
    l->Agrupamentos = {{"Carregamento", "carcod", "carregamento", "carcod"}};
    l->Ordens = {{"", "tipo, codigo, numero"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The screen's statement with its five values: the loading, every company, "Todas",
        // every origin and collection type.
        TConsultaRelatorio c(
            QStringLiteral("select d.*, d.vl - d.vlefet as vlpendente, cast(:0 as integer) "
                           "as carcod, concat_ws(' - ', coalesce(m.parfan, m.pardes), "
                           "to_char(car.carcadhorario, 'dd/mm/yyyy'), left(car.carobs, "
                           "100)) as carregamento\nfrom (%1) d\n left join lateral (select "
                           "carcadhorario, carobs, carmotparcod from car where carcod = :0 "
                           "order by carempparcod limit 1) car on true\n left join par m on "
                           "m.parcod = car.carmotparcod")
                .arg(SqlDocumentosEfetivacao()));
        // Without a loading there is nothing to list.
        const QString carga =
            c.Valor(Variant(p.Inteiro(QStringLiteral("P_CAR")).value_or(0))); // ":0"
        for (int valor : {0, 3, 0, 0})
            c.Valor(Variant(valor));
        c.Condicao(QStringLiteral("d.situacao <> 'CANCELADO'"));
        // A CT-e or service note counts through an invoice of the loading that is not a work
        // copy, as an invoice itself does.
        c.Condicao(QStringLiteral("case d.tipo when 'NF' then d.codigo > 0 else exists (select 1 "
                                  "from nf x where x.nfcarcod = %1 and x.nfcod > 0 and case "
                                  "d.tipo when 'CT' then x.nfctecod else x.nfservcod end = "
                                  "d.codigo) end")
                       .arg(carga));
        return c;
    };
    return l;
}

// The separation map of the invoice "P_NFCOD" (the other-invoices screen's invoice, the
// future-delivery screen's delivery): under the invoice's number, series, party and date, its
// items by stock address in the invoice's company, with their packaging, quantity and gross
// weight. A work copy (code not above zero) has no map.
std::shared_ptr<TListagemRelatorio> ListagemMapaSeparacaoNota()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Mapa de Separação");
    l->Colunas = {{"Endereço", "endereco", 3.0},
                  {"Código", "procod", 1.6, F::Inteiro},
                  {"Referência", "proref", 2.0},
                  {"Descrição", "prodes", 5.3},
                  {"Embalagem", "uvedes", 2.4},
                  {"UN", "uveun", 1.0},
                  {"Qtde", "qtde", 1.8, F::Quantidade, true},
                  {"Peso", "peso", 1.8, F::Quantidade, true}};
    l->Periodos = {};
    l->Filtros = {{"P_NFCOD", "Nota Fiscal", {}}};
    // Always headed by the invoice.
    l->Agrupamentos = {{"Nota Fiscal", "nfcod", "nota", "nfcod"}};
    // Addresses in their order, the items without one last.
    l->Ordens = {{"", "semendereco, endereco, prodes, procod, nfiseq"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        TConsultaRelatorio c(QStringLiteral(
            "select n.nfcod, 'Nota ' || n.nfnum || ' Série ' || coalesce(n.nfserie, '') || ' - ' "
            "|| n.nfparcod || ' ' || coalesce(r.pardes, '') || ' - ' || to_char(n.nfdtemi, "
            "'dd/mm/yyyy') as nota, coalesce(nullif(e.estendresumido, ''), 'SEM ENDEREÇO') as "
            "endereco, coalesce(e.estendresumido, '') = '' as semendereco, i.nfiseq, i.nfiprocod "
            "as procod, coalesce(p.proref, '') as proref, "
            "coalesce(p.prodes, '') as prodes, i.nfiuvedes as uvedes, i.nfiuveun as uveun, "
            "i.nfiqtde as qtde, coalesce(i.nfiqtde, 0) * coalesce(nullif(i.nfiuvemult, 0), 1) * "
            "coalesce(p.propesobruto, 0) as peso\n"
            "from nf n\n left join par r on r.parcod = n.nfparcod\n join nfi i on i.nfinfcod = "
            "n.nfcod\n left join pro p on p.procod = i.nfiprocod\n left join est e on "
            "e.estempparcod = n.nfempparcod and e.estprocod = i.nfiprocod"));
        c.Condicao(QStringLiteral("n.nfcod > 0"));
        c.Igual(QStringLiteral("n.nfcod"),
                std::optional<qint64>(p.Inteiro(QStringLiteral("P_NFCOD")).value_or(0)));
        return c;
    };
    return l;
}

// The chart of managerial accounts as "&Listar" of the accounts screen prints it: the groups in
// their order, each with its accounts by code, their purpose, kind, nature, accounting account,
// monthly budget and situation; accounts without a group close the list. "P_USU" (the user who
// asks) sets nothing.
std::shared_ptr<TListagemRelatorio> ListagemContasGerenciais()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Contas Gerenciais");
    l->Colunas = {{"Código", "conta_codigo", 1.8},
                  {"Descrição", "conta_descricao", 5.0},
                  {"Finalidade", "finalidade", 2.4},
                  {"Tipo", "tipo", 1.6},
                  {"Natureza", "natureza", 1.6},
                  {"Conta Contábil", "conta_conta_contabil", 2.4},
                  {"Orçado Mês", "conta_orcado_mes", 2.2, F::Valor, true},
                  {"Situação", "situacao", 1.6}};
    l->Periodos = {};
    l->Agrupamentos = {
        {"Grupo", "grupo", QString(), "g.gc_id is null, g.gc_id, g.gc_codigo, g.gc_descricao"}};
    l->Ordens = {{"", "conta_codigo, conta_descricao"}};
    l->Consulta = [](const TParametrosRelatorio &) {
        return TConsultaRelatorio(QStringLiteral(
            "select case when g.gc_id is null then 'SEM GRUPO' else concat_ws(' - ', "
            "nullif(g.gc_codigo, ''), g.gc_descricao) end as grupo, c.conta_codigo, "
            "c.conta_descricao, case c.conta_tipo when 'R' then 'Receita' when 'D' then 'Despesa' "
            "when 'C' then 'Custo' when 'I' then 'Investimento' when 'E' then 'Mov. Crédito' when "
            "'S' then 'Mov. Débito' when 'P' then 'Patrimônio' end as finalidade, case "
            "c.conta_tipo_conta when 'F' then 'Fixa' when 'V' then 'Variável' end as tipo, case "
            "c.contanatureza when 'DEBITO' then 'Débito' when 'CREDITO' then 'Crédito' end as "
            "natureza, c.conta_conta_contabil, c.conta_orcado_mes, case when c.conta_status = 'I' "
            "then 'Inativo' else 'Ativo' end as situacao\n"
            "from conta c\n left join grupo_conta g on g.gc_id = c.conta_gc_id"));
    };
    return l;
}

void RegistrarRelatoriosOperacoes()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_relacao_pedido_compra"),
                               ListagemRelacaoPedidoCompra());
    RegistrarListagemRelatorio(QStringLiteral("ov_demonstrativo_efetivacao"),
                               ListagemDemonstrativoEfetivacao());
    RegistrarListagemRelatorio(QStringLiteral("ov_mapa_sep_nf"), ListagemMapaSeparacaoNota());
    RegistrarListagemRelatorio(QStringLiteral("ov_contas_gerenciais"), ListagemContasGerenciais());
}
