/*
 * Cleans, measures and lays out text, and reads numbers from their decimal text. The character
 * tests at the top decide what counts as a digit, a plain letter or a printable character, and the
 * filters below are built on them. RemoveAcentos joins the accent table and the list of kept
 * characters. QuebraTextoLinhas wraps text word by word, and ParteInteira cuts the text made by
 * TextoDecimal instead of the binary value. The functions share no state and return new values,
 * leaving their inputs unchanged.
 */
#include "core/text/Texto.h"

#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace {

// Plain letter of an accented Latin-1 letter; the character itself when it has none.
QChar SemAcento(QChar c)
{
    // Only the listed accents are replaced. Letters with a diaeresis pass through unchanged;
    // RemoveAcentos then keeps "ü", which CaractereMantido accepts, and turns "ä" into a space.
    switch (c.unicode()) {
    case 0xC0:
    case 0xC1:
    case 0xC2:
    case 0xC3:
        return u'A';
    case 0xC7:
        return u'C';
    case 0xC8:
    case 0xC9:
    case 0xCA:
        return u'E';
    case 0xCC:
    case 0xCD:
    case 0xCE:
        return u'I';
    case 0xD1:
        return u'N';
    case 0xD2:
    case 0xD3:
    case 0xD4:
    case 0xD5:
        return u'O';
    case 0xD9:
    case 0xDA:
    case 0xDB:
        return u'U';
    case 0xE0:
    case 0xE1:
    case 0xE2:
    case 0xE3:
        return u'a';
    case 0xE7:
        return u'c';
    case 0xE8:
    case 0xE9:
    case 0xEA:
        return u'e';
    case 0xEC:
    case 0xED:
    case 0xEE:
        return u'i';
    case 0xF1:
        return u'n';
    case 0xF2:
    case 0xF3:
    case 0xF4:
    case 0xF5:
        return u'o';
    case 0xF9:
    case 0xFA:
    case 0xFB:
        return u'u';
    default:
        return c;
    }
}

bool EhDigito(QChar c)
{
    // Limited to ASCII, unlike QChar::isDigit, which also accepts the digits of other scripts.
    return c >= u'0' && c <= u'9';
}

bool EhLetraAscii(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

constexpr char16_t kOrdinalFeminino = 0xAA;  // ª
constexpr char16_t kOrdinalMasculino = 0xBA; // º

// Characters that survive RemoveAcentos; anything else is printed as a space.
bool CaractereMantido(QChar c)
{
    const char16_t u = c.unicode();
    // The apostrophe, caret and grave accent lie inside the 32 to 125 range accepted further down,
    // so they have to be refused before it is tested.
    switch (u) {
    case 3:
    case 8:
    case 9:
    case 10:
    case 13:
    case 22:
    case 26:
        return true;
    case 39:
    case 94:
    case 96:
        return false;
    case kOrdinalFeminino:
    case kOrdinalMasculino:
        return true;
    default:
        break;
    }
    if (u >= 32 && u <= 125)
        return true;
    const auto entre = [u](char16_t a, char16_t b) { return u >= a && u <= b; };
    return entre(192, 195) || entre(199, 202) || entre(204, 206) || entre(210, 213) ||
           entre(217, 220) || entre(224, 227) || entre(231, 234) || entre(236, 238) ||
           entre(242, 245) || entre(249, 252);
}

QString SomenteDigitos(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (EhDigito(c))
            r += c;
    return r;
}

} // namespace

int UltimaPosicao(const QString &procurado, const QString &texto)
{
    // A plain comparison at every position: the library search matches a searched NUL against
    // the text's terminator.
    const qsizetype n = procurado.size();
    // Positions count from 1, which leaves 0 free to mean not found or nothing to search for.
    if (n == 0)
        return 0;
    // Starts at the last place where the searched text fits, so the first hit is the last
    // occurrence: "ab" in "abcab" gives 4. A searched text longer than the whole makes the start
    // negative and the loop does not run.
    for (qsizetype i = texto.size() - n; i >= 0; --i)
        if (QStringView(texto).sliced(i, n) == procurado)
            return int(i) + 1;
    return 0;
}

