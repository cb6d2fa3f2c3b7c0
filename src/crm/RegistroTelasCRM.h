#pragma once

// What customer relations gives start-up: its screens by form key.
void RegistrarTelasCRM();
