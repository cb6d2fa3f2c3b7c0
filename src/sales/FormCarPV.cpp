/*
 * Assembles a vehicle loading out of sales orders, and shows, searches, deletes and prints
 * existing loadings. A new loading puts QCar in insertion and lists the free orders in QueryPV;
 * marking rows moves the running totals held by dm_, and saving hands the marked codes and header
 * values to TServicoCarregamento. The inserted QCar row is just an input form: it is cancelled
 * once the service returns, and QCar reopens on the created loading. AoMudarDeRegistro and
 * AoMudarDeEstado keep descriptions, lists, totals and buttons in step with the record. Totals
 * must be adjusted before a mark changes, because the old mark decides the sign.
 */
#include "sales/FormCarPV.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ModeloConfig.h"
#include "core/data/Sessao.h"
#include "core/forms/ControleCRUD.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/listings/Listagens.h"
#include "core/printing/DMImpressao.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "sales/ControlesPV.h"
#include "sales/DMCarregamento.h"
#include "sales/FormExc.h"
#include "sales/ServicoCarregamento.h"

#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

// Being a QPointer, it turns null by itself when the screen it points to is destroyed.
QPointer<TFormCarPV> FormCarPV;

namespace {

// The value of a marked row's check field, and also the caption the check column's title is
// compared with to tell whether all rows are marked.
const QString Marcado = QStringLiteral("X");

// The hourglass while the order lists are rebuilt.
class EsperaListaCarregamento
{
public:
    EsperaListaCarregamento() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    // Restoring in the destructor brings the cursor back even when opening a list throws.
    ~EsperaListaCarregamento() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor twice for a single override, so copying is ruled out.
    EsperaListaCarregamento(const EsperaListaCarregamento &) = delete;
    EsperaListaCarregamento &operator=(const EsperaListaCarregamento &) = delete;
};

// The order lists' statement (ListarPedidos): the marked list with its mark column and
// operation, the blocked list without; company and loading bound.
QString SQLPedidosCarregamento(bool bloqueados, int modo)
{
    // The check column starts blank in both lists, so a freshly opened list has no marked row. The
    // marked list also shows the operation as code and type joined by a hyphen, for instance
    // 12-VE.
    QString sql =
        bloqueados
            ? QStringLiteral("select cast('' as char(1)) as check,pvcod,pvempparcod      ")
            : QStringLiteral("select cast('' as char(1)) as check,cast(pvopnfcod||'-'||"
                             "opnftopnfcod as varchar) as pvopnfcod,pvcod,pvempparcod      ");
    // An order has one row per item here, and the sums bring it back to one row per order. A null
    // quantity to load counts as 0: items of 2.5 kg with quantities 10 and null weigh 25. The
    // inner joins drop an order without items, customer, seller or payment plan, while the left
    // joins keep one without a proposal. The entrega column is 1 for the VE type and 0 otherwise,
    // so adding it up counts deliveries.
    sql += QStringLiteral(
        "       ,pvcadhorario,pvaltusuparcod,pvalthorario,pvsta       "
        "       ,c.parcod as clicod,c.parfan as clides,               "
        "       v.parcod as vencod,v.parfan as vendes,pvvltotal       "
        "       ,plpgdes,pvcbopcod,                                   "
        "       cbpropdes,pvcarcod                                    "
        "       ,case when opnftopnfcod in ('VE') then 1 else 0 end as entrega "
        "       ,sum(uvepesobruto * (case when pviqtdeatecar is null then 0 else pviqtdeatecar "
        "end)) as peso "
        "       ,sum(uvevolume * (case when pviqtdeatecar is null then 0 else pviqtdeatecar "
        "end)) as volume "
        "       ,pvbloq                                               "
        "from pv                                                      "
        "     join opnf on opnfcod = pvopnfcod                        "
        "     join pvi on pvipvcod  = pvcod                           "
        "                 and pvipvempparcod = pvempparcod            "
        "     join uve on pviprocod = uveprocod                       "
        "                 and pviuvecod = uvecod                      "
        "     join par c on pvcliparcod = c.parcod                    "
        "     join par v on pvrcaparcod = v.parcod                    "
        "     join plpg on pvplpgcod    = plpgcod                     "
        "     left join op on pvcbopcod = opcod                       "
        "     left join cbprop on opcbpropcod = cbpropcod             "
        "where pvempparcod = :0 ");
    // A loading of none reads null or 0.
    sql += modo == 0 ? QStringLiteral("and coalesce(pvcarcod, 0) = 0 and pvsta = 'AA' ")
                     : QStringLiteral("and pvcarcod = :1 ");
    // Each order falls in one list at most, by pvbloq; a null there would put it in neither.
    sql += bloqueados ? QStringLiteral("    and pvbloq = 'S' ")
                      : QStringLiteral("    and pvbloq = 'N' ");
    // Newest order codes come first, and tbGravarClick collects the marked codes in this same
    // order.
    sql +=
        QStringLiteral("group by  pvcod,pvempparcod,pvcadhorario,pvaltusuparcod,pvalthorario,pvsta "
                       "          ,c.parcod,c.parfan,v.parcod,v.parfan,pvvltotal,plpgdes,pvcbopcod "
                       "          ,cbpropdes,pvcarcod,opnftopnfcod                                 "
                       "order by pvcod desc                                          ");
    return sql;
}

TQuery *ListaPedidos(QObject *dono, const QString &nome)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(nome);
    // With cached updates a mark written to the check field stays in the data set's memory and is
    // not sent to the database as the row is posted.
    q->SetCachedUpdates(true);
    // The lists take no new rows.
    q->BeforeInsert = [](TDataSet &) { Abort(); };
    return q;
}

