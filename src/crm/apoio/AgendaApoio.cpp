/*
 * Builds the two visit lists of the customer-service screen as parameterised statements; nothing
 * is executed here. Each function turns a filter into select, joins and order, with Periodo and
 * Situacao supplying the conditions they share. Typed values go in as parameters, while the text
 * itself varies only between fixed column names and clauses. The pieces are added in the order SQL
 * needs them, so a condition belongs to the join added just before it.
 */
#include "crm/apoio/AgendaApoio.h"

#include <QDateTime>
#include <QTime>

namespace {

// "coluna >= :di and coluna < :df": the days from `inicio` to `fim`, both whole.
QString Periodo(TSQLParametrizado &sql, const QString &coluna, const QDate &inicio,
                const QDate &fim)
{
    // The upper bound is midnight after the last day, and excluded. For 1 to 31 March the test is
    // from 1 March 00:00 up to, but not including, 1 April 00:00, so 31 March at 23:59 counts.
    // Equal dates give one whole day; an end before the start gives no rows.
    const QString di = sql.Parametro(QStringLiteral("di"), QDateTime(inicio, QTime(0, 0)));
    const QString df = sql.Parametro(QStringLiteral("df"), QDateTime(fim.addDays(1), QTime(0, 0)));
    return coluna + QStringLiteral(" >= ") + di + QStringLiteral(" and ") + coluna +
           QStringLiteral(" < ") + df;
}

QString Situacao(bool realizadas)
{
    return realizadas ? QStringLiteral("(visitas_data_realizacao is not null)")
                      : QStringLiteral("(visitas_data_realizacao is null)");
}

} // namespace

TSQLParametrizado SQLAgendaApoio(const TFiltroAgendaApoio &f)
{
    TSQLParametrizado sql;
    sql.Add(QStringLiteral(
        "select cast(visitas_data_agendamento as date) as visitas_data_agendamento,"
        "p.parcod as cliente,p.pardes as razao,visitas_cod,"
        "cast(case when visitas_tipo='N' then 'Normal' when visitas_tipo='R' then 'Retorno' "
        "when visitas_tipo='P' then 'Pós Venda' else '' end as varchar(15)) as tipo,"
        "visitas_data_realizacao,visitas_cod_vendedor_realizou,v.pardes,visitas_cod_pedido,"
        "cast(visitas_obs as varchar(254)) as obs,visitas_dlan,visitas_nat,"
        "cast(case when visitas_tentativa='S' then 'Sim' else 'Não' end as varchar(3)) as "
        "tentativa,visitas_cod_vendedor"));
    sql.Add(QStringLiteral("from cli join par p on cliparcod=p.parcod"));
    // The city condition sits in an inner join, so clients of other cities drop out of the list.
    FiltroCodigoConsulta(sql, f.Cidade, "join mun on muncod=p.parmuncod and muncod=%1", "mun");
    // The period applies to the same column whose presence Situacao tests, so performed visits are
    // selected by when they took place and pending ones by when they are due.
    const QString data = f.Realizadas ? QStringLiteral("visitas_data_realizacao")
                                      : QStringLiteral("visitas_data_agendamento");
    sql.Add(QStringLiteral("join visitas on cliparcod=visitas_cliparcod and ") +
            Periodo(sql, data, f.Inicio, f.Fim) + QStringLiteral(" and ") + Situacao(f.Realizadas));
    const QString usuario = sql.Parametro(QStringLiteral("usu"), f.Usuario);
    sql.Add((f.Realizadas ? QStringLiteral("and visitas_cod_vendedor_realizou=")
                          : QStringLiteral("and visitas_cod_vendedor=")) +
            usuario);
    // These two conditions continue the on clause of the inner join with visitas and filter
    // clients there. Placed after the left join below, they would become part of its condition and
    // no longer remove rows.
    FiltroCodigoConsulta(sql, f.Area, "and cli_av_codigo=%1", "area");
    FiltroCodigoConsulta(sql, f.Grupo, "and cli_cg_codigo=%1", "grupo");
    // A left join, because a pending visit may have no performer and must still be listed.
    sql.Add(QStringLiteral("left join par v on v.parcod=visitas_cod_vendedor_realizou"));
    // Performed visits come newest first, pending ones earliest first. The table name in the
    // pending order picks the stored column rather than the selected one of the same name, which
    // is cast to a date.
    sql.Add(f.Realizadas ? QStringLiteral("order by visitas_data_realizacao desc, razao")
                         : QStringLiteral("order by visitas.visitas_data_agendamento, razao"));
    return sql;
}

