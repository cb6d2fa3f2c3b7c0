/*
 * Builds the client select of the portfolio administration from the typed filters, and the small
 * query that lists one client's sellers. MontaSQL appends the text in a fixed order (columns,
 * joins, period sums, conditions, order, limit) and registers each value in the TSQLParametrizado
 * as its placeholder enters the text. Codigo and Faixa add a condition only when their filter is
 * filled, which is why the conditions start from a neutral "where 1=1". The finished text reaches
 * the caller's object in one Add at the end.
 */
#include "crm/carteira/ConsultaCarteira.h"
#include "crm/FiltroVazio.h"

#include "core/text/Texto.h"

namespace {

// `coluna` has to be a name that the select list of MontaSQL yields, aliases such as "acumulado"
// and "ramo" included, because a "select distinct" can only be ordered by what it selects.
struct TChaveOrdem
{
    const char *caption;
    const char *coluna;
};

// TFiltrosCarteira::Ordem is a position in this table and ChavesOrdem lists the captions in the
// same sequence, so combo and query stay in step when a row is added or moved. Position 3, for
// example, orders by "acumulado".
constexpr TChaveOrdem Ordens[] = {
    {"Código", "cliparcod"},
    {"Razão", "pardes"},
    {"Qtde. Animais", "cli_cabecas_gado"},
    {"Valor Acumulado", "acumulado"},
    {"Data Ult. Compra", "cliducomp"},
    {"Qtde Dias de Atraso", "diasatraso"},
    {"Ramo de Atividade", "ramo"},
    {"Município", "mundes"},
    {"UF", "munufsigla"},
    {"Localidade", "locdes"},
};

// " and <coluna> = :nome" for a typed code; nothing when empty.
void Codigo(QString &texto, TSQLParametrizado &sql, const QString &texto2, const char *coluna,
            const char *nome)
{
    if (FiltroVazio(texto2))
        return;
    texto += QStringLiteral(" and %1 = %2 ")
                 .arg(QLatin1String(coluna),
                      sql.Parametro(QString::fromLatin1(nome), CodigoFiltroConsulta(texto2)));
}

// The range of a minimum/maximum frame on `expressao`, its values bound as numbers (0 for a
// text that is not one); nothing when the frame is not filled.
void Faixa(QString &texto, TSQLParametrizado &sql, const QString &expressao,
           const TFaixaCarteira &f, const char *nome)
{
    const bool entre = f.Item == 2;
    // "Entre" counts as filled with either value: a blank minimum and a maximum of "50" give
    // "between 0 and 50". For the other two items a text in Valor2 is ignored.
    if (FiltroVazio(f.Valor1) && !(entre && !FiltroVazio(f.Valor2)))
        return;
    // Each end is bound under the frame's name plus its digit ("acum1", "acum2"), so neither the
    // two ends nor the two frames share a parameter. The cast makes the comparison numeric.
    const auto valor = [&sql, nome](const QString &v, char n) {
        return QStringLiteral("cast(%1 as numeric)")
            .arg(sql.Parametro(QString::fromLatin1(nome) + QLatin1Char(n), ExtraiValor(v)));
    };
    // A null expression passes none of the three comparisons, so a client with no value in
    // cli_cabecas_gado drops out once that range is filled. The accumulated value is coalesced to
    // 0 and stays comparable.
    if (f.Item == 1)
        texto += QStringLiteral(" and %1 <= %2 ").arg(expressao, valor(f.Valor1, '1'));
    else if (entre)
        texto += QStringLiteral(" and %1 between %2 and %3 ")
                     .arg(expressao, valor(f.Valor1, '1'), valor(f.Valor2, '2'));
    else
        texto += QStringLiteral(" and %1 >= %2 ").arg(expressao, valor(f.Valor1, '1'));
}

// The sellers of "VÁRIOS": each code bound on its own.
QString ListaVendedores(const QString &codigos, TSQLParametrizado &sql)
{
    QStringList nomes;
    // The counter keeps the parameter names apart: "12,15" binds rca0 and rca1 and gives "in" with
    // two placeholders.
    int i = 0;
    for (const QString &c : codigos.split(QLatin1Char(','), Qt::SkipEmptyParts))
        nomes << sql.Parametro(QStringLiteral("rca%1").arg(i++), CodigoFiltroConsulta(c));
    // "VÁRIOS" with no code chosen selects no client at all; leaving the condition out would
    // select the clients of every seller.
    if (nomes.isEmpty())
        return QStringLiteral(" and false ");
    return QStringLiteral(" and clircaparcod in (") + nomes.join(QLatin1Char(',')) +
           QStringLiteral(") ");
}

} // namespace

