#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "platform/rtl/Variant.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Form.h"

#include <QDate>

#include <functional>

class TCommandBatch;
class TDataSet;
class TFormCadastroVenda;
class TDataSource;
class TForm;
class TQuery;
class TUpdateSQL;

// The shared data module of the sales side, created once at start-up and reached through
// DMVen. It holds the small sales registers (one row by code), the client's lists and the
// price-book datasets; each is a cached query with its update object and data source.
//
// Registers whose code is drawn from "seq_" + the table (credit-protection bodies, regions,
// routes, places, activity branches, localities, representative and commission categories,
// campaigns, service channels, sales areas, client groups, price-book columns):
// - New row: the first field to type focused, the code 0.
// - Before post: the write statements rebuilt from the changed fields (a required field left
//   empty is named and the post stops); a new row takes its code from the sequence (a row
//   whose save was refused keeps the code it drew).
// - After post: the row is written and committed at once; a refused write leaves it pending,
//   so the screen can put it back in edit, and a cancel drops it.
// - After delete: written and committed at once (a refused delete brings the row back); the
//   screen's toolbar follows.
// - State changes and cancel: the toolbar of the open screen by its own rights. Scrolling
//   shows the code in the screen's panel.
// Rules of their own: a locality's position must be free in its route (the same rule as the
// localities screen's module) and no toolbar is refreshed for it; a bank's code is typed and
// must not be another bank's ("Código do Banco já cadastrado."), checked only when new or
// changed against the code the row had when its edit began; a new campaign is stamped with the
// server's time and the user; a new service channel is active; a client group is checked for
// the required fields only, and a group some client belongs to is not deleted ("Exclusão
// Rejeitada. Grupo de Cliente está sendo utilizado em Cliente!").
//
// The person roles (drivers, promoters, supervisors) take their key from the party being edited
// in the main data module and are written by the party save; their deletes are written at once.
// Representatives, vehicles, exclusion reasons and tax groups are read for lookups; the special
// tax groups, the sales areas' goals and the commissions by commission category and by
// collection type carry the description of their code.
//
// Screens of later libraries that edit one of these datasets subscribe to it (InscreveTela)
// while they are open: the toolbar by the rights they give, the code panel, their description
// edits and lookup buttons (found by name) then follow the dataset. The module never names them.
//
// Client lists (opened with the client's party code): a new row takes the client code of
// QueryCli (0 while the client is not saved yet; a bank reference also takes id 0) and each
// row calculates the description of its code. They are saved by the client screen.
//
// Price books (QueryLP): a book needs at least one column ("Informe as colunas do livro de
// preços."); a new book draws its code from "seq_lp" (one series with the register's
// "lp_lpcod_seq"). The book and its columns are written in one transaction, a new book's
// columns taking its code; when the write fails nothing is kept in the database, both caches
// keep their changes and the failure goes on to the caller.
// What the loading screen that posts QueryCar hands over (instead of the module asking which
// screens are open).
struct TContextoCarregamento
{
    // Who edits the loading: the assembly by orders ("MT", VerificarCarregamento), the assembly
    // by invoices ("FT", its invoice list and date), or another screen (expedition, maps).
    enum TOrigem { Outra, PorPedidos, PorNotas };
    TOrigem Origem = Outra;

    // One row of the invoice list of the assembly by invoices (`QNotas`).
    struct TNota
    {
        int Numero = 0;
        QString Serie;
        int Empresa = 0;
        int Parceiro = 0;
        bool Marcada = false; // `check` = "X"
        int Ordenacao = 0;    // `nf_car_ordenacao`
        // The loading the invoice was on when it was listed (0: free): the save moves it
        // from there, but refuses it once another station put it elsewhere.
        int CarregamentoListado = 0;
    };
    QList<TNota> Notas;
    QDate DtIDataCar; // the date of the status rows

    // TFormCar.VerificarCarregamento: true when the save must stop (its own confirmations
    // refused).
    std::function<bool()> VerificarCarregamento;
    // TFormCarNf.AbrirNotas and TFormCar.MontarArvorePedidos (with the loading code as text).
    std::function<void()> AbrirNotas;
    std::function<void(const QString &)> MontarArvorePedidos;
    // Whether the assembly by invoices found conf.confmappv = "S" at its creation.
    bool MapaPorPedidoConfigurado = false;
    // TFormCar.HabilitarCapacidade: its capacity edits enabled or not, with their colour (the
    // window's while the loading is edited, the button face's otherwise).
    std::function<void(bool, TColor)> HabilitarCapacidade;
    // The assembly by orders' own parts of a move to no loading (an empty code): its node
    // details and totals hidden (MostrarDetalhesNo, MostrarTotais with False), its order list
    // closed and its tree emptied.
    std::function<void()> LimparCarregamento;
};

