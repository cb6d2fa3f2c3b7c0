#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TDataSet;
class TDataSource;
class TDBGrid;
class TEdit;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;

// "Confirmar Separação de Pedido" (form key "formconfirmseppv", classic item
// "venfatconfirmseppv"): an order in separation ("MP") found by its client's name, its items
// with the attended quantity and the quantity to load ("Qtde.Atend", the only column typed in
// editing). "&Gravar" confirms the order (TServicoSeparacaoPedido::ConfirmarPedido): the
// quantities by line, "MT", the user and time, the value to load, all in one transaction; a
// refusal is shown and the screen stays in editing with the typed quantities.
class TFormConfirmSepPV : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormConfirmSepPV(QWidget *parent = nullptr);
    ~TFormConfirmSepPV() override;

    TToolBar *ToolBar1;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbBuscar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TEdit *EditCliCod, *EditCliDes, *EditCNPJ, *EditRCA, *EditOperacao, *EditCanal, *EditValor,
        *EditValorCar;
    TQuery *QueryPV;
    TQuery *QueryPVI;
    TDataSource *DsPV;
    TDataSource *DsPVI;
    TDBGrid *DBGrid2;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void tbBuscarClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbSairClick(QObject *sender);

    // The order of the company with its header and items (what the search's choice does).
    void AbrePedido(int pvcod);
    // 'b' browsing, 'e' editing the quantities to load.
    void DefinirModo(char modo);
    char Modo() const { return modo_; }
    // True when the order was confirmed.
    bool ConfirmarPedido();

private:
    void QueryPVAfterScroll(TDataSet &d);
    void QueryPVIBeforePost(TDataSet &d);
    void FormCloseQuery(QObject *sender, bool &podeFechar);

    char modo_ = 'b';
};

extern QPointer<TFormConfirmSepPV> FormConfirmSepPV;
