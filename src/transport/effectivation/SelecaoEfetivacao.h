#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

// The loadings of the effectivation screen's first page, one row per loading not cancelled,
// from the outgoing documents not cancelled that it carries: its invoices, the CT-e and the
// service notes its invoices refer to (a CT-e with its XML row, a service note with its
// electronic-note row), each document once however many invoices refer to it. Columns:
// carcod, carempparcod, carcadhorario, carsta, carobs (100 characters), parfan (driver),
// qttit, qttitefet, vl, vlaberto, vlefet, situacao ("PENDENTE"/"EFETIVADO"). A document with
// titles counts its instalments not cancelled; one without titles counts 1 and its own total,
// effectivated once its effectivating user is filled. Ordered by carcod descending.
QString SqlCarregamentosEfetivacao();

// The filter of the first page, in the statement's parameter order.
struct TFiltroCarregamentosEfetivacao
{
    int Empresa = 0;  // the document's company; 0: every company
    int Nota = 0;     // an invoice number the loading holds; 0: any
    int Cliente = 0;  // a client of the loading's invoices; 0: any
    int Situacao = 0; // 0 "Pendentes", 1 "Efetivados", 2 "Todos"
};
Variant ParametrosCarregamentosEfetivacao(const TFiltroCarregamentosEfetivacao &filtro);
