#pragma once

#include <QString>

// The messages of the export, report and print routines, through the system's message dialog:
// a warning (MostraMensagem flag 4) and an information (flag 8).
void MostraAviso(const QString &texto);
void MostraInformacao(const QString &texto);

// A printout this version does not make yet (its layout is not built), told plainly and once in
// a run of the program — a cashier billing all day is not told at every sale, and never with a
// printer error: "A impressão " + `impressao` + " não está disponível nesta versão."
// (`impressao` as "da nota fiscal"). The text when this is the first time for the printout,
// else empty; the caller shows it (alone or with what it tells anyway).
QString AvisoImpressaoIndisponivel(const QString &impressao);
// The same shown as information (nothing from the second time on).
void AvisaImpressaoIndisponivel(const QString &impressao);
// Forgets what was told (tests).
void ReiniciaAvisosImpressaoIndisponivel();