// The invoice posting values the invoicing routine sets before it posts QueryNF.
struct TContextoFaturamento
{
    int PlanoPagamentoFaturamento = 0;
    int TipoCobrancaFaturamento = 0;
    int DiasAcrescimoVencimento = 0;
    int RCAFaturamento = 0;
    int DevedorFaturamento = 0; // payer when 1 or more, else the invoice's party
    double FreteFaturamento = 0;
    double SeguroFaturamento = 0;
    // The collection type typed in the invoicing screen's EditBol (empty: none); it replaces a
    // bank slip's type when the type allows it (tc_per_alt_fat = "S").
    QString EditBol;
    // Number of items of the invoice (QueryNF.Tag); 0: the rows of QueryNFI.
    int QuantidadeItens = 0;
    // The session's flags, taken when the context is made.
    bool ParcelaDiaSemana;
    bool ParcelaFeriado;
    bool EfetivarAutomatico;
    bool EfetivacaoAutomaticaPermitida;
    bool FaturarDataSaida;
    TContextoFaturamento();
};

// The plan terms chosen by the invoice's before-post: kind and ";" list of days.
struct TPrazosPlano
{
    int Tipo = 0;
    QString Prazos;
};

class TDMVen : public QObject
{
    Q_OBJECT
public:
    explicit TDMVen(QObject *owner = nullptr);
    ~TDMVen() override;

    TQuery *QueryPCred;
    TDataSource *DsPCred;
    TUpdateSQL *UsPCred;

    TQuery *QueryReg;
    TDataSource *DsReg;
    TUpdateSQL *UsReg;

    TQuery *QueryRota;
    TDataSource *DsRota;
    TUpdateSQL *UsRota;

    TQuery *QueryPrac;
    TDataSource *dsPrac;
    TUpdateSQL *UsPrac;

    TQuery *QueryRA;
    TDataSource *DsRA;
    TUpdateSQL *UsRA;

    TQuery *QueryLoc;
    TDataSource *DsLoc;
    TUpdateSQL *UsLoc;

    TQuery *QueryBan;
    TDataSource *DsBan;
    TUpdateSQL *UsBan;

    TQuery *QueryCR;
    TDataSource *DsCR;
    TUpdateSQL *UsCR;

    TQuery *QueryCE;
    TDataSource *DsCE;
    TUpdateSQL *UsCE;

    TQuery *QueryCamp;
    TDataSource *DsCamp;
    TUpdateSQL *USCamp;

    TQuery *QCanal_Atendimento;
    TDataSource *DSCanal_Atendimento;
    TUpdateSQL *USCanal_Atendimento;

    TQuery *QueryArea_Venda;
    TDataSource *DsArea_Venda;
    TUpdateSQL *UsArea_Venda;

    TQuery *QueryCliente_Grupo;
    TDataSource *DsCliente_Grupo;
    TUpdateSQL *UsCliente_Grupo;

    TQuery *QueryMot;
    TDataSource *DsMot;
    TUpdateSQL *USMot;

    TQuery *QueryProm;
    TDataSource *DsProm;
    TUpdateSQL *USProm;

    TQuery *QuerySupervisor;
    TDataSource *DSSup;
    TUpdateSQL *USSup;

    TQuery *QueryRCA;
    TDataSource *DsRCA;
    TUpdateSQL *UsRCA;

    TQuery *QueryVei;
    TDataSource *DsVei;
    TUpdateSQL *UsVei;

    TQuery *QueryTME;
    TDataSource *DsTME;
    TUpdateSQL *UsTME;

    TQuery *QueryGT;
    TDataSource *DsGT;
    TUpdateSQL *UsGT;

    TQuery *QueryEstGT;
    TDataSource *DsEstGT;
    TUpdateSQL *UsEstGT;

    TQuery *QueryTMAV;
    TDataSource *DsTMAV;
    TUpdateSQL *UsTMAV;

    TQuery *QueryCRCE;
    TDataSource *DsCRCE;
    TUpdateSQL *UsCRCE;

    TQuery *QueryCRTC;
    TDataSource *DsCRTC;
    TUpdateSQL *USCRTC;

    // The client and its lists.
    TQuery *QueryCli;
    TDataSource *DsCli;
    TUpdateSQL *UsCli;

    TQuery *QueryCliPCred;
    TDataSource *DsCliPCred;
    TUpdateSQL *UsCliPCred;

