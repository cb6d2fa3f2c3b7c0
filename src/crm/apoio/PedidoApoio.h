#pragma once

#include "sales/ItemPVVarejo.h"

#include <QDateTime>

class TDataSet;
class TDBGrid;
class TQuery;
class TUpdateSQL;

// The order of the customer-service screen's "Pedido" tab, GUI-free: the line's rules over the
// telesales checks (ValidaItemPV, channel "TL") and the line written into the order's datasets
// (QueryPV over pv, QueryPVI over pvi), so that the screen and the attendance's save share them.

// A new order of the screen (QueryPV's new record): channel "CC", operation 213, not followed
// up, the session's company, no number yet, totals, freight and insurance 0, entry and
// programmed dates the server's now.
void NovoPedidoApoio(TDataSet &pedido);
// What a new order takes when it is posted for insertion: its number from the company's series
// ("seq_pv" + company), an empty global discount as 0, the client's sales area and group, the
// sale type (TipoVendaApoio) and the representative's supervisor. Nothing for an order already
// numbered, nor outside an insert.
void CompletaInsercaoPedidoApoio(TDataSet &pedido);
// "A" when the client has a sales invoice of the company dated before the first day of the
// month of `lancamento`, "P" otherwise.
QString TipoVendaApoio(int cliente, int empresa, const QDateTime &lancamento);

// The user's own discount limit of the order entry (usu_desconto), 0 for none.
double DescontoUsuarioApoio(int usuario);
// The discount of a representative's category (crdesc of cr through rca.rcacrcod), 0 without.
double DescontoCategoriaRCAApoio(int rca);

// What the line's checks take from the screen besides the typed line.
struct TContextoItemApoio
{
    double DescontoUsuario = 0;         // DescontoUsuarioApoio of the agent
    double DescontoCategoriaRCA = 0;    // of the order's representative
    double DescontoCategoriaAgente = 0; // of the agent's own rca row
};
// The rules of a line whose product data are `dados`: the telesales line with the screen's
// discount ceiling and the quantity checked before the discount.
TRegrasItemPV RegrasItemApoio(const TDadosProdutoPV &dados, const TContextoItemApoio &contexto);

// A line as the item edits give it, with its product's data.
struct TLinhaPedidoApoio
{
    int Produto = 0;
    int Embalagem = 0;
    double Valor = 0; // the table value of the packaging (pvivv)
    double Venda = 0; // the sale value (pvivvate, pvi_val_vendido)
    double Qtde = 0;
    double QtdeBonificada = 0;
    int Promocao = 0;
    TDadosProdutoPV Dados; // unit, multiplier, gross weight and costs
};

// The line of the order for its product and packaging written: an existing one rewritten (the
// order's pvvt loses its old value), a new one appended (pvqtdetitens + 1); pvvt gains the new
// value. `itens` must be open on the order's lines. The change of the order's gross weight.
double LancaItemApoio(TDataSet &pedido, TDataSet &itens, const TLinhaPedidoApoio &linha);

// The line of product and packaging removed ("mrExcluir"): pvvt loses its value, pvqtdetitens
// one. The gross weight it takes away (quantity × `pesoEmbalagem`, both at four decimals), 0
// when the order has no such line.
double ExcluiItemApoio(TDataSet &pedido, TDataSet &itens, int produto, int embalagem,
                       double pesoEmbalagem);

// The order's totals after a line changed (RecalculaTotaisPedidoPV): pvvt, pvdesc and the table
// total ("Valor de Tabela", Σ pvivv × pviqtde) with the discount percentage ("%Desconto", none
// while pvvt is 0).
struct TTotaisApoio
{
    double Tabela = 0;
    double Percentual = 0;
    bool TemPercentual = false;
};
TTotaisApoio TotaisApoio(TDataSet &pedido, TDataSet &itens);

// The global discount, only while the order is edited. By percentage ("%Desconto"): with no
// lines nothing is discounted (pvdesc 0); 100 or more is refused. By value ("(-)Desconto",
// pvdesc already holding it): with no lines refused; a value not below the table total refused.
// Otherwise pvdesc and the distribution over the lines (RateiaDescontoGeralPV: every line at
// the percentage, the rounding's remainder on the first). The refusal's text, empty when the
// discount was applied; `percentual` receives the percentage to show.
QString DescontoGeralPercentualApoio(TDataSet &pedido, TDataSet &itens, double percentual);
QString DescontoGeralValorApoio(TDataSet &pedido, TDataSet &itens, double &percentual);

// QueryPVI of the screen: its writes (UsPVI; pviseq from the insert trigger), the code and money
// fields and the calculated ones (ProDes, ValorTotal, VlTotalAte, qtde_vend, ValorUnit, Desconto,
// DescontoPerc), calculated by its OnCalcFields (each product and packaging's description read
// once and kept while the dataset lives).
void CriaCamposItensApoio(TQuery &itens, TUpdateSQL &us);
// DBGrid7's columns.
void ColunasItensApoio(TDBGrid &grade);
