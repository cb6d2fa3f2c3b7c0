#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

class TDatabase;

// "Status da Visita" of the attendance.
enum class TStatusVisita { Reagendar, Realizada, Tentativa };

// What the next-visit dialog (TFrmAddVisita) answered: date, type letter ("N", "R", "P") and
// note. The screen asks it before the attendance's transaction starts.
struct TRespostaVisita
{
    QDateTime Data;
    QString Tipo;
    QString Observacao;
};

// The visit step of an attendance save: the attended visit is recorded as performed, attempted
// or rescheduled, and the next visit scheduled. It writes on the connection it is given, inside
// the transaction the caller has open there (a refusal passes to the caller, who rolls back).
//
// Without a current visit (an unscheduled attendance) "Realizada" and "Tentativa" write one
// performed visit (the order, the contact letter, the text; an attempt flagged) that becomes
// the client's last visit; "Reagendar" writes none. With a current visit, "Realizada" and
// "Tentativa" perform it, and "Reagendar" moves its date, note and type (Reagendamento). A
// scheduled visit performed meanwhile by another station is not overwritten: the attendance is
// then recorded as an unscheduled one, and the caller tells it after the commit
// (TextoRealizadaPorOutro). "Tentativa", and an unscheduled "Reagendar", then schedule the next
// visit (ProximaVisita) unless the client has another pending visit (TextoVisitaEmAberto, the
// save going on).
struct TRegistroVisitaAtendimento
{
    int Cliente = 0;
    int Usuario = 0;     // the agent: scheduler, performer and who enters the rows
    int VisitaAtual = 0; // the pending visit taken from the agenda; 0 for none
    TStatusVisita Status = TStatusVisita::Realizada;
    QString Atendimento;                          // contact letter, "A" or "P" (empty: none)
    QString Texto;                                // the visit's notes
    int Pedido = 0;                               // the order saved by the attendance; 0 for none
    std::optional<TRespostaVisita> Reagendamento; // a current visit's "Reagendar"
    std::optional<TRespostaVisita> ProximaVisita; // when PedeProximaVisita

    struct TResultado
    {
        int VisitaRegistrada = 0; // the performed (or moved) visit; 0 when none
        int VisitaAgendada = 0;   // the next visit scheduled; 0 when none
        bool RealizadaPorOutro = false;
        bool AgendamentoRecusado = false; // the client had another pending visit
    };

    TResultado Registra(TDatabase &banco) const;

    // Whether the screen must ask the current visit's new date (a scheduled "Reagendar") and
    // the next visit (an attempt, or an unscheduled "Reagendar").
    bool PedeReagendamento() const;
    bool PedeProximaVisita() const;

    static QString TextoVisitaEmAberto();
    static QString TextoRealizadaPorOutro();
};

// Days to the next visit for the seller's criterion group and the client's purchase value
// (crit_agendamento); 1 when no interval matches or its term is 0.
int PrazoProximaVisita(TDatabase &banco, int criterio, double valorCompras);

// The date the next-visit dialog proposes: the first working day (holidays counted) on or after
// `hoje` plus the term.
QDate DataProximaVisita(TDatabase &banco, int criterio, double valorCompras, const QDate &hoje);
