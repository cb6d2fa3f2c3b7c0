#pragma once

#include "core/rules/OperacaoFiscal.h"
#include "crm/apoio/AgendaApoio.h"
#include "crm/apoio/CadastroClienteApoio.h"
#include "crm/apoio/PedidoApoio.h"
#include "crm/apoio/RegistroVisitaAtendimento.h"
#include "crm/apoio/SQLBuscaApoio.h"
#include "crm/apoio/ServicoGravarAtendimento.h"
#include "sales/FormPedidoVenda.h"
#include "sales/ItemPVVarejo.h"
#include "sales/ReservaEstoque.h"

#include <QHash>
#include <QPointer>
#include <QString>

class TComboBox;
class TComentariosApoio;
class TDateTimePicker;
class TMenuItem;
class TPainelHistoricoCliente;
struct TCondicoesHistoricoCliente;
class TPopupMenu;
class TDBMemo;
class TCriadorLookup;
class TGroupBox;
class QBoxLayout;

// "Apoio - Feldor Gestão" (object FrmApoio, key "frmapoio"; classic items "venpvapoioor",
// "VenPvApoioAC" and "venpvapoioap"): the screen on which a customer-service or telesales agent
// works a client during a call: the client's registration, the order taken in the call, the visit
// being attended and the client's history, saved together. It is one more order screen on
// TFormPedidoVenda (its order and lines are the base's QueryPV and QueryPVI), with its own taskbar
// button, maximised. One instance.
//
// The status profile ("OR", "AC" or "AP") chooses the two order statuses the agent may set; the
// price channel is the telemarketing one ("TL"). The client being attended has his own states
// (browse, inserting, altering) beside the order's; he can be saved alone (tbGravar with no order
// in edit) or, later, with the attendance.
//
// This file holds the frame: layout, datasets, opening and closing, keys, the lookups, the state
// of the controls and the client registration pages ("Cadastro", "Endereços", "Referências").
class TFrmApoio : public TFormPedidoVenda
{
    Q_OBJECT
public:
    explicit TFrmApoio(QWidget *parent = nullptr);
    ~TFrmApoio() override;

    // The price channel handed to prices, promotions and the operation statuses.
    static inline const QString CanalPreco = QStringLiteral("TL");

    // ---- Screen state ----
    bool DireitoIncluir = false;
    bool DireitoAlterar = false;
    bool DireitoExcluir = false;
    QString PerfilStatus = QStringLiteral("OR");
    bool AgenteRepresentante = false; // the logged user has an rca row
    int GrupoCriterioAgente = 0;      // rca_cva_id of the agent's rca row
    double DescontoCategoriaAgente = 0;
    int VisitaAtual = 0;
    int LivroCliente = 0; // f_livro_do_cliente of the client shown
    int LayoutListaProdutos = 0;
    bool MostraStatusPedido = false; // the scrolled order shows its status in ComboSit
    QString StatusOperacao;          // the operation status of the order's operation
    // The document before the client's edit, and the client memos as loaded.
    QString DocumentoAnterior;
    QString CliObsCarregada, CliRefEntCarregada, CliRefCobCarregada, CliBloqObsCarregada;

    // The status profile: the two statuses of ComboSit ("OR", "AC", "AP"; any other none). An
    // open screen reopened from another menu item takes the new profile unless an order is
    // being edited.
    void DefinePerfilStatus(const QString &perfil);
    static QStringList StatusDoPerfil(const QString &perfil);

