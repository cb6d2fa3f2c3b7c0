/*
 * Builds the sales listings and registers them by name. A builder fills a listing with its title,
 * columns, filters, groupings and orders, then sets `Consulta`, a lambda that turns a request's
 * parameters into SQL with its conditions and bound values. The building happens at registration,
 * the query text when the lambda runs, so a lambda keeps just the flag it captured by value and
 * reads the constant tables here. Columns, groupings and orders refer to the query's output names,
 * so a renamed alias must be renamed in them too. The helpers at the top add the conditions
 * several listings share and expect the alias or column their caller uses.
 */
#include "reports/RelatoriosVenda.h"

#include "core/printing/ListagemRelatorio.h"
#include "platform/rtl/Exceptions.h"
#include "reports/FiltrosRelatorio.h"

#include <iterator>

namespace {

using F = TFormatoColunaRelatorio;

// The sale operations of the sales listings.
const QStringList kVendas = {QStringLiteral("VE"), QStringLiteral("VV"), QStringLiteral("VI")};

// The invoices' status: 1 issued, 2 cancelled, 3 both.
void Situacao(TConsultaRelatorio &c, const TParametrosRelatorio &p, const QString &coluna)
{
    // The choice counts from 1 and follows the "P_STA" titles of the listings that offer it. A
    // value of 3 matches neither branch, so no condition is added and cancelled and issued
    // invoices come together.
    const int sta = Escolha1(p, QStringLiteral("P_STA"), 3);
    // An invoice with no status counts as issued. Without the coalesce, null <> 'EX' would give
    // null and the row would drop out of both the issued and the cancelled choice.
    if (sta == 1)
        c.Condicao(QStringLiteral("coalesce(") + coluna + QStringLiteral(", '') <> 'EX'"));
    else if (sta == 2)
        c.Condicao(coluna + QStringLiteral(" = 'EX'"));
}

// A name sent with "_" for its blanks: compared in the same form, so blanks and "_" both match.
void Nome(TConsultaRelatorio &c, const TParametrosRelatorio &p, const QString &nome,
          const QString &coluna)
{
    // An empty text adds no condition. Otherwise the whole name must match, letter case included:
    // "Casa_Azul" sent for a stored "Casa Azul" compares "Casa_Azul" with "Casa_Azul", while
    // "Casa" alone finds nothing.
    const QString texto = p.Texto(nome);
    if (!texto.isEmpty())
        c.Condicao(QStringLiteral("translate(") + coluna + QStringLiteral(", ' ', '_') = ") +
                   c.Valor(QString(texto).replace(QLatin1Char(' '), QLatin1Char('_'))));
}

// The client filters of the sales requests over sd.vw_fat.
void FiltrosCliente(TConsultaRelatorio &c, const TParametrosRelatorio &p)
{
    // The columns are written with the alias f, so the calling query must read sd.vw_fat under
    // that alias. The conditions add up: a client and a client group sent together keep just the
    // rows that satisfy both.
    c.Igual(QStringLiteral("f.fat_par_cod"), p.Inteiro(QStringLiteral("P_CLI")));
    c.Igual(QStringLiteral("f.fat_cg_cod"), p.Inteiro(QStringLiteral("P_GRUPOCLI")));
    c.Igual(QStringLiteral("f.fat_av_cod"), p.Inteiro(QStringLiteral("P_AV")));
    c.Igual(QStringLiteral("f.fat_loc_cod"), p.Inteiro(QStringLiteral("P_LOC")));
    c.Igual(QStringLiteral("f.fat_ra_cod"), p.Inteiro(QStringLiteral("P_RA")));
}

// The product classification.
void FiltrosProduto(TConsultaRelatorio &c, const TParametrosRelatorio &p, const QString &depp,
                    const QString &secp, const QString &cat, const QString &scat)
{
    // The four columns come from the caller because the classification sits in different places:
    // on the view, on pro, or behind a subquery per product. Any SQL expression will do. The
    // department accepts a list, the other three levels a single code.
    c.Em(depp, p.Inteiros(QStringLiteral("P_DEPP")));
    c.Igual(secp, p.Inteiro(QStringLiteral("P_SECP")));
    c.Igual(cat, p.Inteiro(QStringLiteral("P_CAT")));
    c.Igual(scat, p.Inteiro(QStringLiteral("P_SCAT")));
}

// The invoiced sale lines of sd.vw_fat.
void LinhasVendidas(TConsultaRelatorio &c)
{
    // A row without an invoice item has no sale line to add up, so it is left out first. Cancelled
    // invoices are dropped here without asking the request, which is why a listing that offers
    // "P_STA" must write its own conditions instead of calling this.
    c.Condicao(QStringLiteral("f.fat_nfi_seq is not null"));
    c.Condicao(QStringLiteral("coalesce(f.fat_nf_sta, '') <> 'EX'"));
    c.Em(QStringLiteral("f.fat_opnf_tipo"), kVendas);
}

// --- accumulated sales -------------------------------------------------------------------

const TApresentacao kApresentacoes[] = {
    APR_NOME("Categoria", "f.fat_cat_cod", "cat", "catcod", "catdes"),
    APR_NOME("Cliente", "f.fat_par_cod", "par", "parcod", "pardes"),
    APR_NOME("Cobrança", "f.fat_tc_cod", "tc", "tccod", "tcdes"),
    {"Data", "cast(f.fat_nf_dtemi as date)", "to_char(x.k, 'YYYY-MM-DD')",
     "to_char(x.k, 'DD/MM/YYYY')", "", true},
    APR_NOME("Departamento", "f.fat_depp_cod", "depp", "deppcod", "deppdes"),
    APR_NOME("Família", "f.fat_fam_cod", "fam", "famcod", "famdes"),
    APR_NOME("Fornecedor", "f.fat_forn_cod", "par", "parcod", "pardes"),
    APR_NOME("Grupo de Cliente", "f.fat_cg_cod", "cliente_grupo", "cg_codigo", "cg_descricao"),
    APR_NOME("Localidade", "f.fat_loc_cod", "loc", "loccod", "locdes"),
    APR_NOME("Marca", "f.fat_marca_cod", "marcas", "marcascod", "marcasdes"),
    {"Mês", "date_trunc('month', f.fat_nf_dtemi)", "to_char(x.k, 'YYYY-MM')",
     "to_char(x.k, 'MM/YYYY')", "", true},
    APR_NOME("Operação de Venda", "f.fat_opnf_tipo", "topnf", "topnfcod", "topnfdes"),
    APR_NOME("Pl.Pagamento", "f.fat_plpg_cod", "plpg", "plpgcod", "plpgdes"),
    APR_NOME("Produto", "f.fat_pro_cod", "pro", "procod", "prodes"),
    APR_NOME("Seção", "f.fat_secp_cod", "secp", "secpcod", "secpdes"),
    APR_NOME("SubCategoria", "f.fat_scat_cod", "scat", "scatcod", "scatdes"),
    APR_NOME("Supervisor", "f.fat_sup_cod", "par", "parcod", "pardes"),
    APR_NOME("Vendedor", "f.fat_rca_cod", "par", "parcod", "pardes"),
    APR_NOME("Área de Venda", "f.fat_av_cod", "area_venda", "av_codigo", "av_descricao"),
    APR_NOME("Ramo de Atividade", "f.fat_ra_cod", "ra", "racod", "rades"),
    {"PDV", "f.fat_ecf_serie", "cast(x.k as text)", "cast(x.k as text)", "", false},
    APR_NOME("UF", "f.fat_uf", "uf", "ufsigla", "ufdes"),
    APR_NOME("OPNF", "f.fat_opnf_cod", "opnf", "opnfcod", "opnfdes"),
    {"Hora", "extract(hour from f.fat_nf_dtemi)", "to_char(x.k, 'FM00')",
     "to_char(x.k, 'FM00') || 'h'", "", true},
};

// Taken from the table, so a new row widens the accepted range of "P_APR" by itself. The position
// is the value sent: 2 means "Cliente" and 24 means "Hora". New presentations therefore go at the
// end, since one put in the middle would shift the number of those after it.
constexpr int kQuantasApresentacoes = int(std::size(kApresentacoes));

} // namespace

