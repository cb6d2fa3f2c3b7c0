/*
 * Builds the modal message dialog with its icons and buttons created hidden, then turns on the
 * ones a flag calls for. MostraMensagem creates the form, publishes it in the global pointer, has
 * Prepara fill it and returns the modal result. Prepara must run before the form is shown: it sets
 * the text, lets AjustaAoTexto lower the button row for a long one, and only then places the
 * buttons in their slots. FormShow relies on what those steps leave behind, the focus button and
 * the overflow mark.
 */
#include "core/forms/FormMens.h"

#include "core/data/Sessao.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Timer.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QtMath>

QPointer<TFormMens> FormMens;

namespace {

// Left edges of the four button slots, from the left.
constexpr int kSlots[4] = {49, 133, 216, 300};
// Top of the button row before any growth, 6 pixels under the memo, which starts at 6 and is 112
// high (6 + 112 = 118).
constexpr int kTopoBotoes = 124;
// The memo's height as laid out, and the most it grows to hold a long text.
constexpr int kAlturaMemo = 118 - 6;
constexpr int kAlturaMemoMaxima = 480;

QImage Icone(QStyle::StandardPixmap pixmap)
{
    QImage imagem(33, 33, QImage::Format_ARGB32_Premultiplied);
    // A QImage created by size has undefined pixels, so it is cleared before the icon is painted
    // over it.
    imagem.fill(Qt::transparent);
    QPainter painter(&imagem);
    QApplication::style()->standardIcon(pixmap).paint(&painter, QRect(0, 0, 33, 33));
    return imagem;
}

// The icons share one place at the left of the memo, so a message should show just one of them.
TImage *NovaImagem(TForm *form, const QString &nome, QStyle::StandardPixmap pixmap)
{
    auto *imagem = new TImage(form);
    imagem->SetName(nome);
    imagem->SetBounds(8, 8, 33, 33);
    imagem->SetPicture(Icone(pixmap));
    imagem->SetCenter(true);
    imagem->SetVisible(false);
    return imagem;
}

// `slot` counts from 1 while kSlots counts from 0: slot 1 gives left edge 49, slot 4 gives 300.
// The modal result is what ShowModal returns when the button closes the dialog.
TBitBtn *NovoBotao(TForm *form, const QString &nome, const QString &caption, int slot,
                   TModalResult resultado)
{
    auto *botao = new TBitBtn(caption, form);
    botao->SetName(nome);
    botao->SetBounds(kSlots[slot - 1], kTopoBotoes, 75, 25);
    botao->SetModalResult(resultado);
    botao->SetVisible(false);
    return botao;
}

} // namespace

TFormMens::TFormMens(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormMens"));
    SetCaption(QStringLiteral("Confirmar Exclusão de Arquivos"));
    SetBorderStyle(bsToolWindow);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(377, 158);

    Memo1 = new TMemo(this);
    Memo1->SetName(QStringLiteral("Memo1"));
    // The left edge is 377 - 329 - 6 = 42, just clear of the icon, which ends at 8 + 33 = 41, and
    // 6 pixels stay free at the right.
    Memo1->SetBounds(377 - 329 - 6, 6, 329, kAlturaMemo);
    Memo1->SetReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->SetColor(clBtnFace);
    Memo1->SetWordWrap(true);

    ImgExc = NovaImagem(this, QStringLiteral("ImgExc"), QStyle::SP_TrashIcon);
    ImgGrav = NovaImagem(this, QStringLiteral("ImgGrav"), QStyle::SP_DialogSaveButton);
    ImgAdv = NovaImagem(this, QStringLiteral("ImgAdv"), QStyle::SP_MessageBoxWarning);
    ImgInfo = NovaImagem(this, QStringLiteral("ImgInfo"), QStyle::SP_MessageBoxInformation);
    ImgConf = NovaImagem(this, QStringLiteral("ImgConf"), QStyle::SP_MessageBoxQuestion);
    ImgResAEC = NovaImagem(this, QStringLiteral("ImgResAEC"), QStyle::SP_FileDialogDetailedView);

    // Slots and captions given here are provisional: Prepara moves the buttons a flag needs and
    // renames bbSim and bbNao for the alter flags.
    bbSim = NovoBotao(this, QStringLiteral("bbSim"), QStringLiteral("&Sim"), 1, mrYes);
    bbSim->SetDefault(true);
    bbNao = NovoBotao(this, QStringLiteral("bbNao"), QStringLiteral("&Não"), 2, mrNo);
    bbCancel =
        NovoBotao(this, QStringLiteral("bbCancel"), QStringLiteral("&Cancelar"), 3, mrCancel);
    bbOk = NovoBotao(this, QStringLiteral("bbOk"), QStringLiteral("&OK"), 4, mrOk);

    Timer1 = new TTimer(this);
    Timer1->SetName(QStringLiteral("Timer1"));
    Timer1->SetInterval(1000);
    Timer1->OnTimer = [this](QObject *sender) { Timer1Timer(sender); };

    OnShow = [this](QObject *sender) { FormShow(sender); };
    OnKeyDown = [this](QObject *sender, int &key, TShiftState shift) {
        FormKeyDown(sender, key, shift);
    };
}

