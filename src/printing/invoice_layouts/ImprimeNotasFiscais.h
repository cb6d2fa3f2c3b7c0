#pragma once

#include "platform/rtl/Variant.h"
#include "printing/MarcaNotasImpressas.h"

#include <QList>
#include <QString>

#include <functional>

// An invoice layout's entry: the layout SELECT of its invoices (one row per invoice, ordered by
// number and loading), the reprint reason, the destination (a printer, "<Arquivo>" for the
// desktop text file) and whether to end with the count message.
using TImprimeLayoutNota = std::function<void(const TSQLNotasLayout &sql, const QString &motivo,
                                              const QString &destino, bool avisar)>;

// The routine that prints a layout code ("ImprimeNFLayout2", "ImprimeNFLayout15e43", the
// graphic reports of 39, 41 and 42 …); empty for a code the dispatcher does not print.
QString RotinaLayoutNota(int codigo);
// The codes of the dispatcher's table, ascending (the draft's 6 among them).
QList<int> CodigosLayoutNota();
// Whether an entry is registered for the code (the dispatcher then prints it, rather than telling
// that the function is not available yet).
bool LayoutNotaRegistrado(int codigo);
// Fills the entry of a layout code of the table (an empty function empties it); another code is
// refused (Exception). Code 6, the draft invoice, is the dispatcher's own.
void RegistrarLayoutNota(int codigo, TImprimeLayoutNota imprime);

// The selection text of the invoices of a print ("From opnf join nf on …"): the outgoing ('S')
// or incoming ('E') invoices of `empresa` that the conditions pick (`filtroNota`, `filtroNumero`
// and `filtroSerie` on nf, `filtroItem` on nfi, joined only then), never cancelled ones or work
// copies, with their operation's layout in `eol`; `statusCarregamento` leaves out invoices whose
// loading has a history row of that status; `situacaoImpressa` "N" keeps those never printed
// ('IM' history row), another text those printed before, empty either. A status or nature that
// is not a short code is refused (Exception).
QString MontaSelecaoNotas(int empresa, const QString &filtroNota, const QString &filtroItem,
                          const QString &filtroNumero, const QString &filtroSerie,
                          const QString &natureza, const QString &situacaoImpressa,
                          const QString &statusCarregamento);
// The layout SELECT of one code over a selection text: the invoice columns every layout reads
// (nfvol never 0 nor null), the draft layouts' names of the twin columns beside them, ordered
// by number and loading.
QString MontaSQLNotasLayout(const QString &selecao, int codigo);

// Prints the selected invoices, layout code by layout code in ascending order, each to its
// destination: `impressora` empty is the layout's printer (el.elimp), "Escolhe" asks for every
// code, anything else goes to the layouts as it stands ("<Impressora>": the layout's printer);
// with `avisar` every code after the first is asked for too, and the layouts end with their
// count message. Under the company's series-G rule a series "G" sales layout takes `impressora`
// and the draft (code 6) is marked printed and printed only with `rascunhoBalcao`. A destination
// that ends up empty is asked for; a cancelled question skips the code. `parametros` carries
// the values of the filters' bound parameters. Nothing selected: "Não existe nada a ser
// impresso.". A code whose layout this version lacks is told and skipped.
void ImprimeNotasFiscais(int empresa, const QString &filtroNota, const QString &filtroItem,
                         const QString &filtroNumero, const QString &filtroSerie,
                         const QString &natureza, const QString &impressora, const QString &motivo,
                         const QString &situacaoImpressa, const QString &statusCarregamento,
                         bool avisar, bool rascunhoBalcao, const Variant &parametros = Variant());

// The invoice just issued at the counter, on its layout: the printer asked and the count told
// when the company's `conf_balcao_nf_escolhe_impr` is 'S', else the layout's printer, silently;
// whatever its print history.
void ImprimeNFBalcao(const QString &filtroNF, int empresa, const Variant &parametros = Variant());
