#pragma once

#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TDataSet;

// The payment of a supplier's payables with cheques the company received from its clients, as one
// batch ("lote", a pagdoc row): both sides settled when the cheques cover the payables (a surplus
// becomes a new receivable of the company), otherwise the payables renegotiated into one settled
// payable per cheque plus one open payable for the rest. All or nothing in one transaction.
class TServicoPagDoc
{
public:
    // One marked row of either list: what the user confirmed or edited in the grid.
    struct TDocumentoPago
    {
        int Documento = 0;
        QDateTime DataPagamento;
        double Desconto = 0;
        double Juros = 0;
        Variant TipoCobranca;
        Variant Numero;
        Variant Banco;
        Variant Agencia;
        Variant ContaCorrente;
        Variant Conta;
        Variant NotaFiscal;
    };

    // One side: its marked documents in list order, the register its money goes to and whether
    // its movements are grouped into one.
    struct TLado
    {
        QList<TDocumentoPago> Documentos;
        int Caixa = 0;
        bool Agrupa = false;
    };

    // The data of the new document for a difference (the group "Diferença" of the screen).
    struct TDiferenca
    {
        Variant TipoCobranca;
        Variant Conta;
        Variant CentroCusto;
        int Caixa = 0;
        Variant Vencimento;
        QString Numero;
        QString Agencia;
        QString ContaCorrente;
        int Banco = 0;
    };

    struct TPagamento
    {
        TLado Pagar;
        TLado Receber;
        TDiferenca Diferenca;
    };

    // The statuses a document of the batch may still have: open, neither settled, renegotiated,
    // deleted nor returned.
    static QStringList StatusAbertos();

    // Writes the batch and returns its number. Inside one transaction (the caller's when open):
    // every document of both sides is locked first (their titles' instalments, then the
    // documents in code order) and must still be open, else "O Documento: N está com a situação
    // S e não pode ser baixado." (or "… já foi baixado anteriormente") and nothing is written;
    // the edited columns are written, then by the paid totals P (payables) and R (cheques):
    // P > R renegotiates the payables and settles the cheques; P = R settles both; P < R settles
    // both and posts the surplus as a new "CRO" of the company. Totals in cents.
    static int GravaPagamento(const TPagamento &pagamento);

    // The note of every document the batch creates.
    static QString ObservacaoDiferenca();

    // A marked row of a list as the batch takes it (doccod, docdpag, docdescb, docjurosb and the
    // edited columns).
    static TDocumentoPago DocumentoDaLinha(TDataSet &linha);

private:
    // One side settled with its cash (one movement per document or one for the group) and
    // tagged with the batch.
    static void BaixaDocumentosSelecionados(const TLado &lado, int lote);
    // A new document of the batch ("LA", its history row) for `parte`; settled at once into the
    // difference's register when its collection type says so. Its code.
    static int LancaDocumentoDiferenca(const TDiferenca &dif, int parte, double valor,
                                       const QString &tipo, int lote, const QDateTime &momento);
    // P > R: the payables renegotiated into one settled payable per cheque and an open one for
    // `resto`, each linked to the instalments the old ones carried.
    static void RenegociaDocumentosPagar(const TPagamento &p, int lote, int fornecedor,
                                         double resto, const QDateTime &momento);
};
