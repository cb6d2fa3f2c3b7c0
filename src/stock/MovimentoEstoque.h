#pragma once

#include "platform/rtl/Variant.h"

#include <QHash>
#include <QString>

#include <vector>

class TCommandBatch;

// The stock-movement statements as the stock screens send them: the thirteen-argument forms of
// "f_insert_estmv" and "f_insert_estpendmv" (company, product, packaging code, description,
// unit, multiplier, nature, stock status, quantity in packages, origin, history, document,
// user), texts and quantities cast as the server functions take them.
QString SqlInsertEstmv();
QString SqlInsertEstpendmv();

// One movement of those statements.
struct TMovimentoEstoque
{
    int Produto = 0;
    int Embalagem = 0;
    QString Descricao;
    QString Unidade;
    double Multiplicador = 1;
    QString Natureza; // "E" or "S"
    QString Status;   // "G", "C" or "GC"
    double Quantidade = 0;
    QString Origem;
    QString Historico;
    int Documento = 0;
    int Usuario = 0;
};
// Its positional values (:0 … :12) for the company.
Variant ValoresMovimento(int empresa, const TMovimentoEstoque &m);

// What the company's stock rows of some products hold now, read in the caller's transaction
// (after their locks): product → {estqtde, estqtderes + estqtdebloq + estqtdepend, estqtdepend}.
struct TSaldoEstoque
{
    double Estoque = 0;
    double Utilizado = 0;
    double Pendente = 0;
};
QHash<int, TSaldoEstoque> LeSaldosEstoque(int empresa, const std::vector<int> &produtos);

// The refusal of a pending release above the pending quantity (base units as the stock row
// holds them; "Contagem" the base quantity asked for).
QString MensagemQuantidadePendente(double pendente, double contagem);

// Releases pending stock: in one transaction (joining the caller's when one is open) the
// products' stock rows are locked in product order, every movement's quantity × multiplier is
// checked against the pending quantity the locked row holds (the refusal above, nothing
// written), and the "f_insert_estpendmv" exits go in one batch; committed when this call began
// the transaction. All or none.
void LiberaEstoquePendente(int empresa, const std::vector<TMovimentoEstoque> &movimentos);
