#pragma once

// The critique file of a confrontation run: the header with the period, the sections of the three
// critique lists (an empty list leaves its section out) and the closing line, written on the
// desktop as "Critica - Notas de Entrada.txt" or "Critica - Notas de Saida.txt" (Windows-1252,
// CR LF, whole or nothing) and then opened.

#include "NotaConfronto.h"

#include <QByteArray>

// The file's bytes.
QByteArray TextoCritica(const TConfrontoFiscal &confronto);
// The desktop file of the run's direction.
QString ArquivoCritica(const TConfrontoFiscal &confronto);

// Writes the file, opens it and returns its path; an unwritable desktop raises EInOutError and
// opens nothing. GravaCriticaRTF first shows "Imprimindo Críticas".
QString GravaCritica(TConfrontoFiscal &confronto);
QString GravaCriticaRTF(TConfrontoFiscal &confronto);
