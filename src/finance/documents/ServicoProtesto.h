#pragma once

#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The protests of receivable titles. A protest is kept in the document's protest columns
// (date, value, office, user) with the wallet that holds the title; the protest statuses
// "EP", "PT" and "NE" are taken back to "LA" by their own reversal. Each run locks its
// documents (TDMDoc::TravaDocumentos, the program's lock order), reads them again and writes
// nothing when one of them changed since it was listed: "O Documento: N está com a situação S e
// não pode ser alterado." (N the number, the code when it has none).

// What was typed in the row of a title to protest.
struct TTituloProtesto
{
    int Documento = 0;
    Variant Valor;    // doc_valor_protesto; NULL when left empty
    QString Orgao;    // doc_orgao_protesto
    QDateTime Data;   // docprotestodt; invalid when left empty (the title stays unprotested)
    Variant Carteira; // doc_cart_codigo; NULL when left empty
};

// Protests the titles in one transaction (the caller's when open): each must still be open (no
// settlement date, not "EX", "RN" nor "BA") and not protested ("Protestado" otherwise). Writes
// the protest columns, the wallet and `usuario` as the protesting user.
void ProtestaTitulos(const QList<TTituloProtesto> &titulos, int usuario);

// Takes the protests back in one transaction: each title must be protested ("Não Protestado"
// otherwise); its protest date, value, office and user are cleared, the wallet stays.
void EstornaProtestosTitulos(const QList<int> &documentos);

// A document in a protest status to bring back to "LA", with the protest value and office of
// its row when the user edited them.
struct TEstornoSituacaoProtesto
{
    int Documento = 0;
    int Empresa = 0;
    bool ProtestoEditado = false;
    Variant Valor;
    QString Orgao;
};

// In one transaction: each document must still be open and in "EP", "PT" or "NE"; it goes
// back to "LA" with the moment (as a date) and employee of its latest "LA" history row, or, when
// it has none, its launch date and the employee it has; the edited protest columns are written;
// its "EP", "PT" and "NE" history rows are deleted (ExcluiHistoricoProtesto). No other column is
// written.
void EstornaSituacoesProtesto(const QList<TEstornoSituacaoProtesto> &documentos);

// Deletes the protest rows ("EP", "PT", "NE") of the document's status history.
void ExcluiHistoricoProtesto(int documento, int empresa);