// Changes only the left edge, so a top already lowered by AjustaAoTexto is kept. `slot` must be
// from 1 to 4, as it indexes kSlots directly.
void TFormMens::PosicionaBotao(TBitBtn *botao, int slot)
{
    botao->move(kSlots[slot - 1], botao->y());
    botao->SetVisible(true);
}

// Measures on a separate document, so the memo itself is not touched. Its font, margin and width
// must match the memo's, or the lines would wrap elsewhere and the height would be wrong.
int TFormMens::AlturaTexto() const
{
    // The text as the memo wraps it at its width, in the memo's font and margins.
    QTextDocument documento;
    documento.setDefaultFont(Memo1->font());
    documento.setDocumentMargin(Memo1->document()->documentMargin());
    documento.setPlainText(Memo1->Text());
    documento.setTextWidth(Memo1->width() - 2 * Memo1->frameWidth());
    // A few pixels over the document's own height: the memo lays lines out by its line spacing.
    return qCeil(documento.size().height()) + 2 * Memo1->frameWidth() + 4;
}

void TFormMens::AjustaAoTexto()
{
    // A text longer than the memo (long names wrap) grows the dialog down to show it whole, the
    // buttons below it; past the largest height the memo scrolls instead.
    const int necessaria = AlturaTexto();
    // A need of 90 stays at 112 and nothing moves. A need of 200 adds 88: the buttons go from 124
    // to 212 and the client height from 158 to 246. A need of 600 stops at 480 and sets
    // textoExcede_.
    const int altura = qBound(kAlturaMemo, necessaria, kAlturaMemoMaxima);
    // Taken from the current height, not the initial one, so a second call with a shorter text
    // gives a negative value and shrinks the dialog back.
    const int acrescimo = altura - Memo1->height();
    textoExcede_ = necessaria > kAlturaMemoMaxima;
    if (acrescimo == 0)
        return;
    Memo1->SetBounds(Memo1->x(), Memo1->y(), Memo1->width(), altura);
    // The hidden buttons move too, because which ones will be shown is decided later and
    // PosicionaBotao does not touch the top.
    for (TBitBtn *botao : {bbSim, bbNao, bbCancel, bbOk})
        botao->move(botao->x(), botao->y() + acrescimo);
    SetClientSize(width(), height() + acrescimo);
}

