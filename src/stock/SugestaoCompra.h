#pragma once

#include "platform/rtl/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

// The purchase suggestion of a purchase order: one row per product of the company that the
// order's supplier delivers, with its stock situation ("sd.vw_est"), its sales of the three
// previous calendar months and of the current one ("sd.vw_fat"), the ideal stock, the suggested
// quantity and the excess, in units and in supplier packages. One statement, evaluated by the
// server; every value typed on the screen is bound.
struct TFiltroSugestaoCompra
{
    enum TipoFornecedor { Principal, Alternativo, PrincipalAlternativo };
    enum Condicao { Todos, ComSugestao, ComExcesso };
    enum Ordem { PorCodigo, PorDescricao, PorGiroDia, SemOrdem };

    int Empresa = 0;
    // 0: every supplier's rows of the kind (each product under each of its suppliers).
    int Fornecedor = 0;
    // The order's products ("0" and then each item's code): marked `presente` = 'S'.
    QStringList ProdutosDoPedido;
    TipoFornecedor Tipo = PrincipalAlternativo;
    // Searched (contained) in the code, the description and the package description.
    QString Busca;
    int Departamento = 0, Secao = 0, Categoria = 0, SubCategoria = 0, Produto = 0;
    Condicao Situacao = Todos;
    // Conditions from TFrameValorMinMax::MontaFiltro on est_qtmin and qtsug (numbers only).
    QString FiltroEstoqueMinimo;
    QString FiltroSugestao;
    Ordem Ordenacao = PorGiroDia;
    bool Decrescente = true;
};

// The statement and, in `valores`, the values of its parameters in the order they appear.
QString MontaSQLSugestaoCompra(const TFiltroSugestaoCompra &filtro, QList<Variant> &valores);

// The open orders ("AA") of the company that bring the product: "Pedidos a Chegar".
QString SQLPedidosAChegar();
