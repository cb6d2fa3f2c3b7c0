#include "finance/receivables/RegistroTelasReceber.h"

#include "core/system/Arquivos.h"
#include "finance/receivables/FormBaiEst.h"
#include "finance/receivables/FormBaiRC.h"
#include "finance/receivables/FormCPRRec.h"
#include "finance/receivables/FormCReceb.h"
#include "finance/receivables/FormCRecebCad.h"
#include "finance/receivables/FormCx.h"
#include "finance/receivables/FormFechCX.h"
#include "finance/receivables/FormGrupo_Conta.h"
#include "finance/receivables/FormHistDoc.h"
#include "finance/receivables/FormRenDocCReceb.h"
#include "finance/receivables/FormTB.h"
#include "finance/receivables/FormTBon.h"
#include "finance/receivables/FormTC.h"
#include "finance/receivables/FormTCxMV.h"
#include "finance/receivables/FormTDvCh.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasReceber()
{
    // The settlement screen of each mode, from the classic menu ("formbairec" and "formbaipag"
    // of the tree menu run these items).
    RegistraItemMenuClassico(QStringLiteral("finnbairc"),
                             [] { AbreBaixaTitulos(QStringLiteral("RECEBER")); });
    RegistraItemMenuClassico(QStringLiteral("finnbaipg"),
                             [] { AbreBaixaTitulos(QStringLiteral("PAGAR")); });
    // The settlement reversal with a counter-movement, one screen for both modes.
    RegistraItemMenuClassico(QStringLiteral("fin_estbairc"),
                             [] { AbreEstornoBaixa(QStringLiteral("RECEBER")); });
    RegistraItemMenuClassico(QStringLiteral("fin_estbaicp"),
                             [] { AbreEstornoBaixa(QStringLiteral("PAGAR")); });

    // The receivable titles typed by hand, and their printout.
    RegistraTela(QStringLiteral("formcprrec"), FormCPRRec);
    RegistrarProjetoContaReceber();
    // The receivables browser and the account entry its "Novo (F1)" opens, with the account's
    // printout.
    RegistraTela(QStringLiteral("formcreceb"), FormCReceb);
    RegistrarProjetoConta();
    // Their renegotiation, also the title screen's "&Alterar" preset to the title.
    RegistraTela(QStringLiteral("formrendocrec"), FormRenDocCReceb);
    AbreRenegociacaoReceberPreajustada = [](int parceiro, const QString &numero,
                                            const QDate &lancamento) {
        AbreRenDocCRecebPreajustada(parceiro, numero, lancamento);
    };

    // The history of a financial document, wherever core's MostraHistoricoDocumento is called.
    DefineAbridorHistoricoDocumento([](int documento) { AbreHistoricoDocumento(documento); });

    // The finance registers.
    RegistraTela(QStringLiteral("formtb"), FormTB);
    RegistraTela(QStringLiteral("formtc"), FormTC);
    RegistraTela(QStringLiteral("formtcxmv"), FormTCxMV);
    RegistraTela(QStringLiteral("formtbon"), FormTBon);
    RegistraTela(QStringLiteral("formcx"), FormCx);
    RegistraItemMenuClassico(QStringLiteral("finntdvch"), [] { MostrarForm(FormTDvCh); });
    RegistraTela(QStringLiteral("formgc"), FormGrupo_Conta);
    RegistraTela(QStringLiteral("formgrupo_conta"), FormGrupo_Conta);

    // The daily cash closing (also the main form's link of pending closings) and its listing.
    RegistraTela(QStringLiteral("formfechcx"), FormFechCX);
    RegistrarProjetoRelFechamentos();
}
