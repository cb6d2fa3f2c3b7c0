#pragma once

#include "core/forms/FormBase.h"
#include "core/rules/OperacaoFiscal.h"
#include "receiving/ArquivoXMLEntrada.h"
#include "receiving/PaineisEntrada.h"
#include "receiving/ServicoEntradaNF.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class TComboBox;
class TCommandBatch;
class TDataSet;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TProgressBar;
class TQuery;
class TSpeedButton;
class TButton;
class TCriadorLookup;
class TPainelGRID;
class TField;
class TTabSheet;
class TToolBar;
class TToolButton;
class TUpdateSQL;
struct TPostagemItemNF;
class TTaxasCustoFornecedor;
class TCapturaXMLNF;
struct TRegraPisCofinsNF;

// "Entrada de Mercadoria" (classic item "confnf", form key "formnf"; one instance, FormNF): the
// entry of an inbound invoice (supplier invoice, client return, adjustment, transfer) with its
// items, other documents, NF-e data and payable. The entry is typed into cached datasets and
// written only by the save sequence; a saved entry is never altered here, only excluded.
//
// This class holds the data model, the life cycle, the states and toolbar, the operation set-up,
// the loading and defaults and the save and delete sequences. The field handlers of the header,
// item and other-document editors, the save's steps and the deletion itself are filled in by
// the later goods-receipt work through the virtual steps below.
class TFormNF : public TFormBase
{
    Q_OBJECT
    friend class TCapturaXMLNF;

public:
    explicit TFormNF(QWidget *parent = nullptr);
    ~TFormNF() override;

    // Datasets (shared connection, cached updates).
    TQuery *QueryNF = nullptr, *QueryNFI = nullptr, *QueryNFOD = nullptr, *QueryNFE = nullptr,
           *QueryCPR = nullptr, *QueryCPRPg = nullptr, *QueryDoc = nullptr, *QueryCDE = nullptr,
           *QueryDocs = nullptr, *QFaturas = nullptr, *QueryNFIUE = nullptr,
           *QueryExecutar = nullptr;
    TUpdateSQL *UsNF = nullptr, *UsNFI = nullptr, *UsNFOD = nullptr, *USNFE = nullptr,
               *UsCPR = nullptr, *UsCPRPg = nullptr, *USDoc = nullptr, *USCDE = nullptr,
               *USDocs = nullptr;
    TDataSource *DsNF = nullptr, *DsNFI = nullptr, *DsNFOD = nullptr, *DsNFE = nullptr,
                *DsCPR = nullptr, *DsCPRPg = nullptr, *DsFaturas = nullptr, *DsNFIUE = nullptr;

    // Toolbar and pages.
    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbNovo = nullptr, *tbAlterar = nullptr, *tbGravar = nullptr, *tbExcluir = nullptr,
                *tbBuscar = nullptr, *tbImprimir = nullptr, *tbAtualizar = nullptr,
                *tbAjuda = nullptr, *tbEntradaFrete = nullptr, *tbSair = nullptr;
    TPanel *PanelTitulo = nullptr;
    TProgressBar *pBImportar = nullptr;
    TPageControl *PageControl1 = nullptr;
    TTabSheet *TabSheet1 = nullptr, *TabSheet3 = nullptr, *TabSheet2 = nullptr,
              *TabSheet6 = nullptr, *TabSheet5 = nullptr, *TabSheet4 = nullptr;

