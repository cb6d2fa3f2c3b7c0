#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QPointer>

class TBitBtn;
class TDBEdit;
class TDMSCat;
class TEdit;
class TLabel;

// "Manutenção de SubCategorias": the product subcategories (scat), each under a category, through
// its own TDMSCat. The category by code or list with its section and department shown; "+"
// opens the category screen. The search finds subcategories by their category's description.
// Opened by the form key "formscat"; one instance (FormSCat).
class TFormSCat : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormSCat(QWidget *parent = nullptr);
    ~TFormSCat() override;

    TLabel *LabelCategoria;
    TDBEdit *DBEdit2; // scatcatcod
    TBitBtn *bbCat;
    TBitBtn *sbCatMais; // "+": the category screen
    TEdit *EditCatDes;
    TLabel *LabelSecao;
    TEdit *EditSecPDes;
    TLabel *LabelDepartamento;
    TEdit *EditDepPDes;
    TLabel *LabelDescricao;
    TDBEdit *DBEdit3; // scatdes

    TDMSCat *DMSCat() const { return dmSCat_; }
    TDataSource *ObtemDataSource() override;

    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);
    void EstadoCRUD1aoMudarDeRegistro(TDataSet &dataSet);
    void sbCatMaisClick(QObject *sender);

private:
    TDMSCat *dmSCat_ = nullptr;
};

extern QPointer<TFormSCat> FormSCat;