    // ---- Datasets ----
    TQuery *QueryPar, *QueryCli, *QueryCliR, *QueryCliBan;
    TUpdateSQL *UsPar, *UsCli, *UsCliR, *UsCliBan;
    TDataSource *DsPar, *DsCli, *DsCliR, *DsCliBan;
    // The client's history ("Extrato do Cliente", "Gerencial", "Visitas"): the panel's datasets
    // (QueryExt, QueryNF and QueryNFI of the base too), opened with the client shown.
    TPainelHistoricoCliente *Historico;
    // What this screen shows of the history: the customer-service titles, "Acumulado" of the
    // current company, "Extrato do Cliente" and "Histórico de Notas".
    static TCondicoesHistoricoCliente CondicoesHistorico();
    TQuery *QueryCliTC, *QueryCliRCA, *QueryCliPCred, *QueryVisita;
    TQuery *QDados, *QiPV, *QiPVI, *QHistPV, *QHistPVI;
    // The agenda and the prospects' returns.
    TQuery *QVisitas, *QProspect;
    TDataSource *DsVisitas, *DsProspect;
    // The comment threads: of the visit being attended ("Cadastro") and of the visit scrolled
    // to on the client's "Visitas".
    TComentariosApoio *ComentariosVisita, *ComentariosCliente;
    TQuery *QComentario, *QComentarios;
    TQuery *Qcpf;
    TDataSource *DsQcpf;
    TDadosClienteApoio DadosCliente() const;

    // ---- Layout ----
    TToolButton *ToolButton4, *tbImprimir, *tbAjuda;
    TGroupBox *GroupBox1;
    TPageControl *PageControlPV;
    TTabSheet *TabSheetCli, *TabSheetPV, *TabSheet1, *TabSheet14;
    TPageControl *PageControlCLI;
    TTabSheet *TabSheetCadastro, *TabSheetEnderecos, *TabSheetReferencias, *TabSheetExtrato,
        *TabSheetGerencial, *TabSheetVisitasCli;
    TToolBar *ToolBar2;
    TToolButton *tbclinovo, *tbclialterar, *tbclibuscar;
    TPanel *PanelCodCli;
    // "Cadastro".
    TDBEdit *DBEditCNPJCPF, *DBEditParierg, *DBEditProdutor, *DBEditPardes, *DBEditParfan,
        *DBEditParrua, *DBEditParbai, *DBEditParcep, *DBEditParfone, *DBEditParfax, *DBEditParcel,
        *DBEditParemail, *DBEditParwww, *DBEditContato, *DBEditDNasc, *DBEditHoraEnt,
        *DBEditCabecas, *DBEditOutraAtividade;
    TDBEdit *DBEdit8, *DBEdit2, *DBEdit36, *DBEditArea, *DBEditGrupo;
    TBitBtn *bbMun, *bbRA, *bbLoc;
    TEdit *EditMunDes, *EditMunUF, *EditRADes, *EditLocDes, *EditAreaDes, *EditGrupoDes,
        *EditLimDisp;
    TLabel *Label23;
    TComboBox *ComboAtend, *ComboBen, *ComboStatus, *Combosatis, *ComboCA;
    TEdit *EditDiasSemCompra;
    TPageControl *PageControlMemos;
    TMemo *MemoObsVisita, *MemoCliObs, *MemoComentario, *MemoResposta;
    TLabel *LabelcDe, *LabelrDe;
    // "Visitas" of the client.
    TMemo *memoclivisitaobs, *MemoComentarios, *MemoRespostas;
    // "Endereços".
    TGroupBox *GroupBoxEntrega, *GroupBoxCobranca;
    TDBEdit *DBEditRuaEnt, *DBEditBaiEnt, *DBEditCepEnt, *DBEdit24, *DBEditFoneEnt, *DBEditFaxEnt,
        *DBEditContEnt, *DBEditRuaCob, *DBEditBaiCob, *DBEditCepCob, *DBEdit32, *DBEditFoneCob,
        *DBEditFaxCob, *DBEditContCob;
    TBitBtn *bbMunEnt, *bbMunCob, *bbCopiaEntrega, *bbCopiaCadastro;
    TEdit *EditMunEntDes, *EditMunEntUF, *EditMunCobDes, *EditMunCobUF;
    TMemo *MemoRefEnt, *MemoRefCob, *MemoBloqObs;
    // "Referências".
    TDBGrid *DBGridCliR, *DBGridCliBan;
    // "Pedido".
    TComboBox *ComboSit;
    TPanel *PanelLegenda;
    TDBEdit *DBEdit46, *DBEdit53, *DBEdit48, *DBEdit44, *DBEdit43;
    TBitBtn *bbRCA, *bbRCAAlt, *bbOpnf, *bbTC, *bbPP, *bbSimular;
    TEdit *EditRCADes, *EditRCAAltDes, *EditOpnfDes, *EditTCDes, *EditPPDes;
    TGroupBox *GroupBox19;
    TEdit *Editcodpro, *Edit10;
    TSpeedButton *bbPro, *bbseta;
    TEdit *EditEmb, *EditEstoque, *EditValor, *Editdesc, *Editaum, *EditPromocao, *EditVunvend,
        *EditVUn, *EditDesconto, *Edit11;
    TBitBtn *bbJustificar;
    TDBGrid *DBGrid7;
    TPanel *Panel16;
    // The totals: "Valor de Tabela", "(-)Desconto", "%Desconto", "(+)Frete", "(+)Seguro", "Valor
    // Pedido", "Valor Atendido", "Índice".
    TEdit *Edit2, *Edit1;
    TDBEdit *DBEdit54, *DBEdit55, *DBEdit56, *DBEdit57, *DBEdit58, *DBEditIndice;
    TMemo *MemoObsPed, *MemoCortes;
    // "Visitas" and "Prospect - Retorno": filters, lists, status bars and the popup.
    TDateTimePicker *Dti, *Dtf, *DateTimePicker1, *DateTimePicker2;
    TComboBox *ComboSitV, *ComboSitV2, *ComboData, *ComboVendedor;
    TEdit *EditFAVCod, *EditFAVDes, *EditFCGCod, *EditFCGDes, *Edit15, *Edit15Des, *Edit15UF,
        *Edit12, *Edit12Des, *Edit12UF;
    TBitBtn *bbFAV, *bbFCG, *bbCid, *bbCid2, *bbSelecionar, *bbselecionar2;
    TDBGrid *DBGridVisitas, *DBGrid9;
    TStatusBar *stVisita, *stProspect;
    TPopupMenu *PopupVisitas;
    TMenuItem *RealizarVisita1;

