#pragma once

#include <QString>

#include <functional>

namespace fiscte {
class TFisCTe;
}

// The cancellation of one CT-e: the checks, the tax authority's step (the number of a numbered,
// never-sent CT-e of a fiscal operation voided; one already voided goes straight on) and the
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
    void CancelarNoSistema(int ctecod);
};
