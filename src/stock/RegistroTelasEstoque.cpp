#include "stock/RegistroTelasEstoque.h"

#include "core/forms/PrivilegiosTela.h"
#include "shell/RegistroTelas.h"
#include "stock/FormAjusteEst.h"
#include "stock/FormAvarias.h"
#include "stock/FormHoneyWell.h"
#include "stock/FormManEstPend.h"
#include "stock/FormMnQtdeDiverg.h"
#include "stock/FrmContagemEst.h"
#include "stock/FrmCtrlContagemEst.h"

#include <optional>

namespace {

// The screen of a classic-menu item reads its rights by its form key, unless the opening
// already named one.
template <class T> void MostraItemEstoque(const char *chave, QPointer<T> &variavel)
{
    std::optional<TEscopoAberturaTela> escopo;
    if (ChaveTelaEmAbertura().isEmpty())
        escopo.emplace(QString::fromLatin1(chave));
    MostrarForm(variavel);
}

} // namespace

void RegistrarTelasEstoque()
{
    RegistraTela(QStringLiteral("formajusteest"), FormAjusteEst);
    RegistraTela(QStringLiteral("formmanestpend"), FormManEstPend);
    RegistraTela(QStringLiteral("formavarias"), FormAvarias);
    RegistrarFolhasContagem();
    // Reached by the keys "formmnqtdediverg", "formhoneywell", "frmctrlcontagemest" and
    // "frmcontagemest" through these items.
    RegistraItemMenuClassico(QStringLiteral("ManutenodeQuantidadeDivergente1"),
                             [] { MostraItemEstoque("formmnqtdediverg", FormMnQtdeDiverg); });
    RegistraItemMenuClassico(QStringLiteral("venhoneywell"),
                             [] { MostraItemEstoque("formhoneywell", FormHoneyWell); });
    RegistraItemMenuClassico(QStringLiteral("utilctrlcontagemest"),
                             [] { MostraItemEstoque("frmctrlcontagemest", FrmCtrlContagemEst); });
    RegistraItemMenuClassico(QStringLiteral("utilcontagemest"),
                             [] { MostraItemEstoque("frmcontagemest", FrmContagemEst); });
}
