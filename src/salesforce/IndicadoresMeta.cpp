/*
 * Builds and binds one statement that gives the sales indicators of goal items. A subquery of
 * sales before the period, aliased v, drives it: goal value, client portfolio, quarterly average
 * and current month are left-joined to it, so an item without such sales gives no row, while a
 * missing joined figure becomes 0. SQL() writes a filter only for a value other than 0, and
 * Prepara() sets that text and then binds its parameters, so a parameter added in one must be
 * added in the other.
 */
#include "salesforce/IndicadoresMeta.h"

#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"

#include <QRegularExpression>

namespace {

// The first list adds three operation types to the second. The amounts of v and of the current
// month use the longer list, while the orders, clients and products served and the quarterly
// average use the shorter, so a row can have an amount and still count 0 orders.
const QString VendasTodas = QStringLiteral("('VE','VI','VV','BV','DC','TR')");
const QString Vendas = QStringLiteral("('VE','VI','VV')");

} // namespace

// v is grouped by fat_rca_cod besides the key, because the client portfolio joins on the
// representative whatever the key is; with type 1 or 2 and no representative filter, an item sold
// by two representatives gives two rows. The product count is cross-joined: an aggregate without
// group by returns exactly one row, so it neither drops nor multiplies rows.
QString TIndicadoresMeta::SQL() const
{
    // The key of the rows: the representative, the distribution or the category.
    QString chave = QStringLiteral("fat_rca_cod"), nome = QStringLiteral("fat_rca_des");
    if (Tipo == 1) {
        chave = QStringLiteral("distri_cod");
        nome = QStringLiteral("distri_des");
    } else if (Tipo == 2) {
        chave = QStringLiteral("fat_cat_cod");
        nome = QStringLiteral("fat_cat_des");
    }
    // Type 3 ignores Empresa even when it is set. The same flag governs the sales filter and the
    // stock join of the product count, so :emp is then absent from the whole statement.
    const bool porEmpresa = Tipo != 3 && Empresa != 0;
    QString filtros;
    if (porEmpresa)
        filtros += QStringLiteral(" and fat_emp_cod = :emp");
    if (Representante != 0)
        filtros += QStringLiteral(" and fat_rca_cod = :rca");
    if (Distribuicao != 0)
        filtros += QStringLiteral(" and forn_distri_cod = :distri");
    if (Categoria != 0)
        filtros += QStringLiteral(" and fat_cat_cod = :cat");
    // The inner join drops sales whose supplier is not in forn; the left join keeps those whose
    // supplier has no distribution. The distribution filter above reads a column of forn and so
    // depends on this join.
    const QString fornecedor = QStringLiteral(" join forn on fat_forn_cod = forparcod"
                                              " left join distri on forn_distri_cod = distri_cod");
    // Sums sales by the same key as v, so that the result can join on aprcod. The range includes
    // desde and excludes ate. The filters are captured by reference and must be complete before
    // the first call.
    const auto somaVendas = [&](const QString &juncao, const QString &tipos, const QString &desde,
                                const QString &ate, const QString &campo, const QString &soma) {
        return QStringLiteral("(select ") + chave + QStringLiteral(" as aprcod, ") + soma +
               QStringLiteral(" as ") + campo + QStringLiteral(" from sd.vw_fat") + juncao +
               fornecedor + QStringLiteral(" where fat_nf_sta <> 'EX' and fat_opnftipo_cod in ") +
               tipos + QStringLiteral(" and fat_nf_dtemi >= ") + desde +
               QStringLiteral(" and fat_nf_dtemi < ") + ate + filtros +
               QStringLiteral(" group by ") + chave + QLatin1Char(')');
    };

    // Coverage is guarded against a goal that is 0 or missing: sales of 1500 against 2000 give
    // 75.00, against no goal 0. The average ticket divides by the orders counted, 1000 over 4
    // giving 250.00, and with no orders it is the amount itself. The goal value averages the goals
    // whose dates enclose the period, so targets of 1000 and 3000 give 2000.
    QString sql = QStringLiteral(
        "select coalesce(b.fat_vl_atual, 0) as fat_vl_atual, v.fat_vl,"
        " coalesce(mt.metaiobjvl, 0) as vl_meta,"
        " case when coalesce(mt.metaiobjvl, 0) > 0"
        " then round(coalesce(v.fat_vl / mt.metaiobjvl * 100, 0), 2) else 0 end as cob_meta,"
        " coalesce(cart.qt_cli, 0) as qt_cli, v.qt_cli_pos, pro.qt_pro, v.qt_pro_pos,"
        " case when v.qt_ped > 0 then round(v.fat_vl / v.qt_ped, 2) else v.fat_vl end as tk_med,"
        " coalesce(mdtri.med_trim, 0) as med_trim");
    // 1. The sales of the month before the period.
    sql += QStringLiteral(" from (select ") + chave + QStringLiteral(" as aprcod, ") + nome +
           QStringLiteral(" as aprdes, fat_rca_cod, sum(coalesce(fat_vl, 0)) as fat_vl,"
                          " count(distinct case when fat_opnftipo_cod in ") +
           Vendas +
           QStringLiteral(" then fat_nf_cod end) as qt_ped,"
                          " count(distinct case when fat_opnftipo_cod in ") +
           Vendas +
           QStringLiteral(" then fat_par_cod end) as qt_cli_pos,"
                          " count(distinct case when fat_opnftipo_cod in ") +
           Vendas +
           QStringLiteral(" then fat_pro_cod end) as qt_pro_pos"
                          " from sd.vw_fat join cli on fat_par_cod = cliparcod") +
           fornecedor + QStringLiteral(" where fat_nf_sta <> 'EX' and fat_opnftipo_cod in ") +
           VendasTodas + QStringLiteral(" and fat_nf_dtemi >= :ini1 and fat_nf_dtemi < :fim1") +
           filtros + QStringLiteral(" group by ") + chave + QStringLiteral(", ") + nome +
           QStringLiteral(", fat_rca_cod) v");
    // 2. The goal value: the average of the value targets of the goals covering the period.
    sql += QStringLiteral(" left join (select metaiitemcod, avg(metaiobjvl) as metaiobjvl"
                          " from meta join metai on metaimetacod = metacod"
                          " where metadtini <= :ini and metadtfim >= :fim and metaitem = :item") +
           (Tipo == 3 ? QStringLiteral(" and metaigrupocod = 0") : QString()) +
           QStringLiteral(" group by metaiitemcod) mt on mt.metaiitemcod = v.aprcod");
    // 3. The products of the mix sold lately that the representative's clients may buy.
    sql += QStringLiteral(" cross join (select count(distinct procod) as qt_pro from pro"
                          " join est on estprocod = procod and estdispven = 'S'"
                          " and coalesce(estforalinha, 'N') <> 'S'") +
           (porEmpresa ? QStringLiteral(" and estempparcod = :emp") : QString()) +
           QStringLiteral(" join fpe on fpeprocod = procod and fpetipo = 'P'"
                          " and fpeempparcod = estempparcod"
                          " join forn pf on pf.forparcod = fpeforparcod where true") +
           (Categoria != 0 ? QStringLiteral(" and procatcod = :cat") : QString()) +
           (Distribuicao != 0 ? QStringLiteral(" and pf.forn_distri_cod = :distri") : QString()) +
           QStringLiteral(" and exists (select 1 from preco"
                          " join clilp on clilplpcod = precolpcod and clilplpcod > 0"
                          " join cli c on c.cliparcod = clilpcliparcod"
                          " join par pc on pc.parcod = c.cliparcod and pc.parsit = 'A'"
                          " where precoprocod = procod and precodisp = 'S'") +
           (Representante != 0
                ? QStringLiteral(" and (c.clircaparcod = :rca or exists (select 1 from clirca"
                                 " where clircacliparcod = c.cliparcod"
                                 " and clircarcaparcod = :rca))")
                : QString()) +
           QStringLiteral(") and exists (select 1 from nfi where nfiprocod = procod"
                          " and nficadhorario >= :ini6 and nficadhorario < :fimdia)) pro");
    // 4. The representative's active clients with an invoice lately.
    sql += QStringLiteral(" left join (select c.clircaparcod, count(distinct c.cliparcod) as qt_cli"
                          " from cli c join par pc on pc.parcod = c.cliparcod and pc.parsit = 'A'"
                          " where exists (select 1 from nf where nfparcod = c.cliparcod"
                          " and nfcadhorario >= :ini6 and nfcadhorario < :fimdia)") +
           (Representante != 0 ? QStringLiteral(" and c.clircaparcod = :rca") : QString()) +
           QStringLiteral(" group by c.clircaparcod) cart on cart.clircaparcod = v.fat_rca_cod");
    // 5. The monthly average of the quarter up to the period's end.
    sql += QStringLiteral(" left join ") +
           somaVendas(QStringLiteral(" join rca on rcaparcod = fat_rca_cod"), Vendas,
                      QStringLiteral(":ini3"), QStringLiteral(":fimdia"),
                      QStringLiteral("med_trim"), QStringLiteral("round(sum(fat_vl) / 3, 2)")) +
           QStringLiteral(" mdtri on mdtri.aprcod = v.aprcod");
    // 6. The current month (the server's date).
    sql += QStringLiteral(" left join ") +
           somaVendas(QString(), VendasTodas, QStringLiteral("date_trunc('month', current_date)"),
                      QStringLiteral("current_date + 1"), QStringLiteral("fat_vl_atual"),
                      QStringLiteral("sum(fat_vl)")) +
           QStringLiteral(" b on b.aprcod = v.aprcod");
    sql += QStringLiteral(" order by v.aprdes");
    // Every parameter's type is written in the statement: the server plans it alike whatever
    // types the client sends.
    static const QRegularExpression datas(QStringLiteral(":(ini[136]?|fim1?|fimdia)\\b"));
    static const QRegularExpression inteiros(QStringLiteral(":(emp|rca|distri|cat)\\b"));
    // The word boundary keeps :ini from matching the start of :ini1 and makes :fimdia fall through
    // to its own alternative. The text is passed over once, so the :ini left inside the cast is
    // not wrapped again.
    sql.replace(datas, QStringLiteral("cast(:\\1 as date)"));
    sql.replace(inteiros, QStringLiteral("cast(:\\1 as integer)"));
    // Plain text is enough here, as no other parameter name begins with :item.
    sql.replace(QStringLiteral(":item"), QStringLiteral("cast(:item as varchar)"));
    return sql;
}