// Sales added up by one presentation chosen in the request, such as client, month or product. The
// same query serves them all: the chosen row of `kApresentacoes` supplies the key, and
// `AgregaApresentacao` wraps the sums with the key's description and sort value.
std::shared_ptr<TListagemRelatorio> ListagemVendaAcumulada()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Vendas Acumuladas");
    l->Paisagem = true;
    // The second field of a column is the name the query gives its value. The first two, chave and
    // descricao, are not in the SQL written here; they come from the wrapping done by
    // `AgregaApresentacao`.
    l->Colunas = {{"Código", "chave", 2.5},
                  {"Descrição", "descricao", 8.0},
                  {"Quantidade", "qtde", 2.5, F::Quantidade, true},
                  {"Vl.Tabela", "vltab", 3.0, F::Valor, true},
                  {"Vl.Líquido", "vlliq", 3.0, F::Valor, true},
                  {"Desconto", "vldesc", 2.5, F::Valor, true},
                  {"% Part.", "perc", 2.0, F::Valor, true}};
    l->Periodos = {{"Período", "", "P_DTDE", "P_DTATE"}};
    // The blank title in front of the presentations takes position 0, so that a title's position
    // equals the number sent. "P_APR" 4 is "Data" in this list and `kApresentacoes[3]` in the
    // query.
    l->Filtros = {
        {"P_APR", "Apresentação", QStringList{QString()} + TitulosApresentacoes(kApresentacoes)},
        {"P_EMP", "Empresa", {}},
        {"P_SUP", "Supervisor", {}},
        {"P_CATRCA", "Categoria RCA", {}},
        {"P_RCA", "Vendedor", {}},
        {"P_FORN", "Fornecedor", {}},
        {"P_CLI", "Cliente", {}},
        {"P_GRUPOCLI", "Grupo de Cliente", {}},
        {"P_AV", "Área de Venda", {}},
        {"P_LOC", "Localidade", {}},
        {"P_DEPP", "Departamento", {}},
        {"P_SECP", "Seção", {}},
        {"P_CAT", "Categoria", {}},
        {"P_SCAT", "SubCategoria", {}},
        {"P_MARCA", "Marca", {}},
        {"P_FAM", "Família", {}},
        {"P_PRO", "Produto", {}},
        {"P_APP", "Aplicação", {}},
        {"P_PROMOTOR", "Promotor", {}}};
    // Sent counted from 1.
    l->ParametroOrdem = QStringLiteral("P_CLASSIF");
    // The untitled first entry fills position 0 and sorts like position 1. The two value orders
    // end in ordem and chave, so rows of equal value still come out in a fixed sequence.
    l->Ordens = {{"", "ordem, chave"},
                 {"Data", "ordem, chave"},
                 {"Valor Bruto", "vltab desc, ordem, chave"},
                 {"Valor Líquido", "vlliq desc, ordem, chave"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The choice counts from 1 and the table from 0, hence the subtraction. The upper limit
        // passed is the table's size, which ties the highest valid choice to its last row.
        const TApresentacao &a =
            kApresentacoes[Escolha1(p, QStringLiteral("P_APR"), kQuantasApresentacoes) - 1];
        // The key must be called k, because the presentations' own expressions read it as x.k. The
        // text has sums beside a plain key but no group by; that is left to `AgregaApresentacao`.
        // Missing quantities and values count as 0, so a sum is a number even when its lines have
        // gaps.
        TConsultaRelatorio c(QStringLiteral("select %1 as k,\n"
                                            "  sum(coalesce(f.fat_qtmult, 0)) as qtde,\n"
                                            "  sum(coalesce(f.fat_vltab, 0)) as vltab,\n"
                                            "  sum(coalesce(f.fat_vlpro, 0)) as vlliq\n"
                                            "from sd.vw_fat f")
                                 .arg(QString::fromLatin1(a.Chave)));
        // Sets what counts as a sale before the request narrows it. The filters that follow can
        // only take rows away, so no parameter can bring a cancelled invoice or another kind of
        // operation into the totals.
        LinhasVendidas(c);
        c.Periodo(QStringLiteral("f.fat_nf_dtemi"), p.Data(QStringLiteral("P_DTDE")),
                  p.Data(QStringLiteral("P_DTATE")));
        c.Em(QStringLiteral("f.fat_emp_cod"), p.Inteiros(QStringLiteral("P_EMP")));
        c.Igual(QStringLiteral("f.fat_sup_cod"), p.Inteiro(QStringLiteral("P_SUP")));
        c.Igual(QStringLiteral("f.fat_cr_cod"), p.Inteiro(QStringLiteral("P_CATRCA")));
        c.Em(QStringLiteral("f.fat_rca_cod"), p.Inteiros(QStringLiteral("P_RCA")));
        c.Igual(QStringLiteral("f.fat_forn_cod"), p.Inteiro(QStringLiteral("P_FORN")));
        FiltrosCliente(c, p);
        FiltrosProduto(c, p, QStringLiteral("f.fat_depp_cod"), QStringLiteral("f.fat_secp_cod"),
                       QStringLiteral("f.fat_cat_cod"), QStringLiteral("f.fat_scat_cod"));
        c.Igual(QStringLiteral("f.fat_marca_cod"), p.Inteiro(QStringLiteral("P_MARCA")));
        c.Igual(QStringLiteral("f.fat_fam_cod"), p.Inteiro(QStringLiteral("P_FAM")));
        c.Igual(QStringLiteral("f.fat_pro_cod"), p.Inteiro(QStringLiteral("P_PRO")));
        c.Igual(QStringLiteral("f.fat_app_cod"), p.Inteiro(QStringLiteral("P_APP")));
        c.Igual(QStringLiteral("f.fat_prom_cod"), p.Inteiro(QStringLiteral("P_PROMOTOR")));
        // An invoice does not record the terminal it was sold at: a point-of-sale filter
        // cannot be answered, and is refused rather than ignored.
        if (p.Filtra(QStringLiteral("P_PDV")))
            throw Exception(QStringLiteral("Filtro por PDV não disponível neste relatório: as "
                                           "notas fiscais não guardam o PDV."));
        // The discount and the share are worked out on the sums already made. The share divides by
        // the net total of the whole result, after the filters: two rows of 300 and 100 give 75.00
        // and 25.00. With a net total of 0, nullif makes the share null instead of a division by
        // zero.
        return AgregaApresentacao(
            c, a,
            QStringLiteral("qtde, vltab, vlliq,\n  vltab - vlliq as vldesc,\n "
                           " round(100.0 * vlliq / nullif(sum(vlliq) over "
                           "(), 0), 2) as perc"));
    };
    return l;
}

