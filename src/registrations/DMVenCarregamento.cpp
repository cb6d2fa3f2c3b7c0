// The loading dataset of the sales data module: a new loading's code, company and status, the
// refusal to change a loading already mapped or invoiced, its status rows, the invoices (and
// their orders) put into or taken out of it, and its totals. The screen that posts it says who
// it is through ContextoCarregamento.
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/EstadoGravacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/rules/RegrasNegocio.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Control.h"
#include "platform/ui/DBGrid.h"
#include "registrations/DMVen.h"

#include <QSet>
#include <QWidget>

#include <algorithm>

namespace {

// Shown as a message when the before-post check fails, and thrown as an exception when the same
// check fails under the row lock in the after-post.
const QString TextoCarregamentoNaoAlteravel =
    QStringLiteral("Este carregamento não pode ser alterado porque já foi mapeado e/ou faturado!");
const QString TextoCarregamentoNaoExcluivel =
    QStringLiteral("Este carregamento não pode ser excluído porque já foi mapeado e/ou faturado!");
// Ends in a space because the refused invoice numbers are joined straight onto it, as in
// "...usuário: 1201, 1305".
const QString TextoNotasAlteradasOutroUsuario =
    QStringLiteral("Nota(s) alterada(s) por outro usuário: ");

// Declares one stored field. The size matters for the text types and stays 0 for numbers and
// dates; an empty label or format leaves the field's own default untouched. The name must match a
// column of QueryCar's select.
TField &CampoCarregamento(TQuery *query, const QString &nome, TFieldType tipo, int tamanho = 0,
                          const QString &rotulo = QString(), const QString &formato = QString())
{
    TField &campo = query->AddField(nome, tipo, tamanho);
    if (!rotulo.isEmpty())
        campo.SetDisplayLabel(rotulo);
    if (!formato.isEmpty())
        campo.SetDisplayFormat(formato);
    return campo;
}

// Declares one calculated field. It has no column in the select or in UsCar, so its value comes
// from QueryCarCalcFields and is not written to the loading's row.
TField &CalculadoCarregamento(TQuery *query, const QString &nome, TFieldType tipo,
                              const QString &formato = QString())
{
    TField &campo = query->AddCalcField(nome, tipo);
    if (!formato.isEmpty())
        campo.SetDisplayFormat(formato);
    return campo;
}

// The orders an invoice's items come from, ascending.
QList<int> PedidosNotaCarregamento(int numero, const QString &serie, int empresa, int parceiro)
{
    QList<int> pedidos;
    // An order usually supplies several items of one invoice, so distinct gives its code once, and
    // items with no order behind them (code null or 0) are left out. Callers update the orders in
    // the sequence returned here.
    auto q = AbreConsultaSQL(
        QStringLiteral("select distinct nfippcod from nfi where nfinfnum =:0 and nfinfserie =:1 "
                       "and nfinfempparcod =:2 and nfinfparcod =:3 and nfippcod > 0 "
                       "order by nfippcod"),
        VarArrayOf({numero, serie, empresa, parceiro}));
    for (; !q->Eof(); q->Next())
        pedidos << q->Fields(0).AsInteger();
    return pedidos;
}

} // namespace

