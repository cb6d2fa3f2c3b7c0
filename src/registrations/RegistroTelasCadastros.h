#pragma once

// Registers the screens of the registrations with the menu dispatcher by form key; called once
// at start-up, after the shell's registrations.
void RegistrarTelasCadastros();
