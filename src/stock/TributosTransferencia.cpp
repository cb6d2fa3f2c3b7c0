#include "stock/TributosTransferencia.h"

#include "platform/rtl/MathUtils.h"

TTributosItemTransferencia CalculaTributosItemTransferencia(const TLinhaTributacaoTransferencia &l,
                                                            double q, double m, double v)
{
    auto quatro = [](double x) { return RoundTo(x, -4); };
    auto duas = [](double x) { return RoundTo(x, -2); };
    TTributosItemTransferencia t;
    // Values.
    t.nfivl = m * v * q;
    t.nfivlunit = t.nfivltabunit = m * v;
    t.nfipvlunit = t.nfipvltabunit = v;
    // ICMS.
    t.nficfopcod = l.Cfop;
    t.nficstcod = l.Cst;
    t.nfivlpautaicms = l.Pauta;
    t.nfialiqicms = l.AliqIcms;
    t.nfipercredbcicms = l.PercRbcIcms;
    if (l.Isento != QLatin1String("S")) {
        double base = t.nfivl;
        if (l.Pauta > 0)
            base = q * l.Pauta;
        else if (l.PercRbcIcms > 0)
            base = quatro(t.nfivl * l.PercRbcIcms / 100);
        t.nfibcicms = base;
        t.nfivlicms = quatro(base * t.nfialiqicms / 100);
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
        if (l.AliqIcmsRet > 0) {
            double s;
            if (l.PautaRet > 0)
                s = q * l.PautaRet;
            else if (t.nfipercredbcicmsst > 0)
                s = quatro((t.nfivl + t.nfivlipi) * t.nfipercredbcicmsst / 100);
            else
                s = quatro(t.nfivl + t.nfivlipi);
            s = quatro((l.AliqIva / 100 + 1) * s);
            t.nfibcicmsst = s;
            t.nfivlicmsst = quatro(s * l.AliqIcmsRet / 100 - t.nfivlicms);
        }
    }
    t.nficstipicod = l.IpiCst;
    t.nfialiqipi = l.PercIpi;
    // PIS and COFINS (one CST for both).
    t.nficstpiscofinscod = l.PisCst;
    t.nfialiqpis = l.PisAliq;
    t.nfivlpautapis = l.PisVlPauta;
    t.nfivlpis = t.nfivlpautapis > 0 ? duas(t.nfivlpautapis * q / 100)
                                     : duas((t.nfivl - t.nfivldesc) * t.nfialiqpis / 100);
    t.nfialiqcofins = l.CofinsAliq;
    t.nfivlpautacofins = l.CofinsVlPauta;
    t.nfivlcofins = t.nfivlpautacofins > 0 ? duas(t.nfivlpautacofins * q / 100)
                                           : duas((t.nfivl - t.nfivldesc) * t.nfialiqcofins / 100);
    t.nficbenef = l.CBenef;
    return t;
}
