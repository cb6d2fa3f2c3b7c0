#pragma once

class TDatabase;

// The program's shared connection. Core owns the component; the shell's main data module sets
// its connection data, opens it at login and binds TControleTransacao to it. Every ad-hoc SQL
// routine of core runs on it, so each statement takes part in whatever transaction is open.
// Every connect writes the session's company into it (AplicaEmpresaSessao, core/Sessao.h).
TDatabase &dbvux();
