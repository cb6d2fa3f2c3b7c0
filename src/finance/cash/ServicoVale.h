#pragma once

#include "platform/rtl/Variant.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TDataSet;

// The writes of a voucher (a "CRV" title of one instalment, its document and its "VL" cash
// movement) apart from the voucher screen. Each runs in the caller's transaction, or in one of
// its own when none is open, and writes nothing when it refuses.
class TServicoVale
{
public:
    // The alteration's refusal of a voucher whose document is settled, anticipated or in
    // custody, and the deletion's refusal of a settled one.
    static const QString RecusaAlteracao;
    static const QString RecusaExclusao;

    // Locks the voucher's instalments, then the documents linked to them (the program's lock
    // order), reads their statuses again and raises `mensagem` when one is in `recusados`.
    // Returns the linked documents that are not "EX", in code order.
    static QList<int> TravaDocumentos(int conta, int empresa, const QStringList &recusados,
                                      const QString &mensagem);

    // Withdraws the live documents of an instalment: the "VL" movement of each is reversed
    // (EstornarMovimento: a register closed on its day refuses), the document becomes "EX" with
    // " - A Parcela deste documento foi excluída na tela de Conta" appended to its observation
    // and a history row at `data`, and the instalment's links are removed. History rows already
    // written (a settlement's "BA") stay.
    static void RetiraDocumentosParcela(int empresa, int conta, int parcela, const QDateTime &data);

    // What a new document of the voucher's instalment takes beside the title and the instalment.
    struct TNovoDocumento
    {
        QString Grupo; // doc_vale: "FUN", "RCA", "MOT"
        int Caixa = 0;
        QDate Conciliacao;
        QDateTime DataTrabalho;
    };
    // The instalment's new document "LA" (doc, its history row, its link) and its "VL" debit
    // in the register, linked back through doccxmvcod. Returns the document's code.
    static int LancaDocumento(TDataSet &titulo, TDataSet &parcela, const TNovoDocumento &novo);

    // Deletes the voucher in one transaction: its instalments and documents locked, a document
    // settled meanwhile refuses (RecusaExclusao); each live document's "VL" movement reversed,
    // the document deleted through TDMDoc::ExcluirDocumento (an anticipation's or custody's
    // money reversed) with " * Documento excluído pela tela Manutenção de contas" appended;
    // then the links, the instalments, the split rows and the title removed.
    static void Exclui(int conta, int empresa);

private:
    // Reverses the live "VL" movements of the document.
    static void EstornaMovimentosVale(int empresa, int documento, const QString &observacao);
};
