#pragma once

// The sales screens the menu and the main window open, registered at start-up.
void RegistrarTelasVendas();