// --- sales maps --------------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemMapaVenda(bool filial)
{
    // Sales by department, and with `filial` by company and department. The flag acts in four
    // places that must agree: the title, the grouping, the two company columns of the select and
    // the positions in the group by.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo =
        filial ? QStringLiteral("Mapa de Vendas Por Filial") : QStringLiteral("Mapa de Vendas");
    // "Notas" lacks the flag that the three sums carry. An invoice with lines in two departments
    // counts once in each, so adding the column up would count that invoice twice.
    l->Colunas = {{"Código", "deppcod", 1.8, F::Inteiro},
                  {"Departamento", "deppdes", 6.0},
                  {"Notas", "notas", 1.8, F::Inteiro},
                  {"Quantidade", "qtde", 2.5, F::Quantidade, true},
                  {"Peso", "peso", 2.5, F::Quantidade, true},
                  {"Valor", "valor", 3.0, F::Valor, true}};
    l->Periodos = {{"Período", "", "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_TPDT", "Tipo de Data", {"", "Dt.Emissão", "Dt.Saída"}},
                  {"P_EMP", "Empresa", {}},
                  {"P_CLI", "Cliente", {}},
                  {"P_LOC", "Localidade", {}},
                  {"P_RCA", "Vendedor", {}},
                  {"P_MOT", "Motorista", {}},
                  {"P_PLACA", "Placa", {}},
                  {"P_GRUPOCLI", "Grupo de Cliente", {}},
                  {"P_STA", "Situação", {"", "Faturadas", "Canceladas", "Todas"}},
                  {"P_DEPP", "Departamento", {}},
                  {"P_TIPOFROTA", "Tipo de Frota", {}}};
    // The grouping reads emp and emp_des, which the query returns only when `filial` is set.
    // Ordering by the name and then the code keeps two companies of the same name apart.
    if (filial)
        l->Agrupamentos = {{"Empresa", "emp", "emp_des", "emp_des, emp"}};
    l->ParametroOrdem = QStringLiteral("P_CLASSIF");
    // There is no blank entry in front here: position 0 is already the description and position 1
    // the code. The code after the description separates departments that share a name.
    l->Ordens = {{"Descrição do Departamento", "deppdes, deppcod"},
                 {"Código do Departamento", "deppcod"}};
    l->Consulta = [filial](const TParametrosRelatorio &p) {
        // The view gives one row per invoice line, so the invoices are counted distinct: three
        // lines in one department are one invoice. The weight is the quantity times the product's
        // gross weight, 10 × 2.5 = 25, and a product without a weight adds 0. The join to nf gives
        // access to the driver and the vehicle; the left joins keep lines whose product or vehicle
        // is not found.
        TConsultaRelatorio c(
            QStringLiteral(
                "select %1 f.fat_depp_cod as deppcod, coalesce(f.fat_depp_des, '') as deppdes,\n"
                "  count(distinct f.fat_nf_cod) as notas,\n"
                "  sum(coalesce(f.fat_qtmult, 0)) as qtde,\n"
                "  sum(coalesce(f.fat_qtmult, 0) * coalesce(pr.propesobruto, 0)) as peso,\n"
                "  sum(coalesce(f.fat_vl, 0)) as valor\n"
                "from sd.vw_fat f\n"
                "join nf n on n.nfcod = f.fat_nf_cod\n"
                "left join pro pr on pr.procod = f.fat_pro_cod\n"
                "left join vei v on v.veicod = n.nfveicod")
                .arg(filial ? QStringLiteral("f.fat_emp_cod as emp, "
                                             "f.fat_emp_des as emp_des,")
                            : QString()));
        // The first and third conditions of `LinhasVendidas` are repeated here without the one on
        // cancelled invoices. `Situacao` decides that below, and with both in force a request for
        // cancelled invoices would find nothing.
        c.Condicao(QStringLiteral("f.fat_nfi_seq is not null"));
        c.Em(QStringLiteral("f.fat_opnf_tipo"), kVendas);
        // The numbers follow the titles of "P_TPDT", whose blank entry takes position 0: 1 is the
        // issue date and 2 the departure date. The choice changes which date the period tests and
        // nothing else.
        const int tipo = Escolha1(p, QStringLiteral("P_TPDT"), 2);
        c.Periodo(tipo == 2 ? QStringLiteral("f.fat_nf_dtsai") : QStringLiteral("f.fat_nf_dtemi"),
                  p.Data(QStringLiteral("P_DTDE")), p.Data(QStringLiteral("P_DTATE")));
        Situacao(c, p, QStringLiteral("f.fat_nf_sta"));
        c.Em(QStringLiteral("f.fat_emp_cod"), p.Inteiros(QStringLiteral("P_EMP")));
        c.Igual(QStringLiteral("f.fat_par_cod"), p.Inteiro(QStringLiteral("P_CLI")));
        c.Igual(QStringLiteral("f.fat_loc_cod"), p.Inteiro(QStringLiteral("P_LOC")));
        c.Igual(QStringLiteral("f.fat_rca_cod"), p.Inteiro(QStringLiteral("P_RCA")));
        c.Igual(QStringLiteral("n.nfmotparcod"), p.Inteiro(QStringLiteral("P_MOT")));
        // The vehicle comes through a left join. Without a plate or fleet filter, invoices with no
        // vehicle stay in the map; with either one they drop out, because a null never equals the
        // value asked.
        c.Igual(QStringLiteral("v.veiplaca"), p.Texto(QStringLiteral("P_PLACA")));
        c.Igual(QStringLiteral("f.fat_cg_cod"), p.Inteiro(QStringLiteral("P_GRUPOCLI")));
        c.Em(QStringLiteral("f.fat_depp_cod"), p.Inteiros(QStringLiteral("P_DEPP")));
        c.Igual(QStringLiteral("v.veitipofrota"), p.Texto(QStringLiteral("P_TIPOFROTA")));
        // Passing "%1" as the first argument puts the mark back, so that `Agrega` can later fill
        // it with the query. The group by then follows that query's conditions, as SQL requires.
        // Its positions depend on the select: company code, company name, department code and name
        // with `filial`, the last two alone without it.
        return Agrega(c, QStringLiteral("select * from (%1\n  group by %2) x")
                             .arg(QStringLiteral("%1"),
                                  filial ? QStringLiteral("1, 2, 3, 4") : QStringLiteral("1, 2")));
    };
    return l;
}

