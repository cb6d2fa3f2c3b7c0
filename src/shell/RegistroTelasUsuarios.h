#pragma once

// Registers the user screens with the menu: "formusr" and "formusu" open the user screen; the
// classic-menu items "aceusu" (the user screen) and "acealtsenha" (the password dialog, reached
// by the key "frmalterarsenha").
void RegistrarTelasUsuarios();
