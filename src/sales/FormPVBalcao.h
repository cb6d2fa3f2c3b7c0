#pragma once

#include "core/rules/OperacaoFiscal.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/DBGrid.h"
#include "sales/FormPedidoVenda.h"
#include "sales/GravacaoPVBalcao.h"
#include "sales/PVControle.h"
#include "sales/ValidadorItemPV.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class TCriadorLookup;
class TButton;
class TCheckBox;
class TDateTimePicker;
class TDBRadioGroup;
class Exception;
class TImageList;

// "Pedido de Venda Balcão": the counter order. The header (QueryPV over pv) is written as soon
// as the order is started ("&Novo": the order takes its number at once, situation "DIGITANDO",
// channel "BL"), with the company's counter defaults for seller, client, operation, plan and
// collection type. An unfinished counter order of the user in his company is offered back when
// the screen is created; declined, or given up with Esc, it is discarded ("EX", its discount
// requests gone and what its lines held released, in one transaction). "&Alterar" takes the
// order with its status re-read under the row's lock and the user's in-use mark; Esc, the save
// and closing clear only the user's own mark. Every statement names the order by company and
// code, a line by company, order, packaging and sequence.
//
// Opened from the menu with the origin "BL"; one instance (FormPVBalcao).
class TFormPVBalcao : public TFormPedidoVenda, public IDescontoPedido
{
    Q_OBJECT
public:
    explicit TFormPVBalcao(QWidget *parent = nullptr);
    ~TFormPVBalcao() override;

    // Screen state.
    bool DireitoIncluir = false;
    bool DireitoAlterar = false;
    bool DireitoExcluir = false;
    QString Origem;
    QString SituacaoInicial;
    int PedidoRecuperar = 0;
    int EmpresaRecuperar = 0;
    double PesoTotal = 0;
    bool RCADoPadrao = false;
    bool ClienteDoPadrao = false;
    QString RestricaoProdutoRCA;
    RegistroOpnf OperacaoPedido;
    QList<Variant> DadosPrecoItem;
    bool DescQtdeAplicado = false;
    int LivroPrecoCliente = 0;
    QString LocalidadeCliente;
    QString PracaCliente;
    bool ClienteCalculaDebitoCredito = false;
    bool RCAUsaDebitoCredito = false;
    double SaldoFlexivelRCA = 0;
    QString CondicaoVendeCPF;
    QString ObsPedido;
    QString ObsMapa;
    QString ObsNF;
    QString ObsCaixa;
    std::unique_ptr<TPVControle> Controle;

    // Settings read at creation.
    bool UsaCortes = false;
    bool PodeAlterarPagamento = false;
    bool UsaSolicitacaoDesconto = false;
    bool RegraEstoqueLoja1 = false;
    bool RegraEstoqueLoja2 = false;
    bool UsaAnaliseGrupoCliente = false;
    bool PodeAlterarRCA = false;
    bool PodeAlterarPedidoMapeado = false;
    bool AutorizadorDesconto = false;
    bool PodeCadastrarCliente = false;

    // Datasets.
    TQuery *QDescQtde;
    TQuery *QueryExt;
    TDataSource *DsExt;
    TQuery *QueryNF;
    TDataSource *DsNF;
    TQuery *QueryNFI;
    TDataSource *DsNFI;
    TQuery *ExecutarSQL;

    // Toolbar, in its order.
    TToolButton *tbImprPedido;
    TToolButton *tbMapearPedido;
    TToolButton *tbAutorizacao;
    TToolButton *tbCaixaBalcao;

    // Summary strip.
    TEdit *EditFixoCliCod;
    TEdit *EditFixoCliDes;
    TEdit *Editlpdes;
    TDBEdit *DBEdit2; // pvcadhorario
    TEdit *EditFixoFantasia;

    TTabSheet *TabSheet1; // "Pedido (F5)"
    TTabSheet *TabSheet2; // "Itens do Pedido (F6)"
    TTabSheet *TabSheet3; // "Débito/Crédito do Vendedor  (F7)"
    TTabSheet *TabSheet4; // "Extrato Financeiro do Cliente (F8)"
    TTabSheet *TabSheet5; // "Histórico de Compras do Cliente (F9)"

