#pragma once

// The first sheet of a workbook read cell by cell, for imports that take rows from a
// spreadsheet: .xlsx (the zip read part by part, each part inflated under a cap, the sheet and
// its shared strings parsed by ParseXml, date serials turned into dates by the cells' number
// formats) and .xls (through libfreexl). A damaged, unreadable or oversized workbook raises
// EPlanilhaError with a Portuguese text; nothing is ever read in part.

#include "platform/rtl/Exceptions.h"

#include <QDateTime>
#include <QHash>
#include <QString>

ORV_DECLARE_EXCEPTION(EPlanilhaError, Exception)

// Far above any sheet an import takes, far below what would hurt the workstation: the cap of
// each inflated part of an .xlsx and of a whole .xls file.
inline constexpr qsizetype LimitePlanilhaPadrao = 64 * 1024 * 1024;

struct TCelulaPlanilha
{
    enum TTipo { tcVazia, tcTexto, tcNumero, tcData };
    TTipo Tipo = tcVazia;
    QString Valor; // a text cell's text; a number as the workbook holds it ("12.5")
    double Numero = 0;
    QDateTime DataHora; // a date cell's date and time

    bool IsEmpty() const
    {
        return Tipo == tcVazia || (Tipo == tcTexto && Valor.trimmed().isEmpty());
    }
    // The cell as text: a text as it is, a number without a needless ".0", a date as
    // "dd/MM/yyyy" (with " hh:mm:ss" when it has a time).
    QString AsString() const;
};

class TPlanilha
{
public:
    // Reads the first sheet of the workbook; the kind by the file's first bytes (a zip is an
    // .xlsx, an OLE2 file an .xls). Raises EPlanilhaError.
    static TPlanilha Abre(const QString &arquivo, qsizetype limite = LimitePlanilhaPadrao);

    // Cells by row and column from 1; outside the sheet, an empty cell.
    TCelulaPlanilha Celula(int linha, int coluna) const;
    int Linhas() const { return linhas_; }

private:
    void Define(int linha, int coluna, const TCelulaPlanilha &celula);
    static TPlanilha LeXlsx(const QString &arquivo, qsizetype limite);
    static TPlanilha LeXls(const QString &arquivo, qsizetype limite);

    QHash<quint64, TCelulaPlanilha> celulas_;
    int linhas_ = 0;
};