    TQuery *QueryCliR;
    TDataSource *DsCliR;
    TUpdateSQL *UsCliR;

    TQuery *QueryCliBan;
    TDataSource *DsCliBan;
    TUpdateSQL *UsCliBan;

    TQuery *QueryCliSoc;
    TDataSource *DsCliSoc;
    TUpdateSQL *UsCliSoc;

    TQuery *QueryCliPP;
    TDataSource *DsCliPP;
    TUpdateSQL *UsCliPP;

    TQuery *QueryCliTC;
    TDataSource *DsCliTC;
    TUpdateSQL *UsCliTC;

    TQuery *QueryCliRCA;
    TDataSource *DsCliRCA;
    TUpdateSQL *UsCliRCA;

    // Price-book columns, price books with their columns, payment plans.
    TQuery *QueryCLP;
    TDataSource *DSCLP;
    TUpdateSQL *USCLP;

    TQuery *QueryLP;
    TDataSource *DSLP;
    TUpdateSQL *USLP;

    TQuery *QueryLPCLP;
    TDataSource *DSLPCLP;
    TUpdateSQL *USLPCLP;

    TQuery *QueryPP;
    TDataSource *DsPP;
    TUpdateSQL *UsPP;

    // Loadings (one row at a time), posted by the loading screens with their context.
    TQuery *QueryCar;
    TDataSource *DsCar;
    TUpdateSQL *UsCar;
    TContextoCarregamento ContextoCarregamento;
    void VinculaNotaCarregamento(int numero, const QString &serie, int empresa, int parceiro,
                                 int ordenacao);
    void DesvinculaNotaCarregamento(int numero, const QString &serie, int empresa, int parceiro);

    // Invoice posting: the invoicing routine fills QueryNF, its items QueryNFI and their lots
    // QueryNFILote, sets ContextoFaturamento and posts QueryNF.
    TQuery *QueryNF;
    TDataSource *DsNF;
    TUpdateSQL *UsNF;
    TQuery *QueryNFI;
    TDataSource *DsNFI;
    TUpdateSQL *UsNFI;
    TQuery *QueryNFILote;
    TDataSource *DsNFILote;
    TUpdateSQL *UsNFILote;
    TContextoFaturamento ContextoFaturamento;
    // Screens open that read invoice items without their product descriptions (the loading
    // billing counts itself in and out): while above 0, QueryNFI's ProDes is not looked up.
    int TelasSemDescricaoItens = 0;
    TPrazosPlano PrazosPlanoFaturamento;

    // Manifest invoices (typed by hand), with the manifest screen's sale-type choice.
    TQuery *QueryNFMF;
    TDataSource *DSNFMF;
    TUpdateSQL *USNFMF;
    TQuery *QueryNFIMF;
    TDataSource *DSNFIMF;
    TUpdateSQL *USNFIMF;
    bool InterEstadual = false;

    void QueryPCredNewRecord(TDataSet &dataSet);
    void QueryPCredBeforePost(TDataSet &dataSet);
    void QueryPCredAfterPost(TDataSet &dataSet);
    void QueryPCredAfterDelete(TDataSet &dataSet);
    void QueryPCredAfterCancel(TDataSet &dataSet);
    void QueryPCredAfterScroll(TDataSet &dataSet);
    void DsPCredStateChange(QObject *sender);

    // A screen subscribes to one of the module's datasets while it is open, with its rights
    // (insert, delete, alter) as read when it was created; one screen per dataset, the last
    // subscription winning. A destroyed screen is forgotten by itself.
    void InscreveTela(TDataSet *dataSet, TForm *tela, bool incluir, bool excluir, bool alterar);
    void CancelaInscricaoTela(TDataSet *dataSet, TForm *tela);
    TForm *TelaInscrita(TDataSet *dataSet) const;

private:
    void AtualizaBotoesPCred();

