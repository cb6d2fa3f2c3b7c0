#include "core/forms/FormBase.h"

#include "core/controls/AreaRolavel.h"
#include "core/controls/BaloesHint.h"
#include "core/controls/FiltrosTecla.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/system/Ajuda.h"
#include "core/validation/Excecoes.h"
#include "platform/ui/StatusBar.h"

#include <QVBoxLayout>

TFormBase::TFormBase(QWidget *parent) : TForm(parent)
{
    resize(679, 358);
    QFont fonte = font();
    fonte.setFamily(QStringLiteral("MS Sans Serif"));
    fonte.setPointSize(8);
    setFont(fonte);

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // The screen's room scrolls when the window is smaller than its controls need (a small
    // display): the toolbar above and the status bar below stay in view.
    auto *area = new TAreaRolavel(this);
    cliente_ = area->Conteudo();
    layout_->addWidget(area, 1);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    StatusBar1->Panels().Add().SetWidth(300);
    StatusBar1->Panels().Add().SetWidth(100);
    StatusBar1->Panels().Add().SetWidth(50);
    layout_->addWidget(StatusBar1);

    OnCreate = {this, &TFormBase::FormCreate};
    OnPaint = {this, &TFormBase::FormPaint};
    OnClose = {this, &TFormBase::FormClose};
    OnKeyPress = {this, &TFormBase::FormKeyPress};
    OnKeyDown = {this, &TFormBase::FormKeyDown};
    OnDestroy = {this, &TFormBase::FormDestroy};
    OnShow = {this, &TFormBase::FormShow};
}

TFormBase::~TFormBase()
{
    // A screen deleted without closing must not stay marked open (but an entry already taken
    // over by a newer instance of the screen is left alone).
    TipoForm *entrada = LocalizaFormAberto(ListaFormsAbertos, this);
    if (entrada && entrada->form == this)
        entrada->aberto = false;
}

void TFormBase::AdicionaBarraTopo(QWidget *barra)
{
    layout_->insertWidget(barrasTopo_++, barra);
}

void TFormBase::FormCreate(QObject *)
{
    CriaBaloesHint(this);
}

void TFormBase::FormPaint(QObject *)
{
    TrazFormsAuxiliaresFrente(nullptr);
}

void TFormBase::FormClose(QObject *, TCloseAction &action)
{
    RegistraFormFechado(ListaFormsAbertos, this);
    action = caFree;
}

void TFormBase::FormKeyPress(QObject *, QChar &key)
{
    EnterComoTab(this, key);
}

void TFormBase::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_ESCAPE) {
        key = 0;
        Close();
    } else if (key == VK_F1) {
        key = 0;
        AbreAjuda(54);
    }
}

void TFormBase::FormDestroy(QObject *) {}

void TFormBase::FormShow(QObject *) {}

void TFormBase::MostraExcecao(QObject *, const Exception &e)
{
    MostraTextoExcecao(e);
}

void TFormBase::InstalaMostraExcecao()
{
    QPointer<TFormBase> self(this);
    Application().OnException = [self](QObject *sender, const Exception &e) {
        if (self)
            self->MostraExcecao(sender, e);
        else
            MostraTextoExcecao(e);
    };
}
