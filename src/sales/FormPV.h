#pragma once

#include "core/rules/OperacaoFiscal.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/DBGrid.h"
#include "sales/FormPedidoVenda.h"
#include "sales/ServicoGravacaoPV.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class TButton;
class TCriadorLookup;
class TDBRadioGroup;
class TGradeParcelasNegociadas;
class TMaskEdit;
class TPoliticaCalculoEditValorDesc;
struct TFaixaDescontoQtde;

// "Pedido de Venda": the desk sales order. One order at a time: its header (QueryPV over pv),
// its lines (QueryPVI over pvi) and its negotiated instalments (QPvPlpg over pvplpg), all cached
// and written by the screen inside its own transactions.
//
// An order lives in the database from "&Novo" on: the header is inserted at once as
// "DIGITANDO" and re-posted on each move to the items page; the save turns it "APROVADO" or
// "BLOQUEADO". An order being altered carries the user's in-use mark (pv.pvusuparcodalterando),
// taken by "&Alterar" together with the status re-read under the row's lock, and cleared by Esc,
// the save and closing (only the logged user's own mark). An unfinished order of the user is
// offered back when the screen is created; declined, it is discarded ("EX").
//
// Opened from the menu with its origin ("TL", "OP" or none) and administration mode; one
// instance (FormPV).
class TFormPV : public TFormPedidoVenda
{
    Q_OBJECT
public:
    explicit TFormPV(QWidget *parent = nullptr);
    ~TFormPV() override;

    // Screen state.
    QString Origem;
    bool ModoAdmin = false;
    QString StatusInicial;
    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;
    RegistroOpnf OperacaoAtual;
    double SaldoFlexivel = 0;
    int LivroPreco = 0;
    QString ObservacoesCarregadas[3]; // pvobsNF, pvobsped, pvobsmapa as loaded

    // The company's configuration, read at creation (with the order switches of the base).
    QString MascaraPreco;
    QString StatusDisponibilidade;
    bool PermiteUveRepetida = false;
    // The user's action rights, read at creation.
    bool AlterarPedidoMontado = false;
    bool NaoRecalcularPrecoTrocaPlano = false;
    bool PermiteDescontoPVMax = false;

    TQuery *QPvPlpg;
    TUpdateSQL *UsPvPlpg;
    TDataSource *DsPVPlpg;

    // Toolbar, in its order.
    TToolButton *tbImportarProposta;
    TToolButton *tbImprPed;
    TToolButton *tbMapear;
    TToolButton *tbAutorizacao;
    TToolButton *tbMontarCarregamentoRota;
    TToolButton *tbMontarCarregamentoPedido;
    TToolButton *tbFaturarPedido;

    TPanel *PanelTitulo;
    // Fixed strip above the pages.
    TEdit *EditFixoCliCod;
    TEdit *EditFixoCliDes;
    TEdit *EditFixoLivro;
    TDBEdit *DBEditDataPedido;
    TEdit *EditFixoFantasia;
    TDBEdit *DBEditProposta;

    TTabSheet *tsPedido;
    TTabSheet *tsItens;
    TTabSheet *tsPlanoNegociado;
    TTabSheet *tsDebCred;
    TTabSheet *tsExtrato;
    TTabSheet *tsHistorico;
    TTabSheet *tsMensagem;

