/*
 * One table-driven builder serves all these lookups: Tabela gives the SQL pieces of the chosen
 * one, and ConsultaLookupFiscal fits them into two common templates. The pieces are constants of
 * this code, so they can be pasted into the text, while the searched value stays behind ":0".
 */
#include "reports/LookupsFiscal.h"

#include "products/CamposCadastroProduto.h"

namespace {

struct TTabelaFiscal
{
    const char *De;        // table and joins
    const char *Codigo;    // code column
    const char *Descricao; // description
    // Must be "" and not null when there is no condition, because its first character is read to
    // decide.
    const char *Restricao; // condition of both kinds ("" none)
    const char *Titulo;    // the description's title in the listing
};

// A new lookup needs its own case: the empty result at the end holds null pointers, which the
// caller would dereference.
TTabelaFiscal Tabela(TLookupFiscal lookup)
{
    switch (lookup) {
    case TLookupFiscal::Prestador:
        return {"forn join par on parcod = forparcod", "forparcod", "pardes", "", "Prestador"};
    case TLookupFiscal::ProdutoServico:
        return {"proserv", "proservcod", "proservdes", "", "Descrição"};
    case TLookupFiscal::OperacaoServico:
        return {"opnf", "opnfcod", "opnfdes", "opnftopnfcod = 'SE' and opnfsit = 'A'", "Descrição"};
    case TLookupFiscal::OperacaoTransporte:
        return {"opnf", "opnfcod", "opnfdes", "opnftopnfcod = 'CT'", "Descrição"};
    case TLookupFiscal::FornecedorFrete:
        return {"par", "parcod", "pardes",
                "exists (select 1 from cfrete where cfrete_fornecedor_cod = parcod)", "Fornecedor"};
    case TLookupFiscal::Usuario:
        return {"usu join par on parcod = usufunparcod", "usufunparcod", "pardes", "", "Usuário"};
    case TLookupFiscal::Ambiente:
        // A null menuform counts as empty, so each menu row falls in exactly one of Ambiente and
        // Rotina.
        return {"menu", "menucod", "menudes", "coalesce(menuform, '') = ''", "Ambiente"};
    case TLookupFiscal::Rotina:
        return {"menu", "menucod", "menudes", "coalesce(menuform, '') <> ''", "Rotina"};
    case TLookupFiscal::MotoristaAtivo:
        return {"mot join par on parcod = motparcod", "motparcod", "pardes",
                "coalesce(parsit, '') <> 'I'", "Motorista"};
    }
    return {};
}

} // namespace

TSQLLookupEvent ConsultaLookupFiscal(TLookupFiscal lookup)
{
    const TTabelaFiscal t = Tabela(lookup);
    const QString de = QString::fromLatin1(t.De), codigo = QString::fromLatin1(t.Codigo),
                  descricao = QString::fromLatin1(t.Descricao);
    // The " and " goes after the condition because the code or description test follows it:
    // OperacaoTransporte gives "where opnftopnfcod = 'CT' and opnfcod = :0".
    const QString restricao =
        *t.Restricao ? QString::fromLatin1(t.Restricao) + QStringLiteral(" and ") : QString();
    return ConsultasLookup(
        QStringLiteral("select %1 from %2 where %3%4 = :0").arg(descricao, de, restricao, codigo),
        QStringLiteral(
            "select %1 as \"Código\", %2 as \"%3\" from %4 where %5%2 like :0 order by 2")
            .arg(codigo, descricao, QString::fromUtf8(t.Titulo), de, restricao));
}
