#pragma once

#include "crm/FormCadastroCRM.h"

#include <QPointer>

class TDMMun;
class TEdit;
class TPageControl;
class TSpeedButton;
class TTabSheet;

// "Manutenção de Municípios": the municipalities (mun) on the screen's own TDMMun, page
// "Municípios". A new one is keyed by the IBGE code typed on it (the code is typed only while
// inserting); the state is a lookup on uf whose list button works only while editing. Opened
// by the form key "formmun"; one instance (FormMun).
class TFormMun : public TFormCadastroCRM
{
    Q_OBJECT
public:
    explicit TFormMun(QWidget *parent = nullptr);
    ~TFormMun() override;

    TPageControl *PageControl1;
    TTabSheet *TabSheetMunicipios;
    TDBEdit *DBEditMunCod;
    TDBEdit *DBEditMunDes;
    TDBEdit *DBEditUF;
    TSpeedButton *bbUF;
    TEdit *EditUFDes;
    TDBEdit *DBEditMunCodIBGE;

    TDMMun *DMMun();

    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);
    void EstadoCRUD1aoMudarDeRegistro(TDataSet &dataSet);

protected:
    TDMCadastroCRM *CriaModulo() override;
};

extern QPointer<TFormMun> FormMun;
