/*
 * Drives widgets as a user would, by keyboard and mouse. Text goes out as a press and a release
 * per character, sent straight to the given widget, and leaving a field is one further key click.
 */
#include "testsupport/TestInput.h"

#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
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
        // The character travels as the event's text, so an accented letter such as ç arrives
        // intact although its key stays Key_unknown.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

void TypeAndLeave(QWidget *widget, const QString &text, Qt::Key leave)
{
    widget->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(widget))
        line->selectAll();
    TypeText(widget, text);
    QTest::keyClick(widget, leave);
}

void ClickTab(TPageControl *pages, TTabSheet *page)
{
    // The tab is found by its caption, so pages sharing a caption would each be clicked; without a
    // tab bar the loop ends at once.
    auto *tabs = pages->findChild<QTabBar *>();
    for (int i = 0; tabs && i < tabs->count(); ++i)
        if (tabs->tabText(i) == page->Caption())
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
}
