/*
 * Ties string keys and menu item names to the product screens' form variables. Screens registered
 * with RegistraTela are given as a key and a variable, while classic-menu items are given as a
 * name and a lambda that shows the form. Those lambdas go through MostraItemClassico, which sets
 * the rights key for the time of the opening. The strings are the link to the rest of the program,
 * so changing one breaks whatever looks the screen up by it.
 */
#include "products/RegistroTelasProdutos.h"

#include "core/forms/PrivilegiosTela.h"
#include "products/FormAdmProduto.h"
#include "products/FormAgrup.h"
#include "products/FormAjusteCusto.h"
#include "products/FormAtuCReal.h"
#include "products/FormAtuPre.h"
#include "products/FormAtuPrecPed.h"
#include "products/FormAtualCusto.h"
#include "products/FormBrinde.h"
#include "products/FormCLP.h"
#include "products/FormCat.h"
#include "products/FormCesta.h"
#include "products/FormConsultaPrecoProduto.h"
#include "products/FormDescQtde.h"
#include "products/FormFam.h"
#include "products/FormLLP.h"
#include "products/FormListaPrecoProduto.h"
#include "products/FormLote.h"
#include "products/FormMarcas.h"
#include "products/FormPrecificacaoLivro.h"
#include "products/FormPreco.h"
#include "products/FormPro.h"
#include "products/FormProServ.h"
#include "products/FormProduto.h"
#include "products/FormProdutoAlternativo.h"
#include "products/FormPromocao.h"
#include "products/FormRestrVenda.h"
#include "products/FormSCat.h"
#include "products/FormSecP.h"
#include "products/FormTabPreco.h"
#include "products/FormUnidade.h"
#include "shell/RegistroTelas.h"

#include <optional>

namespace {

// The screen of a classic-menu item reads its rights by its form key, unless the opening
// already named one.
template <class T> void MostraItemClassico(const char *chave, QPointer<T> &variavel)
{
    // Declared outside the if so that the scope object lives until MostrarForm has returned.
    // Created inside the braces, it would end before the form is opened and the form would not
    // find its key.
    std::optional<TEscopoAberturaTela> escopo;
    // A key already set by the opening is left in force and the optional stays empty. With none
    // set, the item vendaAtu, for example, opens its form under "formatuprecped".
    if (ChaveTelaEmAbertura().isEmpty())
        escopo.emplace(QString::fromLatin1(chave));
    MostrarForm(variavel);
}

} // namespace

void RegistrarTelasProdutos()
{
    // The keys are lower case and need not equal the variable's name: FormMarcas, further down, is
    // registered as "formmarca". Take the key from this list, not from the form's name.
    RegistraTela(QStringLiteral("formsecp"), FormSecP);
    RegistraTela(QStringLiteral("formcat"), FormCat);
    RegistraTela(QStringLiteral("formscat"), FormSCat);
    RegistraTela(QStringLiteral("formunidade"), FormUnidade);
    RegistraTela(QStringLiteral("formmarca"), FormMarcas);
    RegistraTela(QStringLiteral("formproserv"), FormProServ);
    RegistraTela(QStringLiteral("formrestrvenda"), FormRestrVenda);
    RegistraTela(QStringLiteral("formpro"), FormPro);
    RegistraTela(QStringLiteral("formproduto"), FormProduto);
    // The alternative packaging and supplier screens have keys of their own, apart from
    // "formproduto", so each can be addressed separately.
    RegistraTela(QStringLiteral("formprodutouve"), FormProdutoUVE);
    RegistraTela(QStringLiteral("formprodutofpe"), FormProdutoFPE);
    RegistraTela(QStringLiteral("formprecificacaolivro"), FormPrecificacaoLivro);
    RegistraTela(QStringLiteral("formlistaprecoproduto"), FormListaPrecoProduto);
    RegistraTela(QStringLiteral("formconsultaprecoproduto"), FormConsultaPrecoProduto);
    RegistraTela(QStringLiteral("formdescqtde"), FormDescQtde);
    RegistraTela(QStringLiteral("formclp"), FormCLP);
    RegistraTela(QStringLiteral("formatupre"), FormAtuPre);
    RegistraTela(QStringLiteral("formllp"), FormLLP);
    RegistraTela(QStringLiteral("formatualcusto"), FormAtualCusto);
    RegistraTela(QStringLiteral("formatucreal"), FormAtuCReal);
    RegistraTela(QStringLiteral("formajustecusto"), FormAjusteCusto);
    // From here on the first string is the menu item's name, with its own mix of upper and lower
    // case, and the second is the form key: "vendaAtu" and "formatuprecped" name the same screen.
    // The lambdas capture nothing, so the form variable is read when the item runs, not when it is
    // registered.
    RegistraItemMenuClassico(QStringLiteral("vendaAtu"),
                             [] { MostraItemClassico("formatuprecped", FormAtuPrecPed); });
    RegistraItemMenuClassico(QStringLiteral("coproagrup"),
                             [] { MostraItemClassico("formagrup", FormAgrup); });
    RegistraItemMenuClassico(QStringLiteral("ComEnLote"),
                             [] { MostraItemClassico("formlote", FormLote); });
    RegistraItemMenuClassico(QStringLiteral("ComProFam"),
                             [] { MostraItemClassico("formfam", FormFam); });
    RegistraItemMenuClassico(QStringLiteral("coprocesta"),
                             [] { MostraItemClassico("formcesta", FormCesta); });
    RegistraItemMenuClassico(QStringLiteral("copreco"),
                             [] { MostraItemClassico("formpreco", FormPreco); });
    RegistraItemMenuClassico(QStringLiteral("ComerBrinde"),
                             [] { MostraItemClassico("formbrinde", FormBrinde); });
    RegistraItemMenuClassico(QStringLiteral("VenLpTabPreco"),
                             [] { MostraItemClassico("formtabpreco", FormTabPreco); });
    RegistraItemMenuClassico(QStringLiteral("ComPromocao"),
                             [] { MostraItemClassico("formpromocao", FormPromocao); });
    // The key here is "formadmpro" although the variable is FormAdmProduto. Rights are read by the
    // key, so aligning it with the variable's name would detach the rights stored under it.
    RegistraItemMenuClassico(QStringLiteral("ComProAdminPro"),
                             [] { MostraItemClassico("formadmpro", FormAdmProduto); });
}
