#include "testsupport/TestInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

void TypeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        int key = Qt::Key_unknown;
        if (ch.isLetter() && ch.unicode() < 128)
            key = Qt::Key_A + (ch.toUpper().unicode() - 'A');
        else if (ch.isDigit())
            key = Qt::Key_0 + (ch.unicode() - '0');
        else if (ch == QLatin1Char(' '))
            key = Qt::Key_Space;
        else if (ch.unicode() < 128)
            key = ch.unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}
