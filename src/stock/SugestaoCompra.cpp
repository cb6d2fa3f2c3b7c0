#include "stock/SugestaoCompra.h"

#include "core/listings/SQLListagem.h"
#include "platform/rtl/FormatSettings.h"

#include <QRegularExpression>

namespace {

// A bound parameter for `valor`: its placeholder.
QString ParametroSugestao(QList<Variant> &valores, const Variant &valor)
{
    valores << valor;
    return QStringLiteral(":%1").arg(valores.size() - 1);
}

// The first day of the month `meses` months before the current one.
QString InicioMes(int meses)
{
    return QStringLiteral("cast(date_trunc('month', current_date) - interval '%1 month' as date)")
        .arg(meses);
}

// The program's short month names with a capital ("Jan" … "Dez") as an SQL text array, bound
// like any other value, so that the month columns never follow the server's locale.
QString NomesMesesSugestao()
{
    QStringList nomes;
    for (const QString &n : DefaultFormatSettings().ShortMonthNames)
        nomes << n.left(1).toUpper() + n.mid(1);
    return QLatin1Char('{') + nomes.join(u',') + QLatin1Char('}');
}

// Parameters are bound by their first appearance in the statement: renumbers the placeholders
// in that order and puts the values in the same order.
void NumeraPorAparicao(QString &sql, QList<Variant> &valores)
{
    static const QRegularExpression marcador(QStringLiteral("(?<![:\\w]):(\\d+)\\b"));
    QList<int> ordem; // the old number of each new one
    QString saida;
    qsizetype ultimo = 0;
    for (auto it = marcador.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int antigo = m.captured(1).toInt();
        qsizetype novo = ordem.indexOf(antigo);
        if (novo < 0) {
            novo = ordem.size();
            ordem << antigo;
        }
        saida += sql.mid(ultimo, m.capturedStart() - ultimo) + QStringLiteral(":%1").arg(novo);
        ultimo = m.capturedEnd();
    }
    saida += sql.mid(ultimo);
    QList<Variant> ordenados;
    for (int antigo : ordem)
        ordenados << valores.at(antigo);
    sql = saida;
    valores = ordenados;
}

} // namespace

