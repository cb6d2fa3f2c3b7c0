#pragma once

#include <QByteArray>

// Reversible scrambling of bytes with a key: the same routine scrambles and unscrambles. It only
// keeps a secret from casual view (anyone holding the key, or the program, can reverse it).
QByteArray EmbaralharBytes(const QByteArray &dados, const QByteArray &chave);
