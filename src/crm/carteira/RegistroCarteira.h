#pragma once

// The portfolio screens' keys and classic-menu items, and the reports they draw.
void RegistrarTelasCarteira();