// --- sales by address --------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemListaVendaEndereco(int forma)
{
    // One builder for three listings: `forma` 0 gives one row per invoice, 1 one row per invoice
    // line, and any other value one row per product. The columns, the orders and the outer select
    // all depend on it and must stay in step.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Lista de Vendas por Endereço");
    l->Paisagem = true;
    const QList<TColunaRelatorio> nota = {
        {"NF", "nfnum", 1.6, F::Inteiro},    {"Emissão", "dtemi", 1.8, F::Data},
        {"Cliente", "cliente_nome", 5.0},    {"Endereço de Entrega", "endereco", 6.5},
        {"Instituição", "instituicao", 3.5}, {"Investidor", "investidor", 3.5}};
    const QList<TColunaRelatorio> produto = {{"Produto", "procod", 1.6, F::Inteiro},
                                             {"Descrição", "prodes", 5.5},
                                             {"Quantidade", "qtde", 2.2, F::Quantidade, true}};
    // The listing per line leaves out the delivery address. It takes the first three columns of
    // `nota`, skips index 3 and goes on from 4, so a column added to or moved within `nota`
    // changes what is skipped.
    if (forma == 0)
        l->Colunas = nota + QList<TColunaRelatorio>{{"Valor", "valor", 2.4, F::Valor, true}};
    else if (forma == 1)
        l->Colunas = nota.mid(0, 3) + nota.mid(4) + produto +
                     QList<TColunaRelatorio>{{"Valor", "valor", 2.4, F::Valor, true}};
    else
        l->Colunas = produto + QList<TColunaRelatorio>{{"Valor", "valor", 2.4, F::Valor, true}};
    l->Periodos = {{"Período", "", "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_TPDT", "Tipo de Data", {"", "Dt.Emissão", "Dt.Saída"}},
                  {"P_EMP", "Empresa", {}},
                  {"P_NFNUM", "Nota Fiscal", {}},
                  {"P_CARREG", "Carregamento", {}},
                  {"P_CLI", "Cliente", {}},
                  {"P_LOC", "Localidade", {}},
                  {"P_PRO", "Produto", {}},
                  {"P_RCA", "Vendedor", {}},
                  {"P_MOT", "Motorista", {}},
                  {"P_PLACA", "Placa", {}},
                  {"P_GRUPOCLI", "Grupo de Cliente", {}},
                  {"P_STA", "Situação", {"", "Faturadas", "Canceladas", "Todas"}},
                  {"P_OPNF", "Operação", {}},
                  {"P_INVESTIDOR", "Investidor", {}},
                  {"P_INSTITUICAO", "Instituição", {}}};
    // The positions are also read by the query of the product form: 1 splits the products by
    // institution and 2 by investor. Changing the order of the groupings means changing those
    // tests as well.
    l->ParametroAgrupamento = QStringLiteral("P_AGRUP");
    l->Agrupamentos = {{"Geral", "", "", ""},
                       {"Instituição", "instituicao", "", ""},
                       {"Investidor", "investidor", "", ""}};
    // Sent counted from 1; the product orders of the listing per invoice go by invoice.
    const QString porProduto =
        forma == 0 ? QStringLiteral("nfnum, nfcod") : QStringLiteral("procod");
    // The select per invoice returns no product code or description, so ordering by either would
    // name a column that does not exist. For the other forms the code breaks ties between equal
    // descriptions.
    const QString porDescricao =
        forma == 0 ? QStringLiteral("nfnum, nfcod") : QStringLiteral("prodes, procod");
    // The final sort key must exist in the form's output: the product form returns no invoice
    // number or code, and the invoice form no product. This is also why the product form's
    // "Cliente" order falls back on the product code, having no client name to sort by.
    const QString resto = forma == 2 ? QStringLiteral("procod") : QStringLiteral("nfnum, nfcod");
    l->ParametroOrdem = QStringLiteral("P_CLASSIF");
    l->Ordens = {{"", porProduto},
                 {"Cód.Produto", porProduto},
                 {"Descrição Produto", porDescricao},
                 {"Investidor", QStringLiteral("investidor, ") + resto},
                 {"Instituição", QStringLiteral("instituicao, ") + resto},
                 {"Cliente", forma == 2 ? resto : QStringLiteral("cliente_nome, nfnum, nfcod")}};
    // `forma` is captured by value because the lambda runs after this function has returned.
    l->Consulta = [forma](const TParametrosRelatorio &p) {
        // The lateral join picks a single address per client, with type 'E' first and then the
        // lowest sequence and code. Without the limit, a client with three addresses would show
        // each invoice three times. Street, number and district fall back on the client's own
        // columns, and concat_ws skips the nulls: "Rua A", no number, "Centro" and "Natal/RN" give
        // "Rua A, Centro, Natal/RN". The %1 at the end takes the joins that supply i and pr, which
        // the select names in all forms.
        const QString linhas = QStringLiteral(
            "select n.nfcod, n.nfnum, cast(n.nfdtemi as date) as dtemi, n.nfparcod,\n"
            "  pc.pardes as cliente_nome,\n"
            "  trim(concat_ws(', ', coalesce(e.cliendrua, cl.cliruaent),\n"
            "    coalesce(e.cliendnro, cl.clinroent), coalesce(e.cliendbai, cl.clibaient),\n"
            "    m.mundes || coalesce('/' || m.munufsigla, ''))) as endereco,\n"
            "  coalesce(e.cliendinstituicao, '') as instituicao,\n"
            "  coalesce(e.cliendinvestidor, '') as investidor,\n"
            "  i.nfiprocod as procod, pr.prodes, i.nfiqtde * i.nfiuvemult as qtde,\n"
            "  i.nfivl as valor_item, n.nfvl\n"
            "from nf n\n"
            "join opnf o on o.opnfcod = n.nfopnfcod\n"
            "join par pc on pc.parcod = n.nfparcod\n"
            "left join cli cl on cl.cliparcod = n.nfparcod\n"
            "left join lateral (select x.* from cliend x where x.cliendcliparcod = n.nfparcod\n"
            "  order by x.cliendtipo = 'E' desc, x.cliendseq, x.cliendcod limit 1) e on true\n"
            "left join mun m on m.muncod = coalesce(e.cliendmuncod, cl.climuncodent)\n"
            "left join vei v on v.veicod = n.nfveicod\n"
            "%1");
        // The invoice listing reads one row per invoice: its items only through the product
        // filter.
        TConsultaRelatorio c(linhas.arg(
            forma == 0 ? QStringLiteral("left join lateral (select null::integer as nfiprocod, "
                                        "null::float8 as nfiqtde, null::float8 as nfiuvemult, "
                                        "null::numeric as nfivl) i on true\n"
                                        "left join pro pr on false")
                       : QStringLiteral("join nfi i on i.nfinfcod = n.nfcod\n"
                                        "join pro pr on pr.procod = i.nfiprocod")));
        c.Condicao(QStringLiteral("n.nfcod > 0"));
        c.Condicao(QStringLiteral("o.opnfnat = 'S'"));
        // As in the sales map, 1 is the issue date and 2 the departure date, here read from the
        // invoice itself and not from the view.
        const int tipo = Escolha1(p, QStringLiteral("P_TPDT"), 2);
        c.Periodo(tipo == 2 ? QStringLiteral("n.nfdtsai") : QStringLiteral("n.nfdtemi"),
                  p.Data(QStringLiteral("P_DTDE")), p.Data(QStringLiteral("P_DTATE")));
        Situacao(c, p, QStringLiteral("n.nfsta"));
        // The operations chosen; none checked, no rows.
        const QStringList ops = p.Textos(QStringLiteral("P_OPNF"));
        // The constant false keeps the query valid: it still runs and returns its columns, just
        // without rows. The branch also keeps an empty list from reaching `Em`, where the request
        // would have no operation to compare with.
        if (ops.isEmpty())
            c.Condicao(QStringLiteral("false"));
        else
            c.Em(QStringLiteral("o.opnftopnfcod"), ops);
        c.Igual(QStringLiteral("n.nfempparcod"), p.Inteiro(QStringLiteral("P_EMP")));
        c.Igual(QStringLiteral("n.nfnum"), p.Inteiro(QStringLiteral("P_NFNUM")));
        c.Igual(QStringLiteral("n.nfcarcod"), p.Inteiro(QStringLiteral("P_CARREG")));
        c.Igual(QStringLiteral("n.nfparcod"), p.Inteiro(QStringLiteral("P_CLI")));
        c.Igual(QStringLiteral("cl.cliloccod"), p.Inteiro(QStringLiteral("P_LOC")));
        // The filter means something different per form. For an invoice with products 10 and 20
        // and "P_PRO" 10, the invoice listing keeps the invoice with its full value, while the
        // other forms keep the line of product 10 alone. The invoice form needs the exists, since
        // its i.nfiprocod is null in every row and an equality would match nothing.
        if (const auto pro = p.Inteiro(QStringLiteral("P_PRO"))) {
            if (forma == 0)
                c.Condicao(QStringLiteral("exists (select 1 from nfi y where y.nfinfcod = "
                                          "n.nfcod and y.nfiprocod = ") +
                           c.Valor(*pro) + QLatin1Char(')'));
            else
                c.Igual(QStringLiteral("i.nfiprocod"), pro);
        }
        c.Igual(QStringLiteral("n.nfrcaparcod"), p.Inteiro(QStringLiteral("P_RCA")));
        c.Igual(QStringLiteral("n.nfmotparcod"), p.Inteiro(QStringLiteral("P_MOT")));
        c.Igual(QStringLiteral("v.veiplaca"), p.Texto(QStringLiteral("P_PLACA")));
        c.Igual(QStringLiteral("cl.cli_cg_codigo"), p.Inteiro(QStringLiteral("P_GRUPOCLI")));
        // Both names are tested on the one address the lateral join chose, after its limit has
        // been applied. The other addresses of the client play no part in the filter, just as they
        // do not appear in the listing.
        Nome(c, p, QStringLiteral("P_INVESTIDOR"), QStringLiteral("e.cliendinvestidor"));
        Nome(c, p, QStringLiteral("P_INSTITUICAO"), QStringLiteral("e.cliendinstituicao"));
        // The value here is the invoice's own, nfvl, whereas the other two forms show the values
        // of the lines. nfcod is not a column of the report; it is returned because the orders use
        // it to separate invoices with the same number.
        if (forma == 0)
            return Agrega(c, QStringLiteral("select nfcod, nfnum, dtemi, cliente_nome, endereco, "
                                            "instituicao, investidor, nfvl as valor\nfrom (%1) x"));
        if (forma == 1)
            return Agrega(c, QStringLiteral("select nfcod, nfnum, dtemi, cliente_nome, "
                                            "instituicao, investidor, procod, prodes, qtde,\n"
                                            "  valor_item as valor\nfrom (%1) x"));
        // Per product: apart by institution or investor only when grouped by it.
        const int agrup = p.Indice(QStringLiteral("P_AGRUP"));
        // An institution or investor not grouped by is replaced by an empty text, so it cannot
        // split the product's rows. A product sold as 5 to one institution and 3 to another gives
        // one row of 8 in general and two rows when grouped by institution. The columns remain in
        // the output either way, because the orders may name them. The "%1" passed as an argument
        // is again kept for `Agrega`.
        return Agrega(c,
                      QStringLiteral("select procod, prodes, %2 as instituicao, %3 as "
                                     "investidor,\n"
                                     "  sum(qtde) as qtde, sum(valor_item) as valor\n"
                                     "from (%1) x\ngroup by 1, 2, 3, 4")
                          .arg(QStringLiteral("%1"),
                               agrup == 1 ? QStringLiteral("instituicao") : QStringLiteral("''"),
                               agrup == 2 ? QStringLiteral("investidor") : QStringLiteral("''")));
    };
    return l;
}

