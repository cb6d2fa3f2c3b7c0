/*
 * Runs an editing session over a dataset with cached updates: Inicia starts it, and it ends either
 * by applying the cache in one transaction or by dropping it. Both ends pass through Termina,
 * which reads the rows again. The flag editando_ ties the parts together, deciding whether Esc and
 * closing ask first and which buttons are enabled.
 */
#include "core/forms/EdicaoEmCache.h"

#include "core/data/Conexao.h"
#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormMens.h"
#include "core/system/Ajuda.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TTransactionScope.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <utility>

TEdicaoEmCache::TEdicaoEmCache(TDataSet &dados, std::function<void()> reabre,
                               std::function<void()> mostraModo)
    : dados_(dados), reabre_(std::move(reabre)), mostraModo_(std::move(mostraModo))
{
}

void TEdicaoEmCache::Inicia()
{
    editando_ = true;
    mostraModo_();
}

// On failure the cache and editando_ are left as they were, so the user can correct and save
// again; false tells the caller so.
bool TEdicaoEmCache::Grava()
{
    try {
        TTransactionScope transacao(dbvux(), TTransactionScope::tmNew);
        if (dados_.UpdatesPending())
            dados_.ApplyUpdates();
        transacao.Commit();
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
        return false;
    }
    // Only after the database commit: clearing the cache earlier would lose the changes if the
    // commit failed.
    dados_.CommitUpdates();
    Termina();
    return true;
}

void TEdicaoEmCache::Descarta()
{
    if (dados_.UpdatesPending())
        dados_.CancelUpdates();
    Termina();
}

// The flag falls before the callbacks, so mostraModo_ already finds the session ended.
void TEdicaoEmCache::Termina()
{
    editando_ = false;
    // Read again: the rows as stored, with what the database gave them.
    reabre_();
    mostraModo_();
}

// True means the key was used, even when the user chose to go on editing; otherwise Esc would go
// on to close the screen.
bool TEdicaoEmCache::TrataEsc()
{
    if (!editando_)
        return false;
    if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                       MENS_CONFIRMACAO) == mrYes)
        Descarta();
    return true;
}

bool TEdicaoEmCache::PodeFechar(const std::function<void()> &grava)
{
    if (!editando_)
        return true;
    switch (
        MostraMensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), MENS_GRAVACAO)) {
    case mrYes:
        grava();
        // A save refused (or one the screen's checks stopped) keeps the screen open.
        return !editando_;
    case mrNo:
        Descarta();
        return true;
    default:
        return false;
    }
}

// Esc outside a session keeps its key value and returns false, leaving it to the caller.
bool TEdicaoEmCache::TrataTeclas(int &key, int contextoAjuda)
{
    if (key == VK_ESCAPE && TrataEsc()) {
        key = 0;
        return true;
    }
    if (key == VK_F1) {
        key = 0;
        AbreAjuda(contextoAjuda);
        return true;
    }
    return false;
}

// Only tbExcluir and the status bar may be missing; the other four buttons are used unchecked and
// must exist. The mode text goes in the second panel, hence the count above 1.
void TEdicaoEmCache::MostraBarra(TTelaCadastro &tela, TStatusBar *status, bool escolhido) const
{
    tela.tbAlterar->SetEnabled(!editando_ && escolhido);
    if (tela.tbExcluir)
        tela.tbExcluir->SetEnabled(!editando_ && escolhido && dados_.Active() && !dados_.IsEmpty());
    tela.tbGravar->SetEnabled(editando_);
    tela.tbBuscar->SetEnabled(!editando_);
    tela.tbSair->SetEnabled(!editando_);
    if (status && status->Panels().Count() > 1)
        status->Panels()[1].SetText(editando_ ? QStringLiteral("Alterando")
                                              : QStringLiteral("Consultando"));
}
