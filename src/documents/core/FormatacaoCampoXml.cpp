/*
 * Turns values into the text of XML fields and reads XML text back. FormataCampoXml comes first:
 * it formats a value by its type, fills the flags of TCampoXmlFormatado and may widen the caller's
 * size limits. MensagemCampoXml then judges that result against those same limits. FiltraTextoXml
 * cleans text for output, calling EscapaTextoXml on request, while TextoParaDecimalXml and
 * DecodificaEntidadesXml serve the reading side. A value whose conversion raises Exception gives
 * zero, false, the zero date or empty text, and no state is carried from one call to the next.
 */
#include "documents/core/FormatacaoCampoXml.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>

// The result cannot be worked out from the ordinal, since ctDecimal10 directly follows ctDecimal8.
// FormataCampoXml relies on 0 to send a type past its decimal branch.
int CasasDecimais(TTipoCampoXml tipo)
{
    switch (tipo) {
    case TTipoCampoXml::ctDecimal1:
        return 1;
    case TTipoCampoXml::ctDecimal2:
        return 2;
    case TTipoCampoXml::ctDecimal3:
        return 3;
    case TTipoCampoXml::ctDecimal4:
        return 4;
    case TTipoCampoXml::ctDecimal5:
        return 5;
    case TTipoCampoXml::ctDecimal6:
        return 6;
    case TTipoCampoXml::ctDecimal7:
        return 7;
    case TTipoCampoXml::ctDecimal8:
        return 8;
    case TTipoCampoXml::ctDecimal10:
        return 10;
    default:
        return 0;
    }
}

namespace {

// Reads a value that has no text form as empty, so the presence test sees it as missing.
QString Texto(const Variant &valor)
{
    try {
        return valor.AsString();
    } catch (const Exception &) {
        return QString();
    }
}

// The value as a date-time; anything that is not one reads as the zero date.
QDateTime DataHora(const Variant &valor)
{
    try {
        if (valor.IsNull() || valor.IsEmpty())
            return FloatToDateTime(0);
        // A number is taken as a serial date before any conversion by AsDateTime is tried.
        if (valor.IsNumeric())
            return FloatToDateTime(valor.AsFloat());
        const QDateTime d = valor.AsDateTime();
        return d.isValid() ? d : FloatToDateTime(0);
    } catch (const Exception &) {
        return FloatToDateTime(0);
    }
}

// Compares the date part alone, so a time of day on the zero date still counts as no date.
bool DataZero(const QDateTime &d)
{
    return d.date() == FloatToDateTime(0).date();
}

// Pads on the left: "7" with min 3 gives "007". Longer text is never cut, which leaves an excess
// for MensagemCampoXml to report.
QString Preenche(const QString &texto, int min)
{
    return texto.size() < min ? QString(min - texto.size(), u'0') + texto : texto;
}

} // namespace

