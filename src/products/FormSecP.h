#pragma once

#include "core/forms/FormBaseCadastro.h"

#include <QPointer>

class ModeloSecp;
class TBitBtn;
class TDBEdit;
class TEdit;
class TLabel;

// "Manutenção de Seções de Produtos": the product sections (secp), each under a department, on
// the simple registration screen with ModeloSecp. The department by code or list; its "+"
// opens the department register ("formdepp"). No delete while a category belongs to the
// section. Opened by the form key "formsecp"; one instance (FormSecP).
class TFormSecP : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormSecP(QWidget *parent = nullptr);
    ~TFormSecP() override;

    TLabel *LabelDescricao;
    TDBEdit *DBEdit1; // secpdes
    TLabel *LabelDepartamento;
    TDBEdit *DBeditDepCod; // secpdeppcod
    TBitBtn *bbdepP;
    TBitBtn *sbDepPMais; // "+": the department register
    TEdit *EditDepPDes;

    ModeloSecp &Regras() const;

    void FormCreate(QObject *sender) override;
    void tbExcluirClick(QObject *sender) override;
    void DsCadastroStateChange(QObject *sender) override;
    void QueryCadastroAfterScroll(TDataSet &dataSet) override;
    void sbDepPMaisClick(QObject *sender);
};

extern QPointer<TFormSecP> FormSecP;
