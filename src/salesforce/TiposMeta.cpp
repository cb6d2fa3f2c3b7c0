/*
 * Turns the numeric kinds of a goal into the fixed texts used for them, each public function
 * handing its own static list to one local helper that looks a text up by its position.
 */
#include "salesforce/TiposMeta.h"

#include "core/text/ValoresSQL.h"

#include <QList>
#include <QStringList>

namespace {

QString TextoDoOrdinal(int tipo, const QStringList &textos)
{
    // The keys 0, 1, 2 … run parallel to the texts, so a text's place in its list is its code: in
    // the group list, 1 gives "VENDEDOR".
    QList<Variant> ordinais;
    for (int i = 0; i < textos.size(); ++i)
        ordinais << Variant(i);
    return MapeiaValorParaTexto(Variant(tipo), textos, ordinais);
}

} // namespace

QString TipoGrupoMetaParaTexto(int tipo)
{
    // Must keep the order of TTipoGrupoMeta, as an entry put in the middle would shift every later
    // kind.
    static const QStringList textos = {QStringLiteral("SUPERVISOR"), QStringLiteral("VENDEDOR"),
                                       QString::fromUtf8("ÁREA DE VENDA"),
                                       QStringLiteral("EMPRESA")};
    return TextoDoOrdinal(tipo, textos);
}

QString TipoItemMetaParaTexto(int tipo)
{
    // Same order as TTipoItemMeta, from 0 to 11. The mixed use of accents is part of the stored
    // values.
    static const QStringList textos = {QStringLiteral("SUPERVISOR"),
                                       QStringLiteral("VENDEDOR"),
                                       QString::fromUtf8("ÁREA DE VENDA"),
                                       QStringLiteral("FORNECEDOR"),
                                       QStringLiteral("DEPARTAMENTO"),
                                       QStringLiteral("SECAO"),
                                       QStringLiteral("CATEGORIA"),
                                       QStringLiteral("SUBCATEGORIA"),
                                       QStringLiteral("MARCA"),
                                       QString::fromUtf8("FAMÍLIA"),
                                       QStringLiteral("PRODUTO"),
                                       QStringLiteral("DISTRIBUICAO")};
    return TextoDoOrdinal(tipo, textos);
}
