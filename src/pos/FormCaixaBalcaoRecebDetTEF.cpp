/*
 * Builds the cheque dialog and turns a CMC7 band into its separate fields. The constructor creates
 * the controls and binds the form's own events, while FormCreate wires the controls' events and
 * the bank lookup, so those controls must exist first. Leaving the band field parses it and fills
 * bank, agency, number and account; the buttons then close the dialog with a modal result. Because
 * the instance is shared, Confirmado is what tells the current answer from an earlier one.
 */
#include "pos/FormCaixaBalcaoRecebDetTEF.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/forms/BarraBotoes.h"
#include "core/listings/CriadorLookup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "pos/FisCMC7.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so CriaDetalhesCheque would then
// build a new one instead of returning a dangling pointer.
QPointer<TFormCaixaBalcaoRecebDetTEF> FormCaixaBalcaoRecebDetTEF;

namespace {

// Puts the label in column 0 and the field in column 1 of the given row. The label text is read as
// UTF-8 because captions such as "Agência" carry accents; the object name is plain Latin-1.
TEdit *EditCheque(QWidget *pai, QGridLayout *grade, int linha, const char *nome, const char *rotulo)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    auto *l = new TLabel(QString::fromUtf8(rotulo), pai);
    l->setBuddy(e);
    grade->addWidget(l, linha, 0);
    grade->addWidget(e, linha, 1);
    return e;
}

} // namespace

TFormCaixaBalcaoRecebDetTEF::TFormCaixaBalcaoRecebDetTEF(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormCaixaBalcaoRecebDetTEF"));
    SetCaption(QStringLiteral("Detalhes do Cheque"));
    SetKeyPreview(true);
    SetBorderStyle(bsDialog);
    // With no close button on the title bar, the mouse leaves the dialog through bbOk or bbCancel,
    // and both set a modal result.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    SetPosition(poScreenCenter);
    resize(520, 230);

    auto *v = new QVBoxLayout(this);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("DETALHES DO CHEQUE [V13.10.19.1]"));
    v->addWidget(PanelTitulo);
    auto *grade = new QGridLayout;
    EditCMC7 = EditCheque(this, grade, 0, "EditCMC7", "CMC7");
    EditCMC7->SetMaxLength(34);

    EditBanCod = new TEdit(this);
    EditBanCod->SetName(QStringLiteral("EditBanCod"));
    EditBanCod->SetMaxLength(3);
    EditBanCod->setMaximumWidth(60);
    bbBan = new TSpeedButton(this);
    bbBan->SetName(QStringLiteral("bbBan"));
    bbBan->setText(QStringLiteral("..."));
    bbBan->SetHint(QStringLiteral("Listagem de Bancos"));
    EditBanDes = CriaEditDescricao(this, QStringLiteral("EditBanDes"));
    auto *labelBanco = new TLabel(QStringLiteral("Banco"), this);
    labelBanco->setBuddy(EditBanCod);
    grade->addWidget(labelBanco, 1, 0);
    auto *linhaBanco = new QHBoxLayout;
    linhaBanco->addWidget(EditBanCod);
    linhaBanco->addWidget(bbBan);
    linhaBanco->addWidget(EditBanDes, 1);
    grade->addLayout(linhaBanco, 1, 1);

    EditAgencia = EditCheque(this, grade, 2, "EditAgencia", "Agência");
    EditConta = EditCheque(this, grade, 3, "EditConta", "Conta");
    EditNumCheque = EditCheque(this, grade, 4, "EditNumCheque", "Nº Cheque");
    grade->setColumnStretch(1, 1);
    v->addLayout(grade);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    bbOk = new TBitBtn(QStringLiteral("&OK"), this);
    bbOk->SetName(QStringLiteral("bbOk"));
    bbCancel = new TBitBtn(QStringLiteral("&Cancelar"), this);
    bbCancel->SetName(QStringLiteral("bbCancel"));
    bbCancel->SetTabStop(false);
    botoes->addWidget(bbOk);
    botoes->addWidget(bbCancel);
    v->addLayout(botoes);

    OnCreate = {this, &TFormCaixaBalcaoRecebDetTEF::FormCreate};
    OnShow = {this, &TFormCaixaBalcaoRecebDetTEF::FormShow};
    OnKeyPress = {this, &TFormCaixaBalcaoRecebDetTEF::FormKeyPress};
}

TFormCaixaBalcaoRecebDetTEF::~TFormCaixaBalcaoRecebDetTEF() = default;

void TFormCaixaBalcaoRecebDetTEF::FormCreate(QObject *)
{
    EditCMC7->OnExit = {this, &TFormCaixaBalcaoRecebDetTEF::EditCMC7Exit};
    for (TEdit *e : {EditCMC7, EditAgencia, EditConta, EditNumCheque})
        TCompCtrl::Cria(e);
    // Type 1 finds one description from an exact code, and type 2 lists banks whose description
    // matches :0. For another type the statement is left as it came.
    lookupBanco_ = TCriadorLookup::Create(
        EditBanCod, {EditBanDes}, bbBan, [](QObject *, int tipo, QString &sql) {
            if (tipo == 1)
                sql = QStringLiteral("Select bandes from ban where bancod = :0");
            else if (tipo == 2)
                sql = QStringLiteral("Select bancod as Codigo,bandes as Descrição from ban where "
                                     "bandes like :0 order by bandes");
        });
    bbOk->OnClick = {this, &TFormCaixaBalcaoRecebDetTEF::bbOkClick};
    bbCancel->OnClick = {this, &TFormCaixaBalcaoRecebDetTEF::bbCancelClick};
}

void TFormCaixaBalcaoRecebDetTEF::FormShow(QObject *)
{
    Confirmado = false;
}

void TFormCaixaBalcaoRecebDetTEF::FormKeyPress(QObject *, QChar &key)
{
    EnterComoTab(this, key);
}

void TFormCaixaBalcaoRecebDetTEF::EditCMC7Exit(QObject *sender)
{
    RestauraCorControle(sender);
    TFisCMC7 cmc7;
    cmc7.SetCMC7(EditCMC7->Text());
    // The bank code must be in its field before the lookup runs on EditBanCod; in the other order
    // the description would belong to the bank shown before. What was typed in the four fields is
    // replaced at each exit.
    EditBanCod->SetText(cmc7.Banco());
    // The bank's description as on leaving its field.
    lookupBanco_->Executar(EditBanCod);
    EditAgencia->SetText(cmc7.Agencia());
    EditNumCheque->SetText(cmc7.Numero());
    EditConta->SetText(cmc7.Conta());
}

void TFormCaixaBalcaoRecebDetTEF::bbOkClick(QObject *)
{
    // The mark is set before the modal result, so it is already true when the caller gets control
    // back.
    Confirmado = true;
    SetModalResult(mrOk);
}

void TFormCaixaBalcaoRecebDetTEF::bbCancelClick(QObject *)
{
    // Confirmado needs no reset here: FormShow cleared it and only bbOkClick sets it.
    SetModalResult(mrCancel);
}

TFormCaixaBalcaoRecebDetTEF *CriaDetalhesCheque()
{
    if (!FormCaixaBalcaoRecebDetTEF)
        FormCaixaBalcaoRecebDetTEF = CreateForm<TFormCaixaBalcaoRecebDetTEF>();
    return FormCaixaBalcaoRecebDetTEF;
}
