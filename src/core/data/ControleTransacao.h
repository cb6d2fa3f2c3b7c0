#pragma once

#include "platform/db/TTransactionScope.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TDatabase;

// One transaction at a time on the bound database, owned by the object that began it. A second
// Iniciar while a transaction is open does nothing, and only the owner ends it: a routine that
// runs inside somebody else's transaction neither commits nor rolls back, its work becomes part
// of the outer one. Owners are compared by address only.
class TControleTransacao
{
public:
    static void DefinirBanco(TDatabase *banco);
    static TDatabase *Banco();

    // Begins a transaction owned by `dono`, unless one is already open on the database (begun
    // here or directly). Returns true when this call began it.
    static bool Iniciar(const void *dono);
    // Commit / rollback, only when `dono` is the recorded owner; otherwise nothing. The owner is
    // cleared first. A failed commit rolls back what the server still holds open and raises.
    static void Confirmar(const void *dono);
    static void Cancelar(const void *dono);
    // The owner's transaction was committed by a commit the owner sent itself, behind its last
    // statements in their round trip: when `dono` is the recorded owner it is cleared and what
    // waits for the commit runs. Raises, leaving the owner in place to roll back, when the
    // transaction is still open.
    static void Confirmada(const void *dono);

    static const void *Dono();
    // Records `dono` as the owner of the transaction its scope has just begun.
    static void Assumir(const void *dono);

    // Runs `acao` once the work done so far is durable: at once when no transaction is open,
    // otherwise after the open transaction's owner commits; a rollback discards it. Used to
    // mark cached updates as saved only when the rows really are.
    static void AposConfirmar(std::function<void()> acao);

private:
    static void DescartaPendentes();
    static void ExecutaAposConfirmar();
};

// Holds one transaction for a block of code: a TTransactionScope whose transaction is recorded
// as owned by `dono`. Begins unless one is already open; Confirmar commits when this scope began
// it (through TControleTransacao, running what waits for the commit); the destructor rolls back
// what this scope began and did not commit, so an exception never leaves it open or
// half-applied, and never ends a transaction it did not begin.
//
//     TEscopoTransacao transacao(this);
//     ... statements, ApplyUpdates ...
//     transacao.Confirmar();
class TEscopoTransacao
{
public:
    explicit TEscopoTransacao(const void *dono = nullptr);
    ~TEscopoTransacao();
    TEscopoTransacao(const TEscopoTransacao &) = delete;
    TEscopoTransacao &operator=(const TEscopoTransacao &) = delete;

    void Confirmar();
    void Cancelar();
    bool Iniciou() const { return iniciou_; }

private:
    const void *dono_;
    std::unique_ptr<TTransactionScope> escopo_;
    bool iniciou_ = false;
    bool terminou_ = false;
};

// A block of work that is applied whole or not at all, also inside a caller's transaction:
// with no transaction open it is a TEscopoTransacao of its own; inside one it is a savepoint of
// it, so that Confirmar keeps the block's statements in the caller's transaction and the
// destructor (or Cancelar) undoes only them, leaving the caller's transaction open and usable.
//
//     TEscopoSavepoint bloco;
//     ... statements ...
//     bloco.Confirmar();
class TEscopoSavepoint
{
public:
    TEscopoSavepoint();
    ~TEscopoSavepoint();
    TEscopoSavepoint(const TEscopoSavepoint &) = delete;
    TEscopoSavepoint &operator=(const TEscopoSavepoint &) = delete;

    void Confirmar();
    void Cancelar();
    // True when the block runs inside a caller's transaction (as a savepoint).
    bool Aninhado() const { return !nome_.isEmpty(); }

private:
    std::unique_ptr<TEscopoTransacao> transacao_;
    QString nome_;
    bool terminou_ = false;
};
