/*
 * Builds the separators, patterns and names that formatting and parsing read. PtBr() returns a
 * fresh object whose separators and patterns come from the member initialisers, and fills in the
 * name lists. DefaultFormatSettings() keeps one such object and hands out a const reference to it.
 */
#include "platform/rtl/FormatSettings.h"

FormatSettings FormatSettings::PtBr()
{
    FormatSettings fs;
    // Order matters in these lists: a month's name is read at month - 1, a weekday's at a
    // Sunday-first index.
    fs.ShortMonthNames = {QStringLiteral("jan"), QStringLiteral("fev"), QStringLiteral("mar"),
                          QStringLiteral("abr"), QStringLiteral("mai"), QStringLiteral("jun"),
                          QStringLiteral("jul"), QStringLiteral("ago"), QStringLiteral("set"),
                          QStringLiteral("out"), QStringLiteral("nov"), QStringLiteral("dez")};
    fs.LongMonthNames = {
        QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
        QStringLiteral("abril"),   QStringLiteral("maio"),      QStringLiteral("junho"),
        QStringLiteral("julho"),   QStringLiteral("agosto"),    QStringLiteral("setembro"),
        QStringLiteral("outubro"), QStringLiteral("novembro"),  QStringLiteral("dezembro")};
    fs.ShortDayNames = {QStringLiteral("dom"), QStringLiteral("seg"), QStringLiteral("ter"),
                        QStringLiteral("qua"), QStringLiteral("qui"), QStringLiteral("sex"),
                        QStringLiteral("sáb")};
    fs.LongDayNames = {QStringLiteral("domingo"),      QStringLiteral("segunda-feira"),
                       QStringLiteral("terça-feira"),  QStringLiteral("quarta-feira"),
                       QStringLiteral("quinta-feira"), QStringLiteral("sexta-feira"),
                       QStringLiteral("sábado")};
    return fs;
}

const FormatSettings &DefaultFormatSettings()
{
    // Built on the first call; C++ guarantees a single construction even when threads race for it.
    static const FormatSettings settings = FormatSettings::PtBr();
    return settings;
}