TEdit *EditTotal(QWidget *pai, QGridLayout *grade, int coluna, const QString &nome,
                 const QString &rotulo)
{
    auto *label = new TLabel(rotulo, pai);
    // Dropping the four letters of "Edit" names the label after its edit: EditQtde gets LabelQtde.
    // A name passed here has to start with that prefix.
    label->SetName(QStringLiteral("Label") + nome.mid(4));
    grade->addWidget(label, 0, coluna);
    auto *e = new TEdit(pai);
    e->SetName(nome);
    e->SetReadOnly(true);
    e->SetTabStop(false);
    e->SetColor(clInfoBk);
    e->setAlignment(Qt::AlignRight);
    grade->addWidget(e, 1, coluna);
    return e;
}

} // namespace

// Builds the whole screen in an order that matters: the toolbar first, then the data source the
// edits bind to, the edits the lookups attach to, the lists and grids, and last the state and
// record hooks, which touch nearly all of these.
TFormCarPV::TFormCarPV(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormCarPV"));
    SetCaption(QStringLiteral("Carregamento por Pedido"));
    SetKeyPreview(true);
    resize(980, 640);

    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("CARREGAMENTO POR PEDIDO [v18.09.26.1]");
    c.Botoes = bcNovo | bcGravar | bcExcluir | bcBuscar | bcAjuda | bcSair;
    c.PainelCodigo = pcBarra;
    MontaCadastro(*this, c);
    tbImprMapa = ToolBar1->AddButton(QStringLiteral("tbImprMapa"), QStringLiteral("Impr.Mapa"));
    // The handlers are assigned after MontaCadastro, so the buttons run this screen's own steps
    // for new, save, search and delete.
    tbNovo->OnClick = {this, &TFormCarPV::tbNovoClick};
    tbGravar->OnClick = {this, &TFormCarPV::tbGravarClick};
    tbBuscar->OnClick = {this, &TFormCarPV::tbBuscarClick};
    tbExcluir->OnClick = {this, &TFormCarPV::tbExcluirClick};
    tbImprMapa->OnClick = {this, &TFormCarPV::tbImprMapaClick};

    TDataSource *fonte = ObtemDataSource();
    QWidget *p = Cliente();
    auto *coluna = new QVBoxLayout(p);
    auto *grade = new QGridLayout;
    coluna->addLayout(grade);
    // Puts a label at the given column and its bound edit in the next one. The label's name drops
    // the six letters of "DBEdit", so DBEditCarNum is paired with LabelCarNum.
    auto dbEdit = [&](const QString &nome, const QString &campo, int linha, int col,
                      const QString &rotulo, int largura) {
        auto *label = new TLabel(rotulo, p);
        label->SetName(QStringLiteral("Label") + nome.mid(6));
        grade->addWidget(label, linha, col);
        auto *e = new TDBEdit(p);
        e->SetName(nome);
        e->SetDataSource(fonte);
        e->SetDataField(campo);
        e->setMaximumWidth(largura);
        grade->addWidget(e, linha, col + 1);
        return e;
    };
    DBEditCarNum = dbEdit(QStringLiteral("DBEditCarNum"), QStringLiteral("carnum"), 0, 0,
                          QStringLiteral("Número"), 90);
    DBEditCarSta = dbEdit(QStringLiteral("DBEditCarSta"), QStringLiteral("carsta"), 0, 2,
                          QStringLiteral("Sta"), 40);
    DBEditCarCadHorario =
        dbEdit(QStringLiteral("DBEditCarCadHorario"), QStringLiteral("carcadhorario"), 0, 4,
               QStringLiteral("Data"), 150);
    // Number, status and date are shown but not typed; tbGravarClick does not read them when it
    // gathers the loading's data.
    for (TDBEdit *e : {DBEditCarNum, DBEditCarSta, DBEditCarCadHorario}) {
        e->SetReadOnly(true);
        e->SetTabStop(false);
    }
    // Lays out one lookup row: label, code edit, list button and a description spanning columns 3
    // to 6. The button and description come back through the reference parameters, which are the
    // form's own members. From DBEditVei it derives the names bbVei and EditVeiDes.
    auto lookup = [&](const QString &nome, const QString &campo, int linha, const QString &rotulo,
                      const QString &dica, TSpeedButton *&botao, TEdit *&descricao) {
        TDBEdit *e = dbEdit(nome, campo, linha, 0, rotulo, 90);
        botao = new TSpeedButton(p);
        botao->SetName(QStringLiteral("bb") + nome.mid(6));
        botao->SetCaption(QStringLiteral("..."));
        botao->SetHint(dica);
        grade->addWidget(botao, linha, 2);
        descricao = new TEdit(p);
        descricao->SetName(QStringLiteral("Edit") + nome.mid(6) + QStringLiteral("Des"));
        descricao->SetReadOnly(true);
        descricao->SetTabStop(false);
        descricao->SetColor(clInfoBk);
        grade->addWidget(descricao, linha, 3, 1, 4);
        // The field holds a numeric code, so the edit is limited to numbers.
        TCompCtrl::Cria(e)->AceitarNumeros();
        return e;
    };
    DBEditVei = lookup(QStringLiteral("DBEditVei"), QStringLiteral("carveicod"), 1,
                       QStringLiteral("Veículo"), QStringLiteral("Listagem de Veículos"), bbVei,
                       EditVeiDes);
    DBEditMot = lookup(QStringLiteral("DBEditMot"), QStringLiteral("carmotparcod"), 2,
                       QStringLiteral("Motorista"), QStringLiteral("Listagem de Motoristas"), bbMot,
                       EditMotDes);
    DBEditConferente =
        lookup(QStringLiteral("DBEditConferente"), QStringLiteral("carconferenteparcod"), 3,
               QStringLiteral("Conferente"), QStringLiteral("Listagem de Conferentes"),
               bbConferente, EditConferenteDes);
    auto *labelObs = new TLabel(QStringLiteral("Obs"), p);
    labelObs->SetName(QStringLiteral("LabelObs"));
    grade->addWidget(labelObs, 4, 0);
    DBMemoCarObs = new TDBMemo(p);
    DBMemoCarObs->SetName(QStringLiteral("DBMemoCarObs"));
    DBMemoCarObs->SetDataSource(fonte);
    DBMemoCarObs->SetDataField(QStringLiteral("carobs"));
    DBMemoCarObs->setMaximumHeight(48);
    grade->addWidget(DBMemoCarObs, 4, 1, 1, 6);
    // The description edits and the memo end in column 6, so giving it the spare width lets them
    // grow while the code edits stay narrow.
    grade->setColumnStretch(6, 1);

    auto *gradeTotais = new QGridLayout;
    coluna->addLayout(gradeTotais);
    EditQtde =
        EditTotal(p, gradeTotais, 0, QStringLiteral("EditQtde"), QStringLiteral("Qt.Pedidos"));
    EditValor = EditTotal(p, gradeTotais, 1, QStringLiteral("EditValor"), QStringLiteral("Valor"));
    EditPeso = EditTotal(p, gradeTotais, 2, QStringLiteral("EditPeso"), QStringLiteral("Peso"));
    EditVolume =
        EditTotal(p, gradeTotais, 3, QStringLiteral("EditVolume"), QStringLiteral("Volume"));
    EditEntregas =
        EditTotal(p, gradeTotais, 4, QStringLiteral("EditEntregas"), QStringLiteral("Qt.Entregas"));

    // The two lists are separate queries over the same statement builder; the blocked one is for
    // viewing, and its rows never enter the totals or the saved loading.
    QueryPV = ListaPedidos(this, QStringLiteral("QueryPV"));
    QueryPvBloq = ListaPedidos(this, QStringLiteral("QueryPvBloq"));
    auto *dsPV = new TDataSource(this);
    dsPV->setObjectName(QStringLiteral("DsPV"));
    dsPV->SetDataSet(QueryPV);
    auto *dsPvBloq = new TDataSource(this);
    dsPvBloq->setObjectName(QStringLiteral("DsPvBloq"));
    dsPvBloq->SetDataSet(QueryPvBloq);

    auto *rotuloPV = new QLabel(QStringLiteral("Pedidos"), p);
    coluna->addWidget(rotuloPV);
    DBGridPV = CriaGradeLeitura(p, QStringLiteral("DBGridPV"), dsPV);
    // The check column has to stay first: the marking helper and ListarPedidos both reach it as
    // Columns()[0], not by name.
    AdicionaColunas(*DBGridPV, {{"check", ""},
                                {"pvopnfcod", "OP"},
                                {"pvcod", "Código"},
                                {"pvcadhorario", "Dt.Lan"},
                                {"pvsta", "Sta"},
                                {"clicod", "Cód.Cli"},
                                {"clides", "Cliente"},
                                {"pvvltotal", "Vl.Total"},
                                {"peso", "Peso"},
                                {"volume", "Volume"},
                                {"plpgdes", "Pl.Pg"},
                                {"cbpropdes", "Proposta"},
                                {"vencod", "Cód.Ven"},
                                {"vendes", "Vendedor"}});
    // The mark is written into the data set through this grid, so it must accept editing.
    // ListarPedidos compensates by making the other fields read-only each time the list opens.
    DBGridPV->SetReadOnly(false);
    DBGridPV->SetOptions(DBGridPV->Options() | dgEditing);
    // The screen's own marking (the totals follow it); the grid's helper does the rest.
    DBGridPV->OnDblClick = [this](QObject *) { AlternaMarcacao(); };
    DBGridPV->OnKeyPress = [this](QObject *, QChar &key) {
        if (key == QLatin1Char(' ')) {
            // The key is cleared so the blank is not also typed into the cell after the row has
            // been toggled.
            key = QChar();
            AlternaMarcacao();
        }
    };
    // The title click goes through the screen first, which adjusts the totals and then passes the
    // click on to GridMarcacao.
    DBGridPV->OnTitleClick = [this](TColumn *c) { DBGridPVTitleClick(c); };
    GridMarcacao = TGridCustomizado::Create(DBGridPV);
    GridMarcacao->DefinirColunaMarcacao(DBGridPV->Columns()[0]);
    coluna->addWidget(DBGridPV, 3);

    auto *rotuloBloq = new QLabel(QStringLiteral("Pedidos Bloqueados"), p);
    coluna->addWidget(rotuloBloq);
    DBGridPvBloq = CriaGradeLeitura(p, QStringLiteral("DBGridPvBloq"), dsPvBloq);
    AdicionaColunas(*DBGridPvBloq, {{"pvcod", "Código"},
                                    {"pvcadhorario", "Dt.Lan"},
                                    {"clicod", "Cód.Cli"},
                                    {"clides", "Cliente"},
                                    {"pvvltotal", "Vl.Total"},
                                    {"plpgdes", "Pl.Pg"},
                                    {"pvcbopcod", "OP"},
                                    {"cbpropdes", "Proposta"},
                                    {"vencod", "Cód.Ven"},
                                    {"vendes", "Vendedor"}});
    coluna->addWidget(DBGridPvBloq, 1);

    // Vehicles use the generic statement builder. Drivers and checkers need a join with par and a
    // filter on active people, so they have their own statements below.
    TCriadorSQL *veiculos = TCriadorSQL::Create(
        QStringLiteral("vei"), QStringLiteral("veicod"),
        QStringLiteral("veides as Descricao,veiplaca as Placa,vei_capacidade as Capacidade"), this);
    TCriadorLookup::Create(DBEditVei, {EditVeiDes}, bbVei, veiculos->Callback());
    TCriadorLookup::Create(
        DBEditMot, {EditMotDes}, bbMot,
        [this](QObject *s, int tipo, QString &sql) { MontaSQLMotorista(s, tipo, sql); });
    TCriadorLookup::Create(
        DBEditConferente, {EditConferenteDes}, bbConferente,
        [this](QObject *s, int tipo, QString &sql) { MontaSQLConferente(s, tipo, sql); });
    // The driver is checked while a loading is being inserted; a change of the field in another
    // state skips the check. VerificaMotorista may clear the field and so fire this event again,
    // but the second pass finds no code and returns at once.
    dm_->QCar->FieldByName(QStringLiteral("carmotparcod")).OnChange = {this, [this](TField &) {
                                                                           if (dm_->QCar->State() ==
                                                                               dsInsert)
                                                                               VerificaMotorista();
                                                                       }};

    // The hooks are set once the controls they use exist. The first state and the totals are then
    // applied by hand, so the buttons and edits start out consistent before any event arrives.
    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela e) { AoMudarDeEstado(e); };
    EstadoCRUD1->aoMudarDeRegistro = [this](TDataSet &d) { AoMudarDeRegistro(d); };
    AoMudarDeEstado(tetConsulta);
    MostraTotais();
}

