#pragma once

#include "platform/db/DBTypes.h"

#include <QtGlobal>

// The program-wide state of the row being saved, handed from a dataset's before-post to its
// after-post (and from a master's save to its details).

// The state (insert or edit) recorded at the end of every before-post of a simple registration
// screen and by the party save; after-post handlers test it for dsInsert to know whether the
// row is new. It keeps its value until the next before-post that records one.
extern TDataSetState EstadoGravacao;

// The state recorded by the before-post of the datasets that save details after their master
// (price books, loadings, supervisors' parties).
extern TDataSetState EstadoAnteriorGravacao;

// The key of the row being saved (the new code of an inserted row) or of the row last put into
// edit. Party codes carry two check digits and do not fit 32 bits.
extern qint64 CodigoRegistroAtual;
