/*
 * Hands the rest of the program two sets of names: the keys and classic-menu items that lead to
 * the fiscal screens, and the pairs of column names filed under gt. The two functions share no
 * state here, and neither shows a screen itself. A screen may be registered by key, by menu item
 * or by both, so a new one needs an entry for each way it is to be reached.
 */
#include "fiscal/RegistroTelasFiscal.h"

#include "core/data/MontaSQLGravacao.h"
#include "fiscal/book/FormAmbienteSorvani.h"
#include "fiscal/book/FormLivro_Eletronico.h"
#include "fiscal/confrontation/FormConfrontoFiscal.h"
#include "fiscal/exports/FormExportaTerceiros.h"
#include "fiscal/exports/FormLFREA.h"
#include "fiscal/exports/FormROI.h"
#include "fiscal/listings/FormLFPISCOFINS.h"
#include "fiscal/listings/FormLFPeriodo.h"
#include "fiscal/listings/FormListagemFiscal.h"
#include "fiscal/listings/FormRelFiscalIcmsRegSaida.h"
#include "fiscal/registers/FormBeneficios.h"
#include "fiscal/registers/FormCEST.h"
#include "fiscal/registers/FormCadCst.h"
#include "fiscal/registers/FormEstGT.h"
#include "fiscal/registers/FormGruposTributacao.h"
#include "fiscal/registers/FormRegTrib.h"
#include "fiscal/registers/FormVInscr.h"
#include "fiscal/rules/FormTribBenef.h"
#include "fiscal/rules/FormTribEmpTransf.h"
#include "fiscal/rules/FormTribEntrada.h"
#include "fiscal/rules/FormTributacao.h"
#include "fiscal/sintegra/FormSintegra.h"
#include "shell/RegistroTelas.h"