TCampoXmlFormatado FormataCampoXml(TTipoCampoXml tipo, const Variant &valor, int ocorrencia,
                                   int &min, int &max, QChar decimalChar, bool suprimirDecimais)
{
    TCampoXmlFormatado c;
    const int casas = CasasDecimais(tipo);
    if (casas > 0) {
        double v = 0;
        bool convertido = true;
        try {
            v = valor.IsNull() || valor.IsEmpty() ? 0.0 : valor.AsFloat();
        } catch (const Exception &) {
            convertido = false;
        }
        // The limits count digits, so the separator needs one more place. With ctDecimal2 and min
        // 4, the value 1.5 is padded to five characters, "01.50". The caller's variables change,
        // and the later size check depends on that.
        if (!suprimirDecimais) {
            ++min;
            ++max;
        }
        // This fallback is fixed text: it ignores the places of the type, decimalChar and the
        // padding. As v is still 0, the field counts as empty when ocorrencia is 0.
        if (!convertido) {
            c.texto = QStringLiteral("0.00");
        } else {
            // With suprimirDecimais only whole values lose their decimals: for ctDecimal2, 12
            // gives "12" but 12.5 gives "12.50".
            if (suprimirDecimais && std::floor(v) == v)
                c.texto = FloatToStrFixed(v, 0);
            else
                c.texto = FloatToStrFixed(v, casas);
            c.texto.replace(DefaultFormatSettings().DecimalSeparator, decimalChar);
            c.texto = Preenche(c.texto, min);
        }
        // Zero is empty only for an optional field; a required one may hold 0. The number is
        // tested, not the text, so 0.001 written as "0.00" is still a value.
        c.vazio = v == 0 && ocorrencia == 0;
        return c;
    }
    switch (tipo) {
    case TTipoCampoXml::ctTexto:
        c.texto = Texto(valor).trimmed();
        c.vazio = c.texto.isEmpty();
        break;
    case TTipoCampoXml::ctTextoLiteral:
        c.texto = Texto(valor);
        c.vazio = c.texto.isEmpty();
        break;
    case TTipoCampoXml::ctDigitos: {
        c.texto = Texto(valor).trimmed();
        c.vazio = c.texto.isEmpty();
        // The text is kept as it is and only flagged; acting on digitosInvalidos is left to the
        // caller.
        for (QChar ch : c.texto) {
            if (ch < u'0' || ch > u'9')
                c.digitosInvalidos = true;
        }
        break;
    }
    case TTipoCampoXml::ctNumeroComZeros:
        c.texto = Texto(valor).trimmed();
        c.vazio = c.texto.isEmpty();
        // Padding empty text would turn a missing value into a run of zeros.
        if (!c.vazio)
            c.texto = Preenche(c.texto, min);
        break;
    case TTipoCampoXml::ctInteiro:
    case TTipoCampoXml::ctInteiro64: {
        qint64 v = 0;
        bool convertido = true;
        try {
            v = valor.IsNull() || valor.IsEmpty() ? 0 : valor.AsLargeInt();
        } catch (const Exception &) {
            convertido = false;
        }
        // Null, empty and unconvertible values all end as a zero padded to min, and the line below
        // marks it empty only when ocorrencia is 0.
        c.texto = Preenche(convertido ? QString::number(v) : QStringLiteral("0"), min);
        c.vazio = v == 0 && ocorrencia == 0;
        break;
    }
    case TTipoCampoXml::ctLogico:
    case TTipoCampoXml::ctLogicoTexto: {
        bool v = false;
        try {
            v = valor.AsBoolean();
        } catch (const Exception &) {
            // Reached when AsBoolean raises: "true" in any case is true and any other text is
            // false.
            v = Texto(valor).trimmed().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
        }
        c.texto = v ? QStringLiteral("true") : QStringLiteral("false");
        // False is an answer too, so a logical field never counts as missing.
        c.vazio = false;
        break;
    }
    case TTipoCampoXml::ctHora:
    case TTipoCampoXml::ctHoraCompacta: {
        const QDateTime d = DataHora(valor);
        c.texto = d.time().toString(tipo == TTipoCampoXml::ctHora ? QStringLiteral("hh:mm:ss")
                                                                  : QStringLiteral("hhmmss"));
        // Midnight counts as empty whatever ocorrencia says, because a null value also reads as
        // midnight.
        c.vazio = d.time() == QTime(0, 0);
        break;
    }
    // Only the date types get here, as the others have a case above or left through the decimal
    // branch. For a missing date texto still holds the zero date, so vazio has to be consulted
    // before the text is used.
    default: {
        const QDateTime d = DataHora(valor);
        QString formato;
        switch (tipo) {
        case TTipoCampoXml::ctData:
            formato = QStringLiteral("yyyy-MM-dd");
            break;
        case TTipoCampoXml::ctDataHora:
            formato = QStringLiteral("yyyy-MM-ddThh:mm:ss");
            break;
        case TTipoCampoXml::ctDataCompacta:
            formato = QStringLiteral("yyyyMMdd");
            break;
        case TTipoCampoXml::ctDataBarras:
            formato = QStringLiteral("dd/MM/yyyy");
            break;
        case TTipoCampoXml::ctDataHoraCompacta:
            formato = QStringLiteral("yyyyMMddhhmmss");
            break;
        case TTipoCampoXml::ctDataMesDiaAno:
            formato = QStringLiteral("MM/dd/yyyy");
            break;
        case TTipoCampoXml::ctDataDiaMesAno:
            formato = QStringLiteral("ddMMyyyy");
            break;
        default:
            break;
        }
        c.texto = d.toString(formato);
        c.vazio = DataZero(d);
        break;
    }
    }
    return c;
}

