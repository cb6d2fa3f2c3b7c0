#include "sales_queries/basket/ConsultasCestaProp.h"

#include "platform/rtl/Exceptions.h"
#include "products/FrameFormPrecoFiltros.h"

namespace {

struct TApresentacaoVendas
{
    const char *Titulo;
    const char *Codigo;
    const char *Descricao;
    // The grouping is the invoice's (its date, client, seller...), not the item's: each invoice
    // falls whole in one group, so its items' shares add up to its total.
    bool DaNota;
};

// The groupings' expressions: a fixed table, never typed text. Each description depends on its
// code alone.
const TApresentacaoVendas ApresentacoesVendas[] = {
    {"Data", "to_char(fat_nf_dtemi,'dd/mm/yyyy')", "to_char(fat_nf_dtemi,'dd/mm/yyyy')", true},
    {"Vendedor", "fat_rca_cod", "substr(coalesce(fat_rca_fan,fat_rca_des),1,25)", true},
    {"Localidade", "fat_loc_cod", "substr(fat_loc_des,1,25)", true},
    {"Pl.Pagamento", "fat_plpg_cod", "substr(fat_plpg_des,1,25)", true},
    {"Cobrança", "fat_tc_cod", "substr(fat_tc_des,1,25)", true},
    {"Cliente", "fat_par_cod", "substr(coalesce(fat_par_fan,fat_par_des),1,25)", true},
    {"Departamento", "fat_depp_cod", "substr(fat_depp_des,1,25)", false},
    {"Seção", "fat_secp_cod", "substr(fat_secp_des,1,25)", false},
    {"Categoria", "fat_cat_cod", "substr(fat_cat_des,1,25)", false},
    {"SubCategoria", "fat_scat_cod", "substr(fat_scat_des,1,25)", false},
    {"Fornecedor", "fat_forn_cod", "substr(coalesce(fat_forn_fan,fat_forn_des),1,25)", false},
    {"Operação de Venda", "fat_opnf_tipo",
     "substr((select topnfdes from topnf where topnfcod = fat_opnf_tipo),1,25)", true},
};

QString LinhaEmpresa(int empresa, TSQLParametrizado &sql)
{
    return empresa > 0 ? QStringLiteral("and fat_emp_cod = %1")
                             .arg(sql.Parametro(QStringLiteral("emp"), empresa))
                       : QString();
}

// Σ round(fat_vl, 2) of the live invoices of the operation types; 0 when none.
QString Soma(const char *tipos, const char *coluna = "fat_vl", bool excluidas = false)
{
    return QStringLiteral("coalesce(sum(round(case when fat_opnf_tipo in (%1) and fat_nf_sta %2 "
                          "'EX' then coalesce(%3,0) end,2)),0)")
        .arg(QLatin1String(tipos), QLatin1String(excluidas ? "=" : "<>"), QLatin1String(coluna));
}

// The share, the sums and the FROM clause, once for the details and once for the total: over
// the period's sums read once (the CTE "f"), so that the view's per-item values are computed
// once per row however many sums name them.
void BlocoParticipacao(TSQLParametrizado &sql)
{
    const QString vendas = Soma("'VE','VV'");
    for (const char *nome : {"part", "part_classif"})
        sql.Add(QStringLiteral("coalesce(round(%1/nullif((select %1 from f),0)*100,2),0) as %2,")
                    .arg(vendas, QLatin1String(nome)));
    sql.Add(vendas + QStringLiteral(" as vl_fat,"));
    sql.Add(Soma("'VE','VV'", "fat_custo") + QStringLiteral(" as custo_fat,"));
    sql.Add(QStringLiteral("cast(0 as numeric(15,4)) as cmv, cast(0 as numeric(15,4)) as marg,"));
    sql.Add(Soma("'DC'") + QStringLiteral(" as vl_dc,"));
    sql.Add(vendas + QStringLiteral(" - ") + Soma("'DC'") + QStringLiteral(" as vl_ven_apurada,"));
    sql.Add(QStringLiteral("cast(0 as numeric(15,4)) as marg_apurada,"));
    sql.Add(Soma("'BO'") + QStringLiteral(" as vl_bo,"));
    sql.Add(Soma("'TR'") + QStringLiteral(" as vl_tr,"));
    sql.Add(Soma("'VE','VV'", "fat_vl", true) + QStringLiteral(" as vl_canc"));
    sql.Add(QStringLiteral("from f"));
}

} // namespace

