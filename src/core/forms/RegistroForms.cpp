/*
 * Tracks screens by component name and keeps auxiliary windows above them. Registration and
 * closing only flip an entry's open mark, and FechaPrimeiroFormAberto walks those marks to close
 * one screen per call. The auxiliary windows are reached through reader functions, called at each
 * lookup so that the current form is seen.
 */
#include "core/forms/RegistroForms.h"

#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Form.h"

#include <array>

TListaForms ListaFormsAbertos;

TipoForm *LocalizaFormAberto(TListaForms &lista, TForm *form)
{
    if (!form)
        return nullptr;
    const QString nome = form->Name();
    for (TipoForm &entrada : lista)
        if (entrada.nome == nome)
            return &entrada;
    return nullptr;
}

void RegistraFormAberto(TListaForms &lista, TForm *form)
{
    if (!form)
        return;
    // A screen created again under the same name is another object, so the entry's pointer is
    // replaced, not just its mark.
    if (TipoForm *entrada = LocalizaFormAberto(lista, form)) {
        entrada->form = form;
        entrada->nome = form->Name();
        entrada->aberto = true;
        return;
    }
    lista.push_front(TipoForm{form, form->Name(), true});
}

TipoForm *RegistraFormFechado(TListaForms &lista, TForm *form)
{
    TipoForm *entrada = LocalizaFormAberto(lista, form);
    if (entrada)
        entrada->aberto = false;
    return entrada;
}

bool FechaPrimeiroFormAberto(TListaForms &lista)
{
    for (TipoForm &entrada : lista) {
        if (!entrada.aberto)
            continue;
        // The screen was destroyed without being unregistered; left open, this entry would keep
        // the function from ever returning true.
        if (!entrada.form) {
            entrada.aberto = false;
            continue;
        }
        TForm *form = entrada.form;
        form->BringToFront();
        try {
            form->Close();
        } catch (const EAbort &) {
            // The screen refused (its save question was cancelled): it stays open.
        }
        // False even when the screen did close: the caller calls again until true. Leaving here
        // also means the list is not walked further after close handlers may have changed it.
        return false;
    }
    return true;
}

void LiberaListaForms(TListaForms &lista)
{
    lista.clear();
}

namespace {

// Derived from the last enumerator (8 + 1 = 9 slots), so a window added after FormExportaArq must
// replace it here.
constexpr int kJanelas = int(TJanelaAuxiliar::FormExportaArq) + 1;

std::array<std::function<TForm *()>, kJanelas> &Leitores()
{
    // Built on first use, so a reader can be registered at any point of program start.
    static std::array<std::function<TForm *()>, kJanelas> leitores = [] {
        std::array<std::function<TForm *()>, kJanelas> l;
        l[int(TJanelaAuxiliar::FormMens)] = []() -> TForm * { return FormMens.data(); };
        l[int(TJanelaAuxiliar::FormAguarde)] = []() -> TForm * { return FormAguarde.data(); };
        return l;
    }();
    return leitores;
}

} // namespace

void DefineJanelaAuxiliar(TJanelaAuxiliar janela, std::function<TForm *()> leitor)
{
    Leitores()[size_t(janela)] = std::move(leitor);
}

TForm *JanelaAuxiliarAberta(TJanelaAuxiliar *qual)
{
    for (int i = 0; i < kJanelas; ++i) {
        const auto &leitor = Leitores()[size_t(i)];
        // A window with no reader, or whose reader gives null, is passed over.
        if (TForm *janela = leitor ? leitor() : nullptr) {
            if (qual)
                *qual = TJanelaAuxiliar(i);
            return janela;
        }
    }
    return nullptr;
}

void TrazFormsAuxiliaresFrente(TForm *form)
{
    TJanelaAuxiliar qual;
    TForm *janela = JanelaAuxiliarAberta(&qual);
    if (!janela)
        return;
    if (qual == TJanelaAuxiliar::FormMens && form)
        form->SendToBack();
    // Only the stacking order: a hidden window stays hidden and the focus stays put (screens
    // call this from their paint handler).
    if (janela->isVisible())
        janela->raise();
}