    // ---- The order's entry ("Pedido", FrmApoioPedido.cpp) ----
    // The order's working state, which the attendance's save reads and empties: the order's
    // operation (CarregaOpnf, loaded on scroll, on choosing it and before the post), the status
    // and operation status before an alteration (empty for a new order), the reservation list
    // and item snapshot taken when the alteration began, the served-quantity list (what this
    // order already takes of the available stock), the gross weight, and the product loaded in
    // the item line.
    RegistroOpnf OperacaoPedido;
    QString StatusAnterior, StatusOperacaoAnterior;
    ListaReservaPV ReservaPV;
    ListaItensPV ItensAnterioresPV;
    ListaAtendimentoPV AtendimentoPV;
    double PesoTotal = 0;
    TDadosProdutoPV ProdutoCarregado;
    // The representative whose product list restricts the search (0: none), the discount of the
    // order representative's category, the user's own limit (usu_desconto).
    int RestricaoRCA = 0;
    double DescontoCategoriaRCA = 0;
    double DescontoUsuario = 0;
    // The stock simulation is on (bbSimular "Desativar").
    bool SimulacaoAtiva = false;
    // Empties the three lists (after a save, a cancel).
    void LiberaListasPedido();
    // The product search's context: channel "TL", the client's book, the plan's column, the
    // current representative's restriction.
    TContextoVarejo ContextoItens() const;
    // The line's rules context (the three discount limits).
    TContextoItemApoio ContextoItemTela() const;
    // Statuses and totals: the status bar's "Qtde Itens: " and "PESO TOTAL: ", Edit2 and Edit1.
    void MostraTotais();
    // The item line.
    void EditcodproEnter(QObject *sender);
    void EditcodproExit(QObject *sender);
    void bbProClick(QObject *sender);
    void bbsetaClick(QObject *sender);
    bool BuscaProduto();
    bool VerificaItemRepetido();
    void CarregaDadosProduto();
    void EditVunvendExit(QObject *sender);
    void EditDescontoExit(QObject *sender);
    // Enter in Edit10: the line checked (ValidaItemPV) and written.
    void IncluiItem();
    void LimpaItem();
    void DBGrid7DblClick(QObject *sender);
    // The global discount.
    void Edit1Exit(QObject *sender);
    void DBEdit54Exit(QObject *sender);
    // The header's follow-ups.
    void PlanoEscolhido();
    void TipoCobrancaEscolhido();
    void RCAEscolhido();
    void RCAAlternativoEscolhido();
    // A client shown while the order is edited by an agent who is a representative: the order's
    // representative becomes the client's principal one when the client has a sales invoice of
    // the company before this month, else the agent; its name, discount and restriction loaded.
    void RCAAutomatico();
    // Every line repriced at the plan's price keeping its discount percentage.
    void RecalculaPrecosPlano();
    void bbSimularClick(QObject *sender);
    void bbJustificarClick(QObject *sender);
    void QueryPVNewRecord(TDataSet &dataSet) override;
    void QueryPVBeforePost(TDataSet &dataSet) override;
    // The order scrolled to: its operation, memos, descriptions, lines and weight.
    void MostraPedidoRolado(TDataSet &dataSet);
    // The order search's statement for a status profile (the typed number bound as :0, the
    // session's company read by the server).
    static QString SQLBuscaPedidosApoio(const QString &perfil);
    // "Valor de Tabela" and "%Desconto" of a loaded order.
    void MostraTotaisCarregados();

