#pragma once

#include <QString>
#include <Qt>

class QWidget;
class TPageControl;
class TTabSheet;

// Types text into a widget one character at a time with real key events. QTest::keyClicks
// crashes on accented characters; this sends each character as a key press/release carrying
// its text, so key filters and key preview see what a user would type.
void TypeText(QWidget *widget, const QString &text);

// The widget's text replaced by typing (a line edit's text selected first), then the widget
// left with `leave`: its key, change and exit handlers run as with a user.
void TypeAndLeave(QWidget *widget, const QString &text, Qt::Key leave = Qt::Key_Tab);

// A mouse click on the tab of `page`, as the user changes pages: the page control's changing
// and change events run (a refusal keeps the page).
void ClickTab(TPageControl *pages, TTabSheet *page);
