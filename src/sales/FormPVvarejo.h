#pragma once

#include "core/rules/OperacaoFiscal.h"
#include "platform/db/DBTypes.h"
#include "sales/ColunasCodigoDesdobramento.h"
#include "sales/EntradaItemPV.h"
#include "sales/FormAddCesta.h"
#include "sales/FormPedidoVenda.h"
#include "sales/GravacaoPVVarejo.h"
#include "sales/ItemPVVarejo.h"
#include "sales/ReservaEstoque.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

// The counter/wholesale order search's statement: the pattern ":0"; the company and, when
// `soDoRCA`, the user as the order's representative read from the session settings that
// DefineFiltrosPesquisaVarejo sets with bound values; "MP" orders listed when `mapeados`. "FN"
// orders (left between finalising and billing) are listed too, so they can be found and saved
// again. The coupon sale's search (`cupom`) lists only "AP" and "AA" orders ("MP" when
// `mapeados`), without the nickname.
QString SQLPesquisaPedidosVarejo(bool mapeados, bool soDoRCA, bool cupom = false);
void DefineFiltrosPesquisaVarejo(int empresa, int usuario);

// "Manutenção de Pedidos de Venda" (object FormPVvarejo, classic item "venpedvarejo", channel
// "BL"): the counter/wholesale order, saved, billed and settled in one go. This holds the data
// of the screen, its creation and states, a new order with the company's defaults, the
// alteration (any mark refused, the user's own included), the search, the deletion through the
// deletion dialog, the record events, the item entry (ItemPVVarejo.h: the lines typed in
// plain edits and written into the cached lines on Enter in the quantity) and the save
// (TServicoGravacaoPVVarejo, from the order dataset's post) with the billing after it
// (TFaturamentoPVVarejo) and the settlement page (FormPVvarejoEfetivacao.cpp). One instance
// (FormPVvarejo). The basket
// dialog adds its lines here (IAlvoCesta) and sets the launched basket.
class TFormPVvarejo : public TFormPedidoVenda, public IAlvoCesta
{
    Q_OBJECT
public:
    explicit TFormPVvarejo(QWidget *parent = nullptr);
    ~TFormPVvarejo() override;

    // Private state.
    QString Canal = QStringLiteral("BL");
    bool DireitoIncluir = false;
    bool DireitoAlterar = false;
    bool DireitoExcluir = false;
    bool AlterandoItem = false;
    int CodigoCestaLancada = 0;
    double TotalAtendidoAnterior = 0;
    QString StatusAnterior;
    QString StatusOperacaoAnterior;
    // The state of QueryPV when its post was checked, for the transaction after it.
    TDataSetState EstadoAoGravar = dsBrowse;
    // The order on screen is new and not saved yet (its row stays an insertion in the cache
    // until a save commits, also after a failed one).
    QString TipoImpressora;

    // Screen-wide state.
    bool UsaGaveta = false;
    bool SugereDesconto = false;
    bool AlteraRCA = false;
    bool QtdeFracionada = false;
    bool UsaEfetivacao = false;
    bool OrcamentoPadrao = false;
    int LayoutListaProdutos = 0;
    int TiposCobrancaCliente = 0;
    bool AlteraCaixa = false;
    double DescontoCategoriaUsuario = 0;
    double DescontoCategoriaRCA = 0;
    int LivroPreco = 0;
    int LivroPrecoAnterior = 0;
    int ColunaPlano = 0;
    double DescontoColuna = 0;
    double DescontoPlanoCliente = 0;
    bool ClienteUsaDesconto = false;
    double DescontoCliente = 0;
    QString FiltroOperacaoCPF;
    RegistroOpnf OperacaoPedido;
    bool OperacaoManifesto = false;
    bool CarregaPrecos = true;
    int LivroCliente = 0;     // the client's own book, for the plan lookups
    int ColunaPrecoPlano = 0; // the plan's price column for the client (RetornaColunaPrecoPlano)
    TDadosProdutoPV ProdutoCarregado; // what CarregaDadosProduto read for the typed line
    ListaReservaPV ReservaPV;
    ListaItensPV ItensPV;
    ListaAtendimentoPV AtendimentoPV;
    QString ObservacaoCarregada;
    int UltimoPedidoFaturado = 0;
    double TotalParcelas = 0;
    double TotalDocumentos = 0;
    QDateTime DataHoraCriacao;

