/*
 * Lays out a small screen over the credit-protection source of the shared sales data module. The
 * form holds no query and no save logic: the edit and the radio group are bound to DsPCred, and
 * the controller adds the toolbar, search and listing around them. The constructor is the whole of
 * the behaviour here, so changes to how rows are written belong in the data module.
 */
#include "registrations/FormPCred.h"

#include "core/controls/CompCtrl.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/printing/Listagem.h"
#include "core/system/Ajuda.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMVen.h"

#include <QGridLayout>

QPointer<TFormPCred> FormPCred;

TFormPCred::TFormPCred(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormPCred"));
    SetCaption(QStringLiteral("Manutenção de Proteções ao Crédito"));
    SetKeyPreview(true);
    resize(520, 240);

    // Obtained first because the configuration and both data controls take DsPCred from it.
    TDMVen *dm = ObtemDMVen();

    // The data module writes the rows and keeps the toolbar and the code bar.
    TConfiguracaoCadastro c;
    c.Fonte = dm->DsPCred;
    c.DicaListagem = QStringLiteral("Listagem de Proteções ao Crédito");
    c.PainelCodigo = pcBarra;
    c.ContextoAjuda = 51;
    // The controller's own state and code links are switched off, as the data module already does
    // that work; turning them on would give the toolbar and the code bar two keepers.
    c.LigaEstado = false;
    c.LigaCodigo = false;
    c.SQLBusca = QStringLiteral(
        "select pcredcod,pcreddes from pcred where pcreddes like :0 order by pcreddes");
    c.CampoFocoBusca = QStringLiteral("pcreddes");
    c.TituloListagem = QStringLiteral("Proteção ao Crédito");
    c.SQLListagem = QStringLiteral("select pcredcod,pcreddes from pcred order by pcreddes");
    // Must come before the delete button is given its empty handler and before Cliente() is used
    // for the layout.
    new TControladorCadastro(this, c);
    // Credit-protection bodies are not deleted from this screen.
    tbExcluir->OnClick = [](QObject *) {};

    QWidget *p = Cliente();
    auto *grade = new QGridLayout(p);
    LabelDes = new TLabel(QStringLiteral("Descrição"), p);
    LabelDes->SetName(QStringLiteral("LabelDes"));
    grade->addWidget(LabelDes, 0, 0);
    DBEdit1 = new TDBEdit(p);
    DBEdit1->SetName(QStringLiteral("DBEdit1"));
    DBEdit1->SetDataSource(dm->DsPCred);
    DBEdit1->SetDataField(QStringLiteral("pcreddes"));
    grade->addWidget(DBEdit1, 0, 1);
    DBRadioGroupOrg = new TDBRadioGroup(p);
    DBRadioGroupOrg->SetName(QStringLiteral("DBRadioGroupOrg"));
    DBRadioGroupOrg->SetCaption(QStringLiteral("Órgão"));
    DBRadioGroupOrg->Items().Add(QStringLiteral("Govern."));
    DBRadioGroupOrg->Items().Add(QStringLiteral("Privado"));
    // Values pairs with Items by position: choosing Govern., item 0, stores GO in pcredorg, and
    // Privado, item 1, stores PR. Add or reorder entries in both lists together.
    DBRadioGroupOrg->Values().Add(QStringLiteral("GO"));
    DBRadioGroupOrg->Values().Add(QStringLiteral("PR"));
    DBRadioGroupOrg->SetColumns(2);
    DBRadioGroupOrg->SetDataSource(dm->DsPCred);
    DBRadioGroupOrg->SetDataField(QStringLiteral("pcredorg"));
    grade->addWidget(DBRadioGroupOrg, 1, 1, Qt::AlignLeft);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(2, 1);

    DBEdit1->OnEnter = [](QObject *s) { DestacaControle(s); };
    DBEdit1->OnExit = [](QObject *s) { RestauraCorControle(s); };
}

TFormPCred::~TFormPCred() = default;
