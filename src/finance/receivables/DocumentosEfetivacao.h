#pragma once

#include <QDateTime>
#include <QList>

class TDataSet;

// An instalment paid by the documents a cashier typed.
struct TParcelaPaga
{
    int Empresa = 0;
    int Conta = 0;
    int Parcela = 0;
};

// What a run of typed documents needs besides the documents themselves.
struct TEfetivacaoDocumentos
{
    int Caixa = 0;
    int Carregamento = 0; // 0: no loading (doccarcod NULL)
    QDateTime Data;       // the effectivation moment
    // The instalments paid; the first gives the title whose account, cost centre, bank-slip
    // printed flag and invoice the documents take.
    QList<TParcelaPaga> Parcelas;
    // True: a settled document's "C" movement goes to the title's account; false: to the
    // document's own doc_conta_id.
    bool MovimentoNaContaDoTitulo = true;
    // The origin kind passed to TServicoMarcarComoEfetivada for every instalment; below 0 the
    // origin is not marked.
    int TipoOrigem = -1;
    // "DC" documents (return credit) lower the invoice's nfvlcreddevol.
    bool BaixaCreditoDevolucao = false;
};

// The one writer of documents typed to pay instalments (the renegotiation of an effectivation
// and the retail cash desk), inside the caller's transaction. In the program's lock order: the
// clients whose credit the documents move (a use above the balance refuses "Crédito
// insuficiente para esse cliente."), the instalments in code order (one no longer open refuses),
// then the invoice whose return credit "DC" documents lower (above it refuses). Then per
// document row, in order: the doc row (key from "seq_doc", status by its collection type: "EX"
// when it deletes, "BA" when it settles, else "LA"; registers, user and moment of the run), its
// history ("LA", then its status), the client credit given ("C") or used ("D"), the change
// handed back as a "D" movement on the company's change account, the "EF" credit movement of a
// settled document whose type posts to cash; every document linked to every instalment, the
// instalments "E" (and their origin marked when asked). Returns the new documents' codes in
// row order. The rows of `documentos` are only read.
QList<int> GravaDocumentosEfetivacao(const TEfetivacaoDocumentos &efetivacao, TDataSet &documentos);
