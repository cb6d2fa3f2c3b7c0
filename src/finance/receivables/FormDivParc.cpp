/*
 * Asks how a title is to be split and refuses to close until the answers can be used. The
 * constructor builds the controls and ties the code edit to its lookup; FormCreate sets the
 * starting date. FormCloseQuery is the single gate: it completes a description still missing, then
 * checks the collection type and the interval. The caller reads the result afterwards through
 * TipoCobranca, Intervalo and the public controls.
 */
#include "finance/receivables/FormDivParc.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "finance/receivables/CadastrosFinanceiros.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"

#include <QGridLayout>
#include <QHBoxLayout>

TFormDivParc::TFormDivParc(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormDivParc"));
    SetCaption(QStringLiteral("Dividir Parcelas"));
    // With the preview on, the form gets the keys before the focused control does, which
    // FormKeyDown and FormKeyPress depend on.
    SetKeyPreview(true);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    resize(460, 190);

    auto *grade = new QGridLayout(this);
    EditTCCod = new TEdit(this);
    EditTCCod->SetName(QStringLiteral("EditTCCod"));
    EditTCCod->SetMaxLength(3);
    EditTCCod->setMaximumWidth(60);
    bbTC = new TSpeedButton(this);
    bbTC->SetName(QStringLiteral("bbTC"));
    bbTC->setText(QStringLiteral("..."));
    bbTC->SetHint(QStringLiteral("Listagem de Tipos de Cobrança"));
    EditTCDes = CriaEditDescricao(this, QStringLiteral("EditTCDes"));
    auto *labelTC = new TLabel(QStringLiteral("Tipo de Cobrança"), this);
    labelTC->setBuddy(EditTCCod);
    grade->addWidget(labelTC, 0, 0);
    auto *linhaTC = new QHBoxLayout;
    linhaTC->addWidget(EditTCCod);
    linhaTC->addWidget(bbTC);
    linhaTC->addWidget(EditTCDes, 1);
    grade->addLayout(linhaTC, 0, 1);

    DtVenc = new TDateTimePicker(this);
    DtVenc->SetName(QStringLiteral("DtVenc"));
    DtVenc->SetFormat(QStringLiteral("dd/MM/yyyy"));
    DtVenc->setMaximumWidth(120);
    auto *labelVenc = new TLabel(QStringLiteral("Vencimento 1a Parcela"), this);
    labelVenc->setBuddy(DtVenc);
    grade->addWidget(labelVenc, 1, 0);
    grade->addWidget(DtVenc, 1, 1, Qt::AlignLeft);

    EditDias = new TEdit(this);
    EditDias->SetName(QStringLiteral("EditDias"));
    // Two characters allow up to 99, so the limit of 31 still has to be checked in FormCloseQuery.
    EditDias->SetMaxLength(2);
    EditDias->setMaximumWidth(60);
    EditDias->SetText(QStringLiteral("30"));
    TCompCtrl::Cria(EditDias)->AceitarNumeros();
    auto *labelDias = new TLabel(QStringLiteral("Intervalo de dias"), this);
    labelDias->setBuddy(EditDias);
    grade->addWidget(labelDias, 2, 0);
    grade->addWidget(EditDias, 2, 1, Qt::AlignLeft);

    CheckMesmodia = new TCheckBox(QStringLiteral("Mesmo dia do Mês"), this);
    CheckMesmodia->SetName(QStringLiteral("CheckMesmodia"));
    grade->addWidget(CheckMesmodia, 3, 1);

    bbOk = new TBitBtn(QStringLiteral("&OK"), this);
    bbOk->SetName(QStringLiteral("bbOk"));
    // The modal result makes the button close the dialog, so OK passes through FormCloseQuery like
    // the other ways out and needs no click handler with checks of its own.
    bbOk->SetModalResult(mrOk);
    grade->addWidget(bbOk, 4, 1, Qt::AlignRight);
    grade->setColumnStretch(1, 1);

    // The lookup and FormCloseQuery take their statements from the same function, so a code gives
    // the same description whichever of them looks it up.
    TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC, &TFormDivParc::RetornaSQLLookup);

    OnCreate = {this, &TFormDivParc::FormCreate};
    OnCloseQuery = {this, &TFormDivParc::FormCloseQuery};
    OnKeyDown = {this, &TFormDivParc::FormKeyDown};
    OnKeyPress = {this, &TFormDivParc::FormKeyPress};
    OnPaint = {this, &TFormDivParc::FormPaint};
}

// The controls have the form as their Qt parent and are destroyed with it.
TFormDivParc::~TFormDivParc() = default;

void TFormDivParc::FormCreate(QObject *)
{
    // The date comes from the database server, so a wrong clock on the workstation does not change
    // the suggested due date. The time of day is dropped.
    DtVenc->SetDate(RetornaValorSQL(QStringLiteral("select now()")).AsDateTime().date());
}

void TFormDivParc::FormCloseQuery(QObject *, bool &canClose)
{
    // A code whose description was not looked up yet (closed from the code edit) is looked up
    // now; a code that names no collection type counts as none.
    if (!EditTCCod->Text().trimmed().isEmpty() && EditTCDes->Text().isEmpty()) {
        QString sql;
        RetornaSQLLookup(this, 1, sql);
        // An unknown code brings back no description, the edit stays empty and the next test
        // refuses to close. Text that is not a number is looked up as code 0.
        EditTCDes->SetText(VarToStr(RetornaValorSQL(sql, Variant(EditTCCod->Text().toInt()))));
    }
    if (EditTCCod->Text().trimmed().isEmpty() || EditTCDes->Text().isEmpty()) {
        canClose = false;
        MostraMensagem(QStringLiteral("Informe o Tipo de Cobrança."), MENS_ADVERTENCIA);
        EditTCCod->SetFocus();
        // Leaving here shows one message at a time and keeps the focus on the code edit.
        return;
    }
    // Both ends are accepted: 1 and 31 pass, 0 and 45 do not. A blank edit counts as 0 in
    // Intervalo, so it is caught here too.
    if (Intervalo() < 1 || Intervalo() > 31) {
        canClose = false;
        MostraMensagem(QStringLiteral("O intervalo deve estar entre 01 a 31. Proceda a correção."),
                       MENS_ADVERTENCIA);
        EditDias->SetFocus();
    }
}

void TFormDivParc::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(nullptr, key, 0, nullptr, this);
}

void TFormDivParc::FormKeyPress(QObject *, QChar &key)
{
    // The key goes in by reference, so the helper can change or swallow it before the focused
    // control sees it.
    EnterComoTab(this, key);
}

void TFormDivParc::FormPaint(QObject *)
{
    TrazFormsAuxiliaresFrente(this);
}

// Being static, it needs no form and ignores the sender. A kind other than 1 or 2 leaves sql as it
// came in.
void TFormDivParc::RetornaSQLLookup(QObject *, int tipo, QString &sql)
{
    if (tipo == 1)
        sql = QStringLiteral("select tcdes from tc where tccod=:0");
    else if (tipo == 2)
        sql = SQLListagemTiposCobranca();
}

int TFormDivParc::TipoCobranca() const
{
    return EditTCCod->Text().trimmed().toInt();
}

// Text that cannot be read as a number gives 0, which lies outside the accepted range: "30" gives
// 30, an empty edit gives 0.
int TFormDivParc::Intervalo() const
{
    bool ok = false;
    const int dias = EditDias->Text().trimmed().toInt(&ok);
    return ok ? dias : 0;
}
