#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class TCustomEdit;
class TField;

// Checks of typed values that show their own message and answer true or false.

// The party document typed in an edit: kind 'F' CPF, 'J' CNPJ, 'A' by length (fewer than 12
// letters and digits is a CPF). A valid CPF or numeric CNPJ is written back punctuated
// (999.999.999-99, 99.999.999/9999-99); an alphanumeric CNPJ of 14 characters is left as
// typed. An invalid one shows "Informe CPF válido." or "Informe CNPJ válido." as a warning,
// and the edit is emptied and focused.
bool ValidaCPFCNPJEdit(TCustomEdit *edit, QChar tipo);

// The document field's edit mask by its value: a NULL field is left alone, "*" clears the
// mask, otherwise CPF, numeric CNPJ or alphanumeric CNPJ.
void AplicaMascaraCPFCNPJ(TField &campo);

// A formula of numbers and ranges ("1;3-7;?-9;20-?"): true with its items in `itens`; an empty
// one shows "Informe a fórmula corretamente." and a malformed one "Sintaxe da fórmula
// incorreta." (warnings), false.
bool ValidaFormula(const QString &formula, QStringList &itens);

// A typed date (dd/mm/yyyy, parts completed): empty text and blank masks are accepted; a date
// that does not exist shows "A data está incorreta." (warning), false.
bool ValidaData(const QString &texto);

// A return code of the fiscal printer's library: true when it is not a failure code; otherwise
// its text, with its caption and icon, in the standard message box, and false.
bool TrataRetornoBematech(int codigo);
