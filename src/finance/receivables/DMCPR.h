#pragma once

#include "core/data/DataModuleBase.h"

#include <QPointer>

class TDataSet;
class TDMCprpg;

// One account (cpr), opened by code (parameter 0) and company (parameter 1), with its
// instalments in a TDMCprpg (getCprpg). The update object writes the account's own columns,
// rows found by (cprempparcod, cprcod).
// - Before post: the key comes from the company's sequence "seq_cpr" + company; cprfunparcod
//   := the logged user; cprdevparcod := cprparcod; cprvt := the sum of the instalments' cprpgv.
// - GravaDetalhes (inside the save's transaction): every instalment takes the account's code and
//   company and the instalments module is saved.
// A caller creates an account with Incluir on this module, fills it, Incluir/fills/posts each
// instalment on getCprpg(), and Gravar on this module.
class TDMCPR : public TDataModuleBase
{
    Q_OBJECT
public:
    explicit TDMCPR(QObject *parent = nullptr);
    ~TDMCPR() override;

    // The instalments module, created on the first call (same owner as this module) and opened
    // on the account loaded then; later calls return the same module.
    TDMCprpg *getCprpg();

    // Cancels the loaded account in one transaction (joining the caller's): every instalment
    // not cancelled yet becomes "X", every linked document not deleted yet is deleted
    // (TDMDoc::ExcluirDocumento, reversing its cash), and both are marked as cancelled with the
    // account. Always false.
    bool CancelarConta();
    // Undoes CancelarConta: only what it marked comes back (documents to the status before "EX",
    // instalments to "E" when a document is linked, else "A"). One transaction. Always false.
    bool EstornarCancelamentoConta();

protected:
    void GravaDetalhes() override;

private:
    void QBeforePostCPR(TDataSet &dataSet);

    QPointer<TDMCprpg> cprpg_;
};
