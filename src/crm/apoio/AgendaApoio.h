#pragma once

#include "core/data/FiltrosConsulta.h"

#include <QDate>
#include <QString>

// The agent's visit lists on the customer-service screen, as statements with every typed value
// bound. Periods compare whole days: a visit late on the last day is in.

// Tab "Visitas": the agent's own agenda. Pending visits are those he scheduled, in the period
// of their scheduled date; performed ones those he performed, in the period of their
// performance. The city is the registration address's; area and group the client's.
struct TFiltroAgendaApoio
{
    bool Realizadas = false; // ComboSitV: "Pendentes" (false) or "Realizadas"
    int Usuario = 0;
    QDate Inicio, Fim;
    QString Cidade, Area, Grupo; // codes as typed; empty: any
};
TSQLParametrizado SQLAgendaApoio(const TFiltroAgendaApoio &filtro);

// Tab "Prospect - Retorno": the visits of the active prospects (sales area 1), with the number
// of visits each prospect had performed. The representative (0: any) is the one who scheduled
// (pending) or performed (performed) the visit; the city the delivery address's.
struct TFiltroProspectApoio
{
    int Vendedor = 0;
    bool Realizadas = false; // ComboSitV2
    int TipoData = 0; // ComboData: 0 "Dt. Lançamento", 1 "Dt. Agendamento", 2 "Dt. Realização"
    QString Cidade;
    QDate Inicio, Fim;
};
TSQLParametrizado SQLProspectApoio(const TFiltroProspectApoio &filtro);
