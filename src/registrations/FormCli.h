#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/DBGrid.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>

class Exception;
class TBuscadorEndereco;
class TButton;
class TCheckBox;
class TComboBox;
class TDataSet;
class TDataSource;
class TDateTimePicker;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TEdit;
class TExcecaoDataSet;
class TField;
class TGroupBox;
class TListasCliente;
class TMemo;
class TPaineisListasCliente;
class TPageControl;
class TPanel;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TTabSheet;
class TThreadBuscadorEndereco;
class TUpdateSQL;
class TColumn;
class TLabel;

// The management values of a client as loaded (or as its new row started): what the change log
// compares the saved row with.
struct TCliDGLog
{
    double Limite = 0;
    QString Bloqueado;
    QString Negociacao;
    int PlanoPagamento = 0;
    double DescontoMaximo = 0;
    double PercBonTroca = 0;
};

// The client's lists (partners, references, bank references, price books per company,
// alternative representatives, collection types, special plans, credit-protection records,
// other addresses), their address copying and their checks: steps that the screen runs at
// fixed points of a load and a save, given by the code that owns those lists. An empty step
// does nothing.
struct TEtapasListasCliente
{
    // Loading a client (its code; 0 for a new one): the lists reopened.
    std::function<void(int cliparcod)> Carrega;
    // First step of the party's before-post: the address-copy choice applied again.
    std::function<void()> AplicaCopiaEndereco;
    // Before-post of an existing party: the price-book checks (raising on a bad one).
    std::function<void()> VerificaLivros;
    // Inside the save's transaction, after the change log: every list written, in its order.
    std::function<void(int cliparcod)> Grava;
    // After the commit: the lists' caches cleared.
    std::function<void()> Confirma;
    // Whether the collection types have pending changes (the change log's ninth value).
    std::function<bool()> TiposCobrancaAlterados;
};

