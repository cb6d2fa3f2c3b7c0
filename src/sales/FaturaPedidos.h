#pragma once

#include <QString>

// Invoices of approved orders generated inside the program (the counter and wholesale saves,
// the telesales approval and the fiscal-coupon sale call it once their order is committed).
//
// FaturaPedidos bills the orders the filter names — the callers' form "pvcod in (1,2,…)", only
// digits and commas inside the brackets — or, with a loading code above 0, that loading's
// orders, in a transaction of its own on dbvux() (refused, never joined, when one is open). It
// takes the program's lock order before it reads a lot or a stock row: the orders in code
// order (their status checked again: an order no longer 'AA', 'MP' or 'FN' is left alone),
// their clients, the number sequences of their operations' layouts, the stock rows of their
// products in product order. Per client (route, locality sequence and client code; a client
// without route or locality last) the items are grouped by order, operation, plan, charge
// type, extension, guarantor, representative and destination state; each group gives invoices
// of at most 990 items, written through TDMVen's QueryNF, QueryNFI and QueryNFILote and
// posted there (numbers from "f_elseqserie", taxes from the invoicing server functions, lots
// by expiry then lot number with what is left kept for the run). The lines of orders not
// billed that were not loaded give their reservation back into the divergence (not under an
// operation of status 'C'). True when the run ended without failure (also when there was
// nothing to bill, or the loading is no longer available); False after a failure, rolled
// back and shown as "Problema no faturamento! Contate o suporte técnico.\r\n" + its message.
// Carrier, vehicle and driver go to every header as given (0: none). The origin key names the
// calling screen ("balcao_pvvarejo", "balcao_ecf", "balcao_pv"); it must not be empty.
bool FaturaPedidos(int carregamento, int empresa, int transportadora, int veiculo, int motorista,
                   const QString &filtro, const QString &chaveOrigem, bool mostraMensagem);

// Finishes the invoice the running FaturaPedidos is building: its number and series, total,
// freight ICMS retention, posting context and post, notes, the client's purchase dates. Does
// nothing when no invoice is being built (outside a run, or between two invoices).
void RetornaProximoNumeroNota();