    // ---- Lookups ----
    TContextoLookupApoio ContextoLookup() const;
    QString MontaSQLBusca(TLookupApoio lookup, int tipo) const;
    // The lookup of a code edit (null for another control).
    TCriadorLookup *Lookup(QWidget *codigo) const;

    // ---- Events ----
    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormPaint(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;

    void tbNovoClick(QObject *sender) override;
    void tbAlterarClick(QObject *sender) override;
    // The client in edit saved alone (GravaCliente).
    void tbGravarClick(QObject *sender) override;
    void tbExcluirClick(QObject *sender) override;
    void tbBuscarClick(QObject *sender) override;
    // "&Pedido": the order shown printed through "Pedido.RAV" to the preview (none shown: "Nestas
    // condições não há o que ser impresso."); the button is off while printing and on again
    // whatever happened (a failure goes on to the application's handler).
    void tbImprimirClick(QObject *sender);
    void QueryPVAfterScroll(TDataSet &dataSet) override;
    void DsPVStateChange(QObject *sender) override;

    // ---- Visits ----
    // The filters as typed (a code that is no number: "Código inválido: ").
    TFiltroAgendaApoio FiltroAgenda() const;
    TFiltroProspectApoio FiltroProspect() const;
    // The lists read again with their filters; the status bar's count.
    void bbSelecionarClick(QObject *sender);
    void bbselecionar2Click(QObject *sender);
    // After the attendance's save: the lists already selected read again with their filters.
    void AtualizaListasVisitas();
    // The list of the page shown (QVisitas or QProspect; null on the other pages), and whether
    // it lists pending visits.
    TQuery *ListaVisitasAtiva() const;
    bool ListaPendente(TQuery *lista) const;
    // "Realizar Visita" is offered only on a pending list while no order is edited.
    bool PodeRealizarVisita(TQuery *lista) const;
    void PopupVisitasPopup(QObject *sender);
    // The row's visit attended: an external one confirmed first; then it is the current visit,
    // a new order is started and the client loaded, bound to the attendance (no "Novo" or
    // "Buscar" of a client).
    void RealizarVisita1Click(QObject *sender);
    // "Cadastro"'s notes, contact and comments: of the order's visit for a saved order, else of
    // the current visit.
    void MostraVisitaCadastro();
    // "Acumulado" of the client shown (the current company's sales), 0 with none.
    double ValorVendidoCliente() const;
    // The visit step of the attendance as the screen holds it (the order saved, 0 for none).
    TRegistroVisitaAtendimento RegistroVisitaTela(int pedido) const;
    // Asks, before the attendance's transaction, what the visit step needs: the current visit's
    // new date ("Reagendar") and the next visit (an attempt, or an unscheduled "Reagendar"),
    // the latter only when the client has no other pending visit. The answers go into `r`.
    void PerguntaVisitas(TRegistroVisitaAtendimento &r);
    // After the commit: what the visit step could not do as asked.
    static void MostraResultadoVisita(const TRegistroVisitaAtendimento::TResultado &resultado);

    // ---- The client ----
    bool ClienteEditando() const;
    int ClienteAtual() const; // cliparcod of the client shown, 0 with none
    void AbreCliente(int parcod);
    void tbclinovoClick(QObject *sender);
    void tbclialterarClick(QObject *sender);
    void tbclibuscarClick(QObject *sender);
    void bbCopiaEntregaClick(QObject *sender);
    void bbCopiaCadastroClick(QObject *sender);
    // Client shown: mask, code panel, the client row and what comes with it.
    void QueryParAfterScroll(TDataSet &dataSet);
    void QueryParNewRecord(TDataSet &dataSet);
    void QueryParAfterInsert(TDataSet &dataSet);
    void QueryParAfterEdit(TDataSet &dataSet);
    void QueryParBeforePost(TDataSet &dataSet);
    void QueryParAfterCancel(TDataSet &dataSet);
    void QueryCliBeforePost(TDataSet &dataSet);
    // The document field: mask off while typing, the duplicate dialog and the mask on leaving.
    void DBEditCNPJCPFEnter(QObject *sender);
    void DBEditCNPJCPFExit(QObject *sender);
    // The duplicate dialog over Qcpf for the typed document: a party chosen replaces the one
    // being typed (given a client row when it has none). True when one was chosen.
    bool VerificaDocumentoExistente(const QString &documento);
    // Saves the client alone: par posted (its checks), then par, cli, references and bank
    // references in one transaction. False (after its message) when refused.
    bool GravaCliente();
    // The client's states to the controls (the state table's client rows).
    void AtualizaEstadoCliente();
    void CarregaMemosCliente(int parcod);
    void MostraDiasSemComprar(int parcod);
    std::vector<TMemoClienteApoio> MemosCliente();

    // ---- The attendance's save (FrmApoioGravacao.cpp) ----
    // What an order's alteration captured besides the order entry's snapshot (StatusAnterior,
    // ReservaPV, AtendimentoPV, ItensAnterioresPV, filled by "&Alterar"): the stored attended
    // value and the order's memos as loaded (by column name).
    double TotalAtendidoAnteriorAtendimento = 0;
    QHash<QString, QString> MemosPedidoCarregados;
    // The save's input as the screen holds it (TServicoGravarAtendimento).
    TDadosAtendimento DadosAtendimento();
    // The save: the questions first (the client's checks, the maximum plan, the visit's dates;
    // a "No" starts nothing), the service's one transaction, then the cut report or "Pedido
    // Gravado com Sucesso", the visit's result, the lists and the client read again. A refusal
    // shows its text and leaves the screen editing.
    void GravaAtendimento();

private:
    void CriaDados();
    void MontaTela();
    void MontaCadastro(QWidget *p);
    void MontaEnderecos(QWidget *p);
    void MontaReferencias(QWidget *p);
    void MontaPedido(QWidget *p);
    void MontaItensPedido(QWidget *p, QBoxLayout *v);
    void LigaItensPedido();
    void MontaVisitas();
    void MontaHistorico();
    void LigaVisitas();
    void LigaLookups();
    void LigaCliente();
    TDBEdit *Campo(QWidget *pai, const char *nome, TDataSource *fonte, const char *campo,
                   int largura = 0);
    QHash<QWidget *, TCriadorLookup *> lookups_;
    QString codigoProdutoEntrada_;
    TContextoVarejo contextoLinha_; // of the product search that just ran
    bool temContextoLinha_ = false;
    QHash<QString, int> seguidos_; // header codes whose follow-up ran
    QString descontoGeralEntrada_;
    QMetaObject::Connection saidaGrupoItens_;
    bool parInserido_ = false;
};

extern QPointer<TFrmApoio> FrmApoio;

// Opens the screen (show-or-create) with a status profile.
void AbreFrmApoio(const QString &perfil);