// --- price evolution ---------------------------------------------------------------------

namespace {

// The price evolution's presentations: key and description over sd.vw_fat f.
struct TApresentacaoEvolucao
{
    // Holds accented letters, so it is converted as UTF-8. The two SQL fields are plain ASCII and
    // go through Latin-1.
    const char *Titulo;
    // SQL over the view's alias f, pasted into the select as it stands. It identifies the row, and
    // is turned to text there so that codes and day numbers share one output column.
    const char *Chave;
    const char *Descricao;
    // When true, rows sort by the key itself and not by the description as text. The days need it:
    // as numbers 2 comes before 10, as text "10" would come before "2".
    bool PelaChave;
};

// The position counted from 1 is the value of "P_APR", so 7 is "Dia". The query passes the number
// of rows as the literal 8, which has to grow together with this table.
const TApresentacaoEvolucao kApresentacoesEvolucao[] = {
    {"Área de Venda", "f.fat_av_cod", "f.fat_av_des", false},
    {"Cliente", "f.fat_par_cod", "f.fat_par_des", false},
    {"Grupo de Cliente", "f.fat_cg_cod", "f.fat_cg_des", false},
    {"Localidade", "f.fat_loc_cod", "f.fat_loc_des", false},
    {"Supervisor", "f.fat_sup_cod", "f.fat_sup_des", false},
    {"Vendedor", "f.fat_rca_cod", "f.fat_rca_des", false},
    {"Dia", "extract(day from f.fat_nf_dtemi)", "extract(day from f.fat_nf_dtemi)", true},
    {"Ramo de Atividade", "f.fat_ra_cod", "f.fat_ra_des", false},
};

// In calendar order, because the index gives the month: the loop over the columns pairs entry 0
// with m01 and entry 11 with m12.
const char *const kMeses[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                              "Jul", "Ago", "Set", "Out", "Nov", "Dez"};

} // namespace