    // Header page.
    TDBEdit *DBEditRcaCod;
    TBitBtn *bbRCA;
    TEdit *EditRcaDes;
    TDBEdit *DBEditCliCod;
    TBitBtn *bbCli;
    TBitBtn *bbCadCli;
    TEdit *EditCliFan;
    TEdit *EditCliCNPJCPF;
    TEdit *EditCliLimite;
    TEdit *EditCliLimiteDisp;
    TEdit *EditCliBairro;
    TEdit *EditCliLocalidade;
    TDBEdit *DBEditEmpCod;
    TBitBtn *bbEmp;
    TEdit *EditEmpDes;
    TDBRadioGroup *DBRadioGroupSta;
    TDBCheckBox *DBCheckBoxBloq;
    TBitBtn *bbDetalheBloqueio;
    TDBEdit *DBEditTCCod;
    TBitBtn *bbTC;
    TEdit *EditTcDes;
    TDBEdit *DBEditPPCod;
    TBitBtn *bbPP;
    TEdit *EditPlpgDes;
    TEdit *EditPlpgPzMedio;
    TDBEdit *DBEditOpnfCod;
    TBitBtn *bbOPNF;
    TEdit *EditOpnfDes;
    TDBEdit *DBEditDtProg;
    TDBEdit *DBEditPedCli;
    TDBRadioGroup *DBRadioGroupTipoFrete;
    TDBEdit *DBEditNfRefCod;
    TBitBtn *bbNfRefCod;
    TEdit *EditNfRefDes;
    TPanel *PanelEndereco;
    TDBEdit *DBEditCliEndCod;
    TBitBtn *bbCliEnd;
    TEdit *EditEndRua;
    TEdit *EditEndBairro;
    TEdit *EditEndFone;
    TEdit *EditEndCEP;
    TEdit *EditEndMunicipio;
    TEdit *EditEndUF;
    TEdit *EditEndLocalidade;
    TEdit *EditEndInstituicao;
    TEdit *EditEndLocCod;
    TEdit *EditEndMunCod;
    TPanel *PanelConsumidorFinal;
    TDBEdit *DBEditNomeConsumidor;
    TDBEdit *DBEditCNPJCPFConsumidor;
    TPageControl *PageControlObs;
    TMemo *MemoObsNF;
    TMemo *MemoObsPed;
    TMemo *MemoObsMapa;
    TPanel *PanelObservacoes;
    TMemo *MemoMensagemGravacao;
    // Instalments launched and the difference to the total, shown in the totals strip.
    TEdit *EditParcelasLancadas;
    TEdit *EditParcelasDiferenca;

    // The order being resumed at show (0: none).
    int PedidoRecuperar = 0;

    void GravarCabecalhoPedido();
    void GravarCabecalhoEItens();
    void HabilitarCamposCabecalho(bool habilita);
    void RecarregarPedido();
    void AtualizarEstado();
    // Opens the order dataset on one order of a company (RecarregarPedido runs).
    void AbrePedido(int pvcod, int empresa) override;

    // ---- Header selection: lookups, client, seller, plan, repricing, information pages ----
    // Set by the client and seller selections (and the order's loading).
    bool ClienteUsaFlexivel = false;  // the client's clicalcdebcred is "S"
    bool VendedorUsaFlexivel = false; // the seller's rcausadebcred is "S"
    int LocalidadeCliente = 0;        // cliloccod
    int PracaCliente = 0;             // locpraccod of the client's locality
    // " and eol_vende_cpf = 'S' " while the client is a person (or none is chosen), else empty.
    QString FiltroOperacaoCPF;
    // Empty, or the join that limits the product search to the seller's products (rcapro).
    QString FiltroProdutosVendedor;
    int VendedorListaProdutos = 0; // the seller when he has a product list, else 0

    // The user's rights on the loading and billing screens, read at creation.
    bool DireitoCarregamentoRota = false;
    bool DireitoCarregamentoPedido = false;
    bool DireitoFaturarPedido = false;

    // The header's lookups, one per code edit.
    TCriadorLookup *LookupEmpresa = nullptr;
    TCriadorLookup *LookupVendedor = nullptr;
    TCriadorLookup *LookupCliente = nullptr;
    TCriadorLookup *LookupEndereco = nullptr;
    TCriadorLookup *LookupTipoCobranca = nullptr;
    TCriadorLookup *LookupPlano = nullptr;
    TCriadorLookup *LookupOperacao = nullptr;
    TCriadorLookup *LookupNotaReferencia = nullptr;

    // "Débito/Crédito do Vendedor".
    TEdit *EditDebCredPedido;
    TEdit *EditDebCredAcumulado;
    TEdit *EditDebCredPrevisto;
    // "Histórico de Compras do Cliente" (its datasets and grids are the base's).
    TEdit *EditHistNF;
    TEdit *EditHistPedido;
    TEdit *EditHistPedCli;
    TEdit *EditHistProCod;
    TEdit *EditHistProDes;
    TEdit *EditHistProEmb;
    TBitBtn *bbHistPro;
    TBitBtn *bbSelAb;

