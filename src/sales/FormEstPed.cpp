/*
 * Two forms with read-only grids over the order table pv: one reverses a single order, the other
 * counts orders per month. QPV loads one order by its code, and its open, scroll and close events
 * run AtualizaTela, which sets the code panel and the reverse button from the current row. The
 * reversal takes the order and its company from that same row and then closes QPV, which clears
 * the screen through the same events. The counting form runs its total and its query at each show
 * and closes the query with the form.
 */
#include "sales/FormEstPed.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/system/Ajuda.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "sales/ControlesPV.h"
#include "sales/ServicoEstornoPedido.h"

#include <QVBoxLayout>

// Each QPointer goes back to null by itself when its form is destroyed, which caFree in both
// OnClose handlers brings about.
QPointer<TFormEstPed> FormEstPed;
QPointer<TFrmQtdePV> FrmQtdePV;

TFormEstPed::TFormEstPed(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormEstPed"));
    SetCaption(QStringLiteral("ESTORNO DE PEDIDOS"));
    SetKeyPreview(true);
    SetHelpContext(38);
    resize(620, 300);

    QPV = new TQuery(&dbvux(), this);
    QPV->setObjectName(QStringLiteral("QPV"));
    // The order code is the only parameter. The join is an inner one, so an order whose
    // pvcliparcod has no row in par gives an empty result, which the screen treats like no order
    // at all.
    QPV->SQL().SetText(QStringLiteral("select pvcod ,pardes , pvsta ,pvvt,pvempparcod  from par "
                                      "join pv  on pvcliparcod = parcod and pvcod =:0"));
    QPV->AddField(QStringLiteral("pvcod"), ftInteger).SetDisplayFormat(QStringLiteral("000000"));
    QPV->AddField(QStringLiteral("pardes"), ftString, 100)
        .SetDisplayLabel(QStringLiteral("Cliente"));
    QPV->AddField(QStringLiteral("pvsta"), ftString, 2).SetDisplayLabel(QStringLiteral("Status"));
    QPV->AddField(QStringLiteral("pvvt"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Valor"))
        .SetDisplayFormat(QStringLiteral("#,#0.00"));
    QPV->AddField(QStringLiteral("pvempparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Empresa"));
    DsPV = new TDataSource(this);
    DsPV->setObjectName(QStringLiteral("DsPV"));
    DsPV->SetDataSet(QPV);

    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetShowCaptions(true);
    tbBuscar = ToolBar1->AddButton(QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"));
    tbEstornar = ToolBar1->AddButton(QStringLiteral("tbEstornar"), QStringLiteral("&Estornar"));
    tbEstornar->SetHint(QStringLiteral("Estornar Pedido"));
    tbAjuda = ToolBar1->AddButton(QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = ToolBar1->AddButton(QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    coluna->addWidget(ToolBar1);
    PanelTitulo = new TPanel(this);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetCaption(QStringLiteral("ESTORNO DE PEDIDOS"));
    PanelTitulo->setMinimumHeight(28);
    coluna->addWidget(PanelTitulo);
    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->setMinimumHeight(24);
    coluna->addWidget(PanelCodigo);
    DBGridPV = CriaGradeLeitura(this, QStringLiteral("DBGridPV"), DsPV);
    AdicionaColunas(*DBGridPV, {{"pvcod", "Pedido"},
                                {"pvempparcod", "Empresa"},
                                {"pardes", "Cliente"},
                                {"pvsta", "Status"},
                                {"pvvt", "Valor"}});
    coluna->addWidget(DBGridPV, 1);

    tbBuscar->OnClick = {this, &TFormEstPed::tbBuscarClick};
    tbEstornar->OnClick = {this, &TFormEstPed::tbEstornarClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(38); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    QPV->AfterScroll = {this, [this](TDataSet &) { AtualizaTela(); }};
    QPV->AfterOpen = {this, [this](TDataSet &) { AtualizaTela(); }};
    // Without this handler the number of the last order and an enabled "&Estornar" would stay on
    // screen after a reversal closes the query.
    QPV->AfterClose = {this, [this](TDataSet &) { AtualizaTela(); }};
    OnShow = {this, [this](QObject *) { IniciaFormulario(this, DsPV); }};
    OnKeyDown = {this, [this](QObject *, int &key, TShiftState) {
                     TrataTeclasFormulario(DsPV, key, 38, nullptr, this);
                 }};
    OnKeyPress = {this, [this](QObject *, QChar &key) { EnterComoTab(this, key); }};
    OnPaint = {this, [](QObject *) { TrazFormsAuxiliaresFrente(); }};
    OnClose = {this, [this](QObject *, TCloseAction &acao) {
                   FechaFormularioDataSet(this, QPV);
                   acao = caFree;
               }};
    // No dataset event has fired yet, so this call sets the starting state: button disabled, code
    // panel blank.
    AtualizaTela();
}

TFormEstPed::~TFormEstPed() = default;

QString TFormEstPed::SQLBusca()
{
    // The status test reads the order as it is now, the subquery its rows in pvs: an order that
    // has an 'FT' row there stays out even if pvsta has changed since. An order with a null pvsta
    // is left out too, because "not in" isn't true for null. There is no company condition, so the
    // row itself has to tell the company.
    return QStringLiteral(
        "select pvcod as Código, pardes as Cliente, pvvt as Valor from pv join par on "
        "pvcliparcod = parcod where (pardes like :0) and (pvsta not in ('FT','AP','NC')) and "
        "(pvcod not in (select distinct pvspvcod from pvs where pvspvsta='FT')) order by pardes");
}

void TFormEstPed::AtualizaTela()
{
    // Active is tested first, so a closed query never gets as far as the row test or the field
    // reads below.
    const bool mostra = QPV->Active() && !QPV->IsEmpty();
    tbEstornar->SetEnabled(mostra &&
                           !QPV->FieldByName(QStringLiteral("pardes")).AsString().isEmpty());
    // Padded to six digits like the pvcod display format: 1234 shows as "001234", while a longer
    // code is kept whole.
    PanelCodigo->SetCaption(
        mostra ? QString::number(QPV->FieldByName(QStringLiteral("pvcod")).AsInteger())
                     .rightJustified(6, QLatin1Char('0'))
               : QString());
}

void TFormEstPed::tbBuscarClick(QObject *)
{
    PesquisaRegistro(SQLBusca(), DsPV, nullptr, true);
}

void TFormEstPed::tbEstornarClick(QObject *)
{
    if (MostraMensagem(QStringLiteral("Tem Certeza que deseja Estornar esse Pedido ?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // The question is asked whatever the state of QPV, so the row is tested after the answer;
    // without an open row and a code above zero the click ends silently.
    if (!QPV->Active() || QPV->IsEmpty() ||
        QPV->FieldByName(QStringLiteral("pvcod")).AsInteger() <= 0)
        return;
    try {
        // The company comes from the order's row and not from the session, since the search offers
        // orders of every company.
        EstornaPedidoVenda(QPV->FieldByName(QStringLiteral("pvcod")).AsInteger(),
                           QPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger());
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        // QPV stays open after a failure, so the order is still on screen and can be tried again.
        return;
    }
    MostraMensagem(QStringLiteral("Pedido Estornado com sucesso."), MENS_INFORMACAO);
    // Closing runs AtualizaTela through AfterClose, so the same order can't be reversed twice from
    // a stale row.
    QPV->Close();
}

TFrmQtdePV::TFrmQtdePV(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FrmQtdePV"));
    SetCaption(QStringLiteral("Qtde de Pedidos e Venda"));
    SetBorderStyle(bsSizeToolWin);
    resize(360, 320);

    Query1 = new TQuery(&dbvux(), this);
    Query1->setObjectName(QStringLiteral("Query1"));
    // The inner select gives each order the month and year of pvdlanc, the outer one counts per
    // pair: three orders in March 2024 and two in February 2024 give the rows 3/2024 with 3 and
    // then 2/2024 with 2. The newest month comes first because of the outer "order by"; the inner
    // one doesn't decide the final order.
    Query1->SQL().SetText(QStringLiteral(
        "select mes,ano, count(pvcod) as qtde from (select pvcod,Extract(Month from pvdlanc) as "
        "mes,Extract(Year from pvdlanc) as ano      from pv      where pvopnfcod = 213 and "
        "(pvsta not in ('EX','RJ','NC'))      order by ano,mes,pvcod) as p group by ano,mes order "
        "by ano desc,mes desc;"));
    // extract() gives numbers with decimals: shown as whole numbers.
    Query1->AddField(QStringLiteral("mes"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Mês"))
        .SetDisplayFormat(QStringLiteral("0"));
    Query1->AddField(QStringLiteral("ano"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Ano"))
        .SetDisplayFormat(QStringLiteral("0"));
    Query1->AddField(QStringLiteral("qtde"), ftLargeint)
        .SetDisplayLabel(QStringLiteral("Qtde de Pedidos"))
        .SetDisplayFormat(QStringLiteral("#,##0"));
    DataSource1 = new TDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Query1);

    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = CriaGradeLeitura(this, QStringLiteral("DBGrid1"), DataSource1);
    AdicionaColunas(*DBGrid1, {{"mes", "Mês"}, {"ano", "Ano"}, {"qtde", "Qtde de Pedidos"}});
    coluna->addWidget(DBGrid1, 1);
    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->SetSimplePanel(true);
    coluna->addWidget(StatusBar1);

    OnShow = {this, [this](QObject *) {
                  // Same operation and status conditions as Query1, so the total matches the sum
                  // of the grid's qtde column. A change to one statement has to be made in the
                  // other as well.
                  const double total =
                      RetornaValorSQL(QStringLiteral("select count(*) from pv where pvopnfcod = "
                                                     "213 and (pvsta not in ('EX','RJ','NC'))"))
                          .AsFloat();
                  StatusBar1->SetSimpleText(QStringLiteral("Total de Pedidos: ") +
                                            FormatFloat(QStringLiteral("#,##0"), total));
                  // Closing first makes a repeated show read the table again instead of keeping
                  // the rows of the earlier one.
                  Query1->Close();
                  Query1->Open();
              }};
    OnClose = {this, [this](QObject *, TCloseAction &acao) {
                   Query1->Close();
                   RegistraFormFechado(ListaFormsAbertos, this);
                   acao = caFree;
               }};
}

TFrmQtdePV::~TFrmQtdePV() = default;
