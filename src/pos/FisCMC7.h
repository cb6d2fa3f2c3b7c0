#pragma once

#include <QString>

// The CMC7 band of a Brazilian cheque read into its four values: bank, agency, account and
// cheque number. The band's fields and check digits are core's DecodificaCMC7: this class only
// adds the refusals the cheque details dialog shows. Setting an empty band gives empty values;
// a band that is not 34 characters long is refused with TextoTamanho, one that does not decode
// (separators, check digits, an account that is not all digits) with TextoInvalido; a refused
// band leaves the values as they were.
class TFisCMC7
{
public:
    static inline const QString TextoTamanho = QStringLiteral("Banda CMC7 deve ter 34 caracteres");
    static inline const QString TextoInvalido = QStringLiteral("CMC7 Inválido");

    void SetCMC7(const QString &banda);
    QString CMC7() const { return banda_; }

    QString Banco() const { return banco_; }
    QString Agencia() const { return agencia_; }
    QString Conta() const { return conta_; }
    QString Numero() const { return numero_; }

private:
    QString banda_, banco_, agencia_, conta_, numero_;
};