    // The statements of every lookup of the screen (TCriadorLookup's callback).
    void MontarSQLLookup(QObject *sender, int tipo, QString &sql);
    // The client's rules once the client code was chosen or changed (a refusal clears the client
    // and what depends on it).
    void SelecionarCliente();
    void SelecionarVendedor();
    void SelecionarPlano();
    void SelecionarTipoCobranca();
    void SelecionarOperacao();
    // Reprices every item for the order's client, seller, plan and collection type, keeping each
    // item's discount ratio, and writes header and items in one transaction.
    void RecalcularPrecosItens();
    // The repricing a plan change asks for: at once, or after the question for the users who
    // hold NAO_RECALCULAR_PRECO_TROCA_PLANO; nothing for an order without items.
    void RecalcularAposTrocaPlano();
    // Seller, client, operation, plan and collection type filled, and the client's delivery
    // street, district and document when the operation issues an NF-e (the save's last header
    // check, also asked by the item line and Enter in the consumer edits); raises
    // TExcecaoDataSet on the refused field.
    void ValidarCabecalho();
    // The purchase history by the page's filters ("&Selecionar").
    void SelecionarHistorico();
    // Handlers of the header's code edits and list buttons (the edit as sender on exit).
    void bbRCAClick(QObject *sender);
    void bbCliClick(QObject *sender);
    void bbCliEndClick(QObject *sender);
    void bbTCClick(QObject *sender);
    void bbPPClick(QObject *sender);
    void bbOPNFClick(QObject *sender);
    void bbCadCliClick(QObject *sender);
    void ConsumidorKeyPress(QObject *sender, QChar &key);
    // Filling the information pages when the user moves to them.
    void PageControl1Change(QObject *sender);
    void MontaPaginasInformacao();
    void LigaLookupsCabecalho();
    // A refused client: the message (none for a silent refusal) and the client and what
    // depends on it cleared.
    void RecusaCliente(const QString &mensagem);
    // The seller's flexible balance and whether he uses it, and his product list.
    void CarregaDadosVendedor();
    // SaldoFlexivel, the order's discount and the difference, wherever the screen shows them.
    void MostraSaldoFlexivel();
    // The special-discount promotions of the order's items follow its plan and collection type.
    void AtualizaPromocoesDescontoEspecial();
    // A new order's defaults (seller, client, collection type, plan) checked as if typed.
    void ValidaPadroesNovoPedido();
    // F11: the picture of the product of the item line, else of the current item.
    void MostraImagemProduto();
    // ---- end of header selection ----

    // ---- Item line, item checks and totals ----
    // The item line also reads the header state above (LocalidadeCliente, PracaCliente, the
    // flexible-balance flags, FiltroProdutosVendedor).

    // The item line's state.
    static constexpr int ColunasPrecoProduto = 22;
    QList<Variant> PrecoProduto; // the last price row fetched (22 values, empty before one)
    double IndiceST = 0;
    double IndiceIPI = 0;
    bool DescontoQuantidadeAplicado = false;
    int SequenciaItem = 0;
    int SolicitacaoDescontoItem = 0;
    QString ValorAnteriorDesconto;
    double PesoTotal = 0; // "PESO TOTAL: " of the status bar
    TPoliticaCalculoEditValorDesc *PoliticaValorDesc;
    // Gross weight (uvepesobruto) of the packagings of the order's lines, for PesoTotal.
    QHash<int, double> PesoEmbalagem;
    // What the item dataset's before-post reads, read ahead for the rows about to be posted
    // (the line being written, every line of a general discount): one round trip in all.
    struct TLeituraItem
    {
        bool Valida = false;
        QDateTime Horario;                  // select now()
        QHash<int, QString> CalculaDebCred; // estcalcdebcred by product ('' when NULL)
        double VlST = 0;                    // f_retornar_st of the line being written
    } LeituraItem;
    // The product search has just loaded the line (leaving the code does not fetch it again).
    bool BuscaCarregouLinha = false;

    // Item line (GroupBox1): editable controls in tab order, then the display ones.
    TGroupBox *GroupBox1;
    TEdit *EditProCod;
    TEdit *EditInfoAdicional;
    TEdit *Edit1; // "Ped.Cliente"
    TEdit *EditVlVenda;
    TEdit *EditPercDescAplicado;
    TEdit *EditUVECod;
    TEdit *EditEmbDes;
    TEdit *EditMaster;
    TEdit *EditUn;
    TEdit *EditVlProduto;
    TEdit *EditVlUnit;
    TEdit *EditPercDesc;
    TEdit *EditPercAum;
    TEdit *EditEstoqueGerencial;
    TEdit *EditEstoqueContabil;
    TEdit *EditEstoqueReservado;
    TEdit *EditDescQtdeCod;
    TEdit *EditPromocao;
    TEdit *EditPviVlST;
    TEdit *EditPviVlIPI;
    TEdit *EditPviVlFinal;
    TEdit *EditPviVlFinalUnit;
    TEdit *EditPviSeq;
    // The product search mode is the product button's caption: "Pro.", "Ref." or "C.B.".
    TButton *bbPro;
    TBitBtn *bbseta;
    TBitBtn *bbOrigemPreco;
    TBitBtn *bbDescQtde;
    TSpeedButton *sbCesta;
    TDBGrid *DBGrid2;
    TLabel *LabelNaoAtendidos;
    TLabel *LabelDescontoNegado;

