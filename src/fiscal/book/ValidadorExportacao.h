#pragma once

#include "fiscal/arquivos/ArquivoFiscal.h"

// Our check of the financial export before it is delivered, read back from its bytes: every line
// ends with CR LF and holds no other control byte, begins with "|" and has fourteen fields each
// followed by "|"; fields 1 to 3 are empty, 7, 8 and 13 "N"; the history code (6) is digits or
// empty; the entry date (10) is a real date ddmmyy, or empty when the database has none; the
// amount (11) reads "0,00" (a "-" before a negative one); field 14 is the line's sequence
// number, 1 on the first line and one more on each.
class TValidadorExportacao : public TValidadorArquivoFiscal
{
public:
    QString Valida(const QByteArray &dados) override;
};