TFormCarPV::~TFormCarPV() = default;

TDataSource *TFormCarPV::ObtemDataSource()
{
    // The data module is created by the first request and reused afterwards. Other methods use dm_
    // without a check, so this has to be called before them, as the constructor does. The form is
    // passed as its owner.
    if (!dm_)
        dm_ = new TDMCarregamento(this);
    return dm_->DsCar;
}

void TFormCarPV::MontaSQLMotorista(QObject *, int tipo, QString &sql) const
{
    // With tipo 1, :0 is a code and the result a single name; otherwise :0 is a name pattern and
    // the result a code and name list. Both require parsit='A', so an inactive driver is found
    // neither by code nor in the list.
    sql = tipo == 1 ? QStringLiteral("select parfan from mot join par on motparcod=parcod where "
                                     "parsit='A' and parcod = :0")
                    : QStringLiteral("select parcod,parfan from mot join par on motparcod=parcod "
                                     "where parsit='A' and parfan like :0 order by parfan");
}

void TFormCarPV::MontaSQLConferente(QObject *, int tipo, QString &sql) const
{
    // Follows the same two forms as MontaSQLMotorista, joining conferente in place of mot. The
    // listing's aliases name its columns.
    sql = tipo == 1 ? QStringLiteral("select parfan from conferente      join par on "
                                     "conferenteparcod = parcod where parsit='A'       and parcod "
                                     "= :0")
                    : QStringLiteral("select parcod as Codigo,parfan as Fantasia from conferente  "
                                     "    join par on conferenteparcod = parcod where parsit='A'  "
                                     "     and parfan like :0 order by parfan");
}

