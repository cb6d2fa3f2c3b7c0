/*
 * Writes numbers, amounts and dates in Portuguese words. InteiroPorExtenso splits a number into
 * groups of three digits, has CentenaPorExtenso word each one and adds the scale word for its
 * position. ValorPorExtenso splits an amount into units and cents and words both through it, and
 * DataPorExtenso uses the amount without currency for day and year. Zero comes back as an empty
 * text from the lower functions, and the upper ones rely on this to drop absent parts.
 */
#include "core/text/Extenso.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace {

// Indexed by the number itself from 0 to 19, because the teens have words of their own.
const char *const kUnidades[] = {"",       "um",        "dois",      "três",    "quatro",
                                 "cinco",  "seis",      "sete",      "oito",    "nove",
                                 "dez",    "onze",      "doze",      "treze",   "quatorze",
                                 "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
// Indexed by the tens digit; 0 and 1 stay empty since numbers below 20 come from kUnidades.
const char *const kDezenas[] = {"",          "",         "vinte",   "trinta",  "quarenta",
                                "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
const char *const kCentenas[] = {
    "",           "cem",        "duzentos",   "trezentos",  "quatrocentos",
    "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

// Scale word by group position counted from the right (index 0 is the units group):
// plural and singular, with the spacing the printed documents show.
const char *const kEscalaPlural[] = {"",          " mil",        " milhões",      " bilhões",
                                     " trilhões", "quadrilhões", " quinqualhões", " sextalhões"};
// The blank at the end of most entries adds to the blank that joins the groups, so 1000001 reads
// "um milhão  um" with two blanks.
const char *const kEscalaSingular[] = {"",          " mil",         " milhão ",      " bilhão ",
                                       " trilhão ", " quadrilhão ", " quinqualhão ", " sextalhão"};

const char *const kMeses[] = {"janeiro",  "fevereiro", "março",    "abril",
                              "maio",     "junho",     "julho",    "agosto",
                              "setembro", "outubro",   "novembro", "dezembro"};

QString U(const char *texto)
{
    return QString::fromUtf8(texto);
}

} // namespace

QString CentenaPorExtenso(const QString &centena)
{
    // Padding lets "5" be read as "005"; without it the digit would be taken for hundreds.
    const QString t = centena.rightJustified(3, u'0');
    const int h = StrToInt(t.mid(0, 1));
    const int d = StrToInt(t.mid(1, 1));
    const int u = StrToInt(t.mid(2, 1));
    const int du = d * 10 + u;

    QString centenas;
    // "cem" is the word for exactly 100; from 101 to 199 it becomes "cento".
    if (h == 1 && du > 0)
        centenas = QStringLiteral("cento");
    else
        centenas = U(kCentenas[h]);

    QString dezenas;
    QString unidades;
    if (d < 2) {
        if (du > 0)
            unidades = U(kUnidades[du]);
    } else {
        dezenas = U(kDezenas[d]);
        if (u > 0)
            unidades = U(kUnidades[u]);
    }

    QString r = centenas;
    // The "e" needs something on both sides: 200 stays "duzentos", while 121 becomes "cento e
    // vinte e um".
    if (h > 0 && du > 0)
        r += QStringLiteral(" e ");
    r += dezenas;
    if (!dezenas.isEmpty() && !unidades.isEmpty())
        r += QStringLiteral(" e ");
    return r + unidades;
}

QString InteiroPorExtenso(qint64 numero)
{
    // A minus sign would end up inside a digit group, so negatives are refused before the split.
    if (numero < 0)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(numero));
    QString texto = QString::number(numero);
    // Rounds up to whole groups: 1234567 has 7 digits, (7 + 2) / 3 gives 3 groups, and the padding
    // below makes it "001234567".
    const qsizetype grupos = (texto.size() + 2) / 3;
    if (grupos > qsizetype(std::size(kEscalaPlural)))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(numero));
    texto = texto.rightJustified(grupos * 3, u'0');

    QString r;
    for (qsizetype g = 0; g < grupos; ++g) {
        const QString grupo = texto.mid(g * 3, 3);
        const QString palavras = CentenaPorExtenso(grupo);
        // A group of zeros adds neither words nor scale, so 1000000 does not mention thousands.
        if (palavras.isEmpty())
            continue;
        const qsizetype posicao = grupos - 1 - g;
        // The singular depends on this group alone: 1000000 takes the singular form and 2000000
        // the plural.
        const QString escala =
            U(grupo == u"001" ? kEscalaSingular[posicao] : kEscalaPlural[posicao]);
        if (!r.isEmpty())
            r += u' ';
        r += palavras + escala;
    }
    return r;
}

QString ValorPorExtenso(bool moeda, double valor)
{
    // Checked before Trunc, since infinities, NaN and huge values have no usable integer part.
    if (!std::isfinite(valor) || valor < 0 || valor >= 1e15)
        throw EConvertError(
            QStringLiteral("'%1' is not a valid integer value").arg(FloatToStr(valor)));
    // The cents come from the fraction left after the cut: 12.34 leaves about 0.34, which rounds
    // to 34 and absorbs the binary error.
    qint64 inteiro = Trunc(valor);
    qint64 centavos = Round((valor - double(inteiro)) * 100);
    if (centavos >= 100) { // 0.995 and above is one more unit, never "cem centavos"
        ++inteiro;
        centavos -= 100;
    }

    QString textoInteiro = InteiroPorExtenso(inteiro);
    QString textoCentavos = InteiroPorExtenso(centavos);
    // Both parts are empty only for an amount that rounds to zero; with currency it then reads
    // "zero reais".
    if (textoInteiro.isEmpty() && textoCentavos.isEmpty())
        textoInteiro = QStringLiteral("zero");

    if (moeda) {
        // Each part chooses its own singular, so 1.01 gives "um real e um centavo". An empty part
        // gets no currency word, and 0.50 is just "cinquenta centavos".
        if (textoInteiro == u"um")
            textoInteiro += QStringLiteral(" real");
        else if (!textoInteiro.isEmpty())
            textoInteiro += QStringLiteral(" reais");
        if (textoCentavos == u"um")
            textoCentavos += QStringLiteral(" centavo");
        else if (!textoCentavos.isEmpty())
            textoCentavos += QStringLiteral(" centavos");
    }

    if (!textoInteiro.isEmpty() && !textoCentavos.isEmpty())
        return textoInteiro + QStringLiteral(" e ") + textoCentavos;
    return textoInteiro + textoCentavos;
}

QString DataPorExtenso(const QDate &data)
{
    if (!data.isValid())
        return QString();
    // The first of the month is written "um". A year before the common era is negative and raises
    // EConvertError in ValorPorExtenso.
    return ValorPorExtenso(false, data.day()) + QStringLiteral(" de ") +
           U(kMeses[data.month() - 1]) + QStringLiteral(" de ") +
           ValorPorExtenso(false, data.year());
}