    // Header editors (page "Notas Fiscais").
    TDBEdit *DBEditOPNFCod = nullptr, *DBEdit1 = nullptr, *DBEditPed = nullptr,
            *DBEditNFNum = nullptr, *DBEditNFSerie = nullptr, *DBEdit6 = nullptr,
            *DBEdit7 = nullptr, *DBEditNFCadHorario = nullptr, *DBEditNFVol = nullptr,
            *DBEditNFPesoBruto = nullptr, *DBEdit23 = nullptr, *DBEdit24 = nullptr,
            *DBEdit25 = nullptr, *DBEditRca = nullptr;
    TEdit *EditOpNFDes = nullptr, *EditCNPJ = nullptr, *EditForDes = nullptr, *EditForFan = nullptr,
          *EditCentroCustoCod = nullptr, *EditCentroCustoDes = nullptr, *EditContaCod = nullptr,
          *EditContaDes = nullptr, *EditTDVNFDes = nullptr, *EditTDVNFPenalidade = nullptr,
          *EditRcaDes = nullptr;
    TSpeedButton *bbOpNF = nullptr, *bbForn = nullptr, *bbPed = nullptr, *bbCentroCusto = nullptr,
                 *bbConta = nullptr, *bbTDVNF = nullptr, *bbrca = nullptr, *sbaddfor = nullptr;
    TLabel *LabelForn = nullptr, *LabelPed = nullptr;
    TDBRadioGroup *DBRadioGroupTf = nullptr;
    TComboBox *cbModelo = nullptr;
    TMemo *Mnfobs = nullptr;
    TGroupBox *GroupNFDev = nullptr;
    // Instalments ("Condições de Pagamento").
    TEdit *EditCprpgCod = nullptr, *EditTCCod = nullptr, *EditTCDes = nullptr,
          *EditCprpgValor = nullptr, *MkVenc = nullptr;
    TSpeedButton *bbTC = nullptr;
    TDBGrid *DBGridCP = nullptr;
    // The grid panel over DBGridCP: the number is its key editor (leaving it on an instalment
    // already typed asks what to do with it, a double click brings a row's number back), it
    // keeps the sum of cprpgv and a deletion through it runs DescontaParcelaExcluida. Enter on
    // the due date stays the screen's (MkVencKeyPress → IncluiCondicoes); the number the
    // addition leaves in its editor is left again without the question.
    TPainelGRID *PainelParcelas = nullptr;
    // Other documents ("Despesas").
    TPanel *Panel5 = nullptr;
    TEdit *Edit3 = nullptr, *Edit4 = nullptr, *Edit5 = nullptr, *Edit6 = nullptr, *Edit7 = nullptr,
          *Edit8 = nullptr, *Edit9 = nullptr, *EditNFODObs = nullptr;
    TEdit *EditTCODCod = nullptr, *EditTCODDes = nullptr, *MKDEmi = nullptr, *MKDSaid = nullptr,
          *MKVencDesp = nullptr, *EditForDes2 = nullptr, *EditOpNFDes2 = nullptr;
    TSpeedButton *bbTCOD = nullptr, *bbForn2 = nullptr, *bbOpNF2 = nullptr;
    TDBGrid *DBGrid1 = nullptr;
    // Items ("Itens").
    TDBGrid *DBGrid2 = nullptr, *DBGridUltEnt = nullptr;
    TSpeedButton *bbPro = nullptr, *bbCFOP = nullptr, *bbCST = nullptr, *bbCSOSN = nullptr,
                 *bbCSTIPI = nullptr, *bbCSTPISCOFINS = nullptr;
    // NF-e data, capture and purchase-order check.
    TDBEdit *DBEdit28 = nullptr; // the access key
    TMemo *RichEditXML = nullptr, *RichEdit1 = nullptr;
    TButton *bbCapturarXML = nullptr, *BitBtn2 = nullptr;
    // Totals.
    TLabel *lbTotalParcelas = nullptr, *lbDifTotalNF = nullptr, *lbTotalNFOD = nullptr,
           *lbTotalBCICMS = nullptr, *lbTotalVLICMS = nullptr, *lbTotalBCICMSST = nullptr,
           *lbTotalVLICMSST = nullptr, *lbTotalFrete = nullptr, *lbTotalSeguro = nullptr,
           *lbTotalDesconto = nullptr, *lbTotalIsento = nullptr, *lbTotalIPI = nullptr,
           *lbTotalVlProdutos = nullptr, *lbTotalDespNaoRateadas = nullptr;

    // An item editor or its label by component name (the 35 of HabilitaEditsItem and the rest
    // of the item panel).
    TEdit *EditoItem(const QString &nome) const { return editsItem_.value(nome); }

    // The state the screen keeps.
    const RegistroOpnf &Operacao() const { return opnf_; }
    bool NaoMovimentaEstoque() const { return naoMovimentaEstoque_; }
    const TTotaisEntradaNF &Totais() const { return totais_; }