// Builds the loading dataset and wires its events. The handlers read ContextoCarregamento when
// they run, not when they are wired, so a screen has to fill the context before it opens, edits or
// posts QueryCar, and one wiring serves the different kinds of screen.
void TDMVen::CriaCarregamento()
{
    // The key is the loading code plus the company, so the query brings one loading at a time. The
    // cast of caracao to 254 characters agrees with the size declared for its field below.
    QueryCar = CriaQuery(QStringLiteral("QueryCar"),
                         QStringLiteral("select carcod,carempparcod, carsta, "
                                        "carveicod,carparcod,carmotparcod,carnum,"
                                        "carcadusuparcod,carcadhorario,cast(caracao as "
                                        "varchar(254)) as caracao,cartranspparcod,"
                                        "carconferenteparcod,carobs,car_conf_cega_liberado from "
                                        "car where carcod =:0 and carempparcod = :1"));
    // The format pads the code with zeros to ten digits on display only: 123 is shown as
    // 0000000123 while the value stays 123.
    CampoCarregamento(QueryCar, QStringLiteral("carcod"), ftInteger, 0, QStringLiteral("Código"),
                      QStringLiteral("0000000000"));
    CampoCarregamento(QueryCar, QStringLiteral("carempparcod"), ftInteger, 0,
                      QStringLiteral("Empresa"));
    CampoCarregamento(QueryCar, QStringLiteral("carsta"), ftFixedChar, 2, QStringLiteral("Status"));
    CampoCarregamento(QueryCar, QStringLiteral("carveicod"), ftInteger, 0,
                      QStringLiteral("Veículo"));
    CampoCarregamento(QueryCar, QStringLiteral("carparcod"), ftInteger);
    CampoCarregamento(QueryCar, QStringLiteral("carmotparcod"), ftInteger, 0,
                      QStringLiteral("Motorista"));
    CampoCarregamento(QueryCar, QStringLiteral("carnum"), ftInteger, 0, QStringLiteral("Número"));
    CampoCarregamento(QueryCar, QStringLiteral("carcadusuparcod"), ftInteger);
    CampoCarregamento(QueryCar, QStringLiteral("carcadhorario"), ftDateTime);
    CampoCarregamento(QueryCar, QStringLiteral("caracao"), ftString, 254);
    CampoCarregamento(QueryCar, QStringLiteral("cartranspparcod"), ftInteger, 0,
                      QStringLiteral("Transportadora"));
    CampoCarregamento(QueryCar, QStringLiteral("carconferenteparcod"), ftInteger, 0,
                      QStringLiteral("Conferente"));
    CampoCarregamento(QueryCar, QStringLiteral("carobs"), ftString, 254);
    CampoCarregamento(QueryCar, QStringLiteral("car_conf_cega_liberado"), ftFixedChar, 1);
    // Which calculated fields get a value depends on the context's origin. CarsDataHora and Peso
    // are filled for the assembly by invoices; PesoB, PesoL and entregas for the assembly by
    // orders; Qtde, Valor and Volume for both.
    CalculadoCarregamento(QueryCar, QStringLiteral("CarsDataHora"), ftDateTime);
    CalculadoCarregamento(QueryCar, QStringLiteral("Qtde"), ftInteger, QStringLiteral("00000"));
    CalculadoCarregamento(QueryCar, QStringLiteral("Valor"), ftFloat, QStringLiteral("#,##0.00"));
    CalculadoCarregamento(QueryCar, QStringLiteral("Peso"), ftFloat, QStringLiteral("#,##0.00"));
    CalculadoCarregamento(QueryCar, QStringLiteral("PesoB"), ftFloat, QStringLiteral("#,##0.00"));
    CalculadoCarregamento(QueryCar, QStringLiteral("PesoL"), ftFloat, QStringLiteral("#,##0.00"));
    CalculadoCarregamento(QueryCar, QStringLiteral("Volume"), ftFloat, QStringLiteral("#,##0.00"));
    CalculadoCarregamento(QueryCar, QStringLiteral("entregas"), ftInteger);
    // Both key columns identify the row in the write statements. A stored column added to the
    // select also has to be added to this list to be saved; calculated fields stay out, since the
    // table has no such columns.
    UsCar =
        CriaUpdateChaves(QStringLiteral("UsCar"), QueryCar, QStringLiteral("car"),
                         {QStringLiteral("carcod"), QStringLiteral("carempparcod")},
                         {QStringLiteral("carsta"), QStringLiteral("carveicod"),
                          QStringLiteral("carparcod"), QStringLiteral("carmotparcod"),
                          QStringLiteral("carnum"), QStringLiteral("carcadusuparcod"),
                          QStringLiteral("carcadhorario"), QStringLiteral("caracao"),
                          QStringLiteral("cartranspparcod"), QStringLiteral("carconferenteparcod"),
                          QStringLiteral("carobs"), QStringLiteral("car_conf_cega_liberado")});
    DsCar = CriaFonte(QStringLiteral("DsCar"), QueryCar);

    QueryCar->OnNewRecord = {this, [this](TDataSet &d) { QueryCarNewRecord(d); }};
    // Runs after the new-record handler, so the invoice list is rebuilt for a row that already
    // carries code 0 and its company.
    QueryCar->AfterInsert = {this, [this](TDataSet &) {
                                 if (ContextoCarregamento.Origem ==
                                         TContextoCarregamento::PorNotas &&
                                     ContextoCarregamento.AbrirNotas)
                                     ContextoCarregamento.AbrirNotas();
                             }};
    // Entering edit rebuilds what the user is about to change: the order tree for the loading's
    // code, or the invoice list. The callbacks are optional, so each is tested before the call.
    QueryCar->AfterEdit = {
        this, [this](TDataSet &d) {
            const TContextoCarregamento &c = ContextoCarregamento;
            if (c.Origem == TContextoCarregamento::PorPedidos && c.MontarArvorePedidos)
                c.MontarArvorePedidos(d.FieldByName(QStringLiteral("carcod")).AsString());
            if (c.Origem == TContextoCarregamento::PorNotas && c.AbrirNotas)
                c.AbrirNotas();
        }};
    QueryCar->BeforePost = {this, [this](TDataSet &d) { QueryCarBeforePost(d); }};
    QueryCar->AfterPost = {this, [this](TDataSet &d) { QueryCarAfterPost(d); }};
    QueryCar->BeforeDelete = {this, [this](TDataSet &d) { QueryCarBeforeDelete(d); }};
    // Shared by delete and cancel: both leave a different or restored row current, and the invoice
    // list must follow it. The assembly by orders has nothing to do here.
    const auto abreNotas = [this](TDataSet &) {
        if (ContextoCarregamento.Origem == TContextoCarregamento::PorNotas &&
            ContextoCarregamento.AbrirNotas)
            ContextoCarregamento.AbrirNotas();
    };
    QueryCar->AfterDelete = {this, abreNotas};
    QueryCar->AfterCancel = {this, abreNotas};
    QueryCar->AfterScroll = {this, [this](TDataSet &d) { QueryCarAfterScroll(d); }};
    QueryCar->OnCalcFields = {this, [this](TDataSet &d) { QueryCarCalcFields(d); }};
    DsCar->OnStateChange = {this, [this](QObject *) { DsCarStateChange(); }};
}