    // Header page: the consumer, then each code edit with its list button and descriptions
    // (seller, client with "+", collection type, plan, operation, company).
    TDBEdit *DBEditNomeCliente; // pvnomecliente
    TDBEdit *DBEditCPFCliente;  // pvecfcpf
    TDBEdit *DBEditRcaCod, *DBEditCliCod, *DBEditTCCod, *DBEditPPCod, *DBEditOpnfCod, *DBEditEmpCod;
    TBitBtn *bbRCA, *bbCli, *sbCli, *bbTC, *bbPP, *bbOPNF, *bbEmp;
    TEdit *EditRcaDes, *EditCliFan, *EditCliCNPJCPF, *EditCliLimite, *EditCliLimiteDisp;
    TEdit *EditTcDes, *EditPlpgDes, *EditPlpgPzMedio, *EditOpnfDes, *EditEmpDes;
    TDBEdit *DBEditProgramado; // pvdtprog (hidden)
    TDBEdit *DBEditPedCli;     // pvpedcli (hidden)
    TDBRadioGroup *DBRadioGroupSta;
    TDBRadioGroup *DBRadioGroupTipoFrete;
    TGroupBox *GroupBoxBloqueio;
    TDBCheckBox *DBCheckBoxBloq;
    TBitBtn *bbDetalhes;
    TPanel *PanelObservacoes;
    TPageControl *PageControl2;
    TMemo *MemoObsNF;
    TMemo *MemoObsPed;
    TMemo *MemoObsMap;
    TMemo *MemoObsCX;

    // Items page: the item entry (GroupBox1; the display edits read-only) above the grid.
    TGroupBox *GroupBox1;
    TEdit *EditProCod;
    TButton *bbPro;
    TBitBtn *bbseta;
    TEdit *EditEmbDes;
    TEdit *EditUn;
    TEdit *EditMaster;
    TEdit *EditUVECod; // hidden
    TEdit *EditVlProduto;
    TEdit *EditPercDesc;
    TEdit *EditPercAum;
    TEdit *EditPercDescAplicado;
    TEdit *EditVlVenda;
    TEdit *EditVlUnit;
    TEdit *EditEstoqueGerencial;
    TEdit *EditEstoqueContabil;
    TEdit *EditEstoqueReservado; // hidden
    TEdit *EditDescQtdeCod;
    TBitBtn *bbDescQtde;
    TEdit *EditPromocao;
    TEdit *EditPviVlFinal;
    TBitBtn *bbOrigemPreco;
    TSpeedButton *sbCesta;
    TDBGrid *DBGrid2;
    // The two pictures of the debit/credit cell: 0 a seller's debit (positive), 1 a credit.
    TImageList *ImageList1;
    TLabel *LabelDescontoNegado;
    TLabel *LabelImagemProduto;

    // Totals panel.
    TEdit *EditTotalPercDesc;
    TDBEdit *DBEditVlDesc; // pvvldesc
    TEdit *EditValorTabela;
    TDBEdit *DBEditVlFrete;
    TDBEdit *DBEditVlSeguro;
    TEdit *EditSubTotal;
    TDBEdit *DBEditVlTotalAte;
    TDBEdit *DBEditIndice;
    TEdit *EditPesoTotal;

    // Seller's debit/credit page (F7): the limit, the date the balance counts from, and per
    // group ("Pedido", "Faturado", "Devolvido") table value, sale value, debit/credit and its
    // percentage; the groups' debit/credit again as totals, and the balance.
    TEdit *EditLimiteRCA;
    TDateTimePicker *DTPrca_d_debcred;
    TCheckBox *CheckBoxUsaDebCred;
    TEdit *EditPedVlTab, *EditPedVlVen, *EditPedDebCred, *EditPedPercDebCred;
    TEdit *EditFatVlTab, *EditFatVlVen, *EditFatDebCred, *EditFatPercDebCred;
    TEdit *EditDevVlTab, *EditDevVlVen, *EditDevDebCred, *EditDevPercDebCred;
    TEdit *EditTotDebCredPedido, *EditTotDebCredFaturado, *EditTotDebCredDevolvido;
    TEdit *EditSaldoDebCred;
    // Client's statement (F8) and purchase history (F9).
    TDBGrid *DBGridExt;
    TDBGrid *DBGridNF;
    TDBGrid *DBGridNFI;

