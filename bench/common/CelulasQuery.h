#pragma once

// Every cell of a data-layer query read, as the bare sides of the benchmarks read theirs: the
// cursor walked without the query's scroll handler (what a screen does when a row becomes
// current is not part of the selection) and without telling the controls, then back on the
// first row. The count of cells that are not null (hand it to benchmark::DoNotOptimize).

#include "platform/db/TQuery.h"

inline qint64 LeCelulasQuery(TQuery *q)
{
    qint64 lidas = 0;
    const auto rolagem = q->AfterScroll;
    q->AfterScroll = nullptr;
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next())
        for (int c = 0; c < q->FieldCount(); ++c)
            lidas += !q->Fields(c).Value().IsNull();
    q->First();
    q->EnableControls();
    q->AfterScroll = rolagem;
    return lidas;
}
