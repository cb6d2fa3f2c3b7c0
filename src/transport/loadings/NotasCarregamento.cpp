/*
 * Composes the invoice queries of the loading assembly together with their parameters, and keeps
 * the running totals. Both query functions build a condition piece by piece, adding each value to
 * a parameter list as its placeholder is written, then pass the condition to one shared statement.
 * They differ in the mark, the address used and the order. The caller must run the text with the
 * array returned beside it, since the placeholder numbers are positions in that array.
 */
#include "transport/loadings/NotasCarregamento.h"

#include <QList>
#include <QStringList>

namespace {

// One row per outgoing invoice (not cancelled) with an item of an order that is not a counter
// order; `end` from the client's delivery ("ent") or billing ("cob") address.
QString SqlNotasCarregamento(const QString &marca, const QString &endereco, const QString &onde,
                             const QString &ordem)
{
    // %2 completes two column names, so "ent" reads `cliruaent` and `clibaient`. The
    // multi-argument arg() replaces all markers in one pass, so a percent sign inside `onde` is
    // not taken for a marker. The exists test keeps one row per invoice however many items
    // qualify, and an order with a NULL `pvca` passes as not 'BL'.
    return QStringLiteral(
               "select %1 as \"check\", nfnum, nfserie, nfempparcod, nfparcod, pardes, nfdemi, "
               "opnfcod, opnftopnfcod, nfvc, nfpesob, nfvol, nf_car_ordenacao, parfan, "
               "trim(coalesce(clirua%2, '') || ' ' || coalesce(clibai%2, '')) as \"end\", "
               "mundes, munufsigla, nfpvcarcod from nf join opnf on opnfcod = nfopnfcod and "
               "opnfnat = 'S' and nfsta <> 'EX' join par on parcod = nfparcod join cli on "
               "cliparcod = nfparcod left join mun on climuncodent = muncod where %3 and exists "
               "(select 1 from nfi join pv on pvcod = nfippcod and pvempparcod = nfinfempparcod "
               "and coalesce(pvca, '') <> 'BL' where nfinfnum = nfnum and nfinfserie = nfserie "
               "and nfinfempparcod = nfempparcod and nfinfparcod = nfparcod) order by %4")
        .arg(marca, endereco, onde, ordem);
}

} // namespace

TConsultaNotasCarregamento ConsultaNotasCarregamento(TListaNotasCarregamento lista,
                                                     int carregamento, int empresa,
                                                     const TFiltroNotasCarregamento &filtro)
{
    QList<Variant> parametros;
    // Stores the value and returns the placeholder of its position, so text and array stay in step
    // whichever conditions are present. Altering with municipality 5 and state "sp" gives :0
    // loading, :1 company, :2 the 5 and :3 "SP".
    const auto parametro = [&parametros](const Variant &valor) {
        parametros << valor;
        return QStringLiteral(":%1").arg(parametros.size() - 1);
    };
    // The company's marker stays open here and is filled in the cases that use it; browsing a
    // loading therefore binds no company.
    const QString livre = QStringLiteral("(coalesce(nfpvcarcod, 0) = 0 and opnftopnfcod <> 'AJ' "
                                         "and nfempparcod = %1)");
    QString marca;
    QString onde;
    switch (lista) {
    case TListaNotasCarregamento::Carregamento:
        marca = QStringLiteral("cast('X' as char(1))");
        onde = QStringLiteral("nfpvcarcod = ") + parametro(carregamento);
        break;
    case TListaNotasCarregamento::Livres:
        marca = QStringLiteral("cast('' as char(1))");
        onde = livre.arg(parametro(empresa));
        break;
    case TListaNotasCarregamento::CarregamentoELivres: {
        // Bound once and written twice, in the mark and in the condition, both as :0.
        const QString codigo = parametro(carregamento);
        marca = QStringLiteral("cast(case when nfpvcarcod = %1 then 'X' else '' end as char(1))")
                    .arg(codigo);
        // The outer parentheses matter: the filters below are joined with "and", which would
        // otherwise bind to the free invoices alone.
        onde = QStringLiteral("(nfpvcarcod = %1 or %2)").arg(codigo, livre.arg(parametro(empresa)));
        break;
    }
    }
    if (filtro.Municipio > 0)
        onde += QStringLiteral(" and climuncodent = ") + parametro(filtro.Municipio);
    if (!filtro.UF.trimmed().isEmpty())
        onde += QStringLiteral(" and munufsigla = ") + parametro(filtro.UF.trimmed().toUpper());
    return {SqlNotasCarregamento(marca, QStringLiteral("ent"), onde,
                                 QStringLiteral("nfparcod, nfnum, nfserie")),
            VarArrayOf(parametros)};
}

TConsultaNotasCarregamento ConsultaBuscaNotasCarregamento(int empresa,
                                                          const TFiltroBuscaNotasCarregamento &f)
{
    QList<Variant> parametros;
    const auto parametro = [&parametros](const Variant &valor) {
        parametros << valor;
        return QStringLiteral(":%1").arg(parametros.size() - 1);
    };
    QString onde = QStringLiteral("opnftopnfcod <> 'AJ' and nfempparcod = ") + parametro(empresa);
    if (!f.QualquerData) {
        const QString de = parametro(f.Dti);
        const QString ate = parametro(f.Dtf);
        // The cast drops any time of day, so invoices of the last day are included up to midnight.
        onde += QStringLiteral(" and cast(%1 as date) between %2 and %3")
                    .arg(f.PorSaida ? QStringLiteral("nfdsai") : QStringLiteral("nfdlan"), de, ate);
    }
    if (f.Cliente > 0)
        onde += QStringLiteral(" and nfparcod = ") + parametro(f.Cliente);
    // The typed text is matched literally: LIKE's own wildcards in it are escaped.
    const auto contem = [&](const QString &coluna, const QString &texto) {
        // Blank text adds neither a condition nor a parameter.
        if (texto.trimmed().isEmpty())
            return;
        QString literal = texto.trimmed();
        // The backslash is doubled first; done later, it would double the ones added for % and _.
        // "5_0%" becomes "5\_0\%".
        literal.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        // Comparing as text finds "12" inside 3120. A free invoice with a NULL loading drops out
        // once a loading is typed.
        onde += QStringLiteral(" and cast(%1 as varchar(254)) like '%' || %2 || '%'")
                    .arg(coluna, parametro(literal));
    };
    contem(QStringLiteral("nfnum"), f.Numero);
    contem(QStringLiteral("nfvc"), f.Valor);
    contem(QStringLiteral("nfpvcarcod"), f.Carregamento);
    return {SqlNotasCarregamento(QStringLiteral("cast('' as char(1))"), QStringLiteral("cob"), onde,
                                 QStringLiteral("nfnum, nfserie")),
            VarArrayOf(parametros)};
}

void TTotaisNotasCarregamento::AjustarTotais(int operacao, double volume, double peso, double valor)
{
    // Any negative `operacao` subtracts and anything else, zero included, adds. With -1 and a
    // value of 150, Qtde falls by 1 and Valor by 150.
    const int sinal = operacao < 0 ? -1 : 1;
    Qtde += sinal;
    Valor += sinal * valor;
    Peso += sinal * peso;
    Volume += sinal * volume;
}