void TFormCarPV::AoMudarDeEstado(TEstadoTela estado)
{
    // The lookups work only on a new loading.
    for (TSpeedButton *b : {bbVei, bbMot, bbConferente})
        b->SetEnabled(estado == tetInsercao);
    // The order of the tests matters: the field is read once the query is known to be open and not
    // empty. An unsaved row, whose code is not above 0, does not count as an existing loading.
    const bool existe = dm_->QCar->Active() && !dm_->QCar->IsEmpty() &&
                        dm_->QCar->FieldByName(QStringLiteral("carcod")).AsInteger() > 0;
    // Printing and deleting need a stored loading at rest, so both are off during an insertion and
    // on an empty query.
    tbImprMapa->SetEnabled(estado == tetConsulta && existe);
    tbExcluir->SetEnabled(estado == tetConsulta && existe);
}

void TFormCarPV::AoMudarDeRegistro(TDataSet &dataSet)
{
    // An empty data set gives code 0, which is the value the rest of the method takes as no
    // loading.
    const int carcod =
        dataSet.IsEmpty() ? 0 : dataSet.FieldByName(QStringLiteral("carcod")).AsInteger();
    // The three selected columns line up with the three edits by position, so a change in one list
    // needs the same change in the other. Left joins keep the row when the vehicle, driver or
    // checker is not filled in.
    CarregaControlesSQL(QStringLiteral("select veides        ,m.pardes as motdes       ,c.pardes "
                                       "as conferentedes from car      left join vei on veicod = "
                                       "carveicod      left join par m on m.parcod = carmotparcod "
                                       "     left join par c on c.parcod = carconferenteparcod "
                                       "where carcod=:0"),
                        carcod, {EditVeiDes, EditMotDes, EditConferenteDes});
    // An insertion stops here. Going on would find no code, close the lists of free orders and
    // recalculate the totals that the user's marks are building.
    if (dataSet.State() == dsInsert)
        return;
    dm_->CalculaTotais();
    if (carcod > 0) {
        // An existing loading lists its own orders, blocked and unblocked, in place of the free
        // ones.
        ListarPedidos(1);
    } else {
        QueryPV->Close();
        QueryPvBloq->Close();
    }
    MostraTotais();
    // Whether a loading exists may have changed with the record while the state did not, so the
    // buttons are worked out again.
    AoMudarDeEstado(EstadoAtual());
}

