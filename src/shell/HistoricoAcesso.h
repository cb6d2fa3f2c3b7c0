#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The access history (hist_acesso: one row per user and form key, the date of the last opening)
// and the recent-screens list of the main form built from it.

// Records that the logged user opened the key now (server time). One statement, so two openings
// at the same moment (or from two workstations) leave one row with the later date.
void RegistrarAcesso(const QString &chave);

// Trims the logged user's history when the main form closes: the ten newest accesses to menu
// items stay; older rows go, custom reports included. A user without menu accesses keeps
// everything.
void LimparHistoricoAcesso();

// Empties the logged user's history (the main form's "Limpar histórico de acesso").
void EsvaziarHistoricoAcesso();

// One row of the recent-screens list: an active menu item or custom report the logged user
// opened, newest first.
struct TTelaRecente
{
    QString Atalho;    // menuatalho
    QString Descricao; // menudes
    QString Form;      // the form key
    QString Titulo;    // group description in upper case, " => ", the description
                       // ("RELATÓRIOS PERSONALIZADOS => " for custom reports)
    QDateTime Data;    // ha_data
};

// The logged user's newest accesses, at most `limite`.
QList<TTelaRecente> TelasRecentes(int limite);
