#pragma once

// The screens of the financial documents (payments, cheques, anticipations, reversals,
// protests, bordereaux, wallets, cash views), registered at start-up as they are built.
void RegistrarTelasDocumentos();
