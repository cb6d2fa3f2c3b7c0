/*
 * Bills a whole loading from one screen. tbNovoClick offers the loadings that may be billed and
 * AbreCarregamento opens the chosen one in QueryCar, whose scroll event copies vehicle, driver and
 * carrier into the editable Dados group. ModoFaturamento then switches the screen from choosing to
 * billing. tbFaturarClick hands the group's data to the billing service and shows its messages on
 * the processing page. QueryCar stays open afterwards, because printing and the closing check
 * still read the loading from it.
 */
#include "invoicing/billing/FormFat.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/DMImpressao.h"
#include "core/system/Ajuda.h"
#include "invoicing/billing/DadosFaturamentoTela.h"
#include "invoicing/billing/ServicoFaturamentoPedidos.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMVen.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormFat> FormFat;

namespace {

// The loading with its driver (its own, else the vehicle's), vehicle, carrier and the totals of
// its orders attended for loading, computed in the loading's own statement.
const QString SqlCarregamentoFat = QStringLiteral(
    "select carcod, carempparcod, carnum, carsta, carveicod, carparcod, case when "
    "coalesce(carmotparcod, 0) > 0 then carmotparcod else veimotcod end as carmotparcod, "
    "m.pardes, veides, cartranspparcod as transpcod, t.pardes as transdes, carcadhorario as "
    "CarsDataHora, (select count(*) from pv where pvcarcod = carcod and pvempparcod = "
    "carempparcod and pvvltotalatecar > 0) as Qtde, (select coalesce(sum(pvvltotalatecar), 0) "
    "from pv where pvcarcod = carcod and pvempparcod = carempparcod and pvvltotalatecar > 0) as "
    "Valor, (select coalesce(sum(uvepesobruto * pviqtdeatecar), 0) from pv join pvi on "
    "pvipvempparcod = pvempparcod and pvipvcod = pvcod join uve on uveprocod = pviprocod and "
    "uvecod = pviuvecod where pvcarcod = carcod and pvempparcod = carempparcod and pviqtdeatecar "
    "> 0) as Peso, (select coalesce(sum(uvevolume * pviqtdeatecar), 0) from pv join pvi on "
    "pvipvempparcod = pvempparcod and pvipvcod = pvcod join uve on uveprocod = pviprocod and "
    "uvecod = pviuvecod where pvcarcod = carcod and pvempparcod = carempparcod and pviqtdeatecar "
    "> 0) as Volume, (select count(*) from pv join opnf on opnfcod = pvopnfcod where pvcarcod = "
    "carcod and pvempparcod = carempparcod and pvvltotalatecar > 0 and opnftopnfcod = 'VE') as "
    "entregas from car left join vei on veicod = carveicod left join par m on m.parcod = case "
    "when coalesce(carmotparcod, 0) > 0 then carmotparcod else veimotcod end left join par t on "
    "t.parcod = cartranspparcod where carcod =:0 and carempparcod = :1");

} // namespace

