/*
 * Runs the start-up steps of invoicing, which only fill registries kept elsewhere. The first step
 * walks a fixed table and hands over one pair of column names for each row. The second gives the
 * screens their form keys and gives some of them a classic-menu item that opens the same form. It
 * also hands over the function that cancels service notes, so the sales dialog reaches it through
 * a registered callback. Neither step has a condition or returns a result.
 */
#include "invoicing/RegistroFaturamento.h"

#include "core/data/MontaSQLGravacao.h"
#include "invoicing/billing/FormEL.h"
#include "invoicing/billing/FormFat.h"
#include "invoicing/billing/FormFatPed.h"
#include "invoicing/complement/FormComplICMS.h"
#include "invoicing/future/FormVendFut.h"
#include "invoicing/operations/FormCancNF.h"
#include "invoicing/operations/FormNFCCe.h"
#include "invoicing/operations/FormNFCCeServ.h"
#include "invoicing/operations/FormOpNF.h"
#include "invoicing/other/FormContrCob.h"
#include "invoicing/other/FormManNFSai.h"
#include "invoicing/other/FormOutrasNFEs.h"
#include "invoicing/returns/FormDevFornCar.h"
#include "invoicing/returns/FormDevNF.h"
#include "invoicing/service_notes/CancelamentoNotaServico.h"
#include "invoicing/service_notes/FormPVServ.h"
#include "sales/FormExc.h"
#include "shell/RegistroTelas.h"

// Registers the rows in the order written. Nothing here compares the names with the database, so
// each row must be spelled exactly as the table has it.
void RegistrarParesColunasFaturamento()
{
    // A row is the table followed by the two names of one column. The table is part of the pair,
    // as in nfe, where nfenfnum goes with nfnum. Near names are easy to swap: nfvldesc goes with
    // nfvodesc but nfvloutrasdesp with nfvodesp, and in nfi nfipis goes with nfialiqpis while
    // nfipis_cst goes with nficstpiscofinscod. Besides the invoice tables there is one row for
    // estcli.
    static const char *const pares[][3] = {
        {"nf", "nfdtemi", "nfdemi"},
        {"nf", "nfdtsai", "nfdsai"},
        {"nf", "nfhrsai", "nfhsai"},
        {"nf", "nfcadhorario", "nfdlan"},
        {"nf", "nfcadusuparcod", "nffunparcod"},
        {"nf", "nfvl", "nfvc"},
        {"nf", "nfvlpro", "nfvp"},
        {"nf", "nfvlicms", "nfvicms"},
        {"nf", "nfbcicmsst", "nfbcicmssub"},
        {"nf", "nfvlicmsst", "nfvicmssub"},
        {"nf", "nfvlipi", "nfvipi"},
        {"nf", "nfvlfrete", "nfvf"},
        {"nf", "nfvlseguro", "nfvs"},
        {"nf", "nfvloutrasdesp", "nfvodesp"},
        {"nf", "nfvldesc", "nfvodesc"},
        {"nf", "nfvlisento", "nfvisento"},
        {"nf", "nfvloutros", "nfvoutros"},
        {"nf", "nfpesobruto", "nfpesob"},
        {"nf", "nfpesoliq", "nfpesol"},
        {"nf", "nftipofrete", "nftf"},
        {"nf", "nfplpgcod", "nfppcod"},
        {"nf", "nfdevolnum", "nfdevnum"},
        {"nf", "nfdevolserie", "nfdevserie"},
        {"nf", "nfmotivdevolnfcod", "nf_tdvnf_id"},
        {"nf", "nfmotparcod", "nfmotcod"},
        {"nf", "nfcarcod", "nfpvcarcod"},
        {"nf", "nfcarcodorig", "nfpvcarcodorig"},
        {"nf", "nfrcaauxparcod", "nfrcaaltparcod"},
        {"estcli", "estcliuvessegcod", "estcliuvecod"},
        {"nfe", "nfenfempparcod", "nfempparcod"},
        {"nfe", "nfenfparcod", "nfparcod"},
        {"nfe", "nfenfnum", "nfnum"},
        {"nfe", "nfenfserie", "nfserie"},
        {"nfi", "nfiprocod", "nfipprocod"},
        {"nfi", "nfiuvecod", "nfipuvessegcod"},
        {"nfi", "nfivl", "nfivt"},
        {"nfi", "nfivltab", "nfivtab"},
        {"nfi", "nficfopcod", "nfigtcfopcod"},
        {"nfi", "nficstcod", "nfigtcst"},
        {"nfi", "nficsosncod", "nfigtcsosncod"},
        {"nfi", "nfibcicms", "nfivbcicms"},
        {"nfi", "nfibcicmsst", "nfivbcicmsret"},
        {"nfi", "nfivlicmsst", "nfivret"},
        {"nfi", "nfivlipi", "nfivipi"},
        {"nfi", "nfialiqipi", "nfipercipi"},
        {"nfi", "nfivlisento", "nfivisento"},
        {"nfi", "nfivloutros", "nfivoutros"},
        {"nfi", "nfivldesc", "nfivdesc"},
        {"nfi", "nfivldesprat", "nfivdesprat"},
        {"nfi", "nfivldespnrat", "nfivdespnrat"},
        {"nfi", "nfivloutrasdesp", "nfivodesp"},
        {"nfi", "nfivlfrete", "nfi_frete"},
        {"nfi", "nfivlseguro", "nfi_seguro"},
        {"nfi", "nfivlvensug", "nfivvsug"},
        {"nfi", "nficustoreal", "nficre"},
        {"nfi", "nfialiqpis", "nfipis"},
        {"nfi", "nfialiqcofins", "nficofins"},
        {"nfi", "nfipercredbcicms", "nfigtpercrbcicms"},
        {"nfi", "nfipercredbcicmsst", "nfigtpercrbcicmsret"},
        {"nfi", "nfivlcredicmssn", "nfivcredicmssn"},
        {"nfi", "nfialiqcredsn", "nfipcredsn"},
        {"nfi", "nficstpiscofinscod", "nfipis_cst"},
        {"nfilote", "nfilotenfempparcod", "nfiltnfempparcod"},
        {"nfilote", "nfilotenfparcod", "nfiltnfparcod"},
        {"nfilote", "nfilotenfnum", "nfiltnfnum"},
        {"nfilote", "nfilotenfserie", "nfiltnfserie"},
        {"nfilote", "nfiloteprocod", "nfiltprocod"},
        {"nfilote", "nfiloteuvecod", "nfiltuvessegcod"},
        {"nfilote", "nfiloteuvemult", "nfiltuvemult"},
        {"nfilote", "nfiloteqtde", "nfiltqtde"},
        {"nfilote", "nfilotelotecod", "nfiltid"},
    };
    // Each `p` is a row of three pointers, so the first pass registers nf with nfdtemi and nfdemi.
    // QLatin1String wraps the characters without copying them, which holds because string literals
    // live as long as the program.
    for (const auto &p : pares)
        RegistraParColunas(QLatin1String(p[0]), QLatin1String(p[1]), QLatin1String(p[2]));
}