QString MensagemCampoXml(const TCampoXmlFormatado &campo, const Variant &valor, int ocorrencia,
                         int min, int max, bool minimoUmCaractere)
{
    const QString nenhum = QStringLiteral("Nenhum valor informado");
    QString mensagem;
    const int tamanho = int(campo.texto.size());
    // Absence is reported only for a required field with a minimum above 0. Otherwise text that is
    // present but short is reported, though a single character passes unless minimoUmCaractere is
    // set.
    if (ocorrencia == 1 && campo.vazio && min > 0)
        mensagem = nenhum;
    else if (tamanho > 0 && tamanho < min && (minimoUmCaractere || tamanho >= 2))
        mensagem = QStringLiteral("Tamanho menor que o mínimo permitido");
    // Tested on its own and last, so it replaces whatever message was chosen above.
    if (tamanho > max)
        mensagem = QStringLiteral("Tamanho maior que o máximo permitido");
    // Appends the value as received, not as formatted: "ab" with min 3 ends in " [ab]".
    if (!mensagem.isEmpty() && mensagem != nenhum && !campo.vazio)
        mensagem += QStringLiteral(" [") + Texto(valor) + QLatin1Char(']');
    return mensagem;
}

QString EscapaTextoXml(const QString &texto)
{
    const auto especial = [](QChar c) {
        return c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'';
    };
    if (std::none_of(texto.cbegin(), texto.cend(), especial))
        return texto;
    QString r;
    r.reserve(texto.size());
    // A single pass never escapes the "&" it has just written. Text that arrives already escaped
    // is escaped again, so "&amp;" becomes "&amp;amp;".
    for (QChar c : texto) {
        switch (c.unicode()) {
        case u'&':
            r += QStringLiteral("&amp;");
            break;
        case u'<':
            r += QStringLiteral("&lt;");
            break;
        case u'>':
            r += QStringLiteral("&gt;");
            break;
        case u'"':
            r += QStringLiteral("&quot;");
            break;
        case u'\'':
            r += QStringLiteral("&#39;");
            break;
        default:
            r += c;
        }
    }
    return r;
}

namespace {

// True when the filter would give the text back as it is: printable ASCII only (nothing to
// unaccent, no line break), no markup character to escape, no run of blanks, nothing to trim.
// Most values are like that; they are then neither scanned again nor copied.
bool FiltroNaoMuda(const QString &texto, bool escapar)
{
    const qsizetype n = texto.size();
    // A false answer costs only time, since the full filter then runs. That is why the tests here
    // may ignore the retirar options and reject text that those options would leave alone.
    if (n == 0)
        return false;
    const QChar *p = texto.constData();
    if (p[0] == u' ' || p[n - 1] == u' ')
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c < u' ' || c > u'~')
            return false;
        if (c == u' ' && i + 1 < n && p[i + 1] == u' ')
            return false;
        if (escapar && (c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\''))
            return false;
    }
    return true;
}

} // namespace

QString FiltraTextoXml(const QString &texto, bool retirarEspacos, bool retirarAcentos, bool escapar,
                       bool tratarQuebra, const QString &quebraLinha)
{
    if (FiltroNaoMuda(texto, escapar))
        return texto;
    QString r = texto;
    if (retirarAcentos) {
        // The two strings are parallel: the character at position j of the first is replaced by
        // the one at position j of the second, so they must keep equal length and order.
        static const QString com =
            QStringLiteral("ÀÁÂÃÄÅàáâãäåÇçÈÉÊËèéêëÌÍÎÏìíîïÑñÒÓÔÕÖòóôõöÙÚÛÜùúûüÝýÿ");
        static const QString sem =
            QStringLiteral("AAAAAAaaaaaaCcEEEEeeeeIIIIiiiiNnOOOOOoooooUUUUuuuuYyy");
        // Printable ASCII stays as it is; the text is copied only when a character changes.
        for (qsizetype i = 0; i < r.size(); ++i) {
            const QChar c = r.at(i);
            if (c >= u' ' && c <= u'~')
                continue;
            const qsizetype j = com.indexOf(c);
            if (j >= 0)
                r[i] = sem.at(j);
            else if (c != u'\b' && c != u'\n' && c != u'\r')
                r[i] = u' ';
        }
    }
    // Escaping precedes the line break step, so markup inside quebraLinha goes out unescaped.
    if (escapar)
        r = EscapaTextoXml(r);
    if (retirarEspacos) {
        // One replacement only shortens a run: four blanks become two, then one. Hence the loop.
        while (r.contains(QStringLiteral("  ")))
            r.replace(QStringLiteral("  "), QStringLiteral(" "));
    }
    // Text made only of blanks and breaks is left for the final trim; otherwise "\n\n" would turn
    // into ";;" and no longer be empty.
    if (tratarQuebra && !r.trimmed().isEmpty()) {
        // The pair goes first, so that "a\r\nb" with ";" gives "a;b" and not "a;;b".
        r.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        r.replace(u'\r', u'\n');
        if (quebraLinha != QStringLiteral("\n"))
            r.replace(u'\n', quebraLinha);
    }
    // Trimming does not depend on retirarEspacos, which is why FiltroNaoMuda refuses a blank at
    // either end.
    return r.trimmed();
}

