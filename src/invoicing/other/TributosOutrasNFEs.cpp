/*
 * Works out the taxes of one invoice item: it reads the tax row from the database, derives the
 * figures from it and says why an item may lack its tax data. LeTributacaoOutrasNFEs returns a row
 * that PropoeTributosOutrasNFEs turns into a first set of edits and CalculaPisCofinsOutrasNFEs
 * into PIS and COFINS. The Recalcula functions then work only on the edits and the numbers passed
 * in, without going back to the database. ConfereDadosTributacaoOutrasNFEs is a separate check
 * built on the same joins and group expression, so both look for the tax group in the same way.
 */
#include "invoicing/other/TributosOutrasNFEs.h"

#include "core/data/ConsultaPreparada.h"
#include "core/data/ConsultaSQL.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/Variant.h"

#include <QLocale>

namespace {

// RoundTo takes a power of ten, so -2 keeps two decimals: 12.3456 becomes 12.35.
double Duas(double x)
{
    return RoundTo(x, -2);
}

double Quatro(double x)
{
    return RoundTo(x, -4);
}

// The comparison is exact, so the code must arrive without padding; LeTributacaoOutrasNFEs trims
// it.
bool ComIpiESt(const QString &sta)
{
    return sta == QLatin1String("GC") || sta == QLatin1String("C");
}

} // namespace

double LeNumeroEditOutrasNFEs(const QString &texto)
{
    QString s = texto.trimmed();
    // The thousands points have to go before the comma becomes a point, or the decimal separator
    // would be removed too. "1.234,56" passes through "1234,56" to 1234.56, while a text typed as
    // "2.5" reads as 25.
    s.remove(QLatin1Char('.'));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = s.toDouble(&ok);
    return ok ? v : 0;
}

QString FormataNumeroEditOutrasNFEs(double valor)
{
    // The locale is fixed so that the text does not depend on the machine's settings and
    // LeNumeroEditOutrasNFEs can read it back: 1234.5 gives "1.234,50". Decimals past the second
    // are lost on the way, so a proposed 12.3456 comes back as 12.35.
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor, 'f', 2);
}

void PropoeTributosOutrasNFEs(const TLinhaTributacaoOutrasNFEs &l, double q, double v, double m,
                              TTributosItemOutrasNFEs &t)
{
    const double valorItem = q * v * m;
    t.nficfopcod = l.Cfop;
    t.nficstcod = l.Cst;
    t.nfivlpautaicms = l.PautaIcms;
    t.nfialiqicms = l.AliqIcms;
    // The first rule that applies sets the base: pauta, then percentage, then the full item value.
    // PercRbcIcms is the part of the value that is kept, not the part cut: 1000 at 60 gives a base
    // of 600. When none applies the rate is not positive and the base in t is left alone.
    if (l.PautaIcms > 0)
        t.nfibcicms = q * l.PautaIcms;
    else if (l.PercRbcIcms > 0)
        t.nfibcicms = Quatro(valorItem * l.PercRbcIcms / 100);
    else if (l.AliqIcms > 0)
        t.nfibcicms = valorItem;
    t.nfivlicms = Quatro(t.nfibcicms * t.nfialiqicms / 100);
    t.nficsosncod = l.CsosnCod;
    t.nfialiqcredsn = l.PercCredSN;
    t.nfivlcredicmssn = l.VlCredIcmsSN;
    t.nfialiqicmsst = l.AliqIcmsSt;
    t.nfivlpautaicmsst = l.PautaSt;
    // The order matters here: the ST base includes the IPI just computed, and the ST value deducts
    // the ICMS computed above. For other operations the IPI value and the ST base and value keep
    // what t already held.
    if (ComIpiESt(l.OpnfSta)) {
        t.nfivlipi = Quatro(valorItem * l.AliqIpi / 100);
        if (l.AliqIcmsSt > 0) {
            // Example without pauta: an item of 1000 with 10% IPI gives 1100, an Iva of 40 raises
            // it to 1540, and 18% of that is 277.20. Less an own ICMS of 180, the ST value is
            // 97.20. With a pauta, quantity × pauta replaces the 1100 and IPI does not enter the
            // base, but Iva is still added.
            double base = l.PautaSt > 0 ? q * l.PautaSt : Quatro(valorItem + t.nfivlipi);
            base = Quatro(base * (1 + l.Iva / 100));
            t.nfibcicmsst = base;
            t.nfivlicmsst = Quatro(base * l.AliqIcmsSt / 100 - t.nfivlicms);
        }
    }
    t.nficstipicod = l.CstIpi;
    t.nfialiqipi = l.AliqIpi;
    // Fills the four edits of one tax through references. With a rate of zero the base stays as it
    // was and the value becomes 0.
    auto ibsCbs = [&](double aliq, double red, double &a, double &bc, double &vl, double &pr) {
        a = aliq;
        if (aliq > 0)
            bc = valorItem;
        pr = red;
        vl = Quatro(bc * aliq / 100);
    };
    ibsCbs(l.AliqIbsMun, l.RedIbsMun, t.nfiibsaliqmun, t.nfiibsbcmun, t.nfiibsvlmun,
           t.nfiibspercredmun);
    ibsCbs(l.AliqIbsUf, l.RedIbsUf, t.nfiibsaliquf, t.nfiibsbcuf, t.nfiibsvluf, t.nfiibspercreduf);
    ibsCbs(l.AliqCbs, l.RedCbs, t.nficbsaliq, t.nficbsbc, t.nficbsvl, t.nficbspercred);
}