// A year of sales laid out with the months as columns, one row per client, area, day or other
// presentation. The months come from twelve filtered sums in a single pass over the view, so no
// row has to be turned into a column afterwards. The cells hold either the average unit price or
// the quantity, as "P_VISAO" chooses.
std::shared_ptr<TListagemRelatorio> ListagemEvolucaoPrecoVenda()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Evolução de Preço de Venda");
    l->Paisagem = true;
    l->Colunas = {{"Código", "chave", 1.5}, {"Descrição", "descricao", 4.5}};
    // The column names are built with the same pattern as the query's aliases, two digits with a
    // leading zero: m = 0 gives "Jan" on m01, m = 9 gives "Out" on m10. The two patterns must
    // change together.
    for (int m = 0; m < 12; ++m)
        l->Colunas << TColunaRelatorio{QString::fromLatin1(kMeses[m]),
                                       QStringLiteral("m%1").arg(m + 1, 2, 10, QLatin1Char('0')),
                                       1.55, F::Valor};
    // In the price view this is the average price of the whole year, not the sum of the months.
    // Neither it nor the months are flagged for totals, since average prices of different rows
    // cannot be added.
    l->Colunas << TColunaRelatorio{"Total", "total", 1.9, F::Valor};
    QStringList visoes{QString(), QStringLiteral("Preço Unitário"), QStringLiteral("Quantidade")};
    QStringList apresentacoes{QString()};
    for (const TApresentacaoEvolucao &a : kApresentacoesEvolucao)
        apresentacoes << QString::fromUtf8(a.Titulo);
    l->Filtros = {{"P_ANO", "Ano", {}},
                  {"P_PRO", "Produto", {}},
                  {"P_VISAO", "Visão", visoes},
                  {"P_APR", "Apresentação", apresentacoes},
                  {"P_EMP", "Empresa", {}},
                  {"P_SUP", "Supervisor", {}},
                  {"P_RCA", "Vendedor", {}},
                  {"P_AV", "Área de Venda", {}},
                  {"P_GRUPOCLI", "Grupo de Cliente", {}},
                  {"P_CLI", "Cliente", {}},
                  {"P_LOC", "Localidade", {}},
                  {"P_RA", "Ramo de Atividade", {}}};
    l->ParametroOrdem = QStringLiteral("P_CLASSIF");
    // valor_total is the value sold in the year, returned for this order although no column shows
    // it. "Vl.Total" therefore ranks the rows by money in the price view and in the quantity view
    // alike.
    l->Ordens = {{"Descrição", "ordem, chave"}, {"Vl.Total", "valor_total desc, ordem, chave"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        const TApresentacaoEvolucao &a =
            kApresentacoesEvolucao[Escolha1(p, QStringLiteral("P_APR"), 8) - 1];
        // 1 is the unit price and 2 the quantity, matching the titles after the blank one. The
        // flag selects the expression of the months and that of the total, which have to be of the
        // same kind.
        const bool preco = Escolha1(p, QStringLiteral("P_VISAO"), 2) == 1;
        const auto ano = p.Inteiro(QStringLiteral("P_ANO"));
        // The year is required, and the test for a missing one comes first so that the value is
        // not read when there is none. The limits also come before the narrowing to int and the
        // building of the two dates below. The message repeats the text as it was sent.
        if (!ano || *ano < 1900 || *ano > 9999)
            throw Exception(QStringLiteral("Parâmetro inválido no relatório ") + p.Relatorio() +
                            QStringLiteral(": P_ANO=") + p.Bruto(QStringLiteral("P_ANO")) +
                            QLatin1Char('.'));
        // Each month: the average unit price (value over quantity) or the quantity; a month
        // without a sale stays empty.
        QStringList meses;
        for (int m = 1; m <= 12; ++m) {
            // The filter goes on both sums of the price, so value and quantity belong to the same
            // month. The price is weighted: 10 units for 100 and 5 for 65 give 165 / 15 = 11, not
            // the 11.50 halfway between 10 and 13. The quantity is cast because PostgreSQL rounds
            // to a number of places only on numeric, and nullif turns a quantity of 0 into an
            // empty cell.
            const QString filtro =
                QStringLiteral(" filter (where extract(month from f.fat_nf_dtemi) = %1)").arg(m);
            const QString nome = QStringLiteral("m%1").arg(m, 2, 10, QLatin1Char('0'));
            meses << (preco ? QStringLiteral(
                                  "round(sum(f.fat_vlpro)%1 / nullif(cast(sum(f.fat_qtmult)%1 "
                                  "as numeric), 0), 4) as %2")
                                  .arg(filtro, nome)
                            : QStringLiteral("sum(f.fat_qtmult)%1 as %2").arg(filtro, nome));
        }
        const QString chave = QString::fromLatin1(a.Chave);
        const QString descricao = QString::fromLatin1(a.Descricao);
        // The first three outputs are key, description and sort value, and the group by relies on
        // those positions. For "Dia" the key is the day of the month, so day 5 of January and day
        // 5 of February share a row and fall in different columns.
        TConsultaRelatorio c(
            QStringLiteral("select cast(%1 as text) as chave, cast(%2 as text) as descricao,\n"
                           "  %3 as ordem,\n  %4,\n  %5 as total,\n"
                           "  sum(f.fat_vlpro) as valor_total\n"
                           "from sd.vw_fat f")
                .arg(chave, descricao,
                     a.PelaChave ? chave : QStringLiteral("cast(%1 as text)").arg(descricao),
                     meses.join(QStringLiteral(",\n  ")),
                     preco
                         ? QStringLiteral("round(sum(f.fat_vlpro) / nullif(cast(sum(f.fat_qtmult) "
                                          "as numeric), 0), 4)")
                         : QStringLiteral("sum(f.fat_qtmult)")));
        LinhasVendidas(c);
        // The month filters look at the month number alone. Without this period, the January
        // column would add up the Januaries of all the years in the view.
        c.Periodo(QStringLiteral("f.fat_nf_dtemi"), QDate(int(*ano), 1, 1),
                  QDate(int(*ano), 12, 31));
        c.Igual(QStringLiteral("f.fat_pro_cod"), p.Inteiro(QStringLiteral("P_PRO")));
        c.Igual(QStringLiteral("f.fat_emp_cod"), p.Inteiro(QStringLiteral("P_EMP")));
        c.Igual(QStringLiteral("f.fat_sup_cod"), p.Inteiro(QStringLiteral("P_SUP")));
        c.Igual(QStringLiteral("f.fat_rca_cod"), p.Inteiro(QStringLiteral("P_RCA")));
        FiltrosCliente(c, p);
        // `Agrega` puts the query, conditions included, in place of %1, and the group by comes
        // after them. The outer select exists so that the orders can use the output names.
        return Agrega(c, QStringLiteral("select * from (%1\n  group by 1, 2, 3) x"));
    };
    return l;
}