    // Handlers.
    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormDestroy(QObject *sender) override;
    // The captured XML is dropped; a typed entry asks before closing (FechaFormularioDataSet).
    void FormClose(QObject *sender, TCloseAction &action) override;
    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    // "&Imprimir" (FormNFImpressao.cpp): the printer kind asked, then the page report
    // (ImprimeNotaRave) or the dot-matrix draft (ImprimeNotaMatricial).
    void tbImprimirClick(QObject *sender);
    void ImprimeNotaRave();
    void ImprimeNotaMatricial();
    // The draft's selection of the current entry (its key as parameters :0 to :3).
    QString MontaSQLImpressaoMatricial() const;
    QString TipoImpressora() const { return tipoImpressora_; }
    void DsNFStateChange();
    void QueryNFAfterCancel();
    void QueryNFAfterScroll();
    void QueryNFNewRecord();
    void QueryNFINewRecord();
    void QueryNFICalcFields();
    void QueryNFODNewRecord();
    void QueryNFODCalcFields();
    void QueryNFENewRecord();
    void QueryCPRPgNewRecord();
    void QueryCPRPgBeforePost();
    void QueryCPRPgBeforeDelete();
    double ValorParcelaExcluida() const { return valorParcelaExcluida_; }

    // Operation set-up and lookups.
    void ConfiguraTelaOperacao();
    TContextoPesquisaNF ContextoPesquisa() const;
    void RetornaSQLPesquisa(QObject *sender, int tipo, QString &sql) const;
    void VerificaNotaDuplicada(bool parar);
    // The returned invoice of a client return: found, it fills the invoice key and the sales
    // representative; not found (or no operation or client) the warning is shown, the return
    // fields are cleared and the exit stops silently.
    void ValidaNotaDevolvida();
    void FocaTipoFrete();
    void PreencheDataSaida();
    void HabilitaEditsItem(bool habilitar);
    void ReabreConsultaPorNota(TQuery *query);
    void MostraTotais();

    // Header editors.
    void bbOpNFClick(QObject *sender);
    void bbFornClick(QObject *sender);
    void sbaddforClick(QObject *sender);
    void EditCNPJEnter(QObject *sender);
    void EditCNPJChange(QObject *sender);
    void EditCNPJExit(QObject *sender);
    void EditCNPJKeyPress(QObject *sender, QChar &key);
    void bbPedClick(QObject *sender);
    void DBEditNFNumChange(QObject *sender);
    void DBEditNFSerieExit(QObject *sender);
    void DBEdit6Enter(QObject *sender);
    void DBEdit6Exit(QObject *sender);
    void DBEdit7Exit(QObject *sender);
    void DBEditNFCadHorarioExit(QObject *sender);
    void DBRadioGroupTfEnter(QObject *sender);
    void DBRadioGroupTfChange(QObject *sender);
    void DBEdit23Exit(QObject *sender);
    void DBEdit24Exit(QObject *sender);
    void DBEdit25Enter(QObject *sender);
    void DBEdit25Change(QObject *sender);
    void DBEdit25Exit(QObject *sender);
    void DBEdit25KeyPress(QObject *sender, QChar &key);
    void bbTDVNFClick(QObject *sender);
    // True when an other document of the entry has an operation of type "CF".
    bool ExisteDespesaFrete();

    // Other-document editors (panel Panel5 of "Despesas").
    void Edit3Enter(QObject *sender);
    void Edit3Change(QObject *sender);
    void Edit3Exit(QObject *sender);
    void bbOpNF2Click(QObject *sender);
    void Edit4Enter(QObject *sender);
    void Edit4Change(QObject *sender);
    void Edit4Exit(QObject *sender);
    void bbForn2Click(QObject *sender);
    void Edit6Exit(QObject *sender);
    void EditTCODCodEnter(QObject *sender);
    void EditTCODCodChange(QObject *sender);
    void EditTCODCodExit(QObject *sender);
    void EditTCODCodKeyPress(QObject *sender, QChar &key);
    void bbTCODClick(QObject *sender);
    void Panel5Exit(QObject *sender);
    void DBGrid1DblClick(QObject *sender);

    // Other documents of the entry.
    void IncluiOutroDocumento();
    bool ValidaOutroDocumento();
    void IncluiOutroDocumentoLinha();
    void GravaOutroDocumento();
    void TrataOutroDocumentoExistente();
    void CarregaOutroDocumento();
    bool ExisteConhecimentoFrete();
    void LimpaOutroDocumento();
    // The panel's editors for the shared other-document routines.
    entrada::TEditoresOutroDocumento EditoresOutroDocumento() const;

    // Instalments ("Condições de Pagamento").
    void IncluiCondicoes();
    bool ValidaParcela();
    void GravaParcela();
    void DescontaParcelaExcluida();
    // The once-per-entry answer to the past-due question (cleared by "&Novo").
    bool VencimentoAnteriorConfirmado() const { return vencimentoConfirmado_; }

