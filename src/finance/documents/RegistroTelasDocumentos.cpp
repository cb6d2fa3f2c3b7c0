#include "finance/documents/RegistroTelasDocumentos.h"

#include "finance/documents/DMBG.h"
#include "finance/documents/FormAntTit.h"
#include "finance/documents/FormBaiEstTitulos.h"
#include "finance/documents/FormBalanco_Gerencial.h"
#include "finance/documents/FormBan.h"
#include "finance/documents/FormBoleto.h"
#include "finance/documents/FormBorDoc.h"
#include "finance/documents/FormConta.h"
#include "finance/documents/FormCustCheque.h"
#include "finance/documents/FormDemContas.h"
#include "finance/documents/FormEstAnt.h"
#include "finance/documents/FormEstCustCheque.h"
#include "finance/documents/FormEstProtesto.h"
#include "finance/documents/FormFluxoCaixa.h"
#include "finance/documents/FormGerCartDoc.h"
#include "finance/documents/FormGrupoPrinc.h"
#include "finance/documents/FormImprPromissoria.h"
#include "finance/documents/FormPagDoc.h"
#include "finance/documents/FormProtesta.h"
#include "finance/documents/FormRelFin.h"
#include "finance/documents/FormRenDocVale.h"
#include "finance/documents/FrmCanCheque.h"
#include "finance/documents/FrmCentro_Custo.h"
#include "finance/documents/FrmCxVarejo.h"
#include "finance/documents/FrmPagCheque.h"
#include "finance/documents/ImpressaoCheque.h"
#include "finance/documents/ProjetosPlanoGerencial.h"
#include "shell/RegistroTelas.h"
// Text-mode bank slips.
#include "finance/documents/BoletosTexto.h"
#include "sales/FaturamentoPVVarejo.h"
// Returned cheques.
#include "finance/documents/FormDevDoc.h"
#include "finance/documents/FormReapDoc.h"
// The slip print screen and the slip listing.
#include "finance/documents/FormImprBol.h"
#include "finance/documents/FrmRelBol.h"
#include "finance/documents/ListagemBoletos.h"
// Duplicatas and the letters of due-date extension.
#include "finance/documents/FormECartaPr.h"
#include "finance/documents/FormImprDP.h"

