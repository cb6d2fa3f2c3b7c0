/*
 * Cuts the piece between two markers out of a working text that each successful call shortens from
 * the left, so calls must follow the order in which the markers occur.
 */
#include "core/text/TextoExtracao.h"

#include "core/text/Texto.h"

namespace {

// Only A-Z change: the positions found in the copy are the positions in the text.
QString MinusculasAZ(const QString &texto)
{
    QString r = texto;
    for (QChar &c : r)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return r;
}

} // namespace

QString ExtraiEntre(QString &texto, const QString &inicio, const QString &fim, bool *encontrado)
{
    if (encontrado)
        *encontrado = false;
    const qsizetype posInicio = MinusculasAZ(texto).indexOf(MinusculasAZ(inicio));
    if (posInicio < 0)
        return {};
    texto = texto.mid(posInicio);
    // The search starts past the start marker, so equal markers do not match the same place:
    // "*12*" with "*" for both gives "12" and leaves "*".
    const qsizetype posFim = MinusculasAZ(texto).indexOf(MinusculasAZ(fim), inicio.size());
    if (posFim < 0)
        return {};
    const QString trecho = texto.mid(inicio.size(), posFim - inicio.size());
    texto = texto.mid(posFim);
    if (encontrado)
        *encontrado = true;
    return trecho;
}

double ExtraiValorEntre(QString &texto, const QString &inicio, const QString &fim, bool *encontrado)
{
    return ExtraiValor(ExtraiEntre(texto, inicio, fim, encontrado));
}