    // Purchase order of the entry.
    void VerificaItemPedido();
    bool VerificaQuantidadeBonificacao();
    void ConfirmaContinuacao(const QString &texto, QWidget *controle);
    void CarregaDadosPedido();

    // Item editors (panel PanelProduto of "Itens"; FormNFItens.cpp).
    TPanel *PanelProduto = nullptr;
    TSpeedButton *sbaddpro = nullptr;
    void LigaEditoresItem();
    void PanelProdutoExit(QObject *sender);
    void Edit10Enter(QObject *sender);
    void Edit10Change(QObject *sender);
    void Edit10KeyPress(QObject *sender, QChar &key);
    void Edit10Exit(QObject *sender);
    void DBGrid2DblClick(QObject *sender);
    void sbaddproClick(QObject *sender);
    void EditValorExit(QObject *sender);
    void EditAliqICMSExit(QObject *sender);
    void bbCFOPClick(QObject *sender);
    // The product typed in Edit10 (code, reference or bar code by bbPro's mode): true when a
    // product and packaging were found or chosen.
    bool BuscaProdutoNota();
    void CarregaItemNosEdits();
    // The supplier's other expenses of `valor` for the product (fpepercoutrasdespforn %).
    double CalculaOutrasDespesasFornecedor(int fornecedor, int produto, double valor);

    // Item tax defaults: the last entry of the product and the PIS/COFINS rule.
    void AbreUltimasEntradas();
    void SugereTributacaoUltimaEntrada();
    void VerificaCSTPisCofins(int operacao, int produto);
    void AplicaPisCofinsItem();
    // The same with the product's rule already read.
    void AplicaPisCofinsItem(const TRegraPisCofinsNF &regra);

    // Item validation and posting.
    void TrataItemExistente();
    void CarregaEmbalagemProduto();
    bool ValidaItem();
    void GravaItem();
    void PreencheEmbalagemCompra();
    void PreencheBaseDebitoCredito();
    void IncluiItemPedido();
    void IncluiItemBonificacao();

    // Item post: credit flags and the entry tax rule (tribentr), corrections reported in
    // RichEdit1.
    void QueryNFIBeforePost();
    void ConfereTributacaoEntrada();
    // The same with what the post already read.
    void ConfereTributacaoEntrada(const TPostagemItemNF &dados);
    // While set, posting an item with a pending quantity asks whether to go on. The item
    // editor and the capture set it around their posts; the save asks once per pending item
    // before its transaction and posts without asking.
    bool PerguntaPendencia() const { return perguntaPendencia_; }
    void SetPerguntaPendencia(bool pergunta) { perguntaPendencia_ = pergunta; }
    // The question for the current item: true when it has no pending quantity or the user
    // answered Yes.
    bool ConfirmaItemPendente();

    // The server's date and time read when the current save began.
    const QDateTime &HorarioGravacao() const { return horarioGravacao_; }
    void SetHorarioGravacao(const QDateTime &horario) { horarioGravacao_ = horario; }
    // True while "&Gravar" runs: the item posts of the save ask nothing (the pending question
    // was asked once per pending item before the transaction, PerguntaItensPendentes).
    bool Gravando() const { return gravando_; }
    // "O produto … foi marcado como pendente, deseja continuar mesmo assim?" for every item
    // with a pending quantity; anything but Yes stops the save silently.
    void PerguntaItensPendentes();
    // True when the save's second order check said the order is to be marked received.
    bool MarcaPedido() const { return marcaPedido_; }
    void SetMarcaPedido(bool marca) { marcaPedido_ = marca; }

