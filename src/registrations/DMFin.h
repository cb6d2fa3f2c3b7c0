#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class TDataSet;
class TDataSource;
class TField;
class TQuery;
class TUpdateSQL;

// The shared data module of the finance side, created once at start-up and reached through
// DMFin. Every dataset is a query on the shared connection with cached updates and an update
// object; every data source has AutoEdit off.
//
// Registers, each opened by its key as parameter 0 (cx by code :0 and company :1), with the
// register behaviour of the small code tables (LigaEventosTabelaSimples):
//   QueryConta (DsConta, conta, seq_conta), QueryGrupo_Conta (DsGrupo_Conta, grupo_conta,
//   seq_grupo_conta), QueryCentro_Custo (DsCentro_Custo, centro_custo, seq_cc), QueryTB (DsTB,
//   tb, seq_tb), QueryTBon (DsTBon, tbon, seq_tbon), QueryTC (DsTC, tc, seq_tc), QueryTCxMv
//   (DsTCxMv, tcxmv, seq_tcxmv), QueryTDvCh (DsTDvCh, tdvch, seq_tdvch), QueryCart (DSCart,
//   carteiras, seq_carteira), QueryTDVNF (DsTDVNF, tdvnf, seq_tdvnf), QTmex (DSTmex, tme,
//   seq_tme), QueryCx (DsCx, cx, seq_cx).
// - New row: the key 0 (taking part in the generated insert), the description focused, the
//   table's defaults (conta: active, shown on every screen and in the cash flow; tbon:
//   "Precificação" N; tc: the five flags N; cx: the session's company).
// - Before post: the write statements rebuilt from the changed fields (an empty required field
//   is named and the post stops); a new row takes the next value of its sequence.
// - After post and after delete: written and committed at once.
// - State changes, cancel and scroll: the toolbar and code panel of the open screen that
//   edits the dataset (TelaAbertaSobre); nothing when none is open.
// Rules of single registers:
// - tbon: the screen's account button (bbConta) follows the editing state; scrolling fills its
//   EditContaDes with the account's description.
// - cx: before anything else a post checks the bank data ("Informe o banco.", "Informe a
//   agência.", "Informe a conta corrente.", as warnings); a new register is written together
//   with its first closing (GravaPrimeiroFechamentoCaixa) in one transaction; bbBan follows the
//   editing state, EditBanDes the bank's name.
// - conta: bbGrupo_Conta and bbContaBalGerenc follow the editing state, EditGrupo_ContaDes the
//   group's description.
// - grupo_conta: a group an account belongs to is not deleted ("Exclusão rejeitada: este grupo
//   possui contas vinculadas!", as information); the row stays.
// QueryTC is also the source whose column titles and widths the collection-type lookups lend
// their listings.
//
// Datasets without register behaviour, posting through the fixed statements of their update
// objects: QueryCPR (a title by code :0 and company :1; ParDes calculated, filled by nobody),
// QueryCPRPg (its instalments by title :0, leaving out "D"; a new one takes the company and
// the entry date of QueryCPR's row and starts "E"; the user stamped before post; TCDes the
// collection type's description), QueryCxMv (a movement by code :0 and company :1; cxmvobs is
// not written), QueryRateio (a title's split by title :0 and company :1; cc_descricao and
// valor calculated by the screens using it), QueryContaBalGerenc (the managerial-balance
// accounts, only lent as a lookup source; never opened).
class TDMFin : public QObject
{
    Q_OBJECT
public:
    explicit TDMFin(QObject *owner = nullptr);
    ~TDMFin() override;

    TQuery *QueryConta;
    TUpdateSQL *USConta;
    TDataSource *DsConta;

    TQuery *QueryGrupo_Conta;
    TUpdateSQL *USGrupo_Conta;
    TDataSource *DsGrupo_Conta;

    TQuery *QueryCentro_Custo;
    TUpdateSQL *UsCentro_Custo;
    TDataSource *DsCentro_Custo;

    TQuery *QueryTB;
    TUpdateSQL *UsTB;
    TDataSource *DsTB;

