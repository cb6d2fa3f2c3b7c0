/*
 * Keeps a percentage and its value in step as the user moves between edits. Entering an edit
 * clears the flag Alterado, a change sets it, and leaving recomputes the partner edits when it is
 * set, then runs the screen's callback if there is one. The first class handles one value on one
 * base; the second carries one percentage to a unit value and a total value. Amounts are read from
 * the edits' text each time, so no number is kept between events.
 */
#include "products/PercValorEdits.h"

#include "core/controls/CompCtrl.h"
#include "core/text/Texto.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Edit.h"

namespace {

const QString MascaraValor = QStringLiteral("#,##0.0000");
const QString MascaraPerc = QStringLiteral("#,##0.00");

double Numero(const TCustomEdit *edit)
{
    return ExtraiValor(edit->Text());
}

bool SomenteLeitura(QObject *sender)
{
    // A sender that is not a TCustomEdit, or is null, counts as editable, so the colour handling
    // still runs for it.
    auto *edit = qobject_cast<TCustomEdit *>(sender);
    return edit && edit->ReadOnly();
}

void EntradaComDestaque(QObject *sender, bool &alterado)
{
    if (!SomenteLeitura(sender))
        DestacaControle(sender);
    // Cleared for read-only edits too. Whatever set the flag earlier, such as text written by
    // code, then does not count as a change to the edit being entered.
    alterado = false;
}

void SaidaRestaurando(QObject *sender)
{
    if (!SomenteLeitura(sender))
        RestauraCorControle(sender);
}

// The percentage `valor` / `base` × 100, 0 for a base not above 0.
double Percentual(double valor, double base)
{
    return base > 0 ? valor / base * 100 : 0;
}

} // namespace

TPercValorEdits::TPercValorEdits(TCustomEdit *editPerc, TCustomEdit *editValor,
                                 TCustomEdit *editBase, std::function<void()> recalcula)
    : QObject(editPerc)
    , EditPerc(editPerc)
    , EditValor(editValor)
    , EditBase(editBase)
    , recalcula_(std::move(recalcula))
{
    for (TCustomEdit *e : {EditPerc, EditValor}) {
        e->OnChange = [this](QObject *s) { MarcaAlterado(s); };
        e->OnEnter = [this](QObject *s) { Entrada(s); };
    }
    EditPerc->OnExit = [this](QObject *s) { SaidaPerc(s); };
    EditValor->OnExit = [this](QObject *s) { SaidaValor(s); };
}

void TPercValorEdits::MarcaAlterado(QObject *)
{
    Alterado = true;
}

void TPercValorEdits::Entrada(QObject *sender)
{
    EntradaComDestaque(sender, Alterado);
}

void TPercValorEdits::SaidaPerc(QObject *sender)
{
    SaidaRestaurando(sender);
    const double base = Numero(EditBase);
    // The base was read just now, so a base edited since the last visit is the one used. A false
    // result means nothing was written, and the callback is skipped.
    if (CalculaValorPorPerc(Alterado, EditPerc, EditValor, base) && recalcula_)
        recalcula_();
}

void TPercValorEdits::SaidaValor(QObject *sender)
{
    SaidaRestaurando(sender);
    const double base = Numero(EditBase);
    if (CalculaPercPorValor(Alterado, EditPerc, EditValor, base) && recalcula_)
        recalcula_();
}

bool TPercValorEdits::CalculaValorPorPerc(bool alterado, TCustomEdit *editPerc,
                                          TCustomEdit *editValor, double base)
{
    if (!alterado)
        return false;
    // With a base of 200 and a percentage of 12.5, the value becomes 200 × 12.5 / 100 = 25,
    // written with four decimals.
    editValor->SetText(FormatFloat(MascaraValor, base * Numero(editPerc) / 100));
    return true;
}

