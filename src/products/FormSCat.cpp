/*
 * Maintains product subcategories on the shared CRUD screen. The constructor describes the search
 * and listing to MontaCadastro, then builds the fields bound to the data source that
 * ObtemDataSource supplies. Category, section and department descriptions are unbound edits with
 * two sources: the lookup fills them when a category is chosen, and EstadoCRUD1aoMudarDeRegistro
 * when the record changes. State changes arrive through EstadoCRUD1 and open or close the category
 * entry.
 */
#include "products/FormSCat.h"

#include "core/controls/CompCtrl.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "products/CamposCadastroProduto.h"
#include "products/DMSCat.h"
#include "products/FormCat.h"
#include "shell/RegistroTelas.h"

#include <QGridLayout>

QPointer<TFormSCat> FormSCat;

namespace {

// Common start of the search and the listing. It ends with a space because a "where" or "order by"
// is appended directly. The inner joins leave out a subcategory that lacks a category, section or
// department.
const char *const SQLSubCategorias =
    "select scatcod as codigo,scatdes as descricao        ,deppdes as departamento        "
    ",secpdes as Secao        ,catdes  as Categoria from scat      join cat on "
    "scatcatcod=catcod      join secp on catsecpcod=secpcod      join depp on "
    "deppcod=secpdeppcod ";

} // namespace

TFormSCat::TFormSCat(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormSCat"));
    SetCaption(QStringLiteral("Manutenção de SubCategorias"));
    SetKeyPreview(true);
    resize(640, 260);

    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("SUBCATEGORIAS");
    c.DicaListagem = QStringLiteral("Listagem de Sub-Categorias");
    c.PainelCodigo = pcBarra;
    c.CampoChave = QStringLiteral("scatcod");
    c.CampoDescricao = QStringLiteral("scatdes");
    c.ObjetoExclusao = QStringLiteral("a Sub Categoria");
    // The pattern is compared with catdes, not scatdes: searching for a category brings all its
    // subcategories.
    c.SQLBusca = QString::fromUtf8(SQLSubCategorias) +
                 QStringLiteral("where catdes like :0 order by catdes");
    c.CampoFocoBusca = QStringLiteral("scatdes");
    c.TituloListagem = QStringLiteral("Sub-Categorias");
    c.SQLListagem = QString::fromUtf8(SQLSubCategorias) + QStringLiteral("order by catdes");
    MontaCadastro(*this, c);

    TDataSource *fonte = ObtemDataSource();
    auto *grade = new QGridLayout(Cliente());
    LabelCategoria =
        CriaRotuloGrade(grade, 0, QStringLiteral("LabelCategoria"), QStringLiteral("Categoria"));
    DBEdit2 =
        CriaDBEditCampo(Cliente(), fonte, QStringLiteral("DBEdit2"), QStringLiteral("scatcatcod"));
    bbCat = CriaBotaoLista(Cliente(), QStringLiteral("bbCat"),
                           QStringLiteral("Listagem de Categorias dos Produtos"));
    sbCatMais =
        CriaBotaoLista(Cliente(), QStringLiteral("sbCatMais"), QStringLiteral("Categorias"));
    sbCatMais->SetCaption(QStringLiteral("+"));
    EditCatDes = CriaEditDescricao(Cliente(), QStringLiteral("EditCatDes"));
    PoeLinhaCodigo(grade, 0, DBEdit2, bbCat, sbCatMais, EditCatDes);
    LabelSecao = CriaRotuloGrade(grade, 1, QStringLiteral("LabelSecao"), QStringLiteral("Seção"));
    EditSecPDes = CriaEditDescricao(Cliente(), QStringLiteral("EditSecPDes"));
    grade->addWidget(EditSecPDes, 1, 1);
    LabelDepartamento = CriaRotuloGrade(grade, 2, QStringLiteral("LabelDepartamento"),
                                        QStringLiteral("Departamento"));
    EditDepPDes = CriaEditDescricao(Cliente(), QStringLiteral("EditDepPDes"));
    grade->addWidget(EditDepPDes, 2, 1);
    LabelDescricao =
        CriaRotuloGrade(grade, 3, QStringLiteral("LabelDescricao"), QStringLiteral("Descrição"));
    DBEdit3 = CriaDBEditCampo(Cliente(), fonte, QStringLiteral("DBEdit3"),
                              QStringLiteral("scatdes"), 254);
    grade->addWidget(DBEdit3, 3, 1);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(4, 1);

    TCompCtrl::Cria(DBEdit3)->AceitarMaiusculas();
    // The result columns fill the edits by position: catdes goes to EditCatDes, deppdes to
    // EditDepPDes and secpdes to EditSecPDes. In the listing the code comes first and the same
    // three follow. Reordering either select would put descriptions in the wrong edits.
    TCriadorLookup::Create(
        DBEdit2, {EditCatDes, EditDepPDes, EditSecPDes}, bbCat,
        ConsultasLookup(
            QStringLiteral("select catdes,deppdes as Departamento,secpdes as Secao from cat join "
                           "secp on catsecpcod = secpcod join depp on secpdeppcod = deppcod and "
                           "catcod = :0"),
            QStringLiteral("select catcod,catdes as Descricao,deppdes as Departamento,secpdes as "
                           "Secao from cat join secp on catsecpcod = secpcod join depp on "
                           "secpdeppcod = deppcod and (catdes like :0) order by catdes")));
    sbCatMais->OnClick = {this, &TFormSCat::sbCatMaisClick};

    // Connected last because both handlers use controls created above; a notification before that
    // would find them unset.
    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    EstadoCRUD1->aoMudarDeRegistro = [this](TDataSet &d) { EstadoCRUD1aoMudarDeRegistro(d); };
}

TFormSCat::~TFormSCat() = default;

// Creates the data module on the first call and returns the same source afterwards, so it does not
// matter who asks first. The form is passed as its owner.
TDataSource *TFormSCat::ObtemDataSource()
{
    if (!dmSCat_)
        dmSCat_ = new TDMSCat(this);
    return dmSCat_->DsSCat;
}

void TFormSCat::EstadoCRUD1aoMudarDeEstado(TEstadoTela estado)
{
    // Insertion and alteration are the two states that allow typing. DBEdit2 becomes read-only
    // instead of disabled, so its code can still be focused and read while browsing.
    const bool editando = estado == tetInsercao || estado == tetAlteracao;
    bbCat->SetEnabled(editando);
    DBEdit2->SetReadOnly(!editando);
}

void TFormSCat::EstadoCRUD1aoMudarDeRegistro(TDataSet &dataSet)
{
    // Refreshes the three descriptions, which are not bound to the dataset and would otherwise
    // keep those of the previous record. The column order matches the list of edits, department
    // first, and so differs from the order used by the lookup.
    PreencheControlesSQL(QStringLiteral("select deppdes,secpdes,catdes from scat      join cat on "
                                        "scatcod=:0 and scatcatcod=catcod      join secp on "
                                        "catsecpcod=secpcod      join depp on deppcod=secpdeppcod"),
                         dataSet.FieldByName(QStringLiteral("scatcod")).Value(),
                         {EditDepPDes, EditSecPDes, EditCatDes});
}

void TFormSCat::sbCatMaisClick(QObject *)
{
    MostrarForm(FormCat);
}
