/*
 * Keeps the live screen handlers in one stack and puts a single dispatcher in the application's
 * OnException. The first handler saves what was there before. An error starts at the top of the
 * stack and goes one level down each time a handler calls its continuation, ending at the saved
 * handler or ShowException. The last destructor gives the saved handler back.
 */
#include "core/forms/TratadorExcecaoTela.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<TTratadorExcecaoTela *> &Pilha()
{
    static std::vector<TTratadorExcecaoTela *> pilha;
    return pilha;
}

std::function<void(QObject *, const Exception &)> &TratadorAnterior()
{
    static std::function<void(QObject *, const Exception &)> anterior;
    return anterior;
}

} // namespace

// The application's handler while any screen handler lives: hands the error down the stack.
struct TDespachoTratadoresTela
{
    void operator()(QObject *sender, const Exception &e) const
    {
        Despacha(static_cast<int>(Pilha().size()) - 1, sender, e);
    }

    static void Despacha(int nivel, QObject *sender, const Exception &e)
    {
        // A handler may destroy screens before it passes the error on. With three handlers, level
        // 2 passes to level 1; if only one is left by then, 1 becomes 0.
        if (nivel >= static_cast<int>(Pilha().size()))
            nivel = static_cast<int>(Pilha().size()) - 1;
        if (nivel < 0) {
            if (TratadorAnterior())
                TratadorAnterior()(sender, e);
            else
                TApplication::Instance().ShowException(e);
            return;
        }
        Pilha()[nivel]->funcao_(
            sender, e, [nivel](QObject *s, const Exception &ex) { Despacha(nivel - 1, s, ex); });
    }
};

TTratadorExcecaoTela::TTratadorExcecaoTela(Funcao funcao) : funcao_(std::move(funcao))
{
    TApplication &app = TApplication::Instance();
    // If other code replaced OnException while handlers were alive, that replacement becomes the
    // new bottom and the dispatcher goes back in front.
    if (Pilha().empty() || !app.OnException.target<TDespachoTratadoresTela>()) {
        TratadorAnterior() = app.OnException;
        app.OnException = TDespachoTratadoresTela{};
    }
    Pilha().push_back(this);
}

TTratadorExcecaoTela::~TTratadorExcecaoTela()
{
    auto &pilha = Pilha();
    pilha.erase(std::remove(pilha.begin(), pilha.end(), this), pilha.end());
    if (!pilha.empty())
        return;
    TApplication &app = TApplication::Instance();
    if (app.OnException.target<TDespachoTratadoresTela>())
        app.OnException = std::exchange(TratadorAnterior(), nullptr);
    else
        TratadorAnterior() = nullptr;
}
