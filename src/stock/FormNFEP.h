#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

#include <vector>

class TBitBtn;
class TCriadorLookup;
class TDataSet;
class TDataSource;
class TDBGrid;
class TEdit;
class TGroupBox;
class TMemo;
class TPanel;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;
struct TItemEntradaProducao;

// "Entrada de Produção" (classic item "ProdNFEP", key "formnfep"): what the plant made for an
// open production order — per item the batches produced now and the batches lost, the lotes of
// a lote-controlled product — saved through GravaEntradaProducao; a produced order found with
// "&Buscar" is reversed with "Excluir" (EstornaEntradaProducao).
class TFormNFEP : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormNFEP(QWidget *parent = nullptr);
    ~TFormNFEP() override;

    static inline const QString Banner = QStringLiteral("ENTRADA DE PRODUÇÃO [v25.03.20.01]");

    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbNovo = nullptr;
    TToolButton *tbGravar = nullptr;
    TToolButton *tbExcluir = nullptr;
    TToolButton *tbImprimir = nullptr;
    TToolButton *tbBuscar = nullptr;
    TToolButton *tbSair = nullptr;
    TPanel *PanelTitulo = nullptr;
    TGroupBox *GroupBoxOP = nullptr;
    TEdit *EditCodigo = nullptr;
    TEdit *EditDtLanc = nullptr;
    TEdit *EditFunCod = nullptr;
    TEdit *EditFunDes = nullptr;
    TMemo *Mobs = nullptr;
    TGroupBox *GroupBoxProdutos = nullptr;
    TDBGrid *DBGridOPI = nullptr;
    TGroupBox *GroupBoxLotes = nullptr;
    TEdit *EditLote = nullptr;
    TSpeedButton *bbLote = nullptr;
    TSpeedButton *bbNovoLote = nullptr; // "+"
    TEdit *EditLoteDes = nullptr;
    TEdit *EditQtdeLote = nullptr;
    TDBGrid *DBGridLote = nullptr;
    TCriadorLookup *LookupLote = nullptr;

    TQuery *QueryOP = nullptr;
    TDataSource *DsOP = nullptr;
    TQuery *QueryOPI = nullptr;
    TDataSource *DsOPI = nullptr;
    TQuery *QOPILote = nullptr;
    TDataSource *DSOPILote = nullptr;

    // The order of the current company with its items and lotes (0: none); `entrada` puts the
    // screen in entry mode.
    void AbreOrdem(int opcod, bool entrada);
    int Codigo() const;
    bool EmEntrada() const { return entrada_; }

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    // Enter in the lote quantity: the lote row of the current item written (cached).
    void LancaLote();
    // After the lote code is resolved: a lote already in the grid asks what to do with it.
    void EditLoteExit(QObject *sender);
    void bbNovoLoteClick(QObject *sender);
    // Leaving a grid column: produced so far above planned is refused and the edit stays.
    void DBGridOPIColExit(QObject *sender);
    // The space key on the quantity columns: the calculator for the row's product.
    void AbreCalculadora();
    // Esc in entry mode: the question, and on Yes back to browse without the order.
    bool Desiste();

    // The checks of the save on what the screen holds (raise with their texts).
    void ConfereEntrada();
    // What the grids hold as the entry's items.
    std::vector<TItemEntradaProducao> ItensEntrada();

private:
    void QueryOPAfterScroll(TDataSet &d);
    void QueryOPIAfterScroll(TDataSet &d);
    void QueryOPICalcFields(TDataSet &d);
    void FiltraLotes();
    void AtualizaTela();
    void LimpaPainelLote();
    QString SQLLookupLote(int tipo) const;
    bool entrada_ = false;
    bool voltandoColuna_ = false;
    QString observacaoCarregada_;
};

// "Calcular Quantidade Produzida": a quantity typed in the stock's units ("Qtde. Informada")
// divided by the multiplier of the item's packaging ("Qtde. Calculada").
class TFormNFEPCalc : public TFormBase
{
    Q_OBJECT
public:
    TFormNFEPCalc(int produto, int embalagem, QWidget *parent = nullptr);
    ~TFormNFEPCalc() override;

    TEdit *EditEmbProduzida = nullptr;
    TEdit *EditQtdeCalculada = nullptr;
    TEdit *EditEmbEstoque = nullptr;
    TEdit *EditQtdeInformada = nullptr;
    TBitBtn *bbOK = nullptr;
    TBitBtn *bbCancelar = nullptr;

    double Multiplicador() const { return multiplicador_; }
    double Resultado() const;
    void EditQtdeInformadaExit(QObject *sender);

    // The dialog for the product's packaging; true with a result above 0.
    static bool Executa(int produto, int embalagem, double &resultado);

private:
    double multiplicador_ = 1;
};

extern QPointer<TFormNFEP> FormNFEP;
