/*
 * Registration screen for the records of table app, built on TFormBaseCadastro. The constructor
 * gives the inherited query its select and fields and binds one edit to appdes through DsCadastro;
 * FormCreate then attaches the model to that same data source. Deletion is the one button handler
 * replaced here: it looks for est rows that point at the record before handing over to the base.
 */
#include "stock/FormApp.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "products/CamposCadastroProduto.h"
#include "products/ModeloApp.h"

#include <QGridLayout>

QPointer<TFormApp> FormApp;

TFormApp::TFormApp(QWidget *parent) : TFormBaseCadastro(parent)
{
    setObjectName(QStringLiteral("FormApp"));
    SetCaption(QStringLiteral("Manutenção de Aplicações de Produtos"));
    PanelTitulo->SetCaption(QStringLiteral("APLICAÇÃO DO PRODUTO"));

    QueryCadastro->SQL().SetText(
        QStringLiteral("select appcod, appdes, appcom from app where appcod = :0"));
    QueryCadastro->AddField(QStringLiteral("appcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    // The 40 here and the 40 given to DBEdit1 below are the same limit, so change them together.
    QueryCadastro->AddField(QStringLiteral("appdes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QueryCadastro->AddField(QStringLiteral("appcom"), ftString, 1);

    auto *grade = new QGridLayout(CamposCadastro());
    LabelDescricao =
        CriaRotuloGrade(grade, 0, QStringLiteral("LabelDescricao"), QStringLiteral("Descrição"));
    DBEdit1 = CriaDBEditCampo(CamposCadastro(), DsCadastro, QStringLiteral("DBEdit1"),
                              QStringLiteral("appdes"), 40);
    grade->addWidget(DBEdit1, 0, 1);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(1, 1);
    TCompCtrl::Cria(DBEdit1)->AceitarMaiusculas();
}

TFormApp::~TFormApp() = default;

void TFormApp::FormCreate(QObject *sender)
{
    TFormBaseCadastro::FormCreate(sender);
    DefineModelo(ModeloBase::Criar<ModeloApp>(DsCadastro));
}

void TFormApp::tbExcluirClick(QObject *sender)
{
    // With the query closed or empty there is no appcod to look up, so the check is skipped and
    // the base handler takes over. One est row holding the code in estappcod is enough to refuse,
    // hence limit 1.
    if (QueryCadastro->Active() && QueryCadastro->RecordCount() > 0 &&
        ExisteRegistroSQL(QStringLiteral("select estappcod from est where estappcod= :0 limit 1"),
                          QueryCadastro->FieldByName(QStringLiteral("appcod")).Value())) {
        MostraMensagem(
            QStringLiteral("Exclusão Rejeitada. Aplicação está sendo utilizada em Produto!"),
            MENS_INFORMACAO);
        return;
    }
    TFormBaseCadastro::tbExcluirClick(sender);
}
