/*
 * Converts between TColor numbers and QColor, looking most system colours up in the application
 * palette on each call, so a palette change shows at the next conversion.
 */
#include "platform/ui/Colors.h"

#include <QGuiApplication>
#include <QPalette>

QColor ColorToQColor(TColor color)
{
    // Tested first because their low bytes would otherwise read as plain colours: clNone as white,
    // clDefault as black.
    if (color == clNone || color == clDefault)
        return QColor();
    // TColor is signed, hence the cast before comparing the top byte.
    if ((quint32(color) & 0xFF000000u) == 0xFF000000u) {
        const QPalette palette = QGuiApplication::palette();
        switch (color) {
        case clBtnFace:
            return palette.color(QPalette::Button);
        case clWindow:
            return palette.color(QPalette::Base);
        case clWindowText:
            return palette.color(QPalette::Text);
        case clBtnText:
            return palette.color(QPalette::ButtonText);
        case clInfoBk:
            return palette.color(QPalette::ToolTipBase);
        case clInfoText:
            return palette.color(QPalette::ToolTipText);
        case clHighlight:
            return palette.color(QPalette::Highlight);
        case clHighlightText:
            return palette.color(QPalette::HighlightedText);
        case clGrayText:
            return palette.color(QPalette::Disabled, QPalette::Text);
        case clActiveCaption:
            // QPalette has no roles for window captions, so these are fixed values.
            return QColor(153, 180, 209);
        case clInactiveCaption:
            return QColor(191, 205, 219);
        case clCaptionText:
            return QColor(0, 0, 0);
        case clInactiveCaptionText:
            return QColor(67, 78, 84);
        default:
            return palette.color(QPalette::Window);
        }
    }
    // Red is the low byte: 0xC08000 gives red 0, green 128, blue 192.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TColor QColorToColor(const QColor &color)
{
    if (!color.isValid())
        return clNone;
    return RGB(color.red(), color.green(), color.blue());
}

TColor ColorToRGB(TColor color)
{
    // clDefault comes back as clNone, since both pass through an invalid QColor.
    return QColorToColor(ColorToQColor(color));
}
