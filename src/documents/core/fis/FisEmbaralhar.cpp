/*
 * XORs each byte with the repeating key and a position-based mask; a second pass undoes it.
 */
#include "documents/core/fis/FisEmbaralhar.h"

QByteArray EmbaralharBytes(const QByteArray &dados, const QByteArray &chave)
{
    if (chave.isEmpty())
        return dados;
    QByteArray r = dados;
    for (qsizetype i = 0; i < r.size(); ++i)
        r[i] = char(r[i] ^ chave[i % chave.size()] ^ char(0x5A + (i % 7)));
    return r;
}