// RegistraTela receives the form under its key, while a menu item receives a lambda, so
// MostrarForm runs when that lambda is called and not during registration. The lambdas capture
// nothing, so they stay valid after this function returns.
void RegistrarTelasFiscal()
{
    RegistraTela(QStringLiteral("formcadcst"), FormCadCst);
    RegistraTela(QStringLiteral("formcest"), FormCEST);
    RegistraTela(QStringLiteral("formregtrib"), FormRegTrib);
    RegistraItemMenuClassico(QStringLiteral("caregtrib"), [] { MostrarForm(FormRegTrib); });
    // The keys formbenef and formbenf differ by one letter but lead to two different forms; of the
    // two, only FormBenf also gets a menu item here.
    RegistraTela(QStringLiteral("formbenef"), FormBenef);
    RegistraTela(QStringLiteral("formbenf"), FormBenf);
    RegistraItemMenuClassico(QStringLiteral("cadbenf"), [] { MostrarForm(FormBenf); });
    RegistraTela(QStringLiteral("formgt"), FormGT);
    RegistraTela(QStringLiteral("formgtentr"), FormGtEntr);
    RegistraTela(QStringLiteral("formestgt"), FormEstGT);
    RegistraTela(QStringLiteral("formtrib"), FormTrib);
    RegistraTela(QStringLiteral("formtribpro"), FormTribPro);
    RegistraTela(QStringLiteral("formtribbenef"), FormTribBenef);
    // A key need not match its form's name: formtribentr stands for FormTribEntrada, and
    // formtribtransf for FormTribEmpTransf.
    RegistraTela(QStringLiteral("formtribentr"), FormTribEntrada);
    RegistraTela(QStringLiteral("formtribtransf"), FormTribEmpTransf);
    RegistraItemMenuClassico(QStringLiteral("cadgtentr"), [] { MostrarForm(FormGtEntr); });
    RegistraTela(QStringLiteral("formlivro_eletronico"), FormLivro_Eletronico);
    RegistraItemMenuClassico(QStringLiteral("contLivroEletronico"),
                             [] { MostrarForm(FormLivro_Eletronico); });
    // This form and the next are registered through their menu items alone, so no key in this
    // function leads to them.
    RegistraItemMenuClassico(QStringLiteral("UtiSorvani"),
                             [] { MostrarForm(FormAmbienteSorvani); });
    RegistraItemMenuClassico(QStringLiteral("UtiExportaContabil"),
                             [] { MostrarForm(FormExportaTerceiros); });
    RegistraTela(QStringLiteral("formsintegra"), FormSintegra);
    RegistraTela(QStringLiteral("formroi"), FormROI);
    RegistraTela(QStringLiteral("frmconfrontofiscal"), FrmConfrontoFiscal);
    RegistraItemMenuClassico(QStringLiteral("utilconfrontofiscal"),
                             [] { MostrarForm(FrmConfrontoFiscal); });
    RegistraTela(QStringLiteral("formlfpiscofins"), FormLFPISCOFINS);
    RegistraItemMenuClassico(QStringLiteral("contlfpiscofins"),
                             [] { MostrarForm(FormLFPISCOFINS); });
    RegistrarProjetosPISCOFINS();
    RegistraTela(QStringLiteral("formlfapicms"), FormLFApICMS);
    RegistraTela(QStringLiteral("frmlfapvencpf"), FrmLFApVenCPF);
    RegistraItemMenuClassico(QStringLiteral("contrvencpf"), [] { MostrarForm(FrmLFApVenCPF); });
    RegistraTela(QStringLiteral("formlfcredout"), FormLFCredOut);
    RegistraTela(QStringLiteral("formlfregent"), FormLFRegEnt);
    RegistraTela(QStringLiteral("formlfreginv"), FormLFRegInv);
    RegistraTela(QStringLiteral("formlfregsaicpf"), FormLFRegSaiCPF);
    RegistraItemMenuClassico(QStringLiteral("contlfregsaicpf"),
                             [] { MostrarForm(FormLFRegSaiCPF); });
    RegistraTela(QStringLiteral("formrelfiscalicmsregsaida"), FormRelFiscalIcmsRegSaida);
    RegistraTela(QStringLiteral("formlflistacfop"), FormLFListaCFOP);
    RegistraItemMenuClassico(QStringLiteral("contlfregsaiItem"),
                             [] { MostrarForm(FormLFRegItem); });
    RegistraItemMenuClassico(QStringLiteral("contlfreginvcred"),
                             [] { MostrarForm(FormLFRegInvCredito); });
    RegistraItemMenuClassico(QStringLiteral("contlfrea"), [] { MostrarForm(FormLFREA); });
    RegistraTela(QStringLiteral("formlistavalorressarc"), FormListaValorRessarc);
    // Two menu names lead to the same form, so a change to FormVInscr shows under both.
    RegistraItemMenuClassico(QStringLiteral("contvinscr"), [] { MostrarForm(FormVInscr); });
    RegistraItemMenuClassico(QStringLiteral("UtiVIncr"), [] { MostrarForm(FormVInscr); });
}

void RegistrarParesColunasFiscal()
{
    // Each row holds the register's column and then its twin, and swapping the two would swap
    // their roles in the call below. The twins are spelled out because no single rule yields them:
    // gtcstcod just loses its ending to become gtcst, while gtpercdescisencaocond becomes
    // gt_perc_desconto_isencao.
    static const char *const pares[][2] = {
        {"gtcstcod", "gtcst"},
        {"gtpercredbc", "gtpercrbcicms"},
        {"gtmodalidbcicms", "gtmodbcicms"},
        {"gtmensagem", "gtmens"},
        {"gtstiva", "gtaliqiva"},
        {"gtstaliqicms", "gtaliqicmsret"},
        {"gtstpercredbc", "gtpercrbcicmsret"},
        {"gtstmodalidbcicms", "gtmodbcicmsret"},
        {"gtperccredicmssn", "gtpcredsn"},
        {"gtpercdescisencaocond", "gt_perc_desconto_isencao"},
        {"gtncontribcstcod", "gtcstncontricms"},
        {"gtncontribaliqicms", "gtaliqicmsncontricms"},
        {"gtncontribcfopcod", "gtcfopncontricms"},
        {"gtncontribpercredbc", "gtpercrbcicmsncontricms"},
        {"gtncontribmodalidbcicms", "gtmodbcicmsncontr"},
    };
    // The first row, for example, registers gtcstcod with gtcst under gt. The names are read as
    // Latin-1, so a new row must keep to those characters.
    for (const auto &p : pares)
        RegistraParColunas(QStringLiteral("gt"), QLatin1String(p[0]), QLatin1String(p[1]));
}
