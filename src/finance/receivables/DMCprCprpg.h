#pragma once

#include "platform/db/TDatabase.h"
#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class TCommandBatch;
class TDataSet;
class TDataSource;
class TField;
class TQuery;
class TUpdateSQL;

// An account may no longer be altered once a document of its instalments was effectivated
// ("LA") or had its money posted ("BA" settled, "AN" anticipated, "CS" in custody).
QStringList StatusDocumentosContaFixa();
// "Esta conta possui parcelas que já foram efetivadas! …", the refusal of such an account.
QString MensagemContaEfetivada();
// Raises MensagemContaEfetivada() when a document linked to the account's instalments has one
// of those statuses.
void VerificaContaAlteravel(const Variant &conta, const Variant &empresa);

// An account (QCPR, every column of cpr) and its instalments that are neither "D" nor "X"
// (QCPRPg, with the collection type's tcdes), both cached, with the checks of a typed account:
// value, instalment order, duplicates and edits after effectivation. Saving is the caller's:
// it posts the instalments and the account, then applies QCPR and QCPRPg in its transaction.
class TDMCprCprpg : public QObject
{
    Q_OBJECT
public:
    explicit TDMCprCprpg(QObject *owner = nullptr);
    ~TDMCprCprpg() override;

    TQuery *QCPR;
    TUpdateSQL *UsCPR;
    TDataSource *DsCPR;
    TQuery *QCPRPg;
    TUpdateSQL *UsCPRPg;
    TDataSource *DsCPRPg;

    // Opens QCPR on the account of the session's company; 0 opens it empty for a new title
    // (asking the server the first time only).
    void AbrirConta(int codigo);

    // For a caller that writes many new titles in one transaction, so that a title asks the
    // server nothing of its own and its checks go with its writes:
    // - the transaction's time (the server's now(), the same for all of them) is every new
    //   title's emission and launch;
    // - the titles' codes, drawn beforehand from the company's sequence, are taken in order by
    //   the inserts (the sequence is asked again once they are used up);
    // - while LoteVerificacoes is set, an insert's identical-title check is added to that batch
    //   (the caller adds the title's writes after it) and refuses it with the same text.
    void DefinirDataHora(const QDateTime &agora) { agora_ = agora; }
    void ReservarCodigos(const QList<int> &codigos) { codigos_ = codigos; }
    TCommandBatch *LoteVerificacoes = nullptr;

    void DataModuleCreate(QObject *sender);
    void QCPRAfterScroll(TDataSet &dataSet);
    void QCPRNewRecord(TDataSet &dataSet);
    void QCPRBeforeEdit(TDataSet &dataSet);
    void QCPRcprvtValidate(TField &sender);
    void QCPRBeforePost(TDataSet &dataSet);
    void QCPRAfterPost(TDataSet &dataSet);
    void QCPRPgNewRecord(TDataSet &dataSet);
    void QCPRPgBeforePost(TDataSet &dataSet);

    // The instalments' total and cprvt, both as "#0.00", must be equal.
    void VerificaTotalParcelas();
    // The instalments must be numbered 1, 2, … up to their count, in any row order.
    void VerificaOrdemParcelas();
    // Another account of the company with the same document, series, partner and value and an
    // instalment not cancelled refuses the new one.
    void VerificaContaDuplicada();

private:
    QDateTime agora_;
    QList<int> codigos_;
    // The columns of a new title (code 0) and of its instalments, without rows: once read, the
    // new title and its (empty) instalment list open on them without asking the server.
    TPgResult contaVazia_;
    TPgResult parcelasVazias_;
    // QCPRPg was last opened as the list of a title without instalments.
    bool parcelasSemLinhas_ = false;
};
