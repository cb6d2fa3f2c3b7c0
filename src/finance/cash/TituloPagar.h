#pragma once

#include "platform/rtl/Variant.h"

#include <QList>
#include <QString>

// The approval of payable titles and the delete of a payable title typed by hand: what the
// payable title screen and the approval screen decide, kept apart from their controls.

// The approval status of a payable title (cpr.cprsta).
enum TSituacaoCPR {
    sitAprovado = 0, // 'A'
    sitPendente = 1, // 'P'
};
// 'A' or 'P'.
QString SituacaoCPRParaTexto(TSituacaoCPR situacao);
// 'P' is pending; 'A', the empty text and any other text are approved.
TSituacaoCPR TextoParaSituacaoCPR(const QString &texto);

// The company's authorisation of payables (conf.confusaautorizacaocpag 'S') and the logged
// user's two special privileges (the support login holds both), read once by Le().
struct TAutorizacaoCPag
{
    bool UsaAutorizacao = false;
    bool PodeLancarPendente = false; // PERMITIR_LANCAR_CONTAS_A_PAGAR_PENDENTE
    bool PodeAutorizar = false;      // PERMITIR_AUTORIZAR_CONTAS_A_PAGAR_PENDENTE

    static TAutorizacaoCPag Le();

    // "&Novo": with authorisation a user without either privilege may not enter a title.
    bool PodeLancar() const { return !UsaAutorizacao || PodeLancarPendente || PodeAutorizar; }
    static QString TextoSemAutorizacao()
    {
        return QStringLiteral("Você não possui autorização para lançar contas a pagar");
    }
    // A new title's status: pending when the company uses authorisation and the user may enter
    // pending titles, else approved.
    TSituacaoCPR SituacaoNovoTitulo() const
    {
        return UsaAutorizacao && PodeLancarPendente ? sitPendente : sitAprovado;
    }
    // The status choice is shown only with authorisation and typed only by who may authorise.
    bool SituacaoVisivel() const { return UsaAutorizacao; }
    bool SituacaoEditavel() const { return UsaAutorizacao && PodeAutorizar; }
    // The choice of `escolhida` for a title whose status was `lembrada` when it became
    // current: an authorised title never goes back to pending.
    bool AceitaSituacao(TSituacaoCPR lembrada, TSituacaoCPR escolhida) const
    {
        return !(UsaAutorizacao && lembrada == sitAprovado && escolhida == sitPendente);
    }
    static QString TextoSituacaoRecusada()
    {
        return QStringLiteral(
            "Uma conta a pagar não pode ter seu status alterado depois de autorizada");
    }
};

// Deletes a payable title in one transaction: its instalments locked, then its documents; a
// document settled ("BA") or paid by a company cheque ("AC") refuses with "Esse Conta a pagar
// possui parcelas que já foram baixadas.\r\nPrimeiro, deve-se estornar a baixa destas
// parcelas!" and nothing is written; every other live document is deleted through
// TDMDoc::ExcluirDocumento (an anticipated or custody document's money reversed); every
// instalment becomes "X". The cpr row is kept.
void ExcluiTituloPagar(int conta, int empresa);
// That refusal's text.
QString TextoRecusaExclusaoPagar();

// The documents of a stored payable title, in the caller's transaction (one of its own when
// none is open): for every instalment not "D" nor "X", in instalment order, a "LA" document
// (kind, launch, partner, observation, portfolio, account, issue date, cost centre,
// representative and provision flag of the title; due date, value, collection type, discount,
// daily interest, original due date, competence and instalment text of the instalment; the
// title's document number as number and invoice) with its "LA" history row at the title's
// launch date and its link (cde); every split row of the title is pointed at it (so they end
// on the last one) and "f_tratar_cpr" runs for it. Any refusal rolls back everything of the
// call. The new documents' codes.
QList<int> GeraDocumentosTituloPagar(int conta, int empresa);
// The document of one instalment of a stored payable title, as GeraDocumentosTituloPagar
// writes it, except that its due date and account are the ones given (the original due date
// stays the instalment's). In the caller's transaction (one of its own when none is open); the
// new document's code.
int GeraDocumentoParcelaPagar(int conta, int empresa, int parcela, const Variant &vencimento,
                              const Variant &contaContabil);
// The approval of one pending instalment in its own transaction (or the caller's): the
// instalment's row locked and read again with its title's status; when either is no longer
// pending ('P') nothing is written and 0 is returned. Otherwise its document
// (GeraDocumentoParcelaPagar) and the instalment 'E'; the document's code. A refusal (of
// "f_tratar_cpr" or the database) leaves nothing of the instalment's approval.
int AprovaParcelaPagar(int conta, int empresa, int parcela, const Variant &vencimento,
                       const Variant &contaContabil);
