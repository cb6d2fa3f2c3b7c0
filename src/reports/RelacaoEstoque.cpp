/*
 * Builds the stock relation's SQL in pieces and wraps the same pieces into a printable listing.
 * SelecaoRelacaoEstoque writes the select and joins, CondicoesRelacaoEstoque the where conditions,
 * and the listing's Consulta turns report parameters into a TFiltrosRelacaoEstoque and feeds it to
 * both. The functions only produce text and leave binding to the caller, so markers and bound
 * values must be kept in the same order.
 */
#include "reports/RelacaoEstoque.h"

#include "core/printing/ListagemRelatorio.h"

namespace {

// The quantity as shown: an alternative packaging's in packagings, rounded to 2 decimals.
QString QuantidadeEmbalagem(const QString &expressao, const QString &nome)
{
    // The expression goes in twice, and the parentheses matter for a sum or difference: with 30 in
    // stock, 6 reserved and a multiplier of 12, (30-6)/12 gives 2, while without them only the
    // last term would be divided. A product without a packaging row has a null uvetipo and takes
    // the else branch, undivided.
    return QStringLiteral("case when uvetipo = 'A' then round(cast((%1)/uvemult as numeric),2) "
                          "else round(cast(%1 as numeric),2) end as %2")
        .arg(expressao, nome);
}

} // namespace

// The packaging join gives one row per packaging, so a product with three packagings appears three
// times for each stock row unless the packaging filter narrows it. Aliases such as estqtde repeat
// a column's name, but the where conditions still compare the stored column, not the rounded
// figure.
QString SelecaoRelacaoEstoque(const TFiltrosRelacaoEstoque &f, const QString &fornecedor)
{
    QStringList l{
        QStringLiteral("select estempparcod, parcod, pardes, estprocod, prodes, proref, uvecod, "
                       "uvedes, uveun,"),
        QuantidadeEmbalagem(QStringLiteral("estqtde"), QStringLiteral("estqtde")) +
            QLatin1Char(','),
        QuantidadeEmbalagem(QStringLiteral("estqtdecont"), QStringLiteral("estqtdecont")) +
            QLatin1Char(','),
        QuantidadeEmbalagem(
            QStringLiteral("estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg"),
            QStringLiteral("qtdedisp")) +
            QLatin1Char(','),
        QStringLiteral("round(cast(estqtdemin as numeric),1) as estqtdemin"),
        QStringLiteral("from pro"),
        QStringLiteral("join est on estprocod=procod"),
        QStringLiteral("left join marcas on marcascod=promarcascod"),
        QStringLiteral("left join uve on uveprocod=procod")};
    // With a supplier, that supplier's row; otherwise the principal supplier.
    if (f.Fornecedor)
        l << QStringLiteral("left join fpe on fpeprocod=estprocod and fpeempparcod = "
                            "estempparcod and fpeforparcod = ") +
                 fornecedor;
    else
        l << QStringLiteral("left join fpe on fpeprocod=estprocod and fpeempparcod = "
                            "estempparcod and fpetipo = 'P'");
    // These are left joins, so a product with no matching supplier row stays in the list with an
    // empty supplier.
    l << QStringLiteral("left join par on fpeforparcod=parcod")
      << QStringLiteral("left join depp on deppcod=prodeppcod")
      << QStringLiteral("left join secp on secpcod=prosecpcod")
      << QStringLiteral("left join cat on catcod=procatcod")
      << QStringLiteral("left join scat on scatcod=proscatcod");
    return l.join(QLatin1Char('\n'));
}

QStringList CondicoesRelacaoEstoque(const TFiltrosRelacaoEstoque &f,
                                    const std::function<QString(const Variant &)> &valor)
{
    // Out of line is 'S'; a row that never said so is in line.
    QStringList c{QStringLiteral("coalesce(estforalinha,'N')<>'S'")};
    // Binds a value only when its condition is written, so markers and values stay in step. Only
    // an absent code is skipped; a code of 0 still filters.
    const auto codigo = [&](const std::optional<qint64> &v, const char *condicao) {
        if (v)
            c << QString::fromLatin1(condicao) + valor(Variant(*v));
    };
    codigo(f.Produto, "estprocod=");
    codigo(f.Empresa, "estempparcod=");
    if (f.DisponivelVenda)
        c << QStringLiteral("estdispven='S'");
    // The join alone would keep products this supplier does not sell, with its columns null; this
    // condition drops them.
    codigo(f.Fornecedor, "fpeforparcod=");
    codigo(f.Departamento, "prodeppcod=");
    codigo(f.Secao, "prosecpcod=");
    codigo(f.Categoria, "procatcod=");
    codigo(f.Subcategoria, "proscatcod=");
    codigo(f.Marca, "promarcascod=");
    codigo(f.Familia, "profamcod=");
    static const char *const minimo[] = {nullptr, "estqtde > estqtdemin", "estqtde = estqtdemin",
                                         "estqtde < estqtdemin"};
    // The bounds check keeps index 0, a null pointer, and any value outside the table from being
    // read; such values add no condition.
    if (f.EstoqueMinimo >= 1 && f.EstoqueMinimo <= 3)
        c << QString::fromLatin1(minimo[f.EstoqueMinimo]);
    if (f.Situacao == 1)
        c << QStringLiteral("estqtdebloq > 0");
    else if (f.Situacao == 2)
        c << QStringLiteral("estqtdepend > 0");
    // Choice 2 takes negative stock together with zero.
    if (f.Qtde == 1)
        c << QStringLiteral("estqtde>0");
    else if (f.Qtde == 2)
        c << QStringLiteral("estqtde<=0");
    // Either choice also drops products without a packaging row, because a null uvetipo equals
    // neither letter.
    if (f.Embalagem == 1)
        c << QStringLiteral("uvetipo = 'P'");
    else if (f.Embalagem == 2)
        c << QStringLiteral("uvetipo = 'A'");
    return c;
}

