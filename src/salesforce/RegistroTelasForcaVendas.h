#pragma once

// What the sales force gives start-up: its screens by form key.
void RegistrarTelasForcaVendas();
