/*
 * Checks an exported file of 14 pipe-separated fields a line and returns the first problem found,
 * or an empty text when there is none. Valida works on the raw bytes, going from line endings and
 * control characters to the outer bars, the count of fields and then each field through
 * ConfereCampo. The order matters: the count, for one, must be right before the fields are
 * indexed.
 */
#include "fiscal/book/ValidadorExportacao.h"

#include <QDate>
#include <QList>

namespace {

constexpr int CamposExportacao = 14;

// An empty text passes, so a caller that needs at least one digit must check the size itself.
bool SoDigitos(const QByteArray &texto)
{
    for (char c : texto)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// "0,00": digits, a comma and two digits, a "-" allowed before.
bool ValorExportacao(QByteArray texto)
{
    if (texto.startsWith('-'))
        texto.remove(0, 1);
    // In "-12,50" the sign is already gone, the comma is at 2, and 5 - 2 = 3 covers the comma and
    // two digits. A comma at 0, as in ",50", is refused.
    const qsizetype virgula = texto.indexOf(',');
    return virgula > 0 && texto.size() - virgula == 3 && SoDigitos(texto.left(virgula)) &&
           SoDigitos(texto.mid(virgula + 1));
}

// What is wrong with field `numero` (1-based) of line `linha`; empty when it passes.
QString ConfereCampo(int numero, const QByteArray &campo, int linha)
{
    switch (numero) {
    case 1:
    case 2:
    case 3:
        return campo.isEmpty() ? QString() : QStringLiteral("deve ser vazio");
    case 7:
    case 8:
    case 13:
        return campo == "N" ? QString() : QStringLiteral("deve ser \"N\"");
    case 6:
        return SoDigitos(campo) ? QString() : QStringLiteral("deve ter só dígitos");
    case 10:
        // The calendar is checked too: "310424" has six digits but is refused, as April has 30
        // days.
        return campo.isEmpty() ||
                       (campo.size() == 6 && SoDigitos(campo) &&
                        QDate::fromString(QString::fromLatin1(campo), QStringLiteral("ddMMyy"))
                            .isValid())
                   ? QString()
                   : QStringLiteral("não é uma data ddmmaa");
    case 11:
        return ValorExportacao(campo) ? QString() : QStringLiteral("não é um valor \"0,00\"");
    case 14:
        return campo == QByteArray::number(linha)
                   ? QString()
                   : QStringLiteral("a sequência deveria ser %1").arg(linha);
    default:
        return QString();
    }
}

} // namespace

QString TValidadorExportacao::Valida(const QByteArray &dados)
{
    if (!dados.isEmpty() && !dados.endsWith("\r\n"))
        return QStringLiteral("a última linha não termina com CR LF.");
    QList<QByteArray> linhas = dados.split('\n');
    // After the final LF the split leaves an empty piece that is no line. Empty data gives only
    // that piece, so it passes with no lines.
    linhas.removeLast();
    int numero = 0;
    for (QByteArray linha : linhas) {
        ++numero;
        const QString onde = QStringLiteral("linha %1").arg(numero);
        if (!linha.endsWith('\r'))
            return onde + QStringLiteral(": a linha não termina com CR LF.");
        linha.chop(1);
        // The unsigned cast keeps accented bytes, 0x80 and up, from turning negative where char is
        // signed and being refused.
        for (char c : linha)
            if (static_cast<unsigned char>(c) < 0x20)
                return onde + QStringLiteral(": caractere de controle dentro da linha.");
        if (!linha.startsWith('|') || !linha.endsWith('|'))
            return onde + QStringLiteral(": a linha deve começar e terminar com \"|\".");
        // The outer bars are cut off first; otherwise "|a|b|" would split into four pieces instead
        // of two.
        const QList<QByteArray> campos = linha.mid(1, linha.size() - 2).split('|');
        if (campos.size() != CamposExportacao)
            return onde + QStringLiteral(": %1 campos onde o leiaute pede %2.")
                              .arg(campos.size())
                              .arg(CamposExportacao);
        for (int i = 0; i < CamposExportacao; ++i) {
            const QString problema = ConfereCampo(i + 1, campos[i], numero);
            if (!problema.isEmpty())
                return onde + QStringLiteral(", campo %1 (\"%2\"): %3.")
                                  .arg(i + 1)
                                  .arg(QString::fromLatin1(campos[i]), problema);
        }
    }
    return QString();
}
