#pragma once

#include "printing/invoice_layouts/LayoutNota.h"

#include <QList>

// Layout 32: layout 22's items and loading on a 96-line form in condensed pitch without margin.
// Only the bank-slip instalments, labelled with the invoice number and their place among them,
// three a row with no limit of rows (they push the items down); the tax messages of every item
// after a leading blank line; no tax-substitute IE; the loading, trade name, client's order
// number and contact at the foot; the receipt stub with the CNPJ/CPF as stored; capacity
// elqinf − 1. The text file gets no set-up, no form feed and no print state.
TQuadroNota QuadroLayout32();

// The header of 32 with its number line and its municipality line at their targets (34 has them a
// line higher).
QList<TLinhaLayout> CabecalhoLayout32(int linhaNumero, int linhaMunicipio);
// The item line of 32 at the target `linha`.
TLinhaLayout ItemLayout32(int linha);

// The last page's lines from the page number on (at `linhaFolha`, in `largura` columns) and
// the receipt stub: what 32 and its narrow sibling 33 print at their foot.
QList<TLinhaLayout> FimDoRodapeLayout32(int linhaFolha, int largura, const TLinhaLayout &canhoto);

// A bank slip's label: the invoice number ("#0000"), its place among the bank slips and their
// number ("1/4"), right-aligned in `largura`.
TSegmento RotuloBoleto(int largura);

// The entry of layout code 32.
void ImprimeNFLayout32(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);
