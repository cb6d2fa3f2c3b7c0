#pragma once

// Time zones of the issuing states. The program's date-times are naive; how they are placed in
// time is the process-wide TTimeZoneConf: tzSistema takes them in the workstation's zone, tzFis
// in Brasília time (the legal time of the issuing systems), tzManual at the fixed offset
// TimeZoneStr ("-03:00"). A state's local time comes from its IANA zone, so historical summer
// time follows the system's tzdata.

#include <QDateTime>
#include <QString>
#include <QTimeZone>

enum class TModoDeteccaoTimeZone { tzSistema, tzFis, tzManual };

class TTimeZoneConf
{
public:
    TModoDeteccaoTimeZone ModoDeteccao() const { return modo_; }
    void SetModoDeteccao(TModoDeteccaoTimeZone m) { modo_ = m; }
    QString TimeZoneStr() const { return timeZoneStr_; }
    // "-03:00" style; anything else is refused (EFisException).
    void SetTimeZoneStr(const QString &offset);

    // The zone in which the program's naive date-times are taken.
    QTimeZone ZonaDasDatas() const;

private:
    TModoDeteccaoTimeZone modo_ = TModoDeteccaoTimeZone::tzFis;
    QString timeZoneStr_ = QStringLiteral("-03:00");
};

// The process-wide setting (set at start-up, read afterwards).
TTimeZoneConf &ConfiguracaoTimeZone();

// IANA zone of an IBGE state code (Brasília time for codes that are not a state's).
QTimeZone ZonaDaUF(int codigoUF);
// The date-time (naive, in the setting's zone) as the state's local date-time (naive).
QDateTime DataHoraLocalDaUF(const QDateTime &dataHora, int codigoUF);
// The state's UTC offset at that date-time, as "-03:00".
QString OffsetUTCDaUF(const QDateTime &dataHora, int codigoUF);
// The date-time as the state's local date-time followed by its UTC offset
// ("2025-03-10T14:30:00-03:00"); empty when not set (invalid, or day zero 30/12/1899), so that a
// required element reports it.
QString DataHoraComOffset(const QDateTime &dataHora, int codigoUF);
