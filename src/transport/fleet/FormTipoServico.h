#pragma once

#include "core/forms/FormBaseCadastro.h"

#include <QPointer>

class TDBEdit;
class TLabel;

// "Manutenção de Tipos de Serviços" (key "formtiposervico", classic item "FrotasTServ"): the
// fleet service types on the simple registration screen with ModeloTipoServico. One instance.
class TFormTipoServico : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormTipoServico(QWidget *parent = nullptr);
    ~TFormTipoServico() override;

    TLabel *LabelDescricao;
    TDBEdit *DBEditDescricao; // tservdes

    void FormCreate(QObject *sender) override;
};

extern QPointer<TFormTipoServico> FormTipoServico;
