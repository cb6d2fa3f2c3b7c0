#include "pos/RegistroTelasPDV.h"

#include "pos/FormCaixaBalcao.h"
#include "pos/FormECF.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasPDV()
{
    RegistraTela(QStringLiteral("formcaixabalcao"), FormCaixaBalcao);
    RegistraItemMenuClassico(QStringLiteral("finreccaixabalcao"),
                             [] { MostrarForm(FormCaixaBalcao); });
    RegistraTela(QStringLiteral("formecf"), FormECF);
    RegistraItemMenuClassico(QStringLiteral("VenPedECF"), [] {
        MostrarForm<TFormECF>(FormECF, [](TFormECF *tela) { tela->Canal = QStringLiteral("BL"); });
    });
}
