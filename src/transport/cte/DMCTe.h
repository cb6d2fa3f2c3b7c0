#pragma once

#include <QObject>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The stored side of the company's own CT-e: the record (`cte`), its XML record with the tax
// authority's answers (`ctexml`) and its instalments (`cteplpg`), each a cached query on dbvux()
// written through its update object.
// - New CT-e: code 0, values and ICMS 0, model "57", status "AA", emission and departure now.
// - Before post: the required fields; an inserted CT-e takes its code from "cte_ctecod_seq",
//   the creating user and moment, number 0 and series "0"; an edited one the changing stamps.
// - Moving to a CT-e reopens its XML record and its instalments.
// - An instalment due before the emission date is refused on its due-date field.
class TDMCTe : public QObject
{
    Q_OBJECT
public:
    explicit TDMCTe(QObject *owner = nullptr);
    ~TDMCTe() override;

    TQuery *QCTe;
    TDataSource *DsCTe;
    TUpdateSQL *UsCTe;
    TQuery *QCTeXML;
    TDataSource *DsCTeXML;
    TUpdateSQL *UsCTeXML;
    TQuery *QCTePlpg;
    TDataSource *DsCTePlpg;
    TUpdateSQL *UsCTePlpg;

    void Abrir(int ctecod);
    bool PossuiNumero() const;
    bool FoiEnviado() const;

private:
    void QCTeNewRecord(TDataSet &d);
    void QCTeBeforePost(TDataSet &d);
    void QCTeAfterScroll(TDataSet &d);
    void QCTeXMLNewRecord(TDataSet &d);
    void QCTeXMLBeforePost(TDataSet &d);
    void QCTePlpgBeforePost(TDataSet &d);
};

// The CT-e settings of one company (`confcte`); a new row takes the session's company.
class TDMConfCTe : public QObject
{
    Q_OBJECT
public:
    explicit TDMConfCTe(QObject *owner = nullptr);
    ~TDMConfCTe() override;

    TQuery *QConfCTe;
    TDataSource *DsConfCTe;
    TUpdateSQL *UsConfCTe;

    void Abrir(int empresa);
};
