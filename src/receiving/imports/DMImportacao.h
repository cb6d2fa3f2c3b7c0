#pragma once

#include "core/rules/OperacaoFiscal.h"
#include "receiving/ServicoEntradaNF.h"

#include <QObject>

class TCommandBatch;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The datasets of one import invoice, on the shared connection with cached updates: the header
// (nf, by nfcod), its NF-e row, its items (nfi, with the product's and packaging's descriptions),
// its other documents (freight bills and expense notes), its payable title "CPF" and
// instalments, and the three finance-document tables the save writes through. It keeps the
// invoice's operation (Opnf) and two rules run at every post of the header: the status a saved
// invoice takes and the apportionment of freight, insurance and general expenses over the items.
// The import invoice screen creates one and edits through it; TServicoNFImportacao saves through
// it. Nothing reaches the database until the service applies the caches in its transaction
// (deleting the header row alone applies at once).
class TDMImportacao : public QObject
{
    Q_OBJECT
public:
    explicit TDMImportacao(QObject *parent = nullptr);

    TQuery *QNF = nullptr, *QNFE = nullptr, *QNFI = nullptr, *QNFOD = nullptr, *QCPR = nullptr,
           *QCPRPg = nullptr, *QueryDoc = nullptr, *QueryCDE = nullptr, *QueryDocs = nullptr;
    TUpdateSQL *UsNF = nullptr, *USNFE = nullptr, *UsNFI = nullptr, *UsNFOD = nullptr,
               *UsCPR = nullptr, *UsCPRPg = nullptr, *USDoc = nullptr, *USCDE = nullptr,
               *USDocs = nullptr;
    TDataSource *DsNF = nullptr, *DsNFE = nullptr, *DsNFI = nullptr, *DsNFOD = nullptr,
                *DsCPR = nullptr, *DsCPRPg = nullptr;

    // The invoice's operation; empty until one is loaded.
    RegistroOpnf Opnf;

    // Loads Opnf for the header's nfopnfcod; an operation of status "C" never checks purchase
    // orders.
    void CarregaOperacao();
    // The invoice's NF-e row: its keys and creation from the header, applied at once (inside the
    // caller's transaction), or added to `lote` when one is given.
    void GravaNFe(TCommandBatch *lote = nullptr);
    // The shares of the header's freight, insurance and general expenses (its other expenses
    // plus the other documents treated "G") on the items, by their value over the products
    // value, in cents, the remainder on the first item.
    void RateiaDespesas();

    // The events of the datasets.
    void QNFNewRecord();
    // Items required, the species and status from the operation, the key of a new invoice from
    // "nf_nfcod_seq", the apportionment.
    void QNFBeforePost();
    // The details of the current header reloaded, then its operation.
    void QNFAfterScroll();
    void QNFAfterCancel();
    void QNFAfterDelete();
    void QNFINewRecord();
    void QNFICalcFields();
    void QNFODNewRecord();
    void QNFODCalcFields();
    void QCPRPgNewRecord();
    void QCPRPgCalcFields();

private:
    TCacheDescricoesNF descricoes_;
};
