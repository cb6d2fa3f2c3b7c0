#include "printing/RegistroImpressao.h"

void RegistrarTelasImpressao() {}

void RegistrarDataModulesImpressao() {}