void TFormCarPV::MostraTotais()
{
    // Only copies the data module's totals to the edits, so a caller has to update those totals
    // first.
    const TTotaisCarregamento &t = dm_->Totais();
    EditQtde->SetText(QString::number(t.Qtde));
    EditValor->SetText(FormataValor(t.Valor));
    EditPeso->SetText(FormataValor(t.Peso));
    EditVolume->SetText(FormataValor(t.Volume));
    EditEntregas->SetText(QString::number(t.Entregas));
}

// Reopens both lists: modo 0 brings the company's free orders in status AA, and another value
// brings the orders of the current loading. Reopening reads blank check values, so earlier marks
// are lost.
void TFormCarPV::ListarPedidos(int modo)
{
    EsperaListaCarregamento espera;
    const int carcod = dm_->QCar->Active() && !dm_->QCar->IsEmpty()
                           ? dm_->QCar->FieldByName(QStringLiteral("carcod")).AsInteger()
                           : 0;
    for (TQuery *q : {QueryPV, QueryPvBloq}) {
        q->Close();
        // Setting the text comes before binding because the parameters follow the statement: :1
        // exists just when modo is not 0, and the binding below tests the same condition.
        q->SQL().SetText(SQLPedidosCarregamento(q == QueryPvBloq, modo));
        q->Params()[0].SetAsInteger(Sessao.CodigoEmpresa);
        if (modo != 0)
            q->Params()[1].SetAsInteger(carcod);
        q->Open();
    }
    // Done after the opening, over the fields of the current result. Leaving check writable is
    // what lets the marking helper change it, while typing in the grid can't alter an order.
    for (int i = 0; i < QueryPV->FieldCount(); ++i)
        QueryPV->Fields(i).SetReadOnly(QueryPV->Fields(i).FieldName() != QLatin1String("check"));
    // No row is marked after a reopening, so the title loses its X and the next click on it marks
    // all rows instead of unmarking them.
    DBGridPV->Columns()[0]->Title().SetCaption(QString());
}

