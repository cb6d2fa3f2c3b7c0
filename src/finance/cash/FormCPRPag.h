#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"
#include "finance/cash/TituloPagar.h"
#include "platform/rtl/Variant.h"

#include <QDate>
#include <QPointer>
#include <QString>

#include <functional>

class TCheckBox;
class TCriadorLookup;
class TDataSet;
class TDataSource;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TDBRadioGroup;
class TEdit;
class TLabel;
class TMaskEdit;
class TMemo;
class TPageControl;
class TPanel;
class TParcelasTitulo;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TToolButton;
class TUpdateSQL;

// "Contas a Pagar" (form key "formcprpag"): payable titles typed by hand. One cpr row
// (QueryCPR), its instalments (QueryCPRPg, the title screens' shared instalment panel) and its
// cost-centre split typed in a panel (QueryRateio), all cached until "&Gravar" writes them in one
// transaction with, for an approved title, one "LA" document per instalment and "f_tratar_cpr"
// for each (GeraDocumentosTituloPagar). A company that uses the authorisation of payables keeps
// a pending title without documents until it is approved. One instance (FormCPRPag).
class TFormCPRPag : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormCPRPag(QWidget *parent = nullptr);
    ~TFormCPRPag() override;

    TToolButton *tbBaixar;
    TToolButton *tbImprimir;
    TToolButton *tbAprovacaoContasAPagar;
    TPageControl *PageControl1;
    TTabSheet *TabCadastro;
    TTabSheet *TabResumo;
    TPageControl *PageControl2;
    TTabSheet *TabParcelas;
    TTabSheet *TabRateio;

    TDBEdit *DBEditEmpCod;
    TEdit *EditEmpDes;
    TSpeedButton *bbEmp;
    TEdit *EditParCod;
    TEdit *EditParDes;
    TEdit *EditParFan;
    TSpeedButton *bbPar;
    TSpeedButton *bbSetaPar;
    TEdit *EditContaCod;
    TEdit *EditContaCodContab; // hidden
    TEdit *EditContaDes;
    TSpeedButton *bbConta;
    TSpeedButton *bbSetaConta;
    TEdit *EditCCCod;
    TEdit *EditCCCodCont; // hidden
    TEdit *EditCCDes;
    TSpeedButton *bbCC;
    TSpeedButton *bbSetaCC;
    TDBEdit *DBEdit12; // portfolio, hidden
    TSpeedButton *bbCart;
    TEdit *EditCartDes;
    TDBEdit *DBEdit10; // cprtipo
    TDBEdit *DBEdit6;  // issue date
    TDBEdit *DBEdit7;  // launch date
    TDBEdit *DBEdit8;  // total
    TDBEdit *DBEdit4;  // document number
    TDBEdit *DBEdit9;  // series
    TDBEdit *DBEdit5;  // complementary number
    TDBMemo *DBMemoOBS;
    TDBCheckBox *cbProvisionado;
    TDBRadioGroup *DBRGCprSta;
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

    TPanel *Panel3;
    TEdit *EditRatCCCod;
    TEdit *EditRatCCDes;
    TSpeedButton *bbRatCC;
    TEdit *EditRatVl;
    TMemo *MemoRcObs;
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

    // The company's authorisation of payables and the user's privileges, read at creation.
    TAutorizacaoCPag Autorizacao;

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
    void tbAprovacaoContasAPagarClick(QObject *sender);
    void DBRGCprStaClick(QObject *sender);
    void DBEdit6Exit(QObject *sender);
    void DBEdit8Exit(QObject *sender);
    void EditQtdeParKeyDown(QObject *sender, int &key, TShiftState shift);
    void EditQtdeParExit(QObject *sender);
    void EditParcelaExit(QObject *sender);
    void DBGridCPDblClick(QObject *sender);
    void Panel1Exit(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormClose(QObject *sender, TCloseAction &action) override;

    // The three header lookups with their search modes: the list button pressed (listing) or
    // the code edit left (search by code).
    void bbParClick(QObject *sender);
    void bbContaClick(QObject *sender);
    void bbCCClick(QObject *sender);
    // The arrow buttons: "Codigo" / "CNPJ/CPF" and "Sist." / "Cont.".
    void bbSetaParClick(QObject *sender);
    void bbSetaContaClick(QObject *sender);
    void bbSetaCCClick(QObject *sender);

    // Generation of the instalments from the total (the division dialog's values).
    bool DividirParcelas(int quantidade, int tipoCobranca, const QDate &primeiroVencimento,
                         int intervalo, bool mesmoDia);
    void LancaParcela();

    // The split panel: the row of the cost centre written (edited or appended) and posted.
    void LancaRateio();
    // Leaving the split's cost centre with a code that already has a row: alter, delete or
    // cancel.
    void EditRatCCCodExit(QObject *sender);
    void DBGrid1DblClick(QObject *sender);
    void AtualizaTotaisRateio();
    double TotalPercentualRateio() const;

    void PreparaParcelas(TSituacaoCPR situacao);
    void PreparaRateios();
    // Only for a new title: the question when a title like it exists; false when declined.
    bool VerificaDuplicidade();

    // The lookups' statements by control (kind 1 by code, kind 2 the listing).
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql);
    static void SQLParceiro(int tipo, QString &sql);
    static void SQLConta(int tipo, QString &sql);
    static void SQLCentroCusto(int tipo, QString &sql, int nivel);
    static void SQLCarteira(int tipo, QString &sql);

    // The kind's meaning shown as DBEdit10's hint.
    static QString DescricaoTipo(const QString &tipo);

    // The approval button's rule: the support login, or a priv row "formcpagaprov" of the login.
    static bool PodeAbrirAprovacao();

private:
    struct TBuscaCabecalho
    {
        TEdit *Edit = nullptr;
        TSpeedButton *Botao = nullptr;
        TSpeedButton *Seta = nullptr;
        TCriadorLookup *Lookup = nullptr;
        const char *Campo = "";
        QString ModoCodigo;
        QString ModoAlternativo;
        QString SQLAlternativo;
        QString Resolvido; // the code last found or shown
    };

    void MontaTela();
    void AbreDetalhes();
    bool Editando() const;
    void MostraQuantidade(int quantidade);
    void LimpaPaineis();
    void LigaBusca(TBuscaCabecalho &b);
    void ExecutaBusca(TBuscaCabecalho &b, bool listagem);
    void AlternaModo(TBuscaCabecalho &b);
    bool ExisteDocumento(const QString &condicao) const;
    void PosicionaRateio(const QString &codigo, bool &achou);

    TBuscaCabecalho buscaPar_;
    TBuscaCabecalho buscaConta_;
    TBuscaCabecalho buscaCC_;
    int nivelCentroCusto_ = 0;
    Variant parceiroInicial_;
    QString situacaoLembrada_ = QStringLiteral("A");
    QString centroCustoEntrada_;
    QString quantidadeEntrada_;
};

extern QPointer<TFormCPRPag> FormCPRPag;

// The renegotiation of payables preset to the partner, the document number and the launch date
// (both period dates), then "&Selecionar". Filled by the renegotiation screen's library; while it
// is empty "Alterar" opens the form key "formrendocpag" through the menu dispatcher.
extern std::function<void(int parceiro, const QString &documento, const QDate &lancamento)>
    AbreRenegociacaoPagarPreajustada;

// Registers "ContaPagar.RAV", the title's printout.
void RegistrarProjetoContaPagar();