QString RemovePalavra(const QString &texto, QChar modo)
{
    QString s = texto;
    // Separators count only while both totals are equal, so a parenthesised part is removed as one
    // piece, with its inner blanks and commas.
    int abertos = 0;
    int fechados = 0;
    const auto conta = [&](QChar c) {
        if (c == u'(')
            ++abertos;
        else if (c == u')')
            ++fechados;
    };
    // Mode 'u' removes the last word and any other mode the first one.
    if (modo == u'u') {
        while (!s.isEmpty() && s.back() == u' ')
            s.chop(1);
        while (!s.isEmpty()) {
            const QChar c = s.back();
            // Read from the end, ")" is counted before its "(". In "Rua A (bloco 2)" the blank
            // inside does not stop the loop, "(" restores the balance, and the next blank ends it
            // with "Rua A " left. The separator stays in the result.
            if ((c == u' ' || c == u'(') && abertos == fechados)
                break;
            conta(c);
            s.chop(1);
        }
        return s;
    }
    if (s.isEmpty())
        return s;
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == u' ')
        ++i;
    while (i < s.size()) {
        const QChar c = s.at(i);
        // The mirror case from the left: "f(a, b), c" passes the inner comma, stops at the one
        // after ")" and returns ", c". If the parentheses never balance, the whole text is
        // consumed.
        if ((c == u' ' || c == u',') && abertos == fechados)
            break;
        conta(c);
        ++i;
    }
    return s.mid(i);
}

QString RemoveRepeticaoCaractere(const QString &texto, QChar caractere)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        // Compares with the last character written, not the last one read, so a run of any length
        // shrinks to one.
        if (c == caractere && !r.isEmpty() && r.back() == caractere)
            continue;
        r += c;
    }
    return r;
}

QString ExtraiAlfanumericos(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        // The ordinal signs are not in the accent table and would otherwise be dropped; "1º"
        // becomes "1o".
        if (c == kOrdinalFeminino) {
            r += u'a';
            continue;
        }
        if (c == kOrdinalMasculino) {
            r += u'o';
            continue;
        }
        const QChar m = SemAcento(c);
        if (EhDigito(m) || EhLetraAscii(m))
            r += m;
    }
    return r;
}

QString PreencheZerosEsquerda(const QString &texto, int tamanho)
{
    QString r;
    r.reserve(texto.size());
    // Separators go before the length is measured, so "1.234,5" with size 8 gives "00012345". A
    // text already longer than the size is not cut.
    for (QChar c : texto)
        if (c != u' ' && c != u',' && c != u'.')
            r += c;
    if (r.size() < tamanho)
        r.prepend(QString(tamanho - r.size(), u'0'));
    return r;
}

QString EscolheStr(bool condicao, const QString &seVerdadeiro, const QString &seFalso)
{
    return condicao ? seVerdadeiro : seFalso;
}

QString EscolheTextoNaoVazio(const QString &texto, const QString &padrao)
{
    return texto.isEmpty() ? padrao : texto;
}

QString RemoveEspacos(const QString &texto)
{
    QString r = texto;
    r.remove(u' ');
    return r;
}

QString RepeteCaractere(QChar caractere, int quantidade)
{
    // At least one character comes back, even for a quantity of zero or less.
    return QString(qMax(quantidade, 1), caractere);
}

QString AlinhaTexto(const QString &texto, int largura, QChar alinhamento, bool cortar)
{
    // A negative width counts as 0; n is the free space, negative when the text is too long.
    const int w = qMax(largura, 0);
    const int n = w - int(texto.size());
    if (n < 0) {
        if (!cortar)
            return texto;
        // Left-aligned and centred texts keep their beginning when cut; any other alignment keeps
        // the end, so right-aligned text retains its last characters.
        if (alinhamento == u'e' || alinhamento == u'c')
            return texto.left(w);
        return texto.right(w);
    }
    if (alinhamento == u'd')
        return QString(n, u' ') + texto;
    if (alinhamento == u'e')
        return texto + QString(n, u' ');
    if (alinhamento == u'c') {
        // An odd blank goes to the right: "abc" in width 8 gets 2 blanks before and 3 after.
        const int k = n / 2;
        return QString(k, u' ') + texto + QString(n - k, u' ');
    }
    return texto;
}