void RecalculaIcmsOutrasNFEs(TTributosItemOutrasNFEs &t, double q)
{
    // Only a pauta replaces the base; otherwise the base in the edit stands, so a typed one
    // survives. The base must be settled before the value that is taken from it.
    if (t.nfivlpautaicms > 0)
        t.nfibcicms = Duas(q * t.nfivlpautaicms);
    t.nfivlicms = Duas(t.nfibcicms * t.nfialiqicms / 100);
}

void RecalculaCredSNOutrasNFEs(TTributosItemOutrasNFEs &t, double valor)
{
    t.nfivlcredicmssn = Duas(valor * t.nfialiqcredsn / 100);
}

void RecalculaIcmsStOutrasNFEs(TTributosItemOutrasNFEs &t, double q)
{
    if (t.nfivlpautaicmsst > 0)
        t.nfibcicmsst = Duas(q * t.nfivlpautaicmsst);
    t.nfivlicmsst = Duas(t.nfibcicmsst * t.nfialiqicmsst / 100);
}

void RecalculaIpiOutrasNFEs(TTributosItemOutrasNFEs &t, double q, double v, double m)
{
    // A pauta takes precedence over the rate and ignores price and multiplier: 10 at a pauta of
    // 0.50 gives 5.00.
    t.nfivlipi =
        t.nfivlpautaipi > 0 ? Duas(q * t.nfivlpautaipi) : Duas(v * m * q * t.nfialiqipi / 100);
}

double ValorIbsCbsOutrasNFEs(double base, double aliquota, double reducao)
{
    // The amount is rounded before the reduction, so the result can differ by a cent from a single
    // rounding at the end. Base 1000 at 8.8% gives 88.00, and a reduction of 60 leaves 35.20. A
    // reduction of 100 gives 0.
    const double montante = Duas(base * aliquota / 100);
    if (reducao > 0 && base > 0)
        return Duas((1 - reducao / 100) * montante);
    return montante;
}

void RecalculaIbsMunOutrasNFEs(TTributosItemOutrasNFEs &t)
{
    t.nfiibsvlmun = ValorIbsCbsOutrasNFEs(t.nfiibsbcmun, t.nfiibsaliqmun, t.nfiibspercredmun);
}

void RecalculaIbsUfOutrasNFEs(TTributosItemOutrasNFEs &t)
{
    t.nfiibsvluf = ValorIbsCbsOutrasNFEs(t.nfiibsbcuf, t.nfiibsaliquf, t.nfiibspercreduf);
}

void RecalculaCbsOutrasNFEs(TTributosItemOutrasNFEs &t)
{
    t.nficbsvl = ValorIbsCbsOutrasNFEs(t.nficbsbc, t.nficbsaliq, t.nficbspercred);
}

TPisCofinsItemOutrasNFEs CalculaPisCofinsOutrasNFEs(const TLinhaTributacaoOutrasNFEs &l, double q,
                                                    double valorItem, double desconto)
{
    TPisCofinsItemOutrasNFEs p;
    p.nficstpiscofinscod = l.PisCst;
    // The discount counts only when the rate is used: (1000 - 100) at 1.65% gives 14.85. With a
    // pauta the item value plays no part: 10 at a pauta of 250 gives 25.00.
    auto valor = [&](double aliq, double pauta) {
        return pauta > 0 ? Duas(q * pauta / 100) : Duas((valorItem - desconto) * aliq / 100);
    };
    p.nfialiqpis = l.PisAliq;
    p.nfivlpautapis = l.PisPauta;
    p.nfivlpis = valor(l.PisAliq, l.PisPauta);
    p.nfialiqcofins = l.CofinsAliq;
    p.nfivlpautacofins = l.CofinsPauta;
    p.nfivlcofins = valor(l.CofinsAliq, l.CofinsPauta);
    p.nficbenef = l.CBenef;
    return p;
}