    // IDescontoPedido: the flexible total the items give away becomes the header's discount.
    void DefineValorDesconto(double valor) override;

    // Operations.
    // Posts the header and writes it (and the lines' pending changes) in one transaction with
    // the order's locks and the kept reservation moved by the change; the header goes back into
    // edit. A failure rolls back, keeps the changes pending and passes on.
    void GravaCabecalhoParcial();
    void AtualizaTotais();
    void CarregaObservacoes();
    // Writes each memo changed since it was loaded (inside the caller's transaction).
    void GravaObservacoes();
    void HabilitaCabecalho();
    void CarregaPadroesBalcao();
    void LimpaCliente();
    // Opens the order dataset on one order of a company (the loading runs).
    void AbrePedido(int pvcod, int empresa) override;
    // The loading of the current order (the header dataset's after-scroll).
    void QueryPVAfterScroll(TDataSet &dataSet) override;

    // Handlers.
    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void tbNovoClick(QObject *sender) override;
    void tbAlterarClick(QObject *sender) override;
    void tbExcluirClick(QObject *sender) override;
    void tbBuscarClick(QObject *sender) override;
    // "Impr.Pedido" and "Impr.Mapear": the print manager ("PEDIDO_BALCAO", "MAPA_SEP_PED") for
    // the current order; "Caixa Balcão": the counter cash register by its menu key.
    void tbImprPedidoClick(QObject *sender);
    void tbMapearPedidoClick(QObject *sender);
    void tbCaixaBalcaoClick(QObject *sender);
    // "&Gravar": the question, the lookups, the save's checks (TServicoGravacaoPVBalcao), the
    // required fields, its questions, the save; then the order reloaded, the notices and, for an
    // order not blocked, the separation map. A refusal is shown on its field.
    void tbGravarClick(QObject *sender) override;
    // What the save needs, from the datasets and the screen's state.
    TPedidoGravacaoPVBalcao DadosGravacaoBalcao();
    void MostraRecusaGravacaoBalcao(const TRecusaGravacaoPV &e);
    void QueryPVNewRecord(TDataSet &dataSet) override;
    void QueryPVBeforePost(TDataSet &dataSet) override;
    void DsPVStateChange(QObject *sender) override;
    // The product search mode: "Pro." → "Ref." → "C.B.".
    void bbsetaClick(QObject *sender);

    // ---- Header: lookups, client, seller, terms, operation, status (FormPVBalcaoCabecalho.cpp)
    TCriadorLookup *LookupEmpresa = nullptr;
    TCriadorLookup *LookupVendedor = nullptr;
    TCriadorLookup *LookupCliente = nullptr;
    TCriadorLookup *LookupTipoCobranca = nullptr;
    TCriadorLookup *LookupPlano = nullptr;
    TCriadorLookup *LookupOperacao = nullptr;
    // The statement of kind `tipo` (1 by code, 2 listing) of the header's code edit `controle`.
    QString SQLBusca(const QString &controle, int tipo) const;
    void MontaSQLBusca(QObject *sender, int tipo, QString &sql);
    void bbRCAClick(QObject *sender);
    void bbCliClick(QObject *sender);
    void bbPPClick(QObject *sender);
    void bbTCClick(QObject *sender);
    void bbOPNFClick(QObject *sender);
    void DBRadioGroupStaClick(QObject *sender);
    // The client's rules once chosen; a refusal raises (TExcecaoDataSet on the client, or the
    // book's state text) and bbCliClick clears the client.
    void TrataMudancaCliente();
    // With the automatic block, not a quotation and a charge type other than card or cash: a
    // client in arrears or with a returned cheque loses the charge type (after the note, the
    // clinegociacao question and his analysis).
    void VerificaAtrasoCliente();
    void AnalisaGrupoCliente();
    void DefineCobrancaPadrao();
    void VerificaUFLivroPreco(int livro, int cliente);
    double LimiteCreditoCliente(int cliente);
    void CarregaDadosRCA();
    void MontaRestricaoProdutoRCA();
    void ValidaComissaoTipoCobranca();
    // The header complete: the five codes, an NF-e client's delivery data, an NFC-e client of
    // the company's state. Raises TExcecaoDataSet on the field (or Exception).
    void ValidaCabecalho();
    void MostraPaginasCliente();
    // Page F7 from "f_calc_debcred" of the order's company and seller ("Saldo" red when
    // negative).
    void CarregaDebitoCreditoRCA();
    void PageControl1Change(QObject *sender);
    void QueryNFAfterScroll(TDataSet &dataSet);
    void DTPrca_d_debcredChange(QObject *sender);
    void sbCliClick(QObject *sender);

