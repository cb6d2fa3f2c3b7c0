#pragma once

#include "invoicing/other/FormManNF.h"

#include <QPointer>

class TComboBox;
class TCriadorLookupGrid;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDMManNFSai;
class TEdit;
class TGroupBox;
class TMemo;
class TPanel;
class TProgressBar;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Manutenção de Notas de Saída" (form key "formmannfsai"): corrects an outgoing invoice already
// written — dates, model, freight, carrier, total, volumes, observation, the number, series and
// key of an invoice issued by the other party, and the items' tax codes and values — unless its
// NF-e was already handled by the tax authority. Items are neither added nor removed.
class TFormManNFSai : public TFormManNF
{
    Q_OBJECT
public:
    explicit TFormManNFSai(QWidget *parent = nullptr);
    ~TFormManNFSai() override;

    TDMManNFSai *DM() const { return dm_; }

    TProgressBar *pBImportar = nullptr;
    TGroupBox *GroupCabecalho = nullptr;
    TDBEdit *DBEdit3 = nullptr;  // number
    TDBEdit *DBEdit4 = nullptr;  // series
    TDBEdit *DBEdit6 = nullptr;  // issue
    TDBEdit *DBEdit7 = nullptr;  // departure
    TDBEdit *DBEdit11 = nullptr; // departure time
    TDBEdit *DBEdit8 = nullptr;  // launch
    TDBRadioGroup *DBRadioGroup1 = nullptr;
    TEdit *EditForDes = nullptr;
    TEdit *EditCNPJ = nullptr;
    TGroupBox *GroupImposto = nullptr;
    TDBEdit *DBEdit2 = nullptr;  // invoice total
    TDBEdit *DBEdit17 = nullptr; // products
    TDBEdit *DBEdit10 = nullptr; // freight
    TDBEdit *DBEdit5 = nullptr;  // volumes
    TEdit *Editbcicms = nullptr;
    TEdit *Editvlicms = nullptr;
    TEdit *Editbcicmsst = nullptr;
    TEdit *Editvlicmsst = nullptr;
    TEdit *Editvlseguro = nullptr;
    TEdit *EditvlOutrasDespesas = nullptr;
    TEdit *Editvlipi = nullptr;
    TEdit *Editvldesc = nullptr;
    TEdit *Editvlisento = nullptr;
    TEdit *Editvloutros = nullptr;
    TGroupBox *GroupItens = nullptr;
    TDBGrid *DBGridNFI = nullptr;
    TGroupBox *GroupObs = nullptr;
    TMemo *Mnfobs = nullptr;

    void tbBuscarClick(QObject *sender) override;
    void DBEdit7Exit(QObject *sender);
    void DBEdit10Exit(QObject *sender);

protected:
    QString Observacao() const override;
    void AtualizaTela() override;
    void AtualizaEstado() override;

private:
    TDMManNFSai *dm_ = nullptr;
};

extern QPointer<TFormManNFSai> FormManNFSai;
