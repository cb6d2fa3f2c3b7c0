#pragma once

#include "core/data/DataModuleBase.h"
#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QString>

class TDataSet;

// The cash movement of one company (cxmv), opened by code (parameter 0) and company
// (parameter 1). The update object writes every column but the observation, which the
// post writes apart.
// - New row (after the base's zeroes): no exclusion reason (cxmvtmecod NULL).
// - Before post (after the base): cxmvfunparcod := the logged user.
// - After post, before the row is applied: for a changed movement the observation by "update
//   cxmv  set cxmvobs = ..." (a movement being inserted is not in the table yet: Lanca writes
//   its observation after the save), then GravaHistoricoStatus, then the base's notification.
// Saved through Gravar, the post's statements share the save's transaction.
class TDMCxmv : public TDataModuleBase
{
    Q_OBJECT
public:
    explicit TDMCxmv(QObject *parent = nullptr);
    ~TDMCxmv() override;

    // Closes the open history row of the current movement and opens one with its status,
    // observation and the logged user, both at one server moment, in one statement.
    void GravaHistoricoStatus();
    // The observation update of the current movement.
    void GravaObservacao();
    // What a new movement holds; the rest takes the module's defaults.
    struct TNovoMovimento
    {
        int Empresa = 0;
        int Caixa = 0;
        int TipoMovimento = 0; // tcxmv
        QString Tipo;          // "C" credit, "D" debit
        QString Status;        // "B" posted
        double Valor = 0;      // kept to four decimals
        QString NumeroDocumento;
        QDateTime DataConciliacao;
        QDateTime DataLancamento; // also the system moment
        int Conta = 0;
        Variant CentroCusto;
        Variant Documento; // cxmvdoccod: NULL for a grouped movement
        Variant TipoCobranca;
        QString Observacao;
        QString ObservacaoHistorico; // the history row's note; empty: the observation
    };
    // Inserts the movement with its history (the logged user, the server's moment) in the
    // caller's transaction, and returns its code. A movement type of 0 is refused ("Informe o
    // tipo de movimentação de caixa.").
    static int Lanca(const TNovoMovimento &movimento, QObject *dono = nullptr);

    // The note of the history rows this module writes from now on, instead of the movement's
    // observation (empty: the observation, the default).
    void SetObservacaoHistorico(const QString &texto) { observacaoHistorico_ = texto; }

private:
    void QBeforePostCxmv(TDataSet &dataSet);
    void QAfterPostCxmv(TDataSet &dataSet);

    QString observacaoHistorico_;
    bool inserindo_ = false;
};

// The derived values shown with documents, each one SQL expression over the columns of doc
// (`tabela` is the alias to qualify them with, empty for none), to be used as
// "<expression> as valor_pag":
// - the amount to pay, docv - docdescb + docjurosb (a missing value counts 0);
QString SQLValorPag(const QString &tabela = QString());
// - the days late: without a payment date, today (the server's) minus the due date, 0 when that
//   is negative; with a payment date, the payment date minus the due date (negative when paid
//   early); 0 without a due date.
QString SQLDiasAtraso(const QString &tabela = QString());
