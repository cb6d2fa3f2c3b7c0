/*
 * Builds the search over outgoing sale invoices, changes the driver of chosen ones, and supplies
 * the SQL that lists loadings with open instalments. The search is returned as text with its bound
 * values for the caller to run, while the driver change runs here in its own transaction scope.
 */
#include "transport/loadings/ControleTransporteNotas.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/text/Texto.h"

#include <QStringList>
#include <QTime>

TConsultaControleTransporte ConsultaControleTransporte(const TFiltroControleTransporte &filtro)
{
    QList<Variant> parametros;
    const auto parametro = [&parametros](const Variant &valor) {
        parametros << valor;
        return QStringLiteral(":%1").arg(parametros.size() - 1);
    };
    // There is no WHERE: the filters appended below extend the ON condition of this inner join,
    // which selects the same rows. Each must therefore begin with "and" and come before the left
    // joins.
    QString sql = QStringLiteral(
        "select cast('' as char(1)) as check,nfempparcod,nfnum,nfserie,nfparcod, cast(c.pardes "
        "as varchar(254)) as cliente ,nfdemi,nfvc,nfpvcarcod, cast(m.pardes as varchar(254)) as "
        "mot from nf join opnf on opnfnat='S' and nfopnfcod=opnfcod and (opnftopnfcod = 'VE') "
        "and (nfsta<>'EX') ");
    // Surrounding spaces are ignored, and text that is not a number searches for 0 instead of
    // being skipped.
    if (!filtro.Numero.trimmed().isEmpty())
        sql += QStringLiteral(" and nfnum = ") + parametro(filtro.Numero.trimmed().toInt());
    if (!filtro.Serie.isEmpty())
        sql += QStringLiteral(" and nfserie = ") + parametro(filtro.Serie);
    if (filtro.Cliente > 0)
        sql += QStringLiteral(" and nfparcod = ") + parametro(filtro.Cliente);
    if (filtro.Motorista > 0)
        sql += QStringLiteral(" and nfmotcod = ") + parametro(filtro.Motorista);
    if (!filtro.Carregamento.trimmed().isEmpty())
        sql +=
            QStringLiteral(" and nfpvcarcod = ") + parametro(filtro.Carregamento.trimmed().toInt());
    static const char *const datas[] = {"nfdlan", "nfdemi", "nfdsai"};
    if (!filtro.QualquerData) {
        // The column is compared with its time, so the range runs from 00:00:00 of the first day
        // to 23:59:59 of the last.
        const QString de = parametro(QDateTime(filtro.Dti, QTime(0, 0)));
        const QString ate = parametro(QDateTime(filtro.Dtf, QTime(23, 59, 59)));
        sql += QStringLiteral(" and (%1 between %2 and %3) ")
                   .arg(QString::fromLatin1(datas[filtro.Data]), de, ate);
    }
    // An invoice without a value counts as 0, so it can match "below 100".
    const QString valor =
        QStringLiteral(" and cast(case when nfvc is null then 0 else nfvc end as numeric(14,4))");
    const bool entre = filtro.FlagValor == TFiltroControleTransporte::Entre;
    // For a range, one filled text is enough and both bounds are bound. Otherwise Valor2 is
    // ignored, and an empty Valor1 adds no condition.
    if (!filtro.Valor1.isEmpty() || (entre && !filtro.Valor2.isEmpty())) {
        const double v1 = ExtraiValor(filtro.Valor1);
        if (entre) {
            const QString de = parametro(v1);
            const QString ate = parametro(ExtraiValor(filtro.Valor2));
            sql += valor + QStringLiteral(" between %1 and %2").arg(de, ate);
        } else
            sql +=
                valor +
                (filtro.FlagValor == TFiltroControleTransporte::Inferior ? QStringLiteral("<")
                                                                         : QStringLiteral(">=")) +
                parametro(v1);
    }
    // Left joins keep invoices whose driver or client has no par row. They close the ON condition,
    // so no filter may follow them.
    sql += QStringLiteral(" left join par c on c.parcod = nfparcod  left join par m on m.parcod "
                          "= nfmotcod ");
    static const char *const ordens[] = {"nfdlan", "nfdemi", "nfdsai", "nfparcod", "nfpvcarcod"};
    sql += QStringLiteral(" order by %1 ").arg(QString::fromLatin1(ordens[filtro.Ordem]));
    if (!filtro.Crescente)
        sql += QStringLiteral(" desc ");
    return {sql, VarArrayOf(parametros)};
}

void AlterarMotoristaNotas(const QList<TNotaControleTransporte> &notas, int motorista)
{
    TEscopoTransacao transacao;
    // An invoice is found by number, company, series and partner together, since the list carries
    // no invoice code. An empty list writes nothing.
    for (const TNotaControleTransporte &n : notas)
        ExecutaSQL(QStringLiteral("update nf set nfmotcod =:0 where nfnum =:1 and nfempparcod "
                                  "=:2 and nfserie =:3 and nfparcod =:4"),
                   VarArrayOf({motorista, n.Numero, n.Empresa, n.Serie, n.Parceiro}));
    transacao.Confirmar();
}

QString SqlListaCarregamentosControleTransporte()
{
    // Grouping folds a loading's many invoices and instalments into one row. A pattern such as
    // %12% matches 12, 120 and 312.
    return QStringLiteral(
        "select nfpvcarcod as Carregamento, pardes as Motorista from nf join cpr on cprdocnum = "
        "nfnum and cprdocserie = nfserie and cprparcod = nfparcod and cprempparcod = "
        "nfempparcod join cprpg on cprpgcprempparcod = cprempparcod and cprpgcprcod = cprcod and "
        "cprpgsta = 'A' join car on nfpvcarcod = carcod left join par on carparcod = parcod "
        "where cast(nfpvcarcod as varchar(254)) like :0 and nfpvcarcod > 0 group by nfpvcarcod, "
        "pardes order by nfpvcarcod desc");
}
