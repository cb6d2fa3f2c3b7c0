#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TDBEdit;
class TDBGrid;
class TDMEntrLote;
class TEdit;
class TLabel;
class TPanel;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Manutenção de Entrada de Lote" (form key "formentrlote"): distributes the items of a stored
// goods entry not yet updated among the batches of their batch-controlled products; the save
// moves the batch stock (TDMEntrLote).
class TFormEntrLote : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormEntrLote(QWidget *parent = nullptr);
    ~TFormEntrLote() override;

    TDMEntrLote *DM() const { return dm_; }

    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbBuscar = nullptr;
    TToolButton *tbGravar = nullptr;
    TToolButton *tbAjuda = nullptr;
    TToolButton *tbSair = nullptr;
    TPanel *PanelTitulo = nullptr;
    TDBEdit *DBEdit9 = nullptr; // operation
    TEdit *EditOpNFDes = nullptr;
    TDBEdit *DBEdit3 = nullptr; // number
    TDBEdit *DBEdit4 = nullptr; // series
    TDBEdit *DBEdit6 = nullptr; // emission
    TDBEdit *DBEdit7 = nullptr; // exit
    TDBEdit *DBEdit8 = nullptr; // registration
    TEdit *EditForDes = nullptr;
    TEdit *EditCNPJ = nullptr;
    TDBGrid *DBGridNFI = nullptr;
    TPanel *PanelLote = nullptr;
    TEdit *EditLoteCod = nullptr;
    TSpeedButton *bbLote = nullptr;
    TEdit *EditLoteDes = nullptr;
    TSpeedButton *sbLote = nullptr;
    TEdit *EditQtde = nullptr;
    TLabel *LabelQtdePend = nullptr;
    TEdit *EditQtdePend = nullptr;
    TDBGrid *DBGridNFILote = nullptr;

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void tbBuscarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbSairClick(QObject *sender);
    void bbLoteClick(QObject *sender);
    void sbLoteClick(QObject *sender);
    void EditLoteCodExit(QObject *sender);
    void EditQtdeEnter();
    void DBEdit7Exit(QObject *sender);
    void DBGridNFILoteDblClick(QObject *sender);

    // The save of "&Gravar" without showing its failure; true when committed.
    bool Gravar();
    // Moves to the entry `nfcod` and puts it in editing (what choosing it in the search does).
    void AbreEntrada(int nfcod);

private:
    void AtualizaTela();
    void AtualizaEstado();
    void LimpaLote();
    void LoteExistente(int lote);
    TDMEntrLote *dm_ = nullptr;
    bool incluir_ = true, alterar_ = true, excluir_ = true;
};

extern QPointer<TFormEntrLote> FormEntrLote;
