#pragma once

#include <functional>

class TDataSet;
class TStatusBar;
class TTelaCadastro;

// The editing mode of the screens that edit a list in the dataset's cache while the user types
// and write it all at "&Gravar" in one transaction of their own, so that no transaction (and no
// lock) is held while the user types. The screen shows the mode (fields, toolbar, status bar)
// in `mostraModo`, called after every change of mode, and reads its rows again in `reabre`.
class TEdicaoEmCache
{
public:
    TEdicaoEmCache(TDataSet &dados, std::function<void()> reabre, std::function<void()> mostraModo);

    bool Editando() const { return editando_; }

    // "&Alterar": the editing mode.
    void Inicia();
    // The pending changes written in one transaction of their own, then marked saved, the rows
    // read again and the mode left: true. A refusal is shown (lost connection or warning) and
    // rolled back; the changes stay pending and the mode goes on: false.
    bool Grava();
    // The pending changes given up, the rows read again, the mode left.
    void Descarta();
    // Esc: while editing, "Deseja realmente desistir da operação?" (Sim gives the changes up)
    // and true (the key is taken); otherwise false.
    bool TrataEsc();
    // The screen's keys of the mode: Esc as TrataEsc, F1 opens the help topic; true when the
    // key was taken (then set to 0).
    bool TrataTeclas(int &key, int contextoAjuda);
    // The toolbar and the status bar by the mode: "&Alterar" consulting with a record chosen,
    // "&Excluir" (when the screen has it) consulting with rows, "&Gravar" editing, "&Buscar" and
    // "&Sair" consulting; panel 1 "Alterando" or "Consultando".
    void MostraBarra(TTelaCadastro &tela, TStatusBar *status, bool escolhido) const;
    // The close question while editing, "Deseja salvar alterações antes de sair?": Sim runs the
    // screen's save (`grava`, its checks included), Não gives the changes up, Cancelar keeps
    // them. False when the screen must stay open (Cancelar, or a save that did not end the mode).
    bool PodeFechar(const std::function<void()> &grava);

private:
    void Termina();

    TDataSet &dados_;
    std::function<void()> reabre_;
    std::function<void()> mostraModo_;
    bool editando_ = false;
};
