#pragma once

#include <QString>

class TCustomEdit;
class TDBGrid;

// Small routines the order screens (and a few screens of other subsystems) call around an
// order. The cash register's last closing (RetornaDataFechamentoCaixa, DataAposFechamentoCaixa)
// is core's closing rule: core/validation/ValidacaoCaixa.h.

// The negotiated plan's average term (plpgpzmedio) and number of instalments (plpgnumparc); 0
// for an unknown plan.
int RetornaPrazoMedioPlpg(int plano);
int RetornaNumParcPlpg(int plano);

// The operation statuses an order may switch to, for "opnfsta in" in the operation lookups: an
// order that already has items under an operation of status "C" only " ('C','GC') ", any other
// " ('G','GC','C') ". Channel and client do not change the list.
void MontaListaOpnfStaPV(const QString &statusOperacao, const QString &canal, bool temItens,
                         QString &lista, int cliente);

// Marks the order deleted ("EX", the reason and "EXCLUSAO DE PEDIDO - " + text, who and when),
// sets the client's last valid order again and deletes the order's discount requests, all in one
// transaction (the caller's when it holds one). An order that does not exist: nothing.
void ExcluirPedidoVenda(int pedido, int empresa, int motivo, const QString &texto);

// With the check on and a collection type whose document is a boleto ("BO"): the instalments
// (order total / the plan's instalments) must reach the client's cli_valorminbol, and a served
// total above 0 must cover the boleto charges (instalments × clidespbol). Raises Exception with
// the screen's text otherwise; true when it passes.
bool ValidaValorMinimoBoleto(bool verificar, int tipoCobranca, int cliente, int plano,
                             double totalPedido, double totalAtendido);

// Nobody is editing the order (pvusuparcodalterando not above 0).
bool PedidoLivreParaEdicao(int pedido);

// Display of quantities by the company's conf_usa_qtde_frac: 'S' "#,##0.00", else whole numbers
// ("#,##0" in the grid's pviqtde and pviqtdeate fields, "#0" in an edit); a negative quantity is
// shown as zero in the edit.
void FormataQtdeGradePV(TDBGrid &grade);
void ExibeQtdeEdit(TCustomEdit &edit, double quantidade);