QString SQLReservaCestaProp()
{
    return QStringLiteral(
        "select opimpprocod, estqtde, estqtdecont, estqtdebloq, estqtderes, estqtdediverg, "
        "estqtdepend, estqtdecompra, trunc((estqtde-estqtderes-estqtdebloq-estqtdepend-"
        "estqtdediverg)/nullif(mp.uvemult,0)) as qtdedisp, opcadhorario, "
        "cast(substr(v.pardes,1,20) as varchar) as vendes, "
        "cast('OP-'||lpad(cast(opcod as varchar),4,'0') as varchar) as op, opiqtde as qtdecb, "
        "opiqtde*opimpqtde as qtdemp, coalesce(c.parfan,c.pardes) as clides, cb.prodes "
        "from op join opi on opcod=opiopcod join opimp on opiopcod=opimpopiopcod and "
        "opiprocod=opimpopiprocod join pro cb on opiprocod=cb.procod join par v on "
        "opcadusuparcod=v.parcod join est on opimpprocod=estprocod "
        "join uve_base mp on mp.uveprocod=opimpprocod and mp.uvetipo='P' "
        "left join cbprop on opcbpropcod=cbpropcod left join par c on cbpropcliparcod=c.parcod "
        "where opsta in ('AA','SP') and estempparcod=:0 and opimpprocod=:1 "
        "order by opcadhorario desc");
}

QStringList ApresentacoesVendasAcumuladas()
{
    QStringList lista;
    for (const TApresentacaoVendas &a : ApresentacoesVendas)
        lista.append(QString::fromUtf8(a.Titulo));
    return lista;
}

void MontaSQLVendasAcumuladas(int apresentacao, int empresa, const QDate &inicio, const QDate &fim,
                              bool porParticipacao, TSQLParametrizado &sql)
{
    const int total = int(sizeof(ApresentacoesVendas) / sizeof(ApresentacoesVendas[0]));
    if (apresentacao < 0 || apresentacao >= total)
        throw Exception(QStringLiteral("Selecione a apresentação."));
    const TApresentacaoVendas &a = ApresentacoesVendas[apresentacao];
    sql.Limpa();
    sql.Parametro(QStringLiteral("dti"), inicio);
    sql.Parametro(QStringLiteral("dtf"), fim);
    // The period's rows: cancelled sales are read for vl_canc only, every other sum takes live
    // invoices; without a company the details are split per company. They are summed at once
    // per grouping, company, status and operation type (each row's value rounded to cents, as
    // the sums below round them), so the blocks below read a few rows, not every item.
    sql.Add(QStringLiteral("with f as materialized ("));
    if (a.DaNota) {
        // Grouped by an invoice's attribute, the shares of fat_vl of an invoice's items add up
        // to its total: the items are summed per invoice for their cost only (the view then
        // leaves its share-out out of the plan) and each invoice brings its total once.
        sql.Add(QStringLiteral("select fat_emp_cod, fat_nf_sta, fat_opnf_tipo,"));
        sql.Add(QStringLiteral("cast(cod as varchar(20)) as aprcod, cast(des as varchar(200)) as "
                               "aprdes,"));
        sql.Add(QStringLiteral("sum(coalesce(nf.nfvl,0)) as fat_vl, sum(custo) as fat_custo"));
        sql.Add(QStringLiteral("from (select fat_nf_cod, fat_emp_cod, fat_nf_sta, fat_opnf_tipo,"));
        sql.Add(QStringLiteral("%1 as cod, min(%2) as des,")
                    .arg(QLatin1String(a.Codigo), QLatin1String(a.Descricao)));
        sql.Add(QStringLiteral("sum(round(coalesce(fat_custo,0),2)) as custo"));
    } else {
        sql.Add(QStringLiteral("select fat_emp_cod, fat_nf_sta, fat_opnf_tipo, aprcod, aprdes,"));
        sql.Add(QStringLiteral("sum(round(coalesce(fat_vl,0),2)) as fat_vl,"));
        sql.Add(QStringLiteral("sum(round(coalesce(fat_custo,0),2)) as fat_custo"));
        sql.Add(QStringLiteral("from (select fat_emp_cod, fat_nf_sta, fat_opnf_tipo, fat_vl, "
                               "fat_custo,"));
        sql.Add(QStringLiteral("cast(%1 as varchar(20)) as aprcod,").arg(QLatin1String(a.Codigo)));
        sql.Add(
            QStringLiteral("cast(%1 as varchar(200)) as aprdes").arg(QLatin1String(a.Descricao)));
    }
    sql.Add(QStringLiteral("from sd.vw_fat"));
    sql.Add(QStringLiteral("where (fat_nf_sta<>'EX' or fat_opnf_tipo in ('VE','VV'))"));
    sql.Add(LinhaEmpresa(empresa, sql));
    sql.Add(QStringLiteral("and (fat_nf_dtemi between cast(:dti as date) and cast(:dtf as "
                           "date))"));
    if (a.DaNota)
        sql.Add(QStringLiteral("group by fat_nf_cod, fat_emp_cod, fat_nf_sta, fat_opnf_tipo, %1) v "
                               "join nf on nf.nfcod = v.fat_nf_cod")
                    .arg(QLatin1String(a.Codigo)));
    else
        sql.Add(QStringLiteral(") v"));
    sql.Add(QStringLiteral("group by fat_emp_cod, fat_nf_sta, fat_opnf_tipo, aprcod, aprdes)"));
    sql.Add(QStringLiteral("select cast('D' as varchar(1)) as tipo,"));
    sql.Add(QStringLiteral("cast(%1 as varchar(20)) as aprtitulo,")
                .arg(sql.Parametro(QStringLiteral("titulo"), QString::fromUtf8(a.Titulo))));
    sql.Add(QStringLiteral("aprcod, aprdes,"));
    BlocoParticipacao(sql);
    sql.Add(QStringLiteral("group by aprtitulo,aprcod,aprdes,fat_emp_cod"));
    sql.Add(QStringLiteral("union all"));
    sql.Add(QStringLiteral("select cast('T' as varchar(1)) as tipo,"));
    sql.Add(QStringLiteral("cast('Total'  as varchar(20)) as aprtitulo,"));
    sql.Add(QStringLiteral("cast('0' as varchar(20)) as aprcod,"));
    sql.Add(QStringLiteral("cast('Total' as varchar(200)) as aprdes,"));
    BlocoParticipacao(sql);
    sql.Add(QLatin1String(porParticipacao ? "order by tipo,part_classif desc"
                                          : "order by tipo,aprdes"));
}

