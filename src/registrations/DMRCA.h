#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class TDataSource;
class TQuery;

// The representative data module created at start-up (DMRCA): the datasets the representative
// screen's report pages fill, each with its source for the grids, and the report project of
// those pages. The pages set each dataset's statement and open it; closing the screen closes
// them (FechaRelatorios), so a new opening starts with empty pages. It has no code of its own.
class TDMRCA : public QObject
{
    Q_OBJECT
public:
    explicit TDMRCA(QObject *owner = nullptr);
    ~TDMRCA() override;

    TQuery *QueryCli; // clients of the representative
    TDataSource *dsCli;
    TQuery *QueryTit; // open titles, detailed and summary
    TDataSource *dsTit;
    TQuery *QueryTitCob; // titles by collection type
    TDataSource *dsTitCob;
    TQuery *QueryNFDev; // returned invoices
    TDataSource *dsNFDev;
    TQuery *QueryDevMot; // returns by reason
    TDataSource *dsDevMot;
    TQuery *QueryTroca; // exchange invoices
    TDataSource *dsTroca;
    TQuery *QCart; // titles under the representative's responsibility
    TDataSource *DSCart;
    TQuery *QueryBon; // bonus invoices
    TDataSource *DsBon;

    // The listing of every representative exported from the screen (no parameters).
    TQuery *QRelacao;
    // The debit/credit of a representative per order and per invoice: :0 company, :1
    // representative, :2 the start (his rca_d_debcred). No screen opens them.
    TQuery *QDCPed;
    TDataSource *DsDCPed;
    TQuery *QDCFat;
    TDataSource *DsDCFat;

    static const QString SQLRelacao;
    static const QString SQLDCPed;
    static const QString SQLDCFat;

    // The report project component: the stored project file the pages set before running it.
    QString RvRelRCA;

    void FechaRelatorios();
};

extern QPointer<TDMRCA> DMRCA;

// The data module, created on first use when start-up did not create it.
TDMRCA *ObtemDMRCA();
