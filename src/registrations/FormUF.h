#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QPointer>

class TDBEdit;
class TDMUF;
class TEdit;
class TLabel;
class TMemo;
class TPageControl;
class TSpeedButton;
class TTabSheet;

// "Manutenção de Estados": the states (uf) with their IBGE code, registration and agreement
// texts, country, region and a free message, one state at a time through its own TDMUF.
// Opened by the form key "formuf"; one instance (FormUF), cleared when it goes.
//
// The message (ufmen) is kept apart from the dataset: loaded with each row and written by the
// save only when it changed, inside the same transaction as the row.
class TFormUF : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormUF(QWidget *parent = nullptr);
    ~TFormUF() override;

    TPageControl *PageControl1;
    TTabSheet *TabSheetEstados;
    TDBEdit *DBEditUFSigla;
    TDBEdit *DBEditUFCodIBGE;
    TDBEdit *DBEditUFDes;
    TDBEdit *DBEditUFIE;
    TDBEdit *DBEditUFConv;
    TDBEdit *DBEditPais;
    TSpeedButton *bbPais;
    TEdit *EditPaisDes;
    TDBEdit *DBEditReg;
    TSpeedButton *bbReg;
    TEdit *EditRegDes;
    TMemo *MemoMensagem;

    TDMUF *DMUF() const { return dmUF_; }

    // Creates the screen's data module (once) and returns its DsUF.
    TDataSource *ObtemDataSource() override;
    // The dataset commands; giving up an edit also drops a row posted by a save that failed
    // afterwards (it never reached the database).
    std::unique_ptr<TControleCRUD> CriaControle() override;

    // The country lookup's statements: every country except the one whose IBGE code is 55.
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql);
    // The message of the current state into the memo (empty without a state); remembered.
    void CarregaMensagem();
    // Writes the memo into the current state when it differs from the remembered text.
    void GravarMensagem();

    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);
    void EstadoCRUD1aoMudarDeRegistro(TDataSet &dataSet);
    void DBEditUFDesKeyPress(QObject *sender, QChar &key);

    void tbGravarClick(QObject *sender);

private:
    TDMUF *dmUF_ = nullptr;
    QString mensagem_;
};

extern QPointer<TFormUF> FormUF;
