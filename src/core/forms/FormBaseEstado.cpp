/*
 * Lets a screen without state-dependent work leave MudarEstado unoverridden.
 */
#include "core/forms/FormBaseEstado.h"

TFormBaseEstado::TFormBaseEstado(QWidget *parent) : TFormBase(parent) {}

void TFormBaseEstado::MudarEstado(TEstadoTela) {}