// Only builds and wires; no loading is opened. Dados and the toolbar buttons must exist before the
// closing ModoFaturamento call, which enables and disables them, and before QueryCar first opens,
// as its scroll event fills Dados.
TFormFat::TFormFat(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormFat"));
    SetCaption(QStringLiteral("Faturar Carregamento"));
    SetKeyPreview(true);
    resize(900, 600);

    QueryCar = new TQuery(&dbvux(), this);
    QueryCar->setObjectName(QStringLiteral("QueryCar"));
    QueryCar->SQL().SetText(SqlCarregamentoFat);
    QueryCar->AfterScroll = [this](TDataSet &) { QueryCarAfterScroll(); };
    // The fields come from the statement's result, not from declarations made here, so their
    // formats are set again after each open.
    QueryCar->AfterOpen = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("valor")).SetDisplayFormat(QStringLiteral("#,##0.00"));
        d.FieldByName(QStringLiteral("peso")).SetDisplayFormat(QStringLiteral("#,##0.000"));
    };
    DsCar = new TDataSource(this);
    DsCar->setObjectName(QStringLiteral("DsCar"));
    DsCar->SetDataSet(QueryCar);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetShowCaptions(true);
    ToolBar1->SetButtonWidth(70);
    ToolBar1->SetButtonHeight(36);
    tbNovo = ToolBar1->AddButton(QStringLiteral("tbNovo"), QStringLiteral("&Novo"));
    tbNovo->SetHint(QStringLiteral("Novo faturamento"));
    tbFaturar = ToolBar1->AddButton(QStringLiteral("tbFaturar"), QStringLiteral("&Faturar"));
    tbFaturar->SetHint(QStringLiteral("Gera Notas Fiscais de Venda"));
    tbImprRomaneio =
        ToolBar1->AddButton(QStringLiteral("tbImprRomaneio"), QStringLiteral("&Impr.Rom"));
    tbSair = ToolBar1->AddButton(QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    AdicionaBarraTopo(ToolBar1);

    auto *coluna = new QVBoxLayout(Cliente());
    coluna->setContentsMargins(0, 0, 0, 0);
    const TPaginasFaturamento paginas = CriaPaginasFaturamento(
        Cliente(), coluna, QStringLiteral("FATURAR CARREGAMENTO [v25.12.15.01]"),
        QStringLiteral("Carregamento"), QStringLiteral("TabSheetCarregamento"),
        QStringLiteral("Processamento"), QStringLiteral("TabSheetProcessamento"));
    PanelTitulo = paginas.Titulo;
    PageControl1 = paginas.Paginas;
    TabSheetCarregamento = paginas.Primeira;
    TabSheetProcessamento = paginas.Segunda;
    PanelCodigo = new TPanel(Cliente());
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->setMinimumHeight(24);
    // Index 1 places the code panel right after the column's first item; adding it normally would
    // put it below the pages.
    coluna->insertWidget(1, PanelCodigo);

    auto *pagina = new QVBoxLayout(TabSheetCarregamento);
    Dados = std::make_unique<TGrupoDadosFaturamento>(TabSheetCarregamento, true);
    pagina->addWidget(Dados->Grupo);
    auto *totais = new TGroupBox(TabSheetCarregamento);
    totais->SetName(QStringLiteral("GroupBoxCarregamento"));
    totais->SetCaption(QStringLiteral("Carregamento"));
    auto *gt = new QGridLayout(totais);
    // The names are in lower case because PostgreSQL folds unquoted aliases: CarsDataHora in the
    // statement comes back as carsdatahora.
    const struct
    {
        const char *campo, *rotulo;
    } campos[] = {{"carsdatahora", "Data"}, {"qtde", "Qtde Pedidos"},
                  {"valor", "Valor"},       {"peso", "Peso"},
                  {"carsta", "Status"},     {"entregas", "Qtde Entregas"}};
    int c = 0;
    for (const auto &campo : campos) {
        gt->addWidget(new TLabel(QString::fromUtf8(campo.rotulo), totais), 0, c);
        auto *e = new TDBEdit(totais);
        e->SetName(QStringLiteral("DBEdit_") + QString::fromLatin1(campo.campo));
        e->SetDataSource(DsCar);
        e->SetDataField(QString::fromLatin1(campo.campo));
        e->SetReadOnly(true);
        e->SetColor(clInfoBk);
        // The column advances only after label and edit have shared it: Data takes column 0, Qtde
        // Pedidos column 1, and so on to Qtde Entregas in column 5.
        gt->addWidget(e, 1, c++);
    }
    pagina->addWidget(totais);
    pagina->addStretch(1);

    auto *processamento = new QVBoxLayout(TabSheetProcessamento);
    MemoMensagem = new TMemo(TabSheetProcessamento);
    MemoMensagem->SetName(QStringLiteral("MemoMensagem"));
    MemoMensagem->SetReadOnly(true);
    processamento->addWidget(MemoMensagem);
    PageControl1->SetActivePage(TabSheetCarregamento);

    tbNovo->OnClick = {this, &TFormFat::tbNovoClick};
    tbFaturar->OnClick = {this, &TFormFat::tbFaturarClick};
    tbImprRomaneio->OnClick = {this, &TFormFat::tbImprRomaneioClick};
    tbSair->OnClick = [this](QObject *) { Close(); };
    OnCloseQuery = {this, &TFormFat::FormCloseQuery};

    // The sales data module leaves its invoice items' descriptions while this screen is open.
    if (TDMVen *dm = DMVen)
        ++dm->TelasSemDescricaoItens;
    // The screen starts idle: a loading must be chosen before Faturar is enabled.
    ModoFaturamento(false);
}

