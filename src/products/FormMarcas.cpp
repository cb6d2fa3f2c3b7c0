/*
 * Sets up the brand screen on top of the generic registration form. The constructor fills a
 * configuration with the captions, the key and description columns and two queries, gives it to
 * MontaCadastro, then adds one edit bound to the description. ObtemDataSource supplies the data
 * behind both, creating the data module at the first request.
 */
#include "products/FormMarcas.h"

#include "core/controls/CompCtrl.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "products/CamposCadastroProduto.h"
#include "products/DMMarcas.h"

#include <QGridLayout>

QPointer<TFormMarcas> FormMarcas;

TFormMarcas::TFormMarcas(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormMarcas"));
    SetCaption(QStringLiteral("Manutenção de Marcas"));
    SetKeyPreview(true);
    resize(560, 200);

    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("MARCAS");
    c.DicaListagem = QStringLiteral("Listagem de Marcas");
    c.PainelCodigo = pcBarra;
    c.CampoChave = QStringLiteral("marcascod");
    c.CampoDescricao = QStringLiteral("marcasdes");
    c.ObjetoExclusao = QStringLiteral("a Marca");
    // Brands without products, or with a stock row in line.
    c.SQLBusca = QStringLiteral(
        "select DISTINCT marcascod,marcasdes as Descrição from marcas left join pro on marcascod "
        "= promarcascod left join est on estprocod = procod WHERE (estforalinha = 'N' OR "
        "estforalinha IS NULL) and marcasdes like :0 order by marcasdes");
    c.CampoFocoBusca = QStringLiteral("marcasdes");
    c.TituloListagem = QStringLiteral("Marcas");
    // Inner joins make this listing narrower than the search: a brand with no product is found by
    // SQLBusca but is not printed here.
    c.SQLListagem = QStringLiteral(
        "select DISTINCT promarcascod,marcasdes from marcas join pro on marcascod = promarcascod "
        "join est on estprocod = procod where estforalinha = 'N' order by marcasdes");
    MontaCadastro(*this, c);

    auto *grade = new QGridLayout(Cliente());
    LabelDescricao =
        CriaRotuloGrade(grade, 0, QStringLiteral("LabelDescricao"), QStringLiteral("Descrição"));
    DBEdit1 = CriaDBEditCampo(Cliente(), ObtemDataSource(), QStringLiteral("DBEdit1"),
                              QStringLiteral("marcasdes"), 40);
    grade->addWidget(DBEdit1, 0, 1);
    grade->setColumnStretch(1, 1);
    // The empty row 1 takes the spare height, which keeps the edit at the top.
    grade->setRowStretch(1, 1);
    TCompCtrl::Cria(DBEdit1)->AceitarMaiusculas();
}

TFormMarcas::~TFormMarcas() = default;

TDataSource *TFormMarcas::ObtemDataSource()
{
    // Created on demand because the constructor already asks for the source while building the
    // edit; later calls reuse the same module, which has the form as its owner.
    if (!dmMarcas_)
        dmMarcas_ = new TDMMarcas(this);
    return dmMarcas_->DsMarcas;
}
