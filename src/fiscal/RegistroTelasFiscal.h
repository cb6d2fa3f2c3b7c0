#pragma once

// The form keys and classic-menu items of the fiscal screens, given to the menu dispatcher at
// start-up (after the transport screens').
void RegistrarTelasFiscal();
