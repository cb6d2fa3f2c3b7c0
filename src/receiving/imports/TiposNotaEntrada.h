#pragma once

#include <QString>

// The codes the inbound-invoice tables store for three small choices, each with its conversion
// to the code (a value outside the enumeration gives the empty text).

// nftipofrete / pitipofrete: CIF, the sender pays (new invoices and proposals), or FOB, the
// receiver pays (the save then asks for a freight document).
enum TTipoFrete { tfCIF, tfFOB };
QString TipoFreteParaCodigo(TTipoFrete tipo);

// nftipoemissao: issued by the company itself (every saved import invoice) or by another party.
enum TTipoEmissao { tePropria, teTerceiros };
QString TipoEmissaoParaCodigo(TTipoEmissao tipo);
// "P" or "T" in any case; any other text (the empty one too) counts as own issue.
TTipoEmissao CodigoParaTipoEmissao(const QString &codigo);

// cprtipo: a supplier payable (the import invoice's title and its other documents') or another.
enum TTipoContaAPagar { tcpFornecedor, tcpOutros };
QString TipoContaAPagarParaCodigo(TTipoContaAPagar tipo);
