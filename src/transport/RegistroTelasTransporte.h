#pragma once

// The form keys of the transport screens, given to the menu dispatcher at start-up (after the
// stock screens').
void RegistrarTelasTransporte();

// The column pairs of the transport tables for the statements generated from fields (the
// loading's carrier: cartranspparcod, second name carparcod).
void RegistrarParesColunasTransporte();
