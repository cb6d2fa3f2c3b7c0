#pragma once

#include "core/printing/ListagemRelatorio.h"

#include <memory>

// The fiscal books the "Livros Fiscais" period screens ask for, drawn by the program:
// "ov_fiscal_icms_registro_entrada" (the entries launched in the period, per invoice and CFOP),
// "ov_fiscal_icms_saida_pfpj" (the exits issued in the period under "Pessoa Física" or
// "Pessoa Jurídica" by the recipient's document), "ov_fiscal_saidas_cpf" (the exits to a CPF
// only), "ov_fiscal_icms_registro_inventario" (the company's stock at the start of a day from
// the invoices launched before it, at the stock row's real cost) and
// "ov_fiscal_icms_registro_saida" (the exits per invoice, CFOP and ICMS rate by launch or exit
// date, origin by the CFOP's first digit, four orderings). Invoices read are those of code above
// zero and not cancelled.
std::shared_ptr<TListagemRelatorio> ListagemRegistroEntradas();
std::shared_ptr<TListagemRelatorio> ListagemSaidasPFPJ();
std::shared_ptr<TListagemRelatorio> ListagemSaidasCPF();
std::shared_ptr<TListagemRelatorio> ListagemRegistroInventario();
std::shared_ptr<TListagemRelatorio> ListagemRegistroSaidas();
// "ov_apuracao_icms", the print manager's "APURACAO_ICMS": entries and exits of the period per
// CFOP by the kind of date the screen sends (0 launch, 1 issue, 2 exit).
std::shared_ptr<TListagemRelatorio> ListagemApuracaoICMS();
// "ov_mapa_devolforn", printed from the supplier return: the lines of the invoice "P_NFCOD".
std::shared_ptr<TListagemRelatorio> ListagemMapaDevolucaoFornecedor();

void RegistrarRelatoriosLivrosFiscais();