// Adds or takes away the order under the cursor, so the caller positions QueryPV first. The same
// four values are used both ways, which makes marking and unmarking a row cancel out.
void TFormCarPV::SomaPedidoTotais(bool adiciona)
{
    const int entrega = QueryPV->FieldByName(QStringLiteral("entrega")).AsInteger();
    const double volume = QueryPV->FieldByName(QStringLiteral("volume")).AsFloat();
    const double peso = QueryPV->FieldByName(QStringLiteral("peso")).AsFloat();
    const double valor = QueryPV->FieldByName(QStringLiteral("pvvltotal")).AsFloat();
    if (adiciona)
        dm_->AdicionarPedidoTotais(entrega, volume, peso, valor);
    else
        dm_->RemoverPedidoTotais(entrega, volume, peso, valor);
}

void TFormCarPV::AlternaMarcacao()
{
    // With the list closed or empty there is no current row to read or mark.
    if (!QueryPV->Active() || QueryPV->IsEmpty())
        return;
    // The totals go first, while check still holds the old mark. An unmarked order of 150.00 adds
    // 150.00 and is then marked; toggled again, it is found marked and takes the 150.00 away.
    // After the inversion the test would give the opposite sign.
    SomaPedidoTotais(QueryPV->FieldByName(QStringLiteral("check")).AsString() != Marcado);
    GridMarcacao->InverterMarcacao();
    MostraTotais();
}

void TFormCarPV::DBGridPVTitleClick(TColumn *coluna)
{
    if (coluna && QueryPV->Active() &&
        coluna->FieldName().compare(QStringLiteral("check"), Qt::CaseInsensitive) == 0) {
        // Marking all adds the unmarked rows; unmarking all takes the marked ones.
        const bool marcarTodos = coluna->Title().Caption() != Marcado;
        // The loop walks the whole list, so the position is kept and the controls are detached,
        // which spares the grid from following each step.
        const TBookmark posicao = QueryPV->Bookmark();
        QueryPV->DisableControls();
        for (QueryPV->First(); !QueryPV->Eof(); QueryPV->Next()) {
            // Rows already in the target state are skipped, or they would count twice. With 5
            // rows, 2 of them marked and a blank title, just the 3 unmarked rows are added.
            const bool marcado =
                QueryPV->FieldByName(QStringLiteral("check")).AsString() == Marcado;
            if (marcado == marcarTodos)
                continue;
            SomaPedidoTotais(marcarTodos);
        }
        // The cursor is put back before the controls are attached again, so the grid shows the row
        // the user was on.
        QueryPV->GotoBookmark(posicao);
        QueryPV->EnableControls();
        MostraTotais();
    }
    // The helper handles the click last, since the loop above depends on the old marks and the old
    // title caption. Clicks on other columns come straight here and leave the totals alone.
    GridMarcacao->GridTitleClick(coluna);
}

