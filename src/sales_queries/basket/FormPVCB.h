#pragma once

#include "core/rules/OperacaoFiscal.h"
#include "sales/FormPedidoVenda.h"
#include "sales_queries/basket/ItemPVCB.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

class TCheckBox;
class TCriadorLookup;
class TDBRadioGroup;
struct TPedidoGravacaoPVCB;

// The lookups of the basket order's header.
enum class TPesquisaPedidoCesta { Vendedor, Cliente, Plano, TipoCobranca, Operacao };

// What the header's statements depend on, from the order on screen.
struct TContextoPesquisaPedidoCesta
{
    int Empresa = 0;
    int Cliente = 0;
    int Vendedor = 0;
    QString StatusOperacao;    // the "opnfsta in" list (MontaListaOpnfStaPV)
    QString FiltroOperacaoCPF; // empty, or the condition of operations sold to persons
};

// The statement of kind `tipo` (1 by code as :0, 2 the listing with the pattern as :0) of one
// header lookup. The representative's statements keep to the client's representatives (main
// and alternative) once the order has a client, the client's to the representative's clients
// once it has one, the plan's to terms within the client's, the collection types to the
// client's (a boleto only with a bank account of the company), the operations to the
// company's active sale operations of the status list. Only the order's integer codes written
// as numbers and fixed fragments of the program go into the text; nothing typed.
QString SQLPesquisaPedidoCesta(TPesquisaPedidoCesta pesquisa, int tipo,
                               const TContextoPesquisaPedidoCesta &contexto);

// "Pedido de Venda Cesta Básica": a sales order of the basic-basket line (pv, channel "BR")
// whose sale is one basket line kept in pvicb — a basket product (application "CB", its
// composition in cbi), a basket produced for a proposal (its production order's raw materials)
// or any other product. Every save rebuilds the order's items (pvi) from the basket line, so
// separation, reservation and billing see an ordinary order. Opened by the classic item
// "venpvcb" (form key "formpvcb"); one instance (FormPVCB), which the search dialogs reopen.
class TFormPVCB : public TFormPedidoVenda
{
    Q_OBJECT
public:
    explicit TFormPVCB(QWidget *parent = nullptr);
    ~TFormPVCB() override;

    static const QString Titulo;

    TQuery *QueryPVICB;
    TDataSource *DsPVICB;
    TQuery *QueryCBI;
    TDataSource *DsCBI;
    TQuery *QueryOpiMP;
    TDataSource *DsOpiMP;
    // The print datasets: the order and its items (ImpressaoPedidoCesta.h).
    TQuery *QAuxPV;
    TQuery *QAuxPVI;
    // The printer kind of the last "&Impr.&Pedido" ("MATRICIAL" or "JATO"; empty at first).
    QString TipoImpressora;

    TToolButton *tbImportarOP, *tbImprimir, *tbMapear, *tbReservar, *tbAjuda;
    TPanel *Panel2; // title
    TTabSheet *tsPedido, *tsItens, *tsCesta, *tsDebCred, *tsExtrato, *tsHistorico, *tsMensagem;

    // Header.
    TDBEdit *DBEdit1; // pvrcaparcod
    TDBEdit *DBEdit4; // pvcliparcod
    TDBEdit *DBEdit7; // pvplpgcod
    TDBEdit *DBEdit6; // pvtccod
    TDBEdit *DBEdit8; // pvopnfcod
    TEdit *EditRCADes, *EditCPDes, *EditTCDes, *EditOPNFDes;
    // The client's data, the price book and the seller's flexible balance.
    TEdit *EditCNPJCPFDes, *EditFantDes, *EditLimDes, *EditLimDispDes, *EditClides2;
    TEdit *Editlpcod, *Editlpdes, *EditFlexSaldo, *EditFlexDisponivel;
    TCriadorLookup *LookupRCA = nullptr, *LookupCli = nullptr, *LookupPP = nullptr,
                   *LookupTC = nullptr, *LookupOPNF = nullptr;
    TSpeedButton *bbRCA, *bbCli, *bbPP, *bbTC, *bbOPNF;
    TDBEdit *DBEditProgramado, *DBEditPedCli, *DBEditFrete, *DBEditSeguro, *DBEditIndice;
    TDBEdit *EditOPCod;
    TEdit *EditCBPropCod;         // the proposal of the production order
    TDBEdit *DBEdit21;            // pvsta, read only
    TDBEdit *DBEdit3;             // pvcadhorario "Data do Pedido", read only
    TSpeedButton *sbCli;          // "+": the client registration
    TDBRadioGroup *DBRadioGroup1; // "Tipo Pedido"
    TDBRadioGroup *DBRadioGroup2; // "Tipo de Frete"
    TDBCheckBox *DBCheckBox74;    // "Bloqueado"
    TPanel *PanelObs;
    TPageControl *PageControlObs;
    TTabSheet *tsObsPed, *tsObsMapa, *tsObsNF;
    TMemo *MemoObsPed, *MemoObsMap, *MemoObsNF;