    // Datasets.
    TQuery *QAuxPV;
    TDataSource *DsAuxPV;
    TQuery *QAuxPVI;
    TDataSource *DsAuxPVI;
    TQuery *QueryCPRPG;
    TUpdateSQL *USCPRPG;
    TDataSource *DSCPRPG;
    TQuery *QueryDoc;
    TUpdateSQL *USDoc;
    TDataSource *DsDoc;

    // Toolbar.
    TToolButton *tbImprimir;
    TToolButton *tbReducaoZ;
    TToolButton *tbLeituraX;
    TToolButton *tbCat52;
    TToolButton *tbAjuda;

    // Top panel.
    TRadioGroup *RGSituacao;
    TDBEdit *DBEditProgramado;
    TDBEdit *DBEdit9;

    TTabSheet *tsCabecalho;
    TTabSheet *tsItens;
    TTabSheet *tsEfetivacao;
    TTabSheet *tsRetornoECF;

    // "Cabeçalho".
    TLabel *LabelRCA;
    TDBEdit *DBEdit1;
    TBitBtn *bbRCA;
    TEdit *EditRCADes;
    TDBEdit *DBEdit4;
    TBitBtn *bbCli;
    TDBEdit *DBEdit7;
    TBitBtn *bbPP;
    TEdit *EditCPDes;
    TDBEdit *DBEdit6;
    TBitBtn *bbTC;
    TEdit *EditTCDes;
    TDBEdit *DBEdit8;
    TBitBtn *bbOPNF;
    TEdit *EditOPNFDes;
    TDBEdit *DBEdit3;
    TEdit *EditCNPJCPFDes;
    TMemo *MemoObs;
    TMemo *MemoCortes;

    // "Itens".
    TEdit *EditCodPro;
    TSpeedButton *bbPro;
    TSpeedButton *bbseta;
    TEdit *EditEmb;
    TEdit *EditPromocao;
    TSpeedButton *sbCesta;
    TLabel *LabelCesta;
    TEdit *EditCesta;
    TEdit *EditEstoque;
    TEdit *EditVUn;
    TEdit *EditValor;
    TEdit *EditVunvend;
    TEdit *EditDesconto;
    TEdit *Edit_Vl_Unidade_div;
    TEdit *EditDesc;
    TEdit *Editaum;
    TBitBtn *bbJustificar;
    TDBGrid *DBGrid2;

    // "Efetivação".
    TEdit *EditCxCod;
    TEdit *EditCxDes;
    TBitBtn *bbCx;
    TEdit *Edit_uti_valorAtendido;
    TEdit *Edit_uti_valorPago;
    TEdit *Edit_uti_troco;
    TDBGrid *DBGridCPRPG;
    TDBGrid *DBGridDoc;
    TToolButton *tbGravarEf;
    TStatusBar *StatusBar2;
    TStatusBar *StatusBar3;
    TStatusBar *StatusBar4;

    // "Retorno da impressora ECF".
    TMemo *MemoRetornoECF;

    // Bottom panel.
    TPanel *Panel5;
    TDBEdit *DBEdit5;
    TDBEdit *DBEdit18;
    TDBEdit *DBEdit19;
    TEdit *Edit10;
    TDBEdit *DBEdit17;
    TDBEdit *DBEditValor;
    TEdit *Edit11;
    TDBEdit *DBEdit2;

    // The lookup statement of a header code edit (kind 1 by code, 2 listing).
    QString MontaSQLBusca(QObject *sender, int tipo) const;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    // The order printout (ImprimePedido) over QAuxPV and QAuxPVI.
    void tbImprimirClick(QObject *sender);

