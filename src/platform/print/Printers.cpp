/*
 * Lists and looks up printers through QPrinterInfo, asking Qt again on each call, so nothing is
 * cached here. Both lookups trim the name they are given and ignore case.
 */
#include "platform/print/Printers.h"

#include "platform/rtl/Exceptions.h"

QList<TSystemPrinter> SystemPrinters()
{
    QList<TSystemPrinter> list;
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters()) {
        TSystemPrinter p;
        p.Name = info.printerName();
        p.Description = info.description();
        p.Location = info.location();
        p.MakeAndModel = info.makeAndModel();
        // Either sign is enough: Qt's own flag, or a name equal to the default one read before the
        // loop.
        p.IsDefault = info.isDefault() || p.Name == defaultName;
        list.append(p);
    }
    return list;
}

QString DefaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

bool SystemPrinterExists(const QString &name)
{
    // A blank name is no printer here, while FindSystemPrinter takes it as the default one;
    // checking here first would turn away a blank name that works there.
    if (name.trimmed().isEmpty())
        return false;
    for (const QString &queue : QPrinterInfo::availablePrinterNames())
        if (queue.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QPrinterInfo FindSystemPrinter(const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw Exception(QStringLiteral("Nenhuma impressora padrão está instalada."));
        return info;
    }
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters())
        if (info.printerName().compare(wanted, Qt::CaseInsensitive) == 0)
            return info;
    throw Exception(QStringLiteral("Impressora \"%1\" não encontrada.").arg(wanted));
}
