/*
 * Builds a new TIniFile at each call and trims the value, so blanks typed around a setting never
 * reach the caller.
 */
#include "fiscal/arquivos/ConfiguracaoFiscal.h"

#include "platform/system/IniFile.h"
#include "platform/system/Paths.h"

#include <QFileInfo>

QString ConfiguracaoFiscal(const QString &secao, const QString &chave)
{
    const QString arquivo = ProgramFile(ArquivoConfiguracaoFiscal);
    if (!QFileInfo::exists(arquivo))
        return QString();
    return TIniFile(arquivo).ReadString(secao, chave, QString()).trimmed();
}
