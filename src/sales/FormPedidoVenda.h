#pragma once

#include "core/forms/FormBase.h"
#include "platform/db/DBTypes.h"

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <vector>

class TBitBtn;
class TColumn;
class TCriadorLookup;
class TCommandBatch;
class TDataSet;
class TDataSource;
struct TFaixaDescontoQtde;
struct TImpressaoPedido;
struct TProdutoDigitadoPV;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TEdit;
class TField;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TTabSheet;
class TPanel;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// The base of the order-entry screens (desk, counter, counter/wholesale, telesales approval and
// basket orders). It holds what every order screen has and does alike:
// - the order's datasets (QueryPV over pv, and QueryPVI over pvi on the screens that type the
//   order's own lines) and the record toolbar ("&Novo", "&Alterar", "&Gravar", "&Excluir",
//   "&Buscar", "Sai&r"), wired by LigaEventosPedido to the record events below;
// - the record events' shared steps: the question and the giving up of an edit (Desiste), the
//   deletion through the deletion dialog (ExcluiPedido), the in-use mark cleared on cancel;
// - the item line's shared rules: the search mode cycle of the product button, the money
//   formats of the lines;
// - the client checks (VerificaClientePedido) with their texts as parameters.
// A screen derives from it, builds its own controls and datasets (their statements, fields and
// pages are its own), calls LigaEventosPedido once they exist and overrides the record events.
class TFormPedidoVenda : public TFormBase
{
    Q_OBJECT
public:
    ~TFormPedidoVenda() override;

    // The order's header and its writes; the order's own lines (null on a screen that keeps its
    // lines elsewhere, as the basket order does).
    TQuery *QueryPV = nullptr;
    TUpdateSQL *UsPV = nullptr;
    TDataSource *DsPV = nullptr;
    TQuery *QueryPVI = nullptr;
    TUpdateSQL *UsPVI = nullptr;
    TDataSource *DsPVI = nullptr;

    // The record toolbar (the screen adds its own buttons between these).
    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbNovo = nullptr;
    TToolButton *tbAlterar = nullptr;
    TToolButton *tbGravar = nullptr;
    TToolButton *tbExcluir = nullptr;
    TToolButton *tbBuscar = nullptr;
    TToolButton *tbSair = nullptr;

    TPanel *PanelCodigo = nullptr; // the order's code above the pages
    TPageControl *PageControl1 = nullptr;
    TEdit *EditCliDes = nullptr; // the client's name
    // The item line's product description and quantity.
    TEdit *EditProDes = nullptr;
    TEdit *EditQtde = nullptr;

    // The quantity-discount bands of the product in the line (on the screens whose line has
    // them: null elsewhere).
    TQuery *QDescQtde = nullptr;

    // The client's financial statement and purchase history (invoices and their lines), on the
    // screens that show them (null elsewhere).
    TQuery *QueryExt = nullptr;
    TDataSource *DsExt = nullptr;
    TDBGrid *DBGridExt = nullptr;
    TQuery *QueryNF = nullptr;
    TDataSource *DsNF = nullptr;
    TQuery *QueryNFI = nullptr;
    TDataSource *DsNFI = nullptr;
    TDBGrid *DBGridNF = nullptr;
    TDBGrid *DBGridNFI = nullptr;

    // The order on screen was started by "&Novo" and is not saved yet.
    bool PedidoNovo = false;

    // The company's order switches and the user's right the screens read alike (each screen
    // reads those it uses: LeConfiguracaoPedido reads them all).
    bool AlteraPlano = false;            // conf_altera_pp: the plan may change on an order
    bool UsaSolicitacaoDesconto = false; // confusasolicitautorizdesc
    bool TravaSemEstoque = false;        // conftravaprodutosemestoque ("Estoque Loja 1")
    bool TravaSemEstoqueCont = false;    // conftravaprodutosemestoquecont ("Estoque Loja 2")
    bool UsaCortes = false;              // conf_usa_cortes
    bool BloqueiaGrupoCliente = false;   // confbloqgrupocliente
    bool AlterarPedidoMapeado = false;   // the user's ALTERAR_PEDIDO_MAPEADO
    void LeConfiguracaoPedido();
    // A column of the company's conf row (the column is always one of the code's literals),
    // and whether it holds "S".
    static QString ConfPedido(const QString &coluna);
    static bool ConfSPedido(const QString &coluna);

