#pragma once

#include "core/forms/FormBase.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "pos/ServicoFaturamentoBalcao.h"
#include "sales/ColunasCodigoDesdobramento.h"
#include "sales/DesdobramentoParcelas.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class TCheckBox;
class TColumn;
class TDataSet;
class TDateTimePicker;
class TDBEdit;
class TEdit;
class TSpeedButton;
class TStatusBar;
class TDataSource;
class TField;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TQuery;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Caixa Balcão" (keys "formcaixabalcao" and "finreccaixabalcao", one instance FormCaixaBalcao):
// the counter cash register. Its first page lists the counter orders waiting at the counter
// (and, red, the counter orders blocked for a discount authorisation) with the items and the
// cashier's observation of the current one; the cashier may change an order's client,
// collection type, payment plan and operation in the list (as his privileges allow; a new plan
// reprices the items in memory) and bills it with a double click through
// TServicoFaturamentoBalcao, which writes those changes with the billing in one transaction.
// The invoice then goes to its issue (NF-e/NFC-e sender, draft print), at once or, when the
// company works with splitting, after the effectivation of its instalments on the second page
// ("Desdobramento": the open instalments of counter invoices marked and settled into the cash
// register by their collection types, or renegotiated into the documents typed below them; the
// invoices without titles). The third page asks the print manager for the effectivation report.
class TFormCaixaBalcao : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCaixaBalcao(QWidget *parent = nullptr);
    ~TFormCaixaBalcao() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbGravar, *ToolButton4, *tbSair;
    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *TabFaturamento, *TabDesdobramento, *TabDemonstrativo;

    // "Faturamento Pendente".
    TGroupBox *GroupPedidos, *GroupItens, *GroupObservacao, *GroupLegenda;
    TQuery *QueryPV, *QPvi;
    TDataSource *DsPV, *DsPvi;
    TDBGrid *DBGridB, *DBGridItens;
    TMemo *MemoObs;
    TLabel *LabelNF, *LabelCF, *LabelBloqueado, *LabelPromocao;

    // "Desdobramento": the filters, the effectivation's cash register, the two lists.
    TGroupBox *GroupFiltros, *GroupEfetivacao, *GroupParcelas, *GroupDocumentos;
    TDateTimePicker *DTPDataIni, *DTPDataFim;
    TCheckBox *CBQualquerData;
    TEdit *EditCliCod, *EditCliDes, *EditCliFan, *EditCarCod, *EditMotorista, *EditNota,
        *EditRCACod, *EditRCADes, *EditCxCod, *EditCxDes;
    TSpeedButton *bbCli, *bbCar, *bbRCA, *bbCx;
    TDBEdit *DBEditParceiroPadrao;
    TPageControl *PageControl2;
    TTabSheet *TabNotasComContas, *TabNotasSemContas;
    TQuery *QueryCPRPG, *QueryDoc, *QNF;
    TDataSource *DSCPRPG, *DsDoc, *DsNF;
    TDBGrid *DBGridCPRPG, *DBGridDoc, *DBGridNF;
    TStatusBar *StatusBar2, *StatusBar3, *StatusBar4, *StatusBar5;

    // "Demonstrativo de desdobramento".
    TDateTimePicker *DTPDtEfetivacao;
    TEdit *EditEmpCod, *EditEmpDes;
    TSpeedButton *bbEmp, *bbImprimir;

    // Read at creation.
    bool FUsaDesdobramento = false;
    bool FNaoRecalcularPreco = false;
    bool FAlteraPlanoPromocao = false;
    bool FVisualizaOutrasEmpresas = false;

    // What the effectivation page works with: the server's date-time read when the screen is
    // shown and at every save, the instalments marked there (the panels show these numbers and
    // are never read back), the documents' totals, the invoices without titles marked, and the
    // client of the order billed last (its filter).
    QDateTime DataEfetivacao;
    TParcelasMarcadas Marcadas;
    TTotaisDocumentos Documentos;
    TParcelasMarcadas NotasMarcadas;
    struct TClienteEfetivacao
    {
        int Codigo = 0;
        QString Nome, Fantasia;
    } ClienteEfetivacao;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    // An instalment or a document being typed is asked about first (FechaFormularioDataSet).
    void FormClose(QObject *sender, TCloseAction &action) override;
    // The loading filtered still has open instalments: closing asks.
    void FormCloseQuery(QObject *sender, bool &canClose);
    // Keys typed are TFormBase's (upper case, Enter as Tab); closing frees the screen.
    void FormDestroy(QObject *sender) override;

    void tbSelecionarClick(QObject *sender);
    void tbSairClick(QObject *sender);
    // "&Devolver": the current order back to its seller.
    void ToolButton4Click(QObject *sender);

    void SelecionarPedidos();
    void QueryPVAfterScroll(TDataSet &dataSet);
    void DBGridBDrawColumnCell(QObject *sender, const QRect &rect, int dataCol, TColumn *column,
                               TGridDrawState state);
    // The font colour of the current order row: blocked red, promotion purple, "NF" green,
    // "CF" blue, else black.
    TColor CorPedido() const;

    // The billing of the current order (double click).
    void DBGridBDblClick(QObject *sender);
    // The authorisation number asked until something is typed; Cancel asks again.
    QString SolicitarNumeroAutorizacao();
    TResultadoFaturamentoBalcao RealizarFaturamento(const TAlteracoesPedidoBalcao &alteracoes);
    // The invoice handed to its issue by its operation kind.
    void EncaminharEmissao(const QString &especie, int nota);
    void abrirNFE();
    void abrirECF();

    // The terms of the list's orders.
    void AplicarPermissoesColunas();
    void AjustarColunaPermitida(int coluna, bool permitida);
    bool ColunaEditavel(int coluna) const;
    void DBGridBColEnter(QObject *sender);
    void DBGridBColExit(QObject *sender);
    void DBGridBKeyPress(QObject *sender, QChar &key);
    void AvancaColunaEditavel();
    // The lookup of a code column: kind 1 by code, kind 2 the listing; its values beyond :0
    // come from ParametrosSQLGrade.
    QString RetornaSQLGrade(int coluna, int tipo) const;
    QList<Variant> ParametrosSQLGrade(int coluna) const;
    void AtualizarDadosOperacao();
    // Reprices the current order's items for its (new) plan, and the row's totals.
    void RecalcularPrecosPlano();
    void RecalcularPrecoItem(double novaTabela, double indiceST, double indiceIPI);
    // The current row's changed terms and repriced items, as the billing writes them.
    TAlteracoesPedidoBalcao AlteracoesPedido() const;

    // "Desdobramento".
    // The filters' lookups of the loading, the representative and the report's company.
    void RetornaSQL(QObject *sender, int tipo, QString &sql) const;
    void PageControl1Change(QObject *sender);
    void SelecionarParcelas();
    void AbrirParcelas();
    void SelecionarNotasSemContas();
    void tbGravarClick(QObject *sender);
    void EfetivarParcelas();
    void EfetivarNotasSemContas();
    // Panels 2 and 4 of StatusBar2 from Marcadas, then the differences.
    void MostraTotaisParcelas();
    // StatusBar4: the marked instalments less the documents, in count and value.
    void AtualizarDiferencas();
    void DBGridCPRPGDblClick(QObject *sender);
    void DBGridCPRPGTitleClick(TColumn *column);
    void DBGridCPRPGKeyDown(QObject *sender, int &key, TShiftState shift);
    void DBGridCPRPGKeyPress(QObject *sender, QChar &key);
    void QueryCPRPGAfterScroll(TDataSet &dataSet);
    void DBGridNFDblClick(QObject *sender);
    void DBGridNFTitleClick(TColumn *column);
    // "&Gravar" enabled while the active list of this page has rows.
    void AtualizarBotaoGravar();
    // The client of the order billed last in the client filter.
    void MostraClienteEfetivacao();
    // What the marked instalments still leave uncovered by the documents, to the cent.
    double DiferencaDocumentos() const;
    // StatusBar5: the marked invoices without titles.
    void MostraTotaisNotas();
    void bbImprimirClick(QObject *sender);

    // The documents.
    void QueryDocNewRecord(TDataSet &dataSet);
    void QueryDocCalcFields(TDataSet &dataSet);
    void QueryDocBeforePost(TDataSet &dataSet);
    void DsDocStateChange(QObject *sender);
    void DBGridDocEnter(QObject *sender);
    void DBGridDocExit(QObject *sender);
    void DBGridDocColExit(QObject *sender);
    void DBGridDocKeyPress(QObject *sender, QChar &key);
    // A new document made from the current instalment (the Insert key), posted at once.
    void InserirDocumentoDaParcela();
    // A document of a collection type of kind other than "CH" has no change; the "Troco" column
    // is shown only for a cheque.
    void AjustarColunaTroco();
    double SaldoCreditoCliente();
    void ValidarCreditoCliente(TField &editado);
    void ConfirmarVencimento(TField &vencimento);
    // StatusBar3: how many documents and their total (the change handed back subtracted).
    void TotalizarDocumentos();

