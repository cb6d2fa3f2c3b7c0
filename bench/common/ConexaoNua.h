#pragma once

// A bare libpq connection for a benchmark's floor or generator, with the session settings the
// program's own connections set (no JIT compilation, ISO dates): a floor must not pay for what
// the program turns off.

#include <libpq-fe.h>

#include <QByteArray>

inline PGconn *ConectaNua(const QByteArray &conninfo)
{
    return PQconnectdb(
        (conninfo + " options='-c jit=off -c DateStyle=ISO,YMD -c IntervalStyle=postgres'")
            .constData());
}