    void tbNovoClick(QObject *sender) override;
    void tbAlterarClick(QObject *sender) override;
    void tbGravarClick(QObject *sender) override;
    void tbExcluirClick(QObject *sender) override;
    void tbBuscarClick(QObject *sender) override;
    void QAuxPVAfterScroll(TDataSet &dataSet);
    // How the price of the product being entered was found (ExplicaPrecoProduto).
    void bbJustificarClick(QObject *sender);
    // "Red. Z" (after its confirmation) and "Leit.X" on the workstation's fiscal printer.
    void ToolButton2Click(QObject *sender);
    void ToolButton6Click(QObject *sender);
    // "Cat52": the CAT-52 dialog (TFormCat52), modal, released after it.
    void tbCat52Click(QObject *sender);
    // The coupon's CNPJ/CPF: highlighted on entry, checked (any kind) on exit.
    void DBEdit9Enter(QObject *sender);
    void DBEdit9Exit(QObject *sender);
    void bbProClick(QObject *sender);
    void bbsetaClick(QObject *sender);
    void DBEdit19Enter(QObject *sender);
    void DBEdit19Exit(QObject *sender);
    void Edit10Enter(QObject *sender);
    void Edit10Exit(QObject *sender);

    void QueryPVAfterScroll(TDataSet &dataSet) override;
    void QueryPVNewRecord(TDataSet &dataSet) override;
    void QueryPVINewRecord(TDataSet &dataSet);
    void QueryPVCalcFields(TDataSet &dataSet);
    void QueryPVAfterCancel(TDataSet &dataSet) override;
    void QueryPVBeforeEdit(TDataSet &dataSet);
    void QueryPVBeforePost(TDataSet &dataSet) override;
    void QueryPVAfterPost(TDataSet &dataSet);
    void DsPVStateChange(QObject *sender) override;

    // Operations the save and the settlement call.
    void CarregaObservacaoPedido();
    void GravaObservacaoPedido();
    void CarregaDescontoCategoriaRCA();
    bool ValidaCabecalho();
    void AbreEfetivacaoPedido();
    void TotalizaDocumentos();
    double CreditoDisponivelCliente();
    void AtualizaDiferencas();
    QString MontaSQLBuscaEfetivacao(int coluna, int tipo) const;

    // The page "Efetivação" (FormPVvarejoEfetivacao.cpp).
    int ParcelasMarcadas = 0;
    // The change: the amount handed over less the served total (shown only).
    void AtualizaTroco();
    // The current instalment marked or unmarked (double click, space), the totals shown.
    void MarcaParcela();
    // Column 0: every instalment marked, or every one unmarked; another column: the search.
    void DBGridCPRPGTitleClick(TColumn *coluna);
    // Insert on the instalments: a document made from the current (marked) instalment.
    void InsereDocumentoDaParcela();
    void QueryDocNewRecord(TDataSet &dataSet);
    void QueryDocBeforePost(TDataSet &dataSet);
    void QueryDocCalcFields(TDataSet &dataSet);
    // Back to browsing (a document posted or given up): the documents' totals and the
    // differences.
    void DsDocStateChange(QObject *sender);
    // The instalments' code cells (collection type 5, account 13): the value on entry, the
    // lookup of a changed code on leaving, the listing on a space, Enter to the next column.
    void DBGridCPRPGColEnter(QObject *sender);
    void DBGridCPRPGColExit(QObject *sender);
    void DBGridCPRPGKeyPress(QObject *sender, QChar &key);
    // The documents' cells: the due date before today asked, the code cells (collection type 1,
    // bank 8, account 14) looked up, the value and credit cells against the client's credit, the
    // number checked as a cheque's.
    void DBGridDocColEnter(QObject *sender);
    void DBGridDocColExit(QObject *sender);
    void DBGridDocKeyPress(QObject *sender, QChar &key);
    void tbGravarEfClick(QObject *sender);

    // What the save needs, from the datasets and the screen's state.
    TPedidoGravacaoPVVarejo DadosGravacao() const;
    // After a committed save: the order read again, the cut report or the status bar's text.
    void ConcluiGravacao(const TResultadoGravacaoPVVarejo &resultado);
    // After the save: an approved order finalised, billed and printed (FaturamentoPVVarejo.h),
    // its mark released and the screen shown again (empty after a billing).
    void FaturaPedidoGravado(const TResultadoGravacaoPVVarejo &resultado);

