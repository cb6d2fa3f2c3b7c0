/*
 * Turns the access key of a captured NF-e into a file name and stores the original bytes under it,
 * with QSaveFile replacing the target only on commit.
 */
#include "receiving/ArquivoXMLEntrada.h"

#include "core/system/Arquivos.h"
#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

QString NomeArquivoXMLEntrada(const QString &id)
{
    static const QRegularExpression formato(QStringLiteral("^NFe(\\d{44})$"));
    const QRegularExpressionMatch m = formato.match(id);
    if (!m.hasMatch())
        throw Exception(QStringLiteral("Identificador da NF-e inválido: ") + id);
    return m.captured(1) + QStringLiteral("-nfe.xml");
}

QString ArquivaXMLEntrada(const TXMLCapturado &xml)
{
    // The name is worked out before the folder, so a bad Id raises even when no folder is set; the
    // digits alone are kept, which leaves no path separator.
    const QString nome = NomeArquivoXMLEntrada(xml.Id);
    const QString pasta = PastaXMLEntradasMes(xml.Emissao);
    if (pasta.isEmpty())
        return QString();
    const QString caminho = QDir(pasta).filePath(nome);
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(xml.Conteudo) != xml.Conteudo.size() ||
        !arquivo.commit())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo ") +
                        QDir::toNativeSeparators(caminho) + QStringLiteral(": ") +
                        arquivo.errorString());
    return caminho;
}
