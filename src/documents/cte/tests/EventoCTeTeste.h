#pragma once

// Shared by the event writer and event service tests.

#include "documents/cte/model/CTeEvento.h"

// Every detail field filled with valid values (correction items, GTV, delivered NF-e keys,
// payment ...), so that any event type writes its whole group without alerts.
void PreencherDetalheCompleto(fiscte::TDetEvento &d);
// The first member of the event-type table with the code (the one with the CT-e description); a
// failure of the test when no member has it.
TTipoEventoDFe TipoDoCodigo(const QString &codigo);