bool TPercValorEdits::CalculaPercPorValor(bool alterado, TCustomEdit *editPerc,
                                          TCustomEdit *editValor, double base)
{
    if (!alterado)
        return false;
    // The inverse step: a value of 25 on a base of 200 writes 12.5%.
    editPerc->SetText(FormatFloat(MascaraPerc, Percentual(Numero(editValor), base)));
    return true;
}

// ---- purchase-order variant ----

TPercValorEditsTotal::TPercValorEditsTotal(TCustomEdit *editPerc, TCustomEdit *editValor,
                                           TCustomEdit *editValorTotal, TCustomEdit *editBase,
                                           TCustomEdit *editBaseTotal,
                                           std::function<void()> recalcula)
    : QObject(editPerc)
    , EditPerc(editPerc)
    , EditValor(editValor)
    , EditValorTotal(editValorTotal)
    , EditBase(editBase)
    , EditBaseTotal(editBaseTotal)
    , recalcula_(std::move(recalcula))
{
    for (TCustomEdit *e : {EditPerc, EditValor, EditValorTotal}) {
        e->OnChange = [this](QObject *s) { MarcaAlterado(s); };
        e->OnEnter = [this](QObject *s) { Entrada(s); };
    }
    EditPerc->OnExit = [this](QObject *s) { SaidaPerc(s); };
    EditValor->OnExit = [this](QObject *s) { SaidaValor(s); };
    EditValorTotal->OnExit = [this](QObject *s) { SaidaValorTotal(s); };
}

void TPercValorEditsTotal::MarcaAlterado(QObject *)
{
    Alterado = true;
}

void TPercValorEditsTotal::Entrada(QObject *sender)
{
    EntradaComDestaque(sender, Alterado);
}

void TPercValorEditsTotal::SaidaPerc(QObject *sender)
{
    SaidaRestaurando(sender);
    if (!Alterado)
        return;
    const double perc = Numero(EditPerc);
    // Each value uses its own base: 10% on a total base of 60 and a unit base of 5 gives 6 and
    // 0.5.
    EditValorTotal->SetText(FormatFloat(MascaraValor, Numero(EditBaseTotal) * perc / 100));
    EditValor->SetText(FormatFloat(MascaraValor, Numero(EditBase) * perc / 100));
    if (recalcula_)
        recalcula_();
}

void TPercValorEditsTotal::AplicaPercentual()
{
    // Alterado is not consulted, so this works when no edit was touched. The percentage comes from
    // the edit's text, which holds two decimals if a value edit produced it.
    const double perc = Numero(EditPerc);
    EditValorTotal->SetText(FormatFloat(MascaraValor, Numero(EditBaseTotal) * perc / 100));
    EditValor->SetText(FormatFloat(MascaraValor, Numero(EditBase) * perc / 100));
}

void TPercValorEditsTotal::SaidaValor(QObject *sender)
{
    SaidaRestaurando(sender);
    if (!Alterado)
        return;
    const double perc = Percentual(Numero(EditValor), Numero(EditBase));
    EditPerc->SetText(FormatFloat(MascaraPerc, perc));
    // Uses the unrounded percentage, not the text just written: a unit value of 1 on a base of 3
    // shows 33.33%, yet a total base of 30 gets 10.0000 and not 9.9990.
    EditValorTotal->SetText(FormatFloat(MascaraValor, Numero(EditBaseTotal) * perc / 100));
    if (recalcula_)
        recalcula_();
}

void TPercValorEditsTotal::SaidaValorTotal(QObject *sender)
{
    SaidaRestaurando(sender);
    if (!Alterado)
        return;
    // Mirrors the unit value's exit. A total base not above 0 gives 0%, which also sets the unit
    // value to 0.
    const double perc = Percentual(Numero(EditValorTotal), Numero(EditBaseTotal));
    EditPerc->SetText(FormatFloat(MascaraPerc, perc));
    EditValor->SetText(FormatFloat(MascaraValor, Numero(EditBase) * perc / 100));
    if (recalcula_)
        recalcula_();
}
