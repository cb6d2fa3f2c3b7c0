#pragma once

#include <QObject>

class TDataSource;
class TQuery;
class TUpdateSQL;

// The blind check of an entry: a header (entrcega) and one line per item (entrcegai) holding
// the invoiced quantity, counted later without seeing it. Used by the entry's save and by the
// counting screen of the loading subsystem; several may exist at once.
class TDMEntrCega : public QObject
{
    Q_OBJECT
public:
    explicit TDMEntrCega(QObject *parent = nullptr);

    TQuery *QEntrCega = nullptr, *QEntrCegaI = nullptr;
    TUpdateSQL *UsEntrCega = nullptr, *UsEntrCegaI = nullptr;
    TDataSource *DsEntrCega = nullptr, *DsEntrCegaI = nullptr;

    void DataModuleCreate();
    void QEntrCegaNewRecord();
    // Required fields and the entry; the code from its sequence on insert, the audit columns.
    void QEntrCegaBeforePost();
    // The lines of the current check.
    void QEntrCegaAfterScroll();
    void QEntrCegaAfterDelete();
    void QEntrCegaINewRecord();
};

// Creates the blind check of an entry: header with status "P" and one line per item with its
// invoiced quantity (counted 0), in one transaction (the caller's, when one is open: the save
// of the entry).
class TServicoLancarEntradaCega
{
public:
    static inline const QString AcaoCriacao = QStringLiteral("INSERÇÃO - CRIAÇÃO DE ENTRADA CEGA");

    explicit TServicoLancarEntradaCega(int nfcod) : nfcod_(nfcod) {}
    void Executar();

private:
    int nfcod_;
};