void TDMVen::QueryCarAfterScroll(TDataSet &dataSet)
{
    // The screen that follows the loading shows its code and, by its kind, the vehicle's
    // description (the assembly by invoices also the vehicle's capacity and volume, the
    // carrier's and the driver's names); then the context's tree of orders or invoice list.
    const TContextoCarregamento &c = ContextoCarregamento;
    // May be null, when no screen is subscribed or it was destroyed. The parts that touch its
    // controls are guarded for that, while the context's callbacks run regardless.
    TForm *tela = TelaInscrita(QueryCar);
    if (tela)
        MostraCodigoPainel(tela, &dataSet);
    if (c.Origem == TContextoCarregamento::PorPedidos) {
        // A new loading's code reads 0 until it is saved: no loading yet.
        const TField &carcod = dataSet.FieldByName(QStringLiteral("carcod"));
        const QString codigo =
            carcod.IsNull() || carcod.AsInteger() == 0 ? QString() : carcod.AsString();
        if (!codigo.isEmpty()) {
            if (c.MontarArvorePedidos)
                c.MontarArvorePedidos(codigo);
        } else {
            // With no loading to show, the order tree and totals of the previous one must not stay
            // on screen, and the capacity edits are locked in the button face's colour.
            if (c.LimparCarregamento)
                c.LimparCarregamento();
            if (c.HabilitarCapacidade)
                c.HabilitarCapacidade(false, clBtnFace);
        }
        // The edit is looked up by name, so a subscribed screen without it simply skips the query.
        if (QWidget *veiculo =
                tela ? tela->findChild<QWidget *>(QStringLiteral("EditVeiDes")) : nullptr)
            CarregaControlesSQL(QStringLiteral("select veides from vei where veicod=:0"),
                                dataSet.FieldByName(QStringLiteral("carveicod")).Value(),
                                {veiculo});
    } else if (c.Origem == TContextoCarregamento::PorNotas) {
        if (tela) {
            // The names are in the same sequence as the five columns of the query below, because
            // each column is loaded into the edit at its position. A change to one list needs the
            // same change to the other.
            QList<QWidget *> edits;
            for (const char *nome :
                 {"EditVeiDes", "EditCapacidade", "EditVolume", "EditTranspDes", "EditMotDes"})
                edits << tela->findChild<QWidget *>(QString::fromLatin1(nome));
            // One missing edit leaves a null in the list; then none of the five is loaded, instead
            // of handing on a list with a hole in it.
            if (!edits.contains(nullptr))
                CarregaControlesSQL(
                    QStringLiteral(
                        "select (select veides from vei where veicod = carveicod),(select "
                        "vei_capacidade from vei where veicod = carveicod),(select vei_volume "
                        "from vei where veicod = carveicod),(select pardes from par where "
                        "carparcod = parcod), (select pardes from par where carmotparcod = "
                        "parcod)  from car where carcod =:0"),
                    dataSet.FieldByName(QStringLiteral("carcod")).Value(), edits);
        }
        if (c.AbrirNotas)
            c.AbrirNotas();
    }
}

