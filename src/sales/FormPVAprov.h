#pragma once

#include "core/rules/OperacaoFiscal.h"
#include "sales/FormPedidoVenda.h"
#include "sales/ItemPVVarejo.h"
#include "sales/ReservaEstoque.h"

#include <QHash>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class TCheckBox;
class TDBMemo;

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

// The approver's decision ("Situação": 0 Aprovado, 1 Pendente, 2 Rejeitado) and the order's
// status before the alteration give the status written: "AP" pending, "RJ" rejected; approved
// "AA" when the order held stock before or some line is served, otherwise "RE".
QString StatusAprovacao(int situacao, const QString &statusAnterior, int itensAtendidos);

// One line as the margin and the cut report see it.
struct TLinhaAprov
{
    int Produto = 0;
    QString Descricao;
    double Quantidade = 0; // pviqtde
    double Atendida = 0;   // pviqtdeate
    double Lista = 0;      // pvivv
    double Venda = 0;      // pvivvate
};

// The discount of the order over its list values, in percent: Σ qty × (list − sale) over
// Σ qty × sale (0 without a sale value). Counted over the lines' values, so a cheap line bought
// in bulk weighs by what it sells.
double MargemPedidoAprov(const std::vector<TLinhaAprov> &linhas);

// "Aprovação de Pedidos de Venda - Telemarketing" (object FormPVAprov, classic item "venaprov",
// channel "TL"): a supervisor reviews the telesales orders, changes them and decides approved,
// pending or rejected. The order (QueryPV) and its lines (QueryPVI) are held in cached datasets
// and written together when the order is posted; "&Alterar" takes the order's in-use mark in one
// transaction under the row's lock and refuses any mark already there, the user's own included.
// One instance (FormPVAprov).
class TFormPVAprov : public TFormPedidoVenda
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
    // The order on screen was created by "&Novo" and is not saved yet.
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
    // The representative whose product list restricts the listing (rcapro), 0 for none: the
    // listing binds it instead of joining a text.
    int RestricaoProdutoRCA = 0;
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
    // The printout's reading of the stored order and its items (created at the first print).
    TQuery *QAuxPV = nullptr;
    TQuery *QAuxPVI = nullptr;

    // Toolbar, in its order.
    TToolButton *tbImprimir;
    TToolButton *tbAjuda;
    TToolButton *tbAnalise;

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
    QWidget *GroupBoxItens;
    TEdit *EditProCod;
    TSpeedButton *bbPro;
    TSpeedButton *bbseta;
    TEdit *EditUveCod;
    TEdit *EditValorUnitario;
    TEdit *EditValor;
    TEdit *EditValorVenda;
    TEdit *EditDesconto;
    TEdit *EditPercDescTabela;
    TEdit *EditPercAumTabela;
    TEdit *EditPromocao;
    TEdit *EditEstoque;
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

    // The lookup statement of a header code edit (or its list button) for the order on screen.
    QString MontaSQLBusca(TLookupAprov lookup, int tipo) const;
    TContextoLookupAprov ContextoLookup() const;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    // "Análise": the client's analysis.
    void tbAnaliseClick(QObject *sender);

    void tbNovoClick(QObject *sender) override;
    void tbAlterarClick(QObject *sender) override;
    void tbGravarClick(QObject *sender) override;
    void tbExcluirClick(QObject *sender) override;
    void tbBuscarClick(QObject *sender) override;
    // "&Imprimir": the stored order printed as the report "PV.RAV" or as text (ImprimePedido).
    void tbImprimirClick(QObject *sender);
    // The print header moved: its items read again.
    void QAuxPVAfterScroll(TDataSet &dataSet);
    void sbCliClick(QObject *sender);
    void bbsetaClick(QObject *sender);

    // The header's code edits (leaving the edit with a code runs them with the edit as sender).
    void bbRCAClick(QObject *sender);
    void bbCliClick(QObject *sender);
    void bbAvalClick(QObject *sender);
    void bbTCClick(QObject *sender);
    void bbPPClick(QObject *sender);
    void bbOpnfClick(QObject *sender);

    // The client of the order changed (found or chosen): its checks, data, representative and
    // book. LimpaCliente clears the client and what came with it.
    void TrataMudancaCliente();
    void LimpaCliente();
    void CarregaLimitesAvalista();
    void TrataMudancaPlano();
    // Every line priced again for the order's plan (promotion applied), keeping its discount
    // percentage; one statement for all lines.
    void RecalculaPrecosItens();
    bool ValidaComissaoTipoCobranca();
    void VerificaOperacaoMF();
    bool ValidaCabecalho();
    // True when another order of the client, not deleted, has the remote number of this one
    // (the order itself excluded); shows "Código Remoto já cadastrado.".
    bool VerificaCodigoRemoto();

    // The general discount: Σ quantity × list value, the two exits, the spread over the lines.
    double SubTotalItens() const;
    void EditPercDescontoExit(QObject *sender);
    void DBEditDescontoExit(QObject *sender);
    void RateiaDescontoGeral(double valor, double percentual);

    // The item entry: the counter/wholesale screen's rules (ItemPVVarejo.h) with channel "TL"
    // and this screen's state. The lines are cached until the order is saved.
    TContextoVarejo ContextoItens() const;
    void EditProCodEnter(QObject *sender) override;
    void EditProCodExit(QObject *sender);
    void bbProClick(QObject *sender);
    // False when the entry was given up (line deleted or the question cancelled).
    bool VerificaItemRepetido();
    void CarregaDadosProduto();
    void AtualizaValorUnidade();
    void EditValorVendaExit(QObject *sender);
    void EditDescontoExit(QObject *sender);
    bool ValidaItem();
    void IncluiItem();
    void GravaItem();
    void PreencheItem();
    void CarregaCustosItem();
    void DBGridItensDblClick(QObject *sender);
    // Focus left the entry group: the entry cleared, the header rows enabled only without lines.
    void GroupBoxItensExit();
    void bbDuvidaClick(QObject *sender);
    void LimpaItem();
    // Status panels 0 and 2 and the subtotal.
    void MostraItensEPeso();

    // The save: the checks before the write (a refusal shows its message and raises EAbort,
    // nothing written), the served quantities, the transaction, the result.
    void ValidaGravacao();
    // The lines' served quantities and the served totals, from the free stock read now.
    void CalculaAtendimentoItens();
    void GravaAprovacao();
    // The cut report of an approval (`situacao` 0) that did not serve the whole value, else
    // "Pedido gravado com sucesso.".
    void MostraResultadoGravacao(int situacao);

    void QueryPVAfterScroll(TDataSet &dataSet) override;
    void QueryPVNewRecord(TDataSet &dataSet) override;
    void QueryPVAfterCancel(TDataSet &dataSet) override;
    void QueryPVAfterEdit(TDataSet &dataSet);
    void QueryPVBeforePost(TDataSet &dataSet) override;
    void QueryPVAfterPost(TDataSet &dataSet);
    void QueryPVINewRecord(TDataSet &dataSet);
    void QueryPVICalcFields(TDataSet &dataSet);
    void DsPVStateChange(QObject *sender) override;

    // Opens the order by code and company (as the search does).
    void AbrePedido(int pvcod, int empresa) override;

