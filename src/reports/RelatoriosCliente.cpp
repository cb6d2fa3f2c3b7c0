/*
 * Describes the client list and the representative list, each as columns, filters, groupings and a
 * Consulta function that builds its SQL from the request. Both start from a role table joined to
 * the partner table, which holds names, addresses and phones, and both filter the partner's
 * situation through the same helper. The client list can also be narrowed by past purchases and
 * has its grouping and order chosen by the request. A third report name is registered with an
 * object that stands for an unavailable report.
 */
#include "reports/RelatoriosCliente.h"

#include "core/printing/ListagemRelatorio.h"
#include "reports/FiltrosRelatorio.h"
#include "reports/ProdutoRelatorio.h"
#include "reports/RelatorioIndisponivel.h"

namespace {

using F = TFormatoColunaRelatorio;

// The position is the index of the choice in both lists: 0 all, 1 active, 2 inactive.
const QStringList kSituacoesParceiro = {QStringLiteral("Todos"), QStringLiteral("Ativos"),
                                        QStringLiteral("Inativos")};

// A date group sent as <prefixo> ("S": any date), <prefixo>DE and <prefixo>ATE.
void PeriodoNomeado(TConsultaRelatorio &c, const TParametrosRelatorio &p, const QString &prefixo,
                    const QString &coluna)
{
    // For "P_DTCAD" the ends are read from "P_DTCADDE" and "P_DTCADATE"; when "P_DTCAD" itself is
    // "S", dates sent along with it are ignored.
    if (!p.Sim(prefixo))
        c.Periodo(coluna, p.Data(prefixo + QStringLiteral("DE")),
                  p.Data(prefixo + QStringLiteral("ATE")));
}

} // namespace