namespace {

// The common case without copies: ASCII digits with at most one '.' or ',' (an optional sign and
// exponent), converted on the stack. False when the text needs the general path.
bool DecimalSimplesXml(const QString &texto, double &valor)
{
    char buffer[64];
    qsizetype inicio = 0, fim = texto.size();
    while (inicio < fim && texto.at(inicio).isSpace())
        ++inicio;
    while (fim > inicio && texto.at(fim - 1).isSpace())
        --fim;
    if (fim == inicio || fim - inicio >= qsizetype(sizeof buffer))
        return false;
    int separadores = 0;
    std::size_t n = 0;
    for (qsizetype i = inicio; i < fim; ++i) {
        const char16_t c = texto.at(i).unicode();
        if (c == u'.' || c == u',') {
            // With two separators the general path must decide which one marks the decimals.
            if (++separadores > 1)
                return false;
            buffer[n++] = '.';
        } else if ((c >= u'0' && c <= u'9') || c == u'-' || c == u'e' || c == u'E') {
            buffer[n++] = char(c);
        } else {
            return false;
        }
    }
    const auto r = std::from_chars(buffer, buffer + n, valor);
    // An overflow or leftover characters settle the result as 0 here: "12-3" stops after "12" and
    // is refused whole, not read as 12.
    if (r.ec == std::errc::result_out_of_range || (r.ec == std::errc() && r.ptr != buffer + n)) {
        valor = 0;
        return true;
    }
    return r.ec == std::errc();
}

} // namespace

double TextoParaDecimalXml(const QString &texto)
{
    double simples = 0;
    if (DecimalSimplesXml(texto, simples))
        return simples;
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return 0;
    // The last separator is always the decimal one. In "1.234.567" it is at position 5, so "1.234"
    // becomes "1234" and the result is 1234.567.
    const qsizetype ultimo = qMax(t.lastIndexOf(u'.'), t.lastIndexOf(u','));
    QString inteira = ultimo >= 0 ? t.left(ultimo) : t;
    inteira.remove(u'.');
    inteira.remove(u',');
    const QString numero = ultimo >= 0 ? inteira + u'.' + t.mid(ultimo + 1) : inteira;
    bool ok = false;
    const double v = numero.toDouble(&ok);
    return ok ? v : 0;
}

QString DecodificaEntidadesXml(const QString &texto)
{
    if (!texto.contains(u'&'))
        return texto;
    QString r;
    r.reserve(texto.size());
    qsizetype i = 0;
    while (i < texto.size()) {
        const QChar c = texto.at(i);
        const qsizetype fim = c == u'&' ? texto.indexOf(u';', i + 1) : -1;
        // An "&" with no ";" within the next 12 characters is plain text, which also bounds the
        // length of the name examined.
        if (fim < 0 || fim - i > 12) {
            r += c;
            ++i;
            continue;
        }
        const QString nome = texto.mid(i + 1, fim - i - 1);
        QString valor;
        if (nome == QLatin1StringView("amp"))
            valor = QStringLiteral("&");
        else if (nome == QLatin1StringView("lt"))
            valor = QStringLiteral("<");
        else if (nome == QLatin1StringView("gt"))
            valor = QStringLiteral(">");
        else if (nome == QLatin1StringView("quot"))
            valor = QStringLiteral("\"");
        else if (nome == QLatin1StringView("apos"))
            valor = QStringLiteral("'");
        else if (nome.startsWith(u'#')) {
            bool ok = false;
            const uint codigo = nome.size() > 1 && (nome.at(1) == u'x' || nome.at(1) == u'X')
                                    ? nome.mid(2).toUInt(&ok, 16)
                                    : nome.mid(1).toUInt(&ok, 10);
            // Zero and numbers beyond the Unicode range are refused, so the reference stays as
            // written.
            if (ok && codigo > 0 && codigo <= 0x10FFFF)
                valor = QString::fromUcs4(reinterpret_cast<const char32_t *>(&codigo), 1);
        }
        // Only the "&" is copied and reading resumes just after it, so a later reference still
        // counts: "&x&lt;" gives "&x<".
        if (valor.isNull()) {
            r += c;
            ++i;
            continue;
        }
        r += valor;
        // Skipping the whole reference keeps decoded text from being decoded again: "&amp;lt;"
        // gives "&lt;".
        i = fim + 1;
    }
    return r;
}
