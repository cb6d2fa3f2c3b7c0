#pragma once

#include "core/forms/FormBase.h"

#include <QList>
#include <QPointer>

class TCheckBox;
class TColumn;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TGridCustomizado;
class TPageControl;
class TPanel;
class TQuery;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Separação por Pedido" (form keys "formmapped" and "formremapped"): the approved orders not
// yet mapped and the orders in separation, each list marked by row or by title; the separation
// map printed for the marked orders (moving approved ones to "MP"), reprinted, or the mapped
// orders returned to their previous status. Only for companies that separate by order.
class TFormMapPed : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormMapPed(QWidget *parent = nullptr);
    ~TFormMapPed() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar;
    TToolButton *tbImprimir;
    TToolButton *tbDevolver;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *TabNaoMapeados;
    TTabSheet *TabMapeados;
    TQuery *QueryPV;
    TQuery *QueryPVCons;
    TDataSource *DsPV;
    TDataSource *DsPVCons;
    TDBGrid *DBGridMapPed;
    TDBGrid *DBGridMapPedCons;
    TGridCustomizado *GradePV;
    TGridCustomizado *GradePVCons;
    TDateTimePicker *DateTimePicker1;
    TDateTimePicker *DateTimePicker2;
    TCheckBox *CheckQualquerData;

    void FormShow(QObject *sender) override;
    // Both lists built again (empty unless the company separates by order).
    void tbSelecionarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void tbDevolverClick(QObject *sender);
    void tbSairClick(QObject *sender);
    // Shared by both grids: the row's mark; the title's mark for every row, or the search.
    void DBGridMapPedDblClick(QObject *sender);
    void DBGridMapPedTitleClick(TColumn *coluna);

    // The marked orders of the active list; none raises "Selecione o(s) Pedido(s).".
    QList<int> ColetarPedidosMarcados();
    void MapearPedidos(const QList<int> &pedidos);
    void ReimprimirMapa(const QList<int> &pedidos);
    void DevolverPedidos();

private:
    bool Mapeados() const;
    TQuery *QueryAtiva() const;
    TGridCustomizado *GradeAtiva() const;
    void Lista(TQuery &query, bool mapeados);
    void HabilitaBotoes();
};

extern QPointer<TFormMapPed> FormMapPed;
