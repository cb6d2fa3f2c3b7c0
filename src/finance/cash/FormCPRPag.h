#pragma once

#include "finance/cash/TituloPagar.h"
#include "finance/receivables/FormTitulo.h"

#include <QPointer>
#include <QString>

class TCheckBox;
class TCriadorLookup;
class TDBCheckBox;
class TDBEdit;
class TDBMemo;
class TDBRadioGroup;
class TEdit;
class TMemo;
class TPanel;
class TSpeedButton;
class TToolButton;

// "Contas a Pagar" (form key "formcprpag"): payable titles typed by hand, on the title screens'
// base (FormTitulo.h). What is its own: the header codes are plain edits with search modes
// (code or CNPJ/CPF, system or accounting code), the split is typed in a panel by value
// (Panel3), the approval status (DBRGCprSta) follows the company's authorisation of payables,
// and the save writes, for an approved title, one "LA" document per instalment with
// "f_tratar_cpr" for each (GeraDocumentosTituloPagar). A pending title keeps no documents until
// it is approved. The page "Resumo de Títulos" holds the payables' summary
// (TFrameFormCPRPagResumo). One instance (FormCPRPag).
class TFormCPRPag : public TFormTitulo
{
    Q_OBJECT
public:
    explicit TFormCPRPag(QWidget *parent = nullptr);
    ~TFormCPRPag() override;

    TToolButton *tbAprovacaoContasAPagar;

    TEdit *EditParCod;
    TSpeedButton *bbSetaPar;
    TEdit *EditContaCod;
    TEdit *EditContaCodContab; // hidden
    TSpeedButton *bbSetaConta;
    TEdit *EditCCCod;
    TEdit *EditCCCodCont; // hidden
    TSpeedButton *bbSetaCC;
    TDBEdit *DBEdit12; // portfolio, hidden
    TSpeedButton *bbCart;
    TDBMemo *DBMemoOBS;
    TDBCheckBox *cbProvisionado;
    TDBRadioGroup *DBRGCprSta;

    TPanel *Panel3;
    TEdit *EditRatCCCod;
    TEdit *EditRatCCDes;
    TSpeedButton *bbRatCC;
    TEdit *EditRatVl;
    TMemo *MemoRcObs;

    // The company's authorisation of payables and the user's privileges, read at creation.
    TAutorizacaoCPag Autorizacao;

    void tbAprovacaoContasAPagarClick(QObject *sender);
    void DBRGCprStaClick(QObject *sender);

    // The three header lookups with their search modes: the list button pressed (listing) or
    // the code edit left (search by code).
    void bbParClick(QObject *sender);
    void bbContaClick(QObject *sender);
    void bbCCClick(QObject *sender);
    // The arrow buttons: "Codigo" / "CNPJ/CPF" and "Sist." / "Cont.".
    void bbSetaParClick(QObject *sender);
    void bbSetaContaClick(QObject *sender);
    void bbSetaCCClick(QObject *sender);

    // The split panel: the row of the cost centre written (edited or appended) and posted.
    void LancaRateio();
    // Leaving the split's cost centre with a code that already has a row: alter, delete or
    // cancel.
    void EditRatCCCodExit(QObject *sender);
    void DBGrid1DblClick(QObject *sender);
    void AtualizaTotaisRateio() override;

    static void SQLParceiro(int tipo, QString &sql);
    static void SQLConta(int tipo, QString &sql);
    static void SQLCentroCusto(int tipo, QString &sql, int nivel);
    static void SQLCarteira(int tipo, QString &sql);

    // The approval button's rule: the support login, or a priv row "formcpagaprov" of the login.
    static bool PodeAbrirAprovacao();

protected:
    void MontaCodigos(QWidget *pagina, QGridLayout *grade, int &linha) override;
    void MontaComplementos(QWidget *pagina, QGridLayout *grade, int &linha) override;
    void MontaRateio(QWidget *aba, QVBoxLayout *layout) override;
    void CamposTitulo() override;
    void CamposRateio() override;
    void LigaControles() override;
    void SQLLookup(QObject *sender, int tipo, QString &sql) override;
    TFormBuscaTitulo *CriaBusca() override;
    TFrameResumoTitulos *CriaResumo(QWidget *pagina) override;
    bool PodeIncluir() override;
    void NovoTitulo(TDataSet &titulo) override;
    void AposMostrarTitulo(TDataSet &titulo, bool linha) override;
    void AtualizaControles(bool editando, bool inserindo, bool definicao) override;
    void AlteraTitulo() override;
    void ExcluiTitulo(int conta, int empresa) override;
    void ConfereRateio(TDataSet &titulo) override;
    void VerificaCamposTitulo(TDataSet &titulo) override;
    void CompletaTitulo(TDataSet &titulo) override;
    void CompletaParcela(TDataSet &parcela) override;
    void GeraDocumentos(bool inserindo, bool parcelasGravadas) override;
    void LimpaPaineis() override;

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

    void LigaBusca(TBuscaCabecalho &b);
    void ExecutaBusca(TBuscaCabecalho &b, bool listagem);
    void AlternaModo(TBuscaCabecalho &b);
    void PosicionaRateio(const QString &codigo, bool &achou);
    TSituacaoCPR Situacao() const;

    TBuscaCabecalho buscaPar_;
    TBuscaCabecalho buscaConta_;
    TBuscaCabecalho buscaCC_;
    int nivelCentroCusto_ = 0;
    QString situacaoLembrada_ = QStringLiteral("A");
    QString centroCustoEntrada_;
};

extern QPointer<TFormCPRPag> FormCPRPag;

// The renegotiation of payables preset to a title (see TAbreRenegociacao); while it is empty
// "Alterar" opens the form key "formrendocpag" through the menu dispatcher.
extern TAbreRenegociacao AbreRenegociacaoPagarPreajustada;

// Registers "ContaPagar.RAV", the title's printout.
void RegistrarProjetoContaPagar();
