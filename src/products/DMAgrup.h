#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The product groupings (agrupamento), one at a time by agr_id; one instance per screen.
// - Before post: the required fields (reference, description, packaging, unit; the barcode is
//   optional, the screen having no edit for it); a new grouping takes its code from
//   "seq_agrupamento" (once: a retried save keeps it).
// - Before delete: "Exclusão Rejeitada. Aplicação está sendo utilizada em Produto!" while a
//   stock row points to the grouping.
// - After delete: written and committed at once; when writing fails the row comes back.
class TDMAgrup : public QObject
{
    Q_OBJECT
public:
    explicit TDMAgrup(QObject *owner = nullptr);
    ~TDMAgrup() override;

    TQuery *QAgrup;
    TUpdateSQL *UsAgrup;
    TDataSource *DsAgrup;

    void QAgrupBeforePost(TDataSet &dataSet);
    void QAgrupBeforeDelete(TDataSet &dataSet);
    void QAgrupAfterDelete(TDataSet &dataSet);
};
