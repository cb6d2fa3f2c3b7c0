#pragma once

// The form keys and classic-menu items of the product screens, given to the menu dispatcher at
// start-up (after the registration screens').
void RegistrarTelasProdutos();
