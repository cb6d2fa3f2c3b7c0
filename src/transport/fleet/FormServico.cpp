/*
 * Builds the service launch screen on the inherited registration form and fills in what that base
 * leaves open. The constructor sets the statement, the fields and the controls, and FormCreate
 * then attaches ModeloServico to DsCadastro. From there DsCadastro drives the screen: a state
 * change locks or opens the service type, and a scroll rereads the type's description from the
 * database. Copying goes through CopiaRegistro with the key of the shown service. The overrides
 * call the base handler first and then add their own step.
 */
#include "transport/fleet/FormServico.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "products/CamposCadastroProduto.h"
#include "shell/MenuDispatcher.h"
#include "transport/fleet/ModelosServico.h"

#include <QGridLayout>

// A QPointer turns null by itself when the form is destroyed, so code holding this global can test
// it before use.
QPointer<TFormServico> FormServico;

// The dataset's fields are declared before the controls that name them, and the type's edits and
// button exist before the lookup that links them. Keep that order when adding a field.
TFormServico::TFormServico(QWidget *parent) : TFormBaseCadastro(parent)
{
    setObjectName(QStringLiteral("FormServico"));
    SetCaption(QStringLiteral("Lançamento de Serviços"));
    SetHelpContext(42);
    PanelTitulo->SetCaption(QStringLiteral("LANÇAMENTO DE SERVIÇOS"));

    // Code first (a copy zeroes it) and the type third (the code being worked on by the copy).
    QueryCadastro->SQL().SetText(QStringLiteral(
        "select servcod, servempparcod, servtservcod, servforparcod, servsta, servdtlanc, "
        "servdtreal, servkmlanc, servkmreal, servfunparcod, serv_sta_obs from servico where "
        "servcod = :0 and servempparcod = :1"));
    QueryCadastro->AddField(QStringLiteral("servcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryCadastro->AddField(QStringLiteral("servempparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Empresa"));
    // Type, launch date and launch odometer are marked as required, and the display labels give
    // these fields readable names in place of the column names.
    QueryCadastro->AddField(QStringLiteral("servtservcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Tipo Serviço"))
        .SetRequired(true);
    // Loaded with the record although no control here shows it. The same holds for servdtreal,
    // servkmreal, servfunparcod and serv_sta_obs, so a change to the select list must keep them in
    // step with these declarations.
    QueryCadastro->AddField(QStringLiteral("servforparcod"), ftInteger);
    QueryCadastro->AddField(QStringLiteral("servsta"), ftString, 2)
        .SetDisplayLabel(QStringLiteral("Status"));
    QueryCadastro->AddField(QStringLiteral("servdtlanc"), ftDateTime)
        .SetDisplayLabel(QStringLiteral("Dt. Lanc"))
        .SetRequired(true);
    QueryCadastro->AddField(QStringLiteral("servdtreal"), ftDateTime);
    QueryCadastro->AddField(QStringLiteral("servkmlanc"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Km Lançamento"))
        .SetRequired(true);
    QueryCadastro->AddField(QStringLiteral("servkmreal"), ftFloat);
    QueryCadastro->AddField(QStringLiteral("servfunparcod"), ftInteger);
    QueryCadastro->AddField(QStringLiteral("serv_sta_obs"), ftString, 254);

    QWidget *p = CamposCadastro();
    auto *grade = new QGridLayout(p);
    LabelTipoServico = CriaRotuloGrade(grade, 0, QStringLiteral("LabelTipoServico"),
                                       QStringLiteral("Tipo Serviço"));
    DBEditTipoServico = CriaDBEditCampo(p, DsCadastro, QStringLiteral("DBEditTipoServico"),
                                        QStringLiteral("servtservcod"));
    bbTipoServico = CriaBotaoLista(p, QStringLiteral("bbTipoServico"),
                                   QStringLiteral("Listagem de Tipos de Serviços"));
    sbTipoServicoMais = CriaBotaoLista(p, QStringLiteral("sbTipoServicoMais"),
                                       QStringLiteral("Cadastro de Tipos de Serviços"));
    sbTipoServicoMais->SetCaption(QStringLiteral("+"));
    EditTipoServicoDes = CriaEditDescricao(p, QStringLiteral("EditTipoServicoDes"));
    PoeLinhaCodigo(grade, 0, DBEditTipoServico, bbTipoServico, sbTipoServicoMais,
                   EditTipoServicoDes);
    LabelDtLanc =
        CriaRotuloGrade(grade, 1, QStringLiteral("LabelDtLanc"), QStringLiteral("Dt. Lanc"));
    DBEditDtLanc = CriaDBEditCampo(p, DsCadastro, QStringLiteral("DBEditDtLanc"),
                                   QStringLiteral("servdtlanc"));
    grade->addWidget(DBEditDtLanc, 1, 1, Qt::AlignLeft);
    LabelStatus =
        CriaRotuloGrade(grade, 2, QStringLiteral("LabelStatus"), QStringLiteral("Status"));
    DBEditStatus =
        CriaDBEditCampo(p, DsCadastro, QStringLiteral("DBEditStatus"), QStringLiteral("servsta"));
    // The status is shown but cannot be typed, whatever the state of the dataset.
    DBEditStatus->SetReadOnly(true);
    grade->addWidget(DBEditStatus, 2, 1, Qt::AlignLeft);
    LabelKmLanc = CriaRotuloGrade(grade, 3, QStringLiteral("LabelKmLanc"),
                                  QStringLiteral("Km do Veículo (Lanc)"));
    DBEditKmLanc = CriaDBEditCampo(p, DsCadastro, QStringLiteral("DBEditKmLanc"),
                                   QStringLiteral("servkmlanc"));
    grade->addWidget(DBEditKmLanc, 3, 1, Qt::AlignLeft);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(4, 1);

    TCompCtrl::Cria(DBEditKmLanc)->AceitarDecimal();
    auto *sql = TCriadorSQL::Create(QStringLiteral("tipo_servico"), QStringLiteral("tservcod"),
                                    QStringLiteral("tservdes as Descricao"), this);
    // One lookup ties the typed code, its description and the list button together. The callback
    // of the TCriadorSQL above supplies its statements, with tservcod as the code and tservdes as
    // the text.
    TCriadorLookup::Create(DBEditTipoServico, {EditTipoServicoDes}, bbTipoServico, sql->Callback());
    sbTipoServicoMais->OnClick = {this, &TFormServico::sbTipoServicoMaisClick};
    tbCopiar->SetVisible(true);
    tbCopiar->OnClick = {this, &TFormServico::tbCopiarClick};
}

TFormServico::~TFormServico() = default;

void TFormServico::FormCreate(QObject *sender)
{
    // The base creation runs first and the model is attached to DsCadastro last, when the fields
    // and controls built by the constructor already exist.
    TFormBaseCadastro::FormCreate(sender);
    DefineModelo(ModeloBase::Criar<ModeloServico>(DsCadastro));
}

void TFormServico::DsCadastroStateChange(QObject *sender)
{
    TFormBaseCadastro::DsCadastroStateChange(sender);
    const TDataSetState estado = QueryCadastro->State();
    // Only dsEdit and dsInsert count as editing. In browse or with the dataset closed, the type's
    // code is read-only and its list button is disabled, so the lookup cannot pick a type for a
    // record that is not being edited.
    const bool editando = estado == dsEdit || estado == dsInsert;
    DBEditTipoServico->SetReadOnly(!editando);
    bbTipoServico->SetEnabled(editando);
}

void TFormServico::QueryCadastroAfterScroll(TDataSet &dataSet)
{
    TFormBaseCadastro::QueryCadastroAfterScroll(dataSet);
    // With no record there is no key to look up, and without this exit path the description of the
    // previously shown service would stay on screen.
    if (dataSet.IsEmpty()) {
        EditTipoServicoDes->SetText(QString());
        return;
    }
    // The description is found through the stored service row, using both parts of the key as the
    // registration's statement does, and not through the code typed in the edit. A service not yet
    // saved therefore has no row to match here.
    EditTipoServicoDes->SetText(
        RetornaValorSQL(QStringLiteral("select t.tservdes from servico s join tipo_servico t on "
                                       "t.tservcod = s.servtservcod where s.servcod = :0 and "
                                       "s.servempparcod = :1"),
                        VarArrayOf({dataSet.FieldByName(QStringLiteral("servcod")).Value(),
                                    dataSet.FieldByName(QStringLiteral("servempparcod")).Value()}))
            .AsString());
}

void TFormServico::tbCopiarClick(QObject *)
{
    // A new service with the shown one's values: its code starts at 0, so the save draws one
    // from seq_servico (and meets the rule of one launched service per type).
    TRegraCopia regra;
    regra.ZeraChave = true;
    regra.MarcaCopia = false;
    // The source row is selected again by its full key, code in :0 and company in :1. Both values
    // are read from QueryCadastro while it still stands on the service being copied.
    CopiaRegistro(DsCadastro, {},
                  QStringLiteral("select * from servico where servcod = :0 and "
                                 "servempparcod = :1"),
                  VarArrayOf({QueryCadastro->FieldByName(QStringLiteral("servcod")).Value(),
                              QueryCadastro->FieldByName(QStringLiteral("servempparcod")).Value()}),
                  regra);
    EditTipoServicoDes->SetText(QString());
}

void TFormServico::sbTipoServicoMaisClick(QObject *)
{
    // The screen is opened by its form key through the menu dispatcher, so this unit needs neither
    // the class of that screen nor its global pointer.
    AbrirTelaPorMenuForm(QStringLiteral("formtiposervico"));
}
