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
// talk to: one installed with SetWorkstationFiscalPrinter, else created on first use from the
// model the workstation's configuration names (key Modelo of section [ECF] of "ecf.ini" in the
// program folder; "SIMULADOR" for the simulator in the default folder). With no model named it
// raises EFiscalPrinter "Nenhuma impressora fiscal configurada nesta estação (…)": a workstation
// without a printer never drives a simulator in its place.
FiscalPrinter &WorkstationFiscalPrinter();
void SetWorkstationFiscalPrinter(std::unique_ptr<FiscalPrinter> impressora);
// Whether this workstation has a printer: one installed, or a model named in its configuration.
bool WorkstationFiscalPrinterConfigured();