TFormFat::~TFormFat()
{
    // Takes back the constructor's increment. The module is tested again because it may have come
    // or gone meanwhile; if it was created after this screen, its count is 0 and qMax keeps it
    // there instead of reaching -1.
    if (TDMVen *dm = DMVen)
        dm->TelasSemDescricaoItens = qMax(0, dm->TelasSemDescricaoItens - 1);
}

void TFormFat::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // The dates are set when the form is shown, not when it is built, so they are renewed each
    // time.
    Dados->IniciaDatas();
}

// The two modes exclude each other: while billing, only Faturar and the data group are enabled;
// otherwise only Novo, the print button and Sair. QueryCar is not touched, so the loading remains
// available for printing after the mode ends.
void TFormFat::ModoFaturamento(bool faturando)
{
    faturando_ = faturando;
    tbNovo->SetEnabled(!faturando);
    tbImprRomaneio->SetEnabled(!faturando);
    tbSair->SetEnabled(!faturando);
    tbFaturar->SetEnabled(faturando);
    Dados->Habilita(faturando);
}

// While billing, Esc means giving up and never reaches the base handling, even when the user
// answers no. In the idle mode it is treated like any other key.
void TFormFat::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE && faturando_) {
        // Cleared before the question is shown, so the same keystroke cannot act again afterwards.
        key = 0;
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes)
            ModoFaturamento(false);
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormFat::AbreCarregamento(int carcod)
{
    QueryCar->Close();
    // The values go by position: code as :0, company as :1. Opening moves to the row, which fills
    // the data group through QueryCarAfterScroll.
    QueryCar->Params().SetValues(VarArrayOf({Variant(carcod), Variant(Sessao.CodigoEmpresa)}));
    QueryCar->Open();
    // When the company has no such loading, the code panel and the mode stay as they were.
    if (QueryCar->IsEmpty())
        return;
    PanelCodigo->SetCaption(QStringLiteral(" Código => ") + QString::number(carcod));
    ModoFaturamento(true);
}

void TFormFat::tbNovoClick(QObject *)
{
    // A null setting counts as N. Only S adds the release condition to the listing, inserted
    // before the final code filter and the ordering so that the statement stays well formed.
    const bool confCega = RetornaValorSQL(QStringLiteral("select coalesce(conf_usa_conf_cega, "
                                                         "'N') from conf where confempparcod = "
                                                         ":0"),
                                          Sessao.CodigoEmpresa)
                              .AsString() == QLatin1String("S");
    // The company's loadings not removed nor billed (released by the blind check when in use),
    // newest first; the typed text matched against the code. The company comes from the
    // database session.
    const QString sql =
        QStringLiteral(
            "select carcod, carempparcod, carnum, carsta, carobs as Observacao, m.pardes as "
            "motorista, veides as veiculo from car left join vei on veicod = carveicod left join "
            "par m on m.parcod = case when coalesce(carmotparcod, 0) > 0 then carmotparcod else "
            "veimotcod end where carempparcod = cast(current_setting('orvalek.empresa') as "
            "integer) and carsta not in ('EX', 'FT')") +
        (confCega ? QStringLiteral(" and car_conf_cega_liberado = 'S'") : QString()) +
        QStringLiteral(" and cast(carcod as varchar(20)) like :0 order by carcod desc");
    // The choice opens QueryCar by its code and company (the listing's first two columns).
    if (!PesquisaRegistro(sql, DsCar, nullptr, true) || !QueryCar->Active() || QueryCar->IsEmpty())
        return;
    // The code is read into an integer before AbreCarregamento closes the dataset it comes from.
    AbreCarregamento(QueryCar->FieldByName(QStringLiteral("carcod")).AsInteger());
}

