#pragma once

#include "platform/devices/FiscalPrinter.h"

#include <QStringList>
#include <memory>

// Fiscal printers by model name. "SIMULADOR" (the default) is the simulated printer kept in
// `pasta` (empty: the folder "ecf" under the program folder, ORVALEK_HOME or
// ~/.local/share/orvalek). An unknown model raises EFiscalPrinter.
std::unique_ptr<FiscalPrinter>
CreateFiscalPrinter(const QString &modelo = QStringLiteral("SIMULADOR"),
                    const QString &pasta = QString());
QStringList FiscalPrinterModels();

// The printer attached to this workstation, the one the program-wide fiscal-printer helpers
// talk to. Created on first use as the default simulator unless start-up (or a test) installs
// another one.
FiscalPrinter &WorkstationFiscalPrinter();
void SetWorkstationFiscalPrinter(std::unique_ptr<FiscalPrinter> impressora);
