#pragma once

#include "core/forms/FormBase.h"
#include "core/rules/OperacaoFiscal.h"
#include "platform/rtl/Variant.h"
#include "receiving/ArquivoXMLEntrada.h"
#include "receiving/PaineisEntrada.h"
#include "receiving/ServicoExclusaoEntrada.h"
#include "receiving/TelasEntrada.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QTextBrowser;
class TBitBtn;
class TCommandBatch;
class TComboBox;
class TDateTimePicker;
class TDataSet;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TEdit;
class TField;
class TFisNFe;
class TDetCollectionItem;
class TCapturaXMLPedido;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TProgressBar;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// "Entrada de Mercadoria" against a purchase order (classic item "ComPedEntPedCompra", form key
// "formnfpedcompra"; one instance, FormNFPedCompra). An entry always starts from an open order
// of the company: the order's supplier, operation and freight type become the header, its items
// are listed with an editable received quantity and "Calcular Nota" turns those quantities into
// the invoice's items, totals and instalments.
//
// Every dataset selects the entry by its four key columns (number, series, supplier, company:
// parameters 0 to 3) and keeps to the live header (an excluded entry, "EX", keeps its rows and
// may share those columns with its re-entry); the details follow that header's nfcod. The
// instalment and other-document panels share their checks with TFormNF (PaineisEntrada.h).
// The batches typed for the items stay in two working datasets until the save. "&Gravar" runs
// the header's checks (QueryNFBeforePost), posts the header and writes the entry
// (QueryNFAfterPost); "&Excluir" deletes a saved entry and gives its order back. "Capturar XML"
// fills the entry from the supplier's NF-e file against the order (CapturaXmlPedido.cpp).
class TFormNFPedCompra : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormNFPedCompra(QWidget *parent = nullptr);
    ~TFormNFPedCompra() override;

    // Datasets (shared connection, cached updates).
    TQuery *QueryNF = nullptr, *QueryNFI = nullptr, *QueryNFPg = nullptr, *QueryNFOD = nullptr,
           *QNfiLote = nullptr, *QLote = nullptr, *QueryPC = nullptr, *QueryPCI = nullptr,
           *QueryDoc = nullptr, *QueryCDE = nullptr, *QueryDocs = nullptr, *QueryRateio = nullptr,
           *QueryXML_NF = nullptr, *QueryXML_NFI = nullptr;
    TUpdateSQL *UsNF = nullptr, *UsNFI = nullptr, *UsNFPg = nullptr, *UsNFOD = nullptr,
               *USDoc = nullptr, *USCDE = nullptr, *USDocs = nullptr, *USRateio = nullptr;
    TDataSource *DsNF = nullptr, *DsNFI = nullptr, *DsNFPg = nullptr, *DsNFOD = nullptr,
                *DsNfiLotes = nullptr, *DsLote = nullptr, *DsPC = nullptr, *DSPCI = nullptr,
                *DSRateio = nullptr;

    // Toolbar, order group, pages.
    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbNovo = nullptr, *tbGravar = nullptr, *tbExcluir = nullptr, *tbCalcular = nullptr,
                *tbCapturarXML = nullptr, *tbBuscar = nullptr, *tbImprimir = nullptr,
                *tbAjuda = nullptr, *tbSair = nullptr;
    TGroupBox *GroupPedido = nullptr;
    TEdit *EditPed = nullptr, *EditCNPJ = nullptr, *EditForDes = nullptr;
    TDBEdit *DBEdit1 = nullptr;
    TProgressBar *pBImportar = nullptr;
    TPageControl *PageControl1 = nullptr;
    TTabSheet *TabItensPedido = nullptr, *TabCabecalho = nullptr, *TabDespesas = nullptr,
              *TabItensNota = nullptr, *TabPagamento = nullptr, *TabXML = nullptr;
    // "Itens do Pedido".
    TDBGrid *DBGridItensPedido = nullptr;
    // "Cabeçalho da Nota".
    TDBEdit *DBEdit9 = nullptr, *DBEdit3 = nullptr, *DBEdit4 = nullptr, *DBEdit8 = nullptr,
            *DBEdit19 = nullptr, *DBEdit6 = nullptr, *DBEdit7 = nullptr, *DBEdit18 = nullptr,
            *DBEdit2 = nullptr, *DBEdit20 = nullptr;
    TEdit *EditOpNFDes = nullptr;
    TComboBox *cbModelo = nullptr;
    TDBRadioGroup *DBRadioGroupTf = nullptr;
    TMemo *Mnfobs = nullptr;
    TLabel *LabelNum = nullptr, *LabelSerie = nullptr;
    // The money boxes of "Cálculo do Imposto" by column (nfbcicms … nfvoutros, nfvc).
    TDBEdit *EditorValor(const QString &coluna) const { return editsValores_.value(coluna); }
    // "Despesas" (the other documents' grid) and "Itens da Nota".
    TDBGrid *DBGrid1 = nullptr, *DBGrid2 = nullptr;
    // The batch panel of "Itens da Nota" (with batch control only): "Lotes usados" and "Dados
    // do lote".
    TPanel *Panel8 = nullptr;
    TEdit *EditLtNumero = nullptr, *EditLtQtde = nullptr;
    TDBGrid *DBGrid4 = nullptr;
    TGroupBox *GroupBox4 = nullptr;
    TDBEdit *DBEdit27 = nullptr, *DBEdit26 = nullptr;
    TDateTimePicker *DTPltValidade = nullptr;
    TBitBtn *bbEditar = nullptr, *bbGravar = nullptr, *bbCancelar = nullptr;
    // "Pagamento".
    TPanel *Panel4 = nullptr;
    TDBGrid *DBGridPg = nullptr;
    TEdit *Edit1 = nullptr, *EditTCCod = nullptr, *EditTCDes = nullptr, *Edit2 = nullptr,
          *MkVenc = nullptr;
    TSpeedButton *bbTC = nullptr;
    // "Despesas" editors whose state follows the header's.
    TPanel *Panel5 = nullptr;
    TEdit *Edit3 = nullptr, *Edit4 = nullptr, *Edit5 = nullptr, *Edit6 = nullptr, *Edit7 = nullptr,
          *Edit8 = nullptr, *Edit9 = nullptr;
    TEdit *EditTCODCod = nullptr, *EditTCODDes = nullptr, *MKDEmi = nullptr, *MKDSaid = nullptr,
          *MKVencDesp = nullptr, *EditForDes2 = nullptr, *EditOpNFDes2 = nullptr;
    TSpeedButton *bbTCOD = nullptr, *bbForn2 = nullptr, *bbOpNF2 = nullptr;
    // "Arquivo XML".
    TDBEdit *DBEdit28 = nullptr;
    QTextBrowser *WebBrowser1 = nullptr;
    TMemo *RichEditXML = nullptr;

    // The report connections of the entry's printout: RvQNF, RvQNFI, RvQNFPG and RvQNFOD
    // (the header, items, instalments and other documents on screen), as TDataSetsRave.
    QHash<QString, TDataSet *> ConexoesRelatorio() const;
    // "&Imprimir": the printer kind asked, then the page report "NotaFiscal.RAV" of the entry
    // on screen (ImprimeEntradaRelatorio) or its dot-matrix draft (ImprimeEntradaMatricial,
    // selected by MontaSQLImpressaoNota); as TFormNF prints (ImpressaoEntrada.h).
    void tbImprimirClick(QObject *sender);
    void ImprimeEntradaRelatorio();
    void ImprimeEntradaMatricial();
    static QString MontaSQLImpressaoNota();
    QString TipoImpressora() const { return tipoImpressora_; }

    // The state the screen keeps.
    const RegistroOpnf &Operacao() const { return opnf_; }
    bool ControleLote() const { return controleLote_; }
    bool Postando() const { return postando_; }

    // Life cycle and keys.
    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormDestroy(QObject *sender) override;

    // Toolbar.
    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbCalcularClick(QObject *sender);

    // The entry.
    void CarregaPedidoCompra();
    void AplicaRegrasOperacao();
    void CarregaObservacaoNota();
    void AvancaProgresso();
    void DsNFStateChange();
    void QueryNFAfterScroll();
    void QueryNFAfterCancel();
    void QueryNFNewRecord();

    // Header rules.
    void DBEdit3Change(QObject *sender);
    void DBEdit4Exit(QObject *sender);
    void DBEdit6Enter(QObject *sender);
    void DBEdit6Exit(QObject *sender);
    void DBEdit7Exit(QObject *sender);
    void DBEdit8Enter(QObject *sender);
    void DBEdit8Exit(QObject *sender);
    void DBEdit20Exit(QObject *sender);
    void DBRadioGroupTfEnter(QObject *sender);
    void DBRadioGroupTfChange(QObject *sender);
    // "Nota Fiscal já cadastrada." for a live entry of an inbound operation with the typed
    // number, series and supplier; with `parar` the post stops silently afterwards.
    void ConfereNotaCadastrada(bool parar);
    // nfqtdediasp from the supplier's delivery term (confprorrogauto "S"); an empty exit date
    // takes the emission date whatever the setting.
    void CalculaDiasAtraso();
    void PreencheNotaAjuste();
    // The lookup statement of a code control (kind 1 by code, 2 the list); empty for others.
    QString RetornaSQLBusca(QObject *controle, int tipo) const;

    // The order and "Calcular Nota".
    void QueryPCAfterScroll();
    void QueryPCIBeforePost();
    void QueryPCICalcFields();
    void QueryNFICalcFields();
    // The order items' grid: leaving it or Enter on the received quantity posts the line.
    void DBGridItensPedidoExit(QObject *sender);
    void DBGridItensPedidoKeyPress(QObject *sender, QChar &key);
    void CalculaNotaPeloPedido();
    void GeraItensPeloPedido();
    void TotalizaCabecalho();
    void GeraParcelasPeloPedido();

    // "Pagamento": the instalment panel. A row is typed in the panel and written by Enter in
    // the due date; the rows are kept numbered by due date.
    void Edit1Enter(QObject *sender);
    void Edit1Exit(QObject *sender);
    void MkVencKeyPress(QObject *sender, QChar &key);
    void DBGridPgDblClick(QObject *sender);
    void LancaParcelaPagamento();
    // True when the panel may be written: the values and, with an operation of status "G" or
    // "GC" that checks the order, the due date against the order's term of that instalment.
    bool ValidaParcelaPagamento();
    void GravaParcelaPagamento();
    void LimpaParcelaPagamento();

    // "Despesas": the other-document panel. Enter in its due date writes the typed document
    // (a new row, or the listed row of that issuer, number and series).
    void Edit6Exit(QObject *sender);
    void MKVencDespKeyPress(QObject *sender, QChar &key);
    void DBGrid1DblClick(QObject *sender);
    void Panel5Exit(QObject *sender);
    void IncluiDespesa();
    void QueryNFODCalcFields();
    void ConfereDespesaExistente();
    void CarregaDespesaEdits();
    entrada::TEditoresOutroDocumento EditoresDespesa() const;

    // Batches: the item's rows and the batch of the current row.
    void QueryNFIAfterScroll();
    void QNfiLoteAfterScroll();
    void QNfiLoteBeforeDelete();
    void QNfiLoteAfterDelete();
    // "Lotes usados": Enter in the quantity writes the typed batch for the current item when
    // the batch is known (used in this entry, or registered for the product in the company);
    // a new number opens "Dados do lote" first and is written once it is saved there.
    void EditLtNumeroExit(QObject *sender);
    void EditLtQtdeKeyPress(QObject *sender, QChar &key);
    void DBGrid4DblClick(QObject *sender);
    bool ValidaLoteDigitado();
    void IniciaNovoLote();
    void GravaLoteItem();
    void PreencheLoteItem();
    // A batch row of the item shown again (grid double-click): changed, deleted or dropped.
    void ConfereLoteDigitado();
    // "Dados do lote": a batch registered in this entry typed, changed or dropped.
    void bbEditarClick(QObject *sender);
    void bbGravarClick(QObject *sender);
    void bbCancelarClick(QObject *sender);
    void GroupBox4Exit(QObject *sender);
    bool ValidaNumeroLote();
    void GravaDadosLote();
    void EncerraEdicaoLote();

    // The checks of the header's post, in their order; each refusal is a message and a silent
    // abort (the header stays in insert). The save itself starts where they end.
    void QueryNFBeforePost();
    // The items' shares of freight, insurance and general expenses (not rounded).
    void RateiaDespesasItens();
    // True when no other document is a freight bill (operation type "CF").
    bool FaltaConhecimentoFrete();
    // False (after its message) when an item's batches do not add up to its quantity.
    bool ConfereQuantidadeLotes();
    // Every order of the items that does not take early delivery is due before `agora`.
    void ConfereEntregaAntecipada(const QDateTime &agora);
    bool ConfereCalculoImposto(bool permiteDiferenca);
    bool ConfereParcelasPedido();
    bool ConfereValorParcelasPedido();
    void ConfereTotalParcelas();
    // The items' sums the header's boxes are compared with.
    struct TTotaisItens
    {
        double Produtos = 0, BaseICMS = 0, ICMS = 0, BaseICMSSub = 0, ICMSSub = 0, IPI = 0,
               OutrasDespesas = 0, Total = 0;
        double Vendor = 0; // the vendor total: nfivendor / 100 × nfivt summed
    };
    TTotaisItens SomaTotaisItens();
    bool ConfereTotaisCabecalho(bool permiteDiferenca, const TTotaisItens &totais);
    bool ConfereDespesasNaoRateadas();

    // The posting (FormNFPedCompraGravacao.cpp), run by "&Gravar" once the checks pass and the
    // header is posted into its cache: the whole entry in one transaction, the locks first
    // (entrada::TravaEntradaPedido). A failure raises with the caches still pending.
    void QueryNFAfterPost();
    void GravaDespesas(TCommandBatch &lote);
    void GravaItens(TCommandBatch &lote);
    // The stored lines' costs (CalculaCustoEntradaItem), suggested sale value and stock row.
    void AtualizaEstoqueItens();
    void LancaContasPagarDespesas();
    void LancaContaPagarDespesa();
    void GravaPagamentos();
    int LancaContaPagarNota(double total);
    void LancaParcelaContaPagar(int titulo, int &n, double parteVendor);
    void AtualizaPedidoCompra();
    void GravaObservacaoNota();
    void GravaLotes();
    // One batch row of the entry as GravaLotes reads it (once, grouped by batch).
    struct TLinhaLoteNota
    {
        double Quantidade = 0, Multiplo = 0;
        int Embalagem = 0;
        Variant Classificacao, Validade;
    };
    double GravaLotesItemNota(int id, const QString &numero, int produto,
                              const std::vector<TLinhaLoteNota> &linhas);
    // After the commit: the captured file, when it is the stored entry's note, filed by the
    // entry screen's rule (ArquivaXMLEntrada); a failure to file it is only a warning.
    void ArquivaXMLCapturado(const QString &chaveGravada);

    // The deletion (FormNFPedCompraExclusao.cpp): the questions, the free stock of an updated
    // entry, and the deletion in one transaction with the checks repeated under its locks.
    bool ConfereEstoqueExclusao();
    void ExcluiNota();
    void EstornaEstoque(int nfcod, const QString &statusNota);
    void MontaRestauracaoCusto(int nfcod, int produto,
                               TServicoExclusaoEntrada::TAtualizacaoEstoque &est);
    void EstornaLotes(int nfcod);

    // The search statement of the entries (the company is the session's).
    static QString SQLBuscaEntradas();
    // The open orders of the session's company for "&Novo".
    static QString SQLPedidosAbertos();

