#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Number and date conventions used by formatting and parsing. The program fixes them at
// start-up to the Brazilian ones (DefaultFormatSettings()); code that must write another
// convention (numbers with '.' inside SQL text or files) passes its own copy instead of
// changing the shared one.
struct FormatSettings
{
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QString CurrencyString = QStringLiteral("R$");
    int CurrencyDecimals = 2;
    int TwoDigitYearCenturyWindow = 50;
    QStringList ShortMonthNames; // 12 names, January first
    QStringList LongMonthNames;
    QStringList ShortDayNames; // 7 names, Sunday first
    QStringList LongDayNames;

    // The program's fixed settings: dd/mm/yyyy, hh:nn:ss, ',' decimal, '.' thousands,
    // Portuguese month and day names in lower case.
    static FormatSettings PtBr();
};

// The settings every routine uses when none is passed (the pt-BR ones).
const FormatSettings &DefaultFormatSettings();
