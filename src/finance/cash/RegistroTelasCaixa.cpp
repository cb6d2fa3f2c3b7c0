#include "finance/cash/RegistroTelasCaixa.h"

#include "finance/cash/FormAcertoCX.h"
#include "finance/cash/FormBaiVale.h"
#include "finance/cash/FormCPRPag.h"
#include "finance/cash/FormConcCartao.h"
#include "finance/cash/FormConfConta.h"
#include "finance/cash/FormContratoVerba.h"
#include "finance/cash/FormCpagAprov.h"
#include "finance/cash/FormEstFechCX.h"
#include "finance/cash/FormEstornoCaixa.h"
#include "finance/cash/FormLancCXMV.h"
#include "finance/cash/FormLancVale.h"
#include "finance/cash/FormRenDocCPag.h"
#include "finance/cash/FormTransfCaixa.h"
#include "finance/cash/FormTransfCart.h"
#include "finance/cash/FormUtilizacaoVerba.h"
#include "finance/cash/FrmExtrMovCx.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasCaixa()
{
    // The cash statement ("frmextrmovcx" of the tree menu runs this item).
    RegistraItemMenuClassico(QStringLiteral("FinMvCxExtMvCx"), [] { MostrarForm(FrmExtrMovCx); });
    // The bulk reversal of movements ("formestornocaixa" of the tree menu runs this item).
    RegistraItemMenuClassico(QStringLiteral("finncxestorno"),
                             [] { MostrarForm(FormEstornoCaixa); });
    RegistraTela(QStringLiteral("formconfconta"), FormConfConta);
    RegistraTela(QStringLiteral("formcprpag"), FormCPRPag);
    RegistrarProjetoContaPagar();
    // Their renegotiation, also the title screen's "Alterar" preset to the title, and the
    // approval of pending instalments (the title screen's approval button).
    RegistraTela(QStringLiteral("formrendocpag"), FormRenDocCPag);
    AbreRenegociacaoPagarPreajustada = [](int parceiro, const QString &numero,
                                          const QDate &lancamento) {
        AbreRenDocCPagPreajustada(parceiro, numero, lancamento);
    };
    RegistraTela(QStringLiteral("formcpagaprov"), FormCpagAprov);
    RegistraTela(QStringLiteral("formlanccx"), FormLancCXMV);
    RegistraTela(QStringLiteral("formtransf"), FormTransfCaixa);
    RegistraTela(QStringLiteral("formacertocx"), FormAcertoCX);
    // The vouchers: the tree key and the classic item "Lançamento" under "Manutenção de Vales".
    RegistraTela(QStringLiteral("formvale"), FormLancVale);
    RegistraItemMenuClassico(QStringLiteral("FinCRManValeLan"), [] { MostrarForm(FormLancVale); });
    TFormLancVale::RegistrarProjetos();
    // Their settlement: the classic item "Baixa" ("formbaivale" of the tree menu runs it).
    RegistraItemMenuClassico(QStringLiteral("finrecvalebai"), [] { MostrarForm(FormBaiVale); });
    RegistraTela(QStringLiteral("formcontratoverba"), FormContratoVerba);
    RegistraTela(QStringLiteral("formutilizacaoverba"), FormUtilizacaoVerba);
    // The reversal of cash closings ("formestfechcx" of the tree menu runs this item).
    RegistraItemMenuClassico(QStringLiteral("finncxestornofech"),
                             [] { MostrarForm(FormEstFechCX); });
    // Card and factoring reconciliation (the classic item "cadConcCartao" has no handler).
    RegistraTela(QStringLiteral("formconccartao"), FormConcCartao);
    RegistraTela(QStringLiteral("formtransfcart"), FormTransfCart);
}
