#pragma once

#include "core/rules/OperacaoFiscal.h"
#include "sales/EntradaItemPV.h"
#include "sales/FormPedidoVenda.h"
#include "sales/GravacaoPVVarejo.h"
#include "sales/ItemPVVarejo.h"
#include "sales/ReservaEstoque.h"

#include <QHash>
#include <QPair>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class TGroupBox;

// "ECF - Emissor de Cupom Fiscal" (object FormECF, key "formecf", classic item "VenPedECF",
// channel "BL"): the counter sale of the coupon point of sale. The cashier types a counter
// order for a consumer (private persons only): representative, client, collection type, plan,
// fiscal operation and the items; saving serves, finalises and bills it at once. One instance.
//
// This file holds the screen, its datasets, the header with its lookups and rules, the search,
// the deletion, the record events and the state of the controls. The item entry (the product
// edits, prices, the order discount and the totals' handlers), the save with its billing and
// the printouts and fiscal-printer buttons are wired by their own files onto the controls and
// state declared here.
class TFormECF : public TFormPedidoVenda
{
    Q_OBJECT
public:
    explicit TFormECF(QWidget *parent = nullptr);
    ~TFormECF() override;

    // Working state.
    QString Canal = QStringLiteral("BL");
    bool DireitoIncluir = false;
    bool DireitoAlterar = false;
    bool DireitoExcluir = false;
    // The client's price book (f_livro_do_cliente), read once per client choice or search.
    int LivroPreco = 0;
    RegistroOpnf OperacaoPedido;
    double DescontoCategoriaRCA = 0;     // crdesc of the order's RCA
    double DescontoCategoriaUsuario = 0; // crdesc of the logged user as RCA
    double DescontoPlanoCliente = 0;     // clippdesc of the client and plan
    double DescontoCliente = 0;          // cli_pv_desc
    int LayoutListaProdutos = 0;         // conf_lay_col_disp_pvi
    // The product being entered (set by the item entry).
    struct TProdutoAtual
    {
        double Multiplicador = 0; // uvemult
        QString Unidade;          // uveun
        double PesoBruto = 0;     // uvepesob
        double Divisor = 0;       // uvediv
    } ProdutoAtual;
    // What the price-and-stock step read for the product being entered (its costs, commission
    // and tax flags, price).
    TDadosProdutoPV DadosProduto;
    int ColunaPrecoPlano = 0;    // the plan's price column for the client (RetornaColunaPrecoPlano)
    bool QtdeFracionada = false; // conf_usa_qtde_frac
    double PesoTotal = 0;
    double TotalAtendidoAnterior = 0;
    QString StatusAnterior;
    QString StatusOperacaoAnterior;
    ListaReservaPV ReservaPV;
    ListaAtendimentoPV AtendimentoPV;
    int CodigoCestaAtual = 0; // nothing on this screen changes it
    QString TipoImpressora;
    int UltimoRetornoECF = 0; // the last return code of the fiscal-printer buttons
    QString ObservacaoCarregada;

    // Datasets besides the base's: the printout's order and items.
    TQuery *QAuxPV;
    TDataSource *DsAuxPV;
    TQuery *QAuxPVI;
    TDataSource *DsAuxPVI;

    // Toolbar.
    TToolButton *tbImprimir;
    TToolButton *tbAjuda;
    TToolButton *tbRedZ;
    TToolButton *tbLeitX;
    TToolButton *ToolButton2;

    TPanel *Panel2;
    TTabSheet *tsPedido;
    TTabSheet *tsRetorno;
    TMemo *MRetorno;