void TDMVen::DsCarStateChange()
{
    // The screen that subscribed to the loading dataset follows its state by the rules of its
    // kind (the context's origin), with the rights it subscribed with.
    const auto inscricao = inscricoes_.constFind(QueryCar);
    if (inscricao == inscricoes_.cend() || !inscricao->Tela)
        return;
    TForm *tela = inscricao->Tela.data();
    const TContextoCarregamento &c = ContextoCarregamento;
    const bool ativo = QueryCar->Active();
    const bool editando = QueryCar->EmEdicao();
    // IsEmpty is asked only of an open dataset; a closed one counts as empty.
    const bool vazio = !ativo || QueryCar->IsEmpty();
    const bool usavel = ativo && !editando && !vazio;
    // Screens differ in the controls they have, so a name that is not found is ignored.
    const auto habilita = [tela](const char *nome, bool valor) {
        if (auto *controle = tela->findChild<QWidget *>(QString::fromLatin1(nome)))
            controle->setEnabled(valor);
    };
    // The rule is asked only when a saved row is being browsed. While editing, closed or empty the
    // answer is false without calling it.
    const auto permiteExcluir = [this, usavel] {
        return usavel && PermiteExcluirCarregamento(
                             QueryCar->FieldByName(QStringLiteral("carcod")).AsInteger(),
                             QueryCar->FieldByName(QStringLiteral("carempparcod")).AsInteger());
    };
    // Screens that are not an assembly get three buttons that depend only on a loading being
    // there, even during an edit. Their toolbar is not touched, hence the return before the
    // general update.
    if (c.Origem == TContextoCarregamento::Outra) {
        for (const char *nome : {"tbFaturar", "tbExpedir", "tbReimprimir"})
            habilita(nome, ativo && !vazio);
        return;
    }
    // Sets the usual toolbar state first. The lines below then narrow or override single buttons
    // by the rules of loadings, so this call has to stay ahead of them.
    AtualizaBotoesToolbarPermissoes(DsCar, tela, inscricao->Incluir, inscricao->Excluir,
                                    inscricao->Alterar);
    if (c.Origem == TContextoCarregamento::PorPedidos) {
        // Printing is offered until the loading has a status row 'MP' for the session's company.
        // The query comes last in the condition, so it is not run while editing or on an empty
        // dataset. With the map by order configured, the button keeps the state the general update
        // gave it.
        if (!c.MapaPorPedidoConfigurado)
            habilita(
                "tbImprimir",
                !editando && !vazio &&
                    !ExisteRegistroSQL(
                        QStringLiteral("select carscarcod from cars where carscarsta='MP' "
                                       "and carscarempparcod=:0 and carscarcod=:1"),
                        VarArrayOf({Sessao.CodigoEmpresa,
                                    QueryCar->FieldByName(QStringLiteral("carcod")).Value()})));
        // Asked once and used for two buttons: in the assembly by orders a loading that may not be
        // deleted may not be altered either. The subscribed rights still apply on top.
        const bool permite = permiteExcluir();
        habilita("tbExcluir", permite && inscricao->Excluir);
        habilita("tbAlterar", permite && inscricao->Alterar);
        if (auto *grupo = tela->findChild<QWidget *>(QStringLiteral("GroupBox3")))
            grupo->setVisible(editando);
        habilita("bbVei", editando);
        habilita("EditVeiDes", editando);
        // The colour belongs to the platform's control behind the widget, so it is fetched through
        // ControlOf, which is tested for null before use.
        if (auto *veiculo = ControlOf(tela->findChild<QWidget *>(QStringLiteral("EditVeiDes"))))
            veiculo->SetColor(editando ? clInfoBk : clBtnFace);
        if (c.HabilitarCapacidade)
            c.HabilitarCapacidade(editando, editando ? clWindow : clBtnFace);
        return;
    }
    habilita("tbImprimir", !editando && !vazio);
    habilita("tbImprRom", !editando && !vazio);
    habilita("tbNovo", ativo && !editando && inscricao->Incluir);
    habilita("tbGravar", editando);
    // Here only deleting depends on the loading rule; altering needs just a row being browsed and
    // the right. This agrees with the before-post, which does not ask loadings assembled by
    // invoices to be still in 'MT'.
    habilita("tbExcluir", permiteExcluir() && inscricao->Excluir);
    habilita("tbAlterar", usavel && inscricao->Alterar);
    for (const char *nome : {"bbSelAb", "bbVei", "bbTransp", "bbMot"})
        habilita(nome, editando);
    habilita("tbFaturarCarregamento", !editando);
    // Colours at most the first two columns. The min keeps the loop inside a grid with fewer: one
    // column colours one, none colours nothing.
    if (auto *grade =
            dynamic_cast<TDBGrid *>(tela->findChild<QWidget *>(QStringLiteral("DBGridNotas"))))
        for (int i = 0; i < std::min(2, grade->Columns().Count()); ++i)
            grade->Columns()[i]->SetColor(editando ? clWhite : clInfoBk);
}

