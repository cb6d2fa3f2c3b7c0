/*
 * Ties the stock screens to the menu, some under a form key and others as classic-menu items whose
 * action opens the screen through MostraItemEstoque. The purchase-order column pairs are
 * registered apart, through an entry point of their own.
 */
#include "stock/RegistroTelasEstoque.h"

#include "core/data/MontaSQLGravacao.h"
#include "core/forms/PrivilegiosTela.h"
#include "shell/RegistroTelas.h"
#include "stock/FormAjusteEst.h"
#include "stock/FormApp.h"
#include "stock/FormAvarias.h"
#include "stock/FormCompPro.h"
#include "stock/FormConsultaOP.h"
#include "stock/FormConsultaPC.h"
#include "stock/FormDesagregacao.h"
#include "stock/FormHoneyWell.h"
#include "stock/FormICustoPro.h"
#include "stock/FormManEstPend.h"
#include "stock/FormMnQtdeDiverg.h"
#include "stock/FormNFEP.h"
#include "stock/FormOP.h"
#include "stock/FormPedCompra.h"
#include "stock/FormProConvert.h"
#include "stock/FormTransfEstoque.h"
#include "stock/FrmContagemEst.h"
#include "stock/FrmCtrlContagemEst.h"

#include <optional>

namespace {

// The screen of a classic-menu item reads its rights by its form key, unless the opening
// already named one.
template <class T> void MostraItemEstoque(const char *chave, QPointer<T> &variavel)
{
    // The optional lets the scope be created on one branch only and still live until the function
    // returns, so that it covers the MostrarForm call.
    std::optional<TEscopoAberturaTela> escopo;
    // A key set by the opening stays in force; without one, the item ProdOP, for instance, opens
    // its screen under "formop".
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
    RegistraTela(QStringLiteral("formpedcompra"), FormPedCompra);
    RegistraTela(QStringLiteral("formconsultapc"), FormConsultaPC);
    RegistraTela(QStringLiteral("formapp"), FormApp);
    RegistraTela(QStringLiteral("formdesagregacao"), FormDesagregacao);
    RegistraTela(QStringLiteral("formproconvert"), FormProConvert);
    RegistrarFolhasContagem();
    // Reached by the keys "formmnqtdediverg", "formhoneywell", "frmctrlcontagemest" and
    // "frmcontagemest" through these items.
    RegistraItemMenuClassico(QStringLiteral("ManutenodeQuantidadeDivergente1"),
                             [] { MostraItemEstoque("formmnqtdediverg", FormMnQtdeDiverg); });
    // The lambdas capture nothing: the screen variables have static storage and are passed on by
    // reference, so MostrarForm works on the shared pointer itself and not on a copy.
    RegistraItemMenuClassico(QStringLiteral("venhoneywell"),
                             [] { MostraItemEstoque("formhoneywell", FormHoneyWell); });
    RegistraItemMenuClassico(QStringLiteral("utilctrlcontagemest"),
                             [] { MostraItemEstoque("frmctrlcontagemest", FrmCtrlContagemEst); });
    // The key is plain text with no tie to the variable's name, here "formtransestoque" for
    // FormTransfEstoque, so renaming the variable does not change the key.
    RegistraItemMenuClassico(QStringLiteral("transfernciaentreFiliais1"),
                             [] { MostraItemEstoque("formtransestoque", FormTransfEstoque); });
    RegistraItemMenuClassico(QStringLiteral("utilcontagemest"),
                             [] { MostraItemEstoque("frmcontagemest", FrmContagemEst); });
    RegistraItemMenuClassico(QStringLiteral("ProdCompPro"),
                             [] { MostraItemEstoque("formcomppro", FormCompPro); });
    RegistraItemMenuClassico(QStringLiteral("ProdOP"), [] { MostraItemEstoque("formop", FormOP); });
    RegistraItemMenuClassico(QStringLiteral("ProdNFEP"),
                             [] { MostraItemEstoque("formnfep", FormNFEP); });
    RegistraItemMenuClassico(QStringLiteral("ProdConsultaOP"),
                             [] { MostraItemEstoque("formconsultaop", FormConsultaOP); });
    RegistraItemMenuClassico(QStringLiteral("ProdICP"),
                             [] { MostraItemEstoque("formicustoprod", FormICustoPro); });
}

void RegistrarParesColunasEstoque()
{
    // Each row gives a table and two of its columns, in the order RegistraParColunas takes them.
    // QLatin1String does not copy its characters; it can point at these literals because they live
    // as long as the program.
    static const char *const pares[][3] = {
        {"pc", "pcvltotal", "pcvt"},           {"pc", "pcaltusuparcod", "pcfunparcod"},
        {"pci", "pciuvecod", "pciuvessegcod"}, {"pci", "pcivl", "pciprcompra"},
        {"pcpg", "pcpgdtvenc", "pcpgdvenc"},   {"pcpg", "pcpgvl", "pcpgvalor"},
    };
    for (const auto &p : pares)
        RegistraParColunas(QLatin1String(p[0]), QLatin1String(p[1]), QLatin1String(p[2]));
}