    // Header.
    TLabel *LabelRCA;
    TDBEdit *DBEdit1; // pvparcod
    TBitBtn *bbRCA;
    TEdit *EditRCADes;
    TDBEdit *DBEdit4; // pvcliparcod
    TBitBtn *bbCli;
    TSpeedButton *sbCli;
    TEdit *EditCNPJCPFDes;
    TEdit *EditFantDes;
    TEdit *EditLimDes;
    TEdit *EditLimDispDes;
    TDBEdit *DBEdit3; // pvdlanc
    TDBEdit *DBEdit8; // pvopnfcod
    TBitBtn *bbOPNF;
    TEdit *EditOPNFDes;
    TDBEdit *DBEdit6; // pvtccod
    TBitBtn *bbTC;
    TEdit *EditTCDes;
    TDBEdit *DBEdit7; // pvppcod
    TBitBtn *bbPP;
    TEdit *EditCPDes;
    TMemo *MemoObs;
    TMemo *MemoCortes;

    // "Itens do Pedido".
    TGroupBox *GroupBoxItens;
    TEdit *EditCodPro;
    TSpeedButton *bbPro;
    TSpeedButton *bbseta;
    TSpeedButton *sbCesta;
    TLabel *LabelCesta;
    TEdit *EditCesta;
    TEdit *EditEmb;
    TEdit *EditEstoque;
    TEdit *EditVUn;
    TEdit *EditValor;
    TEdit *EditPromocao;
    TEdit *EditDesc;
    TEdit *Editaum;
    TEdit *EditVunvend;
    TEdit *EditDesconto;
    TBitBtn *bbJustificar;
    TDBGrid *DBGrid2;

    // Totals.
    TPanel *Panel5;
    TEdit *Edit11;
    TDBEdit *DBEdit19;
    TEdit *Edit10;
    TDBEdit *DBEdit5;
    TDBEdit *DBEdit18;
    TDBEdit *DBEdit17;
    TDBEdit *DBEditValor;

