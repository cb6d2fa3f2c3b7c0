/*
 * Builds the parameterised statement that selects clients for direct mail. MontaSQL starts from a
 * fixed select over cli and par, then appends a piece of text for each filter filled in and
 * registers its value as a parameter in the same TSQLParametrizado. There is no "where":
 * conditions are tied to joins, so the order of the pieces is part of the statement's syntax. The
 * lists of captions for the screen's combo boxes live here too, because their positions are what
 * the filters carry.
 */
#include "crm/maladireta/ConsultaMalaDireta.h"

#include "platform/rtl/Exceptions.h"

namespace {

// Ends in an open join condition so that " and ..." can follow directly. mundes and munufsigla
// belong to mun, which MontaSQL joins later, so this text cannot run alone. The subselects use
// "limit 1" to give at most one visit note and one order value per client.
const char *const SelecaoClientes =
    "select cliparcod,pardes,parfan,parfone,parrua,parbai,mundes,munufsigla,parcep,cli_av_codigo,"
    "clidnasc,clircaparcod,cli_cabecas_gado,"
    "Cast((select pardes from par where clircaparcod=parcod) as varchar(254)) as vendedor,"
    "Cast((select av_descricao from area_venda where av_codigo=cli_av_codigo) as varchar(254)) "
    "as area_venda_des,"
    "cast((select visitas_obs from visitas where visitas_cliparcod =cliparcod and "
    "visitas_data_realizacao is not null order by visitas_data_realizacao desc limit 1) as "
    "varchar(254)) as visitas_obs,"
    "(select pvvt from pv where pvcliparcod = cliparcod and  pvsta not in ('EX','NC','RJ','RE') "
    "order by pvdlanc desc limit 1) as Valor,"
    "cliducomp from cli join par on parcod = cliparcod ";

// Parallel to ChavesOrdem: item 2, "Data Ult. Compra", sorts by cliducomp. Change both lists
// together, and the limit of 5 in MontaSQL with them.
const char *const ColunasOrdem[] = {"cliparcod", "pardes", "cliducomp", "mundes", "munufsigla"};

} // namespace

// Drops digits, blanks, signs and accented letters: " s.p1" gives "SP", and "12" gives an empty
// text, which callers treat as no state.
QString LetrasUF(const QString &texto)
{
    QString letras;
    for (const QChar c : texto.toUpper())
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            letras += c;
    return letras;
}

QStringList TConsultaMalaDireta::ChavesOrdem()
{
    return {QStringLiteral("Código"), QStringLiteral("Razão"), QStringLiteral("Data Ult. Compra"),
            QStringLiteral("Município"), QStringLiteral("UF")};
}

// The blank first item makes the position equal the month's number, January being 1.
QStringList TConsultaMalaDireta::Meses()
{
    return {QStringLiteral(" "),        QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"),
            QStringLiteral("Março"),    QStringLiteral("Abril"),   QStringLiteral("Maio"),
            QStringLiteral("Junho"),    QStringLiteral("Julho"),   QStringLiteral("Agosto"),
            QStringLiteral("Setembro"), QStringLiteral("Outubro"), QStringLiteral("Novembro"),
            QStringLiteral("Dezembro")};
}

void TConsultaMalaDireta::MontaSQL(const TFiltrosMalaDireta &f, TSQLParametrizado &sql)
{
    sql.Limpa();
    // The day first: a refused day selects nothing.
    int dia = 0;
    // An empty day leaves dia at 0, meaning no filter. "0", "32" and "5a" are refused here.
    if (!f.Dia.trimmed().isEmpty()) {
        bool ok = false;
        dia = f.Dia.trimmed().toInt(&ok);
        if (!ok || dia < 1 || dia > 31)
            throw Exception(QStringLiteral("Informe um dia válido."));
    }
    // Checks the typed code, registers it under the given name and returns the text to write into
    // the statement in its place.
    const auto codigo = [&sql](const QString &texto, const char *nome) {
        return sql.Parametro(QString::fromLatin1(nome), CodigoFiltroConsulta(texto));
    };
    const auto tem = [](const QString &texto) { return !texto.trimmed().isEmpty(); };

    sql.Add(QString::fromLatin1(SelecaoClientes));
    // Each condition belongs to the join before it.
    if (tem(f.VendedorAlternativo))
        sql.Add(QStringLiteral("join clirca on cliparcod=clircacliparcod and clircarcaparcod = ") +
                codigo(f.VendedorAlternativo, "rcaext") + QLatin1Char(' '));
    if (dia > 0)
        sql.Add(QStringLiteral(" and (Extract(Day from clidnasc)=%1) ")
                    .arg(sql.Parametro(QStringLiteral("dia"), dia)));
    if (f.Mes >= 1 && f.Mes <= 12)
        sql.Add(QStringLiteral(" and (Extract(Month from clidnasc)=%1)")
                    .arg(sql.Parametro(QStringLiteral("mes"), f.Mes)));
    if (tem(f.Vendedor))
        sql.Add(QStringLiteral("and clircaparcod = ") + codigo(f.Vendedor, "rca") +
                QLatin1Char(' '));
    // The filters come first and the link to the client last, so each can end in " and ": "muncod
    // = (code) and munufsigla = (state) and muncod = parmuncod". With an inner join these
    // conditions drop clients just as a "where" would.
    QString mun = QStringLiteral("join mun on ");
    if (tem(f.Municipio))
        mun += QStringLiteral("muncod = ") + codigo(f.Municipio, "mun") + QStringLiteral(" and ");
    const QString uf = LetrasUF(f.UF);
    if (!uf.isEmpty())
        mun += QStringLiteral("munufsigla = ") + sql.Parametro(QStringLiteral("uf"), uf) +
               QStringLiteral(" and ");
    mun += f.EnderecoEntrega ? QStringLiteral("muncod = climuncodent ")
                             : QStringLiteral("muncod = parmuncod ");
    sql.Add(mun);
    if (tem(f.Cliente))
        sql.Add(QStringLiteral(" and cliparcod = ") + codigo(f.Cliente, "cli") + QLatin1Char(' '));
    if (tem(f.AreaVenda))
        sql.Add(QStringLiteral("and cli_av_codigo = ") + codigo(f.AreaVenda, "av") +
                QLatin1Char(' '));
    if (tem(f.Grupo))
        sql.Add(QStringLiteral("and cli_cg_codigo = ") + codigo(f.Grupo, "cg") + QLatin1Char(' '));
    if (tem(f.Localidade))
        sql.Add(QStringLiteral(" join loc on cliloccod = loccod and cliloccod = ") +
                codigo(f.Localidade, "loc") + QLatin1Char(' '));
    if (tem(f.RamoAtividade))
        sql.Add(QStringLiteral(" join ra on cliracod = racod and cliracod = ") +
                codigo(f.RamoAtividade, "ra") + QLatin1Char(' '));
    // "between" includes both the first and the last day.
    if (!f.QualquerData)
        sql.Add(QStringLiteral("and (cliducomp between %1 and %2) ")
                    .arg(sql.Parametro(QStringLiteral("dti"), f.CompraInicial),
                         sql.Parametro(QStringLiteral("dtf"), f.CompraFinal)));
    // A position outside the list, such as -1 for no item chosen, sorts by client code.
    const int ordem = f.Ordem >= 0 && f.Ordem < 5 ? f.Ordem : 0;
    sql.Add(QStringLiteral(" order by ") + QString::fromLatin1(ColunasOrdem[ordem]) +
            (f.Decrescente ? QStringLiteral(" desc") : QString()));
}
