#pragma once

#include "sales_queries/basket/FormBuscaCesta.h"

// What the proposal product search prices for: the proposal's price book, client (0 for a
// prospective one), payment plan and collection type.
struct TPropostaBuscaPro
{
    int Livro = 0;        // cbproplpcod
    int Cliente = 0;      // cbpropcliparcod
    int Plano = 0;        // cbpropplpgcod
    int TipoCobranca = 0; // cbproptccod
};

// "Busca Produto": the products of the company that are sold in a sales unit and not out of
// line, with their stock to sell and their price for the proposal (f_preco with the proposal's
// book, the user, its client, plan and collection type; a product without a price is listed
// without one). The proposal screen fills Proposta, shows the dialog modally and, when
// Selecionado, reads procod, prodes, vlven and estdisp of QueryLoc.
class TFormCestaPropBuscaPro : public TFormBuscaProdutoCesta
{
    Q_OBJECT
public:
    explicit TFormCestaPropBuscaPro(QWidget *parent = nullptr);
    ~TFormCestaPropBuscaPro() override;

    TPropostaBuscaPro Proposta;

    void MontarSQLBusca(const QString &padrao) override;
};

// A product as the proposal takes it from the search.
struct TProdutoPropostaCesta
{
    QString Descricao;  // prodes
    double Preco = 0;   // vlven: the price for the proposal, 0 without one
    QString Disponivel; // estdisp
};

// A product code typed on the proposal screen, looked up as the search lists it (the company's
// product sold in a sales unit and not out of line, priced for the proposal; of several sales
// units the first by code): false when the search would not list it.
bool ProdutoPropostaPorCodigo(int produto, const TPropostaBuscaPro &proposta,
                              TProdutoPropostaCesta &encontrado);
