#pragma once

#include "sales/FormAddCesta.h"

#include <QString>

#include <functional>

#include <initializer_list>
#include <tuple>
#include <vector>

class QVBoxLayout;
class QWidget;
class TDataSet;
class TEdit;
class TExcecaoDataSet;
class TPageControl;
struct TFaixaDescontoQtde;

// The pieces of the item entry that the desk order (TFormPV) and the counter order
// (TFormPVBalcao) share: the line's edits and rows of controls, the product typed by code,
// reference or bar code, the tax warnings of the price row, the quantity bands, the price
// origin's checks and the order as the target of "Incluir Cesta".

// An edit of the item line; `exibicao` makes it a read-only display out of the tab order.
TEdit *NovoEditItemPV(QWidget *pai, const QString &nome, bool exibicao);

// One row of the item group: each entry a caption (none when null), its control and the
// control's fixed width (0: the control takes the row's free space). With `esticaNoFim`, a row
// of fixed widths only ends in free space.
using TControleLinhaPV = std::tuple<const char *, QWidget *, int>;
void LinhaControlesPV(QVBoxLayout *grupo, QWidget *pai,
                      std::initializer_list<TControleLinhaPV> itens, bool esticaNoFim);

// A header refusal met from the item line: the header page, the code cleared, the field shown.
void MostraRecusaCabecalhoItemPV(TPageControl *paginas, TEdit *codigo, const TExcecaoDataSet &e);

// A product in a known packaging (the search or the grid chose it).
struct TProdutoEmbalagemPV
{
    bool Encontrado = false;
    QString Descricao;          // prodes
    QString DescricaoEmbalagem; // uvedes
    QString Unidade;            // uveun
    QString Master;             // proembmaster
};
TProdutoEmbalagemPV LeProdutoEmbalagemPV(int produto, int embalagem);

// The quantity-discount bands (`colunas` of descqtde and descqtdei) of the product :0 and
// packaging :1 valid today for the order's company :2, the client's locality :3, the plan :4,
// the square :5, the price book :6 and an average term :7, by quantity.
QString SQLFaixasDescontoQtde(const QString &colunas);

// The text typed in the product code, by the caption of the search button: "Pro." the code,
// "Ref." the reference, anything else a bar code; one sellable packaging in the company's stock.
// The typed text is the bound :0 (the bar code's packaging count too), the company :1.
// `juncaoVendedor` is the program's own join to the seller's product list (a fixed seller code,
// never typed text), placed before the condition; `vendedorLista` > 0 instead binds the seller as
// :2 in an "exists" over his list.
struct TProdutoDigitadoPV
{
    bool Encontrado = false; // a product (code above 0) was found
    int Produto = 0;
    QString Descricao;          // prodes
    QString Embalagem;          // uvecod
    QString DescricaoEmbalagem; // uvedes
    int QtdeEmbalagens = 0;     // sellable packagings (with a bar code: with that code)
    QString Master;             // proembmaster
    QString Unidade;            // uveun
    QString ColunaBusca;        // the search's column for the typed text
};
TProdutoDigitadoPV BuscaProdutoDigitadoPV(const QString &modo, const QString &digitado, int empresa,
                                          const QString &juncaoVendedor, int vendedorLista);

// The tax checks of a price row in their order ("S"/"N" of the state tax, the federal tax and
// the NCM): the warning of the first that fails, empty when none does.
QString AvisoTributacaoItemPV(const QString &temTribEst, const QString &temTribFed,
                              const QString &temNcm, int cliente, int produto);

// The bands of an open quantity-discount dataset (dqcod, dqiqtde, dqiqtate, dqitaxa and, when
// the statement has it, dqivl), controls disabled; the cursor goes back to the first row.
std::vector<TFaixaDescontoQtde> FaixasDescontoQtdePV(TDataSet &faixas);

// "?" (the price's origin): what is still missing to explain the price of the typed line (the
// order's seller, client and plan, then the product and its packaging), empty when nothing is.
QString PendenciaOrigemPrecoPV(TDataSet &pedido, const QString &produto, const QString &embalagem);

// The order as the target of "Incluir Cesta": its lines and header under the A names, the basket
// its lines carry, the next sequence of a line.
class TAlvoCestaPedidoPV : public IAlvoCesta
{
public:
    // `peso`: the screen's running weight, which `mostraPeso` shows where the screen shows it.
    TAlvoCestaPedidoPV(TDataSet &pedido, TDataSet &itens, double &peso,
                       std::function<void(double)> mostraPeso);

    TDataSet &ItensCesta() override { return itens_; }
    TDataSet &CabecalhoCesta() override { return pedido_; }
    const TColunasAlvoCesta &ColunasCesta() const override { return colunas_; }
    // The basket is the one its lines carry.
    int CestaLancada() const override;
    void DefineCestaLancada(int) override {}
    double PesoCesta() const override { return peso_; }
    void DefinePesoCesta(double peso) override
    {
        peso_ = peso;
        mostraPeso_(peso);
    }

protected:
    // A code of the order's header.
    int CodigoPedido(const char *campo) const;
    // One above the highest sequence, the stored one (`maiorGravada`) or one of the lines.
    int ProximaSequenciaCesta(int maiorGravada) const;

    TDataSet &pedido_;
    TDataSet &itens_;
    TColunasAlvoCesta colunas_;
    double &peso_;
    std::function<void(double)> mostraPeso_;
};