// --- products without sales --------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemProdutoSemVenda()
{
    // Products in stock records that went without a sale for the days asked. Depending on
    // "P_AGRUP" the absence is judged per client, per client group, or per product over the chosen
    // clients together.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Produtos Sem Venda");
    l->Colunas = {{"Produto", "procod", 1.6, F::Inteiro},
                  {"Descrição", "prodes", 6.5},
                  {"Últ.Entrada", "ultima_entrada", 2.0, F::Data},
                  {"Últ.Venda", "ultima_venda", 2.0, F::Data},
                  {"Dias", "dias", 1.3, F::Inteiro},
                  {"Estoque", "estoque", 2.2, F::Quantidade}};
    l->Filtros = {{"P_DTATE", "Última entrada até", {}},
                  {"P_DIA", "Dias sem venda", {}},
                  {"P_EMP", "Empresa", {}},
                  {"P_RCA", "Vendedor", {}},
                  {"P_AV", "Área de Venda", {}},
                  {"P_GRUPOCLI", "Grupo de Cliente", {}},
                  {"P_LOC", "Localidade", {}},
                  {"P_FORN", "Fornecedor", {}},
                  {"P_DEPP", "Departamento", {}},
                  {"P_SECP", "Seção", {}},
                  {"P_CAT", "Categoria", {}},
                  {"P_SCAT", "SubCategoria", {}}};
    l->ParametroAgrupamento = QStringLiteral("P_AGRUP");
    // The first two groupings read the same columns; the query decides whether grupo holds a
    // client or a client group. The positions 0, 1 and 2 are the values the query tests, and 2 has
    // no group at all.
    l->Agrupamentos = {{"Clientes", "grupo", "grupo_des", "grupo_des, grupo"},
                       {"Grupo de Clientes", "grupo", "grupo_des", "grupo_des, grupo"},
                       {"Produtos", "", "", ""}};
    l->Ordens = {{"", "prodes, procod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        const int agrup = p.Indice(QStringLiteral("P_AGRUP"));
        const auto dias = p.Inteiro(QStringLiteral("P_DIA"));
        // The clients chosen: every client when no client filter is given.
        TConsultaRelatorio clientes(QStringLiteral(
            "select c.cliparcod, c.cli_cg_codigo from cli c join par cp on cp.parcod = "
            "c.cliparcod"));
        // These filters read the client's record, not the invoice: the representative is the one
        // on the client, whoever is on the sale. They go into a query of their own because the
        // choice of clients must narrow the sales, not the products.
        clientes.Igual(QStringLiteral("c.clircaparcod"), p.Inteiro(QStringLiteral("P_RCA")));
        clientes.Igual(QStringLiteral("c.cli_av_codigo"), p.Inteiro(QStringLiteral("P_AV")));
        clientes.Igual(QStringLiteral("c.cli_cg_codigo"), p.Inteiro(QStringLiteral("P_GRUPOCLI")));
        clientes.Igual(QStringLiteral("c.cliloccod"), p.Inteiro(QStringLiteral("P_LOC")));
        // Per client or client group: the products it bought before and not in the last days;
        // per product: the company's products not sold to the chosen clients in those days.
        const QString grupo = agrup == 0   ? QStringLiteral("v.nfparcod")
                              : agrup == 1 ? QStringLiteral("ch.cli_cg_codigo")
                                           : QStringLiteral("0");
        // The name is wrapped in max() in the query, since the grouping is by group, product and
        // company, and the name is the same throughout a group. Clients without a group form one
        // group of their own under a fixed title.
        const QString grupoDes =
            agrup == 0   ? QStringLiteral("(select pardes from par where parcod = v.nfparcod)")
            : agrup == 1 ? QStringLiteral("coalesce((select cg_descricao from cliente_grupo where "
                                          "cg_codigo = ch.cli_cg_codigo), 'SEM GRUPO')")
                         : QStringLiteral("''");
        TConsultaRelatorio c(
            QStringLiteral(
                "with escolhidos as (%1),\n"
                "vendas as (select %2 as grupo, max(%3) as grupo_des, i.nfiprocod as procod,\n"
                "    v.nfempparcod as emp, max(cast(v.nfdtemi as date)) as ultima_venda\n"
                "  from nf v join opnf o on o.opnfcod = v.nfopnfcod\n"
                "  join nfi i on i.nfinfcod = v.nfcod\n"
                "  join escolhidos ch on ch.cliparcod = v.nfparcod\n"
                "  where v.nfcod > 0 and coalesce(v.nfsta, '') <> 'EX'\n"
                "    and o.opnftopnfcod in ('VE', 'VV', 'VI')\n"
                "  group by 1, 3, 4)\n"
                "select * from (select %4 as grupo, %5 as grupo_des, pr.procod, pr.prodes,\n"
                "  e.estempparcod, e.estdtultentr as ultima_entrada, ve.ultima_venda,\n"
                "  current_date - ve.ultima_venda as dias, e.estqtde as estoque\n"
                "from est e join pro pr on pr.procod = e.estprocod\n"
                "%6 join vendas ve on ve.procod = e.estprocod and ve.emp = e.estempparcod) x")
                .arg(clientes.Sql(QString()), grupo, grupoDes,
                     agrup == 2 ? QStringLiteral("0") : QStringLiteral("ve.grupo"),
                     agrup == 2 ? QStringLiteral("''") : QStringLiteral("ve.grupo_des"),
                     agrup == 2 ? QStringLiteral("left") : QString()));
        // The text of `clientes` is already inside c with its places for values, so those values
        // must be handed over first and in their order. A condition added to c before this loop
        // would put its value where a client filter expects its own.
        for (const Variant &v : clientes.Valores())
            c.Valor(v);
        // No sale within the days asked (none asked: no sale at all).
        c.Condicao(QStringLiteral("(ultima_venda is null or ultima_venda < current_date - ") +
                   QStringLiteral("cast(") + c.Valor(dias.value_or(0)) +
                   QStringLiteral(" as integer))"));
        // The lower end is open: "P_DTATE" alone limits the last entry, so that products received
        // recently can be left out as not yet having had time to sell.
        c.Periodo(QStringLiteral("ultima_entrada"), std::nullopt,
                  p.Data(QStringLiteral("P_DTATE")));
        // Needed when no limit date is sent, since the period then removes nothing: a product that
        // has no entry recorded for the company stays out in both cases.
        c.Condicao(QStringLiteral("ultima_entrada is not null"));
        c.Igual(QStringLiteral("estempparcod"), p.Inteiro(QStringLiteral("P_EMP")));
        // The supplier is looked up for the product in the same company as the stock row. An
        // exists keeps the row single when the product has several suppliers, where a join would
        // repeat it.
        if (const auto forn = p.Inteiro(QStringLiteral("P_FORN")))
            c.Condicao(QStringLiteral("exists (select 1 from fpe where fpeprocod = procod and "
                                      "fpeempparcod = estempparcod and fpeforparcod = ") +
                       c.Valor(*forn) + QLatin1Char(')'));
        // The derived table x returns no classification columns, so each level is fetched from pro
        // by the product code. The subqueries refer to x by name, which ties them to the alias at
        // the end of the query.
        FiltrosProduto(c, p,
                       QStringLiteral("(select prodeppcod from pro y where y.procod = x.procod)"),
                       QStringLiteral("(select prosecpcod from pro y where y.procod = x.procod)"),
                       QStringLiteral("(select procatcod from pro y where y.procod = x.procod)"),
                       QStringLiteral("(select proscatcod from pro y where y.procod = x.procod)"));
        // "Produtos s/ Estoque" unchecked: only the products with stock.
        if (p.Indice(QStringLiteral("P_EST"), 1) == 1)
            c.Condicao(QStringLiteral("coalesce(estoque, 0) > 0"));
        // Returned without `Agrega`: the sales are already grouped inside the with, and the outer
        // select around x lets the conditions use names such as ultima_venda and estoque directly.
        return c;
    };
    return l;
}

// --- discounts ---------------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemApuracaoDesconto()
{
    // One row per invoice, comparing the table value of its lines with the value sold. The gap is
    // the discount, shown as an amount and as a percentage of the table value.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Apuração de Desconto");
    l->Paisagem = true;
    l->Colunas = {{"Filial", "emp", 1.4, F::Inteiro},
                  {"NF", "nfnum", 1.6, F::Inteiro},
                  {"Emissão", "dtemi", 1.9, F::Data},
                  {"Cliente", "cliente_nome", 5.5},
                  {"Grupo", "grupo", 3.5},
                  {"Vl.Tabela", "vltab", 2.6, F::Valor, true},
                  {"Vl.Vendido", "vlvenda", 2.6, F::Valor, true},
                  {"Vl.Desconto", "vldesc", 2.6, F::Valor, true},
                  {"% Desc.", "perc", 1.6, F::Valor}};
    // The second field names a parameter that frees the period. The query tests the same "P_DTQD"
    // and, when it is set, ignores both dates.
    l->Periodos = {{"Período", "P_DTQD", "P_DTDE", "P_DTATE"}};
    l->Filtros = {{"P_TDT", "Tipo de Data", {"", "Dt.Emissão", "Dt.Lançamento"}},
                  {"P_EMP", "Empresa", {}},
                  {"P_CLI", "Cliente", {}},
                  {"P_GRUPOCLI", "Grupo de Cliente", {}},
                  {"P_NF", "Nota Fiscal", {}}};
    l->ParametroOrdem = QStringLiteral("P_CLASSIF");
    // Position 0 repeats the order by issue date for a request that sends no choice. The orders
    // end in nfcod, so invoices of the same day, client or number keep a fixed sequence; dtlan is
    // in the query for its order and has no column.
    l->Ordens = {{"", "dtemi, nfcod"},
                 {"Dt.Emissão", "dtemi, nfcod"},
                 {"Dt.Lançamento", "dtlan, nfcod"},
                 {"Cliente", "cliente_nome, dtemi, nfcod"},
                 {"Filial", "emp, dtemi, nfcod"},
                 {"Nota Fiscal", "nfnum, nfcod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        TConsultaRelatorio c(QStringLiteral(
            "select f.fat_nf_cod as nfcod, f.fat_emp_cod as emp, f.fat_nf_num as nfnum,\n"
            "  cast(f.fat_nf_dtemi as date) as dtemi, f.fat_nf_dtlan as dtlan,\n"
            "  f.fat_par_des as cliente_nome, f.fat_cg_des as grupo,\n"
            "  sum(coalesce(f.fat_vltab, 0)) as vltab, sum(coalesce(f.fat_vlpro, 0)) as vlvenda\n"
            "from sd.vw_fat f"));
        LinhasVendidas(c);
        // With "P_DTQD" set no date condition is added, so the remaining filters search invoices
        // of any date. Otherwise "P_TDT" 2 tests the entry date and 1 the issue date.
        if (!p.Sim(QStringLiteral("P_DTQD")))
            c.Periodo(Escolha1(p, QStringLiteral("P_TDT"), 2) == 2
                          ? QStringLiteral("f.fat_nf_dtlan")
                          : QStringLiteral("f.fat_nf_dtemi"),
                      p.Data(QStringLiteral("P_DTDE")), p.Data(QStringLiteral("P_DTATE")));
        c.Igual(QStringLiteral("f.fat_emp_cod"), p.Inteiro(QStringLiteral("P_EMP")));
        c.Igual(QStringLiteral("f.fat_par_cod"), p.Inteiro(QStringLiteral("P_CLI")));
        c.Igual(QStringLiteral("f.fat_cg_cod"), p.Inteiro(QStringLiteral("P_GRUPOCLI")));
        c.Igual(QStringLiteral("f.fat_nf_num"), p.Inteiro(QStringLiteral("P_NF")));
        // The seven grouped positions are the invoice's own fields, which leaves one row per
        // invoice. A table value of 200 sold for 180 gives a discount of 20 and 10.00 percent; a
        // sale above the table gives negative figures. A table value of 0 leaves the percentage
        // null.
        return Agrega(
            c, QStringLiteral("select x.*, vltab - vlvenda as vldesc,\n"
                              "  round(100.0 * (vltab - vlvenda) / nullif(vltab, 0), 2) as perc\n"
                              "from (%1\n  group by 1, 2, 3, 4, 5, 6, 7) x"));
    };
    return l;
}