    // Totals strip, and the box "Flexível" of the seller's page.
    TEdit *EditTotalPercDesc;
    TDBEdit *DBEdit17; // pvvldesc
    TEdit *EditValorTabela;
    TDBEdit *DBEditVlSeguro;
    TEdit *EditSubTotal;
    TDBEdit *DBEditIndice;
    TEdit *EditQtdeItens;
    TEdit *EditVlST;
    TEdit *EditVlIPI;
    TEdit *EditVlTotal;
    TDBEdit *DBEditVlFrete;
    TGroupBox *GroupBoxFlexivel;
    TDBEdit *DBEdit20; // pvvldesc
    TEdit *EditFlexSaldo;
    TEdit *EditFlexDisponivel;

    void MontaPaginaItens();
    QWidget *MontaFaixaTotais(QWidget *pai);
    // The box "Flexível" of the seller's page (built before the strip, which wires its edits).
    QWidget *MontaCaixaFlexivel(QWidget *pai);
    void HabilitarLinhaItem(bool habilita);
    bool BuscarProduto();
    bool AbrirBuscaProduto(const QString &campo, const QString &valor);
    void CarregarDadosProduto();
    void VerificarItemRepetido();
    void AplicarDescontoQuantidade();
    void CalcularImpostosItem();
    void LimparLinhaItem();
    void IncluirItem();
    void ValidarItem();
    void GravarItem();
    int MaiorSequenciaItem();
    void SolicitarAutorizacaoDescontoItem();
    void RecalcularTotaisPedido();
    void AtualizarTotalPedido();
    // The order total shown (insurance, attended values, ST and IPI) and what the instalments lack.
    void MostraTotalPedido();
    void RatearDescontoGeral(double valorDesconto, double percDesconto);
    double MediaFlexItens();
    bool DescontoAcimaMediaFlex(double percentual, double &media);
    void VerificarAutorizacoesPendentesItens();
    void SolicitarAutorizacaoDescontoCabecalho(double percentual);
    void AtualizarPesoTotal();
    // Puts the item dataset on the line of the packaging typed (by product and packaging; with
    // repeated packagings allowed, also by EditPviSeq); false when it is not on the order.
    bool LocalizarLinhaItem();
    // Adds to a batch the reads of the item before-post for the products (returns the index of
    // the first of its two statements); after Read, Conclui… fills LeituraItem from them.
    int AdicionaLeituraGravacaoItens(TCommandBatch &leitura, const QList<int> &produtos);
    TLeituraItem ConcluiLeituraGravacaoItens(const TCommandBatch &leitura, int indice) const;

    // The item line's edits, for the base's shared steps.
    TEditsLinha EditsLinha() const override;
    void EditProCodExit(QObject *sender);
    void bbProClick(QObject *sender);
    void bbsetaClick(QObject *sender);
    void EditValorEnter(QObject *sender);
    void EditValorExit(QObject *sender);
    void EditVlVendaExit(QObject *sender);
    void EditQtdeKeyPress(QObject *sender, QChar &key);
    void EditVlVendaKeyPress(QObject *sender, QChar &key);
    void EditQtdeKeyUp(QObject *sender, int &key, TShiftState shift);
    void EditPercDescAplicadoKeyUp(QObject *sender, int &key, TShiftState shift);
    void EditPercDescAplicadoKeyPress(QObject *sender, QChar &key);
    void EditPercDescAplicadoKeyDown(QObject *sender, int &key, TShiftState shift);
    // A product is loaded in the item line of an order being edited (not yet added).
    bool LinhaItemEmDigitacao() const;
    void GroupBox1Exit(QObject *sender);
    void DBGrid2DblClick(QObject *sender);
    void DBGrid2DrawColumnCell(QObject *sender, const QRect &rect, int dataCol, TColumn *coluna,
                               TGridDrawState estado);
    void bbOrigemPrecoClick(QObject *sender);
    void sbCestaClick(QObject *sender);
    void QueryPVINewRecord(TDataSet &dataSet);
    void QueryPVIBeforePost(TDataSet &dataSet);
    void QueryPVICalcFields(TDataSet &dataSet);
    void EditTotalPercDescEnter(QObject *sender);
    void EditTotalPercDescExit(QObject *sender);
    void DBEdit17Enter(QObject *sender);
    void DBEdit17Exit(QObject *sender);
    void DBEditVlFreteKeyUp(QObject *sender, int &key, TShiftState shift);
    void DBEditVlSeguroExit(QObject *sender);
    // ---- end of item line ----