    // The basket line's entry (GroupBox1).
    TGroupBox *GroupBox1;
    TEdit *EditProCod, *EditUVECod, *EditEmbDes, *EditUn, *EditMaster;
    TSpeedButton *bbPro, *bbseta, *bbOrigemPreco, *sbCesta;
    TEdit *EditVlProduto, *EditVlVenda, *EditPercDescAplicado, *EditVlUnit, *EditEstoque;
    TEdit *EditPercDesc, *EditPercAum, *EditAppSigla;
    // Basket line and totals.
    TDBGrid *DBGrid2;                        // "Cestas Básicas"
    TEdit *EditVlDesc;                       // the order's discount percentage
    TDBEdit *DBEdit17, *DBEdit20, *DBEdit19; // "(R$)Desc", "Flex.Pedido", "Total.Atendido"
    TEdit *EditSubTotal, *EditTotal;
    TDBGrid *DBGrid6;                     // composition of a basket product
    TDBGrid *DBGrid5;                     // raw materials of a production order's basket
    TEdit *EditNumItens, *EditTotalCesta; // "Nº Itens", "Total Cesta"
    TMemo *MemoRetorno;
    TMemo *Memo1, *Memo2; // hidden: the lines sent to the order server ("Envio") and its answer

    // The information pages: the seller's debit and credit, the client's statement and purchase
    // history (its datasets and grids are the base's), read when their page is chosen.
    TLabel *LabelPedido;
    TEdit *EditPedido, *EditPrevisto, *EditAcumulado;

    bool PodeIncluir = false, PodeAlterar = false, PodeExcluir = false;
    // What the header loaded for the order: the operation, the client's price book, the
    // representative's product restriction (a join on rcapro with the representative as the
    // named parameter :rca, empty without one), the operation filter, the flexible balance.
    RegistroOpnf OperacaoAtual;
    int LivroPreco = 0;
    QString RestricaoProdutosRCA;
    QString FiltroOperacaoCPF;
    double SaldoFlexivel = 0;
    // conf_usa_qtde_frac of the company (its conf_usa_cortes and conf_altera_pp are the base's
    // UsaCortes and AlteraPlano).
    bool UsaQtdeFrac = false;

    void tbNovoClick(QObject *sender) override;
    void tbAlterarClick(QObject *sender) override;
    void tbGravarClick(QObject *sender) override;
    void tbExcluirClick(QObject *sender) override;
    void tbBuscarClick(QObject *sender) override;

    // The header (page "Pedido").
    void MontarSQLPesquisaPedido(QObject *controle, int tipo, QString &sql) const;
    TContextoPesquisaPedidoCesta ContextoPesquisa() const;
    void bbRCAClick(QObject *sender);
    void bbCliClick(QObject *sender);
    void bbPPClick(QObject *sender);
    void bbTCClick(QObject *sender);
    void bbOPNFClick(QObject *sender);
    void sbCliClick(QObject *sender);
    void PageControl1Change(QObject *sender);
    void QueryNFAfterScroll();
    void LimparDadosCliente();
    void DefinirRestricaoProdutosRCA();
    void VerificarComissaoCobranca();
    void AtualizarPlanoPagamento();
    void ValidarClientePedido();
    void CarregarCabecalhoPedido();
    void CarregarLivroCliente();
    void LerSaldoFlexivel();
    void MostraSaldoFlexivel();
    // Raises TExcecaoDataSet on the first header field missing ("Informe …").
    void ValidarCabecalhoPedido();
    // The same, shown with its field focused; true when the header passes.
    bool CabecalhoValido();
    static QString FiltroOperacaoCPFPedidoCesta();