QStringList TConsultaCarteira::ChavesOrdem()
{
    QStringList lista;
    for (const TChaveOrdem &c : Ordens)
        lista << QString::fromUtf8(c.caption);
    return lista;
}

QString TConsultaCarteira::SQLVendedores()
{
    return QStringLiteral(
        "select cast('PRINCIPAL' as varchar(15)) as classificacao,parcod,cast(pardes as "
        "varchar(80)) as pardes from cli join par on clircaparcod=parcod where cliparcod=:0 "
        "union all select cast('ALTERNATIVO' as varchar(15)) as classificacao,parcod,"
        "cast(pardes as varchar(80)) as pardes from clirca join par on clircarcaparcod=parcod "
        "where clircacliparcod=:1");
}

// A code that is not a whole number raises midway, when `sql` is already cleared and holds
// parameters but no text, so the caller must not open a query with it after a failure. In the
// columns, med_venda divides by the bare vc_qt_ped, which is null for a client without billing:
// the average is then null while the order count shows 0.
void TConsultaCarteira::MontaSQL(const TFiltrosCarteira &f, int empresa, TSQLParametrizado &sql)
{
    sql.Limpa();
    // The period is bound even with QualquerData on, because the billing and sales sums below are
    // limited by it in both cases. QualquerData only drops the condition on the last purchase
    // date.
    const QString ini = sql.Parametro(QStringLiteral("ini"), f.Inicio);
    const QString fim = sql.Parametro(QStringLiteral("fim"), f.Fim);
    const QString emp = sql.Parametro(QStringLiteral("emp"), empresa);
    // 1. Columns.
    QString t = QStringLiteral(
        "select distinct cast(' ' as char(1)) as chk,cliparcod,c.pardes,c.parfan,clilim,"
        "coalesce(vc_qt_ped,0) as vc_qt_ped,(coalesce(fat_vl,0)-coalesce(devol_vl,0)) as "
        "acumulado,coalesce(vp_venda,0) as vp_venda,(coalesce(fat_vl,0)-coalesce(devol_vl,0))/"
        "vc_qt_ped as med_venda,coalesce(uc_venda,0) as uc_venda,cliducomp,"
        "cast((c.parrua ||' '||c.parbai) as varchar(254)) as endcad,c.parcep as cep,c.parbai,"
        "mundes,munufsigla,atraso as diasatraso,cli_cabecas_gado,cliracod,rades as ramo,"
        "cliloccod,locdes,r.pardes as vendedor,cli_av_codigo,av_descricao,cg_descricao,"
        "c.parcnpjcpf,c.paremail,c.parfone,clicartcod,clicartdes,clidnasc ");
    // 2. The client and its registers.
    t += QStringLiteral(
        "from cli join par c on cliparcod=c.parcod left join clicart on cliclicartcod=clicartcod "
        "left join mun on climuncodent=muncod left join ra on cliracod=racod left join loc on "
        "cliloccod=loccod left join par r on clircaparcod=r.parcod left join area_venda on "
        "cli_av_codigo=av_codigo left join cliente_grupo on cli_cg_codigo=cg_codigo ");
    // The price book only when it filters: one row per company would repeat the client.
    if (!FiltroVazio(f.Livro))
        t += QStringLiteral("join clilp on clilpcliparcod=cliparcod and clilplpcod=%1 ")
                 .arg(sql.Parametro(QStringLiteral("lp"), CodigoFiltroConsulta(f.Livro)));
    t += QStringLiteral("left join rca on clircaparcod=rcaparcod ");
    // The inner join is itself the filter: only clients with this seller among their clirca rows
    // remain.
    if (!FiltroVazio(f.VendedorAlternativo))
        t += QStringLiteral("join clirca on cliparcod=clircacliparcod and clircarcaparcod=%1 ")
                 .arg(sql.Parametro(QStringLiteral("rcaext"),
                                    CodigoFiltroConsulta(f.VendedorAlternativo)));
    // 3. Billing of the period per client (whole days).
    t += QStringLiteral(
             "left join (select fat_par_cod as vc_nfparcod,round(sum(coalesce(fat_vl,0)),2) as "
             "fat_vl,round(sum(coalesce(fat_vl_bo,0)),2) as bonif_vl,round(sum(coalesce("
             "fat_vl_dc,0)),2) as devol_vl,count(distinct(fat_nf_num)) as vc_qt_ped from "
             "sd.vw_fat join opnf on fat_opnf_cod=opnfcod where fat_nf_sta<>'EX' and "
             "fat_opnf_tipo in ('VE','VI','VV','BV','DC') and opnfsta<>'C' and "
             "cast(fat_nf_dtlan as date) between %1 and %2 group by fat_par_cod) as vc on "
             "cliparcod=vc_nfparcod ")
             .arg(ini, fim);
    // 4. Sales of the period in the company.
    t += QStringLiteral(
             "left join (select nfparcod as vp_nfparcod,sum(round(nfivl,2)) as vp_venda from nf "
             "join opnf on nfopnfcod=opnfcod and opnftopnfcod='VE' and opnfsta<>'C' and "
             "nfsta<>'EX' and cast(nfcadhorario as date) between %1 and %2 and nfempparcod=%3 "
             "join nfi on nfinfcod=nfcod group by nfparcod) as vp on cliparcod=vp_nfparcod ")
             .arg(ini, fim, emp);
    // 5. The client's last invoice in the company.
    t += QStringLiteral(
             "left join (select nfparcod as uc_nfparcod,nfnum as uc_nfnum,nfserie as uc_nfserie,"
             "nfempparcod as uc_empparcod,sum(round(nfivl,2)) as uc_venda from nf join opnf on "
             "nfopnfcod=opnfcod and opnftopnfcod='VE' and opnfsta<>'C' and nfsta<>'EX' join nfi "
             "on nfinfcod=nfcod group by nfparcod,nfnum,nfserie,nfempparcod) as uc on "
             "cliparcod=uc_nfparcod and cliultnfnum=uc_nfnum and cliultnfserie=uc_nfserie and "
             "uc_empparcod=%1 ")
             .arg(emp);
    // 6. Largest delay of the open receivables.
    t += QStringLiteral(
        "left join (select docdevparcod,max(f_atraso(docdbai,docdvenc,docdpag)) as atraso from "
        "doc where doctipo in ('CRC','CRO') and docsta not in ('BA','RN','EX') group by "
        "docdevparcod) as atr on cliparcod=docdevparcod ");
    // 7. Conditions.
    t += QStringLiteral("where 1=1 ");
    // Position 0 has no condition, and the range test below skips it along with numbers outside 1
    // to 3. Position 3 tests clibloq instead of parsit, so blocked clients come whether active or
    // inactive.
    static const char *const situacoes[] = {nullptr, " and c.parsit = 'A' ", " and c.parsit = 'I' ",
                                            " and clibloq = 'S' "};
    if (f.Situacao > 0 && f.Situacao < 4)
        t += QLatin1String(situacoes[f.Situacao]);
    Codigo(t, sql, f.Localidade, "cliloccod", "loc");
    Codigo(t, sql, f.AreaVenda, "cli_av_codigo", "av");
    Codigo(t, sql, f.Supervisor, "rcasupparcod", "sup");
    // Caught before Codigo, which would read "VÁRIOS" as a code and raise.
    if (f.Vendedor.trimmed() == QStringLiteral("VÁRIOS"))
        t += ListaVendedores(f.VendedoresVarios, sql);
    else
        Codigo(t, sql, f.Vendedor, "clircaparcod", "rca");
    if (!FiltroVazio(f.UF))
        t += QStringLiteral(" and munufsigla = %1 ")
                 .arg(sql.Parametro(QStringLiteral("uf"), f.UF.trimmed().toUpper()));
    // Only the condition changes with the address choice. The join on mun goes by climuncodent
    // either way, so the UF filter and the municipality shown remain those of the delivery
    // address.
    Codigo(t, sql, f.Municipio, f.EnderecoEntrega ? "climuncodent" : "c.parmuncod", "mun");
    Codigo(t, sql, f.RamoAtividade, "cliracod", "ra");
    Codigo(t, sql, f.Grupo, "cli_cg_codigo", "cg");
    Codigo(t, sql, f.Promotor, "clipromparcod", "prom");
    Codigo(t, sql, f.Cliente, "cliparcod", "cli");
    Codigo(t, sql, f.Carteira, "clicartcod", "cart");
    // A client without a last purchase date fails the "between", so a period combined with
    // SemVenda 1 finds nobody.
    if (!f.QualquerData)
        t += QStringLiteral(" and cliducomp between %1 and %2 ").arg(ini, fim);
    Faixa(t, sql, QStringLiteral("cli_cabecas_gado"), f.Animais, "animais");
    Faixa(t, sql, QStringLiteral("(coalesce(fat_vl,0)-coalesce(devol_vl,0))"), f.Acumulado, "acum");
    if (!FiltroVazio(f.BuscaAvancada)) {
        static const char *const campos[] = {"c.pardes", "c.parfan", "c.parcnpjcpf"};
        // A number outside the three fields falls back to the first, c.pardes. Column and pattern
        // are both in upper case, which makes the search ignore case.
        const int i = f.CampoBusca >= 0 && f.CampoBusca < 3 ? f.CampoBusca : 0;
        t += QStringLiteral(" and upper(%1) like %2 ")
                 .arg(QLatin1String(campos[i]),
                      sql.Parametro(QStringLiteral("busca"),
                                    PadraoContem(f.BuscaAvancada.trimmed().toUpper())));
    }
    // A CPF has 11 digits and a CNPJ 14, so the length tells them apart. A null document matches
    // neither choice.
    if (f.TipoPessoa == 1)
        t += QStringLiteral(" and length(c.parcnpjcpf) <= 11 ");
    else if (f.TipoPessoa == 2)
        t += QStringLiteral(" and length(c.parcnpjcpf) > 11 ");
    if (f.SemVenda == 1)
        t += QStringLiteral(" and cliducomp is null ");
    else if (f.SemVenda == 2)
        t += QStringLiteral(" and cliducomp is not null ");
    // 8. Order and limit.
    const int o = f.Ordem >= 0 && f.Ordem < int(std::size(Ordens)) ? f.Ordem : 0;
    // A column name cannot be a bound parameter; taking it from the fixed table keeps typed text
    // out of this clause.
    t += QStringLiteral(" order by ") + QLatin1String(Ordens[o].coluna);
    if (!f.Crescente)
        t += QStringLiteral(" desc ");
    // A blank, zero or negative limit leaves the clause out and the list comes whole.
    if (!FiltroVazio(f.Limite) && CodigoFiltroConsulta(f.Limite) > 0)
        t += QStringLiteral(" limit ") +
             sql.Parametro(QStringLiteral("limite"), CodigoFiltroConsulta(f.Limite));
    sql.Add(t);
}
