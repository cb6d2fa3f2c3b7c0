/*
 * Works out the taxes of one transferred item. LeTributacaoTransferencia reads a single row of
 * rates, codes and fixed values for the operation, product, origin and destination;
 * CalculaTributosItemTransferencia turns that row into amounts without touching the database. The
 * quantity goes to both, because the query itself computes the Simples credit, which the
 * calculation copies as is. ConfereDadosTributacaoTransferencia runs its own query over the same
 * joins and answers with a refusal text, empty when the tax data is complete enough.
 */
#include "stock/TributosTransferencia.h"

#include "core/data/ConsultaSQL.h"
#include "invoicing/other/TributosOutrasNFEs.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/Variant.h"

TTributosItemTransferencia CalculaTributosItemTransferencia(const TLinhaTributacaoTransferencia &l,
                                                            double q, double m, double v)
{
    // ICMS, IPI and substitution amounts are kept to 4 decimals, PIS and COFINS to 2.
    auto quatro = [](double x) { return RoundTo(x, -4); };
    auto duas = [](double x) { return RoundTo(x, -2); };
    TTributosItemTransferencia t;
    // Values.
    t.nfivl = m * v * q;
    // The unit value carries the multiplier m, while nfipvlunit keeps v as given: m = 2, v = 5, q
    // = 10 give 10, 5 and a total of 100.
    t.nfivlunit = t.nfivltabunit = m * v;
    t.nfipvlunit = t.nfipvltabunit = v;
    // ICMS.
    t.nficfopcod = l.Cfop;
    t.nficstcod = l.Cst;
    t.nfivlpautaicms = l.Pauta;
    t.nfialiqicms = l.AliqIcms;
    t.nfipercredbcicms = l.PercRbcIcms;
    // Anything but exactly "S", an empty text included, is taxed.
    if (l.Isento != QLatin1String("S")) {
        double base = t.nfivl;
        // The pauta wins over the percentage and replaces the value by an amount per unit of q.
        // The percentage is the part that stays taxable, not the part removed.
        if (l.Pauta > 0)
            base = q * l.Pauta;
        else if (l.PercRbcIcms > 0)
            base = quatro(t.nfivl * l.PercRbcIcms / 100);
        t.nfibcicms = base;
        t.nfivlicms = quatro(base * t.nfialiqicms / 100);
        // What the base leaves out: a value of 100 at 60 percent gives a base of 60 and 40 here;
        // at a rate of 18 the ICMS is 10.80.
        t.nfivloutros = t.nfivl - base;
    } else {
        t.nfivlisento = t.nfivl;
    }
    // Simples credit.
    t.nficsosncod = l.CsosnCod;
    t.nfialiqcredsn = l.PercCredSN;
    t.nfivlcredicmssn = l.VlCredIcmsSN;
    // Substitution parameters.
    t.nfialiqicmsst = l.AliqIcmsRet;
    t.nfivlpautaicmsst = l.PautaRet;
    t.nfipercredbcicmsst = l.PercRbcIcmsRet;
    // IPI and substitution values.
    if (l.OpnfSta == QLatin1String("GC") || l.OpnfSta == QLatin1String("C")) {
        t.nfialiqipi = l.PercIpi;
        t.nfivlipi = quatro(t.nfivl * l.PercIpi / 100);
        // The substitution base is the pauta times q, or else the value plus IPI, reduced when a
        // percentage exists. IPI must therefore be computed first.
        if (l.AliqIcmsRet > 0) {
            double s;
            if (l.PautaRet > 0)
                s = q * l.PautaRet;
            else if (t.nfipercredbcicmsst > 0)
                s = quatro((t.nfivl + t.nfivlipi) * t.nfipercredbcicmsst / 100);
            else
                s = quatro(t.nfivl + t.nfivlipi);
            // The margin is applied to whichever base was chosen, the pauta one included: 110 (100
            // plus 10 of IPI) with an AliqIva of 40 becomes 154.
            s = quatro((l.AliqIva / 100 + 1) * s);
            t.nfibcicmsst = s;
            // The item's own ICMS is deducted, so it has to be set by now: 154 at 18 percent is
            // 27.72, less 10.80 leaves 16.92.
            t.nfivlicmsst = quatro(s * l.AliqIcmsRet / 100 - t.nfivlicms);
        }
    }
    t.nficstipicod = l.IpiCst;
    // Repeated outside the status test so that the rate is recorded for other statuses too, where
    // no IPI amount is computed.
    t.nfialiqipi = l.PercIpi;
    // PIS and COFINS (one CST for both).
    t.nficstpiscofinscod = l.PisCst;
    t.nfialiqpis = l.PisAliq;
    t.nfivlpautapis = l.PisVlPauta;
    // A positive pauta charges by quantity and the percentage is then ignored; COFINS below
    // follows the same rule with its own pauta.
    t.nfivlpis = t.nfivlpautapis > 0 ? duas(t.nfivlpautapis * q / 100)
                                     : duas((t.nfivl - t.nfivldesc) * t.nfialiqpis / 100);
    t.nfialiqcofins = l.CofinsAliq;
    t.nfivlpautacofins = l.CofinsVlPauta;
    t.nfivlcofins = t.nfivlpautacofins > 0 ? duas(t.nfivlpautacofins * q / 100)
                                           : duas((t.nfivl - t.nfivldesc) * t.nfialiqcofins / 100);
    t.nficbenef = l.CBenef;
    return t;
}

