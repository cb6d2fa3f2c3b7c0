#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The filters of an inventory's products (0: none); Produtos lists chosen codes ("VÁRIOS" or
// one).
struct TFiltroInventario
{
    int Fornecedor = 0, Aplicacao = 0, Departamento = 0, Secao = 0, Categoria = 0, Subcategoria = 0,
        Marca = 0, Familia = 0;
    std::vector<int> Produtos;
    bool SomenteDisponiveis = false;
};

// The database side of the stock counts of a company (inventario, itens_inventario,
// ilotes_inventario): opening an inventory and taking or freeing a counting slot.
class TServicoInventario
{
public:
    // The refusals of an opening, every one that applies, in order: an open inventory of the
    // company; for a full count orders in progress (per status), blocked stock (with the
    // entries awaiting update) and divergent stock. Empty when it may open.
    static QStringList VerificaAbertura(int empresa, bool parcial);

    // Opens an inventory in one transaction (joining one already open): the inventory row
    // (its code from RETURNING; a second open inventory of the company, even one opened at the
    // same moment by another station, is refused with "Primeiramente finalize o processo de
    // contagem que está aberto!"), one item per matching product (stock row not out of line,
    // with a main supplier, the filters bound as parameters) and every lot of every stocked
    // product of the company. No matching product refuses and nothing stays. The refusals of
    // VerificaAbertura come first, joined by line breaks. Returns the new code.
    static int AbreInventario(int empresa, int usuario, bool parcial,
                              const TFiltroInventario &filtro);

    // Takes counting slot `contagem` (1 or 2) of the open inventory for the user, in one
    // conditional statement (free, or already his); held by another user it raises "A contagem
    // N já está sendo realizada pelo usuário: " + code + " - " + name.
    static void TomaContagem(int inventario, int contagem, int usuario);
    // Frees the slot only when the user holds it.
    static void LiberaContagem(int inventario, int contagem, int usuario);

    static QString MensagemInventarioAberto();
};