// The flag tests are independent, not exclusive: with several bits set the controls add up, and
// the last matching block decides caption and focus. With no known bit the buttons stay hidden and
// the memo takes the focus.
void TFormMens::Prepara(const QString &texto, int flags)
{
    Memo1->SetText(Sessao.Login.toUpper() + QStringLiteral("\r\n") + texto);
    AjustaAoTexto();

    // Buttons are packed to the right in each case: a lone one takes slot 4, two take 3 and 4,
    // three take 2 to 4.
    if (flags & MENS_EXCLUSAO) {
        PosicionaBotao(bbSim, 3);
        PosicionaBotao(bbNao, 4);
        ImgExc->SetVisible(true);
        SetCaption(QStringLiteral("Mensagem Confirma Exclusão"));
        botaoFoco_ = bbNao;
    }
    if (flags & MENS_GRAVACAO) {
        PosicionaBotao(bbSim, 2);
        PosicionaBotao(bbNao, 3);
        PosicionaBotao(bbCancel, 4);
        ImgGrav->SetVisible(true);
        SetCaption(QStringLiteral("Mensagem Confirma Gravação"));
        botaoFoco_ = bbCancel;
    }
    if (flags & MENS_ADVERTENCIA) {
        PosicionaBotao(bbOk, 4);
        ImgAdv->SetVisible(true);
        SetCaption(QStringLiteral("Mensagem de Advertência"));
        botaoFoco_ = bbOk;
    }
    if (flags & MENS_INFORMACAO) {
        PosicionaBotao(bbOk, 4);
        ImgInfo->SetVisible(true);
        SetCaption(QStringLiteral("Mensagem de Informação"));
        botaoFoco_ = bbOk;
    }
    if (flags & MENS_CONFIRMACAO) {
        PosicionaBotao(bbSim, 3);
        PosicionaBotao(bbNao, 4);
        ImgConf->SetVisible(true);
        SetCaption(QStringLiteral("Mensagem de Confirmação"));
        botaoFoco_ = bbNao;
    }
    if (flags & MENS_ALTERAR) {
        // Only the caption changes. The modal result stays mrYes, so the caller receives "Alterar"
        // as a yes.
        bbSim->SetCaption(QStringLiteral("&Alterar"));
        PosicionaBotao(bbSim, 3);
        PosicionaBotao(bbCancel, 4);
        ImgResAEC->SetVisible(true);
        SetCaption(QStringLiteral("Atenção"));
        botaoFoco_ = bbCancel;
    }
    if (flags & MENS_ALTERAR_EXCLUIR) {
        bbSim->SetCaption(QStringLiteral("&Alterar"));
        bbNao->SetCaption(QStringLiteral("&Excluir"));
        PosicionaBotao(bbSim, 2);
        PosicionaBotao(bbNao, 3);
        PosicionaBotao(bbCancel, 4);
        ImgResAEC->SetVisible(true);
        SetCaption(QStringLiteral("Atenção"));
        botaoFoco_ = bbSim;
    }
}

// Gives the whole memo, so the upper-case login line comes before the message.
QString TFormMens::DialogText() const
{
    return Memo1->Text();
}

void TFormMens::FormShow(QObject *)
{
    // The vertical bar appears from 8 lines on, or when the text needs more than the largest memo
    // height.
    Memo1->SetScrollBars(Memo1->Lines().Count() < 8 && !textoExcede_ ? ssNone : ssVertical);
    if (botaoFoco_)
        SetActiveControl(botaoFoco_);
    else
        SetActiveControl(Memo1);
}

void TFormMens::FormKeyDown(QObject *, int &key, TShiftState)
{
    // Esc answers mrCancel even when no Cancelar button is shown, so callers of a Sim / Não
    // question must expect that result too. Zeroing the key marks it as handled.
    if (key == VK_ESCAPE) {
        key = 0;
        SetModalResult(mrCancel);
        return;
    }
    // With the focus in the memo, Enter would not reach a button, so it is passed on by hand: to
    // bbSim if shown, else to bbOk, else nowhere.
    if (key == VK_RETURN && ActiveControl() == Memo1) {
        key = 0;
        if (bbSim->Visible())
            bbSim->Click();
        else if (bbOk->Visible())
            bbOk->Click();
    }
}

// Ticks that arrive while the dialog is hidden do nothing.
void TFormMens::Timer1Timer(QObject *)
{
    if (isVisible())
        Application().FlashTaskbar(this);
}

int MostraMensagem(const QString &texto, int flags)
{
    // Released on every way out, so a failure while showing never leaves the variable set.
    std::unique_ptr<TFormMens> form(CreateForm<TFormMens>());
    FormMens = form.get();
    // Declared after `form`, so it is destroyed first: the global pointer is cleared while the
    // dialog still exists.
    struct Limpa
    {
        ~Limpa() { FormMens = nullptr; }
    } limpa;
    form->Prepara(texto, flags);
    return form->ShowModal();
}
