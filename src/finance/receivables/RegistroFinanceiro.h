#pragma once

// Fills core's finance operations (TServicosFinanceiros) with this library's effectivation
// services and account cancellation. Called once at start-up.
void RegistrarServicosContasReceber();
