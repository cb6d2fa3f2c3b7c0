/*
 * Fills the registries through which the sales screens are opened by name or by menu item. One
 * screen can serve several menu items: the item's action sets the origin, channel or admin mode
 * that tells the uses apart, while registration by name passes only the form variable. The menu
 * actions are lambdas, so registering them shows no screen.
 */
#include "sales/RegistroTelasVendas.h"

#include "sales/FormAutorizDescEspecial.h"
#include "sales/FormCarPV.h"
#include "sales/FormDescPV.h"
#include "sales/FormEstPed.h"
#include "sales/FormPV.h"
#include "sales/FormPVAprov.h"
#include "sales/FormPVBalcao.h"
#include "sales/FormPVvarejo.h"
#include "sales/ImpressaoPedido.h"
#include "shell/RegistroTelas.h"

namespace {

void AbrePedido(const QString &origem, bool modoAdmin)
{
    // Captured by value, so the settings do not depend on this call's parameters still existing
    // when the screen is set up.
    MostrarForm<TFormPV>(FormPV, [origem, modoAdmin](TFormPV *tela) {
        tela->Origem = origem;
        tela->ModoAdmin = modoAdmin;
    });
}

} // namespace

void RegistrarTelasVendas()
{
    RegistrarProjetoPedidoVenda();
    RegistraItemMenuClassico(QStringLiteral("venpvpvoa"),
                             [] { AbrePedido(QStringLiteral("TL"), false); });
    RegistraItemMenuClassico(QStringLiteral("venpvpvop"),
                             [] { AbrePedido(QStringLiteral("OP"), false); });
    // Same origin as the first entry; only the admin flag differs.
    RegistraItemMenuClassico(QStringLiteral("VenPedpvAdmin"),
                             [] { AbrePedido(QStringLiteral("TL"), true); });
    RegistraTela(QStringLiteral("formpv"), FormPV);
    RegistraTela(QStringLiteral("formpvaprov"), FormPVAprov);
    RegistraItemMenuClassico(QStringLiteral("venaprov"), [] {
        MostrarForm<TFormPVAprov>(FormPVAprov,
                                  [](TFormPVAprov *tela) { tela->Canal = QStringLiteral("TL"); });
    });
    RegistraTela(QStringLiteral("formautorizdescespecial"), FormAutorizDescEspecial);
    RegistraTela(QStringLiteral("formdescpv"), FormDescPV);
    RegistraTela(QStringLiteral("formpvvarejo"), FormPVvarejo);
    RegistraItemMenuClassico(QStringLiteral("venpedvarejo"), [] {
        MostrarForm<TFormPVvarejo>(FormPVvarejo,
                                   [](TFormPVvarejo *tela) { tela->Canal = QStringLiteral("BL"); });
    });
    RegistraTela(QStringLiteral("formpvbalcao"), FormPVBalcao);
    // This screen takes "BL" as Origem, while the retail one above takes it as Canal.
    RegistraItemMenuClassico(QStringLiteral("venpvbalcao"), [] {
        MostrarForm<TFormPVBalcao>(
            FormPVBalcao, [](TFormPVBalcao *tela) { tela->Origem = QStringLiteral("BL"); });
    });
    RegistraTela(QStringLiteral("formcarpv"), FormCarPV);
    RegistraItemMenuClassico(QStringLiteral("vencarpv"), [] { MostrarForm(FormCarPV); });
    RegistraTela(QStringLiteral("formestped"), FormEstPed);
    RegistraItemMenuClassico(QStringLiteral("venpedvoltarpedidos"),
                             [] { MostrarForm(FormEstPed); });
    // FrmQtdePV has no header of its own here and comes in through one of the includes above.
    RegistraTela(QStringLiteral("frmqtdepv"), FrmQtdePV);
    RegistraItemMenuClassico(QStringLiteral("venpvqtdepv"), [] { MostrarForm(FrmQtdePV); });
}
