#pragma once

#include "fiscal/arquivos/ValidadorLarguraFixa.h"

// Our check of "Terceiros.txt" before it is delivered, on the kit's fixed-width reader: lines of
// 613 bytes ending with CR LF, "TRC" at 1-3, blanks where the layout leaves them, the
// personality "0" or "1", the document as digits, the CEP "00000-000", the state two capital
// letters or blank, the birth date digits from the left, "0" at 508, and the municipality's IBGE
// code as digits without leading zeros ("0" when there is none).
class TValidadorTerceiros : public TValidadorLarguraFixa
{
public:
    TValidadorTerceiros();

    // An empty file (a period without invoices) passes.
    QString Valida(const QByteArray &dados) override;

protected:
    QString ConfereRegistro(const QByteArray &tipo, const QStringList &campos) override;
};
