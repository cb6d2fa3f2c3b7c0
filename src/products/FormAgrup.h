#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QPointer>

class TDBEdit;
class TDMAgrup;
class TLabel;

// "Cadastro de Agrupamento": the product groupings (agrupamento) that stock rows point to,
// through its own TDMAgrup: description, packaging, unit and reference. Opened by the menu item
// "coproagrup" (form key "formagrup"); one instance (FormAgrup).
class TFormAgrup : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormAgrup(QWidget *parent = nullptr);
    ~TFormAgrup() override;

    TLabel *LabelDescricao;
    TDBEdit *DBEditDescricao; // agr_prodes
    TLabel *LabelEmbalagem;
    TDBEdit *DBEditEmbalagem; // agr_embalagem
    TLabel *LabelUnidade;
    TDBEdit *DBEditUnidade; // agr_un
    TLabel *LabelReferencia;
    TDBEdit *DBEditReferencia; // agr_ref

    TDMAgrup *DMAgrup() const { return dmAgrup_; }
    TDataSource *ObtemDataSource() override;

private:
    TDMAgrup *dmAgrup_ = nullptr;
};

extern QPointer<TFormAgrup> FormAgrup;
