/*
 * Implements the checked arithmetic and text conversion of Currency on its scaled count, raw_.
 * Products and quotients are computed in 128 bits, rounded by DivideArredondando and narrowed by
 * ParaRaw, which throws when the result does not fit in 64 bits. Sums and differences detect
 * overflow directly and throw the same error. Parsing rounds from the digits themselves and never
 * passes through a double.
 */
#include "platform/rtl/Currency.h"

#include <cmath>
#include <limits>

namespace {
using Int128 = __int128;

constexpr qint64 Maximo = std::numeric_limits<qint64>::max();
constexpr qint64 Minimo = std::numeric_limits<qint64>::min();

[[noreturn]] void ErroFaixa()
{
    throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
}

qint64 ParaRaw(Int128 valor)
{
    if (valor > Int128(Maximo) || valor < Int128(Minimo))
        ErroFaixa();
    return qint64(valor);
}

// numerador / divisor rounded to the nearest integer, halves to even (divisor > 0).
Int128 DivideArredondando(Int128 numerador, Int128 divisor)
{
    // Integer division truncates towards zero and the remainder takes the numerator's sign, hence
    // the sign change below before comparing.
    Int128 quociente = numerador / divisor;
    Int128 resto = numerador % divisor;
    if (resto < 0)
        resto = -resto;
    const Int128 dobro = resto * 2;
    // Half is tested by doubling the remainder: 25000/10000 stays 2, while 35000/10000 goes from 3
    // to 4. The direction comes from the numerator because the quotient may be 0, as in
    // -7000/10000, which gives -1.
    if (dobro > divisor || (dobro == divisor && quociente % 2 != 0))
        quociente += numerador < 0 ? -1 : 1;
    return quociente;
}
} // namespace

Currency::Currency(double valor)
{
    // Scaled in extended precision and rounded in the default mode (halves to even), as the
    // runtime stores a floating-point value into a currency.
    const long double escalado = std::nearbyintl(static_cast<long double>(valor) * Escala);
    // The upper limit is excluded because 2^63 is one more than the largest count, while -2^63
    // itself fits. NaN fails every comparison, so it needs the isfinite test.
    if (!std::isfinite(valor) || escalado >= 9223372036854775808.0L ||
        escalado < -9223372036854775808.0L)
        throw EConvertError(QStringLiteral("'%1' is not a valid currency value").arg(valor));
    raw_ = static_cast<qint64>(escalado);
}

double Currency::ToDouble() const
{
    return double(raw_) / Escala; // the nearest double to the four-place value
}

Currency &Currency::operator+=(Currency outro)
{
    if (__builtin_add_overflow(raw_, outro.raw_, &raw_))
        ErroFaixa();
    return *this;
}

Currency &Currency::operator-=(Currency outro)
{
    if (__builtin_sub_overflow(raw_, outro.raw_, &raw_))
        ErroFaixa();
    return *this;
}

Currency &Currency::operator*=(Currency outro)
{
    // The product carries the scale twice and one division removes it: 1.5 * 2.25 is 15000 * 22500
    // / 10000 = 33750, or 3.375.
    raw_ = ParaRaw(DivideArredondando(Int128(raw_) * outro.raw_, Escala));
    return *this;
}

Currency &Currency::operator/=(Currency outro)
{
    if (outro.raw_ == 0)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    // Dividing two counts cancels the scale, so it is put back first: 1 / 3 is 100000000 / 30000 =
    // 3333, or 0.3333.
    Int128 numerador = Int128(raw_) * Escala;
    Int128 divisor = outro.raw_;
    // DivideArredondando needs a positive divisor, so the sign moves to the numerator.
    if (divisor < 0) {
        numerador = -numerador;
        divisor = -divisor;
    }
    raw_ = ParaRaw(DivideArredondando(numerador, divisor));
    return *this;
}

QString Currency::ToString() const
{
    const bool negativo = raw_ < 0;
    // Through the unsigned magnitude, so the minimum value needs no special case.
    const quint64 magnitude = negativo ? quint64(0) - quint64(raw_) : quint64(raw_);
    QString texto = QString::number(magnitude / Escala);
    quint64 fracao = magnitude % Escala;
    if (fracao != 0) {
        int casas = 4;
        // Ends because the fraction is not zero. A fraction of 50 becomes 5 with three places, and
        // the zero padding below writes it as ".005".
        while (fracao % 10 == 0) {
            fracao /= 10;
            --casas;
        }
        texto += QLatin1Char('.') + QStringLiteral("%1").arg(fracao, casas, 10, QLatin1Char('0'));
    }
    return negativo ? QLatin1Char('-') + texto : texto;
}

bool Currency::TryParse(const QString &texto, Currency &valor)
{
    int i = 0;
    const int n = int(texto.size());
    bool negativo = false;
    if (i < n && (texto[i] == u'-' || texto[i] == u'+')) {
        negativo = texto[i] == u'-';
        ++i;
    }
    Int128 inteiro = 0;
    int digitosInteiros = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value; hence the ASCII limit.
    for (; i < n && texto[i].isDigit() && texto[i].unicode() < 128; ++i, ++digitosInteiros) {
        inteiro = inteiro * 10 + (texto[i].unicode() - u'0');
        // Checked at each digit so that a very long number cannot overflow the 128-bit
        // accumulator.
        if (inteiro > Int128(Maximo))
            return false;
    }
    Int128 decimais = 0; // the first four places, then rounding by what follows
    int digitosDecimais = 0;
    bool acimaDaMetade = false, metadeExata = false;
    if (i < n && texto[i] == u'.') {
        ++i;
        bool restoNaoNulo = false;
        // -1 means there was no fifth decimal, which leaves both rounding flags false.
        int quinto = -1;
        for (; i < n && texto[i].isDigit() && texto[i].unicode() < 128; ++i, ++digitosDecimais) {
            const int d = texto[i].unicode() - u'0';
            if (digitosDecimais < 4)
                decimais = decimais * 10 + d;
            else if (digitosDecimais == 4)
                quinto = d;
            else if (d != 0)
                restoNaoNulo = true;
        }
        acimaDaMetade = quinto > 5 || (quinto == 5 && restoNaoNulo);
        metadeExata = quinto == 5 && !restoNaoNulo;
    }
    // Refuses trailing characters and text without digits, such as "-" or "."; ".5" and "5." are
    // accepted.
    if (i != n || digitosInteiros + digitosDecimais == 0)
        return false;
    for (int casas = digitosDecimais; casas < 4; ++casas)
        decimais *= 10;
    Int128 raw = inteiro * Escala + decimais;
    // Rounds the magnitude before the sign is applied, so both signs round alike: "1.00005" stays
    // at 10000, "1.00015" goes to 10002 and "1.000051" to 10001.
    if (acimaDaMetade || (metadeExata && raw % 2 != 0))
        ++raw;
    if (negativo)
        raw = -raw;
    // Tested after the sign, since the negative range reaches one count further. valor is written
    // only on success.
    if (raw > Int128(Maximo) || raw < Int128(Minimo))
        return false;
    valor = FromRaw(qint64(raw));
    return true;
}

Currency Currency::Parse(const QString &texto)
{
    Currency valor;
    if (!TryParse(texto, valor))
        throw EConvertError(QStringLiteral("'%1' is not a valid currency value").arg(texto));
    return valor;
}