    // Opens the order of that code in the current company (0: none).
    void AbrirPedido(int pvcod);
    void AbrePedido(int pvcod, int empresa) override;
    // The save's plain values from the datasets and controls.
    TPedidoGravacaoPVCB DadosGravacao() const;
    // The order total and discount shown ("Sub.Total", "Total").
    void RecalcularTotaisPedido();
    // The composition of the current basket line in DBGrid6 or DBGrid5.
    void QueryPVICBAfterScroll();

    // The basket line's entry ("Itens do Pedido").
    void EditProCodExit(QObject *sender);
    void bbProClick(QObject *sender);
    void bbsetaClick(QObject *sender);
    void bbOrigemPrecoClick(QObject *sender);
    void EditVlVendaExit(QObject *sender);
    void EditPercDescAplicadoExit(QObject *sender);
    void EditQtdeKeyPress(QObject *sender, QChar &key);
    void GroupBox1Exit(QObject *sender);
    void DBGrid2DblClick(QObject *sender);
    void EditVlDescEnter(QObject *sender);
    void EditVlDescExit(QObject *sender);
    void DBEdit17Enter(QObject *sender);
    void DBEdit17Exit(QObject *sender);
    void tbImportarOPClick(QObject *sender);
    // Sends the order on screen to the order server and shows its answer.
    void tbReservarClick(QObject *sender);
    // "Impr.Mapa": the separation map of the order's loading, then the order moved to "MP".
    void tbMapearClick(QObject *sender);
    // "&Impr.&Pedido": the order's print datasets read; the printer-kind choice is not built in
    // this version.
    void tbImprimirClick(QObject *sender);
    void QAuxPVAfterScroll();
    // True when the product typed was found (its packaging settled).
    bool BuscarProdutoCesta();
    // The basket product search; "Tela ainda não disponível nesta versão." until it is built.
    bool AbrirBuscaProdutoCesta();
    void TratarItemExistente();
    void CarregarPrecoProduto();
    // Checks and posts the entry; true when posted.
    bool LancarItemCesta();
    void ValidarItemCesta();
    void GravarItemCesta();
    void RatearDescontoPedido(double valor, double percentual);
    void LimparEntradaItem();
    double SubTotalPedido() const;
    // The price row of the entry and the running weight of the basket lines.
    TPrecoCesta PrecoAtual;
    double PesoTotal = 0;

    int CodigoPedido() const;
    QString StatusPedido() const;

protected:
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

private:
    void CriaDados();
    void CriaTela();
    void CriaPaginasInformacao();
    void CarregarPropostaPedido();
    void DsPVStateChange(QObject *sender) override;
    void QueryPVNewRecord(TDataSet &dataSet) override;
    void QueryPVAfterScroll(TDataSet &dataSet) override;
    void QueryPVAfterCancel(TDataSet &dataSet) override;
    void QueryPVICBCalcFields();
    void CarregarObservacoesPedido();
    void LimpaMarca();
    void LigaLookupsCabecalho();
    void RecusaCodigo(const char *campo, const QString &mensagem, TDBEdit *foco, TEdit *descricao);
    void RecusaCliente();
    int Inteiro(const char *campo) const;
    bool TemLinhaCesta() const;
    static QString Digitos(const QString &texto);
    // The basket lines' fields shown (field, title), in the items page's grid order.
    static const QList<QPair<const char *, const char *>> &ColunasLinhasCesta();

    void CriaEntradaItens();
    QString obsCarregadas_[3];
    QString descEntrada_, valorDescEntrada_, codigoProdutoEntrada_;
    bool gravando_ = false;
    bool enviando_ = false;
};

extern QPointer<TFormPVCB> FormPVCB;