private:
    void CriaDados();
    void MontaTela();
    void MontaPaginaPedido();
    void MontaPaginaItens();
    void MontaTotais(QWidget *pai);
    void LigaLookups();
    void LigaCabecalho();
    void LigaItens();
    void CriaDadosImpressao();
    // The product typed in the code edit settled to a product and packaging (one packaging, or
    // chosen from the packaging or product list).
    bool BuscaProduto();
    // The code edit's lookup: the listing from its button, the code's search from the edit.
    bool Escolhe(TLookupAprov lookup, QObject *sender);
    // The field and its description cleared and the edit focused.
    void LimpaCodigo(TDBEdit *edit, TEdit *descricao);
    // The book and the discount limits of the order's client, representative and plan.
    void CarregaDadosComerciais();
    // Σ quantity × gross weight of the lines, one statement.
    void CalculaPesoTotal();
    // The product descriptions and references of the lines, one statement per reopening.
    void CarregaDescricoesItens();

    // (product, packaging) → (description, reference) of the lines shown.
    QHash<QPair<int, int>, QPair<QString, QString>> descricoes_;
    QHash<int, class TCriadorLookup *> lookups_;
    // What the last product loaded into the entry brought.
    TDadosProdutoPV produtoCarregado_;
    // The product code when the edit was entered (a code left unchanged is not looked up).
    QString codigoProdutoEntrada_;
    // The application's focus changes watched for the item group's exit (dropped first when the
    // screen is destroyed, before its widgets go).
    QMetaObject::Connection saidaGrupoItens_;
    // The general discount's texts when their edits were entered.
    QString percDescontoAnterior_;
    double descontoAnterior_ = 0;
};

extern QPointer<TFormPVAprov> FormPVAprov;
