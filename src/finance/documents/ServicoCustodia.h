#pragma once

#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Received cheques put into custody ("CS") with their cash posting, and the custody taken back.
// Both lock the documents they change (the program's lock order) and act only on a document
// still in the status they expect.
class TServicoCustodia
{
public:
    // One marked row of the custody screen: the document and the cheque data the user completed.
    struct TDocumentoCustodia
    {
        int Documento = 0;
        QString Numero;     // docnum
        QString NotaFiscal; // doc_notafiscal
        int TipoCobranca = 0;
        Variant Banco;
        QString Agencia;
        QString ContaCorrente;
        QDateTime DataPagamento;
        double Desconto = 0;
        double Juros = 0;
        int Conta = 0;
        Variant CentroCusto;
    };

    // Puts the documents into custody in one transaction (the caller's when open), at the
    // server's moment: each document is locked and must still be "LA" and not settled ("O
    // Documento: N está com a situação S e não pode ser baixado.", nothing written); it becomes
    // "CS" with the row's cheque data, docdsta and doccustoddt the moment, docfunparcod the user,
    // and its "CS" history row. Cash (type "CR", a credit into `caixa`), only for collection
    // types that post to cash: one movement per document, or with `agrupa` one movement of the
    // sum noting the invoices joined by ",". With `permiteCobrancasDistintas` only the documents
    // whose type posts to cash join the group, and the first of them gives the movement's
    // number, account, cost centre, type and payment date; otherwise every document joins and
    // the last one gives them. Every document posted keeps its movement in doccxmvcod.
    static void Custodiar(const QList<TDocumentoCustodia> &documentos, int caixa, bool agrupa,
                          bool permiteCobrancasDistintas);

    // The movement type with sigla "CR"; without one says "É necessário configurar um tipo de
    // movimentação de caixa com a sigla CR (Custódia de titulos a receber) " and stops
    // silently (EAbort).
    static int RetornaTipoMovimentoCustodia();

    // A document that was not reversed and why.
    struct TRecusa
    {
        int Documento = 0;
        QString Nome; // the invoice, else the number, else the code
        QString Motivo;
    };

    // Takes each document out of custody in a transaction of its own; the ones that fail are
    // returned with their reason, the others stay reversed. Refuses before anything when there
    // is no movement type "EL". Each document is locked and must still be "CS". Its custody
    // movement (the live "CR" movement doccxmvcod points at) gets an "EL" debit of the
    // document's own value on the "ESTORNO DE CUSTODIA DE CHEQUE" account, dated the
    // movement's value date when `competenciaDoMovimento`, else `competencia`; before that the
    // register must not be closed on the tested date (the payment date, or `competencia`).
    // Without such a movement the document goes back without cash. Then its "CS" history rows
    // go, its status is the latest earlier one (not "BA" nor "CS"; "LA" without one), docdbai
    // empty, discount and interest 0, doccxmvcod the reversal's movement when one was posted.
    static QList<TRecusa> EstornaCustodias(const QList<int> &documentos,
                                           bool competenciaDoMovimento,
                                           const QDateTime &competencia);

    // The one document's reversal (above); raises its refusal.
    static void EstornaCustodiaDocumento(int documento, bool competenciaDoMovimento,
                                         const QDateTime &competencia);
};