void TIndicadoresMeta::Prepara(TQuery &query) const
{
    query.Close();
    query.SQL().SetText(SQL());
    const auto data = [&query](const char *nome, const QDate &d) {
        query.ParamByName(QString::fromLatin1(nome)).SetAsDate(d);
    };
    data("ini", Inicio);
    data("fim", Fim);
    data("ini1", Inicio.addMonths(-1));
    data("fim1", Fim.addMonths(-1).addDays(1));
    data("ini3", Inicio.addMonths(-3));
    data("ini6", Inicio.addMonths(-6));
    // The day after the end, for ranges closed with "<": a period ending on 30 April binds 1 May,
    // and an invoice of the 30th counts at any hour.
    data("fimdia", Fim.addDays(1));
    query.ParamByName(QStringLiteral("item")).SetAsString(TipoItem);
    const auto inteiro = [&query](const char *nome, int valor) {
        // A filter whose value is 0 left no parameter in the text, and with type 3 neither did the
        // company; those are not found and their value is dropped. The dates and :item stand in
        // every statement, so they are set without this test.
        if (TParam *p = query.Params().FindParam(QString::fromLatin1(nome)))
            p->SetAsInteger(valor);
    };
    inteiro("emp", Empresa);
    inteiro("rca", Representante);
    inteiro("distri", Distribuicao);
    inteiro("cat", Categoria);
}
