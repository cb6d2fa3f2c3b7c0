#pragma once

#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

// One basket line of a basket sales order (a pvicb row) as the screen holds it.
struct TLinhaPVCB
{
    int Produto = 0;   // pviprocod
    int Embalagem = 0; // pviuvecod
    QString EmbalagemDes;
    QString Unidade;
    double Multiplicador = 0; // pviuvemult
    double Quantidade = 0;    // pviqtde
    double ValorTabela = 0;   // pvivltab, per package
    double ValorVenda = 0;    // pvivlven, per package, after the order's discount
    double ValorTotal = 0;    // pvivltotal: the line before the order's discount
    double CustoCompra = 0;
    double CustoReal = 0;
    int Promocao = 0;
    QString Aplicacao; // appsigla of the product ("CB": a basket product)
    // The creation stamps of a line already saved (kept when the order is altered).
    Variant CadUsuario;
    Variant CadHorario;
};

// One order item (pvi row) the save writes for a basket line.
struct TItemPVCB
{
    int Sequencia = 0;
    int Produto = 0;
    int Embalagem = 0;
    QString EmbalagemDes;
    QString Unidade;
    double Multiplicador = 0;
    double Quantidade = 0; // also attended and attended on a loading
    double ValorTabela = 0;
    double ValorVenda = 0;
    double ValorTotal = 0;
    double CustoCompra = 0;
    double CustoReal = 0;
    int CestaProduto = 0; // pvicbprocod
};

// Everything the save of a basket order needs, as plain values.
struct TPedidoGravacaoPVCB
{
    int Pedido = 0; // pvcod; 0 for a new order
    int Empresa = 0;
    bool Inserindo = false;
    QString Status = QStringLiteral("AA");
    int Cliente = 0;
    int Vendedor = 0;
    int Operacao = 0;
    int Plano = 0;
    int TipoCobranca = 0;
    int OrdemProducao = 0; // pvcbopcod; 0 none
    int Livro = 0;         // the client's price book (0: none), for the components' prices
    double ValorFrete = 0;
    double ValorSeguro = 0;
    double Indice = 0;
    double PercDesconto = 0; // "%Desc" as typed
    QDateTime DataProgramada;
    QString PedidoCliente;
    QString TipoFrete = QStringLiteral("C");
    QString Bloqueado = QStringLiteral("N");
    int Coluna = 0;
    // pvobsped, pvobsmapa, pvobsnf: as typed and as last loaded or saved.
    QString Observacoes[3];
    QString ObservacoesCarregadas[3];
    std::vector<TLinhaPVCB> Linhas;
    int Usuario = 0; // the logged user's party code (stamps and the alteration mark)
};

// The save of a basket sales order ("&Gravar"), without the screen:
//
//     TServicoGravacaoPVCB servico(pedido);
//     servico.Verificar();            // the checks, nothing written
//     int pvcod = servico.Gravar(dono); // one transaction
//
// Both raise TRecusaGravacaoPV (sales) with the screen's text at the first refusal. Gravar
// locks, in the program's lock order, the order row (its status checked again), its items and
// basket lines, the client's row, and the stock rows of every product the items held before and
// hold now (TravaEstoqueProdutos); repeats the checks under those locks; then writes the header
// (new: code and number from "pv_pvcod_seq"), the basket lines, the items rebuilt from them
// (a basket product exploded into its components, any other product as one item), numbered from
// 1, the client's automatic block, the cleared alteration mark, the observations, and recounts
// the reservation of those products (f_tratar_reserva). Any failure rolls everything back.
class TServicoGravacaoPVCB
{
public:
    explicit TServicoGravacaoPVCB(TPedidoGravacaoPVCB pedido);

    void Verificar();
    int Gravar(const void *dono);

    // The items the lines become (read from the database: compositions and prices); the
    // sequence numbers from 1.
    std::vector<TItemPVCB> Itens();

    // The order's total: the lines at their sale values plus freight and insurance; and the
    // discount: the lines before the order's discount less after it.
    double ValorTotal() const;
    double ValorDesconto() const;

    // Spreads a basket line's value over its components. `componentes` hold the component,
    // its packaging, factor (quantity per basket) and priced values; the sale values come back
    // scaled so that each keeps its share and the items' totals add up to the line's value to
    // the cent (the rest on the first). A basket without priced components keeps them at 0.
    static void RateiaCesta(const TLinhaPVCB &linha, std::vector<TItemPVCB> &componentes);

    // The composition statements (read only): the basket's items priced for the order, and the
    // raw materials of a basket in a production order.
    static QString SqlComposicaoCesta();
    static QString SqlMateriasPrimasOP();

    // Called inside the transaction just before the commit (tests force failures there).
    std::function<void()> AntesConfirmar;

private:
    void VerificaRegras(bool travado);
    std::vector<TItemPVCB> Componentes(const TLinhaPVCB &linha);

    TPedidoGravacaoPVCB p_;
};