    // A register edited on one screen: keyed by a code drawn from "seq_" + its table unless
    // the code is typed, with the rules of its own given as hooks.
    struct TRegistro
    {
        TQuery *Query = nullptr;
        TDataSource *Fonte = nullptr;
        QString Tabela;
        QString Chave;
        QString CampoFoco;
        // The screen of this library that edits it; without one, the subscribed screen.
        std::function<TFormCadastroVenda *()> Tela;
        // After delete and cancel the toolbar follows the program-wide rights (routes).
        bool ToolbarDireitosGlobais = false;
        std::function<void(TDataSet &)> AposRolar;
        std::function<void()> AposMudarEstado;
        // The code is typed by the user: the new row only focuses it, no sequence.
        bool ChaveDigitada = false;
        // No toolbar is refreshed for it (localities).
        bool SemToolbar = false;
        // After delete the toolbar follows the program-wide rights (banks).
        bool ToolbarGlobalAposExcluir = false;
        // Only the required fields are checked; the declared statements are used as they are.
        bool SoCamposObrigatorios = false;
        std::function<void(TDataSet &)> NovoRegistro;
        std::function<void(TDataSet &)> AntesGravar;
        std::function<void(TDataSet &)> AposChaveNova;
    };
    TQuery *CriaQuery(const QString &nome, const QString &sql);
    TUpdateSQL *CriaUpdate(const QString &nome, TQuery *query, const QString &tabela,
                           const QString &chave, const QStringList &colunas);
    TUpdateSQL *CriaUpdateChaves(const QString &nome, TQuery *query, const QString &tabela,
                                 const QStringList &chaves, const QStringList &colunas);
    TDataSource *CriaFonte(const QString &nome, TQuery *query);
    void LigaRegistro(const TRegistro &registro);
    TForm *TelaRegistro(const TRegistro &registro, bool *incluir, bool *excluir,
                        bool *alterar) const;
    void AtualizaBotoesRegistro(const TRegistro &registro, bool direitosGlobais) const;
    void QueryRegAfterScroll(TDataSet &dataSet);
    void DsRegStateChange();

    void CriaRegistros();
    void CriaPapeis();
    void CriaConsultas();
    void CriaListasCliente();
    void CriaLivros();
    void LigaPapel(TQuery *query, TDataSource *fonte, const QString &sqlDescricoes,
                   const QStringList &editsDescricao, const QStringList &botoes);
    void CalculaDescricao(TQuery *query, const QString &campo, const QString &sql,
                          const QString &campoCodigo);
    void HabilitaBotoesInscrita(TDataSet *dataSet, const QStringList &botoes) const;

    void QueryLPBeforePost(TDataSet &dataSet);
    void QueryLPAfterPost(TDataSet &dataSet);

    void CriaCarregamento();
    void QueryCarNewRecord(TDataSet &dataSet);
    void QueryCarBeforePost(TDataSet &dataSet);
    void QueryCarAfterPost(TDataSet &dataSet);
    void QueryCarBeforeDelete(TDataSet &dataSet);
    void QueryCarCalcFields(TDataSet &dataSet);
    // The statement of the by-orders totals (count, value, gross and net weight, volume,
    // deliveries) for :0 = loading, :1 = company.
    static QString SQLTotaisCarregamentoPedidos();
    void QueryCarAfterScroll(TDataSet &dataSet);
    void AbreItensDaNota(TDataSet &nota);
    void DsCarStateChange();
    void PedidosDaNota(int numero, const QString &serie, int empresa, int parceiro,
                       const Variant &carregamento);
    void HistoricoNotaCarregamento(int numero, const QString &serie, int empresa, int parceiro,
                                   const QString &observacao);

    void CriaNotas();
    void QueryNFBeforePost(TDataSet &dataSet);
    void QueryNFAfterPost(TDataSet &dataSet);
    void BaixaEstoqueItemNota(int nfcod);
    // Both add their writes to the post's last trip (the title's number is drawn at once);
    // the order's status, charge type and plan come from the post's lock of its orders.
    void GeraTitulosNota(TCommandBatch &gravacao);
    void MarcaPedidoFaturado(int pedido, int empresa, const Variant &pedidoLido,
                             TCommandBatch &gravacao);
    int GeraNotaSimplesRemessa(int operacao, const QString &numeroSerie);
    // What the last before-post added to the invoice, taken back when the post is retried.
    double acrescimoNfvc_ = 0;
    double acrescimoNfvodesp_ = 0;
    bool notaPendente_ = false;
    QList<double> rateioAplicado_;

    void CriaManifesto();
    void QueryNFMFBeforePost(TDataSet &dataSet);
    void QueryNFMFAfterPost(TDataSet &dataSet);
    void TotalizaNotaManifesto();

    struct TInscricao
    {
        QPointer<TForm> Tela;
        bool Incluir = true;
        bool Excluir = true;
        bool Alterar = true;
    };
    QHash<const TDataSet *, TInscricao> inscricoes_;

    QList<TQuery *> queries_;
    QList<TDataSource *> fontes_;
};

extern QPointer<TDMVen> DMVen;

// The module, created (owned by the application) when start-up has not made it yet.
TDMVen *ObtemDMVen();

// Registers the registrations' shared data modules with the start-up list.
void RegistrarDataModulesCadastros();
