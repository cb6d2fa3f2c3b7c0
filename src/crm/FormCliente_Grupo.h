#pragma once

#include "crm/FormCadastroCRM.h"

#include <QPointer>

class TDMGrupoCliente;

// "Manutenção de Grupos de Cliente": the client groups (cliente_grupo) on the screen's own
// TDMGrupoCliente; no delete while a client belongs to the group. Opened by the form key
// "formcliente_grupo"; one instance (FormCliente_Grupo).
class TFormCliente_Grupo : public TFormCadastroCRM
{
    Q_OBJECT
public:
    explicit TFormCliente_Grupo(QWidget *parent = nullptr);
    ~TFormCliente_Grupo() override;

    TDBEdit *DBEditCodigo;
    TDBEdit *DBEditDescricao;
    TDBEdit *DBEditSigla;

    TDMGrupoCliente *DMGrupoCliente();

protected:
    TDMCadastroCRM *CriaModulo() override;
};

extern QPointer<TFormCliente_Grupo> FormCliente_Grupo;
