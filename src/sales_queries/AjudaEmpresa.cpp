/*
 * Reads the session company's installation folder from the database and registers the help path
 * under it, or an empty path when the trimmed folder is blank.
 */
#include "sales_queries/AjudaEmpresa.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/system/Ajuda.h"

#include <QDir>

void DefineAjudaEmpresa()
{
    const QString pasta =
        RetornaValorSQL(QStringLiteral("select confdirinst from conf where confempparcod = :0"),
                        Sessao.CodigoEmpresa)
            .AsString()
            .trimmed();
    DefineArquivoAjuda(
        pasta.isEmpty() ? QString() : QDir(pasta).filePath(QStringLiteral("orvalek/Orvalek.hlp")));
}