// "Cadastro de Clientes" (form key "formcli"): one client at a time, its party row (par) in
// QueryPar and its client row (cli) in QueryCli, both cached and saved together in one
// transaction by "&Gravar", with the change log of the credit data (clidglog) and the four free
// texts written apart. The page "Dados Gerenciais" holds the credit, blocking and management
// data, writable in most of its fields only by users with the special privilege
// "ALTERAR_DADO_GERENCIAL_CLIENTE" (read once when the screen is created). "&Alterar" takes the
// client's editing mark (cli.cliusuparcodalterando); a marked client is refused to everybody.
// One instance (FormCli), cleared when it goes.
class TFormCli : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormCli(QWidget *parent = nullptr);
    ~TFormCli() override;

    // Pages, in the order a failed field check names by its tag.
    enum TPagina {
        pgCliente = 0,
        pgEnderecos = 1,
        pgOutrosEnderecos = 2,
        pgCarteira = 3,
        pgGerenciais = 4,
        pgSocios = 5,
        pgReferencias = 6,
        pgConsulta = 7
    };

    TPanel *PanelBanner;
    TPanel *PanelCabecalho;
    TDBEdit *DBEditPardes;
    TDBEdit *DBEditParfan;
    TPageControl *PageControl1;
    TTabSheet *TabCliente;
    TTabSheet *TabEnderecos;
    TTabSheet *TabOutrosEnderecos;
    TTabSheet *TabCarteira;
    TTabSheet *TabGerenciais;
    TTabSheet *TabSocios;
    TTabSheet *TabReferencias;
    TTabSheet *TabConsulta;

    TDBRadioGroup *DBRadioGroupStatus; // clista
    TPanel *PanelMatriz;
    TDBRadioGroup *DBRadioGroupContrICMS;
    TPanel *PanelCabecasGado;
    TGroupBox *GroupBoxAbastecimento;
    TDBRadioGroup *DBRadioGroupRespAbas;
    TEdit *EditCliRefEnt;  // clirefent, saved apart
    TEdit *EditCliRefCob;  // clirefcob, saved apart
    TMemo *MemoCliObs;     // cliobs, saved apart
    TEdit *EditCliBloqObs; // clibloqobs, saved apart
    TComboBox *ComboCopiaEndereco;
    TComboBox *ComboTipoVisita;
    TCheckBox *CheckTodos;
    TRadioGroup *RadioGroupSituacao;
    TEdit *EditValorDisponivel;

    // "Mov. Crédito".
    TPageControl *PageControlConsulta;
    TTabSheet *TabMovCredito;
    TDateTimePicker *DtLancIni;
    TDateTimePicker *DtLancFim;
    TCheckBox *CheckQualquerData;
    TRadioGroup *RadioGroupTipoMov;
    TEdit *EditFunCod;
    TEdit *EditFunDes;
    TSpeedButton *bbFun;
    TButton *btSelecionar;
    TDBGrid *DBGridCliCred;
    TDBEdit *DBEditClicred;
    TButton *btExportar;
    TToolButton *tbFicha;

    TQuery *QueryPar;
    TUpdateSQL *USPar;
    TDataSource *DsPar;
    TQuery *QueryCli;
    TUpdateSQL *UsCli;
    TDataSource *DsCli;
    TQuery *QCliCred;
    TDataSource *DsCliCred;

    // The steps of the client's lists (empty until their code gives them).
    TEtapasListasCliente EtapasListas;

    // The data-aware edit of a column of par or cli (null when the column has none).
    TDBEdit *EditCampo(const QString &coluna) const { return edits_.value(coluna); }
    TDBCheckBox *CheckCampo(const QString &coluna) const { return checks_.value(coluna); }
    // The description edits of a code column, in the order its kind-1 statement gives them.
    QList<QWidget *> DescricoesCampo(const QString &coluna) const
    {
        return descricoes_.value(coluna);
    }
    // The "+" button of a code column, and the form key it opens.
    TSpeedButton *BotaoMais(const QString &coluna) const { return botoesMais_.value(coluna); }
    TSpeedButton *BotaoLista(const QString &coluna) const { return botoesLista_.value(coluna); }

    bool PrivilegioGerencial() const { return privilegioGerencial_; }
    const TCliDGLog &CliDGLog() const { return cliDGLog_; }

    // The lookup statements of every code edit of the screen: kind 1 the descriptions by code,
    // kind 2 the listing by description; empty for an edit without lookup.
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql);
    // The same by the column the edit is bound to (or a filter edit's name).
    static QString SQLLookup(const QString &coluna, int tipo, int empresa = 0, int rca = 0);

    void CarregaTextosLivres();
    void GravaTextosLivres();
    void AtualizaDadosFinanceiros();
    void GuardaDadosGerenciais();
    void GravaLogDadosGerenciais();
    void VerificaCNPJIERepetido();
    void HabilitaControlesGerenciais();
    // The party's commercial address copied into the delivery and/or billing address, as the
    // drop-down "Repetir Endereço Comercial" chooses (nothing for "Não Repetir"). Runs when the
    // choice changes while editing and at the start of every party post.
    void RepeteEnderecoComercial();

    // ---- Client lists: entry panels and list pages ----
    // The lists (datasets, load and save) and their entry panels.
    TListasCliente *Listas = nullptr;
    TPaineisListasCliente *PaineisListas = nullptr;
    // The pages made of lists ("Outros Endereços", "Sócios", "Referências"), built once.
    void MontaPaginaOutrosEnderecos();
    void MontaPaginaSocios();
    void MontaPaginaReferencias();
    // The statements of the book lookups of "Livro por Empresa": kind 1 the description of a
    // book by its code, kind 2 the listing. Bound: :0 the code (the LIKE pattern for the
    // listing), :1 the row's company, :2 the delivery municipality. Only the company's books of
    // the municipality's state are found.
    static QString MontaSQLLivroEmpresa(int tipo);
    // Enter in the last edit of an entry panel confirms its row there (no Enter as Tab, no
    // upper-casing of the keys in those edits).
    void FormKeyPress(QObject *sender, QChar &key) override;
    // ---- end of client lists ----

    // ---- Postal-code and company-register lookups ----
    TButton *bbConsultar; // "Consultar" beside the document, usable while editing

    // Leaving the CEP edit of the party, delivery or billing address (parcep, clicepent,
    // clicepcob): the address of a new or changed CEP looked up while its street is empty.
    void SaidaCEP(const QString &coluna);
    // "Consultar": the company register's data of the document, imported into the party.
    void bbConsultarClick(QObject *sender);

    // The edits of the "Outros Endereços" entry panel that the postal-code search reads and
    // fills (plain or data-aware).
    struct TEditsOutroEndereco
    {
        QPointer<QWidget> Cep;
        QPointer<QWidget> Rua;
        QPointer<QWidget> Bairro;
        QPointer<QWidget> Municipio;
    };
    // Leaving that panel's CEP edit: with a CEP and no street, the address is searched on a
    // worker while the user goes on; RecebeEnderecoCEP fills the panel on the GUI thread.
    void BuscaCEPOutroEndereco(const TEditsOutroEndereco &edits);
    // The worker's answer: only when found, for the panel's CEP edit, while its street is still
    // empty and its CEP is still the one searched.
    void RecebeEnderecoCEP(TBuscadorEndereco &resultado, QObject *edit);
    // The searches still running are dropped (closing the screen); with esperar, their threads
    // are waited for as well.
    void CancelaBuscasCEP(bool esperar = false);

