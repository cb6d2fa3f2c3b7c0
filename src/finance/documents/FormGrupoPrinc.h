#pragma once

#include "core/forms/FormBaseCadastro.h"

#include <QPointer>

class ModeloGrupoPrinc;
class TDBEdit;

// "Manutenção de Grupos Principais": the main groups of the managerial chart (grupo_princ) on
// the simple registration screen with ModeloGrupoPrinc: description and code; no delete while a
// group of accounts belongs to the main group. Opened by the form key "formgrupo_princ"; one
// instance (FormGrupoPrinc).
class TFormGrupoPrinc : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormGrupoPrinc(QWidget *parent = nullptr);
    ~TFormGrupoPrinc() override;

    TDBEdit *DBEdit1; // description
    TDBEdit *DBEdit2; // code

    ModeloGrupoPrinc &Regras() const;

    void FormCreate(QObject *sender) override;
    void tbExcluirClick(QObject *sender) override;
};

extern QPointer<TFormGrupoPrinc> FormGrupoPrinc;
