#pragma once

#include "core/forms/FormBaseCadastro.h"

#include <QPointer>

class ModeloCentroCusto;
class TDBCheckBox;
class TDBEdit;
class TEdit;
class TSpeedButton;

// "Manutenção de Centro de Custos": the cost centres (centro_custo), a tree, on the simple
// registration screen with ModeloCentroCusto: description, code (one centre per code), the
// superior centre (never the centre itself, only centres above the company's maximum level),
// the level (from the superior, read-only) and "Ativo". "&Listar" prints three levels of the
// tree ("RelCentroCusto.RAV"). Opened by the classic item "fin_centro_custos" (form key
// "frmcentro_custo"); one instance (FrmCentro_Custo).
class TFrmCentro_Custo : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFrmCentro_Custo(QWidget *parent = nullptr);
    ~TFrmCentro_Custo() override;

    TDBEdit *DBEditDescricao;
    TDBEdit *DBEditCodigo;
    TDBEdit *DBeditCCPaiCod;
    TEdit *Edit_cc_pai_Des;
    TSpeedButton *bbCCPai;
    TDBEdit *DBEditNivel;
    TDBCheckBox *DBCheckBox16;
    TQuery *QueryCC0, *QueryCC1, *QueryCC2;

    ModeloCentroCusto &Regras() const;

    void FormCreate(QObject *sender) override;
    void tbExcluirClick(QObject *sender) override;
    void tbListagemClick(QObject *sender) override;
    void DsCadastroStateChange(QObject *sender) override;
    void QueryCadastroAfterScroll(TDataSet &dataSet) override;
    void QueryCC0AfterScroll(TDataSet &dataSet);
    void QueryCC1AfterScroll(TDataSet &dataSet);
    // The superior-centre lookup: not the centre itself, levels below the maximum.
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;
};

extern QPointer<TFrmCentro_Custo> FrmCentro_Custo;