private:
    QWidget *CriaDocumentoConsulta(QWidget *pai);
    void LigaConsultasExternas();
    QList<QPointer<TThreadBuscadorEndereco>> buscasCEP_;
    TEditsOutroEndereco editsOutroEndereco_;

public:
    // ---- end of lookups ----

    // ---- Consultation pages ----
    // Sub-pages of "Consulta", in order: the six below, "Mov. Crédito" (TabMovCredito) and
    // "Relação" with its own pages "Filtros" and "Clientes".
    TTabSheet *TabExtrato = nullptr;
    TTabSheet *TabHistNotas = nullptr;
    TTabSheet *TabHistItens = nullptr;
    TTabSheet *TabHistPedidos = nullptr;
    TTabSheet *TabPedidosPendentes = nullptr;
    TTabSheet *TabEstoqueCliente = nullptr;
    TTabSheet *TabRelacao = nullptr;
    TPageControl *PageControlRelacao = nullptr;
    TTabSheet *TabFiltros = nullptr;
    TTabSheet *TabClientes = nullptr;

    // "Extrato Financeiro": filters, grid, totals and indicators.
    TEdit *EditEmpresa = nullptr;
    TEdit *EditEmpresaDes = nullptr;
    TSpeedButton *bbEmpresa = nullptr;
    TRadioGroup *RadioGroupSituacaoExt = nullptr; // "Situação"
    TCheckBox *CheckAtraso = nullptr;
    TRadioGroup *RadioGroupOrdenacao = nullptr;
    TDBGrid *DBGridExt = nullptr;
    TLabel *LabelQtdeExt = nullptr;
    TLabel *LabelTotalExt = nullptr;
    TLabel *LabelJurosExt = nullptr;
    TLabel *LabelMultaExt = nullptr;
    TLabel *LabelTotalAtualExt = nullptr;
    TQuery *QueryExt = nullptr;
    TDataSource *DsExt = nullptr;
    TQuery *QDados = nullptr;
    TDataSource *DsDados = nullptr;
    // The indicators' edits, by field of QDados.
    TDBEdit *EditIndicador(const QString &campo) const { return indicadores_.value(campo); }

    // Histories: each page with its own "Empresa" edit.
    TEdit *EditEmpresaNF = nullptr;
    TEdit *EditEmpresaItens = nullptr;
    TEdit *EditEmpresaPV = nullptr;
    TEdit *EditEmpresaPendentes = nullptr;
    TDBGrid *DBGridNF = nullptr;
    TDBGrid *DBGridNFI = nullptr;
    TDBGrid *DBGridHistPvItem = nullptr;
    TDBGrid *DBGridHistPV = nullptr;
    TDBGrid *DBGridHistPVI = nullptr;
    TDBGrid *DBGridiPV = nullptr;
    TDBGrid *DBGridiPVI = nullptr;
    TQuery *QueryNF = nullptr;
    TQuery *QueryNFI = nullptr;
    TQuery *QHistPvItem = nullptr;
    TQuery *QHistPV = nullptr;
    TQuery *QHistPVI = nullptr;
    TQuery *QiPV = nullptr;
    TQuery *QiPVI = nullptr;

    // "Estoque do Cliente": the company's products with the client's marks, written by the
    // client's save (TDMComp's client stock links).
    TDBGrid *DBGridEstCli = nullptr;
    TQuery *QueryEstCli = nullptr;
    TDataSource *DsEstCli = nullptr;

    // "Relação": the filters and the list.
    TEdit *EditFiltroVendedor = nullptr;
    TEdit *EditFiltroLoc = nullptr;
    TEdit *EditFiltroRota = nullptr;
    TEdit *EditFiltroTC = nullptr;
    TEdit *EditFiltroRA = nullptr;
    TEdit *EditFiltroAV = nullptr;
    TEdit *EditFiltroLP = nullptr;
    TEdit *EditFiltroForn = nullptr;
    TRadioGroup *RadioGroupSitCli = nullptr;
    TRadioGroup *RadioGroupSitParc = nullptr;
    TDateTimePicker *DtCadIni = nullptr;
    TDateTimePicker *DtCadFim = nullptr;
    TCheckBox *CheckQualquerDataCad = nullptr;
    TRadioGroup *RadioGroupCEP = nullptr;
    TEdit *EditCEP = nullptr;
    TCheckBox *CheckClientesNovos = nullptr;
    TRadioGroup *RadioGroupTipoContribuinte = nullptr;
    TRadioGroup *RadioGroupOrdenarPor = nullptr;
    TButton *bbSelecionarRel = nullptr;
    TButton *bbImprimirRel = nullptr;
    TRadioGroup *RadioGroupModeloImpressao = nullptr;
    TButton *bbExportarRel = nullptr;
    TDBGrid *DBGridRelCli = nullptr;
    TQuery *QRelCli = nullptr;
    TDataSource *DsRelCli = nullptr;
    // The description edit of a filter's code edit.
    TEdit *DescricaoFiltro(TEdit *codigo) const { return descricoesFiltro_.value(codigo); }

    // The statement of the client for the chosen company, situation, delay and order, with
    // its totals; then the indicators. An empty or non-numeric company shows nothing.
    void AbreExtrato();
    // Every consultation dataset reopened for the client shown (closed for none).
    void CarregaConsulta(int cliparcod);
    // Whether the user may see the client's consultation pages: with the right to see other
    // representatives' sales, or as its representative or one of its alternative ones.
    bool PodeVerConsulta(int cliparcod) const;
    // The client's sub-pages shown or hidden for the client shown (after a search).
    void AtualizaVisibilidadeConsulta();
    // The client stock grid editable only while the client is edited.
    void AtualizaEdicaoEstoqueCliente();
    // Inside the save's transaction: the client stock marks written when they changed.
    void GravaEstoqueClienteTransacao(int cliparcod);
    // The join keeping the new clients: unblocked, and without a collection type, or without
    // a limit, or without a payment plan.
    static QString MontaFiltroClientesNovos();
    void btSelecionarRelClick(QObject *sender);
    void btImprimirRelClick(QObject *sender);
    void btExportarRelClick(QObject *sender);
    void DBGridExtDrawColumnCell(QObject *sender, const QRect &rect, int dataCol, TColumn *column,
                                 TGridDrawState state);
    void DBGridEstCliDrawColumnCell(QObject *sender, const QRect &rect, int dataCol,
                                    TColumn *column, TGridDrawState state);
    void DBGridEstCliTitleClick(TColumn *column);
    void DBGridEstCliDblClick(QObject *sender);
    // The text colour of the statement's current row: red for a late title not paid, green
    // for a paid one, fuchsia for one paid late, purple (last, over the others) for a title
    // with a guarantor.
    static TColor CorLinhaExtrato(const TDataSet &extrato);

