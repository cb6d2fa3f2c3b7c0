#pragma once

#include "crm/DMCadastroCRM.h"

// The data of the municipality register (mun), one municipality at a time by muncod (QMun,
// DsMun, USMun). muncod is the IBGE code: a new municipality is keyed by the seven-digit code
// typed in muncodibge, whose first two digits must be its state's IBGE code ("Código IBGE
// inválido.") and which no municipality may have yet ("Código IBGE já cadastrado."; the key
// decides). One name per state, on insert and on alter: the unique index on the upper-case name
// and the state decides ("Já existe um município cadastrado com essa descrição."). No delete
// while a party or a locality has the municipality (each with its text; the keys decide).
class TDMMun : public TDMCadastroCRM
{
    Q_OBJECT
public:
    explicit TDMMun(QObject *owner = nullptr);
};
