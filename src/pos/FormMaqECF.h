#pragma once

#include "core/data/ModeloBase.h"
#include "core/forms/FormBaseCadastro.h"

#include <QPointer>

class TBitBtn;
class TDBEdit;
class TEdit;
class TLabel;

// The fiscal-printer machines (maq_ecf): keys from "seq_maq_ecf", described by the manufacture
// serial.
class ModeloMaqECF : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;

    void Configurar() override;

    QString ClassName() const override { return QStringLiteral("ModeloMaqECF"); }
};

// "Manutenção de Impressoras ECF" (key "formmaqecf", classic item "VenPedMaqECF"): a printer's
// model, manufacture serial and cash box (all required; typed in upper case, the box in digits
// and commas) and its company (DBEdit25 with its lookup over the companies, bbEmp and the name in
// EditEmpDes). One instance.
class TFormMaqECF : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormMaqECF(QWidget *parent = nullptr);
    ~TFormMaqECF() override;

    TLabel *LabelModelo, *LabelSerie, *LabelCaixa, *LabelEmpresa;
    TDBEdit *DBEditModelo; // maq_ecf_mod
    TDBEdit *DBEditSerie;  // maq_ecf_fab
    TDBEdit *DBEditCaixa;  // maq_ecf_cx
    TDBEdit *DBEdit25;     // maq_empparcod
    TBitBtn *bbEmp;
    TEdit *EditEmpDes;

    void FormCreate(QObject *sender) override;
    void DsCadastroStateChange(QObject *sender) override;
    void QueryCadastroAfterScroll(TDataSet &dataSet) override;
    // The company's statements: kind 1 by code, kind 2 the listing.
    void ELookUP(QObject *sender, int tipo, QString &sql) const;
};

extern QPointer<TFormMaqECF> FormMaqECF;
