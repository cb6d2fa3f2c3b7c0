#pragma once

#include "platform/ui/Form.h"

#include <QPointer>

class TDBGrid;
class TDataSource;
class TPanel;
class TQuery;
class TStatusBar;
class TToolBar;
class TToolButton;

// "ESTORNO DE PEDIDOS" (form key "formestped", classic item "venpedvoltarpedidos"): an order
// never invoiced brought back to a quotation. "&Buscar" offers the orders of every company that
// are neither invoiced, nor quotations, nor "NC", and never had an invoiced status; "&Estornar"
// (enabled while a client is shown) asks and reverses the current row's order
// (EstornaPedidoVenda: one transaction, its reservation released).
class TFormEstPed : public TForm
{
    Q_OBJECT
public:
    explicit TFormEstPed(QWidget *parent = nullptr);
    ~TFormEstPed() override;

    TToolBar *ToolBar1;
    TToolButton *tbBuscar;
    TToolButton *tbEstornar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TPanel *PanelCodigo;
    TDBGrid *DBGridPV;
    TQuery *QPV;
    TDataSource *DsPV;

    // The search statement of "&Buscar".
    static QString SQLBusca();

    void tbBuscarClick(QObject *sender);
    void tbEstornarClick(QObject *sender);

private:
    void AtualizaTela();
};

extern QPointer<TFormEstPed> FormEstPed;

// "Qtde de Pedidos e Venda" (classic item "venpvqtdepv"): the orders of fiscal operation 213 per
// month, every company's, leaving out "EX", "RJ" and "NC"; the total in the status bar.
class TFrmQtdePV : public TForm
{
    Q_OBJECT
public:
    explicit TFrmQtdePV(QWidget *parent = nullptr);
    ~TFrmQtdePV() override;

    TQuery *Query1;
    TDataSource *DataSource1;
    TDBGrid *DBGrid1;
    TStatusBar *StatusBar1;
};

extern QPointer<TFrmQtdePV> FrmQtdePV;
