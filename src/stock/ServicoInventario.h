#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class TDatabase;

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
    // N já está sendo realizada pelo usuário: " + code + " - " + name. On `banco` (the shared
    // connection when null).
    static void TomaContagem(int inventario, int contagem, int usuario, TDatabase *banco = nullptr);
    // Frees the slot only when the user holds it.
    static void LiberaContagem(int inventario, int contagem, int usuario);

    static QString MensagemInventarioAberto();

    // --- Counts typed on the control screen (before the row is written).
    // The refusal of a count below reserved + blocked + pending of the product (`lote` false)
    // or below the pending quantity of the lot (true).
    static QString MensagemPiso(bool lote, double soma, double contagem);
    // reserved + blocked + pending of the product in the company; the lot's pending quantity.
    static double PisoProduto(int empresa, int produto);
    static double PisoLote(int empresa, int produto, int lote);

    // --- Finishing.
    // The first product kept by lot whose lots' count 1 (empty as 0) does not add up to its own
    // count 1: the refusal text, empty when every one adds up.
    static QString VerificaLotes(int inventario, int empresa, TDatabase *banco = nullptr);
    // Something to apply: an item with count 1 or a book count, any lot row, or zeroing.
    static bool ContagemInformada(int inventario, bool zerarEstoque);
    // Whether some item's (lot's) count 1 differs from its count 2 (empty as 0).
    static bool ItensDivergentes(int inventario);
    static bool LotesDivergentes(int inventario);

    struct TFinalizacao
    {
        int Inventario = 0;
        int Empresa = 0;
        int Usuario = 0;
        bool Aplicar = false;      // "FA"; otherwise "FN"
        bool ZerarEstoque = false; // uncounted items counted as 0
        QString Origem;            // the screen's banner, origin of the movements
    };
    // Finishes an inventory in one transaction on `banco` (the shared connection when null),
    // in the program's lock order: the inventory row (still "AB", else "Este inventário já foi
    // finalizado."), then the stock rows of the products it moves in product order. "FN" only
    // marks it. "FA": the lots checked again (VerificaLotes), with zeroing the uncounted items
    // set to 0, every count 1 checked against the floor of the locked row (MensagemPiso), the
    // stock snapshot written, one "G" movement per count difference and one "C" per book
    // difference, a lot movement per lot difference, all in one batch; the row "FA" with the
    // user and the moment. Any refusal or error rolls everything back. Returns the movements.
    static int Finaliza(const TFinalizacao &finalizacao, TDatabase *banco = nullptr);

    // --- Count entry (count 1 or 2 of the open inventory of the company).
    struct TContagemProduto
    {
        int Produto = 0;
        bool Informada = false; // a quantity typed (else the count is cleared)
        double Quantidade = 0;
        double Estoque = 0; // estqtde as listed
    };
    // Saves one count in one transaction: the company's open inventory locked (none:
    // "Primeiramente deve se iniciar o processo de contagem na tela Controle de Estoque."),
    // inv_ultcont := N, every product's count N and user (count 1 also its difference to the
    // listed stock), and the user's counting slot freed. Returns the inventory.
    static int GravaContagem(int empresa, int contagem, int usuario,
                             const std::vector<TContagemProduto> &produtos);
    // The company's open inventory (0: none).
    static int InventarioAberto(int empresa);
};
