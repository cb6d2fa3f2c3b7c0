#pragma once

#include "products/TiposEmbalagem.h"
#include "products/TiposFPE.h"

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// One product with its detail rows, for the retail product screens and the alternative
// packaging and supplier screens; several instances live at once, each owned by its screen.
// Holds the row-level rules: defaults of new rows, checks before posting, refusals before
// deleting, the calculated real cost. Posting writes nothing: the product services apply the
// cached updates in one transaction; only the product delete is applied at once.
//
// Datasets (cached updates on dbvux, data sources without automatic edit, positional
// parameters): QPro (pro by procod), QFPE (fpe of the product in the current company, with the
// supplier's name), QUVE (uve of the product), QEst (the stock row in the current company, with
// qtdedisp and the calculated custorealCalculado), QProCorte, QProConversao (with the item's
// description), QCB (cb of the product).
class TDMProduto : public QObject
{
    Q_OBJECT
public:
    explicit TDMProduto(QObject *owner = nullptr);
    ~TDMProduto() override;

    TQuery *QPro;
    TQuery *QFPE;
    TQuery *QUVE;
    TQuery *QEst;
    TQuery *QProCorte;
    TQuery *QProConversao;
    TQuery *QCB;
    TUpdateSQL *UsPro;
    TUpdateSQL *UsFPE;
    TUpdateSQL *UsUVE;
    TUpdateSQL *USEst;
    TUpdateSQL *USProCorte;
    TUpdateSQL *UsProConversao;
    TUpdateSQL *UsCB;
    TDataSource *DsPro;
    TDataSource *DsFPE;
    TDataSource *DsUVE;
    TDataSource *DsEst;
    TDataSource *DsProCorte;
    TDataSource *DsProConversao;
    TDataSource *DsCB;

    // emp.empaprovcredpiscofins = "S" of the current company, read at creation.
    bool AproveitaCredPisCofins = false;

    // Opens the product (QPro with `procod`), which reopens every detail.
    void AbrirProduto(int procod);

    void FiltrarEmbalagens(TTipoEmbalagem tipo);
    void FiltrarFornecedores(TTipoFPE tipo);
    void FiltrarEmbalagemPrincipal() { FiltrarEmbalagens(tePrincipal); }
    void FiltrarEmbalagemAlternativa() { FiltrarEmbalagens(teAlternativa); }
    void FiltrarFornecedorPrincipal() { FiltrarFornecedores(tfPrincipal); }
    void FiltrarFornecedorAlternativo() { FiltrarFornecedores(tfAlternativo); }
    // Closes the query, gives its first parameter the current procod and opens it.
    void ReabrirDetalhe(TQuery *query);
    // The barcode rule of the current packaging row: a barcode used by another packaging (of
    // any product) is refused unless the company allows duplicates.
    void ValidarCodigosBarras();

    void QProAfterScroll(TDataSet &dataSet);
    void QProAfterInsert(TDataSet &dataSet);
    void QProAfterEdit(TDataSet &dataSet);
    void QProBeforePost(TDataSet &dataSet);
    void QProBeforeDelete(TDataSet &dataSet);
    void QEstNewRecord(TDataSet &dataSet);
    void QEstCalcFields(TDataSet &dataSet);
    void QFPENewRecord(TDataSet &dataSet);
    void QFPEBeforePost(TDataSet &dataSet);
    void QUVENewRecord(TDataSet &dataSet);
    void QUVEBeforePost(TDataSet &dataSet);
    void QUVEBeforeDelete(TDataSet &dataSet);
    void QCBNewRecord(TDataSet &dataSet);
    void QProCorteBeforePost(TDataSet &dataSet);
    void QProConversaoBeforePost(TDataSet &dataSet);

    // The product delete: the refusals of QProBeforeDelete, then the product row and its
    // barcodes deleted in one transaction (nothing deleted when either fails).
    void ExcluirProduto();

private:
    int CodigoProduto() const;
};

// The refusals of a product delete: the product on a purchase-order, invoice or sales-order
// item ("Exclusão Rejeitada. Produto está sendo utilizado em …").
void VerificaExclusaoProduto(int procod);