    TQuery *QueryTBon;
    TUpdateSQL *UsTBon;
    TDataSource *DsTBon;

    TQuery *QueryTC;
    TUpdateSQL *USTC;
    TDataSource *DsTC;

    TQuery *QueryTCxMv;
    TUpdateSQL *UsTCxMv;
    TDataSource *DsTCxMv;

    TQuery *QueryTDvCh;
    TUpdateSQL *UsTDvCh;
    TDataSource *DsTDvCh;

    TQuery *QueryCart;
    TUpdateSQL *USCart;
    TDataSource *DSCart;

    TQuery *QueryTDVNF;
    TUpdateSQL *UsTDVNF;
    TDataSource *DsTDVNF;

    TQuery *QTmex;
    TUpdateSQL *UsTmex;
    TDataSource *DSTmex;

    TQuery *QueryCx;
    TUpdateSQL *UsCx;
    TDataSource *DsCx;

    TQuery *QueryCPR;
    TUpdateSQL *UsCPR;
    TDataSource *DsCPR;

    TQuery *QueryCPRPg;
    TUpdateSQL *UsCPRPg;
    TDataSource *DsCPRPg;

    TQuery *QueryCxMv;
    TUpdateSQL *UsCxMv;
    TDataSource *DsCxMv;

    TQuery *QueryRateio;
    TUpdateSQL *USRateio;
    TDataSource *DSRateio;

    TQuery *QueryContaBalGerenc;
    TDataSource *DsContaBalGerenc;

    // The handlers with rules of their own (the others are the register behaviour above).
    void QueryContaNewRecord(TDataSet &dataSet);
    void QueryContaAfterScroll(TDataSet &dataSet);
    void DsContaStateChange(QObject *sender);
    void QueryGrupo_ContaBeforeDelete(TDataSet &dataSet);
    void QueryTBonNewRecord(TDataSet &dataSet);
    void QueryTBonAfterScroll(TDataSet &dataSet);
    void DsTBonStateChange(QObject *sender);
    void QueryTCNewRecord(TDataSet &dataSet);
    void QueryCxNewRecord(TDataSet &dataSet);
    void QueryCxBeforePost(TDataSet &dataSet);
    void QueryCxAfterPost(TDataSet &dataSet);
    void QueryCxAfterScroll(TDataSet &dataSet);
    void DsCxStateChange(QObject *sender);
    void QueryCPRPgNewRecord(TDataSet &dataSet);
    void QueryCPRPgBeforePost(TDataSet &dataSet);
    void QueryCPRPgCalcFields(TDataSet &dataSet);

private:
    TQuery *CriaQuery(const QString &nome, const QString &sql);
    TUpdateSQL *CriaUpdate(const QString &nome, TQuery *query, const QString &tabela,
                           const QStringList &chaves, const QStringList &semGravar = {});
    TDataSource *CriaFonte(const QString &nome, TQuery *query);
    // The buttons of the open screen on `fonte` enabled while its dataset is edited.
    void HabilitaBotoesTela(TDataSource *fonte, const QStringList &botoes) const;
    // The code panel of the open screen on `fonte`, then its description edit from `sql`.
    void MostraDescricaoTela(TDataSource *fonte, const QString &edit, const QString &sql,
                             const QStringList &chaves) const;
};

extern QPointer<TDMFin> DMFin;

// The module, created (owned by the application) when start-up has not made it yet.
TDMFin *ObtemDMFin();

// The first closing of a new cash register, written in the caller's transaction: one cxf row
// of the company and register, run at the server's date and closing yesterday, by the logged
// user. The register is then closed for every date before the day it was created.
void GravaPrimeiroFechamentoCaixa(int empresa, int caixa);

// The bank data a cash-register row lacks: the message of the first missing one ("Informe o
// banco.", "Informe a agência.", "Informe a conta corrente.") and its field, or nullptr when
// nothing is missing. A bank account (`contaBancaria`) needs all three; another register only
// what a bank, a branch or an account given implies (a bank needs both, either needs the bank).
TField *DadoBancarioFaltante(TDataSet &caixa, bool contaBancaria, QString &mensagem);
