/*
 * Registers each counter screen twice: under a form key, with its global form pointer, and under a
 * classic menu item, with an action that shows it. Registering opens nothing; the screens appear
 * when an action runs.
 */
#include "pos/RegistroTelasPDV.h"

#include "pos/FormCaixaBalcao.h"
#include "pos/FormCaixaBalcaoTEF.h"
#include "pos/FormCancelaCupomECF.h"
#include "pos/FormECF.h"
#include "pos/FormECFUtil.h"
#include "pos/FormImportaECF.h"
#include "pos/FormMaqECF.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasPDV()
{
    RegistraTela(QStringLiteral("formcaixabalcao"), FormCaixaBalcao);
    // The action captures nothing: it reads the global pointer when the item is chosen, not at
    // registration.
    RegistraItemMenuClassico(QStringLiteral("finreccaixabalcao"),
                             [] { MostrarForm(FormCaixaBalcao); });
    RegistraTela(QStringLiteral("formcaixabalcaotef"), FormCaixaBalcaoTEF);
    RegistraItemMenuClassico(QStringLiteral("finreccaixabalcaotef"),
                             [] { MostrarForm(FormCaixaBalcaoTEF); });
    RegistraTela(QStringLiteral("formecf"), FormECF);
    RegistraItemMenuClassico(QStringLiteral("VenPedECF"), [] {
        // This is the one entry that hands MostrarForm a callback, which sets the screen's channel
        // to "BL"; the "formecf" key above carries no such setting.
        MostrarForm<TFormECF>(FormECF, [](TFormECF *tela) { tela->Canal = QStringLiteral("BL"); });
    });
    RegistraTela(QStringLiteral("formecfutil"), FormECFUtil);
    RegistraItemMenuClassico(QStringLiteral("VenPedECFUtil"), [] { MostrarForm(FormECFUtil); });
    RegistraTela(QStringLiteral("formcancelarcupom"), FormCancelaCupomECF);
    RegistraItemMenuClassico(QStringLiteral("VenPedCancECF"),
                             [] { MostrarForm(FormCancelaCupomECF); });
    RegistraTela(QStringLiteral("formmaqecf"), FormMaqECF);
    RegistraItemMenuClassico(QStringLiteral("VenPedMaqECF"), [] { MostrarForm(FormMaqECF); });
    RegistraTela(QStringLiteral("formimportaecf"), FormImportaECF);
    RegistraItemMenuClassico(QStringLiteral("contImportarECF"),
                             [] { MostrarForm(FormImportaECF); });
}
