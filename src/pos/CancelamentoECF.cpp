/*
 * Adds a time limit to the cancellation of an invoice when it is done for a coupon. The manager
 * creates the cancellation, which creates the validator, and the validator runs the base checks
 * before comparing the invoice's age with the limit. The age comes from a statement queued in the
 * base's batch, or from a separate read when there is no such batch.
 */
#include "pos/CancelamentoECF.h"

#include "core/data/Conexao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

namespace {

// The registration time (the null date when there is none) and the whole hours since then by
// the server's clock, the fraction cut off.
const QString SqlPrazoCancelamentoECF = QStringLiteral(
    "select coalesce(nfcadhorario, timestamp '1500-01-01'), floor(extract(epoch from "
    "(localtimestamp - coalesce(nfcadhorario, timestamp '1500-01-01'))) / 3600)::bigint "
    "from nf where nfcod = :0");

} // namespace

// An invoice without registration time is shown with the null date, 01/01/1500, and a
// correspondingly huge difference.
QString MensagemPrazoCancelamentoECF(const QDateTime &registro, qint64 horas)
{
    return QStringLiteral("Esse Cupom não pode ser cancelado pois ultrapassou o limite de tempo "
                          "para cancelamento.\r\n") +
           QStringLiteral("Dt. Cupom: ") +
           registro.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral("\r\n") +
           QStringLiteral("Diferença:") + FormatFloat(QStringLiteral("#,##0"), double(horas)) +
           QStringLiteral(" hora(s).\r\n") + QStringLiteral("Limite   : ") +
           FormatFloat(QStringLiteral("#,##0"), double(LimiteHorasCancelamentoECF)) +
           QStringLiteral(" hora(s).");
}

void TValidadorCancelamentoECF::AdicionaLeituras(TCommandBatch &lote)
{
    TValidadorCancelamentoNotaFiscal::AdicionaLeituras(lote);
    // The index is valid only for this batch; ValidarPrazo needs it to find the row once the batch
    // has been read.
    iPrazo_ = lote.Add(SqlPrazoCancelamentoECF, Nota());
}

void TValidadorCancelamentoECF::Validar()
{
    // The batch given to AdicionaLeituras (none once forgotten): the base uses it up.
    const TCommandBatch *lidas = LeituraAdiantada();
    TValidadorCancelamentoNotaFiscal::Validar();
    ValidarPrazo(lidas);
}

void TValidadorCancelamentoECF::ValidarPrazo()
{
    ValidarPrazo(nullptr);
}

// With a batch, its statements must already have been read. Without one, the method queues the
// same statement in a batch of its own and uses the index from there, leaving iPrazo_ alone.
void TValidadorCancelamentoECF::ValidarPrazo(const TCommandBatch *lidas)
{
    // Declared at this level so that the batch outlives the block that fills it, since lidas
    // points into it.
    std::unique_ptr<TCommandBatch> propria;
    int indice = iPrazo_;
    if (!lidas) {
        propria = std::make_unique<TCommandBatch>(dbvux());
        indice = propria->Add(SqlPrazoCancelamentoECF, Nota());
        propria->Read();
        lidas = propria.get();
    }
    const Variant registro = lidas->Value(indice, 0);
    const Variant horas = lidas->Value(indice, 1);
    if (registro.IsNull() || horas.IsNull())
        return; // no such invoice: the base's checks speak for it
    const qint64 diferenca = horas.AsLargeInt();
    // The hours are already cut to whole ones, so 24 hours and 59 minutes count as 24 and pass,
    // while 25 hours are refused.
    if (diferenca > LimiteHorasCancelamentoECF)
        throw Exception(MensagemPrazoCancelamentoECF(registro.AsDateTime(), diferenca));
}

std::unique_ptr<TValidadorCancelamentoNotaFiscal> TCancelamentoECF::CriarValidador(int nota,
                                                                                   int empresa)
{
    return std::make_unique<TValidadorCancelamentoECF>(nota, empresa);
}

std::unique_ptr<TCancelamentoNotaFiscal>
TGerenteCancelamentoECF::CriarCancelamento(int nota, int empresa, bool usaControleLote,
                                           const QString &motivo)
{
    // The constructor takes the company last, unlike the parameters of this method.
    return std::make_unique<TCancelamentoECF>(nota, usaControleLote, motivo, empresa);
}