private:
    // Consultation pages.
    void MontaPaginasConsultaCliente();
    void MontaPaginaExtrato();
    void MontaPaginasHistorico();
    void MontaPaginaEstoqueCliente();
    void MontaPaginaRelacao();
    void CriaDataSetsConsulta();
    QWidget *CriaLinhaEmpresa(QWidget *pai, const QString &nome, TEdit *&edit,
                              const std::function<void()> &abre);
    // A code edit named `nome`, with (lookup) its list button and description edit and the
    // lookup statements of `chaveSQL` (by default of the name).
    QWidget *CriaFiltroCodigo(QWidget *pai, const QString &nome, TEdit *&edit, bool lookup = true,
                              const QString &chaveSQL = QString());
    void AbreIndicadores();
    void AbreHistorico(TQuery *query, TEdit *empresa);
    void AbreItensPedido(TQuery *pedidos, TQuery *itens);
    void SelecionaRelacao();
    QHash<QString, TDBEdit *> indicadores_;
    QHash<TEdit *, TEdit *> descricoesFiltro_;
    int clienteConsulta_ = 0;
    bool consultaVisivel_ = true;

public:
    // ---- end of consultation pages ----

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbFichaClick(QObject *sender);
    void btSelecionarClick(QObject *sender);
    void btExportarClick(QObject *sender);

    void QueryParNewRecord(TDataSet &dataSet);
    void QueryParAfterInsert(TDataSet &dataSet);
    void QueryParAfterEdit(TDataSet &dataSet);
    void QueryParBeforePost(TDataSet &dataSet);
    void QueryParAfterScroll(TDataSet &dataSet);
    void QueryParAfterCancel(TDataSet &dataSet);
    void QueryCliNewRecord(TDataSet &dataSet);
    void QueryCliBeforePost(TDataSet &dataSet);
    void QueryCliAfterScroll(TDataSet &dataSet);
    void QueryCliAfterCancel(TDataSet &dataSet);
    void QueryCliAfterDelete(TDataSet &dataSet);
    void DsCliStateChange(QObject *sender);
    void DsParStateChange(QObject *sender);