    // The lookup statement of a header code edit or its list button (kind 1 by code, 2 the
    // listing); empty for another control.
    QString MontaSQLBusca(QObject *sender, int tipo) const;
    TContextoVarejo ContextoECF() const;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormPaint(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;

    void tbNovoClick(QObject *sender) override;
    void tbAlterarClick(QObject *sender) override;
    void tbGravarClick(QObject *sender) override;
    void tbExcluirClick(QObject *sender) override;
    void tbBuscarClick(QObject *sender) override;

    void QueryPVNewRecord(TDataSet &dataSet) override;
    // ---- The save (FormECFGravacao.cpp) ----
    // The save's data from the datasets and this screen's state.
    TPedidoGravacaoPVVarejo DadosGravacao() const;
    // The checks of TServicoGravacaoPVVarejo (a refusal shown, the post aborted) and their
    // decisions written into the order and its lines.
    void QueryPVBeforePost(TDataSet &dataSet) override;
    // The one saving transaction: this screen's cached rows with the service's writes.
    void QueryPVAfterPost(TDataSet &dataSet);
    // After the commit: the state freed, the order reopened, the cuts or the success shown.
    void ConcluiGravacao(const TResultadoGravacaoPVVarejo &r);
    void MostraCortes(const TRelatorioCortesPV &cortes);
    // After a refused or failed save: the altered order back in edit.
    void RetomaEdicao();
    // A refusal of the save shown, its field focused.
    void MostraRecusa(const TRecusaGravacaoPVVarejo &e);
    // The closing of a saved sale: an approved order finalised, billed as "balcao_ecf" and its
    // invoice printed (or, "G" with the automatic draft, marked printed) through
    // TFaturamentoPVVarejo, the screen emptied; a failed billing leaves it on screen in "AA".
    // The order's after-scroll refresh runs in every case.
    void FaturaPedidoGravado(const TResultadoGravacaoPVVarejo &r);
    // The order query reopened empty, the available limit cleared (a cut report kept in view).
    void LimpaTela();
    void QueryPVAfterScroll(TDataSet &dataSet) override;
    void QueryPVBeforeEdit(TDataSet &dataSet);
    void QueryPVAfterCancel(TDataSet &dataSet) override;
    void QueryPVINewRecord(TDataSet &dataSet);
    void QueryPVICalcFields(TDataSet &dataSet);
    void DsPVStateChange(QObject *sender) override;

    // The header's choices.
    void SelecionaCliente();
    // The client and what came with him (collection type, plan, limits, book) cleared; with
    // `foca` the client code focused with the lookup memory emptied.
    void LimpaCliente(bool foca);
    void bbRCAClick(QObject *sender);
    // A collection type found (`lista` false: typed) or chosen from the list.
    void SelecionaTipoCobranca(bool lista);
    bool VerificaComissaoTipoCobranca();
    // The plan found or chosen: its term and credit rules, then the header check; true when
    // the plan stays.
    bool SelecionaPlanoPagamento();
    void CarregaDescontoCategoriaRCA();
    // The header's seven checks in order, each a warning that focuses its field.
    bool CabecalhoCompleto();
    void CarregaObservacao();
    void GravaObservacao();
    void sbCliClick(QObject *sender);
    void sbCestaClick(QObject *sender);
    void bbJustificarClick(QObject *sender);

    // ---- The item entry (FormECFItens.cpp) ----
    TEditsItemVarejo EditsItem() const;
    void EditCodProExit(QObject *sender);
    // The typed code settled into EditCodPro and EditEmb (a product chosen from the product
    // listing is priced when the code is left again); true when identified.
    bool BuscaProdutoPorCodigo();
    void bbProClick(QObject *sender);
    // The line of the same product and packaging offered to alter, delete or cancel.
    void VerificaItemExistente();
    void CarregaPrecoEstoqueItem();
    void CalculaValorUnitario();
    void EditVunvendExit(QObject *sender);
    void EditDescontoExit(QObject *sender);
    bool ValidaItem();
    // Enter in the quantity: the checks, then (inserting or editing) the line written.
    void ConfirmaItem();
    void LancaItem();
    // The line's fields with its costs (GravaCustosItem): PreencheLinhaItemPV.
    void PreencheCamposItem();
    void RecalculaTotais();
    void LimpaItem();
    // "PESO TOTAL: " and "Qtde de Ítens: " in the status panels.
    void MostraPesoEItens();
    void DBGrid2DblClick(QObject *sender);
    void DBEdit19Enter(QObject *sender);
    void DBEdit19Exit(QObject *sender);
    void Edit10Enter(QObject *sender);
    void Edit10Exit(QObject *sender);
    // The order discount `valor` (`percentual` of the subtotal) over the lines.
    void RateiaDescontoPedido(double valor, double percentual);

    // ---- The printout and the fiscal printer (FormECFImpressao.cpp) ----
    // "&Imprimir": the order shown through ImprimePedido, the printer kind kept in
    // TipoImpressora.
    void tbImprimirClick(QObject *sender);
    void tbRedZClick(QObject *sender);
    void tbLeitXClick(QObject *sender);
    // "Lei. Fiscal": the fiscal memory of January 2011, its return code told.
    void ToolButton2Click(QObject *sender);

private:
    void LigaImpressao();
    void LigaItens();
    void LigaGravacao();
    std::unique_ptr<TServicoGravacaoPVVarejo> gravacao_;
    std::optional<TResultadoGravacaoPVVarejo> gravado_;
    QString numeroSerieECF_;
    void CriaDados();
    void MontaTela();
    void MontaCabecalho(QWidget *pai);
    void MontaItens(QWidget *pai);
    void MontaTotais(QWidget *pai);
    void LigaLookups();
    // The subtotal and discount percentage of the order found (its stored lines).
    void CalculaSubTotalBusca();
    // The item entry's labels, to grey them with the edits.
    QList<TLabel *> rotulosItens_;
    bool edicaoCapturada_ = false;
    QString descontoEntrada_; // the order discount's text when its edit was entered
    // The lines' descriptions by product and packaging, read once (the grid's calculated field
    // is computed at every move over the lines); a line typed brings its own.
    QHash<QPair<int, int>, QString> descricoesItens_;
};

extern QPointer<TFormECF> FormECF;
