#pragma once

#include "core/data/ControleTransacao.h"

#include <functional>
#include <memory>

class Exception;
class TDatabase;
class TTransactionScope;

// Transactions of services that run on any workstation's connection, and what two
// workstations writing the same rows at once may still meet.

// TEscopoTransacao on any connection: on the one bound to TControleTransacao it is a
// TEscopoTransacao (with its owner rules), on any other a TTransactionScope.
class TEscopoTransacaoEm
{
public:
    explicit TEscopoTransacaoEm(TDatabase &banco, const void *dono = nullptr);
    ~TEscopoTransacaoEm();
    TEscopoTransacaoEm(const TEscopoTransacaoEm &) = delete;
    TEscopoTransacaoEm &operator=(const TEscopoTransacaoEm &) = delete;

    void Confirmar();

private:
    std::unique_ptr<TEscopoTransacao> controlada_;
    std::unique_ptr<TTransactionScope> livre_;
};

// A refusal of the server that only says another workstation was writing the same rows at the
// same time: a deadlock (SQLSTATE 40P01) or a serialization failure (40001). Repeating the whole
// transaction is safe.
bool ConflitoEntreEstacoes(const Exception &e);

// Runs `transacao`, a whole transaction of the caller's own on `banco` (begun and ended inside
// it). When no transaction was open on `banco` before and the server refuses it as
// ConflitoEntreEstacoes, it has been rolled back whole and runs once more; a second refusal,
// any other error, and a refusal inside a transaction somebody else holds pass unchanged (the
// handlers show ConflitoEntreEstacoes in Portuguese, TextoRecusaBanco).
void RepeteSeConflito(TDatabase &banco, const std::function<void()> &transacao);
