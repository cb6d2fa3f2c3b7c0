#pragma once

// For benchmarks: every statement a connection sends (TDatabase's statements and commands,
// the transactions' BEGIN and COMMIT, each statement of a TCommandBatch), with its bound
// values, as it goes to the server; the statements SendInBackground sends are not among them.
// One observer for the process; none by default (a null test on each statement). It is called
// on the thread that sends, and set without a lock: set it while no connection is in use.

#include <QByteArray>

#include <functional>

class TDatabase;
class TPgParams;

using TStatementTrace =
    std::function<void(const TDatabase &database, const QByteArray &sql, const TPgParams &params)>;

// Sets the observer (an empty one stops the tracing).
void SetStatementTrace(TStatementTrace trace);

// Tells the observer, if any, of a statement being sent (for TDatabase and TCommandBatch).
void TraceStatement(const TDatabase &database, const QByteArray &sql, const TPgParams &params);
