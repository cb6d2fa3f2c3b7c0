#pragma once

#include "transport/blind_check/DMConfCega.h"

#include <QString>

#include <optional>

class TDMEntrCega;

// The blind entry check of a received invoice over the receiving's TDMEntrCega, GUI-free: what
// the counting screen reads and the checks and writes of a count. An item is found by product
// and packaging (the lines' key: a product may come in two packagings).
class TEntradaCega
{
public:
    // The company's entry invoices (:1) with a pending blind entry, the invoice number matched
    // whole by the LIKE text (:0), in code order: Codigo, numero, serie, Cliente, Razao,
    // Dt_Lanc, valor.
    static QString SqlPesquisarNota();
    // The entry of an invoice (0 when none).
    static int EntradaDaNota(int nfcod);
    // The invoice group: nfnum, nfserie, parcod, pardes, nfcadhorario, nfvl (:0 the invoice).
    static QString SqlNota();
    // The barcode reading (:0 barcode, :1 company, :2 the invoice): prodes, uvecod, uvedes,
    // qtde (packagings of the product with that barcode on the invoice), procod, uvecodbar.
    static QString SqlLocalizarProduto();
    // The product's packagings on the invoice (:0 product, :1 company, :2 invoice).
    static QString SqlEmbalagensProduto();

    // Only what was counted is shown.
    static inline const QString FiltroContados = QStringLiteral(" entrcegaiqtdeconfer > 0");
    static void AplicarFiltro(TDMEntrCega &dm);

    // Checks and records one count (counted less given back above 0, not above the invoice's
    // quantity); the refusal, or nothing when written. The filter is off meanwhile and set
    // again afterwards, also after a refusal.
    static std::optional<TRecusaConfCega> LancarItem(TDMEntrCega &dm, int produto, int embalagem,
                                                     double devolvida, double conferida,
                                                     const TItemLido &lido = {});
    // The current item's counts emptied and written; it leaves the filtered list.
    static void LimparContagem(TDMEntrCega &dm);
    // The save: something counted, the entry posted, then in one transaction the entry, its
    // items and the action text; a failure rolls back and raises.
    static void Gravar(TDMEntrCega &dm);
    // Status 'A' with the action text of the approval.
    static void Aprovar(int entrcegacodigo, const QString &banner);

    static inline const QString AcaoGravacao =
        QStringLiteral("ALTERAÇÃO - LANÇAMENTO DE ENTRADA CEGA");
};