private:
    void CriaDataSets();
    void MontaTela();
    void MontaPaginaCliente();
    void MontaPaginaEnderecos();
    void MontaPaginaCarteira();
    void MontaPaginaGerenciais();
    void MontaPaginaConsulta();
    void CriaLookups();
    TDBEdit *CriaEdit(QWidget *pai, const QString &coluna, int largura = 0, bool destaque = true);
    TDBCheckBox *CriaCheck(QWidget *pai, const QString &coluna, const QString &texto);
    QWidget *CriaCodigo(QWidget *pai, const QString &coluna, int descricoes, const QString &chave);
    void CarregaDescricoes();
    void AtualizaControles();
    void AtualizaPainelMatriz();
    void ClistaChange(TField &campo);
    void AtualizaResponsavelAbastecimento();
    bool Editando() const;
    bool Inserindo() const;
    int CodigoCliente() const;
    QString ConfEmpresa(const QString &coluna) const;
    // The save: checks, posts, the transaction; false when it failed (and said so).
    bool Grava();
    void GravaTransacao(bool clienteInserido);
    void DesfazPendentes();
    void MostraFalha(const Exception &e);
    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &action);

    QHash<QString, TDBEdit *> edits_;
    QHash<QString, TDBCheckBox *> checks_;
    QHash<QString, QList<QWidget *>> descricoes_;
    QHash<QString, TSpeedButton *> botoesMais_;
    QHash<QString, TSpeedButton *> botoesLista_;
    bool privilegioGerencial_ = false;
    TCliDGLog cliDGLog_;
    Variant clilpcod_;
    bool repostandoChave_ = false;
    bool cancelando_ = false;
    int codigoMostrado_ = 0;
};

extern QPointer<TFormCli> FormCli;
