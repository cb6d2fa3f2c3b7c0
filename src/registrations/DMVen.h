#pragma once

#include <QObject>
#include <QPointer>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The shared data module of the sales side, created once at start-up and reached through
// DMVen. So far it holds the credit-protection bodies (pcred), which their screen edits and the
// client screen's credit records look up; the other sales registers join it with their screens.
//
// Credit-protection bodies (QueryPCred, one row by pcredcod):
// - New row: the description's control focused, pcredcod 0.
// - Before post: the write statements rebuilt from the changed fields (a required field left
//   empty is named and the post stops); a new row takes its code from seq_pcred.
// - After post: the row is written and committed at once.
// - After delete: written and committed at once; the screen's toolbar follows.
// - State changes and cancel: the toolbar of the open screen by its own rights; a row whose
//   write failed is dropped by the cancel. Scrolling shows the code in the screen's panel.
class TDMVen : public QObject
{
    Q_OBJECT
public:
    explicit TDMVen(QObject *owner = nullptr);
    ~TDMVen() override;

    TQuery *QueryPCred;
    TDataSource *DsPCred;
    TUpdateSQL *UsPCred;

    void QueryPCredNewRecord(TDataSet &dataSet);
    void QueryPCredBeforePost(TDataSet &dataSet);
    void QueryPCredAfterPost(TDataSet &dataSet);
    void QueryPCredAfterDelete(TDataSet &dataSet);
    void QueryPCredAfterCancel(TDataSet &dataSet);
    void QueryPCredAfterScroll(TDataSet &dataSet);
    void DsPCredStateChange(QObject *sender);

private:
    void AtualizaBotoesPCred();
};

extern QPointer<TDMVen> DMVen;

// The module, created (owned by the application) when start-up has not made it yet.
TDMVen *ObtemDMVen();

// Registers the registrations' shared data modules with the start-up list.
void RegistrarDataModulesCadastros();
