/*
 * Ties a screen to its main data source by chaining handlers onto the dataset's scroll and the
 * source's state change. CriaControle records the source, FormCreate saves the previous handlers
 * and installs its own, and the destructor puts the saved ones back. Each scroll refreshes the
 * code display and then goes through the same state routine as a state change, so both paths end
 * in one of the Entra methods.
 */
#include "core/forms/FormCRUDDataSet.h"

#include "core/forms/ControladorCadastro.h"
#include "core/forms/ControleCRUD.h"
#include "core/forms/RotinasCadastro.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"

TFormCRUDDataSet::TFormCRUDDataSet(QWidget *parent) : TFormBaseCRUD(parent) {}

TFormCRUDDataSet::~TFormCRUDDataSet()
{
    RestauraEventos();
}

void TFormCRUDDataSet::RestauraEventos()
{
    // The flag makes a second call harmless: the saved handlers are moved out below, so restoring
    // twice would write back emptied ones.
    if (!eventosInstalados_)
        return;
    eventosInstalados_ = false;
    // The QPointer turns null when the dataset is destroyed first, and then there is nothing to
    // restore.
    if (auto *dataSet = static_cast<TDataSet *>(dataSet_.data()))
        dataSet->AfterScroll = std::move(afterScrollAnterior_);
    if (TDataSource *dataSource = DataSourcePrincipal())
        dataSource->OnStateChange = std::move(stateChangeAnterior_);
}

TControladorCadastro *TFormCRUDDataSet::MontaCadastro(TTelaCadastro &tela,
                                                      TConfiguracaoCadastro configuracao)
{
    // These settings override the caller's configuration. The form events, state and code panel
    // are already handled by this class chain, and leaving them on would have two parties driving
    // the same screen.
    configuracao.Fonte = ObtemDataSource();
    configuracao.LigaFormulario = false;
    configuracao.LigaEstado = false;
    configuracao.LigaCodigo = false;
    auto *cadastro = new TControladorCadastro(this, tela, configuracao);
    // Assigned after the controller is built, so these handlers replace any it gave the same
    // buttons. A button the screen lacks is null and skipped. Controle() is looked up at each
    // click, so it must exist by then.
    if (tela.tbNovo)
        tela.tbNovo->OnClick = {this, [this](QObject *) { Controle()->Incluir(); }};
    if (tela.tbAlterar)
        tela.tbAlterar->OnClick = {this, [this](QObject *) { Controle()->Alterar(); }};
    if (tela.tbGravar)
        tela.tbGravar->OnClick = {
            this, [this](QObject *) { GravaMostrandoFalha([this] { Controle()->Gravar(); }); }};
    if (tela.tbAjuda)
        tela.tbAjuda->OnClick = {this, &TFormCRUDDataSet::tbAjudaClick};
    if (tela.tbSair)
        tela.tbSair->OnClick = {this, &TFormCRUDDataSet::tbSairClick};
    return cadastro;
}

TDataSource *TFormCRUDDataSet::DataSourcePrincipal() const
{
    return static_cast<TDataSource *>(dataSource_.data());
}

std::unique_ptr<TControleCRUD> TFormCRUDDataSet::CriaControle()
{
    TDataSource *dataSource = ObtemDataSource();
    // DataSourcePrincipal returns null until this assignment has run.
    dataSource_ = dataSource;
    return std::make_unique<TControleCRUD>(dataSource);
}

bool TFormCRUDDataSet::PossuiRegistro()
{
    return Controle() && Controle()->PossuiRegistro();
}

void TFormCRUDDataSet::FormCreate(QObject *sender)
{
    TFormBaseCRUD::FormCreate(sender);
    // Opened before the handlers below are installed, so this first opening does not reach
    // DataSetAfterScroll.
    if (Controle())
        Controle()->Reabrir();
    TDataSource *dataSource = DataSourcePrincipal();
    // Without the flag, a second call would save this form's own handler as the previous one, and
    // the handler would then call itself without end.
    if (!dataSource || eventosInstalados_)
        return;
    // A source with no dataset yet still gets its state handler, but a dataset attached later is
    // not hooked for scrolling.
    TDataSet *dataSet = dataSource->DataSet();
    dataSet_ = dataSet;
    if (dataSet) {
        afterScrollAnterior_ = dataSet->AfterScroll;
        dataSet->AfterScroll = {this, [this](TDataSet &ds) { DataSetAfterScroll(ds); }};
    }
    stateChangeAnterior_ = dataSource->OnStateChange;
    dataSource->OnStateChange = {this, [this](QObject *sender) { DataSourceStateChange(sender); }};
    eventosInstalados_ = true;
}

void TFormCRUDDataSet::FormShow(QObject *sender)
{
    TFormBaseCRUD::FormShow(sender);
    if (Controle())
        Controle()->Reabrir();
}

void TFormCRUDDataSet::DataSetAfterScroll(TDataSet &dataSet)
{
    if (afterScrollAnterior_)
        afterScrollAnterior_(dataSet);
    if (EstadoCRUD1->aoMudarDeRegistro)
        EstadoCRUD1->aoMudarDeRegistro(dataSet);
    if (QObject *painel = FindComponent(QStringLiteral("PanelCodigo"));
        painel && dataSet.FieldCount() > 0) {
        // The first field of the query must be the numeric code. With a display format of "000000"
        // and code 42 the caption becomes " Código => 000042".
        const TField &campo = dataSet.Fields(0);
        const QString texto =
            QStringLiteral(" Código => ") + FormatFloat(campo.DisplayFormat(), campo.AsInteger());
        if (auto *panel = dynamic_cast<TPanel *>(painel))
            panel->SetCaption(texto);
        else if (auto *label = dynamic_cast<TLabel *>(painel))
            label->SetCaption(texto);
    }
    // The kept state handler therefore also runs on every scroll, even with the state unchanged,
    // and receives the dataset as sender instead of the data source.
    DataSourceStateChange(&dataSet);
}

void TFormCRUDDataSet::DataSourceStateChange(QObject *sender)
{
    if (stateChangeAnterior_)
        stateChangeAnterior_(sender);
    TDataSource *dataSource = DataSourcePrincipal();
    if (!dataSource || !dataSource->DataSet())
        return;
    switch (dataSource->DataSet()->State()) {
    case dsInsert:
        EntraInsercao();
        break;
    case dsEdit:
        EntraAlteracao();
        break;
    case dsBrowse:
        EntraConsulta();
        break;
    // In other states, such as a closed dataset, the screen keeps the state it had.
    default:
        break;
    }
}
