#include "reports/RegistroRelatorios.h"

#include "reports/FormRelCReceb.h"
#include "reports/RelatoriosReceber.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasRelatorios()
{
    RegistraTela(QStringLiteral("formrelcrecebaberto"), FormRelCRecebAberto);
    RegistraTela(QStringLiteral("formrelcrecebabertocob"), FormRelCRecebAbertoCob);
    RegistraTela(QStringLiteral("formrelcrecebquitado"), FormRelCRecebQuitado);
}

void RegistrarRelatoriosPrograma()
{
    RegistrarRelatoriosReceber();
}
