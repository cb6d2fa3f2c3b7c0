/*
 * Sets up a one-field registration screen for service types over the inherited form. The
 * constructor prepares a query that loads one type by code and binds the description edit to it,
 * then FormCreate attaches ModeloTipoServico to the same data source.
 */
#include "transport/fleet/FormTipoServico.h"

#include "core/controls/CompCtrl.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "products/CamposCadastroProduto.h"
#include "transport/fleet/ModelosServico.h"

#include <QGridLayout>

QPointer<TFormTipoServico> FormTipoServico;

TFormTipoServico::TFormTipoServico(QWidget *parent) : TFormBaseCadastro(parent)
{
    setObjectName(QStringLiteral("FormTipoServico"));
    SetCaption(QStringLiteral("Manutenção de Tipos de Serviços"));
    PanelTitulo->SetCaption(QStringLiteral("TIPOS DE SERVIÇOS"));

    QueryCadastro->SQL().SetText(
        QStringLiteral("select tservcod, tservdes from tipo_servico where tservcod = :0"));
    QueryCadastro->AddField(QStringLiteral("tservcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    // The length of 254 is repeated in the edit below, so change both together. The description is
    // also required.
    QueryCadastro->AddField(QStringLiteral("tservdes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);

    auto *grade = new QGridLayout(CamposCadastro());
    LabelDescricao =
        CriaRotuloGrade(grade, 0, QStringLiteral("LabelDescricao"), QStringLiteral("Descrição"));
    DBEditDescricao =
        CriaDBEditCampo(CamposCadastro(), DsCadastro, QStringLiteral("DBEditDescricao"),
                        QStringLiteral("tservdes"), 254);
    grade->addWidget(DBEditDescricao, 0, 1);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(1, 1);
    // Typed descriptions are taken in capitals.
    TCompCtrl::Cria(DBEditDescricao)->AceitarMaiusculas();
}

TFormTipoServico::~TFormTipoServico() = default;

void TFormTipoServico::FormCreate(QObject *sender)
{
    // The base prepares the form before the model is attached, the same order as in the service
    // launch screen.
    TFormBaseCadastro::FormCreate(sender);
    DefineModelo(ModeloBase::Criar<ModeloTipoServico>(DsCadastro));
}
