#pragma once

#include "core/forms/FormBase.h"
#include "core/rules/OperacaoFiscal.h"
#include "sales/ReservaEstoque.h"

#include <QHash>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

class TBitBtn;
class TCheckBox;
class TDataSet;
class TDataSource;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TEdit;
class TField;
class TMemo;
class TPageControl;
class TPanel;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// The lookups of the approval screen's header (MontaSQLBusca).
enum class TLookupAprov {
    RCA,
    RCAAlternativo,
    Avalista,
    Cliente,
    TipoCobranca,
    Plano,
    Operacao,
    UF,
};

// What the lookup statements depend on, taken from the order on screen.
struct TContextoLookupAprov
{
    int Empresa = 0;
    int Cliente = 0;
    int RCA = 0;
    int Livro = 0;             // the client's price book (LivroPrecoCliente)
    QString StatusOperacao;    // the "opnfsta in" list (MontaListaOpnfStaPV)
    QString FiltroOperacaoCPF; // empty, or the CPF condition
};

// The statement of kind `tipo` (1 by code, :0 the code; 2 listing, :0 the typed pattern) of a
// header lookup. The order's codes (company, client, representative, book) go in as numbers, the
// operation statuses and the CPF condition are the program's fixed fragments: nothing typed
// becomes SQL text.
QString SQLBuscaAprov(TLookupAprov lookup, int tipo, const TContextoLookupAprov &contexto);

// The approval search's statement (":0" the typed pattern; the company as a number; the statuses
// read from the session setting orvalek.pvaprov_status, a text array that
// DefineStatusPesquisaAprov sets with a bound value) and its status list: the valid codes of the
// company's confpvstadisp, with "MP" when conf_per_alt_pv_map is 'S'.
QString SQLPesquisaPedidosAprov(int empresa);
QStringList StatusPesquisaAprov(int empresa);
void DefineStatusPesquisaAprov(const QStringList &status);