private:
    void MontaTela();
    void MontaPaginaFaturamento();
    void MontaPaginaDesdobramento();
    void MontaFiltrosDesdobramento(QWidget *pagina);
    void MontaPaginaDemonstrativo();
    void CriaDados();
    void CriaDadosDesdobramento();
    void CriaDocumentos();
    // Creation steps of the effectivation page: the cash register, the lookups, the report.
    void PreparaDesdobramento();
    void ZeraTotaisDesdobramento();
    // The filter's period: the last seven days up to the workstation's date.
    void PeriodoDesdobramento();
    // The invoice (nfcod) of the title of the instalment the save settles: the current one when
    // marked, else the first marked.
    int NotaDaParcelaEfetivada();
    TField &Campo(const char *nome) const;
    TField &Item(const char *nome) const;
    // The current item's quantities and prices.
    TPrecoItemBalcao PrecoItem() const;
    bool PedidoEmPromocaoProtegido(int coluna) const;
    QList<TField *> DescricoesDaColuna(int coluna) const;
    // After a code was applied in column `coluna`: the plan's repricing, the operation's data.
    void AplicaConsequencias(int coluna);

    std::unique_ptr<TColunasCodigoDesdobramento> codigosParcelas_, codigosDocumentos_;
    // The documents' descriptions by code, read once for the life of the list.
    QHash<QString, Variant> descricoesDocumento_;
    bool documentoDaParcela_ = false;
};

extern QPointer<TFormCaixaBalcao> FormCaixaBalcao;
