#pragma once

#include "core/forms/FormBase.h"

// The three states of a CRUD screen.
enum TEstadoTela { tetConsulta = 0, tetInsercao = 1, tetAlteracao = 2 };

// A base form with a state: MudarEstado is the hook that runs before every state change
// (empty here).
class TFormBaseEstado : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormBaseEstado(QWidget *parent = nullptr);

    virtual void MudarEstado(TEstadoTela estado);
};
