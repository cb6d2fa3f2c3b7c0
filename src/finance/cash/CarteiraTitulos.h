#pragma once

#include <QList>
#include <QString>

// The wallets of titles (carteiras): moving documents from one wallet to another, which the
// portfolio transfer of receivables and the document wallet management of both sides share.

// The statements of the wallet lookups (the finance registers' SQLLookupCarteira): by code (:0)
// and the listing (like :0).
QString SQLCarteiraPorCodigo();
QString SQLListagemCarteiras();

// Moves the documents (codes, in the order given) into the wallet, in one transaction (the
// caller's when open): each document is locked (its titles' instalments first, the program's
// lock order), gets the wallet in doc_cart_codigo and one history row (docs) with its status
// as it stands under the lock, the server's moment and the logged user. A wallet of 0 or less
// is refused with "Informe a carteira."; one not registered with "Carteira não cadastrada: "
// and the code; a document that no longer exists by its code. Nothing is written on a refusal.
void MoveDocumentosCarteira(const QList<int> &documentos, int carteira);
