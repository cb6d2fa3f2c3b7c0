/*
 * Analyses a finished blind count: it compares what was counted with what the orders ask for,
 * spreads the counted quantities over the order lines and releases the loading or order. The kind
 * of check, read from the model, decides the query texts, the fields shown and where volumes are
 * typed. QueryCCI holds a row per product and packaging, and its scrolling filters QueryIPV to the
 * matching order lines; the spreading and the checks both walk the data through that link. Changes
 * to lines and volumes stay in cache until the release hands them to TServicoConfCega as lists.
 */
#include "transport/blind_check/FormConfCega.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/Listagens.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "shell/FormMensSenha.h"
#include "transport/blind_check/ModeloConfCega.h"
#include "transport/blind_check/RateioConfCega.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

QPointer<TFormConfCega> FormConfCega;

namespace {

// The order lines with an attended quantity of the loading (or order): :0 the company, :1 the
// loading or order.
QString SqlItens(bool porCarregamento)
{
    return QStringLiteral("select pvipvcod, pvipvempparcod, pviseq, pviprocod, pvsta, pviqtde, "
                          "pviqtdeate, pviqtdeatecar, pviuvecod from pv join pvi on pvipvcod = "
                          "pvcod and pvipvempparcod = pvempparcod where pvempparcod = :0 and ") +
           (porCarregamento ? QStringLiteral("pvcarcod = :1") : QStringLiteral("pvcod = :1")) +
           QStringLiteral(" and pviqtdeate > 0 order by pvipvcod, pviseq");
}

// One row per product and packaging asked for: the count, the requested sum and whether the
// count differs from the quantities to load (:0 the check, :1 its company).
QString SqlProdutos(bool porCarregamento)
{
    const QString pedidos =
        porCarregamento
            ? QStringLiteral("join car on carcod = cccarcod and carempparcod = ccempparcod join "
                             "pv on pvcarcod = carcod and pvempparcod = carempparcod")
            : QStringLiteral("join pv on pvcod = ccpvcod and pvempparcod = ccempparcod");
    return QStringLiteral("select u.uvecodbar, pviprocod, pviuvecod, cciqtde as qtde_separada, "
                          "sum(pviqtdeate) as qtde_romaneio, cast(case when coalesce(cciqtde, "
                          "0) <> coalesce(sum(pviqtdeatecar), 0) then 'S' else 'N' end as "
                          "char(1)) as dif, (select prodes from pro where procod = pviprocod) as "
                          "prodes, u.uvedes from confcega ") +
           pedidos +
           QStringLiteral(" join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod join "
                          "uve_base u on u.uveprocod = pviprocod and u.uvecod = pviuvecod left "
                          "join cci on ccicccod = cccod and cciccempparcod = ccempparcod and "
                          "cciprocod = pviprocod and cciuvecod = pviuvecod where cccod = :0 and "
                          "ccempparcod = :1 group by u.uvecodbar, pviprocod, pviuvecod, cciqtde, "
                          "u.uvedes order by pviprocod, pviuvecod");
}

TQuery *NovaConsulta(QObject *dono, const char *nome)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QString::fromLatin1(nome));
    return q;
}

TDataSource *NovaFonte(QObject *dono, TQuery *q)
{
    auto *f = new TDataSource(dono);
    f->SetDataSet(q);
    // With AutoEdit off, a control bound to the source does not put the query in edit merely
    // because the user types in it.
    f->SetAutoEdit(false);
    return f;
}

QString Numero(double v)
{
    return FormatFloat(QStringLiteral("#,##0.00"), v);
}

} // namespace

