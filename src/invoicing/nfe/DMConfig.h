#pragma once

// TDMConfig: the company's NF-e settings (`conf`) that the service notes' NF-e reads: the
// folders of the XML, the PDF and the installation, the certificate's serial number, the
// authority's state, the logo and whether the XML is kept in the database.

#include <QObject>

#include <memory>

class TDataSource;
class TQuery;
class TUpdateSQL;

class TDMConfig : public QObject
{
public:
    explicit TDMConfig(QObject *owner = nullptr);
    ~TDMConfig() override;

    // "select … from conf where confempparcod =:0", cached updates through UsConf. A new row
    // gets the current company; a post checks the required fields first.
    std::unique_ptr<TQuery> QConf;
    TUpdateSQL *UsConf;  // child of this module
    TDataSource *DsConf; // child of this module, over QConf, not auto-editing

    // QConf opened again on the row of `empresa`.
    void CarregarEmpresa(int empresa);
};
