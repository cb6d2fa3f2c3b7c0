/*
 * Turns an operation type's number into its two-letter code by position in one list, so that list
 * must keep the order of the enum.
 */
#include "invoicing/complement/TipoOperacao.h"

#include "core/text/ValoresSQL.h"

#include <QStringList>

QString TipoOperacaoParaTexto(int valor)
{
    static const QStringList codigos = QStringLiteral("BO,MP,SE,SR,AJ,CI,DC,DF,DO,AI,CF,VE,CO,VI,"
                                                      "BE,TR,VV,EP,DB,CT,TF,ST,AV,EF,IM,IC")
                                           .split(QLatin1Char(','));
    QList<Variant> chaves;
    for (int i = 0; i < codigos.size(); ++i)
        chaves << Variant(i);
    return MapeiaValorParaTexto(Variant(valor), codigos, chaves);
}
