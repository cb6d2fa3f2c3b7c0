#pragma once

// Every cell of a data-layer query read, as the bare sides of the benchmarks read theirs: the
// cursor walked without the query's scroll handler (what a screen does when a row becomes
// current is not part of the selection) and without telling the controls, then back on the
// first row. The count of cells that are not null (hand it to benchmark::DoNotOptimize).

#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

// The cursor walked as LeCelulasQuery walks it, `le` given each field of each row: the sum of
// what it returns.
template <class Le> qint64 PercorreCelulasQuery(TQuery *q, Le &&le)
{
    qint64 soma = 0;
    const auto rolagem = q->AfterScroll;
    q->AfterScroll = nullptr;
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next())
        for (int c = 0; c < q->FieldCount(); ++c)
            soma += le(q->Fields(c));
    q->First();
    q->EnableControls();
    q->AfterScroll = rolagem;
    return soma;
}

inline qint64 LeCelulasQuery(TQuery *q)
{
    return PercorreCelulasQuery(q, [](const TField &f) { return !f.Value().IsNull(); });
}

// Every cell read as a grid paints it (its display text): the characters.
inline qint64 LeTextosGradeQuery(TQuery *q)
{
    return PercorreCelulasQuery(q, [](const TField &f) { return qint64(f.DisplayText().size()); });
}
