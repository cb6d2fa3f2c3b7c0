#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"
#include "platform/rtl/Variant.h"

#include <QPointer>
#include <QString>

class TDataSet;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TEdit;
class TLabel;
class TMaskEdit;
class TPageControl;
class TPanel;
class TParcelasTitulo;
class TQuery;
class TRateioTitulo;
class TSpeedButton;
class TTabSheet;
class TToolButton;
class TUpdateSQL;

// "Contas a Receber" (form key "formcprrec"): receivable titles typed by hand. One cpr row
// (QueryCPR), its instalments (QueryCPRPg) and its cost-centre split (QueryRateio), all cached
// until "&Gravar" writes them in one transaction with, for a new title, one "LA" document per
// instalment (doc, docs, cde). A title with live documents is handed over to renegotiation or
// settlement; deleting it deletes its documents (their money reversed) and cancels its
// instalments in one transaction. The instalment panel and the split are the title screens'
// shared ones (ParcelasTitulo.h). One instance (FormCPRRec).
class TFormCPRRec : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormCPRRec(QWidget *parent = nullptr);
    ~TFormCPRRec() override;

    TToolButton *tbBaixar;
    TToolButton *tbImprimir;
    TPageControl *PageControl1;
    TTabSheet *TabCadastro;
    TTabSheet *TabResumo;
    TPageControl *PageControl2;
    TTabSheet *TabParcelas;
    TTabSheet *TabRateio;

    TDBEdit *DBEditEmpCod;
    TEdit *EditEmpDes;
    TSpeedButton *bbEmp;
    TDBEdit *DBEditParCod;
    TEdit *EditParDes;
    TEdit *EditParFan;
    TSpeedButton *bbPar;
    TDBEdit *DBEditContaCod;
    TEdit *EditContaDes;
    TSpeedButton *bbConta;
    TEdit *EditCartDes;
    TDBEdit *DBEditCCCod;
    TEdit *EditCCDes;
    TSpeedButton *bbCC;
    TPanel *PanelRCA;
    TDBEdit *DBEditCPRRcaCod;
    TEdit *EditCPRRCADes;
    TSpeedButton *bbCPRRCA;
    TDBEdit *DBEdit10; // cprtipo
    TDBEdit *DBEdit6;  // issue date
    TDBEdit *DBEdit7;  // launch date
    TDBEdit *DBEdit8;  // total
    TDBEdit *DBEdit4;  // document number
    TDBEdit *DBEdit9;  // series
    TDBEdit *DBEdit5;  // complementary number
    TDBEdit *DBEdit11; // observation
    TEdit *EditQtdePar;

    TPanel *Panel1;
    TEdit *EditParcela;
    TEdit *Edit2;
    TEdit *EditTCCod;
    TEdit *EditTCDes;
    TSpeedButton *bbTC;
    TMaskEdit *MEditVenc;
    TMaskEdit *MkEditComp;
    TDBGrid *DBGridCP;
    TDBGrid *DBGrid1;
    TLabel *LblRateio;
    TLabel *LblValor;

    TQuery *QueryCPR;
    TUpdateSQL *UsCPR = nullptr;
    TDataSource *DsCPR;
    TQuery *QueryCPRPg;
    TUpdateSQL *UsCPRPg = nullptr;
    TDataSource *DsCPRPg;
    TQuery *QueryRateio;
    TUpdateSQL *USRateio = nullptr;
    TDataSource *DsRateio;

    TParcelasTitulo *Parcelas;
    TRateioTitulo *Rateio;

    // Opens the title of the company (the search dialog's hand-over).
    void AbreTitulo(int codigo, int empresa);

    void QueryCPRAfterScroll(TDataSet &dataSet);
    void QueryCPRNewRecord(TDataSet &dataSet);
    void QueryCPRBeforePost(TDataSet &dataSet);
    void DsCPRStateChange(QObject *sender);
    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBaixarClick(QObject *sender);
    void ToolButton3Click(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void DBEdit6Exit(QObject *sender);
    void DBEdit8Exit(QObject *sender);
    void EditQtdeParKeyDown(QObject *sender, int &key, TShiftState shift);
    void EditQtdeParExit(QObject *sender);
    void EditParcelaExit(QObject *sender);
    void DBGridCPDblClick(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormClose(QObject *sender, TCloseAction &action) override;

    // Generation of the instalments from the total (the division dialog's values).
    bool DividirParcelas(int quantidade, int tipoCobranca, const QDate &primeiroVencimento,
                         int intervalo, bool mesmoDia);
    void LancaParcela();
    bool ValidaParcela();
    void GravaParcela();
    void AtualizaTotaisRateio();
    void PreparaParcelas();
    void GeraDocumentoParcela();
    void PreparaRateios();
    // Only for a new title: the question when a title like it exists; false when declined.
    bool VerificaDuplicidade();

    // The lookups' statements by control (kind 1 by code, kind 2 the listing).
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql);
    static void SQLEmpresa(QObject *, int tipo, QString &sql);
    static void SQLParceiro(QObject *, int tipo, QString &sql);
    static void SQLConta(QObject *, int tipo, QString &sql);
    static void SQLCentroCusto(QObject *, int tipo, QString &sql);
    static void SQLRepresentante(QObject *, int tipo, QString &sql);
    static void SQLTipoCobranca(QObject *, int tipo, QString &sql);

    // The kind's meaning shown as DBEdit10's hint.
    static QString DescricaoTipo(const QString &tipo);

private:
    void MontaTela();
    void AbreDetalhes();
    bool Editando() const;
    void MostraQuantidade(int quantidade);
    // Deletes the title's live documents and cancels its instalments, in one transaction.
    void ExcluiTitulo(const Variant &conta, const Variant &empresa);

    Variant parceiroInicial_;
};

extern QPointer<TFormCPRRec> FormCPRRec;

// Registers "ContaReceber.RAV", the title's printout.
void RegistrarProjetoContaReceber();
