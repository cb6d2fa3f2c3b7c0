/*
 * Splits a month's goals into one share per working day and replaces both the monthly and the
 * daily rows. The figures are computed and packed into two JSON arrays before the transaction
 * block opens, so the locked part only runs SQL. The row lock comes first, then each table is
 * cleared for the lines given and filled from its array. Both inserts read their array through the
 * same column definition, so a field added to the JSON must be added there and in the statements
 * that use it.
 */
#include "salesforce/MetaRcaDistri.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "shell/Feriados.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QList<double> RateiaValorDias(double valor, int dias)
{
    QList<double> partes;
    // Returning here also keeps the division and `last()` below from running with no days.
    if (dias <= 0)
        return partes;
    const qint64 centavos = Round(valor * 100);
    const qint64 parte = centavos / dias; // towards zero: the remainder keeps the sign
    for (int i = 0; i < dias; ++i)
        partes << double(parte) / 100;
    // The last share is whatever the others leave: 100.00 over 3 days is 3333 cents twice and
    // 10000 - 6666 = 3334, so 33.33, 33.33 and 33.34.
    partes.last() = double(centavos - parte * (dias - 1)) / 100;
    return partes;
}

QList<double> RateiaPremioDias(double premio, const QString &tipo, int dias)
{
    // A prize of 2.5 percent over 20 days is 2.5 on each of them; an empty type is split like an
    // amount. `qMax` keeps a negative count from reaching the list's constructor.
    if (tipo == QLatin1String("P"))
        return QList<double>(qMax(0, dias), premio);
    return RateiaValorDias(premio, dias);
}

namespace {

QJsonValue TipoJson(const QString &tipo)
{
    // JSON null arrives in the table as NULL, where an empty text would be stored as an empty
    // string.
    return tipo.isEmpty() ? QJsonValue() : QJsonValue(tipo);
}

QString Json(const QJsonArray &dados)
{
    return QString::fromUtf8(QJsonDocument(dados).toJson(QJsonDocument::Compact));
}

} // namespace

void GravaMetasRcaDistri(int rca, int tipoMeta, int ano, int mes, const QList<TMetaNegocio> &linhas)
{
    if (mes < 1 || mes > 12 || ano <= 0)
        throw EConvertError(QStringLiteral("Mês ou ano inválido."));
    const QList<int> dias = DiasUteisMes(ano, mes);
    const QDate primeiro(ano, mes, 1);
    const QDate ultimo(ano, mes, primeiro.daysInMonth());

    QJsonArray mensais, diarias;
    for (const TMetaNegocio &l : linhas) {
        QJsonObject m;
        m.insert(QStringLiteral("mestre"), l.Mestre);
        m.insert(QStringLiteral("fat_valor"), l.FatValor);
        m.insert(QStringLiteral("fat_tipo"), TipoJson(l.FatTipoPremio));
        m.insert(QStringLiteral("fat_premio"), l.FatPremio);
        m.insert(QStringLiteral("mix_valor"), l.MixValor);
        m.insert(QStringLiteral("mix_tipo"), TipoJson(l.MixTipoPremio));
        m.insert(QStringLiteral("mix_premio"), l.MixPremio);
        mensais.append(m);
        // With no working days the lists are empty and no daily row is made, but the monthly row
        // is still written, with a count of 0.
        const int n = int(dias.size());
        const QList<double> fat = RateiaValorDias(l.FatValor, n);
        const QList<double> fatPremio = RateiaPremioDias(l.FatPremio, l.FatTipoPremio, n);
        const QList<double> mix = RateiaValorDias(l.MixValor, n);
        const QList<double> mixPremio = RateiaPremioDias(l.MixPremio, l.MixTipoPremio, n);
        for (int i = 0; i < n; ++i) {
            // Copying the monthly object carries over the line's code and prize types; inserting
            // under an existing key replaces the monthly figure with the day's.
            QJsonObject d = m;
            d.insert(QStringLiteral("data"), QDate(ano, mes, dias[i]).toString(Qt::ISODate));
            d.insert(QStringLiteral("fat_valor"), fat[i]);
            d.insert(QStringLiteral("fat_premio"), fatPremio[i]);
            d.insert(QStringLiteral("mix_valor"), mix[i]);
            d.insert(QStringLiteral("mix_premio"), mixPremio[i]);
            diarias.append(d);
        }
    }
    const QString colunasJson = QStringLiteral(
        "mestre integer, fat_valor numeric(14,2), fat_tipo varchar(1), fat_premio numeric(14,2), "
        "mix_valor numeric(14,2), mix_tipo varchar(1), mix_premio numeric(14,2)");
    const QString linhasMes = Json(mensais);

    TEscopoSavepoint bloco;
    // Sellers are locked after clients, and each save of a representative waits for the other.
    ExecutaSQL(QStringLiteral("select rcaparcod from rca where rcaparcod = :0 for update"), rca);
    // Lines outside `linhas` keep their rows. A line given twice would be deleted once but sent to
    // the insert twice, so `Mestre` must not repeat.
    ExecutaSQL(QStringLiteral("delete from metarcadistri where mrd_rcaparcod = :0 and "
                              "mrd_tipo_meta = :1 and mrd_mes = :2 and mrd_ano = :3 and "
                              "mrd_mestre_cod in (select mestre from "
                              "json_to_recordset(cast(:4 as json)) as x(mestre integer))"),
               VarArrayOf({rca, tipoMeta, mes, ano, linhasMes}));
    ExecutaSQL(QStringLiteral("insert into metarcadistri (mrd_rcaparcod, mrd_mestre_cod, "
                              "mrd_tipo_meta, mrd_mes, mrd_ano, mrd_qtde_diasuteis, "
                              "mrd_fat_valor, mrd_fat_tipo_premio, mrd_fat_premio, "
                              "mrd_mix_valor, mrd_mix_tipo_premio, mrd_mix_premio) "
                              "select :0, mestre, :1, :2, :3, :4, fat_valor, fat_tipo, "
                              "fat_premio, mix_valor, mix_tipo, mix_premio "
                              "from json_to_recordset(cast(:5 as json)) as x(") +
                   colunasJson + QStringLiteral(")"),
               VarArrayOf({rca, tipoMeta, mes, ano, int(dias.size()), linhasMes}));
    // Clears by date from the first to the last day of the month, so a row on a day no longer
    // counted as a working day goes too.
    ExecutaSQL(QStringLiteral("delete from meta_dia where md_rcaparcod = :0 and md_tipo_meta = "
                              ":1 and md_data between :2 and :3 and md_mestre_cod in (select "
                              "mestre from json_to_recordset(cast(:4 as json)) as x(mestre "
                              "integer))"),
               VarArrayOf({rca, tipoMeta, Variant(primeiro), Variant(ultimo), linhasMes}));
    if (!diarias.isEmpty())
        ExecutaSQL(QStringLiteral("insert into meta_dia (md_rcaparcod, md_mestre_cod, "
                                  "md_tipo_meta, md_data, md_fat_valor, md_fat_tipo_premio, "
                                  "md_fat_premio, md_mix_valor, md_mix_tipo_premio, "
                                  "md_mix_premio) select :0, mestre, :1, data, fat_valor, "
                                  "fat_tipo, fat_premio, mix_valor, mix_tipo, mix_premio from "
                                  "json_to_recordset(cast(:2 as json)) as x(data date, ") +
                       colunasJson + QStringLiteral(")"),
                   VarArrayOf({rca, tipoMeta, Json(diarias)}));
    // An exception in any statement above skips this call, so the block is left unconfirmed and
    // its writes are undone.
    bloco.Confirmar();
}
