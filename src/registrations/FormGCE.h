#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QPointer>

class TBitBtn;
class TDBEdit;
class TDMGCE;
class TEdit;
class TLabel;

// "Manutenção de Gerentes de Categorias": which employee manages each product category in the
// current company, through its own TDMGCE. There is no delete button: a category passes to
// another manager by altering its row. Opened by the form key "formgce"; one instance
// (FormGCE), cleared when it goes.
class TFormGCE : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormGCE(QWidget *parent = nullptr);
    ~TFormGCE() override;

    TLabel *LabelFun;
    TDBEdit *DBEdit6; // employee code (gcefunparcod)
    TBitBtn *bbFun;
    TEdit *EditGCEDes;
    TLabel *LabelCat;
    TDBEdit *DBEdit3; // category code (gcecatcod)
    TBitBtn *bbCat;
    TEdit *EditCatDes;
    TLabel *LabelSecP;
    TEdit *EditSecPDes;
    TLabel *LabelDepP;
    TEdit *EditDepPDes;
    TLabel *LabelDias;
    TDBEdit *DBEdit4; // days of sale (gceddvcat)
    TLabel *LabelMargem;
    TDBEdit *DBEdit5; // planned margin (gcemgprevcat)

    TDMGCE *DMGCE() const { return dmGCE_; }

    // Creates the screen's data module (once) and returns its DsGCE.
    TDataSource *ObtemDataSource() override;

    void tbBuscarClick(QObject *sender);
    // The list buttons and the category code can be used only while inserting or altering.
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);
    // The descriptions of the row's department, section, category and employee.
    void EstadoCRUD1aoMudarDeRegistro(TDataSet &dataSet);

private:
    TDMGCE *dmGCE_ = nullptr;
};

extern QPointer<TFormGCE> FormGCE;
