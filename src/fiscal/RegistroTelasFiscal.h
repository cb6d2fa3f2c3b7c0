#pragma once

// The form keys and classic-menu items of the fiscal screens, given to the menu dispatcher at
// start-up (after the transport screens').
void RegistrarTelasFiscal();

// The tax groups' column pairs (the register's name first, then the name billing reads), so
// that statements generated from fields write each value once; the database keeps the twin.
void RegistrarParesColunasFiscal();
