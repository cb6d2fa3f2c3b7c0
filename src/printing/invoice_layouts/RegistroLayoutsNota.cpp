/*
 * Connects the invoice printing routines to the rest of the program: layout codes to the functions
 * that print them, two menu items to the printing screen, and the sales side's print requests to
 * the routines that carry them out. All of it happens when RegistrarTelasLayoutsNota runs, so none
 * of these links exists before that call. Codes 39, 41 and 42 go to the graphic module, which
 * receives the code and the selection but not the other arguments. Sales requests arrive as
 * invoice keys and are turned into a filter text plus a list of bound values, which travel
 * together.
 */
#include "printing/invoice_layouts/RegistroLayoutsNota.h"

#include "printing/ChavesNotas.h"
#include "printing/graphic/DMMapa.h"
#include "printing/invoice_layouts/FormImprNF.h"
#include "printing/invoice_layouts/ImprimeNotasFiscais.h"
#include "printing/invoice_layouts/Layout16.h"
#include "printing/invoice_layouts/Layout18.h"
#include "printing/invoice_layouts/Layout19.h"
#include "printing/invoice_layouts/Layout21.h"
#include "printing/invoice_layouts/Layout22.h"
#include "printing/invoice_layouts/Layout23.h"
#include "printing/invoice_layouts/Layout27.h"
#include "printing/invoice_layouts/Layout28.h"
#include "printing/invoice_layouts/Layout29.h"
#include "printing/invoice_layouts/Layout30.h"
#include "printing/invoice_layouts/Layout31.h"
#include "printing/invoice_layouts/Layout32.h"
#include "printing/invoice_layouts/Layout33.h"
#include "printing/invoice_layouts/Layout34.h"
#include "printing/invoice_layouts/Layout35e36.h"
#include "printing/invoice_layouts/Layout37.h"
#include "printing/invoice_layouts/Layout38.h"
#include "printing/invoice_layouts/Layout40.h"
#include "printing/invoice_layouts/LayoutNotaPedido.h"
#include "printing/invoice_layouts/LayoutsFormulario.h"
#include "sales/FaturamentoPVVarejo.h"
#include "shell/RegistroTelas.h"

namespace {

// The screen in its mode; an open one is brought to front as it is.
void AbreImprNF(QChar modo)
{
    // The mode is set only on a screen being created: with the 'I' screen already open, the 'R'
    // item brings it forward still in 'I'.
    MostrarForm<TFormImprNF>(FormImprNF, [modo](TFormImprNF *tela) { tela->ModoImpressao = modo; });
}

} // namespace

void RegistrarTelasLayoutsNota()
{
    RegistrarLayoutNota(2, ImprimeNFLayout2);
    RegistrarLayoutNota(3, ImprimeNFLayout3);
    RegistrarLayoutNota(4, ImprimeNFLayout4);
    RegistrarLayoutNota(5, ImprimeNFLayout5);
    RegistrarLayoutNota(7, ImprimeNFLayout7);
    RegistrarLayoutNota(13, ImprimeNFLayout13);
    RegistrarLayoutNota(15, ImprimeNFLayout15e43);
    RegistrarLayoutNota(16, ImprimeNFLayout16);
    RegistrarLayoutNota(18, ImprimeNFLayout18);
    RegistrarLayoutNota(19, ImprimeNFLayout19);
    RegistrarLayoutNota(20, ImprimeNFLayout20);
    RegistrarLayoutNota(21, ImprimeNFLayout21);
    RegistrarLayoutNota(22, ImprimeNFLayout22);
    RegistrarLayoutNota(23, ImprimeNFLayout23);
    RegistrarLayoutNota(27, ImprimeNFLayout27);
    RegistrarLayoutNota(28, ImprimeNFLayout28);
    RegistrarLayoutNota(29, ImprimeNFLayout29);
    RegistrarLayoutNota(30, ImprimeNFLayout30);
    RegistrarLayoutNota(31, ImprimeNFLayout31);
    RegistrarLayoutNota(32, ImprimeNFLayout32);
    RegistrarLayoutNota(33, ImprimeNFLayout33);
    RegistrarLayoutNota(34, ImprimeNFLayout34);
    // Codes 35 and 36 share one function, as 15 and 43 do. A layout function has no parameter for
    // the code, so it is called in the same way for both.
    RegistrarLayoutNota(35, ImprimeNFLayout35e36);
    RegistrarLayoutNota(36, ImprimeNFLayout35e36);
    RegistrarLayoutNota(37, ImprimeNFLayout37);
    RegistrarLayoutNota(38, ImprimeNFLayout38);
    RegistrarLayoutNota(40, ImprimeNFLayout40);
    RegistrarLayoutNota(25, ImprimeNFLayout25);
    RegistrarLayoutNota(26, ImprimeNFLayout26);
    RegistrarLayoutNota(43, ImprimeNFLayout15e43);
    // the own-form invoices of the graphic print module; the destination text is not theirs
    for (int codigo : {39, 41, 42})
        RegistrarLayoutNota(codigo,
                            [codigo](const TSQLNotasLayout &sql, const QString &, const QString &,
                                     bool) { ObtemDMMapa()->ImprimeNotasGraficas(codigo, sql); });
    RegistraItemMenuClassico(QStringLiteral("venfatimprnf"), [] { AbreImprNF(QLatin1Char('I')); });
    RegistraItemMenuClassico(QStringLiteral("venfatreimprnf"),
                             [] { AbreImprNF(QLatin1Char('R')); });
    TImpressoesVendas vendas;
    // the invoices by their keys, as a bound filter
    vendas.ImprimeNFBalcao = [](const std::vector<TChaveNotaPV> &notas, int empresa) {
        // Without keys there would be nothing to narrow the filter to, so an empty list prints
        // nothing.
        if (notas.empty())
            return;
        QList<Variant> valores;
        // This call fills valores as well as returning the text, so it must come before VarArrayOf
        // reads the list.
        const QString filtro = CondicaoChavesNotas(notas, empresa, valores);
        ImprimeNFBalcao(filtro, empresa, VarArrayOf(valores));
    };
    // an invoice of either nature by its key, as a bound filter, to the port chosen
    vendas.ImprimeNotasFiscais = [](const TChaveNotaPV &nota, const QString &natureza,
                                    const QString &porta) {
        QList<Variant> valores;
        // A list of one key, with the company taken from the key itself, so filter and print call
        // agree on it.
        const QString filtro = CondicaoChavesNotas({nota}, nota.Empresa, valores);
        // The empty strings hold the places of arguments not used here; the order is positional,
        // and natureza and porta must stay between them.
        ImprimeNotasFiscais(nota.Empresa, filtro, QString(), QString(), QString(), natureza, porta,
                            QString(), QString(), QString(), false, false, VarArrayOf(valores));
    };
    // Handed over last, once both callbacks are set. They capture nothing, so they do not depend
    // on this function's locals.
    RegistrarImpressoesVendas(vendas);
}