// These edits are not bound to the dataset, so the user can change them for this billing without
// putting QueryCar into edit. The driver is already resolved by the statement: with 0 in the
// loading and 12 in the vehicle, 12 is shown.
void TFormFat::QueryCarAfterScroll()
{
    const auto copia = [this](TEdit *codigo, TEdit *descricao, const char *campoCodigo,
                              const char *campoDescricao) {
        const TField &c = QueryCar->FieldByName(QString::fromLatin1(campoCodigo));
        // A null or zero code means none and is shown blank; FormCloseQuery relies on that when it
        // tests carrier and vehicle for text.
        codigo->SetText(c.IsNull() || c.AsInteger() == 0 ? QString() : c.AsString());
        descricao->SetText(QueryCar->FieldByName(QString::fromLatin1(campoDescricao)).AsString());
    };
    copia(Dados->EditV, Dados->EditVDes, "carveicod", "veides");
    copia(Dados->EditM, Dados->EditMDes, "carmotparcod", "pardes");
    copia(Dados->EditT, Dados->EditTDes, "transpcod", "transdes");
}

// Runs the billing with what the data group holds at this moment, including changes made after the
// loading was opened.
void TFormFat::tbFaturarClick(QObject *)
{
    // The disabled button is not enough of a guard, as FormCloseQuery also calls this method
    // directly.
    if (!faturando_ || !QueryCar->Active() || QueryCar->IsEmpty())
        return;
    const int carcod = QueryCar->FieldByName(QStringLiteral("carcod")).AsInteger();
    TServicoFaturamentoPedidos servico(Dados->Dados(), nullptr, this);
    // The service is linked to the memo and pages before it starts, so that its messages have
    // somewhere to go during the run.
    LigaServicoTela(servico, MemoMensagem, PageControl1, TabSheetProcessamento);
    try {
        const TResultadoFaturamento r = servico.FaturarCarregamento(carcod);
        // The NF-e sender is started only for a run whose result is not marked Validacao.
        if (!r.Validacao)
            TServicoFaturamentoPedidos::IniciaEnviadorNFe();
        // Reached only on success. After an exception the billing mode stays on, so the user can
        // correct the data and try again, or give up with Esc.
        ModoFaturamento(false);
        PageControl1->SetActivePage(TabSheetProcessamento);
    } catch (const Exception &e) {
        PageControl1->SetActivePage(TabSheetProcessamento);
        // The text goes to the memo as well as the dialog, so it can still be read after the
        // dialog is closed.
        MemoMensagem->Lines().Add(e.Message());
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

void TFormFat::tbImprRomaneioClick(QObject *)
{
    const int carcod = QueryCar->Active() && !QueryCar->IsEmpty()
                           ? QueryCar->FieldByName(QStringLiteral("carcod")).AsInteger()
                           : 0;
    try {
        // Thrown here so that a missing loading and a failure while opening the print manager end
        // in the same warning. For loading 15 the parameter passed is P_CARCOD=15.
        if (carcod <= 0)
            throw Exception(QStringLiteral("Fature o carregamento."));
        AbreGerenciadorImpressao(QStringLiteral("ROMANEIO"),
                                 QStringLiteral("P_CARCOD=") + QString::number(carcod));
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

void TFormFat::FormCloseQuery(QObject *, bool &podeFechar)
{
    // The check is told whether an open loading has both carrier and vehicle filled in, and
    // receives a callback that can bill it before the form closes.
    podeFechar = PodeFecharSemFaturar(QueryCar->Active() && !QueryCar->IsEmpty() &&
                                          !Dados->EditT->Text().trimmed().isEmpty() &&
                                          !Dados->EditV->Text().trimmed().isEmpty(),
                                      [this] { tbFaturarClick(this); });
    // If the user stays, the query must remain open, since the screen still works on that loading.
    if (podeFechar)
        QueryCar->Close();
}
