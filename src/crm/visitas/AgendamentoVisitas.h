#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// Schedules one visit for each of the given clients, all in one transaction (all or none; a
// refusal passes to the caller with nothing written). A client that already has a pending
// visit has that visit rescheduled (date, seller, text, type "N", nature) instead of getting a
// second one: the database's "one pending visit per client" index decides, also between
// stations scheduling the same client at once.
struct TAgendamentoVisitas
{
    QDateTime Data;
    int Vendedor = 0; // the visit's seller
    int Usuario = 0;  // who enters it
    QString Observacao;
    QString Natureza; // "I" or "E"

    void Agenda(const QList<int> &clientes) const;

    // The statement run for each client: client, date, seller, text, nature, user (:0 … :5).
    static QString Instrucao();
};
