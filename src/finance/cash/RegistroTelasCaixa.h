#pragma once

// Registers the screens of the cash book with the dispatcher and the classic menu; called by
// the program's RegistraSubsistemas.
void RegistrarTelasCaixa();
