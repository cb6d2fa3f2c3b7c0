#pragma once

#include "platform/rtl/Variant.h"

#include <QString>
#include <QStringList>
#include <optional>

// Check digits and layouts of Brazilian documents and codes: CPF, CNPJ (digits or the
// alphanumeric form), the NF-e access key, party codes with check digits, the CMC7 line of
// cheques and the number-selection formulas of report filters. Documents are stored without
// punctuation; "*" means "no document".

// Edit masks of the document field (";0;" keeps the punctuation out of the stored value).
inline const QString MascaraCPF = QStringLiteral("000.000.000-00;0;_");
inline const QString MascaraCNPJ = QStringLiteral("00.000.000/0000-00;0;_");
inline const QString MascaraCNPJAlfanumerico = QStringLiteral("AA.AAA.AAA/AAAA-00;0;_");

// Modulo-11 digit with weights 2..9 from the right; remainder 0 or 1 gives "0".
// Raises EConvertError on a character that is not a digit.
QString CalculaDigitoModulo11(const QString &digitos);

// True when the key has 44 characters and the last one is the modulo-11 digit of the others.
bool ValidaChaveAcesso(const QString &chave);

// The code with two check digits appended (weights 2..8 from the right, twice): 123 -> 12360.
// 64-bit, so codes above 21.474.836 keep their digits.
qint64 AcrescentaDigitosVerificadores(qint64 codigo);

// Kind 'F' CPF, 'J' CNPJ, 'A' by length (fewer than 12 characters is a CPF). Punctuation is
// ignored; an alphanumeric CNPJ is accepted when it has 14 letters and digits.
bool ValidaCPFCNPJ(const QString &documento, QChar tipo);

// 11 characters: 999.999.999-99; anything else gets the CNPJ punctuation as far as it reaches.
QString FormataCPFCNPJ(const QString &documento);

// Edit mask for a stored document value: "" (no mask) for "*", otherwise CPF, numeric CNPJ or
// alphanumeric CNPJ by length and letters; nothing for Null (the mask is left as it is).
std::optional<QString> MascaraCPFCNPJ(const Variant &documento);

// Strict checks of a typed party document (punctuated or bare). The CPF check refuses one
// digit repeated eleven times, the CNPJ check refuses fourteen zeros.
bool VerificaTextoCPF(const QString &texto);
bool VerificaTextoCNPJ(const QString &texto);

// [bank, branch, account with "-" before its last digit, cheque number] of a 34-character CMC7
// line; an empty text when the line is not valid: its separators, or its three check digits
// (modulo 10 of bank and branch, of the cheque field and of the account field). Raises
// EConvertError when the account characters are not digits.
Variant DecodificaCMC7(const QString &cmc7);

// Formula of numbers and ranges ("1;3-7;?-9;20-?"): spaces removed, runs of "?", "-", ";"
// collapsed.
QString NormalizaFormula(const QString &formula);

// Outcome of reading a formula: its items are put in `itens` whatever the outcome.
enum class SituacaoFormula { Correta, Vazia, SintaxeIncorreta };
SituacaoFormula AnalisaFormula(const QString &formula, QStringList &itens);

// Messages of the formula check.
inline const QString MensagemFormulaVazia = QStringLiteral("Informe a fórmula corretamente.");
inline const QString MensagemFormulaIncorreta = QStringLiteral("Sintaxe da fórmula incorreta.");
