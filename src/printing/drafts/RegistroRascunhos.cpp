/*
 * Connects the draft layouts to the parts of the program that ask for them. RegistrarRascunhos
 * files each print function under its layout name, registers the general draft routine as
 * "RASCUNHO_NF", and hands the sales code a callback that prints invoices from a list of keys.
 * That callback turns the keys into a select with bound parameters and passes both to
 * ImprimeRascunhoNF.
 */
#include "core/data/Sessao.h"
#include "printing/ChavesNotas.h"
#include "printing/drafts/RascunhoLay0001.h"
#include "printing/drafts/RascunhoLayout.h"
#include "printing/drafts/RascunhoPagina66.h"
#include "printing/drafts/RascunhoTesmoral.h"
#include "printing/manager/RotinasTextoGerImpr.h"
#include "sales/FaturamentoPVVarejo.h"

namespace {

// The draft of invoices by their keys (bound), in the invoice path's order, with the caller's
// flags (a billing: no count message, the authorization copies; a goods receipt: the count, no
// copies).
void ImprimeRascunhoNotasPV(const std::vector<TChaveNotaPV> &notas, const QString &impressora,
                            bool mostraTotal, bool imprimeAutorizacao)
{
    // Without keys there is nothing to print, and no query is built.
    if (notas.empty())
        return;
    QList<Variant> parametros;
    // Fills parametros while it builds the condition, so it must run before VarArrayOf reads the
    // list, and the text and the values must travel together.
    const QString chaves = CondicaoChavesNotas(notas, Sessao.CodigoEmpresa, parametros);
    // The left join keeps invoices that have no order; their pvnomecliente and pvecfcpf are then
    // null.
    const QString selecao =
        QStringLiteral("select nf.*, pvnomecliente, pvecfcpf from nf left join pv on pvcod = "
                       "nfpvcod and pvempparcod = nfempparcod where nfcod > 0 and ") +
        chaves + QStringLiteral(" Order by nfpvcarcod,nfparcod,nfnum");
    ImprimeRascunhoNF(selecao, impressora, mostraTotal, imprimeAutorizacao, false,
                      VarArrayOf(parametros));
}

} // namespace

void RegistrarRascunhos()
{
    // All these functions share one signature, so a new layout needs a matching function and a
    // name not yet used here.
    RegistrarLayoutRascunho(QStringLiteral("lay0001"), ImprimeRascunhoLay0001);
    RegistrarLayoutRascunho(QStringLiteral("lay0002"), ImprimeRascunhoLay0002);
    RegistrarLayoutRascunho(QStringLiteral("LAY_RASCUNHO_MERIDALE"), ImprimeRascunhoMeridale);
    RegistrarLayoutRascunho(QStringLiteral("LAY_RASCUNHO_CARVU"), ImprimeRascunhoCarvu);
    RegistrarLayoutRascunho(QStringLiteral("lay0003"), ImprimeRascunhoLay0003);
    RegistrarLayoutRascunho(QStringLiteral("LAY_RASCUNHO_KALPERIS"), ImprimeRascunhoKalperis);
    RegistrarLayoutRascunho(QStringLiteral("LAY_RASCUNHO_VIRONEZA"), ImprimeRascunhoVironeza);
    RegistrarLayoutRascunho(QStringLiteral("LAY_RASCUNHO_TESMORAL"), ImprimeRascunhoTesmoral);
    RegistrarRotinaTextoGerImpr(QStringLiteral("RASCUNHO_NF"), ImprimeRascunhoLayout);
    TImpressoesVendas vendas;
    vendas.ImprimeRascunhoNF = ImprimeRascunhoNotasPV;
    RegistrarImpressoesVendas(vendas);
}
