#pragma once

// Start-up registration of the sales subsystem: the column pairs of the order tables (each
// column known by two names, kept equal by the table's trigger), so that statements generated
// from fields never name both. The database side lists the same pairs in `colunas_gemeas`.
void RegistrarParesColunasVendas();
