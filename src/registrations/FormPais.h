#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QPointer>

class TDBEdit;
class TDMPais;
class TEdit;
class TSpeedButton;

// "Manutenção de Países": the countries (pais) with their IBGE code, population, currency and
// continent, one at a time through its own TDMPais. Opened by the form key "formpais"; one
// instance (FormPais), cleared when it goes. A country a party uses is not deleted.
class TFormPais : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormPais(QWidget *parent = nullptr);
    ~TFormPais() override;

    TDBEdit *DBEditPaisCod;
    TDBEdit *DBEditPaisDes;
    TDBEdit *DBEditPaisCodIBGE;
    TDBEdit *DBEditPaisPop;
    TDBEdit *DBEditPaisMoe;
    TDBEdit *DBEditCont;
    TSpeedButton *bbCont;
    TEdit *EditContDes;

    TDMPais *DMPais() const { return dmPais_; }

    // Creates the screen's data module (once) and returns its DsPais.
    TDataSource *ObtemDataSource() override;

    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);
    void EstadoCRUD1aoMudarDeRegistro(TDataSet &dataSet);

    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);

private:
    TDMPais *dmPais_ = nullptr;
};

extern QPointer<TFormPais> FormPais;
