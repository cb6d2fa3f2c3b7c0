#include "finance/documents/FormGrupoPrinc.h"

#include "core/forms/FormMens.h"
#include "finance/documents/ModelosPlanoGerencial.h"
#include "finance/receivables/MontagemRegistros.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Panel.h"

#include <QGridLayout>

QPointer<TFormGrupoPrinc> FormGrupoPrinc;

TFormGrupoPrinc::TFormGrupoPrinc(QWidget *parent) : TFormBaseCadastro(parent)
{
    setObjectName(QStringLiteral("FormGrupoPrinc"));
    SetCaption(QStringLiteral("Manutenção de Grupos Principais"));
    PanelTitulo->SetCaption(QStringLiteral("GRUPOS PRINCIPAIS"));

    QueryCadastro->SQL().SetText(QStringLiteral("select * from grupo_princ where gp_id = :0"));
    QueryCadastro->AddField(QStringLiteral("gp_id"), ftInteger)
        .SetDisplayLabel(QStringLiteral("ID"));
    QueryCadastro->AddField(QStringLiteral("gp_descricao"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QueryCadastro->AddField(QStringLiteral("gp_codigo"), ftString, 10)
        .SetDisplayLabel(QStringLiteral("Código"));

    auto *grade = new QGridLayout(CamposCadastro());
    DBEdit1 = EditRegistro(CamposCadastro(), grade, 0, "DBEdit1", QStringLiteral("Descrição"),
                           DsCadastro, "gp_descricao", 60);
    DBEdit2 = EditRegistro(CamposCadastro(), grade, 1, "DBEdit2", QStringLiteral("Código"),
                           DsCadastro, "gp_codigo", 10);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(2, 1);
}

TFormGrupoPrinc::~TFormGrupoPrinc() = default;

ModeloGrupoPrinc &TFormGrupoPrinc::Regras() const
{
    return static_cast<ModeloGrupoPrinc &>(*Modelo());
}

void TFormGrupoPrinc::FormCreate(QObject *sender)
{
    TFormBaseCadastro::FormCreate(sender);
    DefineModelo(ModeloBase::Criar<ModeloGrupoPrinc>(DsCadastro));
}

void TFormGrupoPrinc::tbExcluirClick(QObject *sender)
{
    if (!QueryCadastro->Active() || QueryCadastro->IsEmpty())
        return;
    if (!Regras().PodeExcluir()) {
        MostraMensagem(Regras().ExtraiMensagens().value(0), MENS_INFORMACAO);
        return;
    }
    TFormBaseCadastro::tbExcluirClick(sender);
}
