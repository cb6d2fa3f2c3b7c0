#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QSet>

class TDataSet;
class TDataSource;
class TDBGrid;
class TEdit;
class TGroupBox;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;

// "Divergência do Pedido" (the divergences of a company that separates by order): an order in
// separation found by its client's name, its lines ("Qtde.Ate.Car" typed) and the current
// line's lots; the save checks the lots and writes lines, lots and the order's loaded value in
// one transaction (TServicoDivergencia).
class TFormDivPV : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormDivPV(QWidget *parent = nullptr);
    ~TFormDivPV() override;

    TToolBar *ToolBar1;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbBuscar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TEdit *EditCNPJ, *EditCliente, *EditRCA, *EditOperacao, *EditValor, *EditCanal, *EditValorCar;
    TQuery *QueryPV;
    TQuery *QueryPVI;
    TQuery *QueryLotes;
    TDataSource *DsPV, *DsPVI, *DsLotes;
    TDBGrid *DBGrid2;
    TDBGrid *DBGridLotes;
    TGroupBox *GroupLotes;

    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void tbBuscarClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbSairClick(QObject *sender);

    // The company's order with its header, lines and lots (the search's choice).
    void AbrePedido(int pvcod);
    bool Editando() const { return editando_; }
    // The save after the question; true when written.
    bool Gravar();

private:
    void DefinirModo(bool editando);
    void QueryPVAfterScroll(TDataSet &d);
    void QueryPVIAfterScroll(TDataSet &d);
    void QueryPVIBeforePost(TDataSet &d);
    void FormCloseQuery(QObject *sender, bool &podeFechar);
    void Desistir();

    bool editando_ = false;
    QSet<int> itensAlterados_; // pviseq
    QSet<QString> lotesAlterados_;
};

extern QPointer<TFormDivPV> FormDivPV;
