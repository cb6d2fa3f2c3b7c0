#include "stock/RegistroTelasEstoque.h"

#include "core/forms/PrivilegiosTela.h"
#include "shell/RegistroTelas.h"
#include "stock/FormAjusteEst.h"
#include "stock/FormAvarias.h"
#include "stock/FormManEstPend.h"
#include "stock/FormMnQtdeDiverg.h"

#include <optional>

void RegistrarTelasEstoque()
{
    RegistraTela(QStringLiteral("formajusteest"), FormAjusteEst);
    RegistraTela(QStringLiteral("formmanestpend"), FormManEstPend);
    RegistraTela(QStringLiteral("formavarias"), FormAvarias);
    // "formmnqtdediverg" reaches the screen through its classic-menu item; the screen reads its
    // rights by that key unless the opening already named one.
    RegistraItemMenuClassico(QStringLiteral("ManutenodeQuantidadeDivergente1"), [] {
        std::optional<TEscopoAberturaTela> escopo;
        if (ChaveTelaEmAbertura().isEmpty())
            escopo.emplace(QStringLiteral("formmnqtdediverg"));
        MostrarForm(FormMnQtdeDiverg);
    });
}
