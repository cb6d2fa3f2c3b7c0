/*
 * Carries a filter definition between a file in the program folder and a text column of the
 * report, converting between Windows-1252 bytes and the program's strings. Both directions build
 * the path through ArquivoFiltro; the import is given the key, while the export looks it up in the
 * report's menu row, which must therefore be saved first.
 */
#include "reports/filters/DMXMLRelatorio.h"

#include "core/data/ConsultaSQL.h"
#include "platform/files/GravacaoArquivo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/system/Paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

TDMXMLRelatorio::TDMXMLRelatorio(QObject *owner) : QObject(owner)
{
    setObjectName(QString());
}

QString TDMXMLRelatorio::ArquivoFiltro(const QString &chave)
{
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z0-9_]+$"));
    // "rel12" becomes rel12.xml in the program folder; an empty key is refused too, since the
    // pattern needs at least one character.
    if (!nome.match(chave).hasMatch())
        throw Exception(QStringLiteral("Chave de relatório inválida: \"%1\".").arg(chave));
    return QDir(ProgramFolder()).filePath(chave + QStringLiteral(".xml"));
}

void TDMXMLRelatorio::GravarXMLFiltro(int relatorioCod, const QString &chave)
{
    const QString arquivo = ArquivoFiltro(chave);
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2.")
                              .arg(arquivo, f.errorString()));
    // At most one break is removed below: a text ending in two CR LF pairs keeps the first, so an
    // export and import give back the same text.
    QByteArray bytes = f.readAll();
    // The text as it is (a line break inside a value stays as it was); only the last line's
    // break goes, which the export puts back.
    if (bytes.endsWith("\r\n"))
        bytes.chop(2);
    else if (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    ExecutaSQL(QStringLiteral("update relatorio set relatorioxml =:0 where relatoriocod = :1"),
               VarArrayOf({Variant(FromWindows1252(bytes)), Variant(relatorioCod)}));
}

void TDMXMLRelatorio::ExportarXMLFiltro(int relatorioCod)
{
    const QString chave =
        RetornaValorSQL(QStringLiteral("select menuform from menurel where menurelatoriocod = :0"),
                        Variant(relatorioCod))
            .AsString()
            .trimmed();
    const QString arquivo = ArquivoFiltro(chave);
    const QString texto =
        RetornaValorSQL(
            QStringLiteral("select relatorioxml from relatorio where relatoriocod = :0"),
            Variant(relatorioCod))
            .AsString();
    GravaArquivoInteiro(arquivo, ToWindows1252(texto) + "\r\n");
}
