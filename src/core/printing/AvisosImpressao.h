#pragma once

#include <QString>

// The messages of the export, report and print routines, through the system's message dialog:
// a warning (MostraMensagem flag 4) and an information (flag 8).
void MostraAviso(const QString &texto);
void MostraInformacao(const QString &texto);
