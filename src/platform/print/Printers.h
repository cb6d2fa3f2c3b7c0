#pragma once

#include <QList>
#include <QPrinterInfo>
#include <QString>

// The printers of the system (CUPS queues, through Qt). The queue name is what raw text
// output and graphic printing address a printer by; the description is the name people gave
// the printer.
struct TSystemPrinter
{
    QString Name;        // queue name
    QString Description; // e.g. "Laser do faturamento"; may be empty
    QString Location;
    QString MakeAndModel;
    bool IsDefault = false;
};

// Every installed printer, in the order the system lists them.
QList<TSystemPrinter> SystemPrinters();
// The default printer's queue name; empty when there is none.
QString DefaultPrinterName();
// True when a printer of that queue name exists (case-insensitive).
bool SystemPrinterExists(const QString &name);
// The printer of that queue name (case-insensitive); an empty name gives the default printer.
// Raises Exception when it does not exist ("Impressora "X" não encontrada.") or when no printer
// is installed.
QPrinterInfo FindSystemPrinter(const QString &name);
