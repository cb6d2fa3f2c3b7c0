#pragma once

// Records the statements the program's main connection sends, as a benchmark's floor sends them
// again: text, values, types, NULLs and formats. Statements of other connections (a download's
// own, on its thread) are left out.

#include "PipelineBench.h"
#include "core/data/Conexao.h"
#include "platform/db/PgLink.h"
#include "platform/db/StatementTrace.h"
#include "platform/db/TDatabase.h"

#include <atomic>
#include <mutex>
#include <vector>

class TGravacaoComandos
{
public:
    TGravacaoComandos()
    {
        SetStatementTrace(
            [this](const TDatabase &banco, const QByteArray &sql, const TPgParams &parametros) {
                if (&banco != &dbvux() || !gravando_)
                    return;
                TEnvio envio{sql, {}};
                const char *const *valores = parametros.Values();
                for (int i = 0; i < parametros.Count(); ++i) {
                    const bool binario = parametros.Formats()[i] != 0;
                    envio.valores << (valores[i] == nullptr ? QByteArray()
                                      : binario ? QByteArray(valores[i], parametros.Lengths()[i])
                                                : QByteArray(valores[i]));
                    envio.tipos.push_back(parametros.Types()[i]);
                    envio.nulos.push_back(valores[i] == nullptr);
                    envio.formatos.push_back(parametros.Formats()[i]);
                }
                const std::lock_guard<std::mutex> trava(mutex_);
                comandos_.push_back(std::move(envio));
            });
    }
    ~TGravacaoComandos() { SetStatementTrace({}); }
    TGravacaoComandos(const TGravacaoComandos &) = delete;
    TGravacaoComandos &operator=(const TGravacaoComandos &) = delete;

    // Starts a new recording (what an earlier one kept is dropped).
    void Inicia()
    {
        const std::lock_guard<std::mutex> trava(mutex_);
        comandos_.clear();
        gravando_ = true;
    }
    void Para() { gravando_ = false; }

    std::vector<TEnvio> Comandos() const
    {
        const std::lock_guard<std::mutex> trava(mutex_);
        return comandos_;
    }

private:
    mutable std::mutex mutex_;
    std::atomic<bool> gravando_{false};
    std::vector<TEnvio> comandos_;
};