// --- future deliveries -------------------------------------------------------------------

std::shared_ptr<TListagemRelatorio> ListagemEntregaFutura()
{
    // What was sold for later delivery and is still owed, by client, invoice and product. Nothing
    // is stored as a balance: it is computed on each run from the sale's lines and the delivery
    // invoices that point to it.
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Entrega Futura");
    l->Colunas = {{"NF", "nfnum", 1.6, F::Inteiro},
                  {"Emissão", "dtemi", 1.9, F::Data},
                  {"Produto", "procod", 1.6, F::Inteiro},
                  {"Descrição", "prodes", 6.0},
                  {"Vendido", "vendido", 2.0, F::Quantidade, true},
                  {"Entregue", "entregue", 2.0, F::Quantidade, true},
                  {"A Entregar", "saldo", 2.0, F::Quantidade, true}};
    // No period is offered, so an old sale with something left to deliver appears beside the
    // recent ones.
    l->Filtros = {{"P_CLI", "Cliente", {}},       {"P_PRO", "Produto", {}},
                  {"P_DEPP", "Departamento", {}}, {"P_SECP", "Seção", {}},
                  {"P_CAT", "Categoria", {}},     {"P_SCAT", "SubCategoria", {}},
                  {"P_FAM", "Família", {}},       {"P_MARCA", "Marca", {}}};
    l->Agrupamentos = {{"Cliente", "cliente", "cliente_nome", "cliente_nome, cliente"}};
    l->Ordens = {{"", "dtemi, nfcod, procod"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The future sales' lines per product, and what their deliveries not cancelled took.
        TConsultaRelatorio c(QStringLiteral(
            "select v.nfcod, v.nfnum, cast(v.nfdtemi as date) as dtemi, v.nfparcod as cliente,\n"
            "  pc.pardes as cliente_nome, i.nfiprocod as procod, pr.prodes,\n"
            "  sum(i.nfiqtde * i.nfiuvemult) as vendido\n"
            "from nf v\n"
            "join opnf o on o.opnfcod = v.nfopnfcod\n"
            "join par pc on pc.parcod = v.nfparcod\n"
            "join nfi i on i.nfinfcod = v.nfcod\n"
            "join pro pr on pr.procod = i.nfiprocod"));
        // Removes cancelled sales. Cancelled deliveries are a separate matter, handled in the
        // outer query: leaving those out there gives their quantity back to the balance.
        c.Condicao(QStringLiteral("v.nfcod > 0 and coalesce(v.nfsta, '') <> 'EX'"));
        c.Condicao(QStringLiteral("o.opnfusaentregafutura = 'S'"));
        c.Em(QStringLiteral("o.opnftopnfcod"), kVendas);
        c.Igual(QStringLiteral("v.nfparcod"), p.Inteiro(QStringLiteral("P_CLI")));
        c.Igual(QStringLiteral("i.nfiprocod"), p.Inteiro(QStringLiteral("P_PRO")));
        // pro is joined here, so its columns are passed directly, without the subqueries that the
        // listing of products without sales needs.
        FiltrosProduto(c, p, QStringLiteral("pr.prodeppcod"), QStringLiteral("pr.prosecpcod"),
                       QStringLiteral("pr.procatcod"), QStringLiteral("pr.proscatcod"));
        c.Igual(QStringLiteral("pr.profamcod"), p.Inteiro(QStringLiteral("P_FAM")));
        c.Igual(QStringLiteral("pr.promarcascod"), p.Inteiro(QStringLiteral("P_MARCA")));
        // The sale is summed per product first, so a product on two lines meets its deliveries
        // once. The lateral sum gives one row even when nothing was delivered, with a null that
        // becomes 0. Sold 10 and delivered 4 and 3 leaves 3; with 10 delivered the balance is 0
        // and the row goes. The extra level y is needed because a where cannot use saldo in the
        // select that defines it.
        return Agrega(
            c,
            QStringLiteral("select * from (select x.*, coalesce(e.entregue, 0) as entregue,\n"
                           "  x.vendido - coalesce(e.entregue, 0) as saldo\n"
                           "from (%1\n  group by 1, 2, 3, 4, 5, 6, 7) x\n"
                           "left join lateral (select sum(di.nfiqtde * di.nfiuvemult) as entregue\n"
                           "  from nf d join nfi di on di.nfinfcod = d.nfcod\n"
                           "  where d.nfvendfutnfcod = x.nfcod and coalesce(d.nfsta, '') <> 'EX'\n"
                           "    and di.nfiprocod = x.procod) e on true) y\n"
                           "where saldo > 0"));
    };
    return l;
}

// Builds the listings and puts them under the names by which the reports are requested, so it has
// to run before the first request. Changing a name here breaks the callers that ask for it, even
// though the code still compiles.
void RegistrarRelatoriosVenda()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_venda_acumulada"), ListagemVendaAcumulada());
    RegistrarListagemRelatorio(QStringLiteral("ov_mapa_venda"), ListagemMapaVenda(false));
    RegistrarListagemRelatorio(QStringLiteral("ov_mapa_venda_filial"), ListagemMapaVenda(true));
    // The numbers passed here and in the next two calls are the `forma` of the builder: 0 per
    // invoice, 1 per invoice line, 2 per product. Each call makes its own listing, so the three
    // share no state.
    RegistrarListagemRelatorio(QStringLiteral("ov_lista_venda_endereco"),
                               ListagemListaVendaEndereco(0));
    RegistrarListagemRelatorio(QStringLiteral("ov_lista_venda_endereco_analitico"),
                               ListagemListaVendaEndereco(1));
    RegistrarListagemRelatorio(QStringLiteral("ov_lista_venda_endereco_produto"),
                               ListagemListaVendaEndereco(2));
    RegistrarListagemRelatorio(QStringLiteral("ov_evolucao_preco_venda"),
                               ListagemEvolucaoPrecoVenda());
    RegistrarListagemRelatorio(QStringLiteral("ov_produto_sem_venda"), ListagemProdutoSemVenda());
    RegistrarListagemRelatorio(QStringLiteral("ov_apuracao_desconto"), ListagemApuracaoDesconto());
    RegistrarListagemRelatorio(QStringLiteral("ov_entrega_futura"), ListagemEntregaFutura());
}
