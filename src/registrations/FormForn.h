#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include <QPointer>
#include <QWidget>

class TButton;
class TCheckBox;
class TComboBox;
class TDataSet;
class TDataSource;
class TDateTimePicker;
class TDBCheckBox;
class TDBGrid;
class TDBEdit;
class TDBRadioGroup;
class TEdit;
class TField;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TTabSheet;
class TUpdateSQL;

// One page of the supplier's tax parameters: a key code and the code it maps to, each typed in
// an edit with its lookup, above a read-only grid of the supplier's rows. Adding writes the row
// into the page's cached dataset only; the supplier's save writes it to the database.
class TPaginaParametroTributacao : public QWidget
{
    Q_OBJECT
public:
    struct TConfiguracao
    {
        TQuery *DataSet = nullptr;
        QString CampoEmpresa; // empty: the rows are not kept per company
        QString CampoFornecedor;
        QString CampoCodigo;  // the key code (first edit)
        QString CampoReverso; // the mapped code (second edit)
        bool CodigosTexto = false;
        QString RotuloCodigo;
        QString RotuloReverso;
        QString MensagemCodigo;  // empty code (no message: nothing is added)
        QString MensagemReverso; // empty mapped code
        bool ExigeFornecedorGravado = true;
        bool BotaoInserir = true;
    };
    // sql: the lookups' statements, asked with the page's two edits as senders.
    TPaginaParametroTributacao(QWidget *parent, const TConfiguracao &configuracao,
                               std::function<void(QObject *, int, QString &)> sql,
                               std::function<bool()> editando, std::function<qint64()> fornecedor);

    TEdit *EditCodigo;
    TEdit *EditCodigoDes;
    TSpeedButton *bbCodigo;
    TEdit *EditReverso;
    TEdit *EditReversoDes;
    TSpeedButton *bbReverso;
    TButton *bbInserir = nullptr;
    TDBGrid *Grade;
    TDataSource *Fonte;

    // The row of the first edit's code: asked about when the grid holds it already.
    void CodigoEncontrado();
    // Adds (or replaces) the row of the two codes; true when a row was posted.
    bool Insere();
    void Limpa();
    void AtualizaEstado();

private:
    bool FornecedorGravado() const;
    TConfiguracao c_;
    std::function<bool()> editando_;
    std::function<qint64()> fornecedor_;
};

