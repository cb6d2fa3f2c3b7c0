#pragma once

// Registers the goods-receipt screens with the dispatcher and the classic menu; called by the
// program's RegistraSubsistemas.
void RegistrarTelasRecebimento();
