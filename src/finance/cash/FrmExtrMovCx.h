#pragma once

#include "core/forms/FormBase.h"
#include "core/printing/RelatorioJasper.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>

class TColumn;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TFiltroSelecao;
class TGroupBox;
class TLabel;
class TMemTable;
class TPageControl;
class TPanel;
class TProgressBar;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TSplitter;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TToolButton;

// The filters of the cash statement as the user left them: the period and which date it
// applies to, each code box with its description (a "VÁRIOS" code box takes the description's
// list of codes), the document pattern and the value range.
struct TFiltrosExtrato
{
    int TipoData = 0; // 0 "Dt. Conciliação", 1 "Dt. Lançamento"
    QDate Inicio;
    QDate Fim;
    QString CaixaCod, CaixaDes;
    QString ParCod;
    QString ContaCod;
    QString TcCod, TcDes;
    QString EmpCod, EmpDes;
    QString CCCod, CCDes;
    QString DocNum;
    QString ValorDe, ValorAte;
};

// "Extrato de Movimentação de Caixa": the cash movements of a period with the running balance of
// each register and day, the opening and closing balance, entries, exits, the summaries by
// account, account group, cost centre and register, the bank-statement lines of a bank account,
// the Jasper reports, the export, and the marks the reconciliation works on.
class TFrmExtrMovCx : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmExtrMovCx(QWidget *parent = nullptr);
    ~TFrmExtrMovCx() override;

    TToolBar *ToolBar1;
    TToolButton *ToolButton3; // "&Selecionar"
    TToolButton *ToolButton8; // "&Conciliar" / "&Desconciliar"
    TToolButton *ToolButton4; // "&Imprimir"
    TToolButton *ToolButton2; // "&Resumo"
    TToolButton *ToolButton6; // "Exportar Mov"
    TToolButton *tbSair;
    TPanel *PanelTitulo;

    // "Configuração".
    TGroupBox *GroupBoxConfiguracao;
    TComboBox *ComboData;
    TDateTimePicker *Dti;
    TDateTimePicker *Dtf;
    TEdit *EditCxCod, *EditCxDes;
    TSpeedButton *bbCx;
    TComboBox *ComboLayoutImpres;
    TComboBox *ComboBoxTipoCob; // hidden, stays at "Todos"
    TRadioGroup *RgVerificado;
    TLabel *lbSaldoInicial, *lbSaldoFinal, *lbUltimoFechamento;
    TLabel *lbEntradas, *lbSaidas, *lbDiferenca;

    TPageControl *PageControl1;
    TTabSheet *TabMovimentos, *TabContas, *TabGrupoContas, *TabCentroCusto, *TabCaixas, *TabFiltros;

    // "Filtros".
    TEdit *Editpar, *EditparDes;
    TSpeedButton *bbPar;
    TEdit *EditConta, *EditContaDes;
    TSpeedButton *bbConta;
    TEdit *EditTcCod, *EditTcDes;
    TSpeedButton *bbTc;
    TEdit *EditEmpCod, *EditEmpDes;
    TSpeedButton *bbEmp;
    TEdit *EditCCCod, *EditCCDes;
    TSpeedButton *bbCC;
    TEdit *EditDocnum;
    TEdit *Edit1, *Edit3;

    // "Movimentos".
    TQuery *QCxmv;
    TDataSource *DsCxmv;
    TDBGrid *DBGridCXMV;
    TProgressBar *ProgressBar1;
    TStatusBar *StatusMovimentos;
    TStatusBar *StatusMarcados;
    TSplitter *SplitterOfx;
    TGroupBox *GroupBoxOfx; // "Extrato OFX"
    TQuery *QCxmvOfx, *QCxmvOfxDet;
    TDataSource *DsCxmvOfx, *DsCxmvOfxDet;
    TDBGrid *DBGridOfx, *DBGridOfxDet;

    // The summaries.
    // The four summaries (code, description, credits, debits, difference), filled from the
    // movements fetched when they select the same rows, else by their own statement.
    TMemTable *QConta, *QGrupoConta, *QCentroCusto, *QCaixa;
    TDataSource *DsConta, *DsGrupoConta, *DsCentroCusto, *DsCaixa;
    TDBGrid *DBGridConta, *DBGridGrupoConta, *DBGridCentroCusto, *DBGridCaixa;

    // The export.
    TQuery *QCxmvRell;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    void ToolButton3Click(QObject *sender);
    void ToolButton8Click(QObject *sender);
    void ToolButton4Click(QObject *sender);
    void ToolButton2Click(QObject *sender);
    void ToolButton6Click(QObject *sender);

    void Selecionar();
    void SelecionarRell();
    void RgVerificadoClick(QObject *sender);
    void RecalculaTotais();
    void DBGridCXMVDblClick(QObject *sender);
    void DBGridCXMVTitleClick(TColumn *coluna);
    void QCxmvOfxAfterScroll();

    TFiltrosExtrato Filtros() const;
    // The request of "&Imprimir" (resumo false) or "&Resumo" (true) with the layout chosen.
    TRelatorioVisualizador RelatorioExtrato(bool resumo) const;

    // The statements, the filters' conditions going into `filtro` (bound parameters; the
    // period is :dti and :dtf).
    static QString SQLMovimentos(const TFiltrosExtrato &f, TFiltroSelecao &filtro,
                                 bool exportacao = false);
    // The running sums and totals of the movements just read into QCxmv with the filters `f`.
    void SomaMovimentos(const TFiltrosExtrato &f);
    // The summary grouped by the code and description columns given, in the order given.
    static QString SQLResumo(const TFiltrosExtrato &f, TFiltroSelecao &filtro,
                             const QString &codigo, const QString &descricao, const QString &ordem);
    static QString SQLOfx(const TFiltrosExtrato &f, TFiltroSelecao &filtro);

    // The last bank-statement reconciliation: confirmed, and the credit and debit totals it
    // stamped.
    bool ConciliacaoOfxConfirmada() const { return ofxConfirmou_; }
    double CreditoConciliadoOfx() const { return ofxCredito_; }
    double DebitoConciliadoOfx() const { return ofxDebito_; }

    int QuantidadeMarcados() const { return marcados_; }
    double TotalMarcados() const { return totalMarcados_; }

private:
    void MontaTela();
    void MontaConfiguracao(QWidget *pai);
    void MontaFiltros();
    void MontaMovimentos();
    TDBGrid *MontaResumo(TTabSheet *pagina, TMemTable *&tabela, TDataSource *&fonte,
                         const QString &nome, const char *campoCodigo, const char *tituloCodigo,
                         const char *campoDescricao, const char *tituloDescricao);
    void CriaLookups();
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;
    void AbreResumos(const TFiltrosExtrato &f);
    void AbreOfx(const TFiltrosExtrato &f);
    void MostraSaldos(const TFiltrosExtrato &f);
    // The sum of the listed registers' balances before their first listed movement.
    double SaldoInicialCaixasListados();
    void AtualizaMarcados();
    void ImprimeExtrato(bool resumo);
    double ValorLinha() const;
    // The selection on one bank account that uses bank statements: TFormExtOFX, modal.
    void ConciliaPorOfx(const QStringList &linhas, double total, const QString &natureza, int caixa,
                        const QDate &comparacao);

    int marcados_ = 0;
    double totalMarcados_ = 0;
    bool ofxConfirmou_ = false;
    double ofxCredito_ = 0;
    double ofxDebito_ = 0;
};

extern QPointer<TFrmExtrMovCx> FrmExtrMovCx;