    // The order dataset is being inserted or edited.
    bool Editando() const;
    // pvcod and pvempparcod of the order on screen (0 with none).
    int CodigoPedidoTela() const;
    int EmpresaPedidoTela() const;
    // What "&Imprimir" hands to ImprimePedido: this screen and its `botao`, the print header
    // `cabecalho` (:0 the order, :1 its company) reopened for the order on screen (none: no
    // row), its `itens` following it, and this screen's order dataset.
    TImpressaoPedido ImpressaoPedidoTela(TToolButton *botao, TQuery *cabecalho,
                                         TQuery *itens) const;

    // Opens the order dataset on one order of a company (:0 the order, :1 its company), with
    // what the screen loads with it.
    virtual void AbrePedido(int pvcod, int empresa);

    // The record events, wired by LigaEventosPedido.
    virtual void tbNovoClick(QObject *sender) = 0;
    virtual void tbAlterarClick(QObject *sender) = 0;
    virtual void tbGravarClick(QObject *sender) = 0;
    virtual void tbExcluirClick(QObject *sender) = 0;
    virtual void tbBuscarClick(QObject *sender) = 0;
    // Closes the screen (FormClose asks what an open edit needs).
    virtual void tbSairClick(QObject *sender);
    virtual void QueryPVNewRecord(TDataSet &dataSet);
    virtual void QueryPVBeforePost(TDataSet &dataSet);
    // Clears the user's in-use mark of the order given up.
    virtual void QueryPVAfterCancel(TDataSet &dataSet);
    virtual void QueryPVAfterScroll(TDataSet &dataSet);
    virtual void DsPVStateChange(QObject *sender);