void RegistrarTelasDocumentos()
{
    // Each screen of this folder registers its form key and menu items here when it is built;
    // until then the dispatcher answers "Tela ainda não disponível nesta versão." for them.
    RegistraItemMenuClassico(QStringLiteral("FinDemContas"), [] { MostrarForm(FormDemContas); });
    RegistrarProjetoDemContas();
    // The managerial chart: accounts ("formconta") and cost centres ("frmcentro_custo") by
    // their classic items, main groups by their key.
    RegistraItemMenuClassico(QStringLiteral("fincontas"), [] { MostrarForm(FormConta); });
    // The vouchers paid back by new documents ("formrendocvale" of the tree menu runs this item).
    RegistraItemMenuClassico(QStringLiteral("FinCRManValeRen"),
                             [] { MostrarForm(FormRenDocVale); });
    RegistraItemMenuClassico(QStringLiteral("fin_centro_custos"),
                             [] { MostrarForm(FrmCentro_Custo); });
    RegistraTela(QStringLiteral("formgrupo_princ"), FormGrupoPrinc);
    RegistrarProjetosPlanoGerencial();
    // The settlement reversals of each side, which the settlement screen's "Estornar" opens.
    RegistraTela(QStringLiteral("formbaiestrec"), FormBaiEstCR);
    RegistraTela(QStringLiteral("formbaiestpag"), FormBaiEstCP);
    // The financial report's filters of each side.
    RegistraItemMenuClassico(QStringLiteral("FinCPRel"),
                             [] { AbreRelatorioFinanceiro(QStringLiteral("PAGAR")); });
    RegistraItemMenuClassico(QStringLiteral("FinCRRel"),
                             [] { AbreRelatorioFinanceiro(QStringLiteral("RECEBER")); });
    // The wallets of each side's documents ("formrecgercart" / "formpaggercart" run these).
    RegistraItemMenuClassico(QStringLiteral("GerDocConRec"),
                             [] { AbreGerenciaCarteira(QStringLiteral("RECEBER")); });
    RegistraItemMenuClassico(QStringLiteral("GerDocConPagar"),
                             [] { AbreGerenciaCarteira(QStringLiteral("PAGAR")); });
    // Cheque custody ("formdepcustdescdoc" runs this item) and its reversal
    // ("formestcustcheque").
    RegistraItemMenuClassico(QStringLiteral("finndepcustdescdoc"),
                             [] { MostrarForm(FormCustCheque); });
    RegistraItemMenuClassico(QStringLiteral("Finestcustche"),
                             [] { MostrarForm(FormEstCustCheque); });
    // A supplier's payables paid with clients' cheques ("formpagdoc" of the tree menu runs this).
    RegistraItemMenuClassico(QStringLiteral("finpagdocterceiros"), [] { MostrarForm(FormPagDoc); });
    // Payables paid with one company cheque ("frmpagcheque" of the tree menu runs this item),
    // the payment's cancellation ("frmcancheque") and the cheque's copy projects.
    RegistraItemMenuClassico(QStringLiteral("finpagcheque"), [] { MostrarForm(FrmPagCheque); });
    RegistraItemMenuClassico(QStringLiteral("fincpcancpagcheque"),
                             [] { MostrarForm(FrmCanCheque); });
    RegistrarProjetosCheque();
    // The counter channel's cash desk ("frmcxvarejo" of the tree menu runs this item).
    RegistraItemMenuClassico(QStringLiteral("fincxvarejo"), [] { MostrarForm(FrmCxVarejo); });
    RegistrarProjetoEfRes();
    // The cash flow ("formfluxocaixa" of the tree menu runs this item).
    RegistraItemMenuClassico(QStringLiteral("RelFluxoCaixa"), [] { MostrarForm(FormFluxoCaixa); });
    // The managerial balance ("formbalanco_gerencial" runs this item) and its data module,
    // created at start-up.
    RegistraItemMenuClassico(QStringLiteral("finnbg"), [] { MostrarForm(FormBalanco_Gerencial); });
    RegistrarDataModuleBalancoGerencial();
    // Protests of titles ("formprotesta" of the tree menu runs this item) and the reversal of
    // the protest statuses ("formestprotesto"), both of receivables.
    RegistraItemMenuClassico(QStringLiteral("finrecprotesto"), [] {
        MostrarForm<TFormProtesta>(
            FormProtesta, [](TFormProtesta *tela) { tela->TipoConta = QStringLiteral("CR"); });
    });
    RegistraItemMenuClassico(QStringLiteral("FinRecEstprotesto"), [] {
        MostrarForm<TFormEstProtesto>(FormEstProtesto, [](TFormEstProtesto *tela) {
            tela->TipoConta = QStringLiteral("CR");
        });
    });
    // The bordereaux of receivable documents ("formbordero" of the tree menu runs this item) and
    // their printout.
    RegistraItemMenuClassico(QStringLiteral("FinCRBordDoc"), [] {
        MostrarForm<TFormBorDoc>(
            FormBorDoc, [](TFormBorDoc *tela) { tela->TipoConta = QStringLiteral("RECEBER"); });
    });
    RegistrarProjetoBorderoDoc();
    // The collection registers: banks and the bank-slip settings.
    RegistraTela(QStringLiteral("formban"), FormBan);
    RegistraTela(QStringLiteral("frmboleto"), FormBoleto);
    // Anticipation of titles ("formanttit" of the tree menu runs this item).
    RegistraItemMenuClassico(QStringLiteral("fincranttit"), [] { MostrarForm(FormAntTit); });
    // Its reversal ("formestant").
    RegistraItemMenuClassico(QStringLiteral("FinEstAnt"), [] { MostrarForm(FormEstAnt); });
    // Returned cheques ("formdevdoc" of the tree menu runs this item) and their re-presentation
    // ("formreapdoc").
    RegistraItemMenuClassico(QStringLiteral("finnrecdevdoc"), [] { MostrarForm(FormDevDoc); });
    RegistraItemMenuClassico(QStringLiteral("finnreapdoc"), [] { MostrarForm(FormReapDoc); });
    // Promissory notes ("formimprpromissoria" of the tree menu runs this item).
    RegistraItemMenuClassico(QStringLiteral("venfatimprNpromissoria"),
                             [] { MostrarForm(FormImprPromissoria); });
    // The text-mode bank slips the order screens print after a billing.
    TImpressoesVendas boletos;
    boletos.ImprimeBoletosCarregamento = ImprimeBoletosCarregamentoNotas;
    RegistrarImpressoesVendas(boletos);
    // The slip print screen, the slip listing ("frmrelbol" of the tree menu runs this item) and
    // their stored listings.
    RegistraTela(QStringLiteral("formimprbol"), FormImprBol);
    RegistraItemMenuClassico(QStringLiteral("venfatlistbol"), [] { MostrarForm(FrmRelBol); });
    RegistrarProjetosListagemBoletos();
    // Duplicatas and the letters of due-date extension ("formecartapr" of the tree menu runs
    // the letters' item).
    RegistraItemMenuClassico(QStringLiteral("finncarprorrog"), [] { MostrarForm(FormECartaPr); });
    // "formimprdp" of the tree menu runs the duplicatas' item.
    RegistraItemMenuClassico(QStringLiteral("venfatimprdp"), [] { MostrarForm(FormImprDP); });
    RegistrarProjetoDuplicata();
}
