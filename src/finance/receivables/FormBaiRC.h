#pragma once

#include "core/forms/FormBase.h"
#include "finance/receivables/MontagemBaixa.h"

#include <QDate>
#include <QPointer>
#include <QString>

#include <memory>

class TBitBtn;
class TCheckBox;
class TColumn;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGradeBaixa;
class TLabel;
class TPageControl;
class TPanel;
class TProgressBar;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Baixa de Títulos a Receber" / "Baixa de Títulos a Pagar": the settlement of open documents
// (page "Baixar Documentos": select, tick, fix the paid values, settle in one transaction with
// the payroll's vouchers) and the list of settled documents with their receipts and the reversal
// screen (page "Documentos Baixados"). TipoConta ("RECEBER" or "PAGAR") is set by the opener
// before the screen is shown and decides the kinds, captions, privilege, accounts and receipt.
class TFormBaiRC : public TFormBase, public TTelaMarcacaoBaixa
{
    Q_OBJECT
public:
    explicit TFormBaiRC(QWidget *parent = nullptr);
    ~TFormBaiRC() override;

    QString TipoConta = QStringLiteral("RECEBER");

    TToolBar *ToolBar1;
    TToolButton *tbGravar;
    TToolButton *ToolButton3;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *TabSheetBaixar;
    TTabSheet *TabSheetBaixados;

    // "Baixar Documentos".
    TComboBox *ComboBoxSituacao;
    TComboBox *ComboData;
    TDateTimePicker *DTPVenc1;
    TDateTimePicker *DTPVenc2;
    TCheckBox *CheckQData;
    TEdit *EditTCCod, *EditTCDes;
    TSpeedButton *bbTC;
    TEdit *EditGCCod, *EditGCDes;
    TSpeedButton *bbGC;
    TEdit *EditDev, *EditDevDes, *EditDevFan;
    TSpeedButton *bbDev;
    TEdit *EditDoc;
    TEdit *EditNF;
    TEdit *Editnn;
    TEdit *EditValorAb;
    TEdit *EditContaCod, *EditContaDes;
    TSpeedButton *bbConta;
    TEdit *EditObs;
    TEdit *EditObsBol;
    TEdit *EditCxCod, *EditCxDes;
    TSpeedButton *bbCx;
    TCheckBox *CheckAgrupLanc;
    TCheckBox *CheckOutrasCob;
    TCheckBox *CBDescCheque;
    TQuery *QueryDoc;
    TDataSource *DsDoc;
    TDBGrid *DBGrid1;
    TGradeBaixa *GradeDoc;
    TProgressBar *Prgss;
    TLabel *LabelLegenda;

    // "Documentos Baixados".
    TCheckBox *CBQDataQui;
    TComboBox *CBDataQui;
    TDateTimePicker *DTP1Qui;
    TDateTimePicker *DTP2Qui;
    TEdit *EditTCCodQui, *EditTCDesQui;
    TSpeedButton *bbTCQui;
    TEdit *EditNFQui;
    TEdit *EditDocQui;
    TEdit *EditNNQui;
    TEdit *EditArqRemessa;
    TEdit *EditParCodQui, *EditParDesQui, *EditParFanQui;
    TSpeedButton *bbParQui;
    TEdit *EditValorQui;
    TEdit *EditGCCodQui, *EditGCDesQui;
    TSpeedButton *bbGCQui;
    TEdit *EditContaCodQui, *EditContaDesQui;
    TSpeedButton *bbContaQui;
    TComboBox *CBOrdQui;
    TCheckBox *CheckCrescente;
    TQuery *QueryDocQui;
    TDataSource *DsDocQui;
    TDBGrid *DBGrid2;
    TBitBtn *bbImprTitCob;
    TBitBtn *bbEstornar;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;

    // "&Selecionar" of the page shown.
    void ToolButton3Click(QObject *sender);
    void SelecionaDocumentos();
    void ConfiguraGrade();
    void DBGrid1DblClick(QObject *sender);
    void DBGrid1TitleClick(TColumn *coluna);
    void tbGravarClick(QObject *sender);
    void SelecionaBaixados();
    void DBGrid2DblClick(QObject *sender);
    void DBGrid2TitleClick(TColumn *coluna);
    void bbImprTitCobClick(QObject *sender);
    void bbEstornarClick(QObject *sender);

    // The selection statement of the open documents of the company (:empresa) of the mode's
    // kinds, with the interest columns of "f_calc_juros" (one lateral row per document) or
    // without them; the screen adds its filters after it.
    static QString SQLDocumentos(const QString &tipoConta, bool sugereJuros);
    // The payroll's vouchers of the documents (:0 the company, :1 the codes as integer[]).
    static QString SQLValesFolha();

    // The company's flags read at creation.
    bool SugereDataVencimento() const;
    bool SugereJuros() const { return sugValorJuros_; }
    // The payment date a ticked row is given: its due date when the mode's flag is on,
    // otherwise the server's date; cut to the day.
    QDateTime DataPagamentoSugerida() const;

private:
    void MontaTela();
    QWidget *MontaPaginaBaixar();
    QWidget *MontaPaginaBaixados();
    void CriaLookups();
    void RetornaSQLConta(QObject *sender, int tipo, QString &sql) const;
    std::unique_ptr<TQuery> SelecionaValesFolha();
    QString PrivilegioCaixa() const;

    bool sugDtPagVenc_ = false;
    bool sugDtPagVencReceber_ = false;
    bool agrupDocBaixa_ = false;
    bool permiteAgrupCobDist_ = false;
    bool sugValorJuros_ = false;
    bool selecionando_ = false;
};

// The screen of each mode, one instance each.
extern QPointer<TFormBaiRC> FormBaiRCReceber;
extern QPointer<TFormBaiRC> FormBaiRCPagar;

// Opens (or brings to front) the settlement screen of the mode and returns it.
TFormBaiRC *AbreBaixaTitulos(const QString &tipoConta);
// The title and renegotiation screens' hand-over: the screen of the mode preset to the party,
// the document or invoice number and the entry date ("Dt. Lançamento" between that date and
// itself; "Qualquer Data" ticked when `qualquerData`), then "&Selecionar".
TFormBaiRC *AbreBaixaTitulosPreajustada(const QString &tipoConta, int parceiro,
                                        const QString &numero, const QDate &data,
                                        bool qualquerData = false);
