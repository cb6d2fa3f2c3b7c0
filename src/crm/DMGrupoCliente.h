#pragma once

#include "crm/DMCadastroCRM.h"

// The data of the client-group register (cliente_grupo), one group at a time by cg_codigo
// (QCliente_Grupo, DsCliente_Grupo, UsCliente_Grupo): the fields and the delete guard are the
// sales data module's (RegrasCliente_Grupo); a new group draws its code from
// "seq_cliente_grupo" when it is saved.
class TDMGrupoCliente : public TDMCadastroCRM
{
    Q_OBJECT
public:
    explicit TDMGrupoCliente(QObject *owner = nullptr);
};