    // Header changes and the item entry.
    TContextoVarejo ContextoVarejo() const;
    void TrataMudancaCliente();
    bool TrataMudancaPlano();
    // A collection type found (`lista` false: typed) or chosen from the list.
    void TrataTipoCobranca(bool lista);
    bool ValidaComissaoTipoCobranca();
    bool VerificaOperacaoMF();
    void EditCodProEnter(QObject *sender);
    void EditCodProExit(QObject *sender);
    // The typed product settled into EditCodPro and EditEmb; false when none.
    bool BuscaProduto();
    void VerificaItemRepetido();
    // The item line's edits, as the shared entry (EntradaItemPV.h) takes them.
    TEditsItemVarejo EditsItem() const;
    void CarregaDadosProduto();
    void EditVunvendExit(QObject *sender);
    void EditDescontoExit(QObject *sender);
    void AcoplaPrecoDesconto(bool porDesconto);
    void AtualizaValorUnidade();
    void AtualizaValorUnidadeDiv();
    bool ValidaItem();
    void IncluiItem();
    void GravaItem();
    void PreencheItem();
    void LimpaItem();
    void RecalculaTotaisPedido();
    void RecalculaPedido(const QString &modo);
    void RateiaDescontoGeral(double valor, double percentual);
    double SomaDiferencaPrecos();
    void sbCestaClick(QObject *sender);

    // IAlvoCesta.
    TDataSet &ItensCesta() override;
    TDataSet &CabecalhoCesta() override;
    const TColunasAlvoCesta &ColunasCesta() const override { return colunasCesta_; }
    double PesoCesta() const override;
    void DefinePesoCesta(double peso) override;
    int CestaLancada() const override { return CodigoCestaLancada; }
    void DefineCestaLancada(int cesta) override { CodigoCestaLancada = cesta; }
    void PrecificaItensCesta(QList<TItemCestaPreco> &itens) override;
    void CompletaItemCesta(TDataSet &itens) override;
    void GravaItensCesta() override;

private:
    void LigaImpressao();
    void CriaDados();
    void MontaTela();
    void MontaCabecalho();
    void MontaItens();
    void MontaEfetivacao();
    void MontaRodape(QWidget *pai);
    void LigaLookups();
    void LigaItens();
    void LigaEfetivacao();
    void AlternaMarcaParcela(bool marca);
    void MostraTotaisParcelas();
    // StatusBar3 panel 6: the client's credit still available (CreditoDisponivelCliente).
    void MostraCreditoDisponivel();
    // EditCxCod and EditCxDes: the user's employee's cash register, else the company's
    // (conf_cx_pvvarejo).
    void PreencheCaixaPadrao();
    // Statuses, panels and the subtotal after a line changed.
    void MostraPesoEItens();
    // The book, the plan's column and the discounts of the order on screen.
    void CarregaDadosComerciais();
    // Edit11 and Edit10 from the order's lines.
    void CalculaSubTotal();
    // A general discount edit left with a new value; `percentual` for Edit10.
    void AplicaDescontoGeral(bool percentual);

    // The lists of the alteration were captured (QueryPVBeforeEdit) and stay until the save
    // commits or the edit is given up.
    bool edicaoCapturada_ = false;
    std::unique_ptr<TServicoGravacaoPVVarejo> gravacao_;
    QString numeroSerieECF_;
    std::optional<TResultadoGravacaoPVVarejo> gravado_;
    QString valorEntrada_;
    QString codigoProdutoEntrada_;
    TColunasAlvoCesta colunasCesta_;
    // The document being made comes from the instalment grid (Insert), not typed by hand.
    bool documentoDaParcela_ = false;
    // The text of the settlement grids' current cell when it was entered.
    // The code columns of the settlement grids.
    std::unique_ptr<TColunasCodigoDesdobramento> codigosParcelasEf_, codigosDocumentosEf_;
};

extern QPointer<TFormPVvarejo> FormPVvarejo;
