/*
 * Draws a quick-search box and turns what is typed in it into a SQL condition and the value of its
 * parameter. Key releases copy the edit's text to TextoBusca, and the condition and the value are
 * both built from that copy, so the placeholder on show is not searched for. Focus events swap the
 * placeholder for the saved text and back, and recolour the outline. A screen appends the
 * condition to its statement first and sets the parameter afterwards, since the parameter exists
 * only once the statement names it.
 */
#include "core/listings/FrameEditBusca.h"

#include "core/controls/CompCtrl.h"
#include "core/listings/SQLListagem.h"
#include "platform/db/TField.h"
#include "platform/db/TParams.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"

#include <QPainter>

namespace {

// The menu bar's system colour: the placeholder's text.
constexpr TColor clMenuBar = TColor(0xFF00001Eu);

const QString QuebraLinha = QStringLiteral("\r\n");

// Changes only what the edit displays. TextoBusca stays as it was, so a box showing the
// placeholder still yields no condition. The edit's upper-case setting is what makes it read
// "PESQUISAR".
void MostraMarcador(TEdit *edit)
{
    edit->SetText(QStringLiteral("Pesquisar"));
    edit->Font().SetStyle(fsBold | fsItalic);
    edit->Font().SetColor(clMenuBar);
}

} // namespace

TMolduraBusca::TMolduraBusca(QWidget *parent) : TQtControl<QWidget>(parent) {}

void TMolduraBusca::SetCorPincel(TColor cor)
{
    corPincel_ = cor;
    update();
}

void TMolduraBusca::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(ColorToQColor(corPincel_));
    // The pen is one pixel wide and centred on the path, so the path is moved half a pixel inwards
    // on each side. With a width of 367 it runs from 0.5 to 366.5 and the stroke is not cut at the
    // widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

TFrameEditBusca::TFrameEditBusca(QWidget *parent) : TFrame(parent)
{
    SetName(QStringLiteral("FrameEditBusca"));
    resize(367, 43);

    Label1 = new TLabel(QStringLiteral("Busca Rápida"), this);
    Label1->SetName(QStringLiteral("Label1"));
    Label1->SetBounds(4, 0, 120, 14);

    Shape1 = new TMolduraBusca(this);
    Shape1->SetName(QStringLiteral("Shape1"));
    Shape1->SetBounds(0, 15, 367, 27);

    // Created after Shape1 so that it is stacked above it. It lies 8 pixels in from the sides (351
    // = 367 - 16) and 4 from the top (19 = 15 + 4), which leaves the rounded corners visible
    // around the frameless edit.
    EditBusca = new TEdit(this);
    EditBusca->SetName(QStringLiteral("EditBusca"));
    EditBusca->setFrame(false);
    EditBusca->SetCharCase(ecUpperCase);
    EditBusca->SetBounds(8, 19, 351, 19);
    EditBusca->SetColor(clWhite);
    MostraMarcador(EditBusca);

    EditBusca->OnEnter = [this](QObject *sender) { EditBuscaEnter(sender); };
    EditBusca->OnExit = [this](QObject *sender) { EditBuscaExit(sender); };
    EditBusca->OnKeyUp = [this](QObject *sender, int &key, TShiftState shift) {
        EditBuscaKeyUp(sender, key, shift);
    };
}

void TFrameEditBusca::EditBuscaEnter(QObject *sender)
{
    DestacaControle(sender);
    Shape1->SetCorPincel(CorDestaque);
    EditBusca->Font().SetStyle(EditBusca->Font().Style() & ~TFontStyles(fsItalic));
    // Puts back the last typed text in place of the placeholder, or empties the edit when nothing
    // was typed. Without this the user would type into the placeholder word.
    EditBusca->SetText(TextoBusca);
}

void TFrameEditBusca::EditBuscaExit(QObject *sender)
{
    RestauraCorControle(sender);
    Shape1->SetCorPincel(clWhite);
    if (EditBusca->Text().trimmed().isEmpty())
        MostraMarcador(EditBusca);
}

void TFrameEditBusca::EditBuscaKeyUp(QObject *, int &, TShiftState)
{
    TextoBusca = EditBusca->Text();
}

QString TFrameEditBusca::ValorParametroBusca() const
{
    // What is typed matches itself: "%", "_" and "\\" are no patterns.
    return EscapaCuringasLike(TextoBusca) + QStringLiteral("%");
}

void TFrameEditBusca::AtribuirParametroBusca(TParams &params) const
{
    // MontarFiltro gives no condition for an empty text, so the statement may lack the parameter.
    // The lookup by name then finds nothing and the call does nothing.
    if (TParam *param = params.FindParam(NomeParametroBusca()))
        param->SetAsString(ValorParametroBusca());
}

QString TFrameEditBusca::MontarFiltro(const QList<TField *> &campos) const
{
    if (TextoBusca.isEmpty())
        return QString();
    const QString parametro = QStringLiteral(":") + NomeParametroBusca();
    // The always-false "1 <> 1" lets every field line start with " or ". If the list is empty or
    // holds only null fields, the condition stays false and no row matches. The leading " and "
    // needs a condition before it in the statement.
    QString filtro =
        QStringLiteral(" and (") + QuebraLinha + QStringLiteral("     1 <> 1 ") + QuebraLinha;
    for (const TField *campo : campos) {
        if (!campo)
            continue;
        // The bare field name is used as the column name, so it has to be valid and unambiguous in
        // the statement's WHERE clause; a result alias would not do there.
        const QString f = campo->FieldName();
        switch (campo->DataType()) {
        case ftFloat:
        case ftCurrency:
            // Fixed separators swapped into the program's ("1.234,5"), whatever the server's
            // locale; the cast lets double precision columns round too.
            filtro += QStringLiteral(" or translate(to_char(round(cast(") + f +
                      QStringLiteral(" as numeric),2),'FM999,999,999,990.99'),',.','.,') like ") +
                      parametro + QStringLiteral(" ");
            break;
        case ftDate:
            filtro += QStringLiteral(" or cast(to_char(") + f +
                      QStringLiteral(",'dd/mm/yyyy') as varchar(20))  like ") + parametro +
                      QStringLiteral(" ");
            break;
        case ftDateTime:
            filtro += QStringLiteral(" or cast(to_char(") + f +
                      QStringLiteral(",'dd/mm/yyyy HH24:MI:SS') as varchar(20))  like ") +
                      parametro + QStringLiteral(" ");
            break;
        default:
            filtro += QStringLiteral(" or cast(") + f + QStringLiteral(" as varchar(20)) like ") +
                      parametro + QStringLiteral(" ");
            break;
        }
        filtro += QuebraLinha;
    }
    filtro += QStringLiteral(")") + QuebraLinha;
    return filtro;
}
