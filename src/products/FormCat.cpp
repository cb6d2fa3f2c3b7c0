/*
 * Edits one category record at a time on a base registration screen, which supplies the query, the
 * data source and the toolbar. The constructor gives the query its SQL and fields and lays out the
 * controls, and FormCreate then attaches the rules that a deletion consults. Moving to a record
 * refreshes the section and department descriptions, which come from other tables, and a change of
 * state sets whether the section can be altered.
 */
#include "products/FormCat.h"

#include "core/controls/CompCtrl.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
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
#include "platform/ui/ToolBar.h"
#include "products/CamposCadastroProduto.h"
#include "products/FormSecP.h"
#include "products/ModeloCat.h"
#include "shell/RegistroTelas.h"

#include <QGridLayout>

QPointer<TFormCat> FormCat;

TFormCat::TFormCat(QWidget *parent) : TFormBaseCadastro(parent)
{
    setObjectName(QStringLiteral("FormCat"));
    SetCaption(QStringLiteral("Manutenção de Categorias"));
    PanelTitulo->SetCaption(QStringLiteral("CATEGORIAS"));

    QueryCadastro->SQL().Add(QStringLiteral("select *"));
    QueryCadastro->SQL().Add(QStringLiteral("from cat"));
    QueryCadastro->SQL().Add(QStringLiteral("where catcod = :0"));
    QueryCadastro->AddField(QStringLiteral("catcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryCadastro->AddField(QStringLiteral("catdes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    // The section is required because the department is reached only through it: cat is joined to
    // secp, and secp to depp.
    QueryCadastro->AddField(QStringLiteral("catsecpcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Seção"))
        .SetRequired(true);

    auto *grade = new QGridLayout(CamposCadastro());
    LabelDescricao =
        CriaRotuloGrade(grade, 0, QStringLiteral("LabelDescricao"), QStringLiteral("Descrição"));
    DBEdit3 = CriaDBEditCampo(CamposCadastro(), DsCadastro, QStringLiteral("DBEdit3"),
                              QStringLiteral("catdes"), 254);
    grade->addWidget(DBEdit3, 0, 1);
    LabelSecao = CriaRotuloGrade(grade, 1, QStringLiteral("LabelSecao"), QStringLiteral("Seção"));
    DBEdit2 = CriaDBEditCampo(CamposCadastro(), DsCadastro, QStringLiteral("DBEdit2"),
                              QStringLiteral("catsecpcod"));
    bbSecP = CriaBotaoLista(CamposCadastro(), QStringLiteral("bbSecP"),
                            QStringLiteral("Listagem de Seções dos Produtos"));
    sbSecPMais = CriaBotaoLista(CamposCadastro(), QStringLiteral("sbSecPMais"),
                                QStringLiteral("Cadastro de Seções"));
    sbSecPMais->SetCaption(QStringLiteral("+"));
    EditSecPDes = CriaEditDescricao(CamposCadastro(), QStringLiteral("EditSecPDes"));
    PoeLinhaCodigo(grade, 1, DBEdit2, bbSecP, sbSecPMais, EditSecPDes);
    LabelDepartamento = CriaRotuloGrade(grade, 2, QStringLiteral("LabelDepartamento"),
                                        QStringLiteral("Departamento"));
    EditDepPDes = CriaEditDescricao(CamposCadastro(), QStringLiteral("EditDepPDes"));
    grade->addWidget(EditDepPDes, 2, 1);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(3, 1);

    TCompCtrl::Cria(DBEdit3)->AceitarMaiusculas();
    // One query on secp serves both the typed section code and the list button, and its
    // description goes to EditSecPDes.
    auto *sql = TCriadorSQL::Create(QStringLiteral("secp"), QStringLiteral("secpcod"),
                                    QStringLiteral("secpdes as Descricao"), this);
    TCriadorLookup::Create(DBEdit2, {EditSecPDes}, bbSecP, sql->Callback());
    sbSecPMais->OnClick = {this, &TFormCat::sbSecPMaisClick};
    tbCopiar->SetVisible(true);
    tbCopiar->OnClick = {this, &TFormCat::tbCopiarClick};
}

TFormCat::~TFormCat() = default;

// Valid only after FormCreate has supplied the model, so the constructor must not call it. The
// static_cast checks nothing: the model has to be a ModeloCat.
ModeloCat &TFormCat::Regras() const
{
    return static_cast<ModeloCat &>(*Modelo());
}

void TFormCat::FormCreate(QObject *sender)
{
    TFormBaseCadastro::FormCreate(sender);
    DefineModelo(ModeloBase::Criar<ModeloCat>(DsCadastro));
}

void TFormCat::tbExcluirClick(QObject *sender)
{
    // The category's own rule is asked before the base deletion starts, so a refusal leaves the
    // record as it was. Only the first of the model's messages is shown, and value(0) gives an
    // empty text if there is none.
    if (!Regras().PodeExcluir()) {
        MostraMensagem(Regras().ExtraiMensagens().value(0), MENS_INFORMACAO);
        return;
    }
    TFormBaseCadastro::tbExcluirClick(sender);
}

void TFormCat::tbCopiarClick(QObject *)
{
    // The copy is a new category: its code starts at 0, so the save draws one from seq_cat.
    TRegraCopia regra;
    regra.ZeraChave = true;
    // The code is read before the copy begins, so the select fetches the record on screen and not
    // the new one.
    CopiaRegistro(DsCadastro, {EditDepPDes, EditSecPDes},
                  QStringLiteral("select catcod,catdes,catsecpcod from cat where catcod= :0"),
                  QueryCadastro->FieldByName(QStringLiteral("catcod")).Value(), regra);
}

void TFormCat::DsCadastroStateChange(QObject *sender)
{
    // The base goes first so that the settings below have the last word. Outside edit and insert,
    // the section code is read-only and its list button disabled.
    TFormBaseCadastro::DsCadastroStateChange(sender);
    const TDataSetState estado = QueryCadastro->State();
    DBEdit2->SetReadOnly(estado != dsEdit);
    bbSecP->SetEnabled(estado == dsEdit || estado == dsInsert);
}

void TFormCat::QueryCadastroAfterScroll(TDataSet &dataSet)
{
    TFormBaseCadastro::QueryCadastroAfterScroll(dataSet);
    // The columns and the edits are listed in the same order, department then section, and must
    // change together. For category 12 in section 3 of department 1, the joins give the
    // descriptions of department 1 and section 3. They are inner joins, so a code with no saved
    // category gives no row.
    PreencheControlesSQL(QStringLiteral("select deppdes,secpdes from cat      join secp on "
                                        "catcod=:0 and catsecpcod=secpcod      join depp on "
                                        "deppcod=secpdeppcod"),
                         dataSet.FieldByName(QStringLiteral("catcod")).Value(),
                         {EditDepPDes, EditSecPDes});
}

void TFormCat::sbSecPMaisClick(QObject *)
{
    // The section screen's rights are those of its menu item.
    TEscopoAberturaTela escopo(QStringLiteral("coprosecp"));
    // The scope has to be alive during this call, hence a named variable: a temporary would be
    // destroyed before the section screen opened.
    MostrarForm(FormSecP);
}
