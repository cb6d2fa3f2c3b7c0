#pragma once

#include "core/forms/FormBase.h"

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
class TFormManNFSai : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormManNFSai(QWidget *parent = nullptr);
    ~TFormManNFSai() override;

    TDMManNFSai *DM() const { return dm_; }

    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbAlterar = nullptr;
    TToolButton *tbGravar = nullptr;
    TToolButton *tbBuscar = nullptr;
    TToolButton *tbSair = nullptr;
    TPanel *PanelTitulo = nullptr;
    TProgressBar *pBImportar = nullptr;
    TGroupBox *GroupCabecalho = nullptr;
    TDBEdit *DBEdit3 = nullptr;  // number
    TDBEdit *DBEdit4 = nullptr;  // series
    TDBEdit *DBEdit28 = nullptr; // key
    TDBEdit *DBEdit6 = nullptr;  // issue
    TDBEdit *DBEdit7 = nullptr;  // departure
    TDBEdit *DBEdit11 = nullptr; // departure time
    TDBEdit *DBEdit8 = nullptr;  // launch
    TDBRadioGroup *DBRadioGroup1 = nullptr;
    TComboBox *cbModelo = nullptr;
    TEdit *EditT = nullptr;
    TSpeedButton *bbT = nullptr;
    TEdit *EditTDes = nullptr;
    TDBEdit *DBEdit9 = nullptr; // operation
    TEdit *EditOpNFDes = nullptr;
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

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void tbBuscarClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbSairClick(QObject *sender);
    void bbTClick(QObject *sender);
    void DBEdit7Exit(QObject *sender);
    void DBEdit10Exit(QObject *sender);

    // The save of "&Gravar" without showing its failure; true when committed.
    bool Gravar();
    // The statements of the grid's code columns (tipo 1 by code, 2 the listing).
    void SQLLookupGrid(QObject *grid, int coluna, int tipo, QString &sql) const;

private:
    void AtualizaTela();
    void AtualizaEstado();
    TDMManNFSai *dm_ = nullptr;
    TCriadorLookupGrid *lookupGrid_ = nullptr;
    bool alterar_ = true;
};

extern QPointer<TFormManNFSai> FormManNFSai;
