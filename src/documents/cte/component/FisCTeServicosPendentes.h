#pragma once

// The component's members that later work fills: the event list and writer and the voiding
// request (the services' container is in webservices/CTeWebServices.h). Each is declared here,
// empty, so that the component holds them in their places from the start; the issues that build
// them replace these declarations with their own headers.

#include "documents/cte/model/CTeEventoCTe.h"

namespace fiscte {

class TFisCTe;

} // namespace fiscte
