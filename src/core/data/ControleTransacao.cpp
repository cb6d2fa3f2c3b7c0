#include "core/data/ControleTransacao.h"
#include "core/data/TransacaoEstacoes.h"

#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"

namespace {

TDatabase *banco_ = nullptr;
const void *dono_ = nullptr;
std::vector<std::function<void()>> aposConfirmar_;

TDatabase &BancoDefinido()
{
    if (!banco_)
        throw Exception(QStringLiteral("Banco de dados das transações não definido."));
    return *banco_;
}

} // namespace

void TControleTransacao::DefinirBanco(TDatabase *banco)
{
    banco_ = banco;
    dono_ = nullptr;
    aposConfirmar_.clear();
}

TDatabase *TControleTransacao::Banco()
{
    return banco_;
}

const void *TControleTransacao::Dono()
{
    return dono_;
}

bool TControleTransacao::Iniciar(const void *dono)
{
    TDatabase &banco = BancoDefinido();
    // The server tells whether a transaction is open. An owner recorded for a transaction that
    // no longer exists (the connection was lost) is stale: it can end nothing any more.
    if (banco.InTransaction())
        return false;
    if (dono_)
        DescartaPendentes();
    dono_ = nullptr;
    banco.StartTransaction();
    dono_ = dono;
    return true;
}

void TControleTransacao::Assumir(const void *dono)
{
    if (dono_)
        DescartaPendentes();
    dono_ = dono;
}

void TControleTransacao::Confirmar(const void *dono)
{
    if (!dono_ || dono != dono_)
        return;
    dono_ = nullptr;
    TDatabase &banco = BancoDefinido();
    try {
        banco.Commit();
    } catch (...) {
        // Whatever the server still holds open is undone, so nobody is left with a
        // transaction that no owner can end; the caller gets the commit's error.
        DescartaPendentes();
        try {
            if (banco.InTransaction())
                banco.Rollback();
        } catch (...) {
        }
        throw;
    }
    ExecutaAposConfirmar();
}

void TControleTransacao::Confirmada(const void *dono)
{
    if (!dono_ || dono != dono_)
        return;
    // A lost connection has no transaction either, but nobody knows whether the commit reached
    // the server: what waited for it is dropped, never run.
    if (!BancoDefinido().Connected()) {
        dono_ = nullptr;
        DescartaPendentes();
        throw Exception(QStringLiteral("A conexão com o banco de dados foi perdida: não se sabe "
                                       "se a gravação foi confirmada."));
    }
    if (BancoDefinido().InTransaction())
        throw Exception(QStringLiteral("A transação continua aberta: a confirmação não chegou "
                                       "ao banco de dados."));
    dono_ = nullptr;
    ExecutaAposConfirmar();
}

void TControleTransacao::Cancelar(const void *dono)
{
    if (!dono_ || dono != dono_)
        return;
    dono_ = nullptr;
    DescartaPendentes();
    BancoDefinido().Rollback();
}

void TControleTransacao::AposConfirmar(std::function<void()> acao)
{
    if (banco_ && dono_ && banco_->InTransaction())
        aposConfirmar_.push_back(std::move(acao));
    else
        acao();
}

void TControleTransacao::DescartaPendentes()
{
    aposConfirmar_.clear();
}

void TControleTransacao::ExecutaAposConfirmar()
{
    std::vector<std::function<void()>> acoes;
    acoes.swap(aposConfirmar_);
    for (auto &acao : acoes)
        acao();
}

TEscopoTransacao::TEscopoTransacao(const void *dono) : dono_(dono ? dono : this)
{
    escopo_ = std::make_unique<TTransactionScope>(BancoDefinido());
    iniciou_ = escopo_->Began();
    if (iniciou_)
        TControleTransacao::Assumir(dono_);
}

TEscopoTransacao::~TEscopoTransacao()
{
    if (iniciou_ && !terminou_) {
        try {
            TControleTransacao::Cancelar(dono_);
        } catch (...) {
            // A destructor never throws; the rollback failed because the connection is gone,
            // and the server has undone the transaction with it.
        }
    }
    // escopo_ then rolls back whatever of its own is still open.
}

void TEscopoTransacao::Confirmar()
{
    if (iniciou_ && !terminou_) {
        terminou_ = true;
        TControleTransacao::Confirmar(dono_);
    }
}

void TEscopoTransacao::Cancelar()
{
    if (iniciou_ && !terminou_) {
        terminou_ = true;
        TControleTransacao::Cancelar(dono_);
    }
}

TEscopoSavepoint::TEscopoSavepoint()
{
    TDatabase &banco = BancoDefinido();
    if (!banco.InTransaction()) {
        transacao_ = std::make_unique<TEscopoTransacao>(this);
        return;
    }
    static unsigned long long serie = 0;
    nome_ = QStringLiteral("orv_bloco_%1").arg(++serie);
    banco.Execute(QStringLiteral("savepoint ") + nome_);
}

TEscopoSavepoint::~TEscopoSavepoint()
{
    if (terminou_)
        return;
    try {
        Cancelar();
    } catch (...) {
        // A destructor never throws: the connection is gone and the server undid the
        // transaction, savepoint included.
    }
}

void TEscopoSavepoint::Confirmar()
{
    if (terminou_)
        return;
    terminou_ = true;
    if (transacao_)
        transacao_->Confirmar();
    else
        BancoDefinido().Execute(QStringLiteral("release savepoint ") + nome_);
}

void TEscopoSavepoint::Cancelar()
{
    if (terminou_)
        return;
    terminou_ = true;
    if (transacao_) {
        transacao_->Cancelar();
        return;
    }
    TDatabase &banco = BancoDefinido();
    if (banco.Connected() && banco.InTransaction()) {
        banco.Execute(QStringLiteral("rollback to savepoint ") + nome_);
        banco.Execute(QStringLiteral("release savepoint ") + nome_);
    }
}

bool ConflitoEntreEstacoes(const Exception &e)
{
    const auto *d = dynamic_cast<const EDatabaseError *>(&e);
    return d &&
           (d->SqlState() == QLatin1String("40P01") || d->SqlState() == QLatin1String("40001"));
}

void RepeteSeConflito(TDatabase &banco, const std::function<void()> &transacao)
{
    const bool nossa = !banco.InTransaction();
    try {
        transacao();
        return;
    } catch (const Exception &e) {
        if (!nossa || !ConflitoEntreEstacoes(e) || banco.InTransaction())
            throw;
    }
    transacao();
}

TEscopoTransacaoEm::TEscopoTransacaoEm(TDatabase &banco, const void *dono)
{
    if (&banco == TControleTransacao::Banco())
        controlada_ = std::make_unique<TEscopoTransacao>(dono);
    else
        livre_ = std::make_unique<TTransactionScope>(banco);
}

TEscopoTransacaoEm::~TEscopoTransacaoEm() = default;

void TEscopoTransacaoEm::Confirmar()
{
    if (controlada_)
        controlada_->Confirmar();
    else
        livre_->Commit();
}
