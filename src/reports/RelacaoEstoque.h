#pragma once

#include "platform/rtl/Variant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TListagemRelatorio;

// The stock relation: the in-line stock rows with their product, packaging and quantities (an
// alternative packaging's quantities divided by its multiplier), the principal supplier (or the
// one asked for), filtered by company, product, the department tree, brand, family, quantity,
// minimum stock, situation and packaging kind. One statement for the screen's grid and for the
// report "ov_relacao_estoque", so both list the same rows.
struct TFiltrosRelacaoEstoque
{
    std::optional<qint64> Empresa, Produto, Fornecedor, Departamento, Secao, Categoria,
        Subcategoria, Marca, Familia;
    int Qtde = 0;          // 1 "Estoque positivo", 2 "Estoque zerado "
    int EstoqueMinimo = 0; // 1 ">", 2 "=", 3 "<" the minimum
    bool DisponivelVenda = true;
    int Situacao = 0;  // 1 blocked, 2 damaged
    int Embalagem = 0; // 1 main, 2 alternative
    int Ordem = 1;     // 0 code, 1 description, 2 reference, 3 quantity
};

// The select with its joins (no where); `fornecedor` is the marker of the supplier's bound code
// (used only with a supplier).
QString SelecaoRelacaoEstoque(const TFiltrosRelacaoEstoque &f, const QString &fornecedor);
// The conditions, each without its "and".
QStringList CondicoesRelacaoEstoque(const TFiltrosRelacaoEstoque &f,
                                    const std::function<QString(const Variant &)> &valor);
// "estprocod", "prodes", "proref", "estqtde" by the index (description beyond the list).
QString OrdemRelacaoEstoque(int ordem);

// "ov_relacao_estoque": the parameters of the stock screen's print request.
std::shared_ptr<TListagemRelatorio> ListagemRelacaoEstoque();
void RegistrarRelatorioRelacaoEstoque();
