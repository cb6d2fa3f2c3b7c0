#pragma once

// Shared by the event writer and event service tests.

#include "documents/cte/model/CTeEvento.h"

// Every detail field filled with valid values (correction items, GTV, delivered NF-e keys,
// payment ...), so that any event type writes its whole group without alerts.
void PreencherDetalheCompleto(fiscte::TDetEvento &d);