    // ---- Totals panel: header discount, freight, insurance; authorisation
    // (FormPVBalcaoTotais.cpp)
    // "%Desc" as it was entered; "(R$)Desc" (pvvldesc) as it was entered, or before the
    // attended total was typed.
    QString PercDescAnterior;
    double ValorDescAnterior = 0;
    void EditTotalPercDescEnter(QObject *sender);
    void EditTotalPercDescExit(QObject *sender);
    void EditTotalPercDescKeyPress(QObject *sender, QChar &key);
    void DBEdit17Enter(QObject *sender);
    void DBEdit17Exit(QObject *sender);
    void DBEdit17Change(QObject *sender);
    void DBEdit17KeyPress(QObject *sender, QChar &key);
    void DBEdit17KeyUp(QObject *sender, int &key, TShiftState shift);
    void DBEdit19Enter(QObject *sender);
    void DBEdit19Exit(QObject *sender);
    void DBEditVlFreteExit(QObject *sender);
    void DBEditVlFreteKeyUp(QObject *sender, int &key, TShiftState shift);
    void tbAutorizacaoClick(QObject *sender);
    void bbDetalheBloqueioClick(QObject *sender);
    // Every line's sale price := table price less p %, the rounding rest on the first line; the
    // lines and the header written in one transaction (the caller's when it holds one).
    void RateiaDescontoCabecalho(double percentual);
    double MediaDescontoFlexivel();
    bool DescontoAcimaMediaFlexivel(double percentual, double &media);
    // Raises the list of the lines whose own discount request is open.
    void VerificaAutorizacaoItemPendente();
    // The order's request (kind 'P') replaced by a new one; its code into the header.
    void SolicitaAutorizacaoPedido(double percentual, double minimoExigido,
                                   double minimoSolicitado);

    // ---- Item entry and pricing (FormPVBalcaoItens.cpp)
    // The sequence of the line being entered and the discount request it filed (0: none).
    int SequenciaItem = 0;
    int SolicitacaoDescontoItem = 0;
    // The product typed, by search mode: one sellable packaging fills the entry; none or
    // several open the counter search. True when the entry holds a product.
    bool BuscaProduto();
    // The price row of the product and packaging in the entry, the stocks, the tax warnings,
    // the quantity bands, the final value.
    void CarregaDadosProduto(const QString &codigo);
    // The price row of a product and packaging into DadosPrecoItem (zeros when the client's
    // book has no price for it), the client's book into LivroPrecoCliente, with what the order
    // already serves of it and the plan's average term: one round trip.
    struct TPrecoItemBalcao
    {
        bool TemPreco = false;
        double Reservado = 0;
        double PrazoMedio = 0;
    };
    TPrecoItemBalcao LePrecoItem(const QString &codigo, int produto, int embalagem);
    // The tax warning of the price row ("Produto sem Tributação ICMS." …), empty when none.
    QString AvisoTributacaoItem(int produto);
    // QDescQtde for the product and packaging; whether it has bands.
    bool AbreDescontoQuantidade(int produto, int embalagem, double prazoMedio);
    // Product and packaging already on the order: alter, delete or leave.
    void VerificaItemRepetido();
    // The counter search for a column and value; whether a line was taken (never: the search
    // inserts its lines itself).
    bool AbreBuscaProduto(const QString &coluna, const QString &valor);
    void AplicaDescontoQuantidade();
    void calculaSTIPI();
    // The entry's checks, the line written, the header and lines applied to the database.
    void IncluiItem();
    // The checks in their order; false once one refused (its message shown).
    bool ValidaItem();
    void GravaItem();
    int ProximaSequenciaItem();
    void SolicitaAutorizacaoItem();
    void LimpaEntradaItem();
    void MostraImagemProduto();
    // The bands of QDescQtde in their order (none while it is closed).
    std::vector<TFaixaDescontoQtde> FaixasDescontoQtdeBalcao();
    // (product, packaging) → description, brand, units per packaging and gross weight: read
    // once per screen for the grid's calculated fields and the weight.
    struct TDescricaoItemBalcao
    {
        QString Descricao;
        QString Marca;
        double DivUnit = 0;
        double PesoBruto = 0;
    };
    const TDescricaoItemBalcao &DescricaoItem(int produto, int embalagem);
    // Reads the descriptions of every line of QueryPVI not yet known, in one statement.
    void CarregaDescricoesItens();

