#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QPointer>

class TDBEdit;
class TDMDepp;
class TLabel;

// "Manutenção de Departamentos de Produtos": the product departments, top of the product
// classification, through its own TDMDepp; the CRUD chain's screen with the registration
// controller's title and toolbar (no print of its own). Opened by the form key "formdepp"; one
// instance (FormDepP), cleared when it goes.
class TFormDepP : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormDepP(QWidget *parent = nullptr);
    ~TFormDepP() override;

    TLabel *LabelCodigo;
    TDBEdit *DBEdit1; // code (deppcod), drawn from the sequence
    TLabel *LabelDescricao;
    TDBEdit *DBEdit3; // description (deppdes)

    TDMDepp *DMDepp() const { return dmDepp_; }

    // Creates the screen's data module (once) and returns its DsDepp.
    TDataSource *ObtemDataSource() override;

    void tbNovoClick(QObject *sender);
    void tbCopiarClick(QObject *sender);
    // A department can be copied while one is shown and nothing is being edited.
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);

private:
    TDMDepp *dmDepp_ = nullptr;
};

extern QPointer<TFormDepP> FormDepP;