void MontaSQLHistoricoCestaProp(int empresa, int cliente, const QDate &inicio, const QDate &fim,
                                TSQLParametrizado &sql)
{
    sql.Limpa();
    sql.Add(QStringLiteral("select  fat_nf_cod,fat_par_cod,fat_par_des,fat_nf_dtemi,fat_emp_cod,"));
    sql.Add(QStringLiteral("fat_nf_num,fat_nf_serie,sum(fat_vl) as fat_vl,fat_nf_sta,"));
    sql.Add(QStringLiteral("fat_opnf_cod,fat_opnf_des,fat_opnf_tipo"));
    sql.Add(QStringLiteral("from sd.vw_fat"));
    sql.Add(QStringLiteral("where (fat_nf_dtemi between cast(%1 as date) and cast(%2 as date)) ")
                .arg(sql.Parametro(QStringLiteral("dti"), inicio),
                     sql.Parametro(QStringLiteral("dtf"), fim)));
    if (empresa > 0)
        sql.Add(QStringLiteral(" and fat_emp_cod = %1")
                    .arg(sql.Parametro(QStringLiteral("emp"), empresa)));
    if (cliente > 0)
        sql.Add(QStringLiteral(" and fat_par_cod = %1")
                    .arg(sql.Parametro(QStringLiteral("cliente"), cliente)));
    sql.Add(QStringLiteral("group by fat_nf_cod,fat_par_cod,fat_par_des,fat_nf_dtemi,fat_emp_cod,"
                           "fat_nf_num,fat_nf_serie,fat_nf_sta,fat_opnf_cod,fat_opnf_des,"
                           "fat_opnf_tipo"));
    sql.Add(QStringLiteral("order by fat_nf_dtemi desc "));
}

QString SQLItensHistoricoCestaProp()
{
    return QStringLiteral("select procod,prodes, nfiuveun as nfipuveun,nfiqtde,"
                          "(nfivl/nullif(nfiqtde,0)) as v_un,nfivl as nfivt from nfi join pro "
                          "on nfiprocod=procod where nfinfcod = :0 order by nfiseq");
}
