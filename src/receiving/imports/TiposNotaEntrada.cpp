/*
 * Converts the inbound invoice's enumerations to their stored codes, and the emission code back,
 * by position: a code's index in its list is the ordinal of its value. The mapping functions
 * receive the code list with an equally long list of ordinals.
 */
#include "receiving/imports/TiposNotaEntrada.h"

#include "core/text/ValoresSQL.h"

#include <QList>
#include <QStringList>

namespace {

// The ordinal values of an enumeration of `n` values, paired with its codes.
QList<Variant> Ordinais(int n)
{
    QList<Variant> valores;
    for (int i = 0; i < n; ++i)
        valores << Variant(i);
    return valores;
}

// The order must follow the enumeration: index 0, "C", is tfCIF and index 1, "F", is tfFOB.
// Swapping entries would change what the stored rows mean.
const QStringList CodigosFrete{QStringLiteral("C"), QStringLiteral("F")};
const QStringList CodigosEmissao{QStringLiteral("P"), QStringLiteral("T")};
const QStringList CodigosContaAPagar{QStringLiteral("CPF"), QStringLiteral("CPO")};

} // namespace

QString TipoFreteParaCodigo(TTipoFrete tipo)
{
    return MapeiaValorParaTexto(Variant(int(tipo)), CodigosFrete, Ordinais(CodigosFrete.size()));
}

QString TipoEmissaoParaCodigo(TTipoEmissao tipo)
{
    return MapeiaValorParaTexto(Variant(int(tipo)), CodigosEmissao,
                                Ordinais(CodigosEmissao.size()));
}

TTipoEmissao CodigoParaTipoEmissao(const QString &codigo)
{
    bool encontrado = false;
    const Variant v =
        MapeiaTextoParaValor(encontrado, codigo, CodigosEmissao, Ordinais(CodigosEmissao.size()));
    return encontrado ? TTipoEmissao(v.AsInteger()) : tePropria;
}

QString TipoContaAPagarParaCodigo(TTipoContaAPagar tipo)
{
    return MapeiaValorParaTexto(Variant(int(tipo)), CodigosContaAPagar,
                                Ordinais(CodigosContaAPagar.size()));
}
