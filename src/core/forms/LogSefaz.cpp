/*
 * Writes timed, coloured lines to an on-screen log and saves that log as plain text in a file
 * named after the current day.
 */
#include "core/forms/LogSefaz.h"

#include "platform/print/TRawPrinter.h"
#include "platform/system/Paths.h"

#include <QApplication>
#include <QDate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTime>

void RegistraLinhaLogSefaz(QTextEdit *log, QWidget *janela, const QString &mensagem, int tipo)
{
    QTextCursor cursor(log->document());
    cursor.movePosition(QTextCursor::End);
    // The break goes before each line except the first, so the log has no empty line at either
    // end.
    if (!log->document()->isEmpty())
        cursor.insertBlock();
    QTextCharFormat formato;
    formato.setFontWeight(QFont::Normal);
    formato.setForeground(Qt::black);
    cursor.insertText(QStringLiteral(" [") +
                          QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) +
                          QStringLiteral("]"),
                      formato);
    // Other kinds keep the black already set for the time.
    if (tipo == 1)
        formato.setForeground(Qt::red);
    else if (tipo == 3)
        formato.setForeground(QColor(0, 128, 0));
    cursor.insertText(u' ' + mensagem, formato);
    log->setTextCursor(cursor);
    log->ensureCursorVisible();
    if (janela)
        janela->repaint();
    log->repaint();
    // Repaints and timers are handled, but clicks and keys wait, so the user cannot start another
    // action from inside this call.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString ArquivoLogSefazDoDia()
{
    return ProgramFile(QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd")) +
                       QStringLiteral(".log"));
}

void GravaLogSefazDoDia(const QTextEdit *log)
{
    // The day's file replaced by the log, whole or not at all.
    TRawPrinter arquivo(TRawPrinter::FileDestination, ArquivoLogSefazDoDia());
    const QTextDocument *doc = log->document();
    // Each text block becomes one line of the file; the colours are not kept.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        arquivo.WriteLine(b.text());
    arquivo.Close();
}
