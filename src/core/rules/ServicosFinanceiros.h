#pragma once

#include <QDateTime>
#include <functional>

class TDataSet;

// Finance operations called by libraries built before finance (the counter and wholesale
// settlement, service-note billing, invoice cancellation). Finance fills them from its
// start-up registration; an operation nobody registered raises "Função ainda não disponível: "
// followed by its name.
struct TServicosFinanceiros
{
    // Effectivation of the instalments ticked ("check" = 'X') in `parcelas` into the register
    // `caixa`; kind 0 invoice, 1 service note, 2 CT-e. A closed register raises finance's
    // closed-register exception (an Exception: its message is what the caller shows).
    std::function<void(int tipo, int caixa, int carregamento, TDataSet &parcelas)>
        EfetivarPorTipoCobranca;
    std::function<void(int tipo, int caixa, int carregamento, TDataSet &parcelas)>
        EfetivarSemRegrasCobranca;
    std::function<void(int tipo, int caixa, int carregamento, TDataSet &documentos,
                       TDataSet &parcelas)>
        EfetivarComRenegociacao;
    // The origin (kind as above, its code) marked as effectivated by the logged user at `data`.
    std::function<void(int tipo, int codigo, const QDateTime &data)> MarcarComoEfetivada;
    // Cancels the account (its instalments and documents, the documents' cash reversed) and
    // undoes that cancellation; each in one transaction, joining the caller's.
    std::function<void(int conta, int empresa)> CancelarConta;
    std::function<void(int conta, int empresa)> EstornarCancelamentoConta;
};

// The registered operations; those not registered raise when called.
const TServicosFinanceiros &ServicosFinanceiros();
// Registers the operations that are set in `servicos`; the others stay as they were.
void RegistrarServicosFinanceiros(const TServicosFinanceiros &servicos);
