/*
 * Strips accents and converts between QString and single-byte Windows-1252. FromWindows1252
 * indexes HighTable by byte, while EncodeChar searches it for the character. ToWindows1252 and
 * IsWindows1252 both rest on EncodeChar, so a text that passes the check is encoded without '?'
 * substitutions.
 */
#include "platform/rtl/StrUtils.h"

#include <QHash>

namespace {
// Codes 0x80–0x9F of Windows-1252 (0 where the code is unassigned); the rest equals Latin-1.
const char16_t HighTable[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Returns the byte for c, or -1 when there is none. '€' (0x20AC) is at index 0 of the table and
// gives 0x80, whereas U+0080 itself gives -1.
int EncodeChar(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    if (c >= 0x80 && c < 0xA0 && HighTable[c - 0x80] == 0)
        return c; // the five unassigned codes travel through unchanged
    for (int i = 0; i < 32; ++i)
        if (HighTable[i] != 0 && HighTable[i] == c)
            return 0x80 + i;
    return -1;
}
} // namespace

QString RemoveAcentos(const QString &s)
{
    // The letter at index i of `from` becomes the one at index i of `to`, so both must keep the
    // same length.
    static const QString from =
        QStringLiteral("ÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÃÕÄËÏÖÜÇÑÝáéíóúàèìòùâêîôûãõäëïöüçñýÿ");
    static const QString to = QStringLiteral("AEIOUAEIOUAEIOUAOAEIOUCNYaeiouaeiouaeiouaoaeioucnyy");
    QString result = s;
    for (QChar &c : result) {
        if (c.unicode() < 0xC0)
            continue;
        const qsizetype i = from.indexOf(c);
        if (i >= 0)
            c = to.at(i);
    }
    return result;
}

QByteArray ToWindows1252(const QString &s)
{
    QByteArray out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i; // one character outside the table, one '?'
        const int code = EncodeChar(c.unicode());
        out.append(code < 0 ? '?' : char(code));
    }
    return out;
}

QString FromWindows1252(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    // Each byte gives exactly one UTF-16 unit, so the uninitialised buffer ends completely filled.
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u >= 0x80 && u < 0xA0) {
            const char16_t c = HighTable[u - 0x80];
            *d++ = c ? c : char16_t(u); // unassigned codes map to the C1 controls
        } else {
            *d++ = char16_t(u);
        }
    }
    return out;
}

bool IsWindows1252(const QString &s)
{
    for (QChar c : s)
        if (EncodeChar(c.unicode()) < 0)
            return false;
    return true;
}
