#pragma once

// The running log of the tax-authority dialogs: one line per message, " [hh:mm:ss]" in black,
// then " " and the text in black (kind 0 and any other), red (1) or green (3). The view and its
// window are repainted and pending events processed, so lines appear while a long operation
// runs. The day's file ("yyyy_mm_dd.log" in the program folder) is replaced by the whole log.

#include <QString>

class QTextEdit;
class QWidget;

void RegistraLinhaLogSefaz(QTextEdit *log, QWidget *janela, const QString &mensagem, int tipo);
QString ArquivoLogSefazDoDia();
// The log written whole to the day's file (under a temporary name, then put in place).
void GravaLogSefazDoDia(const QTextEdit *log);