QString MontaSQLSugestaoCompra(const TFiltroSugestaoCompra &f, QList<Variant> &valores)
{
    valores.clear();
    const QString empresa = ParametroSugestao(valores, f.Empresa);
    const QString fornecedor = ParametroSugestao(valores, f.Fornecedor);
    // The supplier's rows; with no supplier (0), every supplier's of the kind.
    const QString doFornecedor = QStringLiteral("(") + fornecedor +
                                 QStringLiteral(" = 0 or fpeforparcod = ") + fornecedor +
                                 QLatin1Char(')');
    // The order's product codes as an integer array, bound like any other value.
    QStringList codigos;
    for (const QString &c : f.ProdutosDoPedido)
        codigos << QString::number(c.trimmed().toInt());
    const QString presentes =
        ParametroSugestao(valores, QStringLiteral("{") + codigos.join(u',') + QStringLiteral("}"));
    const QString meses = ParametroSugestao(valores, NomesMesesSugestao());
    // The name of the month of a date expression.
    const auto nomeMes = [&meses](const QString &data) {
        return QStringLiteral("(cast(") + meses +
               QStringLiteral(" as text[]))[cast(extract(month "
                              "from ") +
               data + QStringLiteral(") as integer)]");
    };
    // The supplier package: a multiplier of 0 or none counts as one unit, so that the package
    // columns never divide by zero.
    const QString mult = QStringLiteral("coalesce(nullif(fpemult, 0), 1)");
    // Ideal, available and on-order quantities: in units (qt…) and in packages (for_…).
    const QString difUnid = QStringLiteral("(qtideal - est_qtdisp - est_qtcompra)");
    const QString difForn = QStringLiteral("(for_qtideal - for_est_qtdisp - for_est_qtcompra)");

    QString sql = QStringLiteral("select distinct * from (   select cast(case when est_pro_cod = "
                                 "any(cast(") +
                  presentes +
                  QStringLiteral(" as integer[])) then 'S' else ' ' end as varchar(1)) as "
                                 "presente, *, case when ") +
                  difUnid + QStringLiteral(" > 0 then round(") + difUnid +
                  QStringLiteral(") else 0 end as qtsug, case when ") + difUnid +
                  QStringLiteral(" < 0 then -") + difUnid +
                  QStringLiteral(" else 0 end as qtexesso, case when ") + difForn +
                  QStringLiteral(" > 0 then round(") + difForn +
                  QStringLiteral(") else 0 end as for_qtsug, case when ") + difForn +
                  QStringLiteral(" < 0 then -") + difForn +
                  QStringLiteral(" else 0 end as for_qtexesso      from (");

    // The stock rows with the supplier's figures.
    const QString margem = QStringLiteral("coalesce(formargsegest * g.girodia, 0)");
    sql +=
        QStringLiteral(
            "select est_pro_cod, est_pro_des, est_uve_cod, cast(cast(cast(fpemult as integer) "
            "as varchar(5)) || ' X ' || coalesce(est_uve_des, '') as varchar(40)) as "
            "est_uve_des, est_uve_un, est_dtultentr, est_qtultentr, est_vlultentr, ") +
        nomeMes(InicioMes(3)) + QStringLiteral(" as des_mes_ant3, ") + nomeMes(InicioMes(2)) +
        QStringLiteral(" as des_mes_ant2, ") + nomeMes(InicioMes(1)) +
        QStringLiteral(" as des_mes_ant1, ") + nomeMes(QStringLiteral("current_date")) +
        QStringLiteral(" as des_mes_atual, coalesce(qtant3, 0) as qtant3, coalesce(qtant2, 0) as "
                       "qtant2, coalesce(qtant1, 0) as qtant1, coalesce(qtatual, 0) as "
                       "qtatual, est_qt, est_qtdisp, g.girodia as est_girodia, case when "
                       "g.girodia > 0 then est_qt / g.girodia else 0 end as est_duracao, case "
                       "when g.girodia > 0 then est_qtdisp / g.girodia else 0 end as "
                       "est_duracaodisp, g.qtmin as est_qtmin, est_qtcompra, est_aprovcredicms, "
                       "est_custoreal, est_custocompra, forpze, formargsegest, fpemult, "
                       "fpecodproforn, round(g.qtmin) + ") +
        margem +
        QStringLiteral(" as qtideal, coalesce(qtant3, 0) / %1 as for_qtant3, coalesce(qtant2, "
                       "0) / %1 as for_qtant2, coalesce(qtant1, 0) / %1 as for_qtant1, "
                       "coalesce(qtatual, 0) / %1 as for_qtatual, g.girodia / %1 as "
                       "for_est_girodia, est_qtdisp / %1 as for_est_qtdisp, est_qtcompra / %1 "
                       "as for_est_qtcompra, est_qtultentr / %1 as for_est_qtultentr, "
                       "round(g.qtmin / %1) as for_est_qtmin, round((g.qtmin + ")
            .arg(mult) +
        margem +
        QStringLiteral(") / %1) as for_qtideal, est_vlultentr * %1 as for_est_vlultentr, "
                       "est_custocompra * %1 as for_est_custocompra      from sd.vw_est ")
            .arg(mult);

    // The product's registered supplier.
    sql += QStringLiteral("left join (select forparcod,forpze,formargsegest from forn) as forn "
                          "on est_forn_cod = forparcod ");

    // The order's supplier's rows of the product, by the supplier kind.
    QString tipos;
    switch (f.Tipo) {
    case TFiltroSugestaoCompra::Principal:
        tipos = QStringLiteral("fpetipo = 'P'");
        break;
    case TFiltroSugestaoCompra::Alternativo:
        tipos = QStringLiteral("fpetipo = 'A'");
        break;
    case TFiltroSugestaoCompra::PrincipalAlternativo:
        tipos = QStringLiteral("fpetipo in ('P', 'A')");
        break;
    }
    sql += QStringLiteral("left join (select fpeprocod,fpeforparcod,fpemult,fpecodproforn from "
                          "fpe where ") +
           doFornecedor + QStringLiteral(" and fpeempparcod = ") + empresa +
           QStringLiteral(" and ") + tipos + QStringLiteral(") as fpe on est_pro_cod = fpeprocod ");

    // Units sold per month: the last four months of the company up to today, the supplier's
    // products only; and in the same pass the turnover, the units sold over the last 90 days
    // (within those months) by the day, as the stock view computes it, so that the invoices are
    // read once (the view's own turnover is left unread).
    auto mes = [](int de, int ate) {
        return QStringLiteral("sum(case when fat_nf_dtemi >= ") + InicioMes(de) +
               (ate < 0 ? QStringLiteral(" and fat_nf_dtemi <= current_date")
                        : QStringLiteral(" and fat_nf_dtemi < ") + InicioMes(ate)) +
               QStringLiteral(" then coalesce(fat_qtmult, 0) else 0 end)");
    };
    sql += QStringLiteral("left join (select fat_pro_cod, ") + mes(3, 2) +
           QStringLiteral(" as qtant3, ") + mes(2, 1) + QStringLiteral(" as qtant2, ") + mes(1, 0) +
           QStringLiteral(" as qtant1, ") + mes(0, -1) +
           QStringLiteral(" as qtatual, sum(case when fat_nf_dtemi >= current_date - 90 then "
                          "fat_qtmult else 0 end) / 90.0 as giro from sd.vw_fat where "
                          "fat_nf_sta <> 'EX' and fat_opnftipo_cod in ('VE','VI','VV') and "
                          "fat_nf_dtemi >= ") +
           InicioMes(4) + QStringLiteral(" and fat_emp_cod = ") + empresa +
           QStringLiteral(" and fat_pro_cod in (select fpeprocod from fpe where ") + doFornecedor +
           QStringLiteral(" and fpeempparcod = ") + empresa +
           QStringLiteral(") group by fat_pro_cod) as vendas on vendas.fat_pro_cod = est_pro_cod ");
    // The turnover and the minimum (the registered one, else the registered supplier's lead time
    // times the turnover), as the stock view defines them.
    sql += QStringLiteral("cross join lateral (select coalesce(vendas.giro, 0) as girodia) g0 "
                          "cross join lateral (select g0.girodia, case when est_qtmin_cad > 0 "
                          "then est_qtmin_cad else coalesce(forpze * g0.girodia, 0) end as qtmin) "
                          "g ");

    sql += QStringLiteral("where est_foralinha='N' and est_emp_cod = ") + empresa +
           QStringLiteral(" and fpeforparcod is not null and ") + doFornecedor + QLatin1Char(' ');
    const QString busca = f.Busca.trimmed();
    if (!busca.isEmpty()) {
        const QString padrao = ParametroSugestao(
            valores, QStringLiteral("%") + EscapaCuringasLike(busca) + QStringLiteral("%"));
        sql += QStringLiteral(" and ( cast(est_pro_cod as varchar) like ") + padrao +
               QStringLiteral(" or est_pro_des like ") + padrao +
               QStringLiteral(" or est_uve_des like ") + padrao + QStringLiteral(" ) ");
    }
    const std::pair<int, const char *> filtrosCodigo[] = {{f.Departamento, "est_depp_cod"},
                                                          {f.Secao, "est_secp_cod"},
                                                          {f.Categoria, "est_cat_cod"},
                                                          {f.SubCategoria, "est_scat_cod"},
                                                          {f.Produto, "est_pro_cod"}};
    for (const auto &[codigo, coluna] : filtrosCodigo)
        if (codigo > 0)
            sql += QStringLiteral(" and ") + QString::fromLatin1(coluna) + QStringLiteral(" = ") +
                   ParametroSugestao(valores, codigo);
    sql += QStringLiteral("     order by est_pro_des ) as t1 ) as t2 where 1 = 1 ");

    if (f.Situacao == TFiltroSugestaoCompra::ComSugestao)
        sql += QStringLiteral("and floor(for_qtsug) > 0 ");
    else if (f.Situacao == TFiltroSugestaoCompra::ComExcesso)
        sql += QStringLiteral("and floor(for_qtexesso) > 0 ");
    sql += f.FiltroEstoqueMinimo + f.FiltroSugestao;
    switch (f.Ordenacao) {
    case TFiltroSugestaoCompra::PorCodigo:
        sql += QStringLiteral(" order by est_pro_cod");
        break;
    case TFiltroSugestaoCompra::PorDescricao:
        sql += QStringLiteral(" order by est_pro_des");
        break;
    case TFiltroSugestaoCompra::PorGiroDia:
        sql += QStringLiteral(" order by est_girodia");
        break;
    case TFiltroSugestaoCompra::SemOrdem:
        break;
    }
    if (f.Ordenacao != TFiltroSugestaoCompra::SemOrdem && f.Decrescente)
        sql += QStringLiteral(" desc");
    NumeraPorAparicao(sql, valores);
    return sql;
}

QString SQLPedidosAChegar()
{
    return QStringLiteral(
        "select  pccod,pcvltotal,pcforparcod,pardes,pcdtprog, pciqtde, pciuvemult, pciqtde * "
        "pciuvemult as qtde from pc join par on parcod = pcforparcod join pci on pcipccod = "
        "pccod and pcipcempparcod = pcempparcod where pcempparcod = :0 and pciprocod = :1 and "
        "pcsta = 'AA' order by pccod");
}
