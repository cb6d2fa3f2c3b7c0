#pragma once

// Start-up registration of the invoicing subsystem: the column pairs of the invoice tables
// (nf, nfi, nfilote, nfe; each column known by two names, kept equal by the table's trigger), so
// that statements generated from fields never name both. The database side lists the same
// pairs in `colunas_gemeas`.
void RegistrarParesColunasFaturamento();

// The invoicing screens the menu opens by form key ("formopnf", "formel", "formfatped",
// "formfat", "formcancnf") and their classic-menu items.
void RegistrarTelasFaturamento();
