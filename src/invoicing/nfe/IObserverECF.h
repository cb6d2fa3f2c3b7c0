#pragma once

#include <QString>

// The states of a fiscal printer as the counter's fiscal-device module reports them.
enum class TEstadoECF {
    NaoInicializada, // not yet activated
    Desconhecido,    // no answer read yet
    Livre,           // no document open
    Venda,           // a coupon open, items being sold
    Pagamento,       // a coupon in its payments
    Relatorio,       // a management report or non-fiscal document open
    Bloqueada,       // blocked until the next day (reduction done)
    RequerZ,         // a reduction Z is due
    RequerX,         // a reading X is due
    NaoFiscal        // a non-fiscal receipt open
};

// What the counter's fiscal-device data module reports to the screen that drives it, the
// sister of IObserverNFE: the same screen implements both, and each module receives its
// interface as a direct reference.
class IObserverECF
{
public:
    virtual ~IObserverECF() = default;

    // Refresh the receipt view.
    virtual void AtualizarBobina() = 0;
    // A message or question, as IObserverNFE::Mensagem.
    virtual int Mensagem(const QString &texto, int botoes, int situacao) = 0;
    // A line of the TEF log.
    virtual void RegistrarTEF(const QString &texto) = 0;
    virtual void HabilitarTela(bool habilitar) = 0;
    virtual void MudouEstadoECF(TEstadoECF anterior, TEstadoECF atual) = 0;
    virtual void TrazerParaFrente() = 0;
};
