#pragma once

// Registers the screens of the imports and other inbound invoices with the dispatcher; called by
// the program's RegistraSubsistemas after the goods-receipt screens.
void RegistrarTelasImportacao();