TFormConfCega::TFormConfCega(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormConfCega"));
    SetCaption(QStringLiteral("Análise de Conferência Cega"));
    resize(860, 600);

    QueryConfCega = NovaConsulta(this, "QueryConfCega");
    QueryConfCega->SQL().SetText(QStringLiteral("select * from confcega where cccod = :0 and "
                                                "ccempparcod = :1 and ccsta <> 'EX'"));
    DSConfCega = NovaFonte(this, QueryConfCega);
    // Company 0 and check 0 open the query with no check chosen, which gives the model an open
    // dataset to stand on before the first search.
    QueryConfCega->Params()[0].SetAsInteger(0);
    QueryConfCega->Params()[1].SetAsInteger(0);
    QueryConfCega->Open();
    // The model must exist before the remaining queries are set up, because it tells whether their
    // texts filter by loading or by order.
    modelo_ = ModeloBase::Criar<ModeloConfCega>(DSConfCega);
    const bool porCar = modelo_->PorCarregamento();

    QueryCCI = NovaConsulta(this, "QueryCCI");
    QueryCCI->SQL().SetText(SqlProdutos(porCar));
    DSCCI = NovaFonte(this, QueryCCI);
    QueryIPV = NovaConsulta(this, "QueryIPV");
    QueryIPV->SQL().SetText(SqlItens(porCar));
    // The spreading posts to every line of the check as soon as it is opened; with cached updates
    // those posts stay in memory and the order lines in the database remain untouched while the
    // user is still analysing.
    QueryIPV->SetCachedUpdates(true);
    DSIPV = NovaFonte(this, QueryIPV);
    QPvVolume = NovaConsulta(this, "QPvVolume");
    // The distinct gives one row per order however many lines it has. The volume is a constant 0
    // in the select and not a stored column, so what the user types lives only in this query's
    // cache.
    QPvVolume->SQL().SetText(
        QStringLiteral("Select distinct pvipvcod, cast(0 as integer) as volume from pv join pvi "
                       "on pvipvcod = pvcod and pvipvempparcod = pvempparcod where pvempparcod "
                       "= :0 and ") +
        (porCar ? QStringLiteral("pvcarcod = :1") : QStringLiteral("pvcod = :1")) +
        QStringLiteral(" and pviqtdeate > 0 order by pvipvcod"));
    QPvVolume->SetCachedUpdates(true);
    DsPvVolume = NovaFonte(this, QPvVolume);

    auto *layout = new QVBoxLayout(Cliente());
    ToolBar1 = CriaBarraBotoes(Cliente());
    tbBuscar = AdicionaBotao(ToolBar1, QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"),
                             QStringLiteral("Buscar"), 4);
    tbLiberar = AdicionaBotao(ToolBar1, QStringLiteral("tbLiberar"), QStringLiteral("Liberar"),
                              QStringLiteral("Liberar"), 2);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Sair"), 7);
    layout->addWidget(ToolBar1);
    auto *titulo = new TLabel(Banner, Cliente());
    layout->addWidget(titulo);

    auto mostrador = [](QWidget *pai, const char *nome) { return NovaDescricao(pai, nome); };
    GBCarregamento = new TGroupBox(
        porCar ? QStringLiteral("Carregamento") : QStringLiteral("Pedido"), Cliente());
    GBCarregamento->SetName(QStringLiteral("GBCarregamento"));
    {
        auto *g = new QGridLayout(GBCarregamento);
        EditCodigo = mostrador(GBCarregamento, "EditCodigo");
        EditData = mostrador(GBCarregamento, "EditData");
        EditPedidos = mostrador(GBCarregamento, "EditPedidos");
        EditEntregas = mostrador(GBCarregamento, "EditEntregas");
        EditValor = mostrador(GBCarregamento, "EditValor");
        EditPeso = mostrador(GBCarregamento, "EditPeso");
        EditStatus = mostrador(GBCarregamento, "EditStatus");
        EditCliente = mostrador(GBCarregamento, "EditCliente");
        EditPvVol = new TEdit(GBCarregamento);
        EditPvVol->SetName(QStringLiteral("EditPvVol"));
        // Setting the character to null discards the key. Backspace and Enter are let through
        // explicitly because they arrive here as characters too.
        EditPvVol->OnKeyPress = {this, [](QObject *, QChar &k) {
                                     if (!k.isDigit() && k != QLatin1Char(',') &&
                                         k != QLatin1Char('\b') && k != QLatin1Char('\r'))
                                         k = QChar();
                                 }};
        // All the fields are created whatever the kind of check, so AbrirConferencia can fill them
        // without testing it; this list decides which ones are placed and shown. A loading shows
        // orders, deliveries and weight, an order shows the customer and its volume.
        QList<std::pair<QString, QWidget *>> campos{{QStringLiteral("Código"), EditCodigo},
                                                    {QStringLiteral("Data"), EditData}};
        if (porCar)
            campos << std::pair{QStringLiteral("Qtde. de Pedidos"), EditPedidos}
                   << std::pair{QStringLiteral("Qtde. de Entregas"), EditEntregas};
        else
            campos << std::pair{QStringLiteral("Cliente"), EditCliente};
        campos << std::pair{QStringLiteral("Valor"), EditValor};
        if (porCar)
            campos << std::pair{QStringLiteral("Peso"), EditPeso};
        campos << std::pair{QStringLiteral("Status"), EditStatus};
        if (!porCar)
            campos << std::pair{QStringLiteral("Volume"), EditPvVol};
        int col = 0;
        for (const auto &[rotulo, w] : campos) {
            g->addWidget(new TLabel(rotulo, GBCarregamento), 0, col);
            g->addWidget(w, 1, col++);
        }
        // The fields that depend on the kind are hidden first and those in `campos` shown
        // afterwards. Left visible, a field that was not placed in the grid layout would be drawn
        // over the corner of the group box.
        for (QWidget *w :
             QList<QWidget *>{EditPedidos, EditEntregas, EditPeso, EditCliente, EditPvVol})
            w->setVisible(false);
        for (const auto &[rotulo, w] : campos)
            w->setVisible(true);
    }
    layout->addWidget(GBCarregamento);

    auto *gbConferencia = new TGroupBox(QStringLiteral("Conferência"), Cliente());
    {
        auto *h = new QHBoxLayout(gbConferencia);
        EditConfCodigo = mostrador(gbConferencia, "EditConfCodigo");
        EditConfData = mostrador(gbConferencia, "EditConfData");
        EditConfStatus = mostrador(gbConferencia, "EditConfStatus");
        EditFuncionario = mostrador(gbConferencia, "EditFuncionario");
        h->addWidget(new TLabel(QStringLiteral(" Código => "), gbConferencia));
        h->addWidget(EditConfCodigo);
        h->addWidget(new TLabel(QStringLiteral("Data"), gbConferencia));
        h->addWidget(EditConfData);
        h->addWidget(new TLabel(QStringLiteral("Status"), gbConferencia));
        h->addWidget(EditConfStatus);
        h->addWidget(new TLabel(QStringLiteral("Funcionário"), gbConferencia));
        h->addWidget(EditFuncionario, 1);
    }
    layout->addWidget(gbConferencia);

    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    TabConferencia = PageControl1->AddPage(QStringLiteral("Conferência"));
    TabVolumes = PageControl1->AddPage(QStringLiteral("Volumes"));
    // A loading has several orders and takes a volume for each on this page; a single order takes
    // its volume in EditPvVol instead.
    TabVolumes->SetTabVisible(porCar);
    {
        auto *v = new QVBoxLayout(TabConferencia);
        DBGridProdutos = GradeColunas(TabConferencia, "DBGridProdutos", DSCCI,
                                      {{"uvecodbar", "Cód. Barras", 110},
                                       {"pviprocod", "Produto", 70},
                                       {"prodes", ".", 260},
                                       {"uvedes", "Embalagem", 110},
                                       {"qtde_romaneio", "Qtde. Romaneio", 100},
                                       {"qtde_separada", "Qtde. Separada", 100}});
        DBGridProdutos->SetReadOnly(true);
        // Paints in red the products whose count differs from the quantities to load. The query is
        // tested for being open and not empty because the grid can be painted before a check is
        // chosen and after one is released.
        DBGridProdutos->OnDrawColumnCell = {
            this, [this](QObject *, const QRect &r, int, TColumn *c, TGridDrawState estado) {
                const bool dif =
                    QueryCCI->Active() && !QueryCCI->IsEmpty() &&
                    QueryCCI->FieldByName(QStringLiteral("dif")).AsString() == QLatin1String("S");
                DesenhaCelulaGrid(DBGridProdutos, dif ? clRed : clBlack, r, this, estado, c);
            }};
        DBGridItens = GradeColunas(TabConferencia, "DBGridItens", DSIPV,
                                   {{"pvipvcod", "Pedido", 80},
                                    {"pvsta", "Status", 60},
                                    {"pviqtde", "Qtde. Pedida", 100},
                                    {"pviqtdeate", "Qtde. Atend. Pedido", 130},
                                    {"pviqtdeatecar", "Qtde. Atend. Carregamento", 160}});
        v->addWidget(DBGridProdutos, 2);
        v->addWidget(DBGridItens, 1);
        auto *vv = new QVBoxLayout(TabVolumes);
        DBGridVolumes = GradeColunas(TabVolumes, "DBGridVolumes", DsPvVolume,
                                     {{"pvipvcod", "Pedido", 100}, {"volume", "Volume", 100}});
        vv->addWidget(DBGridVolumes);
    }
    layout->addWidget(PageControl1, 1);
    PageControl1->SetActivePage(TabConferencia);

    // This link is what makes QueryIPV follow the current product. RatearQuantidades and
    // ValidarRateio rely on it while they walk QueryCCI, so disabling the event during those loops
    // would make them work on the wrong lines.
    QueryCCI->AfterScroll = [this](TDataSet &) { QueryCCIAfterScroll(); };
    QueryIPV->BeforeInsert = [](TDataSet &) { Abort(); };
    // The lines belong to the orders, so the grids may change values but not add or remove rows;
    // Abort stops the operation without an error message.
    QueryIPV->BeforeDelete = [](TDataSet &) { Abort(); };
    QPvVolume->BeforeInsert = [](TDataSet &) { Abort(); };
    QPvVolume->BeforeDelete = [](TDataSet &) { Abort(); };
    // A line cannot load more than its order attends: with pviqtdeate 5, a 5 is accepted and a 6
    // warned about and refused. A null passes. The check runs for the user's typing and also for
    // the posts made by RatearProduto.
    QueryIPV->BeforePost = [this](TDataSet &) {
        const TField &car = QueryIPV->FieldByName(QStringLiteral("pviqtdeatecar"));
        if (!car.IsNull() &&
            car.AsFloat() > QueryIPV->FieldByName(QStringLiteral("pviqtdeate")).AsFloat()) {
            MostraMensagem(TServicoConfCega::TextoQtdeAcimaDoPedido(), MENS_ADVERTENCIA);
            Abort();
        }
    };
    tbBuscar->OnClick = {this, &TFormConfCega::tbBuscarClick};
    tbLiberar->OnClick = {this, &TFormConfCega::tbLiberarClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    DefinirModo(false);
}

TFormConfCega::~TFormConfCega() = default;

// Searching and releasing exclude each other: while a check is under analysis the search is off
// and the two editable grids accept typing, and otherwise the reverse. The background colour tells
// the user which state the grids are in.
void TFormConfCega::DefinirModo(bool analisando)
{
    tbLiberar->SetEnabled(analisando);
    tbBuscar->SetEnabled(!analisando);
    DBGridItens->SetReadOnly(!analisando);
    DBGridVolumes->SetReadOnly(!analisando);
    DBGridItens->SetColor(analisando ? clWindow : clInfoBk);
    DBGridVolumes->SetColor(analisando ? clWindow : clInfoBk);
}

// Loads a check and everything that hangs from it. QueryConfCega comes first, since the loading or
// order code taken from it is the parameter of the line and volume queries, and the spreading
// comes last, when lines and products are both open. Opening a check therefore replaces the stored
// quantities to load, in cache, with a fresh spread of the count.
void TFormConfCega::AbrirConferencia(int cccod, int empresa)
{
    QueryConfCega->Close();
    QueryConfCega->Params()[0].SetAsInteger(cccod);
    QueryConfCega->Params()[1].SetAsInteger(empresa);
    QueryConfCega->Open();
    if (QueryConfCega->IsEmpty()) {
        DefinirModo(false);
        return;
    }
    const bool porCar = modelo_->PorCarregamento();
    const int codigo =
        QueryConfCega->FieldByName(porCar ? QStringLiteral("cccarcod") : QStringLiteral("ccpvcod"))
            .AsInteger();
    EditConfCodigo->SetText(QString::number(cccod));
    EditConfData->SetText(QueryConfCega->FieldByName(QStringLiteral("ccdata"))
                              .AsDateTime()
                              .toString(QStringLiteral("dd/MM/yyyy hh:mm")));
    EditConfStatus->SetText(QueryConfCega->FieldByName(QStringLiteral("ccsta")).AsString());
    const int funcionario = QueryConfCega->FieldByName(QStringLiteral("ccfunparcod")).AsInteger();
    EditFuncionario->SetText(
        funcionario > 0
            ? QString::number(funcionario) + QStringLiteral(" - ") +
                  RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"),
                                  funcionario)
                      .AsString()
            : QString());
    // Asked for only now because the model was created on the source of QueryConfCega, which has
    // to be standing on the chosen check.
    const TCabecalhoConfCega d = modelo_->DadosCabecalho();
    EditCodigo->SetText(QString::number(codigo));
    EditData->SetText(d.Data.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
    EditPedidos->SetText(QString::number(d.QtdePedidos));
    EditEntregas->SetText(QString::number(d.QtdeEntregas));
    EditValor->SetText(Numero(d.Valor));
    EditPeso->SetText(Numero(d.Peso));
    EditStatus->SetText(d.Status);
    EditCliente->SetText(QString::number(d.Cliente) + QStringLiteral(" - ") + d.NomeCliente);
    // Both queries take the same two parameters, the company and the loading or order. They are
    // opened before QueryCCI because QueryCCIAfterScroll does nothing while QueryIPV is closed.
    for (TQuery *q : {QueryIPV, QPvVolume}) {
        q->Close();
        q->Params()[0].SetAsInteger(empresa);
        q->Params()[1].SetAsInteger(codigo);
        q->Open();
    }
    QueryCCI->Close();
    QueryCCI->Params()[0].SetAsInteger(cccod);
    QueryCCI->Params()[1].SetAsInteger(empresa);
    QueryCCI->Open();
    // Called directly so that the lines are filtered to the first product before the spreading
    // starts, without depending on the opening of QueryCCI having raised the scroll event.
    QueryCCIAfterScroll();
    DefinirModo(true);
    RatearQuantidades();
}

// Filters by product and packaging together, since one product may be asked for in two packagings,
// each with a count of its own. For product 15 in packaging 2 the filter reads "pviprocod = 15 and
// pviuvecod = 2". With no products the filter is switched off, as there are no codes to build it
// from.
void TFormConfCega::QueryCCIAfterScroll()
{
    if (!QueryIPV->Active())
        return;
    if (QueryCCI->IsEmpty()) {
        QueryIPV->SetFiltered(false);
        return;
    }
    QueryIPV->SetFilter(QStringLiteral("pviprocod = ") +
                        QueryCCI->FieldByName(QStringLiteral("pviprocod")).AsString() +
                        QStringLiteral(" and pviuvecod = ") +
                        QueryCCI->FieldByName(QStringLiteral("pviuvecod")).AsString());
    QueryIPV->SetFiltered(true);
}

// Spreads the count of the current product over the lines QueryIPV shows, so it needs the filter
// already on that product. The first pass collects the attended quantities, the free function of
// the same name works out the shares, and the second pass writes them back. The leading :: is
// required because this method hides that function.
void TFormConfCega::RatearProduto()
{
    QList<double> atendidas;
    for (QueryIPV->First(); !QueryIPV->Eof(); QueryIPV->Next())
        atendidas << QueryIPV->FieldByName(QStringLiteral("pviqtdeate")).AsFloat();
    const auto r = ::RatearProduto(
        atendidas, QueryCCI->FieldByName(QStringLiteral("qtde_separada")).AsFloat());
    // Without a result the lines keep the quantities they had.
    if (!r)
        return;
    int i = 0;
    // The shares are matched to the lines by position, so this pass must meet the same rows in the
    // same order as the first. That holds because pviqtdeatecar takes part neither in the filter
    // nor in the query's order.
    for (QueryIPV->First(); !QueryIPV->Eof(); QueryIPV->Next()) {
        QueryIPV->Edit();
        QueryIPV->FieldByName(QStringLiteral("pviqtdeatecar")).SetAsFloat((*r)[i++]);
        QueryIPV->Post();
    }
    QueryIPV->First();
}

// Moving QueryCCI is enough to change the lines RatearProduto sees, through the scroll event. The
// return to the first product leaves the screen at the top with its own lines filtered.
void TFormConfCega::RatearQuantidades()
{
    for (QueryCCI->First(); !QueryCCI->Eof(); QueryCCI->Next())
        RatearProduto();
    QueryCCI->First();
}

// Posts a line still being edited in the grid, so that the later sums include the value just
// typed. The refusal in BeforePost has already shown its message and arrives here as EAbort, which
// becomes false; other exceptions go on to the caller.
bool TFormConfCega::ValidarItem()
{
    if (QueryIPV->State() != dsEdit)
        return true;
    try {
        QueryIPV->Post();
    } catch (const EAbort &) {
        return false;
    }
    return true;
}

bool TFormConfCega::ValidarVolumes()
{
    if (modelo_->PorCarregamento()) {
        // A volume typed but not yet posted is recorded before the walk, which starts from the
        // first order.
        if (QPvVolume->State() == dsEdit)
            QPvVolume->Post();
        for (QPvVolume->First(); !QPvVolume->Eof(); QPvVolume->Next()) {
            // Every volume starts at 0, so a loading passes only after each of its orders has been
            // given at least 1. On a refusal the query stays on the order named in the message,
            // with the Volumes page brought to the front.
            if (QPvVolume->FieldByName(QStringLiteral("volume")).AsInteger() < 1) {
                PageControl1->SetActivePage(TabVolumes);
                MostraMensagem(QStringLiteral("Preencha o Volume do Pedido: ") +
                                   QPvVolume->FieldByName(QStringLiteral("pvipvcod")).AsString(),
                               MENS_ADVERTENCIA);
                return false;
            }
        }
        return true;
    }
    if (EditPvVol->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Preencha o Volume do Pedido."), MENS_ADVERTENCIA);
        EditPvVol->SetFocus();
        return false;
    }
    return true;
}

// Sums the quantities to load of each product's lines and gives the sum to ValidarRateioProduto
// with the counted and requested quantities; lines of 5 and 3 give 8. An empty text means
// accepted. The first refusal ends the walk with QueryCCI on that product, so the lines to correct
// are the ones on the screen.
bool TFormConfCega::ValidarRateio()
{
    for (QueryCCI->First(); !QueryCCI->Eof(); QueryCCI->Next()) {
        double soma = 0;
        for (QueryIPV->First(); !QueryIPV->Eof(); QueryIPV->Next())
            soma += QueryIPV->FieldByName(QStringLiteral("pviqtdeatecar")).AsFloat();
        const QString produto =
            QueryCCI->FieldByName(QStringLiteral("pviprocod")).AsString() + QStringLiteral(" - ") +
            QueryCCI->FieldByName(QStringLiteral("prodes")).AsString() + QLatin1Char(' ') +
            QueryCCI->FieldByName(QStringLiteral("uvedes")).AsString();
        const QString recusa = ValidarRateioProduto(
            QueryCCI->FieldByName(QStringLiteral("qtde_separada")).AsFloat(),
            QueryCCI->FieldByName(QStringLiteral("qtde_romaneio")).AsFloat(), soma, produto);
        if (!recusa.isEmpty()) {
            MostraMensagem(recusa, MENS_ADVERTENCIA);
            return false;
        }
    }
    return true;
}

// Moves the cursor of QPvVolume although the method is const, and leaves it past the last order.
// For an order the list still carries its row, while the typed volume reaches the release
// separately, from EditPvVol.
QList<TPedidoVolume> TFormConfCega::ListaVolumes() const
{
    QList<TPedidoVolume> r;
    for (QPvVolume->First(); !QPvVolume->Eof(); QPvVolume->Next())
        r << TPedidoVolume{QPvVolume->FieldByName(QStringLiteral("pvipvcod")).AsInteger(),
                           QPvVolume->FieldByName(QStringLiteral("volume")).AsInteger()};
    return r;
}

void TFormConfCega::tbBuscarClick(QObject *)
{
    // The company's checks only; the statement binds only the search text.
    const QString sql = modelo_->SQLPesquisa();
    // The listing needs an edit to put the chosen code in, so a hidden one is lent to it for the
    // length of this call. An empty or non-numeric text converts to 0 and is treated as nothing
    // chosen.
    TEdit codigo(this);
    codigo.SetVisible(false);
    if (MostraListagem(nullptr, {&codigo}, true, true, false, sql, {}) && codigo.Text().toInt() > 0)
        AbrirConferencia(codigo.Text().toInt(), Sessao.CodigoEmpresa);
    else
        DefinirModo(false);
}

void TFormConfCega::tbLiberarClick(QObject *)
{
    if (!QueryConfCega->Active() || QueryConfCega->IsEmpty())
        return;
    // The order counts: the pending line is posted before ValidarRateio adds up the lines, and the
    // first failure skips the rest. The password is requested only once all three have passed.
    if (!ValidarItem() || !ValidarVolumes() || !ValidarRateio())
        return;
    if (ConfirmaAcaoComSenha(QStringLiteral("Tem certeza que deseja liberar essa conferência?")) !=
        6)
        return;
    const bool porCar = modelo_->PorCarregamento();
    // Both buttons go off before the release so that a second click cannot start it again or
    // change the check underneath it.
    tbLiberar->SetEnabled(false);
    tbBuscar->SetEnabled(false);
    QList<TQtdeCarregarConf> itens;
    // The filter shows only the current product's lines; without lifting it, the release would
    // receive those and leave out the lines of the other products.
    QueryIPV->SetFiltered(false);
    for (QueryIPV->First(); !QueryIPV->Eof(); QueryIPV->Next())
        itens << TQtdeCarregarConf{
            QueryIPV->FieldByName(QStringLiteral("pvipvcod")).AsInteger(),
            QueryIPV->FieldByName(QStringLiteral("pviseq")).AsInteger(),
            QueryIPV->FieldByName(QStringLiteral("pviqtdeatecar")).AsFloat()};
    try {
        TServicoConfCega::Liberar(
            porCar, Sessao.CodigoEmpresa,
            QueryConfCega
                ->FieldByName(porCar ? QStringLiteral("cccarcod") : QStringLiteral("ccpvcod"))
                .AsInteger(),
            itens, ListaVolumes(), EditPvVol->Text().trimmed().toInt(), Banner);
    } catch (const Exception &e) {
        // Puts back the filter lifted for the collection, so the screen again shows the current
        // product's lines. The spread and the volumes remain in cache after a failure.
        QueryCCIAfterScroll();
        MostraMensagem((porCar ? QStringLiteral("Problema ao liberar Carregamento. ")
                               : QStringLiteral("Problema ao liberar Pedido. ")) +
                           e.Message(),
                       MENS_ADVERTENCIA);
        return;
    }
    // The quantities reached the service as a list, so the cached changes of QueryIPV are dropped
    // rather than applied. With QueryConfCega closed, the test at the top of this method turns
    // away a further release until another check is opened.
    QueryIPV->CancelUpdates();
    QueryCCI->Close();
    QueryConfCega->Close();
    MostraMensagem(porCar ? QStringLiteral("Carregamento Liberado com sucesso.")
                          : QStringLiteral("Pedido Liberado com sucesso."),
                   MENS_INFORMACAO);
}
