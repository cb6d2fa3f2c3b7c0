#pragma once

#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// An order of a released loading and the volumes typed for it.
struct TPedidoVolume
{
    int Pedido = 0;
    int Volume = 0;
};

// A line's quantity to load as the analysis left it, addressed by the line's key.
struct TQtdeCarregarConf
{
    int Pedido = 0;
    int Sequencia = 0; // pviseq
    double Quantidade = 0;
};

// The header of the loading or order under check.
struct TCabecalhoConfCega
{
    // by loading
    QDateTime Data;
    int QtdePedidos = 0;
    double Valor = 0;
    double Peso = 0;
    double Volume = 0;
    int QtdeEntregas = 0;
    QString Status;
    // by order (Data, Valor and Status above too)
    int Cliente = 0;
    QString NomeCliente;
};

// What the blind checks of loadings and orders read and write, GUI-free, on the shared
// connection. `porCarregamento` is the company's kind of check (conf_tipo_conf_cega 1) and
// `codigo` the loading or the order under check.
class TServicoConfCega
{
public:
    // conf_tipo_conf_cega = 1 and conf_modo_produto = 1 of the company.
    static bool PorCarregamento(int empresa);
    static bool LeituraUnitaria(int empresa);

    static TCabecalhoConfCega DadosCabecalho(bool porCarregamento, int empresa, int codigo);

    // The lookups of the header (:0 the LIKE text, :1 the company): the company's mapped
    // loadings not yet released; the company's mapped orders of a managerial operation, not
    // released, without a live check.
    static QString SqlLookupCarregamento();
    static QString SqlLookupPedido();

    // The barcode reading (:0 the barcode, :1 the company, :2 the loading or order): prodes,
    // uvecod, uvedes, qtde (how many packagings of the product with that barcode, sold, with a
    // stock row of the company for sale, are asked for by the orders), procod, uvecodbar.
    static QString SqlLocalizarProduto(bool porCarregamento);
    // The packagings of a product the orders ask for (:0 the product, :1 the company, :2 the
    // loading or order), for the packaging list.
    static QString SqlEmbalagensProduto(bool porCarregamento);
    // The descriptions and barcode of a known product and packaging (:0 product, :1 packaging,
    // :2 company, :3 loading or order): prodes, uvedes, uvecodbar.
    static QString SqlDescricaoItem(bool porCarregamento);

    // The attended quantity the orders ask for of a product and packaging (0 when none).
    static double QtdeRequisitada(bool porCarregamento, int empresa, int codigo, int produto,
                                  int embalagem);
    // The distinct (product, packaging) the orders ask for, in product order.
    static QList<QPair<int, int>> ProdutosPedidos(bool porCarregamento, int empresa, int codigo);

    // The check marked "EX"; its items stay.
    static void ExcluirConferencia(int cccod, int empresa);

    // The release statements, inside the caller's transaction. A loading: under the loading's
    // lock (then its orders' in code order) it must not be released yet ("Este carregamento já
    // foi liberado."); it and each of its orders with an attended line are released, the order
    // taking the volumes of the list (0 when absent). An order: under its lock, not released
    // yet ("Este pedido já foi liberado.").
    static void LiberarCarregamento(int empresa, int carregamento,
                                    const QList<TPedidoVolume> &volumes, const QString &texto);
    static void LiberarPedido(int empresa, int pedido, int volume, const QString &texto);
    // One order: released, its volumes and value to load; each line whose total differs from
    // unit value × quantity to load takes it, with the user, the server's time and the action
    // "ATUALIZACAO DE VALOR TOTAL - " + texto.
    static void LiberarUmPedido(int empresa, int pedido, int volume, const QString &texto);

    // The whole release of the analysis in one transaction, in the program's lock order (the
    // loading, its orders in code order): the lines' quantities to load (never below 0 nor
    // above the attended quantity), then LiberarCarregamento or LiberarPedido. A refusal rolls
    // everything back and raises its text.
    static void Liberar(bool porCarregamento, int empresa, int codigo,
                        const QList<TQtdeCarregarConf> &itens, const QList<TPedidoVolume> &volumes,
                        int volumePedido, const QString &texto);

    static QString TextoCarregamentoLiberado();
    static QString TextoPedidoLiberado();
    static QString TextoQtdeAcimaDoPedido();
    static QString TextoQtdeNegativa();
};
