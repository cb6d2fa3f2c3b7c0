#pragma once

// The form keys and classic-menu items of the stock screens, given to the menu dispatcher at
// start-up (after the invoicing screens').
void RegistrarTelasEstoque();
