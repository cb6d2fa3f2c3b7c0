#pragma once

// What the invoice layouts give start-up: the invoice print and reprint screen's menu items and
// the counter invoice print of the sales screens.
void RegistrarTelasLayoutsNota();
