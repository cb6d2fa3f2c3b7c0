#pragma once

#include "core/forms/FormBaseCadastro.h"

#include <QPointer>

class ModeloGrupoConta;
class TDBEdit;

// "Manutenção de Grupo de Contas": the account groups (grupo_conta) on the simple registration
// screen with ModeloGrupoConta: description (required: the table refuses a group without one)
// and code. No delete while an account belongs to the group. Opened by the form keys "formgc"
// and "formgrupo_conta"; one instance (FormGrupo_Conta).
class TFormGrupo_Conta : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormGrupo_Conta(QWidget *parent = nullptr);
    ~TFormGrupo_Conta() override;

    TDBEdit *DBEditDescricao;
    TDBEdit *DBEditCodigo;

    ModeloGrupoConta &Regras() const;

    void FormCreate(QObject *sender) override;
    void tbExcluirClick(QObject *sender) override;
};

extern QPointer<TFormGrupo_Conta> FormGrupo_Conta;