private:
    // What one posting works with.
    struct TGravacao
    {
        QDateTime Agora;
        int Empresa = 0, Pedido = 0, Nfcod = 0;
        double Vendor = 0;
        TCommandBatch *Lote = nullptr;
        std::vector<std::pair<QString, Variant>> LinhasLote; // nfilote rows, after their batches
    };
    TGravacao gravacao_;
    void InsereDocumento(int titulo, int parcela, const QList<QPair<QString, Variant>> &colunas);
    Variant ContaOperacao() const;
    Variant CentroCustoOperacao() const;
    void RestauraCabecalho(const QList<QPair<QString, Variant>> &valores);
    void MontaDados();
    void MontaTela();
    void MontaPaginaCabecalho(QWidget *p);
    void MontaPaginaPagamento(QWidget *p);
    void MontaPaginaDespesas(QWidget *p);
    void MontaPainelLotes();
    // QNfiLote to the current item's rows (compared by value, no packaging as 0).
    void FiltraLotesItem();
    // QLote to one batch of a product (compared by value: the number is never put in a
    // filter's text).
    void FiltraLote(const QString &numero, int produto);
    bool LoteEmEdicao() const;
    bool LembraGravarLote();
    TField &CampoItem(const char *nome) const;
    // The batch row of the typed number for the current item (by number, product, packaging).
    bool LocalizaLoteItem(const QString &numero);
    void IncluiLoteExistente();
    bool Editando() const;
    TField &CampoNF(const char *nome) const;
    // Reopens a dataset of the entry with the header's four key columns.
    void ReabrePorNota(TQuery *query);

    QHash<QString, TDBEdit *> editsValores_;
    RegistroOpnf opnf_;
    QString tipoImpressora_; // "MATRICIAL" or "JATO" as the printer-kind dialog last gave it
    bool podeIncluir_ = false, podeAlterar_ = false, podeExcluir_ = false;
    bool controleLote_ = false;
    bool postando_ = false;
    QString observacaoCarregada_;
    // What the header editors held on entering.
    QString emissaoEntrada_, lancamentoEntrada_, tipoFreteEntrada_;
    // A product's description (section, brand and packaging) and reference, read once per
    // product and packaging; a collection type's description, once per code.
    QPair<QString, QString> DescricaoProduto(int produto, int embalagem);
    QHash<QPair<int, int>, QPair<QString, QString>> descricoesProduto_;
    QHash<int, QString> cobrancas_;
    QHash<QString, QStringList> descricoesDespesa_; // by "operation|issuer|collection type"
    QString parcelaEntrada_;                        // Edit1's text on entering
    entrada::TEditoresParcela editoresParcela_;     // the "Pagamento" panel's editors
    QDateTime lancamentoDespesa_;
    QPair<QString, int> loteExcluido_; // the batch row being deleted: number and product
    // The batch in use: filled when a typed number is recognised or saved in "Dados do lote".
    struct TLoteTrabalho
    {
        int Id = 0;
        QString Numero, Classificacao;
        QDate Validade;
    };
    TLoteTrabalho lote_;
    QPair<QString, int> filtroLote_; // QLote's batch: number and product
    QPair<int, int> filtroItemLote_; // QNfiLote's item: product and packaging (none: 0)
    QString loteNumeroAntigo_;       // the batch's number when "Editar" was pressed
    int saidasDadosLote_ = 0;        // leaves of "Dados do lote" while a batch is typed
    bool duploCliqueLote_ = false;   // the batch grid's double-click is loading the edits
    bool renomeandoLotes_ = false;   // the entry's rows of a batch renamed (filters kept)