    // The item line's edits, for the base's shared steps.
    TEditsLinha EditsLinha() const override;
    void EditProCodExit(QObject *sender);
    void bbProClick(QObject *sender);
    void EditVlVendaExit(QObject *sender);
    void EditPercDescAplicadoExit(QObject *sender);
    void EditVlVendaKeyPress(QObject *sender, QChar &key);
    void EditPercDescAplicadoKeyPress(QObject *sender, QChar &key);
    void EditQtdeKeyPress(QObject *sender, QChar &key);
    void EditQtdeKeyUp(QObject *sender, int &key, TShiftState shift);
    void EditVlVendaKeyUp(QObject *sender, int &key, TShiftState shift);
    void EditPercDescAplicadoKeyUp(QObject *sender, int &key, TShiftState shift);
    void bbDescQtdeClick(QObject *sender);
    void bbOrigemPrecoClick(QObject *sender);
    // "Incluir Cesta" over this order (FormPVBalcaoCesta.cpp): its lines written as typed ones.
    void sbCestaClick(QObject *sender);
    void GroupBox1Exit(QObject *sender);
    void DBGrid2DblClick(QObject *sender);
    void DBGrid2DrawColumnCell(QObject *sender, const QRect &rect, int dataCol, TColumn *column,
                               TGridDrawState state);
    void QueryPVINewRecord(TDataSet &dataSet);
    void QueryPVIBeforePost(TDataSet &dataSet);
    void QueryPVICalcFields(TDataSet &dataSet);
    void QueryPVIAfterPost(TDataSet &dataSet);
    void QueryPVIBeforeEdit(TDataSet &dataSet);
    void QueryPVIBeforeDelete(TDataSet &dataSet);

    // Set while the header discount rewrites every line: the lines' events leave the totals
    // and the item control alone.
    bool EventosItemSuspensos = false;

protected:
    // Esc while editing: a new order discarded (its requests and what its lines held released),
    // an alteration given up.
    bool DescartaEdicao(int pvcod, int empresa) override;

private:
    QHash<QPair<int, int>, TDescricaoItemBalcao> descricoesItens_;
    // What the last checks read for the line being written.
    QDateTime horarioItem_;
    QString calculaDebCredItem_;
    // "#,##0.00" with fractional quantities, else "#,##0": the grid's "Qtde" and "Qtde.Atend".
    QString formatoQtdeGrade_ = QStringLiteral("#,##0");
    // The line's quantity and values before an edit or a delete, taken off the totals.
    void RetiraLinhaDosTotais();
    void SomaLinhaAosTotais();
    void LigaEntradaItem();
    void LigaTotais();
    QWidget *MontaPaginaDebitoCredito();
    void MontaPaginasCliente();
    // The header discount by percentage (porValor false) or by value, from its edit's exit.
    void AplicaDescontoCabecalho(bool porValor);
    // Enter in the discount value or freight edit: the header complete, else a warning.
    void ValidaCabecalhoNoEnter();
    void LigaLookups();
    // A refused choice: the code and its descriptions cleared, the edit focused, the text shown.
    void RecusaCodigo(TDBEdit *edit, TCriadorLookup *lookup, const Exception &e);
    void CriaDados();
    void MontaTela();
    QWidget *MontaPaginaPedido();
    QWidget *MontaFaixaTotais(QWidget *pai);
    void MontaPaginaItens();
    void LeConfiguracao();
    void ProcuraPedidoInacabado();
    void AbreItens();
    void FocaPrimeiroVazio();
    QString RecusaPorStatus(const QString &sta, const QString &acao) const;

    // The client's CNPJ/CPF as stored ("*" for a walk-in client).
    QString documentoCliente_;
};

extern QPointer<TFormPVBalcao> FormPVBalcao;
