/*
 * Builds the form that edits rows of the cbo table, a code (cbocod) and a description (cbodes).
 * The constructor fills a configuration with texts and SQL, hands it to MontaCadastro, then lays
 * out two data-bound edits inside Cliente(). Both edits share the data source that ObtemDataSource
 * returns from a data module created on first use.
 */
#include "registrations/FormCBO.h"

#include "core/controls/CompCtrl.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/ControleCRUD.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/printing/Listagem.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMCBO.h"

#include <QGridLayout>

// Becomes null by itself when the form it points to is destroyed, so test it before use.
QPointer<TFormCBO> FormCBO;

TFormCBO::TFormCBO(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormCBO"));
    SetCaption(QStringLiteral("Manutenção de C.B.O.s - Códigos Brasileiros de Ocupações"));
    SetKeyPreview(true);
    resize(560, 220);

    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("Código Brasileiro de Ocupações");
    c.DicaListagem = QStringLiteral("Listagem de Códigos Brasileiros de Ocupações");
    c.PainelCodigo = pcNenhum;
    c.CampoDescricao = QStringLiteral("cbodes");
    c.ObjetoExclusao = QStringLiteral("o C.B.O.");
    // The query adds no wildcards around :0, so a partial match needs them in the bound value.
    c.SQLBusca =
        QStringLiteral("select cbocod,cbodes from cbo where cbodes like :0 order by cbodes");
    c.CampoFocoBusca = QStringLiteral("cbocod");
    c.TituloListagem = QStringLiteral("Códigos Brasileiros de Ocupações");
    c.SQLListagem = QStringLiteral("select cbocod,cbodes from cbo order by cbodes");
    MontaCadastro(*this, c);

    TDataSource *fonte = ObtemDataSource();
    auto *grade = new QGridLayout(Cliente());
    LabelCBOCod = new TLabel(QStringLiteral("C.B.O."), Cliente());
    LabelCBOCod->SetName(QStringLiteral("LabelCBOCod"));
    grade->addWidget(LabelCBOCod, 0, 0);
    DBEditCBOCod = new TDBEdit(Cliente());
    DBEditCBOCod->SetName(QStringLiteral("DBEditCBOCod"));
    DBEditCBOCod->SetDataSource(fonte);
    DBEditCBOCod->SetDataField(QStringLiteral("cbocod"));
    // Caps typing at 6 characters; keep this and the 200 below in step with the column sizes.
    DBEditCBOCod->SetMaxLength(6);
    DBEditCBOCod->setMaximumWidth(80);
    grade->addWidget(DBEditCBOCod, 0, 1, Qt::AlignLeft);
    LabelCBODes = new TLabel(QStringLiteral("Descrição"), Cliente());
    LabelCBODes->SetName(QStringLiteral("LabelCBODes"));
    grade->addWidget(LabelCBODes, 1, 0);
    DBEditCBODes = new TDBEdit(Cliente());
    DBEditCBODes->SetName(QStringLiteral("DBEditCBODes"));
    DBEditCBODes->SetDataSource(fonte);
    DBEditCBODes->SetDataField(QStringLiteral("cbodes"));
    DBEditCBODes->SetMaxLength(200);
    grade->addWidget(DBEditCBODes, 1, 1);
    grade->setColumnStretch(1, 1);
    // Row 2 holds no widget and takes the spare height, keeping both fields at the top.
    grade->setRowStretch(2, 1);
    TCompCtrl::Cria(DBEditCBOCod)->AceitarNumeros();
    TCompCtrl::Cria(DBEditCBODes);
}

TFormCBO::~TFormCBO() = default;

TDataSource *TFormCBO::ObtemDataSource()
{
    // Creating on demand lets this be called at any point, even during construction, and later
    // calls reuse the same module.
    if (!dmCBO_)
        dmCBO_ = new TDMCBO(this);
    return dmCBO_->DsCBO;
}