// Where the operation's flag is 'S', its own CFOP, IPI or PIS/COFINS data override the product's
// or the gt row's. The joins take placeholders :1 to :3, between the quantity (:0) and the
// operation (:4). Since gt is left joined, a missing match still yields a row, with those columns
// null.
const QString SQLTributacaoTransferencia =
    QStringLiteral(
        "select"
        " case when opnfcfop = 'S' and munufsigla = lpuf then opnfcfopcode"
        " when opnfcfop = 'S' then opnfcfopcodi else gtcfopcod end as cfopcod,"
        " gtcst as cst, estvlpautaicms as pauta, gtpercredbc as percrbcicms,"
        " gtaliqicms as aliqicms, gtisento as isento, estvlpautast as pautaret,"
        " gtstaliqicms as aliqicmsret, gtstpercredbc as percrbcicmsret, gtstiva as aliqiva,"
        " case when opnfipi = 'S' then opnfaliqipi else estaliqipi end as percipi,"
        " case when opnfipi = 'S' then opnfcstipi else estcstipicod end as ipi_cst,"
        " case when opnfpiscofins = 'S' then opnfpis else cstpiscofins_aliq_pis end as pisaliq,"
        " case when opnfpiscofins = 'S' then opnfpis_cst else estcstpiscofinscod end as piscst,"
        " case when opnfpiscofins = 'S' then opnfpis_aliqvalor else estvlpautapis end"
        " as pisvlpauta,"
        " case when opnfpiscofins = 'S' then opnfcofins else cstpiscofins_aliq_cofins end"
        " as cofinsaliq,"
        " case when opnfpiscofins = 'S' then opnfcofins_aliqvalor else estvlpautacofins end"
        " as cofinsvlpauta,"
        " gtcsosncod, gtperccredicmssn as gtpcredsn_transf,"
        " round(cast(:0 as numeric) * estcustoreal * cast(coalesce(gtperccredicmssn, 0) as "
        "numeric) / 100, 4) as vcredicmssn,"
        " opnfsta, ben_cbenef"
        " from opnf") +
    JuncoesTributacaoItem(1) +
    QStringLiteral(" left join cstpiscofins on cstpiscofinscod = estcstpiscofinscod and "
                   "cstpiscofins_regtribcod = regtribcod"
                   " left join gt on gtcod = ") +
    GrupoTributacaoItem() +
    QStringLiteral(" left join beneficios on ben_id = gt_ben_id"
                   " where opnfcod = :4 order by lpcod limit 1");

