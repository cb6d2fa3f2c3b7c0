#pragma once

#include "core/controls/Paineis.h"
#include "platform/ui/Control.h"

#include <QPointer>
#include <QString>

class TForm;
class TPanel;

// The recent-screens list of the main form, built from the access history (HistoricoAcesso.h).

// The program's recent-screens list (head = newest entry added): one entry per row panel
// "panel_" + form key of the main form's Panel_hist_acesso.
extern TListaPaineis ListaPaineisRecentes;

// Builds the missing rows of the recent-screens list of the main form (FormPrincipalMenu, or the
// form given): the user's newest accesses to active menu items and custom reports, as many as
// EditLimRotinas says (5 when it is empty, and the box then reads "5"). Each row is a panel
// "panel_" + key holding an image "image_" + key and a label "label_" + key ("shortcut-GROUP =>
// DESCRIPTION", without accents, upper case) whose click, double click and Enter on it (Tab
// reaches it) are the main form's executaClick; their hint is "shortcut-description". Panel_hist
// gets the height rows × 25 + 40.
void MontarTelasRecentes();
void MontarTelasRecentes(TForm *formPrincipal, const TNotifyEvent &executaClick);

// Removes every row panel of the list (deleted once the current event is over, so a row may
// be removed from its own click) and empties it.
void LiberarPaineisRecentes();
