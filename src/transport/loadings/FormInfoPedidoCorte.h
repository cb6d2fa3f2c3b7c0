#pragma once

#include "core/forms/FormBase.h"

class TBitBtn;
class TDataSource;
class TDBGrid;
class TLabel;
class TQuery;

// "Informações de Corte do Pedido": the items of the chosen orders whose attended quantity
// differs from the ordered one, asked before a loading is saved or its map printed. The caller
// creates it, adds each order (AdicionarPedido), opens the items (AbrirItensCorte) and, when
// some come back (PossuiCortes), shows it modally and reads Confirmado ("&Sim"); without cut
// items the answer is yes.
class TFormInfoPedidoCorte : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormInfoPedidoCorte(QWidget *parent = nullptr);
    ~TFormInfoPedidoCorte() override;

    void AdicionarPedido(int pvcod);
    void AbrirItensCorte();
    bool PossuiCortes() const;
    bool Confirmado = false;

    // The whole caller contract for the orders: true when the user goes on.
    static bool ConfirmaCortes(const QList<int> &pedidos);
    // The cut items of the orders (:0, an integer array).
    static QString SqlItensCorte();

    TQuery *QInfoCorte;
    TDataSource *DsInfoCorte;
    TDBGrid *DBGridItens;
    TLabel *LabelPergunta;
    TBitBtn *bbSim;
    TBitBtn *bbNao;

    void bbSimClick(QObject *sender);
    void bbNaoClick(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &action) override;

private:
    QList<int> pedidos_;
};
