/*
 * Converts the packaging and supplier kinds to and from their letters and ordinals by handing
 * parallel lists to the shared mapping functions.
 */
#include "core/text/ValoresSQL.h"
#include "products/TiposEmbalagem.h"
#include "products/TiposFPE.h"

namespace {

// Paired by position with Ordinais: ordinal 0 is "P" and 1 is "A". Both enums share these lists,
// so reordering either enum or list would change the letters of the kinds.
const QStringList TextosTipo = {QStringLiteral("P"), QStringLiteral("A")};

QList<Variant> Ordinais()
{
    return {Variant(0), Variant(1)};
}

} // namespace

QString TipoEmbalagemParaTexto(TTipoEmbalagem tipo)
{
    return MapeiaValorParaTexto(Variant(int(tipo)), TextosTipo, Ordinais());
}

QString TipoFPEParaTexto(TTipoFPE tipo)
{
    return MapeiaValorParaTexto(Variant(int(tipo)), TextosTipo, Ordinais());
}

TTipoFPE TextoParaTipoFPE(const QString &texto, bool &encontrado)
{
    return TTipoFPE(MapeiaTextoParaValor(encontrado, texto, TextosTipo, Ordinais()).AsInteger());
}

int TipoFPEParaInteiro(TTipoFPE tipo)
{
    return MapeiaValorParaInteiro(Variant(int(tipo)), {0, 1}, Ordinais());
}

TTipoFPE InteiroParaTipoFPE(int valor, bool &encontrado)
{
    return TTipoFPE(MapeiaInteiroParaValor(encontrado, valor, {0, 1}, Ordinais()).AsInteger());
}