// "Manutenção de Fornecedores": the supplier's party row (par) and supplier row (forn), its
// representatives (fornrep), its tax parameters, a supplier list and its invoice history.
// Opened by "coforfor" (form key "formforn"); one instance (FormForn), cleared when it goes.
// - Saving writes the party, the supplier, the negotiation conditions and every pending detail
//   row (representatives and tax parameters, a new supplier's rows given its new code) in one
//   transaction; a failure writes nothing and leaves everything typed on the screen.
// - A supplier in use (main or alternative supplier of a product in any company, purchase
//   orders, invoices, invoice expenses, payables) is not deleted; deleting removes its
//   representatives and its supplier row in one transaction; the party row stays.
class TFormForn : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormForn(QWidget *parent = nullptr);
    ~TFormForn() override;

    TPageControl *PageControl1;
    TTabSheet *TabSheetFornecedor;
    TTabSheet *TabSheetTributacao;
    TTabSheet *TabSheetRepresentantes;
    TTabSheet *TabSheetHistorico;
    TTabSheet *TabSheetRelacao;
    TTabSheet *TabSheetParametros;
    TTabSheet *TabSheetBoleto;
    TTabSheet *TabSheetBancarios;
    TPageControl *PageControlParametros;

    TDBEdit *DBEditParDes;
    TDBEdit *DBEditParFan;
    TDBEdit *DBEditParCNPJCPF;
    TButton *bbConsultar;
    TDBEdit *DBEditParIERG;
    TDBEdit *DBEditParRua;
    TDBEdit *DBEditParNro;
    TDBEdit *DBEditParBai;
    TDBEdit *DBEditParCEP;
    TDBEdit *DBEditParMunCod;
    TSpeedButton *bbMun;
    TEdit *EditMunDes;
    TEdit *EditMunUF;
    TDBEdit *DBEditParPaisCod;
    TSpeedButton *bbPais;
    TEdit *EditPaisDes;
    TDBEdit *DBEditParDDDFone;
    TDBEdit *DBEditParFone;
    TDBEdit *DBEditParDDDCel;
    TDBEdit *DBEditParCel;
    TDBEdit *DBEditParEmail;
    TDBEdit *DBEditParWWW;
    TDBRadioGroup *DBRadioGroupSituacao;
    TDBRadioGroup *DBRadioGroupContrICMS;
    TDBCheckBox *DBCheckBoxConsFinal;
    TDBCheckBox *DBCheckBoxSimplesNacional;
    TGroupBox *GroupBoxRG;
    TGroupBox *GroupBoxContabeis;
    TGroupBox *GroupBoxSorvani;

    TDBEdit *DBEditForPze;
    TDBEdit *DBEditForMargSegEst;
    TDBEdit *DBEditForCpg;
    TDBEdit *DBEditForVlMinPed;
    TDBEdit *DBEditForTipo;
    TSpeedButton *bbTipo;
    TEdit *EditTipoDes;
    TDBEdit *DBEditForTcCod;
    TSpeedButton *bbTc;
    TEdit *EditTcDes;
    TDBEdit *DBEditForDistri;
    TSpeedButton *bbDistri;
    TEdit *EditDistriDes;
    TDBEdit *DBEditForZona;
    TSpeedButton *bbZona;
    TEdit *EditZonaDes;
    TDBEdit *DBEditForConta;
    TSpeedButton *bbConta;
    TEdit *EditContaDes;
    TDBEdit *DBEditForCC;
    TSpeedButton *bbCC;
    TEdit *EditCCDes;
    TDBEdit *DBEditForBanco;
    TSpeedButton *bbBanco;
    TEdit *EditBancoDes;
    TDBRadioGroup *DBRadioGroupFrete;
    TComboBox *ComboBoxModCobArmaz;
    TLabel *LabelCodFornImpor;
    TDBEdit *DBEditCodFornImpor;
    TMemo *MemoCondicoes;

    TDBGrid *DBGridRep;

    TPaginaParametroTributacao *PaginaFPT;
    TPaginaParametroTributacao *PaginaCFOP;
    TPaginaParametroTributacao *PaginaCST;
    TPaginaParametroTributacao *PaginaCSTIPI;

    // "Relação".
    TEdit *EditRelTipo;
    TSpeedButton *bbRelTipo;
    TEdit *EditRelTipoDes;
    TRadioGroup *RadioGroupOrdem;
    TRadioGroup *RadioGroupSituacao;
    TRadioGroup *RadioGroupModelo;
    TButton *bbSelecionarRel;
    TButton *bbImprimirRel;
    TButton *bbExportarRel;
    TPanel *PanelQtde;
    TDBGrid *DBGridRel;

    // "Histórico de Notas".
    TEdit *EditHistNumero;
    TEdit *EditHistSerie;
    TEdit *EditHistOpnf;
    TEdit *EditHistOpnfDes;
    TSpeedButton *bbHistOpnf;
    TRadioGroup *RadioGroupHistOrdem;
    TCheckBox *CheckBoxCrescente;
    TDateTimePicker *DataHistIni;
    TDateTimePicker *DataHistFim;
    TCheckBox *CheckBoxQualquerData;
    TRadioGroup *RadioGroupHistData;
    TRadioGroup *RadioGroupNatureza;
    TRadioGroup *RadioGroupHistSituacao;
    TButton *bbSelecionarHist;
    TDBGrid *DBGridNF;
    TDBGrid *DBGridNFI;

    TQuery *QueryPar;
    TUpdateSQL *USPar;
    TDataSource *DsPar;
    TQuery *QueryForn;
    TUpdateSQL *UsForn;
    TDataSource *DsForn;
    TQuery *QFornRep;
    TUpdateSQL *USFornRep;
    TDataSource *DSFornRep;
    TQuery *QueryFTP;
    TUpdateSQL *USFTP;
    TQuery *QueryCFOP_Reverso;
    TUpdateSQL *USCFOP_Reverso;
    TQuery *QueryCST_Reverso;
    TUpdateSQL *USCST_Reverso;
    TQuery *QueryCSTIPI_Reverso;
    TUpdateSQL *USCSTIPI_Reverso;
    TQuery *QRelFor;
    TDataSource *DsRelFor;
    TQuery *QueryNF;
    TDataSource *DsNF;
    TQuery *QueryNFI;
    TDataSource *DsNFI;

    // The statements of every code lookup of the screen (kind 1 the description by code, kind 2
    // the listing by description).
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql);
    // The representative column of the grid: kind 1 the six values by code, kind 2 the listing.
    void MontaSQLRepresentante(int tipo, QString &sql);
    void CarregaCondicoesNegociacao();
    void GravarCondicoesNegociacao();

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void bbConsultarClick(QObject *sender);
    void SelecionaRelacao();
    void ImprimeRelacao();
    void ExportaRelacao();
    void SelecionaHistorico();

    void QueryParBeforePost(TDataSet &dataSet);
    void QueryParAfterScroll(TDataSet &dataSet);
    void QueryFornBeforePost(TDataSet &dataSet);
    void QueryFornAfterScroll(TDataSet &dataSet);

    TToolButton *tbImprimir;

private:
    void CriaCampos();
    void CriaDetalhes();
    void MontaTela();
    void MontaPaginaFornecedor();
    void MontaPaginasDetalhes();
    void AtualizaBotoes();
    void ReabreDetalhes(qint64 fornecedor);
    bool Editando() const;
    qint64 CodigoFornecedor() const;
    void SaidaCNPJ();
    void SaidaColunaRepresentante();
    QString digitosCNPJ_;
    qint64 codigoExcluido_ = 0;
};

extern QPointer<TFormForn> FormForn;
