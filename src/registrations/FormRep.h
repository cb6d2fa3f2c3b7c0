#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include <QPointer>

class TDataSet;
class TDataSource;
class TDBEdit;
class TDBRadioGroup;
class TEdit;
class TGroupBox;
class TQuery;
class TSpeedButton;
class TUpdateSQL;
class Variant;

// "Representante de Fornecedor": a supplier's representative, a party (par) with its rep row,
// kept by the screen's QueryPar and the main data module's QueryRep and saved together in one
// transaction. The module's representative handlers (municipality names, the party aligned with
// the row, the toolbar, a cancel) reach the screen through the notification it registers with
// the module while it lives. Opened by the form key "formrep"; one instance (FormRep), cleared
// when it goes.
// - The trade name is the name.
// - A representative named by supplier categories, purchase orders or suppliers is not
//   deleted; deleting removes only the rep row.
class TFormRep : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormRep(QWidget *parent = nullptr);
    ~TFormRep() override;

    TDBEdit *DBEditParDes;
    TDBEdit *DBEditParCNPJCPF;
    TDBEdit *DBEditParRua;
    TDBEdit *DBEditParBai;
    TDBEdit *DBEditParMunCod;
    TSpeedButton *bbCidade;
    TEdit *EditMunDes;
    TEdit *EditMunUF;
    TDBEdit *DBEditParCEP;
    TDBEdit *DBEditParEmail;
    TDBEdit *DBEditParWWW;
    TDBRadioGroup *DBRadioGroupSituacao;
    TDBEdit *DBEditParDCad;
    TGroupBox *GroupBoxRG;

    TQuery *QueryPar;
    TUpdateSQL *USPar;
    TDataSource *DsPar;
    TQuery *QueryRep;
    TUpdateSQL *USRep;
    TDataSource *DsRep;

    // The municipality code edit's statements: kind 1 the name and UF, kind 2 the listing.
    void SQLMunicipio(QObject *sender, int tipo, QString &sql);

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void QueryParBeforePost(TDataSet &dataSet);
    // The party row aligned with the representative row (after its scroll), unless the party
    // is being edited.
    void SincronizaParceiro(const Variant &codigo);

private:
    void CriaCampos();
    void MontaTela();
    void AtualizaBotoes();
};

extern QPointer<TFormRep> FormRep;
