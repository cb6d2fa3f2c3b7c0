/*
 * Supplies the control bytes and the user login that text prints share.
 */
#include "receiving/ImpressaoTextoEntrada.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"

QByteArray ConfiguracaoImpressoraTexto()
{
    // QByteArrayLiteral takes its length at compile time, so the zero byte inside does not end the
    // sequence.
    return QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x32\x1b\x4f\x1b\x2b\x42");
}

QString LoginImpressaoTexto()
{
    const QString login =
        RetornaValorSQL(QStringLiteral("select usulogin from usu where usufunparcod=:0"),
                        Sessao.CodigoUsuario)
            .AsString()
            .trimmed();
    return (login.isEmpty() ? Sessao.Login.trimmed() : login).toUpper();
}
