#include "core/printing/AvisosImpressao.h"

#include "core/forms/FormMens.h"

void MostraAviso(const QString &texto)
{
    MostraMensagem(texto, MENS_ADVERTENCIA);
}

void MostraInformacao(const QString &texto)
{
    MostraMensagem(texto, MENS_INFORMACAO);
}