// The text must follow a "from" clause and takes three consecutive parameters starting at p, so
// the caller numbers its own around them. The inner joins drop the row when product, stock,
// company or price list is missing; the rules are left joins, so a missing rule still yields a row
// with a null group. Several price lists for one state would repeat the row, which is why both
// statements here end in "order by lpcod limit 1".
QString JuncoesTributacaoItem(int p)
{
    return QStringLiteral(
               " join pro on procod = :%1"
               " join est on estprocod = procod and estempparcod = :%2"
               " join emp on empparcod = estempparcod"
               " join par on parcod = empparcod"
               " join mun on muncod = parmuncod"
               " join lp on lpempparcod = estempparcod and lpuf = (select md.munufsigla from par pd"
               " join mun md on md.muncod = pd.parmuncod where pd.parcod = :%3)"
               " left join regtrib on regtribcod = empregtribcod"
               " left join trib on tribncm = proncm and tribuforig = munufsigla"
               " and tribregtribcod = regtribcod and tribufdest = lpuf"
               " left join tribpro on tribproregtribcod = regtribcod"
               " and tribprouforig = munufsigla and tribproufdest = lpuf"
               " and tribproprocod = procod")
        .arg(p)
        .arg(p + 1)
        .arg(p + 2);
}

// Needs opnf in the statement besides the joins above. A forced group wins even when a product or
// NCM rule exists.
QString GrupoTributacaoItem()
{
    return QStringLiteral("case when opnfgt = 'S' and munufsigla = lpuf then opnfgtcode"
                          " when opnfgt = 'S' then opnfgtcodi"
                          " else coalesce(tribprogtcod, tribgtcod) end");
}

// The SN credit is computed in the statement with numeric casts, and a missing percentage counts
// as 0: quantity 10 at a cost of 50 and 1.25% gives 6.25.
std::optional<TLinhaTributacaoOutrasNFEs>
LeTributacaoOutrasNFEs(int operacao, int produto, int empresa, int parceiro, double quantidade)
{
    // The forced CFOP follows the NCM rule's states; without an NCM rule, the group's.
    static const QString sql =
        QStringLiteral(
            "select"
            " case when opnfcfop = 'S' and tribuforig = tribufdest then opnfcfopcode"
            " when opnfcfop = 'S' and tribuforig <> tribufdest then opnfcfopcodi"
            " else gtcfopcod end as cfopcod,"
            " gtcst as gtcstcod, estvlpautaicms, gtpercredbc, gtaliqicms, gtcsosncod, "
            "gtperccredicmssn,"
            " round(cast(:0 as numeric) * estcustoreal"
            " * cast(coalesce(gtperccredicmssn, 0) as numeric) / 100, 4) as vcredicmssn,"
            " gtstaliqicms, estvlpautast, gtstiva,"
            " case when opnfipi = 'S' then opnfaliqipi else estaliqipi end as aliqipi,"
            " case when opnfipi = 'S' then opnfcstipi else estcstipicod end as cstipi,"
            " case when opnfpiscofins = 'S' then opnfpis else cstpiscofins_aliq_pis end"
            " as pisaliq,"
            " case when opnfpiscofins = 'S' then opnfpis_cst else estcstpiscofinscod end"
            " as piscst,"
            " case when opnfpiscofins = 'S' then opnfpis_aliqvalor else estvlpautapis end"
            " as pispauta,"
            " case when opnfpiscofins = 'S' then opnfcofins else cstpiscofins_aliq_cofins end"
            " as cofinsaliq,"
            " case when opnfpiscofins = 'S' then opnfcofins_aliqvalor else estvlpautacofins end"
            " as cofinspauta,"
            " gtibsaliqmun, gtibspercredmun, gtibsaliquf, gtibspercreduf, gtcbsaliq,"
            " gtcbspercred, gtclasstribcod, opnfsta, ben_cbenef"
            " from opnf") +
        JuncoesTributacaoItem(1) +
        QStringLiteral(" left join cstpiscofins on cstpiscofinscod = estcstpiscofinscod"
                       " and cstpiscofins_regtribcod = regtribcod"
                       " left join gt on gtcod = ") +
        GrupoTributacaoItem() +
        QStringLiteral(" left join beneficios on ben_id = gt_ben_id"
                       " where opnfcod = :4 order by lpcod limit 1");
    // The values go by position, :0 to :4: the quantity comes first because the select list uses
    // it, the joins take :1 to :3, and the operation closes the list.
    std::unique_ptr<TQuery> q =
        AbreConsultaSQL(sql, VarArrayOf({quantidade, produto, empresa, parceiro, operacao}));
    if (q->IsEmpty())
        return std::nullopt;
    auto n = [&q](const char *c) { return q->FieldByName(QString::fromLatin1(c)).AsFloat(); };
    auto s = [&q](const char *c) {
        return q->FieldByName(QString::fromLatin1(c)).AsString().trimmed();
    };
    TLinhaTributacaoOutrasNFEs l;
    l.Cfop = s("cfopcod");
    l.Cst = s("gtcstcod");
    l.PautaIcms = n("estvlpautaicms");
    l.PercRbcIcms = n("gtpercredbc");
    l.AliqIcms = n("gtaliqicms");
    l.CsosnCod = s("gtcsosncod");
    l.PercCredSN = n("gtperccredicmssn");
    l.VlCredIcmsSN = n("vcredicmssn");
    l.AliqIcmsSt = n("gtstaliqicms");
    l.PautaSt = n("estvlpautast");
    l.Iva = n("gtstiva");
    l.AliqIpi = n("aliqipi");
    l.CstIpi = s("cstipi");
    l.PisCst = s("piscst");
    l.PisAliq = n("pisaliq");
    l.PisPauta = n("pispauta");
    l.CofinsAliq = n("cofinsaliq");
    l.CofinsPauta = n("cofinspauta");
    l.AliqIbsMun = n("gtibsaliqmun");
    l.RedIbsMun = n("gtibspercredmun");
    l.AliqIbsUf = n("gtibsaliquf");
    l.RedIbsUf = n("gtibspercreduf");
    l.AliqCbs = n("gtcbsaliq");
    l.RedCbs = n("gtcbspercred");
    l.ClassTrib = s("gtclasstribcod");
    l.OpnfSta = s("opnfsta");
    l.CBenef = s("ben_cbenef");
    return l;
}