// Lists one line per client row that has a partner record; municipality, locality and
// representative are left joins, so a client lacking them still appears with empty texts.
std::shared_ptr<TListagemRelatorio> ListagemListaCliente()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Lista de Clientes");
    l->Paisagem = true;
    l->Colunas = {{"Código", "parcod", 1.5, F::Inteiro},
                  {"Razão Social", "pardes", 5.0},
                  {"Fantasia", "parfan", 3.5},
                  {"CNPJ/CPF", "parcnpjcpf", 2.8},
                  {"Telefone", "fone", 2.4},
                  {"Endereço", "endereco", 4.6},
                  {"Município/UF", "munuf", 3.4},
                  {"Vendedor", "rca", 2.6},
                  {"Últ.Compra", "cliducomp", 2.0, F::Data}};
    // The second name is the "any date" flag and the other two are that name plus "DE" and "ATE",
    // which PeriodoNomeado composes itself; renaming one means renaming all three.
    l->Periodos = {{"Dt. Cadastro", "P_DTCAD", "P_DTCADDE", "P_DTCADATE"},
                   {"Compra", "P_DTCOMP", "P_DTCOMPDE", "P_DTCOMPATE"}};
    l->Filtros = {{"P_RCA", "Vendedor", {}},
                  {"P_LOC", "Localidade", {}},
                  {"P_UF", "UF", {}},
                  {"P_MUN", "Município", {}},
                  {"P_ROTA", "Rota", {}},
                  {"P_RA", "Ramo de Atividade", {}},
                  {"P_GRUPOCLI", "Grupo de Cliente", {}},
                  {"P_AV", "Área de Venda", {}},
                  {"P_CLIBLOQ", "Situação", kSituacoesParceiro},
                  {"P_FORN", "Fornecedor", {}},
                  {"P_PRO", "Produto", {}}};
    // "P_AGRUP" and "P_ORDEM" count from 1.
    l->ParametroAgrupamento = QStringLiteral("P_AGRUP");
    // Entry 0 repeats entry 1 so that the position equals the number sent. Weekdays are ordered by
    // the number "dow" and not by the name, which would put "Domingo" before "Quarta-feira" but
    // "Segunda-feira" after it.
    l->Agrupamentos = {{"Geral", "", "", ""},
                       {"Geral", "", "", ""},
                       {"Localidade", "locdes", "", "locdes"},
                       {"UF-Município", "munuf", "", "munufsigla, mundes"},
                       {"Dia da semana", "dia", "", "dow"}};
    l->ParametroOrdem = QStringLiteral("P_ORDEM");
    // Entry 0 again doubles entry 1. The code after the name gives clients of equal name a fixed
    // order.
    l->Ordens = {{"Razão Social", "pardes, parcod"},
                 {"Razão Social", "pardes, parcod"},
                 {"Fantasia", "parfan, parcod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // Empty parts drop out with their separators: street "Rua A", number "10" and district
        // "Centro" give "Rua A, 10 - Centro", and without the number "Rua A - Centro". The weekday
        // runs from 0 for Sunday to 6; a client with no purchase date gets 7, which sorts "Sem
        // compra" after Saturday.
        TConsultaRelatorio c(QStringLiteral(
            "select p.parcod, coalesce(p.pardes, '') as pardes, coalesce(p.parfan, '') as parfan,\n"
            "  coalesce(p.parcnpjcpf, '') as parcnpjcpf,\n"
            "  trim(coalesce(p.pardddfone || ' ', '') || coalesce(p.parfone, '')) as fone,\n"
            "  trim(coalesce(p.parrua, '') || coalesce(', ' || nullif(trim(p.parnro), ''), '') ||\n"
            "    coalesce(' - ' || nullif(trim(p.parbai), ''), '')) as endereco,\n"
            "  concat_ws('/', nullif(m.mundes, ''), nullif(m.munufsigla, '')) as munuf,\n"
            "  coalesce(m.munufsigla, '') as munufsigla, coalesce(m.mundes, '') as mundes,\n"
            "  coalesce(lo.locdes, '') as locdes,\n"
            "  coalesce(nullif(trim(r.parfan), ''), r.pardes, '') as rca, c.cliducomp,\n"
            "  coalesce(extract(dow from c.cliducomp), 7) as dow,\n"
            "  case extract(dow from c.cliducomp) when 0 then 'Domingo' when 1 then "
            "'Segunda-feira'\n"
            "    when 2 then 'Terça-feira' when 3 then 'Quarta-feira' when 4 then 'Quinta-feira'\n"
            "    when 5 then 'Sexta-feira' when 6 then 'Sábado' else 'Sem compra' end as dia\n"
            "from cli c\n"
            "join par p on p.parcod = c.cliparcod\n"
            "left join mun m on m.muncod = p.parmuncod\n"
            "left join loc lo on lo.loccod = c.cliloccod\n"
            "left join par r on r.parcod = c.clircaparcod"));
        c.Igual(QStringLiteral("c.clircaparcod"), p.Inteiro(QStringLiteral("P_RCA")));
        c.Igual(QStringLiteral("c.cliloccod"), p.Inteiro(QStringLiteral("P_LOC")));
        // Both sides are in upper case, so "pe" finds "PE". Once this condition applies, a client
        // without a municipality drops out, as a null equals nothing.
        c.Igual(QStringLiteral("upper(m.munufsigla)"), p.Texto(QStringLiteral("P_UF")).toUpper());
        c.Igual(QStringLiteral("p.parmuncod"), p.Inteiro(QStringLiteral("P_MUN")));
        // The route belongs to the locality and not to the client, hence the join to "loc".
        c.Igual(QStringLiteral("lo.locrotacod"), p.Inteiro(QStringLiteral("P_ROTA")));
        c.Igual(QStringLiteral("c.cliracod"), p.Inteiro(QStringLiteral("P_RA")));
        c.Igual(QStringLiteral("c.cli_cg_codigo"), p.Inteiro(QStringLiteral("P_GRUPOCLI")));
        c.Igual(QStringLiteral("c.cli_av_codigo"), p.Inteiro(QStringLiteral("P_AV")));
        SituacaoParceiro(c, p, QStringLiteral("P_CLIBLOQ"));
        PeriodoNomeado(c, p, QStringLiteral("P_DTCAD"), QStringLiteral("p.pardcad"));
        PeriodoNomeado(c, p, QStringLiteral("P_DTCOMP"), QStringLiteral("c.cliducomp"));
        // Clients that bought the product, or a product of the supplier.
        const auto forn = p.Inteiro(QStringLiteral("P_FORN"));
        const auto pro = p.Inteiro(QStringLiteral("P_PRO"));
        // An "exists" keeps a client on one line however many purchases match. With both
        // parameters, the same invoice line must carry the supplier and the product; buying each
        // on different lines does not count.
        if (forn || pro) {
            QString compra = QStringLiteral(
                "exists (select 1 from sd.vw_fat f where f.fat_par_cod = c.cliparcod and "
                "coalesce(f.fat_nf_sta, '') <> 'EX' and f.fat_opnf_tipo in ('VE', 'VV', 'VI')");
            if (forn)
                compra += QStringLiteral(" and f.fat_forn_cod = ") + c.Valor(*forn);
            if (pro)
                compra += QStringLiteral(" and f.fat_pro_cod = ") + c.Valor(*pro);
            c.Condicao(compra + QLatin1Char(')'));
        }
        return c;
    };
    return l;
}

