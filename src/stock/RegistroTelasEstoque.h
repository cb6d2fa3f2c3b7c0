#pragma once

// The form keys and classic-menu items of the stock screens, given to the menu dispatcher at
// start-up (after the invoicing screens').
void RegistrarTelasEstoque();

// The column pairs of the purchase orders (pc, pci, pcpg), as the schema declares them.
void RegistrarParesColunasEstoque();
