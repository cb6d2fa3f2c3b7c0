#pragma once

#include <QObject>
#include <QString>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The gate occurrences (portariaocorr), one at a time by code, with their gate service's
// description and value (left join). The update object writes the occurrence's own columns;
// the last save's action and the observation go through GravarAcaoObservacao.
// - New row: code 0, the session's company, status "A"; the description is focused.
// - Before post: the required fields; an insert takes the creating user and moment, its key
//   from "portariaocorr_portocorrcod_seq" and the action "INSERCAO"; an edit the changing user
//   and moment and "ALTERACAO". An edit locks the row and checks again that no gate record
//   uses it (a gate exit may have taken it since the edit began).
// - Before edit / before delete: refused while a gate record uses the occurrence.
// - After delete: written and committed at once (the database's key refuses an occurrence a
//   gate record took meanwhile; the row comes back).
// - After scroll: the observation of the occurrence remembered.
class TDMPortariaOcorr : public QObject
{
    Q_OBJECT
public:
    explicit TDMPortariaOcorr(QObject *owner = nullptr);
    ~TDMPortariaOcorr() override;

    TQuery *QPortariaOcorr = nullptr;
    TDataSource *DsPortariaOcorr = nullptr;
    TUpdateSQL *USPortariaOcorr = nullptr;

    QString Acao() const { return acao_; }
    QString Observacao() const { return observacao_; }
    void SetObservacao(const QString &observacao) { observacao_ = observacao; }

    // The remembered action and observation written to the current occurrence (bound).
    void GravarAcaoObservacao();
    // True when a gate record uses the occurrence.
    static bool EmUsoNaPortaria(int portocorrcod);

    void QPortariaOcorrNewRecord(TDataSet &dataSet);
    void QPortariaOcorrBeforePost(TDataSet &dataSet);
    void QPortariaOcorrBeforeEdit(TDataSet &dataSet);
    void QPortariaOcorrBeforeDelete(TDataSet &dataSet);
    void QPortariaOcorrAfterDelete(TDataSet &dataSet);
    void QPortariaOcorrAfterScroll(TDataSet &dataSet);

private:
    QString acao_;
    QString observacao_;
};