// The query must already stand on a row. An NCM of "0" counts as missing, just like a blank one.
QString RecusaNcmRegimeTributacao(TQuery &q)
{
    const QString ncm = q.FieldByName(QStringLiteral("proncm")).AsString().trimmed();
    if (ncm.isEmpty() || ncm == QLatin1String("0"))
        return QStringLiteral("NCM não cadastrado para o produto!");
    // Without the company's regime no rule can apply: said before the missing group.
    if (q.FieldByName(QStringLiteral("empregtribcod")).AsInteger() <= 0)
        return QStringLiteral("Regime de Tributação não cadastrado para empresa: \r\n") +
               q.FieldByName(QStringLiteral("empparcod")).AsString() + QStringLiteral(" - ") +
               q.FieldByName(QStringLiteral("pardes")).AsString();
    return QString();
}

// The constant `achou` lets a caller that outer-joins this statement tell a missing row (null)
// from a row whose other columns are empty. The joins start at parameter 0 here because no
// quantity is needed, which leaves :3 for the operation.
QString SQLConfereDadosTributacaoOutrasNFEs()
{
    return QStringLiteral("select 1 as achou, proncm, ") + GrupoTributacaoItem() +
           QStringLiteral(" as gtcod, empregtribcod, empparcod, par.pardes from opnf") +
           JuncoesTributacaoItem(0) + QStringLiteral(" where opnfcod = :3 order by lpcod limit 1");
}

QString RecusaDadosTributacaoOutrasNFEs(TQuery &q)
{
    // Row presence is tested first because the later checks read its columns. The group comes
    // last, so its message appears only when both NCM and regime are present.
    if (q.IsEmpty() || q.FieldByName(QStringLiteral("achou")).IsNull())
        return QStringLiteral("Não foi possível encontrar dados de tributação para esse produto!");
    const QString recusa = RecusaNcmRegimeTributacao(q);
    if (!recusa.isEmpty())
        return recusa;
    const QString ncm = q.FieldByName(QStringLiteral("proncm")).AsString().trimmed();
    if (q.FieldByName(QStringLiteral("gtcod")).AsInteger() <= 0)
        return QStringLiteral("Tributação não cadastrada para esse produto.\r\n NCM: ") + ncm +
               QLatin1Char('!');
    return QString();
}

QString ConfereDadosTributacaoOutrasNFEs(int operacao, int produto, int empresa, int parceiro)
{
    static const QString sql = SQLConfereDadosTributacaoOutrasNFEs();
    std::unique_ptr<TQuery> q =
        AbreConsultaPreparada(sql, VarArrayOf({produto, empresa, parceiro, operacao}));
    return RecusaDadosTributacaoOutrasNFEs(*q);
}
