#pragma once

#include <QObject>

class TDataSource;
class TQuery;
class TUpdateSQL;

// The commission rules of one representative category (comissao), as TFormCRCE keeps them: the
// category's active rules of every company, in product commission category order, with cached
// updates. Each row carries the descriptions of its product category (cedes), payment plan
// (plpgdes), client group (gcdes) and company (empdes), read with the rules in one joined
// statement ('' when missing). The insert leaves comisscod to the database; modify and delete
// find the row by it. One instance per screen, owned by it.
class TDMComissao : public QObject
{
    Q_OBJECT
public:
    explicit TDMComissao(QObject *owner = nullptr);
    ~TDMComissao() override;

    TQuery *QComissao;
    TUpdateSQL *UsComissao;
    TDataSource *DsComissao;

    // Reopens QComissao on the representative category.
    void AbreComissoes(int categoria);
};