    // ---- The item line's shared rules ----
    // The product button's search modes in their cycle: "Pro." → "Ref." → "C.B." → "Pro.".
    static QString ProximoModoBuscaProduto(const QString &modo);
    // The money display format ("#,##0.00") on the named fields of a dataset that has them (the
    // edit format too when `edicao`); the lines' fields come with each opening, so a screen
    // calls it from the lines' AfterOpen.
    static void FormataDinheiro(TDataSet &dataSet, std::initializer_list<const char *> campos,
                                bool edicao = false);
    // Focuses a control that can take the focus now (visible and enabled); nothing otherwise.
    static void FocaControle(QWidget *controle);
    // The item line's product edits, as a screen names them (a null edit is left alone).
    struct TEditsProduto
    {
        TEdit *Codigo = nullptr;
        TEdit *Descricao = nullptr;
        TEdit *Embalagem = nullptr; // the packaging's code
        TEdit *DescricaoEmbalagem = nullptr;
        TEdit *Master = nullptr;
        TEdit *Unidade = nullptr;
    };
    // The line's price and quantity edits (the desk and counter lines).
    struct TEditsLinha
    {
        TEditsProduto Produto;
        TEdit *VlUnit = nullptr;
        TEdit *VlProduto = nullptr;
        TEdit *VlVenda = nullptr;
        TEdit *PercDescAplicado = nullptr;
        TEdit *Qtde = nullptr;
        TEdit *DescQtdeCod = nullptr;
        TEdit *Promocao = nullptr;
        QWidget *BotaoBusca = nullptr; // the product search button
        QString Modo;                  // its caption: "Pro.", "Ref." or "C.B."
    };
    // The item line's edits as the screen names them (empty on a screen whose line is its own).
    virtual TEditsLinha EditsLinha() const;
    // The edits of a screen whose line is named as the desk's (EditProCod, EditVlVenda, bbPro…).
    template <class Tela> static TEditsLinha EditsLinhaDe(const Tela &t)
    {
        return {{t.EditProCod, t.EditProDes, t.EditUVECod, t.EditEmbDes, t.EditMaster, t.EditUn},
                t.EditVlUnit,
                t.EditVlProduto,
                t.EditVlVenda,
                t.EditPercDescAplicado,
                t.EditQtde,
                t.EditDescQtdeCod,
                t.EditPromocao,
                t.bbPro,
                t.bbPro->Caption()};
    }
    // The product code's handlers over EditsLinha: the code as entered kept, the descriptions
    // cleared when it changes, Space opening the listing and digits only in "Pro." mode.
    virtual void EditProCodEnter(QObject *sender);
    void EditProCodChange(QObject *sender);
    void EditProCodKeyPress(QObject *sender, QChar &key);
    // A packaging already on the order, to be altered: the stored line (the current row of
    // QueryPVI) brought into the edits, the unit value as `formatoUnit` and the prices and the
    // percentage as `formatoPreco`; the sale price focused with its text selected.
    void CarregaLinhaGravada(const TEditsLinha &e, const char *formatoUnit,
                             const char *formatoPreco);
    // The bands of QDescQtde in their order (none while it is closed).
    std::vector<TFaixaDescontoQtde> FaixasDescontoQtde();
    // "Desc Qtde": the bands of QDescQtde, a line each, or "Nenhum desconto por quantidade
    // encontrado para esse produto.", as information.
    void bbDescQtdeClick(QObject *sender);
    // The quantity-discount band of the line's quantity (truncated to a whole number): the first
    // of `faixas` that holds it. A fixed-price band sets the sale price and the percentage it
    // makes, a rate band the percentage and the price it makes (`formatoTaxa`, `formatoVenda`),
    // and its code is shown. With no band, a line whose price a band had set (`aplicada`) returns
    // to the book's price with `zero` as its percentage, and the code is cleared. True when a
    // band is applied.
    static bool AplicaFaixaQuantidade(const TEditsLinha &e,
                                      const std::vector<TFaixaDescontoQtde> &faixas, bool aplicada,
                                      const char *zero, const char *formatoTaxa = "#,##0.00",
                                      const char *formatoVenda = "#,##0.00");
    // A packaging already chosen (by the search or the grid): the descriptions of the product
    // and packaging in the edits' codes.
    static void MostraEmbalagemEscolhida(const TEditsProduto &e);
    // The product found for the typed text with one sellable packaging: its code (a reference or
    // bar code gives way to it), packaging and descriptions.
    static void MostraProdutoDigitado(const TEditsProduto &e, const TProdutoDigitadoPV &linha);
    // The product search mode kept in the workstation's settings: read into the screen's search
    // button (its caption "Pro.", "Ref." or "C.B.") at creation, written back when the screen is
    // destroyed (FormDestroy).
    template <class Botao> void CarregaModoBuscaProduto(Botao *botao)
    {
        modoBuscaProduto_ = [botao] { return botao->Caption(); };
        const QString modo = ModoBuscaGravado();
        if (!modo.isEmpty())
            botao->SetCaption(modo);
    }
    void FormDestroy(QObject *sender) override;
    // The keys of the item line's sale price: digits and the decimal comma (more than one when
    // `variasVirgulas`); a minus sign refused with "Não é permitido informar valor negativo.",
    // never in silence.
    static void TeclaPrecoVenda(QChar &key, const QString &texto, bool variasVirgulas = false);
    // The discount percentage typed on the line (`texto`; `nome`, its edit's caption): above 100
    // the line would sell below nothing, so it is refused; below 0 it is an increase, which a
    // screen whose line takes one (`aceitaAumento`) bounds by its own rules and the others
    // refuse. The refusal's text, empty when the percentage passes.
    static QString RecusaPercentualLinha(const QString &texto, const QString &nome,
                                         bool aceitaAumento);
    // The keys of the product code: in "Pro." mode (`modo`) digits only, so a code with letters
    // never reaches a statement.
    static void TeclaCodigoProduto(QChar &key, const QString &modo);
    // The header checked by `valida` (the screen's header check) before the item line takes a
    // product: a field refusal shows the header page with its field and clears the product
    // code; another refusal shows its text on the header page (the code cleared too with
    // `limpaCodigo`). False when refused.
    bool CabecalhoAceitaProduto(const std::function<void()> &valida, bool limpaCodigo);
    // The order's seller (its field `campoVendedor`) and client (pvcliparcod) before the item
    // line takes a product: a missing one is refused as a warning, "Informe o R.C.A. deste
    // pedido" or "Informe o cliente deste pedido", then the product `codigo` cleared, the
    // header page `cabecalho` shown and the missing one's edit (`vendedor`, `cliente`) focused,
    // each where given. False when one is missing.
    bool VendedorEClienteInformados(const char *campoVendedor, TEdit *codigo, TTabSheet *cabecalho,
                                    QWidget *vendedor, QWidget *cliente);
    // ---- The header's code edits (the counter/wholesale and coupon-sale screens) ----
    struct TCodigoCabecalho
    {
        TDBEdit *Codigo;
        TEdit *Descricao;
        TBitBtn *Botao;
    };
    // Each code edit with its lookup (TCriadorLookup over `sql`; the client's listing draws the
    // blocked clients, clibloq "S", in red) and its list button, which lists while the order is
    // typed (BuscaCodigoCabecalho). `escolhido` receives the edit of a code found or chosen and
    // whether it came from the list. The lookups in the order of `codigos`.
    QList<TCriadorLookup *>
    LigaLookupsCabecalho(std::initializer_list<TCodigoCabecalho> codigos, TDBEdit *cliente,
                         TDBEdit *cobranca, TDBEdit *plano,
                         const std::function<QString(QObject *, int)> &sql,
                         const std::function<void(TDBEdit *, bool)> &escolhido);
    // A code of the header looked up (`sender` its edit) or listed (its button): the collection
    // type and the plan first need the client ("Informe o cliente" from the collection type's
    // list, "Informe o cliente." otherwise: the code and its description cleared, the client
    // focused); a code found is written into its field and handed to `escolhido`. True when
    // found.
    bool BuscaCodigoCabecalho(TDBEdit *e, TCriadorLookup *l, QObject *sender);
    // The code a lookup left in a data-aware edit, written into its field (cleared when empty).
    static void EscreveCodigoNoCampo(TDBEdit *e);
    // The order's observation (pvobs, its own statement) into `memo`, and the text as loaded
    // into `carregada`; written back only when it changed.
    void LeObservacaoPedido(TMemo *memo, QString &carregada);
    void EscreveObservacaoPedido(TMemo *memo, QString &carregada);