TSQLParametrizado SQLProspectApoio(const TFiltroProspectApoio &f)
{
    static const char *const datas[] = {"visitas_dlan", "visitas_data_agendamento",
                                        "visitas_data_realizacao"};
    // An index outside the list is held to its ends: -1 picks visitas_dlan and 5 picks
    // visitas_data_realizacao. Only these fixed names can reach the statement text.
    const QString data = QString::fromLatin1(datas[qBound(0, f.TipoData, 2)]);
    TSQLParametrizado sql;
    sql.Add(QStringLiteral(
        "select visitas_dlan,cast(visitas_data_agendamento as date) as visitas_data_agendamento,"
        "visitas_nat,cast(case when visitas_tipo='N' then 'Normal' when visitas_tipo='R' then "
        "'Retorno' when visitas_tipo='P' then 'Pós Venda' else '' end as varchar(15)) as tipo,"
        "p.parcod as cliente,p.pardes as razao,vr.qtdev,visitas_cod_vendedor,v.pardes as "
        "vendedor,visitas_data_realizacao,visitas_cod_vendedor_realizou,r.pardes as "
        "realizou,cast(visitas_obs as varchar(254)) as obs,"
        "cast(case when visitas_tentativa='S' then 'Sim' else 'Não' end as varchar(3)) as "
        "tentativa,visitas_cod,visitas_cod_pedido"));
    sql.Add(QStringLiteral(
        "from cli join par p on cliparcod=p.parcod and (p.parsit<>'I') and cli_av_codigo=1"));
    FiltroCodigoConsulta(sql, f.Cidade, "join mun on muncod=climuncodent and muncod=%1", "mun");
    QString visitas = QStringLiteral("join visitas on cliparcod=visitas_cliparcod");
    // Without a representative the condition is left out altogether, and the visits of every
    // representative are listed.
    if (f.Vendedor > 0)
        visitas += (f.Realizadas ? QStringLiteral(" and visitas_cod_vendedor_realizou=")
                                 : QStringLiteral(" and visitas_cod_vendedor=")) +
                   sql.Parametro(QStringLiteral("vend"), f.Vendedor);
    sql.Add(visitas + QStringLiteral(" and ") +
            Periodo(sql, QStringLiteral("visitas.") + data, f.Inicio, f.Fim) +
            QStringLiteral(" and ") + Situacao(f.Realizadas));
    sql.Add(QStringLiteral("left join par v on v.parcod=visitas_cod_vendedor"));
    sql.Add(QStringLiteral("left join par r on r.parcod=visitas_cod_vendedor_realizou"));
    // The count covers each client's performed visits in the whole table, regardless of the period
    // and representative chosen. A client with none has no row in vr, so qtdev comes out null
    // rather than 0.
    sql.Add(QStringLiteral(
        "left join (select visitas_cliparcod,cast(count(visitas_cod) as numeric(14,4)) as qtdev "
        "from visitas where visitas_data_realizacao is not null group by visitas_cliparcod) as vr "
        "on vr.visitas_cliparcod=cliparcod"));
    // Qualified so that the sort uses the table's column, not the selected date of the same name
    // that has lost its time.
    sql.Add(QStringLiteral("order by visitas.") + data + QStringLiteral(", razao"));
    return sql;
}
