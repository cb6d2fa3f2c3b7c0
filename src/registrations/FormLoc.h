#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QPointer>

class TDBEdit;
class TDMLocalidade;
class TEdit;
class TLabel;
class TSpeedButton;

// "Manutenção de Localidades": the delivery areas clients belong to (place, municipality,
// route with the position in it, price book), one locality at a time through its own
// TDMLocalidade; the CRUD chain's screen with the registration controller's title and toolbar
// (it prints through its listing, no print of its own). Opened by the form key "formloc"; one
// instance (FormLoc), cleared when it goes.
class TFormLoc : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormLoc(QWidget *parent = nullptr);
    ~TFormLoc() override;

    TLabel *LabelLocCod;
    TDBEdit *DBEditLocCod;
    TLabel *LabelLocDes;
    TDBEdit *DBEditLocDes;
    TLabel *LabelPrac;
    TDBEdit *DBEditPracCod;
    TSpeedButton *bbPrac;
    TEdit *EditPracDes;
    TLabel *LabelMun;
    TDBEdit *DBEditMunCod;
    TSpeedButton *bbCidade;
    TEdit *EditMunDes;
    TEdit *EditMunUf;
    TLabel *LabelRota;
    TDBEdit *DBEditRotaCod;
    TSpeedButton *bbRota;
    TEdit *EditRotaDes;
    TLabel *LabelLocSeq;
    TDBEdit *DBEditLocSeq;
    TLabel *LabelLP;
    TDBEdit *DBEditLPCod;
    TSpeedButton *bbLP;
    TEdit *EditLPDes;
    TLabel *LabelLocDist;
    TDBEdit *DBEditLocDist;

    TDMLocalidade *DMLocalidade() const { return dmLocalidade_; }

    // Creates the screen's data module (once) and returns its DsLoc.
    TDataSource *ObtemDataSource() override;

    // The statements of the four code lookups (place, municipality, price book, route): tipo 1
    // the descriptions of a code, tipo 2 the listing by description.
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql);

    // Every code must exist before the row is saved.
    void tbGravarClick(QObject *sender);
    void tbCopiarClick(QObject *sender);

private:
    void MudouEstado(TEstadoTela estado);
    void MudouRegistro(TDataSet &dataSet);
    QList<QWidget *> EditsDescricao() const;

    TDMLocalidade *dmLocalidade_ = nullptr;
};

extern QPointer<TFormLoc> FormLoc;
