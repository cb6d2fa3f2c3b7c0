/*
 * Runs the registration routines of the subsystems one after another in a single fixed sequence.
 * Data modules come first, then a first group of screens, the column pairs, the NF-e converters
 * and CT-e documents, and last the remaining screens and the reports. The function takes nothing,
 * returns nothing and catches nothing, so an exception from one routine skips those after it and
 * reaches the caller.
 */
#include "app/RegistroSubsistemas.h"

#include "crm/RegistroTelasCRM.h"
#include "documents/core/FisConversaoNFe.h"
#include "documents/cte/fiscteConversaoCTe.h"
#include "finance/cash/RegistroTelasCaixa.h"
#include "finance/documents/RegistroTelasDocumentos.h"
#include "finance/receivables/DMCPRRel.h"
#include "finance/receivables/RegistroFinanceiro.h"
#include "finance/receivables/RegistroTelasReceber.h"
#include "fiscal/RegistroTelasFiscal.h"
#include "invoicing/RegistroFaturamento.h"
#include "pos/RegistroTelasPDV.h"
#include "printing/RegistroImpressao.h"
#include "printing/invoice_layouts/RegistroLayoutsNota.h"
#include "products/RegistroProdutos.h"
#include "products/RegistroTelasProdutos.h"
#include "receiving/RegistroTelasRecebimento.h"
#include "receiving/imports/RegistroTelasImportacao.h"
#include "registrations/DMVen.h"
#include "registrations/RegistroTelasCadastros.h"
#include "reports/DMPVRel.h"
#include "reports/RegistroRelatorios.h"
#include "sales/DMPVBuscaPro.h"
#include "sales/RegistroTelasVendas.h"
#include "sales/RegistroVendas.h"
#include "sales_queries/RegistroConsultas.h"
#include "salesforce/RegistroForcaVendas.h"
#include "salesforce/RegistroTelasForcaVendas.h"
#include "shell/Inicializacao.h"
#include "shell/RegistroTelasShell.h"
#include "stock/RegistroTelasEstoque.h"
#include "transport/RegistroTelasTransporte.h"

// The NF-e sender calls this before it sets the alias and opens the database, so a routine added
// here must not count on an open connection. The list is written by hand: a new subsystem takes
// part only once its header is included above and its routine is called here.
void RegistraSubsistemas()
{
    // Data modules are registered ahead of the screens, so each screen routine below runs with
    // these six calls already done.
    RegistrarDataModulesShell();
    RegistrarDataModulesCadastros();
    RegistrarDataModulesVendas();
    RegistrarDataModulesContasReceber();
    RegistrarDataModulesImpressao();
    RegistrarDataModulesRelatorios();
    RegistrarTelasShell();
    RegistrarTelasCadastros();
    RegistrarTelasProdutos();
    RegistrarTelasVendas();
    RegistrarTelasConsultas();
    RegistrarTelasFaturamento();
    RegistrarParesColunasProdutos();
    RegistrarParesColunasVendas();
    RegistrarParesColunasFaturamento();
    RegistrarParesColunasEstoque();
    RegistrarParesColunasTransporte();
    RegistrarParesColunasFiscal();
    RegistrarParesColunasForcaVendas();
    RegistrarConversoresNFe();
    RegistrarDocumentosCTe();
    RegistrarServicosContasReceber();
    RegistrarTelasReceber();
    RegistrarTelasCaixa();
    RegistrarTelasDocumentos();
    RegistrarTelasRecebimento();
    RegistrarTelasImportacao();
    RegistrarTelasEstoque();
    RegistrarTelasTransporte();
    RegistrarTelasPDV();
    RegistrarTelasFiscal();
    RegistrarTelasImpressao();
    RegistrarTelasLayoutsNota();
    RegistrarTelasRelatorios();
    RegistrarRelatoriosPrograma();
    RegistrarTelasForcaVendas();
    RegistrarTelasCRM();
}
