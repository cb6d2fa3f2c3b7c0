/*
 * Maintains product sections on the base registration screen, which supplies QueryCadastro,
 * DsCadastro and the toolbar. The constructor defines the query, fields and lookup; FormCreate
 * then installs ModeloSecp, whose rule tbExcluirClick consults before a deletion. The overridden
 * events call the base first and then update the department entry, whose description is not bound
 * to the dataset.
 */
#include "products/FormSecP.h"

#include "core/controls/CompCtrl.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "products/CamposCadastroProduto.h"
#include "products/ModeloSecp.h"
#include "shell/MenuDispatcher.h"

#include <QGridLayout>

QPointer<TFormSecP> FormSecP;

TFormSecP::TFormSecP(QWidget *parent) : TFormBaseCadastro(parent)
{
    setObjectName(QStringLiteral("FormSecP"));
    SetCaption(QStringLiteral("Manutenção de Seções de Produtos"));
    PanelTitulo->SetCaption(QStringLiteral("SEÇÕES DE PRODUTOS"));

    QueryCadastro->SQL().Add(QStringLiteral("select *"));
    QueryCadastro->SQL().Add(QStringLiteral("from secp"));
    // Selects by code, so the query holds one section at a time instead of the whole table.
    QueryCadastro->SQL().Add(QStringLiteral("where secpcod = :0"));
    QueryCadastro->AddField(QStringLiteral("secpcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    // Both the description and the department are marked as required; the code is not.
    QueryCadastro->AddField(QStringLiteral("secpdes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QueryCadastro->AddField(QStringLiteral("secpdeppcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Departamento"))
        .SetRequired(true);

    auto *grade = new QGridLayout(CamposCadastro());
    LabelDescricao =
        CriaRotuloGrade(grade, 0, QStringLiteral("LabelDescricao"), QStringLiteral("Descrição"));
    DBEdit1 = CriaDBEditCampo(CamposCadastro(), DsCadastro, QStringLiteral("DBEdit1"),
                              QStringLiteral("secpdes"), 254);
    grade->addWidget(DBEdit1, 0, 1);
    LabelDepartamento = CriaRotuloGrade(grade, 1, QStringLiteral("LabelDepartamento"),
                                        QStringLiteral("Departamento"));
    DBeditDepCod = CriaDBEditCampo(CamposCadastro(), DsCadastro, QStringLiteral("DBeditDepCod"),
                                   QStringLiteral("secpdeppcod"));
    bbdepP = CriaBotaoLista(CamposCadastro(), QStringLiteral("bbdepP"),
                            QStringLiteral("Listagem de Departamentos dos Produtos"));
    sbDepPMais = CriaBotaoLista(CamposCadastro(), QStringLiteral("sbDepPMais"),
                                QStringLiteral("Cadastro de Departamentos"));
    sbDepPMais->SetCaption(QStringLiteral("+"));
    EditDepPDes = CriaEditDescricao(CamposCadastro(), QStringLiteral("EditDepPDes"));
    PoeLinhaCodigo(grade, 1, DBeditDepCod, bbdepP, sbDepPMais, EditDepPDes);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(2, 1);

    TCompCtrl::Cria(DBEdit1)->AceitarMaiusculas();
    // The lookup's SQL is generated from the table, its key and the description column instead of
    // being written out. The single column returned goes to EditDepPDes.
    auto *sql = TCriadorSQL::Create(QStringLiteral("depp"), QStringLiteral("deppcod"),
                                    QStringLiteral("deppdes as descricao"), this);
    TCriadorLookup::Create(DBeditDepCod, {EditDepPDes}, bbdepP, sql->Callback());
    sbDepPMais->OnClick = {this, &TFormSecP::sbDepPMaisClick};
}

TFormSecP::~TFormSecP() = default;

// The cast is unchecked: it holds because FormCreate installs a ModeloSecp. Do not call this
// before FormCreate has run or after setting a model of another class.
ModeloSecp &TFormSecP::Regras() const
{
    return static_cast<ModeloSecp &>(*Modelo());
}

// The base runs first, then the model is created on DsCadastro, which the constructor has already
// connected to its fields.
void TFormSecP::FormCreate(QObject *sender)
{
    TFormBaseCadastro::FormCreate(sender);
    DefineModelo(ModeloBase::Criar<ModeloSecp>(DsCadastro));
}

void TFormSecP::tbExcluirClick(QObject *sender)
{
    // When the rule refuses, its first message is shown and the base handler is not reached, so no
    // deletion starts.
    if (!Regras().PodeExcluir()) {
        MostraMensagem(Regras().ExtraiMensagens().value(0), MENS_INFORMACAO);
        return;
    }
    TFormBaseCadastro::tbExcluirClick(sender);
}

// Typing a department code and opening the list are allowed only in edit or insert state. The "+"
// button is not switched here.
void TFormSecP::DsCadastroStateChange(QObject *sender)
{
    TFormBaseCadastro::DsCadastroStateChange(sender);
    const bool editando = QueryCadastro->State() == dsEdit || QueryCadastro->State() == dsInsert;
    DBeditDepCod->SetReadOnly(!editando);
    bbdepP->SetEnabled(editando);
}

// Rereads the department description for the record now current; without this EditDepPDes would
// still show the previous section's department.
void TFormSecP::QueryCadastroAfterScroll(TDataSet &dataSet)
{
    TFormBaseCadastro::QueryCadastroAfterScroll(dataSet);
    PreencheControlesSQL(QStringLiteral("select deppdes from depp where deppcod = :0"),
                         dataSet.FieldByName(QStringLiteral("secpdeppcod")).Value(), {EditDepPDes});
}

void TFormSecP::sbDepPMaisClick(QObject *)
{
    // Opened through the menu dispatcher by its key, so this unit needs no reference to the
    // department form.
    AbrirTelaPorMenuForm(QStringLiteral("formdepp"));
}
