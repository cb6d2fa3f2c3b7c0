#include "receiving/imports/RegistroTelasImportacao.h"

// None of the folder's screens is built yet: their form keys stay with the dispatcher's
// "Tela ainda não disponível nesta versão.".
void RegistrarTelasImportacao() {}