    // The client register ("Cadastro de Clientes", key "formcli") opened from the header under
    // the menu key `chave` (its rights), "Tela ainda não disponível nesta versão." when it is
    // not built. True when it was opened.
    static bool AbreCadastroClientes(const QString &chave);
    // A refused item line: the text shown (as information or as a warning) and `foco`, the edit
    // the refusal names (may be null), focused.
    static void MostraRecusaLinha(const QString &texto, bool informacao, QWidget *foco);

protected:
    TFormPedidoVenda(QWidget *parent, const QString &nome, const QString &titulo);

    // The order's datasets with cached updates: QueryPV over `sqlCabecalho` (:0 the order, :1 its
    // company) with UsPV (`exclusao` its delete statement, none when empty; the header's other
    // writes are built at each post) and QueryPVI over `sqlItens` with UsPVI (the screen sets
    // its statements). The screen adds their fields and data sources.
    void CriaDadosPedido(const QString &sqlCabecalho, const QString &exclusao,
                         const QString &sqlItens);

    // DsPVI over QueryPVI.
    void CriaFonteItensPedido();

    // The record toolbar (ToolBar1) at the top of the screen; BotaoBarra adds its buttons in
    // order, each with the next picture (or `imagem`) and its hint (`dica`, the caption without
    // "&" when null).
    void CriaBarraPedido();
    TToolButton *BotaoBarra(const char *nome, const char *caption, const char *dica = nullptr,
                            int imagem = -1);
    // tbNovo, tbAlterar, tbGravar and tbExcluir ("&Novo", "&Alterar", "&Gravar", "&Excluir"), in
    // that order, with the screen's hints (none given: each caption's).
    void BotoesRegistroPedido(std::initializer_list<const char *> dicas = {});
    // PageControl1 in `pai`, and its pages in order.
    void CriaPaginasPedido(QWidget *pai);
    TTabSheet *PaginaPedido(const char *nome, const char *titulo);

    // The record toolbar's buttons and the order dataset's events to the virtual handlers
    // above.
    void LigaEventosPedido();

    // Esc while editing: "Deseja realmente desistir da operação?"; Yes gives up the edit:
    // DescartaEdicao(pvcod, empresa) (false keeps the edit), the order dataset cancelled with
    // its pending updates, an order that was being altered opened again (AbrePedido),
    // DsPVStateChange. True
    // when nothing is being edited any more.
    bool Desiste();
    // Esc: closes the screen, or gives up the edit (Desiste).
    void FechaOuDesiste();
    // What giving up an edit does to the stored order (a new one discarded, an alteration's
    // marks cleared); false (after its message) keeps the edit.
    virtual bool DescartaEdicao(int pvcod, int empresa);

    // "Detalhes" of the order's block (only with lines): the state of its discount requests
    // (MostraSituacaoAutorizacaoPV); none pending or refused clears the stored block at once. The
    // order is then read again, or, while it is being inserted or altered, keeps its edit with
    // pvbloq "N"; with requests pending nothing changes.
    void MostraDetalhesBloqueio();
    // "&Excluir" once the screen's own checks passed: "Tem certeza que deseja excluir esse
    // pedido?", then the deletion dialog of `chave` over DsPV (it deletes in its own
    // transaction). False when the user declined.
    bool ExcluiPedido(const QString &chave);

