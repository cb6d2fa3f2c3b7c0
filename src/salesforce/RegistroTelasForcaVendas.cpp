#include "salesforce/RegistroTelasForcaVendas.h"

#include "salesforce/FormAdmRCA.h"
#include "salesforce/FormCE.h"
#include "salesforce/FormCR.h"
#include "salesforce/FormCRCE.h"
#include "salesforce/FormCRTC.h"
#include "salesforce/FormFolhaPagamento.h"
#include "salesforce/FormFolhaPagamentoCompleta.h"
#include "salesforce/FormFun.h"
#include "salesforce/FormMeta.h"
#include "salesforce/FormMetaAtac.h"
#include "salesforce/FormMetaRcaDistri.h"
#include "salesforce/FormProm.h"
#include "salesforce/FormRCAMv.h"
#include "salesforce/FormRCAPro.h"
#include "salesforce/FormReCalcCom.h"
#include "salesforce/FormSecE.h"
#include "salesforce/FormSup.h"
#include "salesforce/FrmCota_Venda.h"
#include "salesforce/FrmMetaCLI.h"
#include "salesforce/FrmMetaRCA.h"
#include "salesforce/FrmRelMetaFat.h"
#include "salesforce/FrmVendasRCA.h"
#include "salesforce/ListaFuncionarios.h"
#include "salesforce/RelatorioFolhaPagamento.h"
#include "salesforce/RelatoriosRCA.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasForcaVendas()
{
    RegistraTela(QStringLiteral("formcr"), FormCR);
    RegistraTela(QStringLiteral("formce"), FormCE);
    RegistraTela(QStringLiteral("formcrce"), FormCRCE);
    RegistraTela(QStringLiteral("formcrtc"), FormCRTC);
    RegistraTela(QStringLiteral("formrecalccom"), FormReCalcCom);
    RegistraTela(QStringLiteral("formsece"), FormSecE);

    // Sales quotas ("frmcota_venda" runs the item) and employees.
    RegistraItemMenuClassico(QStringLiteral("vencotasvenda"), [] { MostrarForm(FrmCota_Venda); });
    RegistraTela(QStringLiteral("formfun"), FormFun);
    RegistrarRelatorioFuncionarios();

    // Goals and campaigns.
    RegistraTela(QStringLiteral("formmetaatac"), FormMetaAtac);
    // The goals by group and item kind: preset by the menu's goal keys, or plainly shown.
    RegistraTela(QStringLiteral("formmeta"), FormMeta);
    RegistraTela(QStringLiteral("frmrelmetafat"), FormMeta);
    RegistraTelaMeta(FormMeta);
    RegistraItemMenuClassico(QStringLiteral("commetascli"), [] { MostrarForm(FrmMetaCLI); });
    RegistraItemMenuClassico(QStringLiteral("commetasrca"), [] { MostrarForm(FrmMetaRCA); });
    RegistraItemMenuClassico(QStringLiteral("ComMetaMRD"), [] { MostrarForm(FormMetaRcaDistri); });
    // Representatives' administration and account movements, promoters and supervisors.
    RegistraTela(QStringLiteral("formadmrca"), FormAdmRCA);
    RegistraTela(QStringLiteral("formrcamv"), FormRCAMv);
    RegistraTela(QStringLiteral("formprom"), FormProm);
    RegistraTela(QStringLiteral("formsup"), FormSup);
    RegistraItemMenuClassico(QStringLiteral("VenSup"), [] { MostrarForm<TFormSup>(FormSup); });

    // Payroll.
    RegistraTela(QStringLiteral("formfolhapagamento"), FormFolhaPagamento);
    RegistraTela(QStringLiteral("formfolhapagcompleta"), FormFolhaPagamentoCompleta);
    RegistrarRelatorioFolhaPagamento();
    RegistrarRelatorioFolhaPagamentoCompleta();

    // Product restrictions per representative, and the move of invoiced sales to another
    // representative ("frmvendasrca" runs the item).
    RegistraTela(QStringLiteral("formrcapro"), FormRCAPro);
    RegistraItemMenuClassico(QStringLiteral("venvendasrca"), [] { MostrarForm(FrmVendasRCA); });

    // The representative screen's report projects.
    RegistrarProjetosRCA();
    // The billing goal report.
    RegistraItemMenuClassico(QStringLiteral("RelMeta"), [] { MostrarForm(FrmRelMetaFat); });
}
