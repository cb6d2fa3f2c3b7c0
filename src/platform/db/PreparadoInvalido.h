#pragma once

#include <libpq-fe.h>

#include <QByteArray>

// True for the failure of a prepared statement that must be prepared again: 0A000 "cached plan
// must not change result type" (a table or view changed the columns the statement returns) and
// 26000 "prepared statement … does not exist" (a DEALLOCATE or DISCARD run by other code on the
// connection).
inline bool PreparadoInvalido(const PGresult *result)
{
    if (!result || PQresultStatus(result) != PGRES_FATAL_ERROR)
        return false;
    const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return state && (qstrcmp(state, "0A000") == 0 || qstrcmp(state, "26000") == 0);
}
