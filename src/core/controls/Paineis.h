#pragma once

#include <QPointer>
#include <QString>
#include <list>

class TPanel;

// A list of panels by name, newest first, kept by the caller (the main form's recent-screens
// rows, for one). Entries keep their address while they are in the list.
struct TipoPainel
{
    QPointer<TPanel> painel;
    QString nome; // the panel's name
};
using TListaPaineis = std::list<TipoPainel>;

// The entry holding a panel of the same name as `painel`, from the newest; null when none (or
// when `painel` is null).
TipoPainel *LocalizaPainel(TListaPaineis &lista, TPanel *painel);

// An entry with the panel's name gets the panel (and the name) again; otherwise a new entry
// (panel, name) goes to the front of the list.
void AdicionaPainel(TListaPaineis &lista, TPanel *painel);