    // The save's steps, in the order tbGravarClick runs them (public: the save drives them and
    // so do the tests, one by one inside a transaction). The steps not built yet raise
    // "Função ainda não disponível: gravação de entradas".
    virtual bool VerificaPedidoCompra();
    // Marks the order "FT" when MarcaPedido(), under the order's row lock (first in the
    // transaction); an order closed meanwhile refuses the save.
    virtual void FechaPedidoCompra();
    // The stock on order of the marked order's products (after the stock rows are locked).
    virtual void AtualizaEstoqueCompraPedido();
    virtual void PreparaNotaAjuste();
    virtual void PostaCabecalho();
    virtual void RemoveSugestoesPreco();
    virtual void CompletaNFE();
    virtual void AtualizaOutrosDocumentos();
    virtual void FinalizaItensNota();
    virtual void GeraContasPagar();
    virtual void LancaCreditoDevolucao();
    // Parts of the payable steps: the current other document's title, the entry's title of
    // `total`, and the current instalment (position k) with its document.
    void GeraContaPagarOutroDocumento();
    void InsereTituloPagar(double total);
    void AtualizaParcelaDocumento(int k);
    // GeraContasPagar has already applied QueryCPR and QueryCPRPg (the documents refer to the
    // instalments): they are not applied again here, only committed by ConfirmaCaches.
    virtual void AplicaAtualizacoes();
    virtual void GravaObservacao();
    virtual void ExecutaAtualizacaoEntrada();
    virtual void LancaEntradaCega();
    virtual void AtualizaDetalheDevolucao();
    virtual void ConfirmaCaches();
    virtual void GravaXMLEntrada();
    // The deletion of an entry once its checks passed.
    virtual void ExcluiNota();

    // Posting the header (FormNFGravacao.cpp): the last gate before the cached rows are applied.
    // Completes the derived columns, apportions the header's expenses over the items and refuses
    // an entry whose header, items, other documents, instalments, dates, costs or access key do
    // not agree. The own-issue number is drawn inside the save's transaction (NumeraNotaPropria).
    void QueryNFBeforePost();
    void RateiaDespesasItens();
    void ConfereDiferencaCusto();
    void ConfereDespesasNaoRateadas();
    void ConfereTotalParcelas();
    void ConfereCabecalhoItens();
    // Inside the transaction, after the order and before any stock row: the own-issue number and
    // series from "f_seqnf", rolled back with a failed save.
    virtual void NumeraNotaPropria();
    void CarregaObservacao();
    void AvancaProgresso();
    // The supplier's XML captured for the entry being typed, filed by GravaXMLEntrada after the
    // save commits (cleared then, and by "&Novo").
    void DefineXMLCapturado(const TXMLCapturado &xml) { xmlCapturado_ = xml; }
    const TXMLCapturado &XMLCapturado() const { return xmlCapturado_; }
    // Stock moves of the current item (MovimentoEstoqueEntrada.cpp).
    void LancaEstoqueItem();
    void CalculaValorVendaSugerido();
    // Locks, in one statement and ascending product order, the stock rows of every product the
    // save touches (the entry's and, when it marks an order, the order's).
    void TravaEstoqueEntrada();
    // Field handlers and tax-rate entry (FormNFCampos.cpp).
    TDBEdit *DBEdit2 = nullptr, *DBEdit5 = nullptr; // the total and the products' value
    TSpeedButton *bbseta = nullptr;
    TDBEdit *EditorValorNF(const QString &nome) const { return editsValores_.value(nome); }
    void EditAliqCredSNExit(QObject *sender);
    void EditAliqICMSSTExit(QObject *sender);
    void EditAliqIPIExit(QObject *sender);
    void EditAliqPisExit(QObject *sender);
    void EditAliqCofinsExit(QObject *sender);
    void DBEdit5Exit(QObject *sender);
    void DBEdit2Enter(QObject *sender);
    void DBEdit2Exit(QObject *sender);
    void EditDespNRatKeyPress(QObject *sender, QChar &key);
    void MkVencKeyPress(QObject *sender, QChar &key);
    void MKVencDespKeyPress(QObject *sender, QChar &key);
    void TabSheet4Exit(QObject *sender);
    void bbsetaClick(QObject *sender);
    void bbProClick(QObject *sender);
    void BitBtn2Click(QObject *sender);
    void tbAtualizarClick(QObject *sender);
    void EntradaFreteClick(QObject *sender);
    void FormPaint(QObject *sender);
    // The supplier's NF-e XML capture (CapturaXMLEntrada.cpp): the button runs it; the capture
    // and its NF-e component live until a new entry is started or the entry is saved.
    void bbCapturarXMLClick(QObject *sender);
    TCapturaXMLNF &CapturaXMLNF();

private:
    std::shared_ptr<TCapturaXMLNF> captura_;
    void MontaValoresCabecalho();
    void LigaEditoresCampos();
    double ValorEditorItem(const char *nome) const;
    // A tax of the item: quantity × pauta / 100 with a pauta, else base × rate / 100 (two
    // decimals, halves to even).
    double ValorTributoItem(const char *aliquota, const char *pauta, double base) const;
    QHash<QString, TDBEdit *> editsValores_;

