#pragma once

#include "transport/loadings/FormAjusteSeparacao.h"

#include <QPointer>

class TDataSet;

// "Confirmar Separação de Pedido" (form key "formconfirmseppv", classic item
// "venfatconfirmseppv"): an order in separation ("MP") found by its client's name, its items
// with the attended quantity and the quantity to load ("Qtde.Atend", the only column typed in
// editing). "&Gravar" confirms the order (TServicoSeparacaoPedido::ConfirmarPedido): the
// quantities by line, "MT", the user and time, the value to load, all in one transaction; a
// refusal is shown and the screen stays in editing with the typed quantities.
class TFormConfirmSepPV : public TFormAjusteSeparacao
{
    Q_OBJECT
public:
    explicit TFormConfirmSepPV(QWidget *parent = nullptr);
    ~TFormConfirmSepPV() override;

    TEdit *EditCliCod, *EditCliDes, *EditCNPJ, *EditRCA, *EditOperacao, *EditCanal, *EditValor,
        *EditValorCar;
    TQuery *QueryPV;
    TQuery *QueryPVI;
    TDataSource *DsPV;
    TDataSource *DsPVI;
    TDBGrid *DBGrid2;

    void FormShow(QObject *sender) override;
    void tbBuscarClick(QObject *sender) override;
    void tbAlterarClick(QObject *sender) override;
    void tbGravarClick(QObject *sender) override;

    // The order of the company with its header and items (what the search's choice does).
    void AbrePedido(int pvcod);
    // 'b' browsing, 'e' editing the quantities to load.
    void DefinirModo(char modo);
    char Modo() const { return modo_; }
    // True when the order was confirmed.
    bool ConfirmarPedido();

protected:
    bool EmEdicao() const override { return modo_ == 'e'; }
    void Desistir() override;
    bool Gravar() override { return ConfirmarPedido(); }
    void DescartaAjuste() override;

private:
    void QueryPVAfterScroll(TDataSet &d);
    void QueryPVIBeforePost(TDataSet &d);

    char modo_ = 'b';
};

extern QPointer<TFormConfirmSepPV> FormConfirmSepPV;