std::optional<TLinhaTributacaoTransferencia>
LeTributacaoTransferencia(int operacao, int produto, int origem, int destino, double quantidade)
{
    // The values must stay in placeholder order, :0 to :4.
    std::unique_ptr<TQuery> q = AbreConsultaSQL(
        SQLTributacaoTransferencia, VarArrayOf({quantidade, produto, origem, destino, operacao}));
    if (q->IsEmpty())
        return std::nullopt;
    auto f = [&q](const char *campo) -> TField & {
        return q->FieldByName(QString::fromLatin1(campo));
    };
    TLinhaTributacaoTransferencia l;
    l.Cfop = f("cfopcod").AsString();
    l.Cst = f("cst").AsString();
    l.Pauta = f("pauta").AsFloat();
    l.PercRbcIcms = f("percrbcicms").AsFloat();
    l.AliqIcms = f("aliqicms").AsFloat();
    l.Isento = f("isento").AsString();
    l.PautaRet = f("pautaret").AsFloat();
    l.AliqIcmsRet = f("aliqicmsret").AsFloat();
    l.PercRbcIcmsRet = f("percrbcicmsret").AsFloat();
    l.AliqIva = f("aliqiva").AsFloat();
    l.PercIpi = f("percipi").AsFloat();
    l.IpiCst = f("ipi_cst").AsString();
    l.PisAliq = f("pisaliq").AsFloat();
    l.PisCst = f("piscst").AsString();
    l.PisVlPauta = f("pisvlpauta").AsFloat();
    l.CofinsAliq = f("cofinsaliq").AsFloat();
    l.CofinsVlPauta = f("cofinsvlpauta").AsFloat();
    l.CsosnCod = f("gtcsosncod").AsString();
    l.PercCredSN = f("gtpcredsn_transf").AsFloat();
    l.VlCredIcmsSN = f("vcredicmssn").AsFloat();
    // Trimmed because the calculation compares it exactly with "GC" and "C"; padding would skip
    // IPI and substitution.
    l.OpnfSta = f("opnfsta").AsString().trimmed();
    l.CBenef = f("ben_cbenef").AsString();
    return l;
}

QString ConfereDadosTributacaoTransferencia(int operacao, int produto, int origem, int destino)
{
    // There is no quantity here, so the joins number from :0 and the operation is :3. The
    // regra_ncm column looks for a rule by NCM and states, ignoring the regime, to tell the two
    // final refusals apart.
    std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select proncm, ") + GrupoTributacaoItem() +
            QStringLiteral(" as gtcod, empregtribcod, empparcod, par.pardes, exists(select 1 "
                           "from trib t2 where t2.tribncm = proncm and t2.tribuforig = munufsigla "
                           "and t2.tribufdest = lpuf) as regra_ncm from opnf") +
            JuncoesTributacaoItem(0) +
            QStringLiteral(" join preco on precolpcod = lpcod and precoprocod = procod"
                           " where opnfcod = :3 order by lpcod limit 1"),
        VarArrayOf({produto, origem, destino, operacao}));
    if (q->IsEmpty())
        return MensagemSemTributacaoTransferencia;
    // Checked before the gt code, so a refusal about the NCM or the regime takes precedence over a
    // missing rule.
    const QString recusa = RecusaNcmRegimeTributacao(*q);
    if (!recusa.isEmpty())
        return recusa;
    const QString ncm = q->FieldByName(QStringLiteral("proncm")).AsString().trimmed();
    if (q->FieldByName(QStringLiteral("gtcod")).AsInteger() <= 0) {
        // An NCM rule of these states under another regime only.
        if (q->FieldByName(QStringLiteral("regra_ncm")).AsBoolean())
            return QStringLiteral(
                       "Tributação não cadastrada para o Regime desse produto\r\n NCM: ") +
                   ncm + QLatin1Char('!');
        // Reached when no trib row exists for this NCM between the two states under any regime.
        return QStringLiteral("Tributação não cadastrada para esse produto.\r\n NCM: ") + ncm +
               QLatin1Char('!');
    }
    return QString();
}
