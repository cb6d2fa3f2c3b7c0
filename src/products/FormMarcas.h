#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QPointer>

class TDBEdit;
class TDMMarcas;
class TLabel;

// "Manutenção de Marcas": the product brands (marcas) through its own TDMMarcas; one
// description in plain capitals, unique. Opened by the form key "formmarca"; one instance
// (FormMarcas).
class TFormMarcas : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormMarcas(QWidget *parent = nullptr);
    ~TFormMarcas() override;

    TLabel *LabelDescricao;
    TDBEdit *DBEdit1; // marcasdes

    TDMMarcas *DMMarcas() const { return dmMarcas_; }
    TDataSource *ObtemDataSource() override;

private:
    TDMMarcas *dmMarcas_ = nullptr;
};

extern QPointer<TFormMarcas> FormMarcas;