// "Aprovação de Pedidos de Venda - Telemarketing" (object FormPVAprov, classic item "venaprov",
// channel "TL"): a supervisor reviews the telesales orders, changes them and decides approved,
// pending or rejected. The order (QueryPV) and its lines (QueryPVI) are held in cached datasets
// and written together when the order is posted; "&Alterar" takes the order's in-use mark in one
// transaction under the row's lock and refuses any mark already there, the user's own included.
// One instance (FormPVAprov).
class TFormPVAprov : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormPVAprov(QWidget *parent = nullptr);
    ~TFormPVAprov() override;

    // Screen state.
    QString Canal = QStringLiteral("TL");
    bool DireitoIncluir = false;
    bool DireitoAlterar = false;
    bool DireitoExcluir = false;
    QString StatusAnterior;
    QString StatusOperacaoAnterior;
    double TotalAtendidoAnterior = 0;
    QString FiltroOperacaoCPF;
    QString TipoImpressora;

    // The order's state (one screen, so one copy).
    ListaReservaPV ReservaPV;         // ListaReservaPV while an order is altered
    ListaAtendimentoPV AtendimentoPV; // ListaAtendimentoPV
    RegistroOpnf OperacaoPedido;
    bool OperacaoManifesto = false;
    int LivroPrecoCliente = 0;
    double DescontoCategoriaRCA = 0;
    double DescontoCategoriaUsuario = 0;
    double DescontoPlanoCliente = 0;
    int LayoutListaProdutos = 0;
    QString RestricaoProdutoRCA;
    QString ObservacaoCarregada;
    double PesoTotal = 0;
    struct
    {
        double Multiplicador = 0;
        QString Unidade;
        double Divisor = 0;
        double PesoBruto = 0;
    } DadosProduto;

    // Datasets.
    TQuery *QueryPV;
    TUpdateSQL *UsPV;
    TDataSource *DsPV;
    TQuery *QueryPVI;
    TUpdateSQL *UsPVI;
    TDataSource *DsPVI;

    // Toolbar, in its order.
    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbImprimir;
    TToolButton *tbAjuda;
    TToolButton *tbAnalise;
    TToolButton *tbSair;

    TPanel *PanelCodigo;
    TPageControl *PageControl1;
    TTabSheet *tsPedido;
    TTabSheet *tsItens;
    TTabSheet *tsDebCred;
    TTabSheet *tsExtrato;
    TTabSheet *tsHistorico;
    TTabSheet *tsRetornoPalm;

    // Header page.
    QWidget *PanelRCA;     // representative row
    QWidget *PanelCliente; // client and plan rows
    QWidget *PanelOpnf;    // operation and state row
    TDBEdit *DBEditRcaCod;
    TBitBtn *bbRCA;
    TEdit *EditRcaDes;
    TDBEdit *DBEditDataPedido;
    TDBEdit *DBEditSta;
    TDBEdit *DBEditRcaAltCod;
    TBitBtn *bbRcaAlt;
    TEdit *EditRcaAltDes;
    TDBEdit *DBEditCliCod;
    TBitBtn *bbCli;
    TEdit *EditCliDes;
    TBitBtn *sbCli;
    TEdit *EditCliFan;
    TEdit *EditCliCNPJCPF;
    TEdit *EditCliLimite;
    TEdit *EditCliLimiteDisp;
    TDBEdit *DBEditTCCod;
    TBitBtn *bbTC;
    TEdit *EditTcDes;
    TDBEdit *DBEditPPCod;
    TBitBtn *bbPP;
    TEdit *EditPPDes;
    TDBEdit *DBEditAvalCod;
    TBitBtn *bbAval;
    TEdit *EditAvalDes;
    TRadioGroup *RadioGroupSituacao;
    TDBCheckBox *DBCheckBoxAcompanhamento;
    TDBCheckBox *DBCheckBoxInscrEstadual;
    TDBEdit *DBEditOpnfCod;
    TBitBtn *bbOpnf;
    TEdit *EditOpnfDes;
    TDBEdit *DBEditUF;
    TBitBtn *bbUF;
    TDBEdit *DBEditDtProg;
    TDBEdit *DBEditCodRem;
    TDBEdit *DBEditPedCli;
    TDBEdit *DBEditQtdeItens;
    TMemo *MemoObsNF;
    TMemo *MemoObsPed;
    TMemo *MemoObsMapa;
    TMemo *MemoCorte;

    // Items page.
    TEdit *EditProCod;
    TSpeedButton *bbPro;
    TSpeedButton *bbseta;
    TEdit *EditProDes;
    TEdit *EditUveCod;
    TEdit *EditValorUnitario;
    TEdit *EditValor;
    TEdit *EditValorVenda;
    TEdit *EditDesconto;
    TEdit *EditPercDescTabela;
    TEdit *EditPercAumTabela;
    TEdit *EditPromocao;
    TEdit *EditEstoque;
    TEdit *EditQtde;
    TBitBtn *bbDuvida;
    TDBGrid *DBGridItens;

    // The other pages (laid out, not filled on this screen).
    TEdit *EditPrevisto;
    TEdit *EditAcumulado;
    TDBMemo *DBMemoRetornoFV;

    // Totals.
    TEdit *EditPercDesconto;
    TDBEdit *DBEditDesconto;
    TEdit *EditSubTotal;
    TDBEdit *DBEditFrete;
    TDBEdit *DBEditSeguro;
    TDBEdit *DBEditValorPedido;
    TDBEdit *DBEditValorAtendido;
    TDBEdit *DBEditIndice;

    bool Editando() const;
    // The lookup statement of a header code edit (or its list button) for the order on screen.
    QString MontaSQLBusca(TLookupAprov lookup, int tipo) const;
    TContextoLookupAprov ContextoLookup() const;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormDestroy(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void tbAnaliseClick(QObject *sender);
    void sbCliClick(QObject *sender);
    void bbsetaClick(QObject *sender);

    void QueryPVAfterScroll(TDataSet &dataSet);
    void QueryPVNewRecord(TDataSet &dataSet);
    void QueryPVAfterCancel(TDataSet &dataSet);
    void QueryPVAfterEdit(TDataSet &dataSet);
    void QueryPVBeforePost(TDataSet &dataSet);
    void QueryPVAfterPost(TDataSet &dataSet);
    void QueryPVINewRecord(TDataSet &dataSet);
    void QueryPVICalcFields(TDataSet &dataSet);
    void DsPVStateChange(QObject *sender);

    // Opens the order by code and company (as the search does).
    void AbrePedido(int pvcod, int empresa);

private:
    void CriaDados();
    void MontaTela();
    void MontaPaginaPedido();
    void MontaPaginaItens();
    void MontaTotais(QWidget *pai);
    void LigaLookups();
    // The book and the discount limits of the order's client, representative and plan.
    void CarregaDadosComerciais();
    // Σ quantity × gross weight of the lines, one statement.
    void CalculaPesoTotal();
    // The product descriptions and references of the lines, one statement per reopening.
    void CarregaDescricoesItens();

    // (product, packaging) → (description, reference) of the lines shown.
    QHash<QPair<int, int>, QPair<QString, QString>> descricoes_;
};

extern QPointer<TFormPVAprov> FormPVAprov;
