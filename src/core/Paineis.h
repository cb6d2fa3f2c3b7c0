#pragma once

#include <QPointer>
#include <QString>

class TPanel;

// A list of panels by name: a singly linked list whose head the caller keeps (the main form's
// recent-screens rows, for one).
struct TipoPainel
{
    QPointer<TPanel> painel;
    QString nome; // the panel's name
    TipoPainel *proximo = nullptr;
};

// The entry holding a panel of the same name as `painel`, walking from the head; null when
// none (or when `painel` is null).
TipoPainel *LocalizaPainel(TipoPainel *lista, TPanel *painel);

// An entry with the panel's name gets the panel (and the name) again; otherwise a new entry
// (panel, name) goes to the head of the list. The caller owns the entries (delete them when the
// list goes).
void AdicionaPainel(TipoPainel *&lista, TPanel *painel);
