#pragma once

#include <QDate>
#include <QString>

class TPlanilha;

// What an import of freight bills from a workbook takes besides the sheet.
struct TParametrosImportacaoCFrete
{
    int Fornecedor = 0; // the carrier (a supplier of kind "SE")
    QString Serie = QStringLiteral("U");
    QString SubSerie;
    QString Modelo = QStringLiteral("08");
    QDate Lancamento; // the month the bills are used in
};

// The import of a carrier's freight bills from the first sheet of a workbook, GUI-free: from row
// 2 while column 1 holds something, one cfrete row each (number 4, emission 5, recipient's
// CNPJ/CPF 9, "CIF"/"FOB" 15, total 20, ICMS base or exempt amount 22, rate 23, ICMS value 24),
// of the session's company and kind "E", situation "N", CFOP 1352 (carrier in the company's
// state) or 2352, freight '0' CIF, '1' FOB, '2' other, every value bound. The date of use is the
// emission, or the first working day of the launch month when the emission is earlier. One
// transaction (joining the caller's): every row or none; a row that cannot be read raises
// "Linha " + n + ": " + the cause (also a number repeated in the sheet or already stored for
// the carrier and series). The number of bills written.
class TImportacaoCFrete
{
public:
    static int Importar(const TPlanilha &planilha, const TParametrosImportacaoCFrete &parametros);

    // The earliest date of use of a launch month: its first working day (holidays counted).
    static QDate PrimeiroDiaUtil(const QDate &lancamento);
};
