#pragma once

// The screens of finance and receivables (titles, settlement, effectivation, renegotiation),
// registered at start-up as they are built.
void RegistrarTelasReceber();