// Code 0 marks a loading that is not saved yet; the real code is drawn in the before-post. The
// origin decides the first status, 'MT' or 'FT', and any other origin leaves it unset.
void TDMVen::QueryCarNewRecord(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("carcod")).SetAsInteger(0);
    dataSet.FieldByName(QStringLiteral("carempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    if (ContextoCarregamento.Origem == TContextoCarregamento::PorPedidos)
        dataSet.FieldByName(QStringLiteral("carsta")).SetAsString(QStringLiteral("MT"));
    else if (ContextoCarregamento.Origem == TContextoCarregamento::PorNotas)
        dataSet.FieldByName(QStringLiteral("carsta")).SetAsString(QStringLiteral("FT"));
}

void TDMVen::QueryCarBeforePost(TDataSet &dataSet)
{
    const TContextoCarregamento &c = ContextoCarregamento;
    // Two signs of a new row are needed. A first post is in dsInsert, but a row whose save was
    // refused and is edited again is in dsEdit and still marked usInserted in the cache.
    const bool novo = dataSet.State() == dsInsert || dataSet.UpdateStatus() == usInserted;
    // The status is asked of the database, not of the row in memory, which may be older than
    // another station's change. Assemblies by invoices are exempt, because they start as 'FT' and
    // would fail a test for 'MT' every time.
    if (c.Origem != TContextoCarregamento::PorNotas && !novo &&
        !ExisteRegistroSQL(
            QStringLiteral("Select carcod from car where carcod=:0 and "
                           "carsta='MT' and carempparcod=:1"),
            VarArrayOf({dataSet.FieldByName(QStringLiteral("carcod")).Value(),
                        dataSet.FieldByName(QStringLiteral("carempparcod")).Value()}))) {
        MostraMensagem(TextoCarregamentoNaoAlteravel, MENS_INFORMACAO);
        Abort();
    }
    // The callback returns true to stop, not to go on. It runs before the sequence is read, so a
    // save refused here uses up no code.
    if (c.Origem == TContextoCarregamento::PorPedidos && c.VerificarCarregamento &&
        c.VerificarCarregamento())
        Abort();
    MontaSQLGravacao(DsCar, QStringLiteral("car"),
                     VarArrayOf({QStringLiteral("carcod"), QStringLiteral("carempparcod")}));
    TField &codigo = dataSet.FieldByName(QStringLiteral("carcod"));
    // A new loading whose save was refused keeps the code it drew.
    if (novo && codigo.AsInteger() <= 0)
        codigo.SetValue(RetornaValorSQL(QStringLiteral("select nextval('car_carcod_seq')")));
    // Publishes the new loading's code for the code that runs after the save; an edit leaves the
    // former value in place.
    if (novo)
        CodigoRegistroAtual = codigo.AsLargeInt();
    // The after-post can no longer read the insert state from the dataset, so it is noted here. A
    // refused new row posted again is in dsEdit but is noted as dsInsert, so the after-post still
    // treats it as new: no status to lock, and the first status rows are written.
    EstadoAnteriorGravacao = novo ? dsInsert : dataSet.State();
}

// Puts every order of the invoice on the given loading, or takes them off it when the value is
// null. Invoice and orders have to move together, so linking and releasing both come through here.
// The orders are looked up in the invoice's own company.
void TDMVen::PedidosDaNota(int numero, const QString &serie, int empresa, int parceiro,
                           const Variant &carregamento)
{
    for (int pedido : PedidosNotaCarregamento(numero, serie, empresa, parceiro))
        ExecutaSQL(QStringLiteral("update pv set pvcarcod = :0 where pvcod =:1 and "
                                  "pvempparcod = :2"),
                   VarArrayOf({carregamento, pedido, empresa}));
}

// One row of the invoice's status history for its move into or out of the loading: the
// invoice's current status, the server's time, no end.
void TDMVen::HistoricoNotaCarregamento(int numero, const QString &serie, int empresa, int parceiro,
                                       const QString &observacao)
{
    // This statement takes the party before the company, unlike the others on invoices here, so
    // the values are passed in that sequence too.
    const Variant status = RetornaValorSQL(
        QStringLiteral("select nfsta from nf where nfnum=:0 and nfserie =:1 and nfparcod =:2 "
                       "and nfempparcod =:3"),
        VarArrayOf({numero, serie, parceiro, empresa}));
    // The end time is a literal null and takes no placeholder: :5 is the start time and :6 the
    // text. The loading's code is appended to the text, so the callers' texts end in a space,
    // giving for example "Nota Fiscal inserida no carregamento 50".
    ExecutaSQL(QStringLiteral("insert into nfs (nfsnfempparcod,nfsnfparcod,nfsnfnum,nfsnfserie,"
                              "nfsnfsta,nfsdhi,nfsdhf,nfsobs,nfsparcod) values "
                              "(:0,:1,:2,:3,:4,:5,null,:6,:7)"),
               VarArrayOf({empresa, parceiro, numero, serie, status, DataHoraServidor(),
                           observacao + QueryCar->FieldByName(QStringLiteral("carcod")).AsString(),
                           Sessao.CodigoUsuario}));
}

// Puts one invoice on the loading that is current in QueryCar, copying its carrier (carparcod),
// vehicle and driver. The loading must already have its final code, since a new row still reads 0.
// The three writes open no transaction here; the caller's has to hold them together.
void TDMVen::VinculaNotaCarregamento(int numero, const QString &serie, int empresa, int parceiro,
                                     int ordenacao)
{
    ExecutaSQL(QStringLiteral("update nf set nfpvcarcod = :0,nftranspcod = :1, nfveicod = :2, "
                              "nfmotcod = :3, nf_car_ordenacao =:4, nf_trocacar = 'S' where "
                              "nfnum =:5 and nfserie =:6 and nfempparcod =:7 and nfparcod =:8 "),
               VarArrayOf({QueryCar->FieldByName(QStringLiteral("carcod")).Value(),
                           QueryCar->FieldByName(QStringLiteral("carparcod")).Value(),
                           QueryCar->FieldByName(QStringLiteral("carveicod")).Value(),
                           QueryCar->FieldByName(QStringLiteral("carmotparcod")).Value(), ordenacao,
                           numero, serie, empresa, parceiro}));
    // Every order of the invoice, not only one of them.
    PedidosDaNota(numero, serie, empresa, parceiro,
                  QueryCar->FieldByName(QStringLiteral("carcod")).Value());
    HistoricoNotaCarregamento(numero, serie, empresa, parceiro,
                              QStringLiteral("Nota Fiscal inserida no carregamento "));
}

void TDMVen::DesvinculaNotaCarregamento(int numero, const QString &serie, int empresa, int parceiro)
{
    // Only an invoice of this loading is released; one of another loading is left to it.
    const Variant carregamento = QueryCar->FieldByName(QStringLiteral("carcod")).Value();
    // Saving passes every unmarked invoice of the list through here. With loading 50 current, an
    // invoice on 48 or on none does not match, so its row, its orders and its history stay as they
    // are.
    if (!ExisteRegistroSQL(QStringLiteral("select 1 from nf where nfnum =:0 and nfserie =:1 and "
                                          "nfempparcod =:2 and nfparcod =:3 and nfpvcarcod = :4"),
                           VarArrayOf({numero, serie, empresa, parceiro, carregamento})))
        return;
    // Clears what linking copied from the loading, so the invoice does not keep the vehicle,
    // carrier or driver of a loading it has left.
    ExecutaSQL(QStringLiteral("update nf set nfpvcarcod = null,nftranspcod = null, nfveicod = "
                              "null, nfmotcod = null,nf_car_ordenacao = null where nfnum =:0 and "
                              "nfserie =:1 and nfempparcod =:2 and nfparcod =:3 "),
               VarArrayOf({numero, serie, empresa, parceiro}));
    PedidosDaNota(numero, serie, empresa, parceiro, Variant::Null());
    HistoricoNotaCarregamento(numero, serie, empresa, parceiro,
                              QStringLiteral("Nota Fiscal Retirada do carregamento "));
}

// Writes the save in one transaction: lock, check again, write the loading, then move its
// invoices. It relies on EstadoAnteriorGravacao from the before-post to tell a new loading from an
// edited one. A failure ends in a silent abort, so the lines after the catch blocks run only for a
// save that went through.
void TDMVen::QueryCarAfterPost(TDataSet &dataSet)
{
    const TContextoCarregamento &c = ContextoCarregamento;
    const Variant codigo = dataSet.FieldByName(QStringLiteral("carcod")).Value();
    const Variant empresa = dataSet.FieldByName(QStringLiteral("carempparcod")).Value();
    try {
        // Declared inside the try, so on an exception the scope is left before a handler runs. The
        // locks are therefore not held while the user reads the message.
        TEscopoTransacao transacao(this);
        // Lock order: the loading, the orders of its invoices (code order), the invoices.
        if (EstadoAnteriorGravacao != dsInsert) {
            // The before-post looked at the status without a lock, so it may have changed since.
            // This read locks the row until the transaction ends and decides again. A new loading
            // has no row to lock.
            const Variant status = RetornaValorSQL(
                QStringLiteral("select carsta from car where carcod=:0 and carempparcod=:1 for "
                               "update"),
                VarArrayOf({codigo, empresa}));
            if (c.Origem != TContextoCarregamento::PorNotas &&
                status.AsString() != QLatin1String("MT"))
                throw Exception(TextoCarregamentoNaoAlteravel);
        }
        if (c.Origem == TContextoCarregamento::PorNotas) {
            // Several invoices can share an order, so the set keeps each code once, and sorting
            // makes every save lock in the same sequence. Invoices with orders 7, 3 and 3, 9 give
            // locks on 3, 7, 9. Without one common sequence, two stations could each wait for the
            // other's row.
            QSet<int> pedidos;
            for (const TContextoCarregamento::TNota &n : c.Notas)
                for (int p : PedidosNotaCarregamento(n.Numero, n.Serie, n.Empresa, n.Parceiro))
                    pedidos.insert(p);
            QList<int> ordenados(pedidos.begin(), pedidos.end());
            std::sort(ordenados.begin(), ordenados.end());
            for (int p : ordenados)
                ExecutaSQL(QStringLiteral("select 1 from pv where pvcod = :0 for update"), p);
            // All listed invoices are locked, marked or not, because an unmarked one may be
            // released below. They are sorted by nfcod for the same reason as the orders.
            QList<int> notas;
            for (const TContextoCarregamento::TNota &n : c.Notas)
                notas << RetornaValorSQL(QStringLiteral("select nfcod from nf where nfnum =:0 "
                                                        "and nfserie =:1 and nfempparcod =:2 "
                                                        "and nfparcod =:3"),
                                         VarArrayOf({n.Numero, n.Serie, n.Empresa, n.Parceiro}))
                             .AsInteger();
            std::sort(notas.begin(), notas.end());
            for (int nf : notas)
                ExecutaSQL(QStringLiteral("select 1 from nf where nfcod = :0 for update"), nf);
            // Under the locks each marked invoice must still be free, on this loading or on
            // the loading it was listed on: another station may have loaded it meanwhile.
            const int proprio = EstadoAnteriorGravacao == dsInsert ? 0 : codigo.AsInteger();
            QStringList alteradas;
            for (const TContextoCarregamento::TNota &n : c.Notas) {
                if (!n.Marcada)
                    continue;
                // Read again now that the row is locked, so the answer cannot change before the
                // link is written. A null loading counts as 0, which means free.
                const int atual =
                    RetornaValorSQL(QStringLiteral("select coalesce(nfpvcarcod, 0) from nf "
                                                   "where nfnum =:0 and nfserie =:1 and "
                                                   "nfempparcod =:2 and nfparcod =:3"),
                                    VarArrayOf({n.Numero, n.Serie, n.Empresa, n.Parceiro}))
                        .AsInteger();
                // Example: loading 50 is being edited and the invoice was listed on 48. A current
                // value of 0, 50 or 48 is accepted; 51 means it was moved meanwhile, and it is
                // refused. The loop goes on, so the message names all such invoices.
                if (atual != 0 && atual != proprio && atual != n.CarregamentoListado)
                    alteradas << QString::number(n.Numero);
            }
            if (!alteradas.isEmpty())
                throw Exception(TextoNotasAlteradasOutroUsuario +
                                alteradas.join(QStringLiteral(", ")));
        }
        // Comes after the checks, so a refused save has written nothing, and before the status
        // rows and links, which carry the loading's code.
        dataSet.ApplyUpdates();
        if (c.Origem == TContextoCarregamento::PorNotas) {
            // A loading made from invoices is assembled and invoiced at once, so it gets both
            // status rows on its first save only. They carry the date chosen on the screen; the
            // 'MT' one is what CarsDataHora later shows.
            if (EstadoAnteriorGravacao == dsInsert) {
                for (const auto &[status, obs] :
                     {std::pair{QStringLiteral("MT"), QStringLiteral("Carregamento Montado.")},
                      std::pair{QStringLiteral("FT"), QStringLiteral("Carregamento faturado.")}})
                    ExecutaSQL(QStringLiteral("insert into cars (carscarcod,carscarempparcod,"
                                              "carscarsta,carsdhi,carsobs,carsparcod) values "
                                              "(:0,:1,:2,:3,:4,:5)"),
                               VarArrayOf({codigo, Sessao.CodigoEmpresa, status, c.DtIDataCar, obs,
                                           Sessao.CodigoUsuario}));
            }
            // A marked invoice already on the loading is written again, which carries a changed
            // vehicle, carrier, driver or position over to it.
            for (const TContextoCarregamento::TNota &n : c.Notas) {
                if (n.Marcada)
                    VinculaNotaCarregamento(n.Numero, n.Serie, n.Empresa, n.Parceiro, n.Ordenacao);
                else
                    DesvinculaNotaCarregamento(n.Numero, n.Serie, n.Empresa, n.Parceiro);
            }
        }
        transacao.Confirmar();
    } catch (const EAbort &) {
        // A deliberate stop goes on as it is, without a message. This handler must stay first,
        // because EAbort is itself an Exception and the next one would show it as an error.
        throw;
    } catch (const Exception &e) {
        // Nothing of the save stays in the database; the row stays pending in the cache so
        // the save can be tried again, and the user reads why.
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        // The reason has been shown, so the failure goes on as a silent abort and is not reported
        // twice.
        Abort();
    }
    // The cache is cleared once the loading is durable (at once, or when the caller's own
    // transaction commits).
    TControleTransacao::AposConfirmar([this] { QueryCar->CommitUpdates(); });
    // The list is read again because the save changed which loading its invoices are on.
    if (c.Origem == TContextoCarregamento::PorNotas && c.AbrirNotas)
        c.AbrirNotas();
    // Replaces the noted state with the present one, so an insert is not still on record after the
    // save is finished.
    EstadoAnteriorGravacao = dataSet.State();
    // Posting does not move to another row, so the scroll handler is called by hand. For a new
    // loading it replaces the code 0 on the screen with the drawn one and loads the descriptions
    // and lists under it.
    if (dataSet.AfterScroll)
        dataSet.AfterScroll(dataSet);
}

void TDMVen::QueryCarBeforeDelete(TDataSet &dataSet)
{
    const int codigo = dataSet.FieldByName(QStringLiteral("carcod")).AsInteger();
    // The same rule that enables the delete button, asked again at the moment of deleting, since
    // the button reflects the last state change and the loading may have moved on.
    if (!PermiteExcluirCarregamento(
            codigo, dataSet.FieldByName(QStringLiteral("carempparcod")).AsInteger())) {
        MostraMensagem(TextoCarregamentoNaoExcluivel, MENS_INFORMACAO);
        Abort();
    }
    CodigoRegistroAtual = codigo;
}

void TDMVen::QueryCarCalcFields(TDataSet &dataSet)
{
    const Variant chave = VarArrayOf({dataSet.FieldByName(QStringLiteral("carcod")).Value(),
                                      dataSet.FieldByName(QStringLiteral("carempparcod")).Value()});
    // Copies the columns of the current row into the named fields by position; the names in the
    // select play no part. Each list of names must therefore follow the sequence of its query's
    // columns.
    const auto preenche = [&dataSet](const TQuery &q, std::initializer_list<const char *> campos) {
        int i = 0;
        for (const char *campo : campos)
            dataSet.FieldByName(QString::fromLatin1(campo)).SetValue(q.Fields(i++).Value());
    };
    if (ContextoCarregamento.Origem == TContextoCarregamento::PorPedidos) {
        // The assembly by orders: the totals of the loading's orders with a value to load, read
        // once the loading is saved; a new one keeps what the screen puts in them.
        if (dataSet.FieldByName(QStringLiteral("carcod")).AsInteger() <= 0)
            return;
        // The statement totals without grouping, so it returns a row even when no order qualifies,
        // and the fields then read 0 instead of empty.
        auto q = AbreConsultaSQL(SQLTotaisCarregamentoPedidos(), chave);
        if (!q->Eof())
            preenche(*q, {"Qtde", "Valor", "PesoB", "PesoL", "Volume", "entregas"});
        return;
    }
    // The totals are read only for the assembly by invoices.
    if (ContextoCarregamento.Origem != TContextoCarregamento::PorNotas)
        return;
    // The join yields one equal row per invoice, which the outer distinct folds into one; the sums
    // come from subselects and are not multiplied. A loading with no invoices yields no row, and
    // the calculated fields are then left unfilled.
    auto q = AbreConsultaSQL(
        QStringLiteral(
            "select distinct (select distinct carsdhi from cars where carscarsta='MT' and "
            "carscarcod =carcod and carscarempparcod =carempparcod) as carsdhi,(select "
            "count(nfnum) From nf Where nfpvcarcod =carcod and nfempparcod =carempparcod) as "
            "qtde,(select sum(nfvc) from nf where nfpvcarcod =carcod and nfempparcod "
            "=carempparcod ) as valorate,(select sum(nfpesob) from nf where nfpvcarcod =carcod "
            "and nfempparcod =carempparcod ) as peso,(select sum(nfvol) from nf where nfpvcarcod "
            "=carcod and nfempparcod =carempparcod ) as volume from nf join car on nfpvcarcod = "
            "carcod where carcod = :0 and carempparcod = :1 "),
        chave);
    if (!q->Eof())
        preenche(*q, {"CarsDataHora", "Qtde", "Valor", "Peso", "Volume"});
}

// Orders with no value to load are left out of the count and all totals. Example for gross weight:
// an order with its own 120 counts 120; one with 0 and items of 10 x 2.5 and 4 x 5 counts 45;
// together 165. The join on true keeps an order that has no items to load. Deliveries count only
// orders whose operation is of type 'VE'.
QString TDMVen::SQLTotaisCarregamentoPedidos()
{
    // Per order: its own gross/net weight when above 0, else its items' packaging weights
    // times the quantities to load; the volume over the same items, whole.
    static const QString sql = QStringLiteral(
        "select count(*), coalesce(sum(pvvltotalatecar), 0), coalesce(sum(case when "
        "pvpesobruto > 0 then pvpesobruto else i.bruto end), 0), coalesce(sum(case when "
        "pvpesoliq > 0 then pvpesoliq else i.liquido end), 0), round(coalesce(sum(i.volume), "
        "0)), coalesce(sum(case when opnftopnfcod = 'VE' then 1 else 0 end), 0) from pv left "
        "join opnf on opnfcod = pvopnfcod left join lateral (select coalesce(sum(uvepesobruto * "
        "pviqtdeatecar), 0) as bruto, coalesce(sum(uvepesoliq * pviqtdeatecar), 0) as liquido, "
        "sum(uvevolume * pviqtdeatecar) as volume from pvi join uve on uveprocod = pviprocod and "
        "uvecod = pviuvecod where pvipvempparcod = pvempparcod and pvipvcod = pvcod and "
        "pviqtdeatecar > 0) i on true where "
        "pvcarcod = :0 and pvempparcod = :1 and pvvltotalatecar > 0");
    return sql;
}
