/*
 * Turns the hints of a form's controls into HTML tooltips. Each hint is split into title and body,
 * both are stored as widget properties, and the finished HTML is stored too so that a later pass
 * can recognise its own work.
 */
#include "core/controls/BaloesHint.h"

#include "platform/ui/Control.h"

#include <QVariant>
#include <QWidget>

TBalaoHint SeparaBalaoHint(const QString &hint)
{
    const qsizetype barra = hint.indexOf(QLatin1Char('|'));
    if (barra < 0)
        return {QStringLiteral("Informação"), hint};
    QString corpo = hint.mid(barra + 1);
    // The hint "Nome|a|b" gives the title "Nome" and a body with "a" and "b" on separate lines.
    corpo.replace(QLatin1Char('|'), QStringLiteral("\r\n"));
    return {hint.left(barra), corpo};
}

void CriaBaloesHint(QObject *form)
{
    if (!form)
        return;
    for (QObject *componente : OwnedComponents(form)) {
        auto *widget = qobject_cast<QWidget *>(componente);
        TControl *controle = ControlOf(componente);
        if (!widget || !controle || controle->Hint().isEmpty())
            continue;
        // A tooltip changed since the last pass no longer matches the stored HTML and is built
        // again.
        if (widget->property("balaoHtml").toString() == widget->toolTip())
            continue; // already a balloon

        const TBalaoHint balao = SeparaBalaoHint(controle->Hint());
        widget->setProperty("balaoTitulo", balao.Titulo);
        widget->setProperty("balaoCorpo", balao.Corpo);
        // Escaping comes before the line-break tags go in; the other way round the tags would show
        // as text.
        QString corpo = balao.Corpo.toHtmlEscaped();
        corpo.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
        // Both texts go in through one arg call, so a "%2" inside the title is not taken for the
        // body's place.
        const QString html =
            QStringLiteral("<table cellspacing=\"4\"><tr>"
                           "<td valign=\"top\"><span style=\"color:#0060c0;font-size:large\">"
                           "&#x2139;</span></td>"
                           "<td><b>%1</b><br>%2</td></tr></table>")
                .arg(balao.Titulo.toHtmlEscaped(), corpo);
        widget->setProperty("balaoHtml", html);
        widget->setToolTip(html);
    }
}
