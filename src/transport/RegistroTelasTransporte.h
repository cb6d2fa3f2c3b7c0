#pragma once

// The form keys of the transport screens, given to the menu dispatcher at start-up (after the
// stock screens').
void RegistrarTelasTransporte();
