#pragma once

// What the print library gives start-up: the print manager (RegistrarGerenciadorImpressao) and
// its screens' form keys.
void RegistrarTelasImpressao();
// The shared data modules of printing that start-up creates (TDMMapa, TDMEtiqueta) and the
// label printing core's callers reach.
void RegistrarDataModulesImpressao();