public:
    // The supplier's NF-e XML captured against the order (CapturaXmlPedido.cpp): the file read
    // and checked, the order's received quantities filled from it, the invoice calculated from
    // the order, the file's header, items and instalments loaded into QueryXML_NF/QueryXML_NFI
    // and confronted with the invoice, which takes the file's values. Every stage writes the
    // HTML critique report (RichEditXML, shown in WebBrowser1); nothing is saved.
    void tbCapturarXMLClick(QObject *sender);
    // The capture of the chosen file (the handler past its refusals and the dialog); true when
    // the file's note was taken into the entry.
    bool CapturaArquivoXML(const QString &arquivo);
    const TXMLCapturado &XMLCapturado() const { return xmlCapturado_; }
    // The screen's NF-e component (reads files only).
    TFisNFe &FisNFe1();
    bool CriticaXML();
    bool ConfereNotaJaCadastradaXML();
    bool ConfereDestinatarioXML();
    bool ConfereFornecedorXML();
    bool LocalizaProdutoFornecedor(const TDetCollectionItem &det);
    bool ConfereEmbalagensEntrada();
    bool ConfereCFOPReverso(const TDetCollectionItem &det);
    bool ConfereCSTReverso(const TDetCollectionItem &det);
    void PreencheQuantidadesPedidoXML();
    void InsereNotaXML();
    void InsereCabecalhoXML();
    void InsereItensXML();
    void TotalizaCabecalhoXML();
    void GeraParcelasXML();
    bool LocalizaProdutoItemXML(const TDetCollectionItem &det);
    void PreencheItemXML(const TDetCollectionItem &det);
    void PreencheCFOPEntradaXML(const TDetCollectionItem &det);
    void PreencheICMSItemXML(const TDetCollectionItem &det);
    void PreencheICMSSimplesXML(const TDetCollectionItem &det);
    void PreencheIPIItemXML(const TDetCollectionItem &det);
    void PreenchePISItemXML(const TDetCollectionItem &det);
    void PreencheCOFINSItemXML(const TDetCollectionItem &det);
    void ConfrontaNotaPedido();
    void CopiaCabecalhoXML();
    void ConfrontaItensPedidoNota();
    void ConfrontaTotaisPedidoNota();
    // A divergence row captioned `rotulo` when the two values of the column differ; the
    // note's value is then written into the invoice's.
    void ConfereCampoPedidoNota(TDataSet *destino, TDataSet *origem, const QString &coluna,
                                const QString &rotulo);
    void ConfereValorUnitario(double valorPedido, double valorNota);
    // The report's pieces. Texts taken from the file reach them already escaped.
    static QString MontaTextoCor(const QString &texto, bool negrito, const QString &cor,
                                 const QString &estilo = QString());
    static QString MontaCelula(const QString &conteudo, int largura,
                               const QString &estilo = QString());
    static QString MontaLinhaTabela(const QStringList &valores);
    static QString MontaTabela(const QString &conteudo, bool fecha, const QString &largura);
    static QString MontaSeparador();
    static QString MontaLinhaDivergencia(const QString &rotulo, const QString &valorPedido,
                                         const QString &valorNota, const QString &tipo);
    // Appends a line to the report; the view shows it when the capture ends (MostraCritica).
    void EscreveCritica(const QString &texto);
    void MostraCritica();
    // The report as a page ("<html><body …>" + the lines + "</body></html>").
    QString PaginaCritica() const;
    int CriticasXML() const;

private:
    TCapturaXMLPedido &CapturaXML();
    bool CapturaNotaXML();
    // The file of the last capture that took its note, as read (filed by the posting).
    TXMLCapturado xmlCapturado_;
    TCapturaXMLPedido *capturaXML_ = nullptr; // a child of the screen, made on first use
    QElapsedTimer repinturaProgresso_;        // AvancaProgresso's last repaint
};

extern QPointer<TFormNFPedCompra> FormNFPedCompra;
