#include "sales/RegistroTelasVendas.h"

#include "sales/FormAutorizDescEspecial.h"
#include "sales/FormCarPV.h"
#include "sales/FormDescPV.h"
#include "sales/FormEstPed.h"
#include "sales/FormPV.h"
#include "shell/RegistroTelas.h"

namespace {

void AbrePedido(const QString &origem, bool modoAdmin)
{
    MostrarForm<TFormPV>(FormPV, [origem, modoAdmin](TFormPV *tela) {
        tela->Origem = origem;
        tela->ModoAdmin = modoAdmin;
    });
}

} // namespace

void RegistrarTelasVendas()
{
    RegistraItemMenuClassico(QStringLiteral("venpvpvoa"),
                             [] { AbrePedido(QStringLiteral("TL"), false); });
    RegistraItemMenuClassico(QStringLiteral("venpvpvop"),
                             [] { AbrePedido(QStringLiteral("OP"), false); });
    RegistraItemMenuClassico(QStringLiteral("VenPedpvAdmin"),
                             [] { AbrePedido(QStringLiteral("TL"), true); });
    RegistraTela(QStringLiteral("formpv"), FormPV);
    RegistraTela(QStringLiteral("formautorizdescespecial"), FormAutorizDescEspecial);
    RegistraTela(QStringLiteral("formdescpv"), FormDescPV);
    RegistraTela(QStringLiteral("formcarpv"), FormCarPV);
    RegistraItemMenuClassico(QStringLiteral("vencarpv"), [] { MostrarForm(FormCarPV); });
    RegistraTela(QStringLiteral("formestped"), FormEstPed);
    RegistraItemMenuClassico(QStringLiteral("venpedvoltarpedidos"),
                             [] { MostrarForm(FormEstPed); });
    RegistraTela(QStringLiteral("frmqtdepv"), FrmQtdePV);
    RegistraItemMenuClassico(QStringLiteral("venpvqtdepv"), [] { MostrarForm(FrmQtdePV); });
}
