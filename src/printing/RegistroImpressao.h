#pragma once

// What the print library gives start-up: the print manager (RegistrarGerenciadorImpressao) and
// its screens' form keys.
void RegistrarTelasImpressao();
// The shared data modules of printing that start-up creates (none yet).
void RegistrarDataModulesImpressao();
