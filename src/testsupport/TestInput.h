#pragma once

#include <QString>

class QWidget;

// Types text into a widget one character at a time with real key events. QTest::keyClicks
// crashes on accented characters; this sends each character as a key press/release carrying
// its text, so key filters and key preview see what a user would type.
void TypeText(QWidget *widget, const QString &text);
