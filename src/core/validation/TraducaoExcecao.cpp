/*
 * Turns the text of an exception into the message and flag shown to the user. TraduzExcecao walks
 * a fixed table of known fragments from top to bottom and answers with the first row that matches;
 * a row without a message builds the required-field text from the name quoted in the exception. A
 * text that matches nothing is passed on in upper case and marked as unknown.
 */
#include "core/validation/TraducaoExcecao.h"

#include "platform/rtl/SysUtils.h"

#include <initializer_list>

namespace {

struct TPadraoExcecao
{
    // Alternative fragments; one of them is enough to select the row.
    std::initializer_list<const char *> Textos;
    const char *Mensagem; // nullptr: the required-field message
    int Flag;
};

// The first row whose text occurs in the message decides. Each row lists the original drivers'
// text first, then libpq's text for the same situation.
const TPadraoExcecao Padroes[] = {
    {{"is not a valid date"}, "Data inválida, proceda a correção.", 4},
    {{"must have a value", "deve ser informado"}, nullptr, 4},
    {{"Invalid input value. Use escape key to abandon changes"}, "Preencha corretamente!", 8},
    {{"VALUE OUT OF BOUNDS"}, "Preencha corretamente!", 8},
    {{"Unknown user name or password", "A password is required", "password authentication failed",
      "no password supplied"},
     "Usuário ou Senha inválida.",
     4},
    {{"No response from the backend", "server closed the connection unexpectedly",
      "no connection to the server"},
     "Perda de conexão.",
     4},
    {{"could not connect to the server", "could not connect to server", "connection to server at",
      "connection to server on socket"},
     "Não conseguiu conectar ao servidor.",
     4},
    {{"this connection has been terminated by the administrator",
      "terminating connection due to administrator command"},
     "Conexão terminada pelo administrador.",
     4},
    {{"is not a valid floating point value"}, "Valor inválido para o campo.", 4},
    {{"is not a valid integer value"}, "Valor inválido para o campo.", 4},
    {{"is not a valid value", "Valor inválido para o campo"}, "Valor inválido para o campo.", 4},
};

// The text between the first two apostrophes (the field's name in the data layer's message).
QString NomeEntreApostrofos(const QString &mensagem)
{
    const qsizetype inicio = mensagem.indexOf(QLatin1Char('\''));
    // With fewer than two apostrophes the result is an empty string.
    if (inicio < 0)
        return QString();
    const qsizetype fim = mensagem.indexOf(QLatin1Char('\''), inicio + 1);
    if (fim < 0)
        return QString();
    return mensagem.mid(inicio + 1, fim - inicio - 1);
}

} // namespace

TTraducaoExcecao TraduzExcecao(const QString &mensagem)
{
    const QString maiusculas = AnsiUpperCase(mensagem);
    for (const TPadraoExcecao &padrao : Padroes) {
        for (const char *texto : padrao.Textos) {
            // Both sides go through AnsiUpperCase, so the case of the table's texts is irrelevant.
            if (!maiusculas.contains(AnsiUpperCase(QString::fromUtf8(texto))))
                continue;
            // The name is cut from the message as received: "Field 'nome' must have a value" gives
            // the field "NOME".
            if (!padrao.Mensagem)
                return {QStringLiteral("É obrigatório o preenchimento do campo \"") +
                            AnsiUpperCase(NomeEntreApostrofos(mensagem)) + QStringLiteral("\"."),
                        padrao.Flag};
            return {QString::fromUtf8(padrao.Mensagem), padrao.Flag};
        }
    }
    // Only this return sets Conhecida to false; the others leave it at its default of true.
    return {QStringLiteral("Ocorreu o seguinte erro:") + maiusculas, 4, false};
}
