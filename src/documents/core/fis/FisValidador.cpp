/*
 * Checks CPF, CNPJ and GTIN texts by length, character set and check digits, answering with an
 * error text or an empty string. The text is taken as given: dots, dashes and spaces are not
 * stripped, so a formatted document is refused.
 */
#include "documents/core/fis/FisValidador.h"

#include "core/validation/Documentos.h"

namespace {

// An empty text gives false. ASCII 0 to 9 alone count, unlike QChar::isDigit, which accepts digits
// of other scripts.
bool SomenteDigitos(const QString &s)
{
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !s.isEmpty();
}

// Check digit of the alphanumeric CNPJ over the first n characters.
int DigitoAlfanumerico(const QString &t, int n)
{
    int soma = 0;
    int peso = 2;
    for (int i = n - 1; i >= 0; --i) {
        soma += (t.at(i).unicode() - 48) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0.
    return resto < 2 ? 0 : 11 - resto;
}

// Lower-case letters are refused, and so are letters in the two check positions. The second digit
// is computed over 13 characters, the first check digit included.
bool CNPJAlfanumericoValido(const QString &t)
{
    if (t.size() != 14 || !SomenteDigitos(t.right(2)))
        return false;
    for (int i = 0; i < 12; ++i) {
        const QChar c = t.at(i);
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return DigitoAlfanumerico(t, 12) == t.at(12).digitValue() &&
           DigitoAlfanumerico(t, 13) == t.at(13).digitValue();
}

} // namespace

QString ValidarCPF(const QString &documento)
{
    if (documento.size() != 11 || !SomenteDigitos(documento))
        return QStringLiteral("CPF deve ter 11 dígitos.");
    return VerificaTextoCPF(documento) ? QString() : QStringLiteral("CPF inválido.");
}

QString ValidarCNPJ(const QString &documento)
{
    if (documento.size() != 14)
        return QStringLiteral("CNPJ deve ter 14 caracteres.");
    const bool valido = SomenteDigitos(documento) ? VerificaTextoCNPJ(documento)
                                                  : CNPJAlfanumericoValido(documento);
    return valido ? QString() : QStringLiteral("CNPJ inválido.");
}

QString ValidarGTIN(const QString &codigo)
{
    const qsizetype n = codigo.size();
    if (!SomenteDigitos(codigo) || (n != 8 && n != 12 && n != 13 && n != 14))
        return QStringLiteral("GTIN deve ter 8, 12, 13 ou 14 dígitos.");
    int soma = 0;
    // peso alternates 3, 1, 3 through 4 - peso. "12345670" sums to 60, and the outer modulo turns
    // 10 - 0 into 0.
    for (qsizetype i = n - 2, peso = 3; i >= 0; --i, peso = 4 - peso)
        soma += codigo.at(i).digitValue() * int(peso);
    const int digito = (10 - soma % 10) % 10;
    return digito == codigo.at(n - 1).digitValue()
               ? QString()
               : QStringLiteral("GTIN com dígito verificador inválido.");
}
