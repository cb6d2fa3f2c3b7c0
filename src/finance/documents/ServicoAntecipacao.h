#pragma once

#include <QDate>
#include <QList>
#include <QString>

// Anticipation of receivable titles: open documents of one kind of title (cheque, bank slip or
// card) become "AN" while a cash register receives each document's value as a credit and the
// anticipation's interest and, for cards, the operator's fee as debits.
class TServicoAntecipacao
{
public:
    // The kind of title, as the screen's "Tipo de Título" numbers it.
    enum TTipoTitulo { Cheque = 0, Boleto = 1, Cartao = 2 };

    // The collection types' document kinds of a kind of title, as an SQL condition on tctdoc
    // ("tctdoc = 'CH'", "tctdoc = 'BO'", "tctdoc in ('POSC', …)").
    static QString CondicaoTipoTitulo(int tipoTitulo);

    // What the anticipation posts with: the interest account, the card-fee account (cards only;
    // 0 otherwise) and the movement type of the kind ("ANCH", "ANBO", "ANCR").
    struct TConfiguracao
    {
        int ContaJuros = 0;
        int ContaTaxaCartao = 0;
        int TipoMovimento = 0;
    };
    // The checks before an anticipation, in the screen's order; a missing piece raises its text
    // ("Para essa operação é necessário cadastrar …").
    static TConfiguracao Configuracao(int tipoTitulo);

    // The figures of one document: the days and the interest from "f_calcular_juros", the card
    // fee in cents (cards only) and the net value the register ends with.
    struct TValores
    {
        int Dias = 0;
        double Juros = 0;
        double TaxaCartao = 0;
        double Liquido = 0;
    };
    // The card fee of a value, in cents; 0 for a kind other than cards.
    static double TaxaCartao(int tipoTitulo, double valor, double taxaCartao);

    // One marked row: the document and what the user gave it.
    struct TDocumentoAntecipacao
    {
        int Documento = 0;
        QDate DataAntecipacao;
        double Taxa = 0;       // percent a month
        double TaxaCartao = 0; // percent of the value (cards)
    };

    // Anticipates the documents in one transaction (the caller's when open), at the server's
    // moment. Each document is locked (the program's lock order) and must still be "LA" and not
    // settled ("O Documento: N está com a situação S e não pode ser antecipado."), and its
    // register open on the moment and on the anticipation date; any refusal leaves nothing
    // written. Per document: its value and due date read under the lock give the days and the
    // interest ("f_calcular_juros", `composto` for compound interest); the document becomes
    // "AN" (its status moment, user, holder register and moment, anticipation user, date and
    // rates; no other column is written); the credit of its value, the interest debit (when
    // above 0) and the card-fee debit (cards, when above 0) go into `caixa` with the kind's
    // movement type, valued on the anticipation date, their history noting "Movimento
    // referente a Antecipação de Títulos."; doccxmvcod keeps the credit; the "AN" history row.
    static void Antecipar(const QList<TDocumentoAntecipacao> &documentos, int caixa, int tipoTitulo,
                          bool composto);
};
