#pragma once

#include <QDateTime>
#include <QList>

// Moves the marked visits to a new date and time, all in one transaction (all or none). Only
// the date changes, and only of visits still pending: one performed meanwhile by another
// station is left as it is. Returns how many visits were moved.
struct TReagendamentoVisitas
{
    QDateTime Data;

    int Reagenda(const QList<int> &visitas) const;
};