QStringList QuebraTextoLinhas(const QString &texto, int largura, bool juntarLinhas,
                              bool manterVazias)
{
    QString s = texto;
    if (juntarLinhas)
        s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));

    QStringList linhas;
    // Trimming here removes the blank that each word brings along, so a wrapped line does not
    // start with it. A line with nothing left is kept only with manterVazias.
    const auto emite = [&](const QString &linha) {
        const QString t = Trim(linha);
        if (!t.isEmpty() || manterVazias)
            linhas << t;
    };

    QString linha;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        // A word runs from the current character (usually the space before it) up to the next
        // space or CR. LF is never copied; a CR ends the word and forces a line break.
        QString palavra;
        bool quebra = false;
        bool primeiro = true;
        while (i < n) {
            const QChar c = s.at(i);
            if (c == u'\n') {
                ++i;
                continue;
            }
            // When lines are joined, a CR that opens a word is copied like any other character; in
            // the remaining cases it is consumed here and closes the line.
            if (c == u'\r' && !(primeiro && juntarLinhas)) {
                ++i;
                quebra = true;
                break;
            }
            // The first character is exempt, because it is usually the blank before the word;
            // stopping there would give an empty word and no progress.
            if (!primeiro && c == u' ')
                break;
            palavra += c;
            primeiro = false;
            ++i;
        }

        const qsizetype total = linha.size() + palavra.size();
        // A line that reaches the width exactly is closed at once. With width 10, "abcde" plus "
        // fghi" makes 10, so "abcde fghi" goes out and the next word opens a new line.
        if (!quebra && total < largura) {
            linha += palavra;
        } else if (total <= largura) {
            linha += palavra;
            emite(linha);
            linha.clear();
        } else {
            // The word overflows: the pending line goes out first (an overflow never makes
            // an empty line of its own).
            if (!linha.isEmpty())
                emite(linha);
            // The word is not split, so one longer than the width makes a line wider than asked.
            linha = palavra;
            // A forced break after an overflowing word still ends its line.
            if (quebra) {
                emite(linha);
                linha.clear();
            }
        }
    }
    // The last line normally ends without a break or a full width and is still pending here.
    if (!linha.isEmpty())
        emite(linha);
    return linhas;
}

bool SoDigitos(const QString &texto)
{
    // Without this check the loop would accept an empty text as made of digits.
    if (texto.isEmpty())
        return false;
    for (QChar c : texto)
        if (!EhDigito(c))
            return false;
    return true;
}

QString SomenteNumeros(const QString &texto)
{
    return SomenteDigitos(texto);
}

QString ExtraiDigitos(const QString &texto)
{
    return SomenteDigitos(texto);
}

QString ExtraiAlfanumericosMaiusculos(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        // Accented letters are dropped here, not replaced: "São" gives "SO", while
        // ExtraiAlfanumericos gives "Sao".
        if (EhDigito(c))
            r += c;
        else if (EhLetraAscii(c))
            r += c.toUpper();
    }
    return r;
}

bool ContemLetra(const QString &texto)
{
    // An accented letter alone does not count, since only A to Z in either case are tested.
    for (QChar c : texto)
        if (EhLetraAscii(c))
            return true;
    return false;
}

bool ContemVirgula(const QString &texto)
{
    return texto.contains(u',');
}

