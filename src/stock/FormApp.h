#pragma once

#include "core/forms/FormBaseCadastro.h"

#include <QPointer>

class TDBEdit;
class TLabel;

// "Manutenção de Aplicações de Produtos" (key "formapp"): the product applications (app) on the
// simple registration screen with ModeloApp. An application named "MATERIA PRIMA" marks the
// raw materials of the compositions. No delete while a stock row uses the application.
class TFormApp : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormApp(QWidget *parent = nullptr);
    ~TFormApp() override;

    TLabel *LabelDescricao;
    TDBEdit *DBEdit1; // appdes

    void FormCreate(QObject *sender) override;
    void tbExcluirClick(QObject *sender) override;
};

extern QPointer<TFormApp> FormApp;
