#pragma once

#include "transport/loadings/FormAjusteSeparacao.h"

#include <QPointer>
#include <QSet>

class TDataSet;

// "Divergência do Pedido" (the divergences of a company that separates by order): an order in
// separation found by its client's name, its lines ("Qtde.Ate.Car" typed) and the current
// line's lots; the save checks the lots and writes lines, lots and the order's loaded value in
// one transaction (TServicoDivergencia).
class TFormDivPV : public TFormAjusteSeparacao
{
    Q_OBJECT
public:
    explicit TFormDivPV(QWidget *parent = nullptr);
    ~TFormDivPV() override;

    TEdit *EditCNPJ, *EditCliente, *EditRCA, *EditOperacao, *EditValor, *EditCanal, *EditValorCar;
    TQuery *QueryPV;
    TQuery *QueryPVI;
    TQuery *QueryLotes;
    TDataSource *DsPV, *DsPVI, *DsLotes;
    TDBGrid *DBGrid2;
    TDBGrid *DBGridLotes;
    TGroupBox *GroupLotes;

    void tbBuscarClick(QObject *sender) override;
    void tbAlterarClick(QObject *sender) override;
    void tbGravarClick(QObject *sender) override;

    // The company's order with its header, lines and lots (the search's choice).
    void AbrePedido(int pvcod);
    bool Gravar() override;

protected:
    void Desistir() override;
    void DescartaAjuste() override;

private:
    void DefinirModo(bool editando);
    void QueryPVAfterScroll(TDataSet &d);
    void QueryPVIAfterScroll(TDataSet &d);
    void QueryPVIBeforePost(TDataSet &d);

    QSet<int> itensAlterados_; // pviseq
    QSet<QString> lotesAlterados_;
};

extern QPointer<TFormDivPV> FormDivPV;
