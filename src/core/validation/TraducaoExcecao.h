#pragma once

#include <QString>

// What the application's exception handler shows for an exception: the text and the
// MostraMensagem flag (4 warning, 8 information).
struct TTraducaoExcecao
{
    QString Mensagem;
    int Flag = 4;
    bool Conhecida = true; // false: no known text matched ("Ocorreu o seguinte erro:" …)
};

// The translation of an exception's message into the user's text. The message and the known
// texts are compared in upper case, a text matching anywhere in the message; the first match
// decides (invalid date, required field, invalid input, bad login, lost connection, server not
// reached, connection ended by the administrator, invalid number or value); anything else is
// shown as "Ocorreu o seguinte erro:" + the message in upper case. Besides the texts of the
// original data-access drivers it knows those of libpq for the same situations.
TTraducaoExcecao TraduzExcecao(const QString &mensagem);