QString RemoveAcentos(const QString &texto, bool percentualParaEspaco, bool pontoParaEspaco)
{
    // Most texts have nothing to change: they are returned as they are, without a copy.
    const auto muda = [&](QChar c) {
        // These tests must agree with the replacement loop below: whatever is reported as
        // unchanged at the start of the text is copied without passing through that loop.
        if (c == u'%')
            return percentualParaEspaco;
        if (c == u'.')
            return pontoParaEspaco;
        if (c == kOrdinalFeminino || c == kOrdinalMasculino)
            return true;
        return SemAcento(c) != c || !CaractereMantido(c);
    };
    qsizetype mantidos = 0;
    while (mantidos < texto.size() && !muda(texto[mantidos]))
        ++mantidos;
    if (mantidos == texto.size())
        return texto;
    QString r;
    // The extra room is for ordinal signs, each of which grows into two characters.
    r.reserve(texto.size() + 4);
    r.append(texto.constData(), mantidos);
    for (QChar c : QStringView(texto).sliced(mantidos)) {
        QChar m = c;
        if (c == u'%') {
            m = percentualParaEspaco ? u' ' : c;
        } else if (c == u'.') {
            m = pontoParaEspaco ? u' ' : c;
        } else if (c == kOrdinalFeminino) {
            // The point after the letter is written directly and so ignores pontoParaEspaco: "1ª"
            // becomes "1a." even when other points turn into spaces.
            r += u'a';
            m = u'.';
        } else if (c == kOrdinalMasculino) {
            r += u'o';
            m = u'.';
        } else {
            m = SemAcento(c);
        }
        r += CaractereMantido(m) ? m : QChar(u' ');
    }
    return r;
}

QString RemoveZerosEsquerda(const QString &texto)
{
    if (texto.isEmpty())
        return texto;
    qsizetype i = 0;
    while (i < texto.size() && texto.at(i) == u'0')
        ++i;
    // A text of zeros alone keeps one, so "000" gives "0" and not an empty text.
    if (i == texto.size())
        return QStringLiteral("0");
    return texto.mid(i);
}

double ExtraiValor(const QString &texto)
{
    QString t;
    t.reserve(texto.size());
    // Points are dropped as thousands separators, so "R$ 1.234,56" is read from "1234,56".
    for (QChar c : texto)
        if (EhDigito(c) || c == u',' || c == u'-')
            t += c;
    if (t.isEmpty())
        return 0;
    double valor = 0;
    // Leftovers that form no number, such as "1-2" or two commas, give 0, the same result as a
    // real zero.
    if (!TryStrToFloat(t, valor))
        return 0;
    return valor;
}

QString TextoDecimal(double valor)
{
    const QString texto = FloatToStr(valor);
    // The runtime's general format goes to exponent notation below 10^-4; from 10^-5 up the
    // decimal text keeps the plain form.
    if (!texto.endsWith(QLatin1String("E-5")))
        return texto;
    // Traced for 0.000023: "2,3E-5" loses its last three characters, then the comma, and "23"
    // after "0,0000" gives "0,000023". The sign is taken off first so that it ends up before the
    // zeros.
    QString digitos = texto.left(texto.size() - 3);
    const bool negativo = digitos.startsWith(u'-');
    if (negativo)
        digitos.remove(0, 1);
    digitos.remove(u',');
    return (negativo ? QStringLiteral("-0,0000") : QStringLiteral("0,0000")) + digitos;
}

qint64 ParteInteira(double valor)
{
    // Working on the text makes a value that prints as a whole number count as that number, even
    // if its binary form lies slightly below.
    const QString texto = TextoDecimal(valor);
    if (texto.contains(u'E')) {
        // Exponent notation: below 1 there is no integer part; from 10^15 up the value is a
        // whole number already.
        if (std::isfinite(valor) && std::fabs(valor) < 9.2e18)
            return qint64(std::trunc(valor));
        return 0;
    }
    const qsizetype virgula = texto.indexOf(u',');
    const QString inteira = virgula < 0 ? texto : texto.left(virgula);
    bool ok = false;
    const qint64 r = inteira.toLongLong(&ok);
    // A text that does not convert, such as that of a NaN, gives 0.
    return ok ? r : 0;
}

QString ExtraiCodigoTexto(const QString &texto)
{
    const QString t = Trim(texto);
    qsizetype fim = 0;
    // The code ends at the first hyphen or blank, so "123 - Nome" gives "123". A text that begins
    // with a hyphen gives an empty code.
    while (fim < t.size() && t.at(fim) != u'-' && t.at(fim) != u' ')
        ++fim;
    return Trim(t.left(fim));
}
