#pragma once

#include "sales_queries/basket/FormBuscaCesta.h"

class TPanel;

// What the basket product search prices for: the order's representative, client, payment
// plan and collection type (the price book is the client's).
struct TPedidoCestaBuscaPro
{
    int Vendedor = 0;     // pvrcaparcod
    int Cliente = 0;      // pvcliparcod
    int Plano = 0;        // pvplpgcod
    int TipoCobranca = 0; // pvtccod
};

// "Busca Produto" of the basket sales order: the products of the company with a price for the
// order (f_preco with the client's price book; a product without a price row is not listed),
// limited to the representative's products when he has a product list (rcapro). The order
// screen fills Pedido, shows the dialog modally and, when Selecionado, reads procod, prodes,
// uvecod, uvedes, uveun, proembmaster and the price columns of QueryLoc.
class TFormPVCBBuscaPro : public TFormBuscaProdutoCesta
{
    Q_OBJECT
public:
    explicit TFormPVCBBuscaPro(QWidget *parent = nullptr);
    ~TFormPVCBBuscaPro() override;

    TPedidoCestaBuscaPro Pedido;
    TPanel *PanelTitulo;

    void MontarSQLBusca(const QString &padrao) override;
};
