#pragma once

#include <QList>
#include <QString>

// What the "Aplicar" page of the portfolio administration holds, as typed, and its writing to
// the marked clients. A field left empty never touches its column; only the "Apagar" boxes
// remove a promoter, an alternative seller, a price book or a collection type. A code that is
// not a whole number raises "Código inválido: " + the text before anything is written; a
// negative number is skipped.
struct TAplicacaoCarteira
{
    // Columns of cli, in the order they are written.
    QString Localidade;
    QString AreaVenda;
    QString Vendedor;
    QString Grupo;
    QString RamoAtividade;
    QString Promotor;
    QString ValorMinimoBoleto;
    QString ValorMinimoPedido;
    QString LimiteCredito;
    QString PercBonifTroca;
    QString Carteira;
    QString PercDescFinanceiro;
    int TipoDescFinanceiro = -1; // -1 none chosen, 0 "Nota" ("N"), 1 "Produtos" ("P")
    bool Inativar = false;
    bool ApagarPromotor = false;

    QString VendedorAlternativo;
    bool ApagarVendedorAlternativo = false;
    QString Livro; // of the company below
    bool ApagarLivro = false;
    QString TipoCobranca;
    bool ApagarTipoCobranca = false;

    int Empresa = 0;
    int Usuario = 0; // the altering user of the price book

    // Writes the fields to every client in one transaction: all of them or none. Each client's
    // statements go in one round trip with the others'. The first refusal raises (the server's
    // message, in Portuguese where the constraint has a text) and nothing stays written.
    void Aplica(const QList<int> &clientes) const;
    // Whether any field would write something.
    bool AlgumaAlteracao() const;
};
