/*
 * Builds the registration screen for one grupo_conta row and puts a rules object between the
 * delete button and the base form. The constructor prepares the query, its fields and the two
 * edits, all sharing DsCadastro. FormCreate then attaches the model to that same source, and
 * tbExcluirClick consults it before handing over to the inherited delete.
 */
#include "finance/receivables/FormGrupo_Conta.h"

#include "core/controls/CompCtrl.h"
#include "core/forms/FormMens.h"
#include "finance/receivables/ModeloGrupoConta.h"
#include "finance/receivables/MontagemRegistros.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Panel.h"

#include <QGridLayout>

QPointer<TFormGrupo_Conta> FormGrupo_Conta;

TFormGrupo_Conta::TFormGrupo_Conta(QWidget *parent) : TFormBaseCadastro(parent)
{
    setObjectName(QStringLiteral("FormGrupo_Conta"));
    SetCaption(QStringLiteral("Manutenção de Grupo de Contas"));
    PanelTitulo->SetCaption(QStringLiteral("GRUPO DE CONTAS [v25.07.22.01]"));

    QueryCadastro->SQL().SetText(QStringLiteral("select * from grupo_conta where gc_id = :0"));
    QueryCadastro->AddField(QStringLiteral("gc_id"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryCadastro->AddField(QStringLiteral("gc_codigo"), ftString, 20)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryCadastro->AddField(QStringLiteral("gc_descricao"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QueryCadastro->AddField(QStringLiteral("gc_gp_id"), ftInteger);

    auto *grade = new QGridLayout(CamposCadastro());
    DBEditDescricao = EditRegistro(CamposCadastro(), grade, 0, "DBEditDescricao",
                                   QStringLiteral("Descrição"), DsCadastro, "gc_descricao", 60);
    DBEditCodigo = EditRegistro(CamposCadastro(), grade, 1, "DBEditCodigo",
                                QStringLiteral("Código"), DsCadastro, "gc_codigo", 20);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(2, 1);
}

TFormGrupo_Conta::~TFormGrupo_Conta() = default;

// The cast is unchecked: it holds because FormCreate installs a ModeloGrupoConta, so call this
// after FormCreate has run.
ModeloGrupoConta &TFormGrupo_Conta::Regras() const
{
    return static_cast<ModeloGrupoConta &>(*Modelo());
}

void TFormGrupo_Conta::FormCreate(QObject *sender)
{
    TFormBaseCadastro::FormCreate(sender);
    DefineModelo(ModeloBase::Criar<ModeloGrupoConta>(DsCadastro));
}

void TFormGrupo_Conta::tbExcluirClick(QObject *sender)
{
    // A refusal returns before the inherited handler, so the base delete never starts. The first
    // message alone is shown, and value(0) gives an empty text instead of failing when the list
    // has none.
    if (!Regras().PodeExcluir()) {
        MostraMensagem(Regras().ExtraiMensagens().value(0), MENS_ADVERTENCIA);
        return;
    }
    TFormBaseCadastro::tbExcluirClick(sender);
}
