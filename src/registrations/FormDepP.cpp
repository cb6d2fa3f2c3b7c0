/*
 * Builds the maintenance screen for the rows of depp on a data module that the form creates for
 * itself on first need. MontaCadastro applies the titles, queries and buttons; the form then puts
 * its own handlers on New and Copy and binds two edits to the source from ObtemDataSource. From
 * then on, state changes reach EstadoCRUD1aoMudarDeEstado, which decides whether Copy is enabled.
 */
#include "registrations/FormDepP.h"

#include "core/controls/CompCtrl.h"
#include "core/forms/ControleCRUD.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMDepp.h"

#include <QGridLayout>

QPointer<TFormDepP> FormDepP;

TFormDepP::TFormDepP(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormDepP"));
    SetCaption(QStringLiteral("Manutenção de Departamentos de Produtos"));
    SetKeyPreview(true);
    resize(600, 220);

    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("DEPARTAMENTOS");
    c.Botoes = bcPadrao | bcCopiar;
    c.DicaListagem = QStringLiteral("Listagem de Departamentos");
    c.PainelCodigo = pcNenhum;
    c.CampoDescricao = QStringLiteral("deppdes");
    c.ObjetoExclusao = QStringLiteral(" o Departamento");
    c.SQLBusca =
        QStringLiteral("select deppcod,deppdes from depp where deppdes like :0 order by deppdes");
    c.CampoFocoBusca = QStringLiteral("deppdes");
    c.TituloListagem = QStringLiteral("Departamentos");
    c.SQLListagem = QStringLiteral("select deppcod,deppdes from depp order by deppdes");
    MontaCadastro(*this, c);
    tbNovo->OnClick = {this, &TFormDepP::tbNovoClick};
    tbCopiar->SetHint(QStringLiteral("Copia dados do registro"));
    tbCopiar->OnClick = {this, &TFormDepP::tbCopiarClick};

    TDataSource *fonte = ObtemDataSource();
    auto *grade = new QGridLayout(Cliente());
    LabelCodigo = new TLabel(QStringLiteral("Código"), Cliente());
    LabelCodigo->SetName(QStringLiteral("LabelCodigo"));
    grade->addWidget(LabelCodigo, 0, 0);
    DBEdit1 = new TDBEdit(Cliente());
    DBEdit1->SetName(QStringLiteral("DBEdit1"));
    DBEdit1->SetDataSource(fonte);
    DBEdit1->SetDataField(QStringLiteral("deppcod"));
    // The code is displayed but not typed, so Tab skips it and goes on to the description.
    DBEdit1->SetReadOnly(true);
    DBEdit1->SetTabStop(false);
    DBEdit1->setMaximumWidth(80);
    grade->addWidget(DBEdit1, 0, 1, Qt::AlignLeft);
    LabelDescricao = new TLabel(QStringLiteral("Descrição"), Cliente());
    LabelDescricao->SetName(QStringLiteral("LabelDescricao"));
    grade->addWidget(LabelDescricao, 1, 0);
    DBEdit3 = new TDBEdit(Cliente());
    DBEdit3->SetName(QStringLiteral("DBEdit3"));
    DBEdit3->SetDataSource(fonte);
    DBEdit3->SetDataField(QStringLiteral("deppdes"));
    DBEdit3->SetMaxLength(254);
    grade->addWidget(DBEdit3, 1, 1);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(2, 1);
    TCompCtrl::Cria(DBEdit3);

    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
}

TFormDepP::~TFormDepP() = default;

// dmDepp_ is null until the first call, and later calls return the same source. tbCopiarClick
// reads dmDepp_ without a test, relying on the constructor having called this.
TDataSource *TFormDepP::ObtemDataSource()
{
    if (!dmDepp_)
        dmDepp_ = new TDMDepp(this);
    return dmDepp_->DsDepp;
}

// The insert starts before the focus moves, and CanFocus is asked afterwards because the edit may
// be unable to take focus in the state that results.
void TFormDepP::tbNovoClick(QObject *)
{
    Controle()->Incluir();
    if (DBEdit3->CanFocus())
        DBEdit3->SetFocus();
}

// The row to copy is read again from the table by its code: with department 12 shown, :0 receives
// 12.
void TFormDepP::tbCopiarClick(QObject *)
{
    CopiaRegistro(dmDepp_->DsDepp, {}, QStringLiteral("select * from depp where deppcod = :0"),
                  dmDepp_->QDepp->FieldByName(QStringLiteral("deppcod")).Value());
}

// Controle() is tested before it is used, so a state change that arrives while there is no
// controller just disables the button.
void TFormDepP::EstadoCRUD1aoMudarDeEstado(TEstadoTela estado)
{
    tbCopiar->SetEnabled(estado == tetConsulta && Controle() && Controle()->PossuiRegistro());
}
