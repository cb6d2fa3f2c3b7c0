#pragma once

#include "invoicing/operations/CancelamentoNotaFiscal.h"

#include <QDateTime>
#include <QString>

// The coupon's cancellation: the invoice cancellation's three families with one rule more, a
// coupon may be cancelled only within 24 whole hours of its invoice's registration (nfcadhorario)
// by the database server's clock.

constexpr int LimiteHorasCancelamentoECF = 24;

// The refusal of a coupon registered at `registro`, `horas` whole hours ago.
QString MensagemPrazoCancelamentoECF(const QDateTime &registro, qint64 horas);

class TValidadorCancelamentoECF : public TValidadorCancelamentoNotaFiscal
{
public:
    using TValidadorCancelamentoNotaFiscal::TValidadorCancelamentoNotaFiscal;
    // The base's checks, then ValidarPrazo.
    void Validar() override;
    // The base's statements and the invoice's registration time with its age on the server.
    void AdicionaLeituras(TCommandBatch &lote) override;
    // Raises MensagemPrazoCancelamentoECF when the invoice is more than 24 whole hours old (an
    // invoice without registration time counts as very old). Reads on its own.
    void ValidarPrazo();

private:
    // From `lidas` (the batch of AdicionaLeituras), or a read of its own when none.
    void ValidarPrazo(const TCommandBatch *lidas);
    int iPrazo_ = -1;
};

class TCancelamentoECF : public TCancelamentoNotaFiscal
{
public:
    using TCancelamentoNotaFiscal::TCancelamentoNotaFiscal;
    std::unique_ptr<TValidadorCancelamentoNotaFiscal> CriarValidador(int nota,
                                                                     int empresa) override;
};

class TGerenteCancelamentoECF : public TGerenteCancelamentoNotaFiscal
{
public:
    using TGerenteCancelamentoNotaFiscal::TGerenteCancelamentoNotaFiscal;
    std::unique_ptr<TCancelamentoNotaFiscal>
    CriarCancelamento(int nota, int empresa, bool usaControleLote, const QString &motivo) override;
};