void TFormCarPV::tbNovoClick(QObject *)
{
    Cadastro()->Novo();
    // Novo may end without an insertion; the lists and the current record are then left as they
    // were.
    if (dm_->QCar->State() != dsInsert)
        return;
    // The free orders are loaded here because AoMudarDeRegistro returns early during an insertion
    // and does not list them.
    ListarPedidos(0);
    dm_->QCar->FieldByName(QStringLiteral("carobs"))
        .SetAsString(QStringLiteral("Carregamento por Pedido"));
    MostraTotais();
}

void TFormCarPV::VerificaMotorista()
{
    const int motorista = dm_->QCar->FieldByName(QStringLiteral("carmotparcod")).AsInteger();
    // No driver means nothing to check; this also ends the second call caused by clearing the
    // field below.
    if (motorista <= 0)
        return;
    const int dias = ModeloConfig::DiasBloqueioMotorista();
    const ModeloMotorista modelo(motorista);
    // The driver is refused when both hold: a loading pending by the configured number of days,
    // and automatic blocking in use for that driver. Otherwise the code stays.
    if (!modelo.PossuiCarregamentoPendente(dias) || !modelo.UsaBloqueioAutomatico())
        return;
    MostraMensagem(QStringLiteral("Este motorista possui pendências de acerto (efetivação) de ") +
                       QString::number(dias) + QStringLiteral(" dias."),
                   MENS_ADVERTENCIA);
    // Clearing the code leaves the field null, which tbGravarClick passes on as no driver. The
    // description is a plain edit, not bound to the field, so it is emptied separately.
    dm_->QCar->FieldByName(QStringLiteral("carmotparcod")).Clear();
    EditMotDes->Clear();
}

