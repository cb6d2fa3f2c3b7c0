#pragma once

#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Returned cheques: a received cheque that bounced goes back to "LA" on the returned-cheque
// collection type, its client is blocked and the money it brought in is taken back out of the
// register that received it. Re-presentation marks returned cheques as deposited again.
class TServicoDevolucaoCheque
{
public:
    // One marked row of the returned-cheque screen.
    struct TChequeDevolvido
    {
        int Documento = 0;
        Variant Motivo;          // tdvchcod; empty refuses the whole run
        QDateTime DataDevolucao; // doccheqdevdt, also the debit's value date
    };

    // The "CHDV" collection type; 0 when there is none.
    static int TipoCobrancaDevolvido();
    // The "CHDV" movement type; 0 when there is none.
    static int TipoMovimentoDevolvido();

    // Returns the cheques in one transaction (the caller's when open). Refuses before anything
    // without the "CHDV" collection or movement type, or when `caixa` (the register that now
    // holds the cheques) is not given or closed on a row's return date. Locks the rows'
    // clients, then the documents (the program's lock order); each must still be "BA", "AN" or
    // "CS" and have a reason. Per cheque: status "LA", payment and settlement dates cleared,
    // the "CHDV" type, the reason, the return date and user, the new holder; the client blocked
    // ("CHEQ DEVOLVIDO: " and the number); a "CHDV" debit of what the document's movement
    // carried, on that movement's register (refused when that register is closed on the return
    // date), nothing when the document has no live movement; one history row. Any refusal
    // leaves nothing written.
    static void Devolver(const QList<TChequeDevolvido> &cheques, int caixa);

    // Re-presents the cheques in one transaction: each locked and still "DR" becomes "RE",
    // payment and settlement dates cleared, docdsta the server moment, docfunparcod the user,
    // with its history row. The due date stays as stored.
    static void Reapresentar(const QList<int> &documentos);

    // The history row of a document's current status at the server's moment.
    static void GravaHistoricoDevolucao(int documento);
};
