/*
 * Runs the registration routine of each group of shell screens in turn, from one entry point.
 */
#include "shell/RegistroTelasShell.h"

#include "shell/FormCalendarioFeriado.h"
#include "shell/FormConf.h"
#include "shell/RegistroTelasUsuarios.h"
#include "shell/TelasSuporte.h"

void RegistrarTelasShell()
{
    RegistrarTelaConf();
    RegistrarTelasSuporte();
    RegistrarTelasFeriado();
    RegistrarTelasUsuarios();
}
