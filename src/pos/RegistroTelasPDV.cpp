#include "pos/RegistroTelasPDV.h"

#include "pos/FormCaixaBalcao.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasPDV()
{
    RegistraTela(QStringLiteral("formcaixabalcao"), FormCaixaBalcao);
    RegistraItemMenuClassico(QStringLiteral("finreccaixabalcao"),
                             [] { MostrarForm(FormCaixaBalcao); });
}