// Confirms, validates the code still being typed, collects the marked orders, has the service
// create the loading and then shows it. A failure inside the try skips the remaining steps, so a
// refused save leaves the insertion and the marks in place for another attempt.
void TFormCarPV::tbGravarClick(QObject *)
{
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja montar o(s) pedido(s)?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    try {
        // A code typed and not left is checked as leaving it would.
        if (ActiveControl() == DBEditMot)
            ValidaCodigoExistente(DBEditMot, [this](QObject *s, int tipo, QString &sql) {
                // The same statement as the lookup's, so the check on saving accepts the same
                // codes as leaving the edit does.
                MontaSQLMotorista(s, tipo, sql);
            });
        else if (ActiveControl() == DBEditConferente)
            ValidaCodigoExistente(DBEditConferente, [this](QObject *s, int tipo, QString &sql) {
                MontaSQLConferente(s, tipo, sql);
            });
        QList<int> pedidos;
        if (QueryPV->Active()) {
            // Collecting the marks moves the cursor through the list, so the user's row is kept
            // and restored afterwards.
            const TBookmark posicao = QueryPV->Bookmark();
            for (QueryPV->First(); !QueryPV->Eof(); QueryPV->Next())
                if (QueryPV->FieldByName(QStringLiteral("check")).AsString() == Marcado)
                    pedidos << QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
            QueryPV->GotoBookmark(posicao);
        }
        // Besides an empty selection, this stops a save outside an insertion, such as marks made
        // on the orders of an existing loading. The exception is shown by the handlers at the end.
        if (pedidos.isEmpty() || dm_->QCar->State() != dsInsert)
            throw Exception(QStringLiteral("Selecione pelo menos um pedido."));
        TQuery *car = dm_->QCar;
        // Turns an empty or non-positive code into null, so a vehicle, driver or checker left
        // blank reaches the service as null and not as 0; code 7 is passed as 7.
        auto codigo = [car](const char *campo) {
            const TField &f = car->FieldByName(QString::fromLatin1(campo));
            return f.IsNull() || f.AsInteger() <= 0 ? Variant::Null() : Variant(f.AsInteger());
        };
        TDadosCarregamento dados;
        dados.Empresa = Sessao.CodigoEmpresa;
        dados.Veiculo = codigo("carveicod");
        dados.Motorista = codigo("carmotparcod");
        dados.Conferente = codigo("carconferenteparcod");
        dados.Observacao = car->FieldByName(QStringLiteral("carobs")).AsString();
        // The time comes from the server, not from this machine's clock, and is cut to whole
        // seconds: 10:15:30.457 becomes 10:15:30.
        dados.Cadastro = DataHoraServidor();
        dados.Cadastro.setTime(QTime(dados.Cadastro.time().hour(), dados.Cadastro.time().minute(),
                                     dados.Cadastro.time().second()));
        // Called while QCar is still in insertion. If it throws, the cancel and reopening below
        // don't run and the typed values remain.
        const TCarregamentoMontado montado =
            TServicoCarregamento::MontarCarregamento(dados, pedidos);
        // The inserted row is dropped, not posted, as the service has already created the loading.
        // The query then reopens on the returned code and the company, in that parameter order, to
        // show the stored record.
        car->Cancel();
        car->Close();
        car->Params()[0].SetAsInteger(montado.Codigo);
        car->Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
        car->Open();
        MostraMensagem(QStringLiteral("Número de pedidos montados: ") +
                           QString::number(montado.Pedidos),
                       MENS_INFORMACAO);
    } catch (const EAbort &) {
    } catch (const TExcecaoDataSet &e) {
        // An EAbort, caught just above, ends the save without a message. A data set error has its
        // own display, and it is caught ahead of the general handler.
        MostraExcecaoDataSet(e);
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormCarPV::tbBuscarClick(QObject *)
{
    // Company and the allowed statuses are the program's own values, never typed text.
    const bool excluiMapeado =
        RetornaValorSQL(QStringLiteral("select confexccarmap from conf where confempparcod=:0"),
                        Sessao.CodigoEmpresa)
            .AsString() == QLatin1String("S");
    // The customer column shows the name when the loading has one order and DIVERSOS when it has
    // several. Loadings in status EX are left out; those in MP are listed when confexccarmap is S
    // and left out otherwise. The remaining parameter, :0, is a pattern, which is why the numeric
    // code is cast to text.
    const QString sql =
        QStringLiteral("select carcod,carempparcod,carnum,carsta                        ,case "
                       "when qtcli=1                                     then (                "
                       "                                   select pardes                       "
                       "              from par                                          where "
                       "parcod=codcli                        )                                 "
                       "                else 'DIVERSOS'                            end as cliente "
                       "                                   , carobs as Observacao, pardes as "
                       "motorista       ,veides as veiculo                         from car    "
                       "                                           left join vei on veicod = "
                       "carveicod               left join par on carmotparcod = parcod         "
                       "   left join (                                            select "
                       "pvcarcod,                                         max(pvcliparcod) as "
                       "codcli,                       count(pvcliparcod) as qtcli              "
                       "  from pv                                           group by pvcarcod  "
                       "                          ) as c on carcod=pvcarcod                    "
                       "where carsta<>'EX'                                    and carempparcod=") +
        QString::number(Sessao.CodigoEmpresa) +
        QStringLiteral("       and cast(carcod as varchar(20)) like :0 ") +
        (excluiMapeado ? QString() : QStringLiteral("and carsta<>'MP' ")) +
        QStringLiteral("order by carcod ");
    PesquisaRegistro(sql, dm_->DsCar, nullptr, true);
}

void TFormCarPV::tbExcluirClick(QObject *)
{
    // The callback may run after this screen is destroyed, so it holds a guarded pointer and does
    // nothing once that is null.
    QPointer<TFormCarPV> self(this);
    ExcluiCarregamentoComMotivo(QStringLiteral("formcarpv"),
                                dm_->QCar->FieldByName(QStringLiteral("carcod")).AsInteger(),
                                [self] {
                                    if (!self)
                                        return;
                                    TQuery *car = self->dm_->QCar;
                                    // Closing and opening again with the same parameters rereads
                                    // the loading, so the record shown reflects the deletion.
                                    car->Close();
                                    car->Open();
                                });
}

void TFormCarPV::tbImprMapaClick(QObject *)
{
    // The report gets its parameters as one string of name and value pairs: loading 57 of company
    // 1 gives P_CARCOD=57&P_EMP=1. AoMudarDeEstado enables the button just for a stored loading,
    // so the code is above 0 here.
    AbreGerenciadorImpressao(
        QStringLiteral("MAPA_SEP_CAR"),
        QStringLiteral("P_CARCOD=") +
            QString::number(dm_->QCar->FieldByName(QStringLiteral("carcod")).AsInteger()) +
            QStringLiteral("&P_EMP=") + QString::number(Sessao.CodigoEmpresa));
}
