/*
 * Defines the shared save state, starting at browse with key zero.
 */
#include "core/data/EstadoGravacao.h"

TDataSetState EstadoGravacao = dsBrowse;
TDataSetState EstadoAnteriorGravacao = dsBrowse;
qint64 CodigoRegistroAtual = 0;
