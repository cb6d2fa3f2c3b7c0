/*
 * Rewrites named parameters (:name) as PostgreSQL's numbered ones ($1, $2 …) and checks the order
 * of numeric names. ParseSqlParams walks the statement once, first letting skipQuoted pass over
 * any literal or comment whole, so a colon inside one is left alone. Names collects each distinct
 * name at its first appearance, and its position gives the number. CheckParamOrder relies on
 * exactly that order, so it must receive the parsed result of the same statement it is given to
 * quote.
 */
#include "platform/db/SqlParams.h"
#include "platform/db/ParamOrder.h"

#include "platform/rtl/Exceptions.h"

namespace {

// Digits are accepted in first place too, which is what makes :0 and :1 valid names.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Index just past a literal or comment that starts at i, or i when none starts there.
qsizetype skipQuoted(const QString &s, qsizetype i)
{
    // Whatever is left unterminated runs to the end of the text, so nothing inside it is taken for
    // a parameter.
    const qsizetype n = s.size();
    const QChar c = s[i];
    if (c == QLatin1Char('\'')) {
        // E'…' strings take backslash escapes; plain ones only double the quote.
        const bool escapes = i > 0 &&
                             (s[i - 1] == QLatin1Char('E') || s[i - 1] == QLatin1Char('e')) &&
                             (i < 2 || !isNameChar(s[i - 2]));
        qsizetype j = i + 1;
        while (j < n) {
            if (escapes && s[j] == QLatin1Char('\\')) {
                // Skips the escaped character as well, so \' does not close the literal. j may
                // pass n, which just ends the loop.
                j += 2;
                continue;
            }
            if (s[j] == QLatin1Char('\'')) {
                // A doubled quote is a quote within the text: 'it''s' is one literal.
                if (j + 1 < n && s[j + 1] == QLatin1Char('\'')) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == QLatin1Char('"')) {
        qsizetype j = i + 1;
        while (j < n) {
            if (s[j] == QLatin1Char('"')) {
                if (j + 1 < n && s[j + 1] == QLatin1Char('"')) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
        qsizetype j = s.indexOf(QLatin1Char('\n'), i);
        return j < 0 ? n : j + 1;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
        int depth = 1;
        qsizetype j = i + 2;
        while (j < n && depth > 0) {
            if (s[j] == QLatin1Char('/') && j + 1 < n && s[j + 1] == QLatin1Char('*')) {
                ++depth;
                j += 2;
            } else if (s[j] == QLatin1Char('*') && j + 1 < n && s[j + 1] == QLatin1Char('/')) {
                --depth;
                j += 2;
            } else {
                ++j;
            }
        }
        return j;
    }
    // After a name character the $ belongs to an identifier, as in a$b, and opens no quote.
    if (c == QLatin1Char('$') && (i == 0 || !isNameChar(s[i - 1]))) {
        // Dollar quoting: $$…$$ or $tag$…$tag$ (a tag does not start with a digit).
        qsizetype j = i + 1;
        // $1 is a positional parameter, not a tag; returning i has it copied as it stands.
        if (j < n && s[j].isDigit())
            return i;
        while (j < n && isNameChar(s[j]))
            ++j;
        if (j >= n || s[j] != QLatin1Char('$'))
            return i;
        // The tag includes both dollar signs, so $fn$ is closed only by $fn$ and a $$ inside the
        // body does not end it.
        const QString tag = s.mid(i, j - i + 1);
        const qsizetype end = s.indexOf(tag, j + 1);
        return end < 0 ? n : end + tag.size();
    }
    return i;
}

} // namespace

qsizetype SkipSqlLiteral(const QString &sql, qsizetype i)
{
    return skipQuoted(sql, i);
}

TParsedSql ParseSqlParams(const QString &sql)
{
    TParsedSql result;
    QString out;
    out.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype skipped = skipQuoted(sql, i);
        if (skipped != i) {
            out += QStringView(sql).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = sql[i];
        if (c == QLatin1Char(':')) {
            // A cast is consumed as a pair; otherwise the second colon of x::int would start a
            // parameter named "int".
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
                out += QLatin1String("::");
                i += 2;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            if (j > i + 1) {
                const QString name = sql.mid(i + 1, j - i - 1);
                qsizetype index = -1;
                // A repeated name, in whatever case, reuses its number, and Names keeps the first
                // spelling: ":a, :b, :A" becomes "$1, $2, $1" with two names.
                for (qsizetype k = 0; k < result.Names.size(); ++k) {
                    if (result.Names[k].compare(name, Qt::CaseInsensitive) == 0) {
                        index = k;
                        break;
                    }
                }
                if (index < 0) {
                    result.Names.append(name);
                    index = result.Names.size() - 1;
                }
                out += QLatin1Char('$');
                out += QString::number(index + 1);
                i = j;
                continue;
            }
        }
        // A colon with no name after it, as in ":=", is copied like any other character.
        out += c;
        ++i;
    }
    result.Text = out.toUtf8();
    return result;
}

void CheckParamOrder(const TParsedSql &parsed, const QString &sql)
{
    int next = 0;
    for (const QString &name : parsed.Names) {
        // Only names made wholly of the digits 0 to 9 count as numbered; others are skipped
        // without advancing next, so ":0, :x, :1" passes.
        bool numbered = !name.isEmpty();
        for (const QChar c : name)
            numbered = numbered && c >= u'0' && c <= u'9';
        if (!numbered)
            continue;
        const QString expected = QString::number(next);
        // Compared as text, so :01 is refused where :1 is expected.
        if (name != expected)
            throw EDatabaseError(
                QStringLiteral("Parâmetros numerados fora de ordem: o parâmetro :%1 aparece onde "
                               "se esperava :%2. Os valores são atribuídos na ordem em que os "
                               "números aparecem pela primeira vez; numere-os :0, :1, :2 … "
                               "nessa ordem. Instrução:\n%3")
                    .arg(name, expected, sql.trimmed()));
        ++next;
    }
}
