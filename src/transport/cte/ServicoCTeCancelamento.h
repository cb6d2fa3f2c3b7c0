#pragma once

#include <QString>

#include <functional>

namespace fiscte {
class TFisCTe;
}

// The cancellation of one CT-e: the checks, the tax authority's step for a numbered CT-e of a
// fiscal operation (one already sent cancelled by the event 110111, one never sent voided; a step
// already recorded in `ctexml` is not asked again) and the
// system cancellation in one transaction: the CT-e's row locked, then its account's instalments
// and documents (TDMDoc::TravaDocumentos), both checks repeated under the locks, the CT-e "EX"
// and its account cancelled (TDMCPR::CancelarConta). Failures raise; progress goes to
// OnMensagem (without a handler a message of kind 1 raises, others are dropped).
class TServicoCTeCancelamento
{
public:
    std::function<void(const QString &texto, int tipo)> OnMensagem;

    void Cancelar(fiscte::TFisCTe &componente, int ctecod, const QString &justificativa);

private:
    void Mensagem(const QString &texto, int tipo = 0);
    // "Esse CTe já foi cancelado" / the settled titles' refusal; `travar` locks the rows first.
    void VerificarSistema(int ctecod, bool travar);
    void Inutilizar(fiscte::TFisCTe &componente, int ctecod, const QString &justificativa);
    // The cancellation event (110111) of a CT-e already sent; on 135/136 its protocol is
    // recorded in `ctexml` (infcanc), any other answer raises and records nothing.
    void CancelarNaReceita(fiscte::TFisCTe &componente, int ctecod, const QString &justificativa);
    void CancelarNoSistema(int ctecod);
};
