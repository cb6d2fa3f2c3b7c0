#pragma once

#include <QByteArray>
#include <QString>

// What the goods-receipt text prints share (the receipt authorisation and the price suggestion).

// The printer set-up sent to a real port before the text: draft quality, 10 characters per inch,
// condensed, 1/6" spacing, no skip over perforation, then 66/360" spacing. Never into a file.
QByteArray ConfiguracaoImpressoraTexto();

// The user's login in capitals, as the page headers print it.
QString LoginImpressaoTexto();