    // The order's writes: the order and its lines locked (the program's lock order), the kept
    // reservation held before and moved after the header's and, with `itens`, the lines'
    // pending updates; nothing when nothing is pending.
    void AdicionaEscritasPedido(TCommandBatch &lote, bool itens);
    // Posts the header and writes it and the lines' pending changes in one transaction (the
    // caller's when it holds one); the header goes back into edit. A failure rolls back, keeps
    // the changes pending and the order in edit, and passes on.
    void GravaPedidoEItens();
    // The order on screen that "&Alterar" may take: its code (0 while editing, with none loaded
    // or none stored) and its company.
    int PedidoParaAlterar(int &empresa) const;
    // A new line of the order (the lines of the counter/wholesale and approval screens): its
    // company and order from the header, nothing attended yet.
    void PreencheNovaLinha(TDataSet &d) const;
    // A new order of the counter/wholesale and approval screens: status "AA", scheduled and
    // launched now, not followed up.
    static void DatasNovoPedido(TDataSet &d);
    // A new order's header: status "AP" with quotations configured (conf_usa_pv_orc) else "AA",
    // situation "DIGITANDO", the channel, the company, no code, the totals, freight and
    // insurance 0, scheduled now, not blocked, freight type "0".
    void PreencheNovoPedido(TDataSet &d, const QString &canal);
    // Before a header's post: a new order takes its code (and number), creator and time; an
    // altered one its alterer and time (`primeiraAlteracao`: only while none is recorded); the
    // delivery address and the consumed pre-authorised discount NULL for none.
    void CarimbaPedido(TDataSet &d, bool primeiraAlteracao);

private:
    static QString ModoBuscaGravado();
    TDBEdit *cabecalhoCliente_ = nullptr;
    TDBEdit *cabecalhoCobranca_ = nullptr;
    TDBEdit *cabecalhoPlano_ = nullptr;
    std::function<void(TDBEdit *, bool)> codigoEscolhido_;
    int imagemBarra_ = 0;
    std::function<QString()> modoBuscaProduto_;
};

// Which titles make a debtor's automatic block.
enum class TTitulosBloqueio {
    // Receivables of kinds "CRC" and "CRO" not paid by card, cash or "OUTRO".
    ReceberSemCartao,
    // Receivables of kind "CRC" of any collection type.
    ReceberCRC,
    // Receivables of kinds "CRC" and "CRO" of any collection type, returned cheques of both
    // kinds too (the service notes).
    ReceberCRCeCRO,
};

// The texts of the client checks and the titles that block, so a screen other than the orders'
// (the service note) can tell its own.
struct TTextosVerificacaoCliente
{
    QString Bloqueado;        // followed by the client's block note; empty: a blocked client
                              // (clibloq) passes, the screen only paints him
    QString ChequeDevolvido;  // automatic block by a returned cheque
    QString ParcelaAtraso;    // automatic block by an overdue instalment
    QString AceitaPendencias; // the question for a client that accepts orders anyway
    TTitulosBloqueio Titulos = TTitulosBloqueio::ReceberSemCartao;
};
// The order screens' texts.
const TTextosVerificacaoCliente &TextosVerificacaoClientePedido();
// The service-note screen's: no manual block, the automatic one over "CRC" and "CRO" titles of
// any collection type, "Lançamento de Serviços bloqueado automaticamente devido …".
const TTextosVerificacaoCliente &TextosVerificacaoClienteServico();

// The automatic block of a debtor: the returned cheque first, then an instalment overdue for the
// company's confdiasatraso days or more (titles with a guarantor left out when `semAvalista`);
// its text from `textos`, empty when neither holds.
QString
NotaBloqueioAutomatico(int devedor, int empresa, TTitulosBloqueio titulos, bool semAvalista = false,
                       const TTextosVerificacaoCliente &textos = TextosVerificacaoClientePedido());

// The client whose automatic block `nota` holds is refused unless he accepts orders in that
// state (clinegociacao "S") and the user confirms the question; refused, the note and the
// client's statement are shown. True when the client passes.
bool AceitaClienteComPendencias(
    int cliparcod, const QString &nota, bool aceitaNegociacao,
    const TTextosVerificacaoCliente &textos = TextosVerificacaoClientePedido());

// The check of a client on an order (the client selection and the status choice): a blocked
// client is refused with its note; with automatic blocking and `verificaAtraso`, a client in
// arrears or with a returned cheque is refused (the note, the clinegociacao question and the
// client's statement) unless he accepts orders in that state and the user confirms. False with
// the refusal text ("" for a silent refusal) when the client is refused. The client selection
// leaves titles with a guarantor out of the arrears (semAvalista); the status choice counts them.
bool VerificaClientePedido(
    int cliparcod, int empresa, bool verificaAtraso, QString &recusa, bool semAvalista = false,
    const TTextosVerificacaoCliente &textos = TextosVerificacaoClientePedido());