QString OrdemRelacaoEstoque(int ordem)
{
    static const char *const ordens[] = {"estprocod", "prodes", "proref", "estqtde"};
    // An index of -1 or 7 falls back to "prodes". The report sorts through its own Ordens list
    // instead, which holds the same four columns in the same sequence, so a change belongs in
    // both.
    return QString::fromLatin1(ordem >= 0 && ordem <= 3 ? ordens[ordem] : ordens[1]);
}

std::shared_ptr<TListagemRelatorio> ListagemRelacaoEstoque()
{
    using F = TFormatoColunaRelatorio;
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Relação de Estoque");
    l->Paisagem = true;
    // The second item of each entry must match a column or alias of SelecaoRelacaoEstoque.
    l->Colunas = {{"Código", "estprocod", 1.6, F::Inteiro},
                  {"Ref", "proref", 2.0},
                  {"Descrição", "prodes", 7.0},
                  {"Embalagem", "uvedes", 3.6},
                  {"Qtde. Cont.", "estqtdecont", 2.2, F::Quantidade},
                  {"Qtde", "estqtde", 2.2, F::Quantidade},
                  {"Qtde. Disp.", "qtdedisp", 2.2, F::Quantidade},
                  {"Qtde Mín.", "estqtdemin", 2.2, F::Quantidade}};
    // The position of each choice text is the number CondicoesRelacaoEstoque tests: "Qtde <
    // Estoque mínimo" stands at 3 and selects the third comparison. Reordering the texts would
    // make the filter line describe another filter.
    l->Filtros = {
        {"P_EMP", "Empresa", {}},
        {"P_PRO", "Produto", {}},
        {"P_FORN", "Fornecedor", {}},
        {"P_DEPP", "Departamento", {}},
        {"P_SECP", "Seção", {}},
        {"P_CAT", "Categoria", {}},
        {"P_SCAT", "SubCategoria", {}},
        {"P_MARCA", "Marcas", {}},
        {"P_FAM", "Família", {}},
        {"P_QTDE", "Qtde.", {"Todos", "Estoque positivo", "Estoque zerado"}},
        {"P_ESTMIN",
         "Estoque mínimo",
         {"Todos", "Qtde > Estoque mínimo", "Qtde = Estoque mínimo", "Qtde < Estoque mínimo"}},
        {"P_SIT", "Situação", {"Todos", "Bloqueados", "Avariados"}},
        {"P_UVE", "Embalagem", {"Todas", "Principal", "Alternativa"}}};
    l->ParametroOrdem = QStringLiteral("P_ORDEM");
    l->Ordens = {{"Codigo", "estprocod"},
                 {"Descrição", "prodes"},
                 {"Referência", "proref"},
                 {"Qtde", "estqtde"}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        TFiltrosRelacaoEstoque f;
        f.Empresa = p.Inteiro(QStringLiteral("P_EMP"));
        f.Produto = p.Inteiro(QStringLiteral("P_PRO"));
        f.Fornecedor = p.Inteiro(QStringLiteral("P_FORN"));
        f.Departamento = p.Inteiro(QStringLiteral("P_DEPP"));
        f.Secao = p.Inteiro(QStringLiteral("P_SECP"));
        f.Categoria = p.Inteiro(QStringLiteral("P_CAT"));
        f.Subcategoria = p.Inteiro(QStringLiteral("P_SCAT"));
        f.Marca = p.Inteiro(QStringLiteral("P_MARCA"));
        f.Familia = p.Inteiro(QStringLiteral("P_FAM"));
        f.Qtde = p.Indice(QStringLiteral("P_QTDE"));
        f.EstoqueMinimo = p.Indice(QStringLiteral("P_ESTMIN"));
        f.DisponivelVenda = p.Sim(QStringLiteral("P_DISPVENDA"));
        f.Situacao = p.Indice(QStringLiteral("P_SIT"));
        f.Embalagem = p.Indice(QStringLiteral("P_UVE"));
        // The supplier must be bound before any condition asks for a marker, since the select
        // already contains ":0". It is then bound again for the where condition: with supplier 7
        // and product 10 the values are 7, 10, 7.
        TConsultaRelatorio c(SelecaoRelacaoEstoque(f, QStringLiteral(":0")));
        if (f.Fornecedor)
            c.Valor(Variant(*f.Fornecedor)); // the join's :0, the first value bound
        const auto valor = [&c](const Variant &v) { return c.Valor(v); };
        for (const QString &condicao : CondicoesRelacaoEstoque(f, valor))
            c.Condicao(condicao);
        return c;
    };
    return l;
}

void RegistrarRelatorioRelacaoEstoque()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_relacao_estoque"), ListagemRelacaoEstoque());
}
