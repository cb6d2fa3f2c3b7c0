#include "finance/receivables/RegistroTelasReceber.h"

#include "finance/receivables/FormBaiRC.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasReceber()
{
    // The settlement screen of each mode, from the classic menu ("formbairec" and "formbaipag"
    // of the tree menu run these items).
    RegistraItemMenuClassico(QStringLiteral("finnbairc"),
                             [] { AbreBaixaTitulos(QStringLiteral("RECEBER")); });
    RegistraItemMenuClassico(QStringLiteral("finnbaipg"),
                             [] { AbreBaixaTitulos(QStringLiteral("PAGAR")); });
}