    // ---- Save and negotiated instalments ----
    void MontaPaginaPlanoNegociado();

    // The order's lines (by pviseq) and status as they were when it was loaded, created or put
    // into alteration: the save serves each line from what it held then.
    std::map<int, TLinhaCapturadaPV> LinhasCapturadas;
    void CapturaPedidoCarregado();
    // A save is running ("&Gravar" is disabled meanwhile).
    bool Gravando = false;
    // The save's input from the datasets and the screen's state.
    TPedidoGravacaoPV DadosGravacao() const;
    // The checks, the questions, the transaction and the reload; true when the order was saved.
    bool GravarPedido();
    // The order total of the totals strip ("#,##0.00" read back).
    double TotalPedidoExibido() const;

    // Page "Plano Negociado".
    TGroupBox *gbPlanoNegociado;
    TEdit *EditPlpgNumParc;
    TEdit *EditCobCod;
    TBitBtn *bbCob;
    TEdit *EditCobDes;
    TEdit *EditIntervalo;
    TMaskEdit *EditDtVenc;
    TGroupBox *gbParcelas;
    TDBGrid *DBGridPvPlpg;
    TLabel *lbTotal;
    TLabel *lbDiferenca;
    // The grid's rules (generation, redistribution, deletion, totals), shared with the
    // service-note screen.
    TGradeParcelasNegociadas *GradeParcelas = nullptr;

    // "Total Lançado" (the sum of the rows) and "Diferença" (order total less it).
    void AtualizarTotaisParcelas();
    // The page's boxes and the grid's in-place editing follow the order's editing state.
    void HabilitarPlanoNegociado(bool editando);

    void EditPlpgNumParcExit(QObject *sender);
    void EditDtVencKeyPress(QObject *sender, QChar &key);
    void gbPlanoNegociadoExit(QObject *sender);
    void DBGridPvPlpgCellClick(TColumn *column);
    // Shows a refused save where it belongs: the page "Plano Negociado", an instalment's cell, a
    // field of the order (set to 0 first when the refusal says so).
    void MostraRecusaGravacao(const TRecusaGravacaoPV &e);

    // ---- end of save ----

    // Handlers.
    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    // F12: the supervisor's authorisation of the order's discount.
    void tbAutorizacaoClick(QObject *sender);
    void tbNovoClick(QObject *sender) override;
    // A proposal's lines brought into the new order.
    void tbImportarPropostaClick(QObject *sender);
    void tbAlterarClick(QObject *sender) override;
    void tbGravarClick(QObject *sender) override;
    void tbExcluirClick(QObject *sender) override;
    void tbBuscarClick(QObject *sender) override;
    void DBRadioGroupStaClick(QObject *sender);
    void bbDetalheBloqueioClick(QObject *sender);
    bool PageControl1Changing(QObject *sender);
    void QueryPVNewRecord(TDataSet &dataSet) override;
    void QueryPVBeforePost(TDataSet &dataSet) override;
    void QueryPVAfterScroll(TDataSet &dataSet) override;
    void DsPVStateChange(QObject *sender) override;

protected:
    bool DescartaEdicao(int pvcod, int empresa) override;

private:
    void CriaDados();
    void MontaTela();
    void LeConfiguracao();
    void PreencheSituacoes();
    void ProcuraPedidoInacabado();
    void DescartaPedido(int pvcod, int empresa);
    void AbreItensEParcelas();
    void CalculaTotais();
    void TelaIndisponivel(QObject *sender);
    // The toolbar's print, map, loading and billing buttons (FormPVBotoes.cpp).
    void tbImprPedClick(QObject *sender);
    void tbMapearClick(QObject *sender);
    void tbMontarCarregamentoRotaClick(QObject *sender);
    void tbMontarCarregamentoPedidoClick(QObject *sender);
    void tbFaturarPedidoClick(QObject *sender);

    bool cancelandoEdicao_ = false;
};

extern QPointer<TFormPV> FormPV;
