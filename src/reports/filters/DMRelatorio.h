#pragma once

// The custom reports' register: the report (relatorio) and its menu entry (menurel), edited
// together. One instance per screen, owned by it.
// - New rows: keys 0. After each scroll of the report its menu row is read again; editing the
//   report edits the menu row (a report without one gets one).
// - Before posting the report: the required fields of both ("Nome", "Arquivo Jasper"), the code
//   from "relatorio_relatoriocod_seq" when inserting, then the menu row is posted.
// - Before posting the menu row: the link, the code from "menurel_menucod_seq" when inserting,
//   and at every post menuform "rel" + the report's code, menudes the report's name, menuatalho
//   empty, menuativo "S", menu_secreto "N".
// - Deleting the report deletes its menu row too, both written in one transaction (the menu row
//   first, as its foreign key needs); a report without a menu row is deleted alone. A failure
//   brings both rows back and goes on.
// relatorioxml is written only by TDMXMLRelatorio.

#include <QObject>

#include <functional>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

class TDMRelatorio : public QObject
{
    Q_OBJECT
public:
    explicit TDMRelatorio(QObject *owner = nullptr);
    ~TDMRelatorio() override;

    TQuery *QRelatorio;
    TUpdateSQL *UsRelatorio;
    TDataSource *DsRelatorio;
    TQuery *QMenuRel;
    TUpdateSQL *UsMenuRel;
    TDataSource *DsMenuRel;

    // Posts the report (and through it the menu row), then in one transaction owned by this
    // module applies the report's and the menu row's cached updates and runs `naTransacao` (the
    // definition stored with them); commits, then clears both caches. A failure rolls back,
    // leaves the caches pending and goes on.
    void Gravar(const std::function<void()> &naTransacao = {});

    // The menu row of the current report, read again.
    void AbreMenuRel();

    void QRelatorioNewRecord(TDataSet &dataSet);
    void QRelatorioAfterScroll(TDataSet &dataSet);
    void QRelatorioAfterEdit(TDataSet &dataSet);
    void QRelatorioBeforePost(TDataSet &dataSet);
    void QRelatorioAfterDelete(TDataSet &dataSet);
    void QMenuRelNewRecord(TDataSet &dataSet);
    void QMenuRelBeforePost(TDataSet &dataSet);
    void QMenuRelAfterDelete(TDataSet &dataSet);

private:
    bool excluindoRelatorio_ = false;
};
