#pragma once

#include "core/forms/FormBase.h"
#include "invoicing/other/DMManNF.h"

class QGridLayout;
class QHBoxLayout;
class TComboBox;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TEdit;
class TPanel;
class TProgressBar;
class TSpeedButton;
class TToolBar;
class TToolButton;
class TCriadorLookupGrid;

// The shared base of the stored-invoice maintenance screens (outgoing TFormManNFSai, incoming
// TFormManNFEnt) over their data module's shared base: the toolbar ("&Alterar", "&Gravar",
// "&Buscar", "&Sair") enabled by the screen's rights and the edit state, the title panel, Esc
// while editing (the question, then the edit given up), the save with its failure shown and the
// edit kept, the carrier's listing, and the item grid's code lookups of the invoice's nature.
// A twin builds its body, its search and the refresh of its controls.
// A column of the item grid: field, caption, read-only.
struct TColunaItemNF
{
    const char *campo;
    const char *titulo;
    bool somenteLeitura;
};

class TFormManNF : public TFormBase
{
    Q_OBJECT
public:
    ~TFormManNF() override;

    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbAlterar = nullptr;
    TToolButton *tbGravar = nullptr;
    TToolButton *tbBuscar = nullptr;
    TToolButton *tbSair = nullptr;
    TPanel *PanelTitulo = nullptr;
    // The header's shared controls (the twin places them): the model, the NF-e key, the
    // operation with its description, the carrier's code, list button and name.
    TComboBox *cbModelo = nullptr;
    TDBEdit *DBEdit28 = nullptr;
    TDBEdit *DBEdit9 = nullptr;
    TEdit *EditOpNFDes = nullptr;
    TEdit *EditT = nullptr;
    TSpeedButton *bbT = nullptr;
    TEdit *EditTDes = nullptr;

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbSairClick(QObject *sender);
    void bbTClick(QObject *sender);
    virtual void tbBuscarClick(QObject *sender) = 0;

    // The save of "&Gravar" without showing its failure; true when committed.
    virtual bool Gravar();

protected:
    // `chave`: the form key whose rights drive the toolbar; `natureza`: "S" or "E".
    TFormManNF(TDMManNF *dm, const QString &chave, const QString &natureza, const QString &titulo,
               QWidget *parent);

    // The text of the observation memo.
    virtual QString Observacao() const = 0;
    // The controls refreshed after an invoice was loaded (the base then refreshes the state).
    virtual void AtualizaTela() = 0;
    virtual void AtualizaEstado();
    // The item grid's columns in their order, `campoLargo`'s wider than the others.
    static void AdicionaColunasItens(TDBGrid *grid, const TColunaItemNF *colunas, int quantas,
                                     const char *campoLargo);
    // The grid's code columns with their lookup (the column's index in the grid).
    void
    AdicionaLookupsItens(TDBGrid *grid,
                         std::initializer_list<std::pair<int, TDMManNF::TColunaLookup>> colunas);
    // The carrier's code and name as the invoice holds them, and the model.
    void MostraTransportadora();
    // The rows of the operation (code and description) and of the carrier (code, button, name).
    QHBoxLayout *LinhaOperacao();
    QHBoxLayout *LinhaTransportadora();
    // A caption over a bound edit in the grid (`largura` > 0: its maximum width).
    static TDBEdit *CampoNota(QWidget *pai, QGridLayout *grade, int linha, int coluna,
                              const QString &rotulo, const char *nome, TDataSource *fonte,
                              const char *campo, int largura = 0, bool somenteLeitura = false);
    bool PodeAlterar() const { return alterar_; }
    TDMManNF *Dados() const { return dm_; }
    // Shown while saving, following the save's steps (optional).
    TProgressBar *BarraGravacao = nullptr;

private:
    TDMManNF *dm_;
    QString chave_;
    QString natureza_;
    TCriadorLookupGrid *lookupGrid_ = nullptr;
    std::vector<std::pair<int, TDMManNF::TColunaLookup>> colunasLookup_;
    bool alterar_ = true;
};
