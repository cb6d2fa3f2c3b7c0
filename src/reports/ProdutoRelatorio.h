#pragma once

#include "core/printing/ListagemRelatorio.h"

// What the stock, product, purchase and production listings share: the product's
// classification, brand, family and principal supplier joined once, their groupings and filters.

// A choice by index among `n` items counted from 0; anything else refuses the report.
int Escolha0(const TParametrosRelatorio &p, const QString &nome, int n);
// A party's situation chosen by index ("Todos", "Ativos", "Inativos") over par `p`: 1 not
// inactive, 2 inactive, 0 all.
void SituacaoParceiro(TConsultaRelatorio &c, const TParametrosRelatorio &p, const QString &nome);

// The names of a product's classification, brand and family, and of its principal supplier in
// the company (the main supplier-product row, else the lowest supplier code), over pro `p` and
// the company column `empresa`.
QString JuncoesProduto(const QString &empresa);

// The product's columns over those joins (procod, prodes, forn_…, depp_…, secp_…, cat_…, scat_…,
// marca_…, fam_…).
extern const char *const kColunasProduto;

// The groupings of the stock listings, "Geral" first.
QList<TAgrupamentoRelatorio> AgrupamentosProduto();

// The filter line's company, supplier, classification, brand, family, application and product.
QList<TFiltroRelatorio> FiltrosLinhaProduto();

// The product filters: classification, brand, family, product over pro `p`; the application
// over the stock row `e` when given.
void FiltrosProduto(TConsultaRelatorio &c, const TParametrosRelatorio &p, bool comApp = true);

// The supplier: any of the product's suppliers in the company, only the principal one
// ("P_TIPOFORN" 1) or only the alternative ones (2).
void FiltroFornecedor(TConsultaRelatorio &c, const TParametrosRelatorio &p, const QString &empresa);
