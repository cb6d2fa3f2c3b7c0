/*
 * Keeps one modeless wait window on screen while long work runs on the same thread, however many
 * nested callers ask for it. MostraAguarde creates the window or, when one is up, stacks its
 * present text and puts the new one in its place. FechaAguarde undoes one call: it puts back the
 * last stacked text or, with none left, closes and deletes the window. The FormAguarde pointer and
 * the stack of texts are shared by both functions, so each show needs exactly one close. The form
 * refuses to close until FechaAguarde marks it through its tag.
 */
#include "core/forms/FormAguarde.h"

#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QtMath>

// A QPointer turns null by itself when the window is destroyed some other way, so the next
// MostraAguarde creates a new one instead of using a dead object.
QPointer<TFormAguarde> FormAguarde;

namespace {

// Texts of the nested calls, so an inner FechaAguarde puts the outer text back.
QStringList &TextosAninhados()
{
    static QStringList textos;
    return textos;
}

constexpr int kQuadros = 8;

} // namespace

TAnimacaoAguarde::TAnimacaoAguarde(QWidget *parent)
    : TQtControl<QWidget>(parent), timer_(new QTimer(this))
{
    timer_->setInterval(120);
    // The timer needs the event loop: while the caller's work blocks the thread, the picture stays
    // on its present frame.
    connect(timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % kQuadros;
        update();
    });
}

bool TAnimacaoAguarde::Active() const
{
    return timer_->isActive();
}

void TAnimacaoAguarde::SetActive(bool active)
{
    if (active)
        timer_->start();
    else
        timer_->stop();
}

void TAnimacaoAguarde::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect().adjusted(2, 2, -2, -2);
    // The page being searched.
    const QRectF pagina(area.left() + area.width() * 0.15, area.top() + area.height() * 0.1,
                        area.width() * 0.55, area.height() * 0.75);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(pagina);
    for (int i = 1; i <= 4; ++i) {
        // The four lines fall at fifths of the page height (20%, 40%, 60% and 80%), so none lies
        // on the border.
        const qreal y = pagina.top() + pagina.height() * i / 5.0;
        painter.drawLine(QPointF(pagina.left() + 4, y), QPointF(pagina.right() - 4, y));
    }
    // The magnifier circling over it.
    const qreal angulo = 2 * M_PI * frame_ / kQuadros;
    // The lens centre runs on a circle of this radius. At frame 2 the angle is 2π·2/8 = π/2, which
    // puts it straight below the page centre, since y grows downwards.
    const qreal raio = qMin(area.width(), area.height()) * 0.18;
    const QPointF centro(pagina.center().x() + qCos(angulo) * raio,
                         pagina.center().y() + qSin(angulo) * raio);
    const qreal lente = qMin(area.width(), area.height()) * 0.2;
    painter.setPen(QPen(QColor(60, 60, 60), 3));
    // An offset of 0.7 on both axes is about 0.99 of the radius along the diagonal, so the handle
    // starts at the rim of the lens.
    painter.drawLine(centro + QPointF(lente * 0.7, lente * 0.7),
                     centro + QPointF(lente * 1.5, lente * 1.5));
    painter.setBrush(QColor(200, 230, 255, 180));
    painter.drawEllipse(centro, lente, lente);
}

TFormAguarde::TFormAguarde(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormAguarde"));
    SetCaption(QStringLiteral("Processando"));
    SetBorderStyle(bsSingle);
    setWindowFlags(
        (windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
        ~(Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint));
    SetPosition(poScreenCenter);
    SetColor(clWhite);
    SetClientSize(347, 98);

    Panel1 = new TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetBounds(0, 0, 347, 98);
    Panel1->SetBevelOuter(bvLowered);
    Panel1->SetColor(TColor(0xC08000));

    auto fonte = [](TLabel *label) {
        label->Font().SetName(QStringLiteral("Arial Narrow"));
        label->Font().SetColor(clWhite);
        QFont font = label->font();
        font.setPixelSize(24);
        label->setFont(font);
    };
    Label1 = new TLabel(QStringLiteral("Imprimindo Relatório"), Panel1);
    Label1->SetName(QStringLiteral("Label1"));
    Label1->SetBounds(72, 14, 270, 30);
    fonte(Label1);
    Label2 = new TLabel(QStringLiteral("Aguarde..."), Panel1);
    Label2->SetName(QStringLiteral("Label2"));
    Label2->SetBounds(72, 52, 270, 30);
    fonte(Label2);
    Animate1 = new TAnimacaoAguarde(Panel1);
    Animate1->SetName(QStringLiteral("Animate1"));
    Animate1->SetBounds(10, 24, 52, 52);

    OnShow = [this](QObject *sender) { FormShow(sender); };
    OnClose = [this](QObject *sender, TCloseAction &action) { FormClose(sender, action); };
    OnCloseQuery = [this](QObject *sender, bool &canClose) { FormCloseQuery(sender, canClose); };
}

void TFormAguarde::FormShow(QObject *)
{
    Animate1->SetActive(true);
}

void TFormAguarde::FormClose(QObject *, TCloseAction &)
{
    Animate1->SetActive(false);
}

void TFormAguarde::FormCloseQuery(QObject *, bool &canClose)
{
    // Only FechaAguarde closes it (it sets the tag first).
    canClose = Tag() == 1;
}

namespace {

// Bit 1 is tested first, so flags 3 give "Imprimindo Relatório"; with neither bit set the present
// text stays.
QString TextoDasFlags(int flags, const QString &atual)
{
    if (flags & 1)
        return QStringLiteral("Imprimindo Relatório");
    if (flags & 2)
        return QStringLiteral("Processando Dados");
    return atual;
}

} // namespace

void MostraAguarde(int flags)
{
    if (FormAguarde) {
        // Nested call: the window already shown serves it; no second window is left behind.
        TextosAninhados() << FormAguarde->Label1->Caption();
        // Even when flags 0 leave the text as it was, the entry has been stacked, so the matching
        // FechaAguarde takes that entry and not the window.
        FormAguarde->Label1->SetCaption(TextoDasFlags(flags, FormAguarde->Label1->Caption()));
        FormAguarde->raise();
        FormAguarde->repaint();
        return;
    }
    // Texts left by a window that went away without FechaAguarde would make the next close restore
    // a text instead of closing.
    TextosAninhados().clear();
    TFormAguarde *form = CreateForm<TFormAguarde>();
    FormAguarde = form;
    form->Label1->SetCaption(TextoDasFlags(flags, form->Label1->Caption()));
    form->Show();
    // repaint draws at once; update would wait for an event loop that the caller's work is about
    // to hold up.
    form->repaint();
}

void FechaAguarde()
{
    if (!FormAguarde)
        return;
    // After MostraAguarde(1) and MostraAguarde(2), the first close brings back "Imprimindo
    // Relatório" and the second finds the stack empty and closes the window.
    if (!TextosAninhados().isEmpty()) {
        FormAguarde->Label1->SetCaption(TextosAninhados().takeLast());
        FormAguarde->repaint();
        return;
    }
    TFormAguarde *form = FormAguarde;
    FormAguarde = nullptr;
    // Without this tag FormCloseQuery refuses the Close below, and FormClose would not stop the
    // animation.
    form->SetTag(1);
    form->Close();
    delete form;
}
