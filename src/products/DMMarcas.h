#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The brands (marcas), one at a time by marcascod; one instance per screen.
// - Before post: the required description; "A descrição dessa marca está cadastrada" when
//   another brand has exactly that description; a new brand takes its code from "seq_marcas"
//   (once: a retried save keeps it).
// - Before delete: "Exclusão Rejeitada. Marca está sendo utilizada em Produtos!" while a product
//   has the brand.
// - After delete: written and committed at once; when writing fails the row comes back.
class TDMMarcas : public QObject
{
    Q_OBJECT
public:
    explicit TDMMarcas(QObject *owner = nullptr);
    ~TDMMarcas() override;

    TQuery *QMarcas;
    TUpdateSQL *UsMarcas;
    TDataSource *DsMarcas;

    void QMarcasBeforePost(TDataSet &dataSet);
    void QMarcasBeforeDelete(TDataSet &dataSet);
    void QMarcasAfterDelete(TDataSet &dataSet);
};
