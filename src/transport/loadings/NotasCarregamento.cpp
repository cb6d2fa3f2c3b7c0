#include "transport/loadings/NotasCarregamento.h"

#include <QList>
#include <QStringList>

TConsultaNotasCarregamento ConsultaNotasCarregamento(TListaNotasCarregamento lista,
                                                     int carregamento, int empresa,
                                                     const TFiltroNotasCarregamento &filtro)
{
    QList<Variant> parametros;
    const auto parametro = [&parametros](const Variant &valor) {
        parametros << valor;
        return QStringLiteral(":%1").arg(parametros.size() - 1);
    };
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
        const QString codigo = parametro(carregamento);
        marca = QStringLiteral("cast(case when nfpvcarcod = %1 then 'X' else '' end as char(1))")
                    .arg(codigo);
        onde = QStringLiteral("(nfpvcarcod = %1 or %2)").arg(codigo, livre.arg(parametro(empresa)));
        break;
    }
    }
    if (filtro.Municipio > 0)
        onde += QStringLiteral(" and climuncodent = ") + parametro(filtro.Municipio);
    if (!filtro.UF.trimmed().isEmpty())
        onde += QStringLiteral(" and munufsigla = ") + parametro(filtro.UF.trimmed().toUpper());
    const QString sql =
        QStringLiteral(
            "select %1 as \"check\", nfnum, nfserie, nfempparcod, nfparcod, pardes, nfdemi, "
            "opnfcod, opnftopnfcod, nfvc, nfpesob, nfvol, nf_car_ordenacao, parfan, "
            "trim(coalesce(cliruaent, '') || ' ' || coalesce(clibaient, '')) as \"end\", "
            "mundes, munufsigla from nf join opnf on opnfcod = nfopnfcod and opnfnat = 'S' and "
            "nfsta <> 'EX' join par on parcod = nfparcod join cli on cliparcod = nfparcod left "
            "join mun on climuncodent = muncod where %2 and exists (select 1 from nfi join pv on "
            "pvcod = nfippcod and pvempparcod = nfinfempparcod and coalesce(pvca, '') <> 'BL' "
            "where nfinfnum "
            "= nfnum and nfinfserie = nfserie and nfinfempparcod = nfempparcod and nfinfparcod "
            "= nfparcod) order by nfparcod, nfnum, nfserie")
            .arg(marca, onde);
    return {sql, VarArrayOf(parametros)};
}

void TTotaisNotasCarregamento::AjustarTotais(int operacao, double volume, double peso, double valor)
{
    const int sinal = operacao < 0 ? -1 : 1;
    Qtde += sinal;
    Valor += sinal * valor;
    Peso += sinal * peso;
    Volume += sinal * volume;
}