// Lists the representatives under their supervisors. Supervisor, representative and category
// accept several codes, unlike the single codes of the client list.
std::shared_ptr<TListagemRelatorio> ListagemListaRCA()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Relação de Vendedor");
    l->Paisagem = true;
    l->Colunas = {{"Código", "parcod", 1.5, F::Inteiro},
                  {"Nome", "pardes", 5.5},
                  {"Telefones", "fones", 4.0},
                  {"Categoria", "crdes", 3.0},
                  {"Supervisor", "supervisor", 4.0},
                  {"Município/UF", "munuf", 3.6},
                  {"Tipo Comissão", "tipo_comissao", 2.2},
                  {"Situação", "situacao", 1.8}};
    l->Filtros = {{"P_SUP", "Supervisor", {}},
                  {"P_RCA", "Vendedor", {}},
                  {"P_CATRCA", "Categoria", {}},
                  {"P_UF", "UF", {}},
                  {"P_RCABLOQ", "Situação", kSituacoesParceiro}};
    // Representatives without a supervisor share code 0 and the text "Sem supervisor", so they
    // form one group, sorted by that text among the supervisors' names.
    l->Agrupamentos = {{"Supervisor", "supcod", "supervisor", "supervisor, supcod"}};
    l->Ordens = {{"", "pardes, parcod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // Phone and mobile are joined by " / " only when both exist; an empty one is turned into
        // null, which concat_ws skips. Any "parsit" other than 'I', null included, reads "Ativo".
        TConsultaRelatorio c(QStringLiteral(
            "select p.parcod, coalesce(p.pardes, '') as pardes,\n"
            "  trim(concat_ws(' / ', nullif(trim(coalesce(p.pardddfone || ' ', '') || "
            "coalesce(p.parfone, '')), ''),\n"
            "    nullif(trim(coalesce(p.pardddcel || ' ', '') || coalesce(p.parcel, '')), ''))) "
            "as fones,\n"
            "  coalesce(cr.crdes, '') as crdes, coalesce(r.rcasupparcod, 0) as supcod,\n"
            "  coalesce(s.pardes, 'Sem supervisor') as supervisor,\n"
            "  concat_ws('/', nullif(m.mundes, ''), nullif(m.munufsigla, '')) as munuf,\n"
            "  coalesce(r.rca_tipo_comissao, '') as tipo_comissao,\n"
            "  case when p.parsit = 'I' then 'Inativo' else 'Ativo' end as situacao\n"
            "from rca r\n"
            "join par p on p.parcod = r.rcaparcod\n"
            "left join par s on s.parcod = r.rcasupparcod\n"
            "left join cr on cr.crcod = r.rcacrcod\n"
            "left join mun m on m.muncod = p.parmuncod"));
        c.Em(QStringLiteral("r.rcasupparcod"), p.Inteiros(QStringLiteral("P_SUP")));
        c.Em(QStringLiteral("r.rcaparcod"), p.Inteiros(QStringLiteral("P_RCA")));
        c.Em(QStringLiteral("r.rcacrcod"), p.Inteiros(QStringLiteral("P_CATRCA")));
        // The state combo sends its first item, "Todas", as it reads.
        if (const QString uf = p.Texto(QStringLiteral("P_UF")).toUpper();
            uf != QStringLiteral("TODAS"))
            c.Igual(QStringLiteral("upper(m.munufsigla)"), uf);
        SituacaoParceiro(c, p, QStringLiteral("P_RCABLOQ"));
        return c;
    };
    return l;
}

// The two lists go to the listing registry; the loan contracts go through the other registration
// function, with the same name given to the key and to the object.
void RegistrarRelatoriosCliente()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_lista_cliente"), ListagemListaCliente());
    RegistrarListagemRelatorio(QStringLiteral("ov_lista_rca"), ListagemListaRCA());
    // The loan contracts are kept by no part of the program yet.
    RegistrarRelatorioJasper(
        QStringLiteral("ov_lista_contrato_comodato"),
        std::make_shared<TRelatorioIndisponivel>(QStringLiteral("ov_lista_contrato_comodato")));
}
