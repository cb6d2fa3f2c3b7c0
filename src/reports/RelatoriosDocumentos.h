#pragma once

// The documents the screens print through the report kit, drawn as band reports on A4:
// - "ov_promissoria" (the promissory note print screen: "P_CODIGO" the marked codes after "0",
//   "P_STA" "A" for the open instalments of those accounts, "E" for those documents): three notes
//   a page, each with its amount and due date in words, the beneficiary and the issuer;
// - "ov_carta_protesto" (the protest screen: "P_DOCCOD" the marked protested titles after "0"):
//   one letter to the protest office per company, office and debtor, with its titles and totals;
// - "ov_ficha_cliente" (the client registration: "P_PARCOD"): the client's registration sheet,
//   its addresses, portfolio and management data, partners and references;
// - "ov_ocorrencia_portaria_duplo" (the gate occurrence screen: "P_OCORRCOD"): the occurrence
//   twice on one page, with the signature lines of the driver and the gate.
// A request whose title, client or occurrence does not exist is refused with a Portuguese text
// naming it; nothing is drawn. The workbook of each holds the document's fields as rows.
void RegistrarRelatoriosDocumentos();