// A screen reached both ways needs two calls, one for its form key and one for its menu item.
// Those with the first call alone, such as formopnf and formel, get no classic item here.
void RegistrarTelasFaturamento()
{
    RegistraTela(QStringLiteral("formopnf"), FormOpNF);
    RegistraTela(QStringLiteral("formel"), FormEL);
    RegistraTela(QStringLiteral("formfatped"), FormFatPed);
    RegistraTela(QStringLiteral("formfat"), FormFat);
    // The lambda captures nothing and names the form itself, so the form is looked up when the
    // item is chosen, not while the items are being registered.
    RegistraItemMenuClassico(QStringLiteral("venfatfatPed"), [] { MostrarForm(FormFatPed); });
    RegistraItemMenuClassico(QStringLiteral("venfatfat"), [] { MostrarForm(FormFat); });
    RegistraTela(QStringLiteral("formcancnf"), FormCancNF);
    RegistraItemMenuClassico(QStringLiteral("venfatcancnf"), [] { MostrarForm(FormCancNF); });
    RegistraTela(QStringLiteral("formdevnf"), FormDevNF);
    RegistraTela(QStringLiteral("formnfcce"), FormNFCCe);
    RegistraTela(QStringLiteral("formnfcceserv"), FormNFCCeServ);
    RegistraTela(QStringLiteral("formoutrasnfes"), FormOutrasNFEs);
    RegistraTela(QStringLiteral("formvendfut"), FormVendFut);
    RegistraTela(QStringLiteral("formcomplicms"), FormComplICMS);
    RegistraTela(QStringLiteral("formpvserv"), FormPVServ);
    // The classic item of the screen registered above under formdevnf; the two calls need not be
    // adjacent.
    RegistraItemMenuClassico(QStringLiteral("vendevnf"), [] { MostrarForm(FormDevNF); });
    RegistraTela(QStringLiteral("formdevforncar"), FormDevFornCar);
    RegistraItemMenuClassico(QStringLiteral("codevforncar"), [] { MostrarForm(FormDevFornCar); });
    // The deletion-with-reason dialog (sales) cancels service notes through this.
    RegistrarCancelamentoNotaServico(CancelaNotaServico);

    RegistraTela(QStringLiteral("formmannfsai"), FormManNFSai);
    // The item name is used as it stands: changing its spelling would register a different item.
    RegistraItemMenuClassico(QStringLiteral("ManutenoNotaFiscaldeSada1"),
                             [] { MostrarForm(FormManNFSai); });
    RegistraTela(QStringLiteral("formcontrcob"), FormContrCob);
    RegistraItemMenuClassico(QStringLiteral("FinContrCob"), [] { MostrarForm(FormContrCob); });
}
