#pragma once

#include "platform/rtl/Variant.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The save of "Saída de Outras NFs" without the screen: the invoice under entry (the user's work
// copy, or a saved invoice being edited) becomes the saved invoice with its NF-e row, items
// numbered 1..n, stock, pending-stock and lot movements, all in one transaction.

struct TDadosGravacaoOutrasNFEs
{
    int Nota = 0;    // the key under entry: the user's work copy (< 0) or a saved invoice (> 0)
    int Empresa = 0; // the session's company
    int Usuario = 0;
    QString Rotina; // the screen's title, recorded on every movement
    QString Observacao;
    // The header's cost centre, account and place of exit abroad (state, municipality);
    // NULL for none.
    Variant CentroCusto, Conta, UF, Municipio;
};

struct TOutrasNFEsGravada
{
    int Codigo = 0;
    int Numero = 0;
    QString Serie;
};

// Saves in one transaction owned by `dono` (joining an open one), in the program's lock order:
// the invoice's row (a work copy already saved by another station of the same user is refused
// with MensagemNotaNaoEncontradaOutrasNFEs; a saved invoice is checked again as Editar checks
// it), then, for a new invoice, its number drawn by "f_seqnf" under the sequence's lock, then
// the stock rows of the invoice's products (product order). The work copy's rows move under the
// new key and leave nothing behind; a saved invoice keeps key, number and series. When the
// operation moves stock (opnf_nao_mov_est "N") each product and packaging moves what its items
// differ from what the invoice already moved (an exit for more, an entry for less; all of it for
// a new invoice), pending stock likewise when the operation keeps it; the lots of a
// lot-controlled product are taken by "f_apontar_lote" for more, given back last taken first for
// less, and the invoice's lot rows written anew. The blocked stock of the products is recounted
// before the commit. Any refusal or error rolls everything back (the number included) and
// raises.
TOutrasNFEsGravada GravaOutrasNFEs(const TDadosGravacaoOutrasNFEs &d, const void *dono);

// Why a saved invoice may not be edited by the company's session: another company's invoice,
// an NF-e the authority already answered (ValidaAlteracaoNFe's texts) or one whose key the
// sender recorded while its answer is pending; empty when it may.
QString RecusaEdicaoOutrasNFEs(int nfcod, int empresa);

// The stored columns of a table a row copy writes: all but generated ones and the second names
// of column pairs (the table's trigger fills them from the first). Read once per table.
QStringList ColunasCopiaOutrasNFEs(const QString &tabela);
// "insert into <tabela> (columns) select … from <tabela> n" with `trocas` (column: SQL
// expression) in place of the copied columns; the caller adds the row condition.
QString SQLCopiaOutrasNFEs(const QString &tabela, const QHash<QString, QString> &trocas,
                           const QString &de);

inline const QString MensagemNotaNaoEncontradaOutrasNFEs =
    QStringLiteral("A nota fiscal em digitação não foi encontrada: ela já foi gravada ou "
                   "descartada.");
inline const QString MensagemOutraEmpresaOutrasNFEs =
    QStringLiteral("Esta nota fiscal pertence a outra empresa.");
inline const QString HistoricoSaidaOutrasNFEs = QStringLiteral("SAIDA DE OUTRAS NFES");
inline const QString HistoricoEstornoOutrasNFEs = QStringLiteral("ESTORNO DE SAIDA DE OUTRAS NFES");
inline const QString HistoricoLoteOutrasNFEs =
    QStringLiteral("SAIDA DE MERCADORIA EM LANCAMENTO DE OUTRAS NFES");
inline const QString HistoricoLoteEstornoOutrasNFEs =
    QStringLiteral("ESTORNO DE MERCADORIA EM LANCAMENTO DE OUTRAS NFES");
