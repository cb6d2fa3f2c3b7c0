#pragma once

#include "platform/rtl/Variant.h"

#include <QDate>
#include <QList>
#include <QString>

// What the coupon printing of the fiscal-printer utility screen needs apart from its controls:
// the list of the company's exit invoices of series "ECF" still without a coupon (their nfecf
// row has no coupon number), its filters, the items of one invoice and the printer's tax code of
// an item.

// The screen's filters as typed. Texts are read here: the invoice number and the partner must be
// whole numbers (empty: no filter); the values are numbers, 0 when not one.
struct TFiltroNotasECF
{
    enum TCondicaoValor { MaiorOuIgual, Inferior, Entre };
    enum TColunaData { DataLancamento, DataEmissao, DataSaida };

    QString Numero;   // Editnfnum
    QString Parceiro; // Editpar
    TCondicaoValor Condicao = MaiorOuIgual;
    QString Valor1; // Edit1
    QString Valor2; // Edit3
    bool QualquerData = false;
    TColunaData ColunaData = DataLancamento;
    QDate Inicio;
    QDate Fim;
};

// The selection's statement for the company and its parameters (positional, in `parametros`),
// every typed value bound. Raises "Número de nota inválido: …" / "Código de parceiro inválido:
// …" for a number or partner that is not a whole number.
QString SQLSelecaoNotasECF(const TFiltroNotasECF &filtro, int empresa, QList<Variant> &parametros);
// The totals of a selection: products, exempt, others and invoice value (the statement wrapped).
QString SQLTotaisNotasECF(const QString &selecao);

// The items of one invoice (:0) with the company's stock (:1), in their order.
QString SQLItensNotaECF();

// The printer's tax code of an item: its ICMS rate formatted "#,##0.00" when above zero, "II"
// for the exempt tax situations (040, 041, 140, 141, 240, 241), "FF" for substitution (060, 160,
// 260); empty when none applies.
QString CodigoAliquotaCupomECF(double aliquotaICMS, const QString &cst);

// "Item sem alíquota de ICMS para o cupom fiscal: " + the product: an invoice with such an item
// is refused before its coupon opens.
QString TextoItemSemAliquotaECF(const QString &produto);
