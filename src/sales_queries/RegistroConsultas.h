#pragma once

// The order-query screens: the classic items (the dispatcher maps their form keys to them), so
// key and menu open the one instance.
void RegistrarTelasConsultas();
