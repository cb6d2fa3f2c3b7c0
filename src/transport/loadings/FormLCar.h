#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TDataSet;
class TDataSource;
class TDBGrid;
class TEdit;
class TQuery;
class TSpeedButton;

// "Listagem de Carregamentos" (form key "formlcar"): what a mapped loading of the company
// carries, client by client. The loading typed in "Informe o Carregamento:" (or chosen from
// its list) is accepted only when it has a mapping history row and is neither deleted nor
// effectivated; its clients are listed and each move in the client list shows that client's
// items of every invoice of the loading. It only reads.
class TFormLCar : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormLCar(QWidget *parent = nullptr);
    ~TFormLCar() override;

    TEdit *EditCarCod;
    TSpeedButton *bbCar;
    TQuery *QueryCli;
    TQuery *QueryItens;
    TDataSource *DsCli;
    TDataSource *DsItens;
    TDBGrid *DBGridCli;
    TDBGrid *DBGridItens;

    void FormShow(QObject *sender) override;
    void bbCarClick(QObject *sender);
    void EditCarCodExit(QObject *sender);
    // The loading typed in the edit: true when it is accepted and its clients are listed.
    bool AbrirCarregamento();

private:
    void QueryCliAfterScroll(TDataSet &d);
    QString carregamento_;
};

extern QPointer<TFormLCar> FormLCar;
