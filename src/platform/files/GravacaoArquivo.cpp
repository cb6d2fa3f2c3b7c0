/*
 * Replaces a file's content in one step: open, write and commit form a chain that stops at the
 * first failure, and a QSaveFile destroyed uncommitted discards its temporary file.
 */
#include "platform/files/GravacaoArquivo.h"

#include "platform/rtl/Exceptions.h"

#include <QSaveFile>

void GravaArquivoInteiro(const QString &arquivo, const QByteArray &bytes)
{
    QSaveFile f(arquivo);
    QString erro;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        erro = f.errorString();
    else if (f.write(bytes) != bytes.size())
        erro = QStringLiteral("gravação incompleta (disco cheio ou limite de tamanho)");
    else if (!f.commit())
        erro = f.errorString();
    if (!erro.isEmpty())
        throw EInOutError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.").arg(arquivo, erro));
}
