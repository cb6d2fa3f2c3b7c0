/*
 * Builds one fixed-width record as bytes. Each field method appends to a single buffer and returns
 * the object, so the order of the chained calls is the order of the fields in the line. Numeric
 * fields end in Digitos, which pads and refuses overflow; amounts, quantities and rates reach it
 * through Escalado, which first turns the double into a scaled integer. Bytes closes the chain by
 * comparing the buffer with the declared width.
 */
#include "fiscal/arquivos/LinhaFiscal.h"

#include "platform/print/TRawPrinter.h"

#include <algorithm>
#include <cmath>

namespace {

// The value as the user typed or stored it (no rounding of its own), decimal comma.
QString TextoDecimal(double valor)
{
    // Fifteen significant digits hide the binary tail of a double: 0.1 + 0.2 prints as 0,3. The
    // text is used in error messages, not in the line itself.
    return QString::number(valor, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

qint64 EscalaArredondada(double valor, int casas)
{
    static constexpr double Potencias[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    // Up to six places the power comes from the table; any other count falls back to std::pow.
    const double escalado =
        valor * (casas >= 0 && casas < 7 ? Potencias[casas] : std::pow(10.0, casas));
    const double inteiro = std::trunc(escalado);
    const double resto = std::fabs(escalado - inteiro);
    // A sum of binary values lands a hair from the decimal half it stands for.
    const double folga = 1e-7 + std::fabs(escalado) * 1e-15;
    // For 1.005 and two places, the scaled value is about 100.49999999999999: the integer part is
    // 100, and the remainder plus the slack reaches 0.5, giving 101. The step follows the sign, so
    // -1.005 gives -101.
    if (resto + folga >= 0.5)
        return qint64(inteiro) + (escalado < 0 ? -1 : 1);
    return qint64(inteiro);
}

TLinhaFiscal::TLinhaFiscal(const QString &registro, int largura)
    : registro_(registro), largura_(largura)
{
    linha_.reserve(largura > 0 ? largura : 128);
}

void TLinhaFiscal::Falha(const char *campo, const QString &problema) const
{
    throw EArquivoFiscal(QStringLiteral("Registro %1, campo \"%2\": %3")
                             .arg(registro_, QString::fromUtf8(campo), problema));
}

TLinhaFiscal &TLinhaFiscal::Digitos(const char *campo, int largura, const QByteArray &digitos,
                                    const QString &mostrado)
{
    // The check comes before the first append, so the padding count below cannot be negative. With
    // width 5, "123" becomes "00123".
    if (digitos.size() > largura)
        Falha(campo,
              QStringLiteral("o valor %1 não cabe em %2 posições.").arg(mostrado).arg(largura));
    linha_.append(largura - digitos.size(), '0');
    linha_.append(digitos);
    return *this;
}

TLinhaFiscal &TLinhaFiscal::N(const char *campo, int largura, qint64 valor)
{
    // A minus sign would otherwise land between the padding zeros and the digits.
    if (valor < 0)
        Falha(campo,
              QStringLiteral("valor negativo (%1) em campo numérico.").arg(QString::number(valor)));
    return Digitos(campo, largura, QByteArray::number(valor), QString::number(valor));
}

TLinhaFiscal &TLinhaFiscal::NDigitos(const char *campo, int largura, const QString &texto)
{
    QByteArray digitos;
    digitos.reserve(texto.size());
    for (const QChar c : texto) {
        // A zero is kept only after another digit, so leading zeros cannot overflow the field:
        // "00.120-3" gives "1203".
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9') &&
            (!digitos.isEmpty() || c != QLatin1Char('0')))
            digitos.append(char(c.unicode()));
    }
    return Digitos(campo, largura, digitos, QString::fromLatin1(digitos.isEmpty() ? "0" : digitos));
}

TLinhaFiscal &TLinhaFiscal::X(const char *campo, int largura, const QString &texto)
{
    Q_UNUSED(campo);
    // Plain ASCII, nearly every field, goes straight into the line: the same bytes Encode gives.
    const qsizetype tamanho = std::min<qsizetype>(texto.size(), largura);
    const QChar *c = texto.constData();
    if (std::all_of(c, c + texto.size(), [](QChar q) { return q.unicode() < 0x80; })) {
        for (qsizetype i = 0; i < tamanho; ++i) {
            const auto u = static_cast<unsigned char>(c[i].unicode());
            linha_.append(u < 0x20 || u == 0x7F ? ' ' : char(u));
        }
        linha_.append(largura - tamanho, ' ');
        return *this;
    }
    QByteArray bytes = TRawPrinter::Encode(texto);
    // The cut is made after encoding because the width counts bytes of the file, not characters of
    // the text.
    if (bytes.size() > largura)
        bytes.truncate(largura);
    for (char &b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u < 0x20 || u == 0x7F)
            b = ' '; // a line break inside a text would split the record
    }
    linha_.append(bytes);
    linha_.append(largura - bytes.size(), ' ');
    return *this;
}

TLinhaFiscal &TLinhaFiscal::Escalado(const char *campo, int largura, double valor, int casas)
{
    const qint64 inteiro = EscalaArredondada(valor, casas);
    // The sign is tested after rounding: -0.001 with two places becomes 0 and passes, while -0.01
    // raises.
    if (inteiro < 0)
        Falha(campo,
              QStringLiteral("valor negativo (%1) em campo numérico.").arg(TextoDecimal(valor)));
    return Digitos(campo, largura, QByteArray::number(inteiro), TextoDecimal(valor));
}

TLinhaFiscal &TLinhaFiscal::Valor(const char *campo, int largura, double valor)
{
    return Escalado(campo, largura, valor, 2);
}

TLinhaFiscal &TLinhaFiscal::Quantidade(const char *campo, int largura, double valor)
{
    return Escalado(campo, largura, valor, 3);
}

TLinhaFiscal &TLinhaFiscal::Percentual(const char *campo, int largura, double valor)
{
    return Escalado(campo, largura, valor, 2);
}

TLinhaFiscal &TLinhaFiscal::Data(const char *campo, const QDate &data)
{
    // The year must fit four digits, since each one is computed as a single character below.
    if (!data.isValid() || data.year() < 1 || data.year() > 9999)
        Falha(campo, QStringLiteral("data inválida."));
    char texto[9];
    const int a = data.year(), m = data.month(), d = data.day();
    texto[0] = char('0' + a / 1000);
    texto[1] = char('0' + a / 100 % 10);
    texto[2] = char('0' + a / 10 % 10);
    texto[3] = char('0' + a % 10);
    texto[4] = char('0' + m / 10);
    texto[5] = char('0' + m % 10);
    texto[6] = char('0' + d / 10);
    texto[7] = char('0' + d % 10);
    linha_.append(texto, 8);
    return *this;
}

TLinhaFiscal &TLinhaFiscal::Literal(const char *campo, const QByteArray &bytes)
{
    Q_UNUSED(campo);
    linha_.append(bytes);
    return *this;
}

TLinhaFiscal &TLinhaFiscal::Brancos(const char *campo, int largura)
{
    Q_UNUSED(campo);
    linha_.append(largura, ' ');
    return *this;
}

const QByteArray &TLinhaFiscal::Bytes() const
{
    // A declared width of 0 turns this check off. The returned reference lives only as long as
    // this object.
    if (largura_ > 0 && linha_.size() != largura_)
        throw EArquivoFiscal(QStringLiteral("Registro %1 com %2 posições em vez de %3.")
                                 .arg(registro_)
                                 .arg(linha_.size())
                                 .arg(largura_));
    return linha_;
}
