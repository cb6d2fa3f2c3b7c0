#pragma once

#include <QByteArray>
#include <QString>

// Writes the bytes as the whole new content of the file: to a temporary name, then renamed over
// it, so a failure leaves the old file as it was. The write is unbuffered and its count checked:
// a buffered QSaveFile commits a file cut short by a full disk or a size limit as if it were
// whole. A failure raises EInOutError "Não foi possível gravar o arquivo \"…\": " + the reason.
void GravaArquivoInteiro(const QString &arquivo, const QByteArray &bytes);
