#pragma once

#include "platform/rtl/Variant.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// The payable title of an entry invoice typed with its instalments: one cpr row of the
// supplier (type "CPF", model "NF", marked with the invoice), one instalment "E" per typed
// instalment (numbered 1..n in the order given, their due-date order) and one document "LA"
// per instalment, written by InsereDocumentoParcela (its history row and its link), whose
// doc_notafiscal is the invoice number + "-" + n. Inside the caller's transaction; every
// statement bound. The entry screens that post an invoice with typed instalments share it.
struct TTituloPagarEntrada
{
    struct TParcela
    {
        int Cobranca = 0;
        double Valor = 0;
        QDate Vencimento;
    };

    int Empresa = 0, Fornecedor = 0, Usuario = 0;
    int Nota = 0; // nfcod
    int Numero = 0;
    QString Serie;
    QDate Emissao;
    QDateTime Lancamento;           // cprdlan
    QDateTime Horario;              // the documents' launch and status time
    int Conta = 0, CentroCusto = 0; // the operation's; 0 for none
    QString ObservacaoTitulo = QStringLiteral("Referente a entrada de Mercadoria");
    QString ObservacaoDocumento = QStringLiteral("Lancamento automatico ref entrada mercadoria");
    QList<TParcela> Parcelas;
};

// Writes the title (its code from the company's "seq_cpr" + company) and returns its code.
int LancaTituloPagarEntrada(const TTituloPagarEntrada &titulo);
