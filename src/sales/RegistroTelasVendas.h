#pragma once

// Registers the sales screens by form key (called once at start-up).
void RegistrarTelasVendas();
