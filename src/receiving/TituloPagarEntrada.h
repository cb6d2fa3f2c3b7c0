#pragma once

#include "platform/rtl/Variant.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class TCommandBatch;
class TDataSet;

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

    QString Tipo = QStringLiteral("CPF"); // cprtipo and doctipo ("CRO": a supplier return's)
    int Empresa = 0, Fornecedor = 0, Usuario = 0;
    int Nota = 0; // nfcod
    int Numero = 0;
    QString Serie;
    QDate Emissao;
    QDateTime Lancamento;           // cprdlan
    QDateTime Horario;              // the documents' launch and status time
    int Conta = 0, CentroCusto = 0; // the title's; 0 for none
    // The documents carry the cost centre as well as the account.
    bool CentroCustoDocumentos = false;
    QString ObservacaoTitulo = QStringLiteral("Referente a entrada de Mercadoria");
    QString ObservacaoDocumento = QStringLiteral("Lancamento automatico ref entrada mercadoria");
    QList<TParcela> Parcelas;
};

// Writes the title (its code from the company's "seq_cpr" + company) and returns its code. The
// keys are drawn at once (two reads, whatever the instalments); the writes go to `lote` when
// one is given, else are sent together before it returns.
int LancaTituloPagarEntrada(const TTituloPagarEntrada &titulo, TCommandBatch *lote = nullptr);

// The payable title of one of an entry's other documents (a freight bill, an expense note)
// whose operation generates payables: one cpr row of the document's supplier (type "CPF",
// model "OD", the document's number and series, "Referente a despesas de entrada de
// Mercadorias", marked with the entry), one instalment "E" due on the document's due date and
// its document "LA" (the entry's number + "-1"), both with the account and cost centre of the
// document's operation.
struct TTituloOutroDocumento
{
    int Empresa = 0, Usuario = 0;
    Variant Nota;       // the entry's nfcod (cprnfcod)
    QString NumeroNota; // the entry's number (cpr_notafiscal)
    // The other document: nfodopnfcod, nfodforparcod, nfodnum, nfodserie, nfoddemi,
    // nfoddvenc, nfodvc, nfodtccod.
    Variant Operacao, Fornecedor, Numero, Serie, Emissao, Vencimento, Valor, Cobranca;
    Variant Lancamento;       // cprdlan: the entry's launch
    Variant EmissaoDocumento; // docdemi: the document's emission or the entry's
    Variant Observacao;       // docobs
    QDateTime Horario;        // the save's moment: the document's launch and status
};
// The document's own part from the current row of `outros` (the entry screens' nfod columns):
// operation, supplier, number, series, emission (also the document's), due date, value,
// collection type and observation (when the row has one).
TTituloOutroDocumento TituloOutroDocumento(const TDataSet &outros);
// Returns the title's code; its keys are drawn at once, the writes as LancaTituloPagarEntrada.
int LancaTituloOutroDocumento(const TTituloOutroDocumento &documento,
                              TCommandBatch *lote = nullptr);
