/*
 * Converts date-times from the configured zone to the zone of a Brazilian state and writes the UTC
 * offset. The incoming date and time are read as clock fields in the zone given by ZonaDasDatas,
 * whatever zone the QDateTime itself carries, and the resulting instant is then viewed in the zone
 * from ZonaDaUF. The configuration is one object shared by the process, so changing it affects
 * later conversions.
 */
#include "documents/core/fis/FisTimeZone.h"

#include "documents/core/fis/EFisException.h"

#include <QRegularExpression>

void TTimeZoneConf::SetTimeZoneStr(const QString &offset)
{
    // Accepts a sign, hours 00 to 14 and minutes 00 to 59. ZonaDasDatas reads the text by fixed
    // positions and relies on this shape; a refused value leaves the old one.
    static const QRegularExpression formato(QStringLiteral("^[+-](0\\d|1[0-4]):[0-5]\\d$"));
    if (!formato.match(offset).hasMatch())
        throw EFisException(QStringLiteral("Fuso horário inválido: ") + offset);
    timeZoneStr_ = offset;
}

QTimeZone TTimeZoneConf::ZonaDasDatas() const
{
    switch (modo_) {
    case TModoDeteccaoTimeZone::tzSistema:
        return QTimeZone::systemTimeZone();
    case TModoDeteccaoTimeZone::tzManual: {
        // "-03:30" gives -(3 * 3600 + 30 * 60), or -12600 seconds.
        const int sinal = timeZoneStr_.startsWith(u'-') ? -1 : 1;
        const int segundos =
            timeZoneStr_.mid(1, 2).toInt() * 3600 + timeZoneStr_.mid(4, 2).toInt() * 60;
        return QTimeZone(sinal * segundos);
    }
    case TModoDeteccaoTimeZone::tzFis:
        break;
    }
    return QTimeZone(QByteArrayLiteral("America/Sao_Paulo"));
}

TTimeZoneConf &ConfiguracaoTimeZone()
{
    static TTimeZoneConf conf;
    return conf;
}

QTimeZone ZonaDaUF(int codigoUF)
{
    // States without a case below, and unknown codes, keep this zone.
    const char *zona = "America/Sao_Paulo";
    switch (codigoUF) {
    case 12: // AC
        zona = "America/Rio_Branco";
        break;
    case 13: // AM
        zona = "America/Manaus";
        break;
    case 11: // RO
        zona = "America/Porto_Velho";
        break;
    case 14: // RR
        zona = "America/Boa_Vista";
        break;
    case 51: // MT
        zona = "America/Cuiaba";
        break;
    case 50: // MS
        zona = "America/Campo_Grande";
        break;
    case 15: // PA
    case 16: // AP
        zona = "America/Belem";
        break;
    case 17: // TO
        zona = "America/Araguaina";
        break;
    case 29: // BA
        zona = "America/Bahia";
        break;
    case 26: // PE
        zona = "America/Recife";
        break;
    case 27: // AL
    case 28: // SE
        zona = "America/Maceio";
        break;
    case 21: // MA
    case 22: // PI
    case 23: // CE
    case 24: // RN
    case 25: // PB
        zona = "America/Fortaleza";
        break;
    default:
        break;
    }
    return QTimeZone(QByteArray(zona));
}

QDateTime DataHoraLocalDaUF(const QDateTime &dataHora, int codigoUF)
{
    const QDateTime instante(dataHora.date(), dataHora.time(),
                             ConfiguracaoTimeZone().ZonaDasDatas());
    const QDateTime local = instante.toTimeZone(ZonaDaUF(codigoUF));
    // Only the clock fields are carried over; the result no longer knows the state's zone.
    return QDateTime(local.date(), local.time());
}

QString OffsetUTCDaUF(const QDateTime &dataHora, int codigoUF)
{
    const QDateTime instante(dataHora.date(), dataHora.time(),
                             ConfiguracaoTimeZone().ZonaDasDatas());
    // The offset is asked for this instant, so daylight saving in force at that time is included.
    const int segundos = ZonaDaUF(codigoUF).offsetFromUtc(instante);
    // The sign is written separately, so the division works on a positive number: -10800 gives 180
    // minutes and "-03:00".
    const int minutos = qAbs(segundos) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(segundos < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(minutos / 60, 2, 10, QLatin1Char('0'))
        .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

QString DataHoraComOffset(const QDateTime &dataHora, int codigoUF)
{
    // The zero date stands for no date and gives empty text.
    if (!dataHora.isValid() || dataHora.date() == QDate(1899, 12, 30))
        return QString();
    // Both calls take the original value; passing the converted one to OffsetUTCDaUF would read
    // state time as configured-zone time.
    return DataHoraLocalDaUF(dataHora, codigoUF).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           OffsetUTCDaUF(dataHora, codigoUF);
}
