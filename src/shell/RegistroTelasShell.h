#pragma once

// Registers every screen of the shell with the screen registry (configuration, support tools,
// holidays, users), so the menu opens them by their form keys.
void RegistrarTelasShell();
