#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The card and factoring reconciliation: the fee of a document and the settlement of the
// documents the administrator paid, with their money posted into a bank account.

// A document's fee: the percent, the fee in cents and the net value (value - fee), so the
// credit and the fee debit always add up to the document.
struct TTaxaCartao
{
    double Percentual = 0;
    double Taxa = 0;
    double Liquido = 0;
};
// From the percent typed: the fee is the value times the percent, rounded to cents.
TTaxaCartao TaxaPeloPercentual(double valor, double percentual);
// From the fee typed (rounded to cents): its percent of the value.
TTaxaCartao TaxaPeloValor(double valor, double taxa);
// From the net value typed: the fee is what is missing from the value.
TTaxaCartao TaxaPeloLiquido(double valor, double liquido);
// A document of value 0 has no percent: it stays 0.

// One document of the pending list as the clerk left it.
struct TDocumentoConciliacao
{
    int Documento = 0;
    QString Numero; // docnum, for the messages
    double Valor = 0;
    double Percentual = 0;
    double Taxa = 0;
    QDate DataPagamento;
    QDate DataVencimento;
    int TipoCobranca = 0;
    int Cliente = 0;
};

// The statuses a document may have to be reconciled: open, never "EX", "RN", "BA" or "DD".
QStringList StatusConciliaveis();

// Reconciles the documents in one transaction (the caller's when open), in the order given:
// - the bank account must be a register of kind "BANCO" ("Informe o Caixa.") and open on the
//   moment and on each payment date (core's ValidaDataLancamentoCaixaExcecao); the "BR"
//   movement type must exist (TDMDoc::TipoMovimentoPelaSigla);
// - every document is locked (the program's lock order) and must still be open
//   (StatusConciliaveis, no settlement date): otherwise "O Documento: N está com a situação S
//   e não pode ser baixado." and nothing is written;
// - each document becomes "BA" at the server's moment, held by the account and the user, with
//   its payment date, fee percent, due date, value, collection type and client as given, and a
//   "BA" history row;
// - its credit "BR" goes into the account: the net value when the collection type posts the
//   net (tclancvlliquido "S") and the percent is above 0, else the value; without net posting
//   a fee above 0 is a debit "BR" of the fee on the card-fee account of confconta (refused
//   when none is configured). doccxmvcod keeps the credit.
void ConciliaDocumentos(const QList<TDocumentoConciliacao> &documentos, int caixa);
