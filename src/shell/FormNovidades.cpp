/*
 * Runs a borderless modal notice that greets the logged user, shows one note's text and, on
 * request, deletes that note's pending row for this user. The caller sets CodigoNovidade between
 * construction and ShowModal, because FormShow reads the code when the form appears and not
 * before. Both ways of closing end in Close, but only the click on LabelFechar looks at the check
 * box.
 */
#include "shell/FormNovidades.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TFormNovidades::TFormNovidades(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormNovidades"));
    SetCaption(QStringLiteral("Novidades no Sistema"));
    // Without a border there is no title bar or close box, so LabelFechar and Esc are the exits
    // the form itself offers.
    SetBorderStyle(bsNone);
    // Key preview hands Esc to the form even while the memo or the check box has the focus.
    SetKeyPreview(true);
    resize(520, 340);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PanelMoldura = new TPanel(this);
    PanelMoldura->SetName(QStringLiteral("PanelMoldura"));
    PanelMoldura->SetCaption(QString());
    PanelMoldura->SetColor(clYellow);
    layout->addWidget(PanelMoldura);
    auto *moldura = new QVBoxLayout(PanelMoldura);
    moldura->setContentsMargins(6, 6, 6, 6);
    MemoNovidade = new TMemo(PanelMoldura);
    MemoNovidade->SetName(QStringLiteral("MemoNovidade"));
    MemoNovidade->SetReadOnly(true);
    MemoNovidade->SetWordWrap(true);
    MemoNovidade->SetColor(clInfoBk);
    moldura->addWidget(MemoNovidade, 1);
    auto *rodape = new QHBoxLayout;
    CheckBoxNaoMostrar = new TCheckBox(QStringLiteral("Não mostrar novamente"), PanelMoldura);
    CheckBoxNaoMostrar->SetName(QStringLiteral("CheckBoxNaoMostrar"));
    rodape->addWidget(CheckBoxNaoMostrar);
    rodape->addStretch(1);
    LabelFechar = new TLabel(QStringLiteral("X - Fechar"), PanelMoldura);
    LabelFechar->SetName(QStringLiteral("LabelFechar"));
    LabelFechar->setCursor(Qt::PointingHandCursor);
    rodape->addWidget(LabelFechar);
    moldura->addLayout(rodape);

    OnShow = {this, &TFormNovidades::FormShow};
    OnKeyDown = {this, &TFormNovidades::FormKeyDown};
    LabelFechar->OnClick = {this, &TFormNovidades::LabelFecharClick};
}

TFormNovidades::~TFormNovidades() = default;

void TFormNovidades::FormShow(QObject *)
{
    // The greeting, an empty line and the note's text (empty for a code without a note).
    MemoNovidade->SetText(QStringList{
        QStringLiteral("Olá ") + Sessao.Login + QStringLiteral("!"), QString(),
        VarToStr(RetornaValorSQL(QStringLiteral("select novdes from novidades where novcod =:0"),
                                 Variant(CodigoNovidade)))}
                              .join(QStringLiteral("\r\n")));
}

void TFormNovidades::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_ESCAPE) {
        // Zeroing the key marks it as used, so the focused control does not act on the same Esc.
        key = 0;
        Close();
    }
}

void TFormNovidades::LabelFecharClick(QObject *)
{
    // The delete comes before Close because the main screen looks in novusu again as soon as the
    // modal call returns, and drops its panel when the row is gone.
    if (CheckBoxNaoMostrar->Checked())
        ExecutaSQL(QStringLiteral("delete from novusu where novusunovcod =:0 and "
                                  "novusuusuparcod =:1"),
                   VarArrayOf({Variant(CodigoNovidade), Variant(Sessao.CodigoUsuario)}));
    Close();
}
