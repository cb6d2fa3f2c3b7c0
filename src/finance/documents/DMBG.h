#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class TDataSet;
class TDataSource;
class TQuery;

// The managerial balance's data module, created at start-up ("TDMBG") and reached through DMBG:
// the queries of the day's dashboard, each over the server's current date and the company of
// the session (:0 of every query but the statement's and the documents' lists, which take the
// kind first). Nothing is written.
//   QueryVen (DSVen): the day's sales per representative: rca, atendido, faturado, custo,
//     bonificado, cancelado, devolvido, corte.
//   QueryCaixa (DSCaixa): each register with its last closing (saldo_anterior, mxf_dfech) and
//     saldo, the closing plus its live movements after the closing day up to today (before
//     today when never closed), signed by cxmvtipo.
//   QueryExtrato (DSExtrato): those movements of the register under QueryCaixa, signed, with the
//     running balance acumulado from saldo_anterior.
//   QueryCR, QueryCP (DSCR, DSCP): the documents of a kind due today by collection type (tccod,
//     tcdes, tctdoc, valor, part); QueryCR_Det, QueryCP_Det (DSCR_Det, DSCP_Det) one row each.
//   QueryInad, QueryInad_Det (DSInad, DSInad_Det): the open receivables past due; QueryInad_Grafico
//     (DSInad_Grafico) the open receivables in three age buckets.
//   QueryEst_Dep, QueryEst_Forn (DSEst_Dep, DSEst_Forn): the stock for sale at cost by department
//     and by supplier.
// A list's share (part) is 0 when the list adds up to 0.
class TDMBG : public QObject
{
    Q_OBJECT
public:
    explicit TDMBG(QObject *owner = nullptr);
    ~TDMBG() override;

    TQuery *QueryVen, *QueryCaixa, *QueryExtrato, *QueryCR, *QueryCR_Det, *QueryCP, *QueryCP_Det,
        *QueryInad, *QueryInad_Det, *QueryInad_Grafico, *QueryEst_Dep, *QueryEst_Forn;
    TDataSource *DSVen, *DSCaixa, *DSExtrato, *DSCR, *DSCR_Det, *DSCP, *DSCP_Det, *DSInad,
        *DSInad_Det, *DSInad_Grafico, *DSEst_Dep, *DSEst_Forn;

    // Reopens QueryExtrato for the register under QueryCaixa and titles the statement.
    void QueryCaixaAfterScroll(TDataSet &dataSet);
    // The running balance of the statement's rows (acumulado), from the register's last closing
    // balance, worked out once the rows are read.
    void QueryExtratoCalcFields(TDataSet &dataSet);

    // "Extrato do Caixa " + register + " Saldo em " + closing day + ": " + closing balance.
    QString TituloExtrato() const { return tituloExtrato_; }
    std::function<void(const QString &)> OnTituloExtrato;

    // Opens `query` with its parameters (the kind, when it takes one, then the company).
    static void Abre(TQuery *query, int empresa, const QString &tipo = QString());

private:
    QString tituloExtrato_;
};

extern QPointer<TDMBG> DMBG;

TDMBG *ObtemDMBG();

// Registers the module's factory with the start-up list ("TDMBG").
void RegistrarDataModuleBalancoGerencial();
