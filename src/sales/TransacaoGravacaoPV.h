#pragma once

#include "core/data/ControleTransacao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"

#include <QString>

// The save's own transaction: its begin travels in the first batch of the save (with the locks
// and the reads under them) and its commit behind the writes, so that it costs no round trip of
// its own. On the shared connection the transaction is recorded as owned by `dono`
// (TControleTransacao), so that routines run inside it neither commit nor roll it back. Joins a
// transaction already open (and then leaves the commit to its owner).
class TTransacaoGravacao
{
public:
    TTransacaoGravacao(TDatabase &banco, const void *dono)
        : banco_(banco), dono_(dono), controle_(&banco == TControleTransacao::Banco())
    {
    }
    ~TTransacaoGravacao()
    {
        if (!iniciou_ || terminou_)
            return;
        try {
            if (controle_ && TControleTransacao::Dono() == dono_)
                TControleTransacao::Cancelar(dono_);
            else
                banco_.Rollback();
        } catch (...) {
            // The connection is gone and the server undid the transaction with it.
        }
    }
    TTransacaoGravacao(const TTransacaoGravacao &) = delete;
    TTransacaoGravacao &operator=(const TTransacaoGravacao &) = delete;

    // Adds the begin to the batch when no transaction is open.
    void Inicia(TCommandBatch &lote)
    {
        if (banco_.InTransaction())
            return;
        lote.Add(QStringLiteral("begin"));
        iniciou_ = true;
        if (controle_)
            TControleTransacao::Assumir(dono_);
    }

    // Adds the commit at the end of the writes' batch when the save began the transaction. The
    // batch must refuse nothing on the client's side (no no-rows messages): what the server
    // refuses aborts the transaction, and the commit, skipped after it, never runs.
    void ConfirmaNoLote(TCommandBatch &lote)
    {
        if (!iniciou_ || terminou_)
            return;
        lote.Add(QStringLiteral("commit"));
        confirmaNoLote_ = true;
    }

    // After the batch ran whole: the transaction is committed.
    void Confirmada()
    {
        if (!confirmaNoLote_ || terminou_)
            return;
        if (controle_)
            TControleTransacao::Confirmada(dono_);
        terminou_ = true;
    }

private:
    TDatabase &banco_;
    const void *dono_;
    bool controle_;
    bool iniciou_ = false;
    bool confirmaNoLote_ = false;
    bool terminou_ = false;
};