    // A dataset's controls disabled while the guard lives (enabled again on every way out).
    class TControlesDesligados
    {
    public:
        explicit TControlesDesligados(TDataSet *dataSet);
        ~TControlesDesligados();
        TControlesDesligados(const TControlesDesligados &) = delete;
        TControlesDesligados &operator=(const TControlesDesligados &) = delete;

    private:
        TDataSet *dataSet_;
    };
    void LigaEditores();
    void SomaParcelas(double delta);
    void CriaPainelParcelas();
    // The panel's sum of cprpgv follows the screen's instalment total (rows added by
    // IncluiCondicoes, an entry loaded, instalments cleared).
    void AlinhaTotalPainelParcelas();
    TField &CampoNF(const char *nome) const;
    void MontaDados();
    void MontaTela();
    void MontaPaginaNotas(QWidget *p);
    void MontaPaginaDespesas(QWidget *p);
    void MontaPaginaItens(QWidget *p);
    void MostraMensagemFalha(const Exception &e);
    bool Editando() const;

    QHash<QString, TEdit *> editsItem_;
    QHash<QString, TLabel *> labelsItem_;
    RegistroOpnf opnf_;
    bool naoMovimentaEstoque_ = true;
    bool podeIncluir_ = false, podeAlterar_ = false, podeExcluir_ = false;
    QString tipoImpressora_; // "MATRICIAL" or "JATO" as the printer-kind dialog last gave it
    bool creditoPisCofins_ = false;
    double margemItemMin_ = 0, margemItemMax_ = 0;
    bool parcelasAutorizacao_ = false;
    double valorParcelaExcluida_ = 0;
    QDateTime horarioGravacao_; // the server's date and time the save's steps use
    bool marcaPedido_ = false;
    bool vencimentoConfirmado_ = false;
    // The number IncluiCondicoes left in EditCprpgCod (the instalment just added): leaving it
    // untouched asks nothing; typed over, or brought back by a double click, it is asked about.
    QString numeroParcelaIncluida_;
    // The header was validated and posted by this save: the save's own later posts of the
    // header (the own-issue number) do not validate again.
    bool cabecalhoValidado_ = false;
    bool gravando_ = false;
    QString observacaoCarregada_; // the observation last loaded or saved
    TXMLCapturado xmlCapturado_;
    // The items' stock statements and suggestions of the save, sent together after the items.
    TCommandBatch *loteItens_ = nullptr;
    // The costs of each item ([purchase, accounting], by row) computed by the header check of
    // this save, for the items' step (their values do not change in between).
    std::vector<Variant> custosItens_;
    // The supplier's rates and the cost flags of the entry's products, read once by the header
    // check and used again by the items' step of the same save, which drops them.
    std::shared_ptr<const TTaxasCustoFornecedor> taxasCusto_;
    // While the save walks every item (apportioning, numbering) the posts find what they read
    // here, read for all the items at once (LePostagensItens, dropped when the returned guard
    // goes); null otherwise.
    std::shared_ptr<QHash<int, TPostagemItemNF>> postagensItens_;
    std::shared_ptr<void> LePostagensItens();
    std::vector<int> ProdutosItens();
    TPostagemItemNF PostagemItem(int produto);
    // What the header editors remember on entering.
    QString cnpjEntrada_, forDesEntrada_, forFanEntrada_, dataEmiEntrada_;
    QString tipoFreteEntrada_;
    // Lookups of the code editors whose handlers decide when they run.
    TCriadorLookup *lookupOperacao_ = nullptr, *lookupOperacaoDespesa_ = nullptr,
                   *lookupFornecedorDespesa_ = nullptr, *lookupCobrancaDespesa_ = nullptr,
                   *lookupMotivo_ = nullptr, *lookupPedido_ = nullptr;
    QDateTime lancamentoDespesa_; // the server's date and time read by ValidaOutroDocumento
    // Item editors: the lookup of the CFOP, the pending question's switch and the adding or
    // removing of an item row's values to the running totals.
    TCriadorLookup *lookupCFOP_ = nullptr;
    bool perguntaPendencia_ = false;
    // While set, SomaItemTotais only adds up: whoever set it shows the totals once at the end.
    bool totaisSuspensos_ = false;
    void SomaItemTotais(double sinal);
    void LimpaEditoresItem();
    TTotaisEntradaNF totais_;
    TCacheDescricoesNF descricoes_;
    TCustoPrevistoNF custoPrevisto_;
};

extern QPointer<TFormNF> FormNF;
