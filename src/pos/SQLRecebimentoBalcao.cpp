/*
 * Each function returns the text of one statement and runs nothing; the caller binds :0, :1 and so
 * on by position. The settled list shares its document columns with the empty entry list, and its
 * restriction to the invoice's titles with the paid total, so a change to either fragment reaches
 * both users. The order statements form a cycle on pvsta: the list shows 'MP', the hand-over sets
 * 'EP' and takes the order off the list, and the return sets 'MP' again.
 */
#include "pos/SQLRecebimentoBalcao.h"

namespace {

// The document columns of the entry list and of the settled list.
const QString ColunasDocumento = QStringLiteral(
    "doc.docempparcod, doc.doccod, doc.doctipo, doc.docsta, doc.docdvenc, doc.docv, "
    "doc.doclanccredcli, doc.docbaicredcli, doc.docdesc, doc.doctccod, doc.docnum, "
    "doc.docbancod, doc.docag, doc.doccc, doc.docdlan, doc.docdpag, doc.docdbai, "
    "doc.docdevparcod, doc.docdsta, doc.docjuros, doc.docdvenco, doc.docfunparcod, "
    "doc.docrcaparcod, doc.docnn, doc.docdescb, doc.docjurosb, doc.doc_d_competencia, "
    "doc.doc_cart_codigo, doc.doc_conta_id, doc.doc_notafiscal, doc.doc_arq_remessa, "
    "doc.docdemi, doc.doc_cc_id, doc.doc_cx_ef, doc.docefetcxcod, doc.docefetusuparcod, "
    "doc.docefetdt, doc.docdonocxcod, doc.docdonousuparcod, doc.docdonodt, doc.doccarcod, "
    "doc.doctroco, doc.docbolimpresso");

// The title of a link (cde), limited to the titles of the invoice :0 in the company :1.
const QString TituloDaNota =
    QStringLiteral("join cpr on cpr.cprempparcod = cde.cdecprpgcprempparcod and cpr.cprcod = "
                   "cde.cdecprpgcprcod where cpr.cprnfcod = :0 and cpr.cprempparcod = :1");

} // namespace

// The client's name falls back from the one typed on the order to the trade name and then to
// pardes. Coalesce passes over null only, so an empty text in pvnomecliente is shown as it stands.
// City and locality come through the cli row, so a party without one gets nulls there.
QString SQLPedidosRecebimentoBalcao()
{
    return QStringLiteral(
        "select pv.pvcod, pv.pvempparcod, pv.pvcliparcod, coalesce(pv.pvnomecliente, c.parfan, "
        "c.pardes) as cliente, c.parfan as fantasia, r.pardes as rca, pv.pvvltotal, "
        "pv.pvvltotalate, pv.pvvltotalatecar, pv.pvsta, pv.pvcadhorario, loc.locdes as "
        "localidade, mun.mundes as cidade, mun.munufsigla as uf, tc.tctdoc as cob, plpg.plpgdes "
        "as plpg, pv.pvcarcod, pv.pvopnfcod as opnfcod, opnf.opnfdes, opnf.opnfesp, "
        "opnf.opnfsta, pv.pvcanal, c.parcnpjcpf "
        "from pv "
        "left join par r on r.parcod = pv.pvrcaparcod "
        "left join par c on c.parcod = pv.pvcliparcod "
        "left join cli on cli.cliparcod = pv.pvcliparcod "
        "left join mun on mun.muncod = cli.climuncodent "
        "left join loc on loc.loccod = cli.cliloccod "
        "left join tc on tc.tccod = pv.pvtccod "
        "left join plpg on plpg.plpgcod = pv.pvplpgcod "
        "left join opnf on opnf.opnfcod = pv.pvopnfcod "
        "where pv.pvcanal in ('BL', 'BR') and pv.pvempparcod = :0 and pv.pvsta = 'MP' "
        "order by pv.pvcod desc");
}

// Both names come out under the column name parfan, so a reader has to tell them apart by
// position: 1 is the client, 2 the representative. Reordering the select list would swap them
// silently.
QString SQLDadosVendaRecebimento()
{
    return QStringLiteral("select pv.pvcod, p1.parfan, p2.parfan, plpg.plpgdes from pv "
                          "left join par p1 on p1.parcod = pv.pvcliparcod "
                          "left join par p2 on p2.parcod = pv.pvrcaparcod "
                          "left join plpg on plpg.plpgcod = pv.pvplpgcod "
                          "where pv.pvcod = :0 and pv.pvempparcod = :1");
}

// A sum without group by gives one row even when nothing matches, and coalesce turns its null into
// 0, so the caller gets a number for an invoice without titles.
QString SQLTotalNotaRecebimento()
{
    return QStringLiteral("select coalesce(sum(cprvt), 0) from cpr where cprnfcod = :0 and "
                          "cprempparcod = :1");
}

// The pair test with "in" keeps one row per document. A document of 100.00 linked to three
// instalments has three cde rows; a join would add up 300.00, this gives 100.00. The shared
// fragment ends inside the where clause of the subquery, hence the parenthesis closed after it.
QString SQLTotalPagoRecebimento()
{
    return QStringLiteral(
               "select coalesce(sum(doc.docv), 0) from doc where (doc.docempparcod, "
               "doc.doccod) in (select cde.cdecprpgcprempparcod, cde.cdedoccod from cde ") +
           TituloDaNota + QLatin1Char(')');
}

// The parcela text is cut at 10 characters: number 1234, series 1, instalment 2 give "1234-1/2",
// but 12345678 gives "12345678-1" and loses the instalment. To identify a row use
// cprpgcprempparcod, cprpgcprcod and cprpgcod, which are selected too.
QString SQLParcelasRecebimento()
{
    return QStringLiteral(
        "select cast(' ' as varchar(1)) as check, cprpg.cprpgdvenc, cprpg.cprpgtccod, "
        "cprpg.cprpgv, cprpg.cprpgdescv, cast(left(concat(cpr.cprdocnum, '-', cpr.cprdocserie, "
        "'/', cprpg.cprpgcod), 10) as varchar(10)) as parcela, cpr.cprdevparcod, "
        "cprpg.cprpgnumdoc, cprpg.cprpgbancod, cprpg.cprpgag, cprpg.cprpgcc, cprpg.cprpgnn, "
        "cprpg.cprpg_d_competencia, cpr.cpr_cart_codigo, cpr.cprrcaparcod, cpr.cprtipo, "
        "cpr.cprdocnum, cpr.cpr_notafiscal, cprpg.cprpgcprcod, cprpg.cprpgcod, cprpg.cprpgparc, "
        "cprpg.cprpgcprempparcod, cpr.cpr_conta_id, cpr.cpr_cc_id, cprpg.cprpgsta, "
        "cprpg.cprpgfunparcod, cprpg.cprpgdvenco, cpr.cprdemi, cprpg.cprpg_arq_remessa, "
        "cprpg.cprpgdpag, nf.nfcarcod, tc.tcdes "
        "from cprpg "
        "join cpr on cpr.cprempparcod = cprpg.cprpgcprempparcod and cpr.cprcod = "
        "cprpg.cprpgcprcod and cpr.cprtipo in ('CRC', 'CRO') "
        "join nf on nf.nfcod = cpr.cprnfcod "
        "left join tc on tc.tccod = cprpg.cprpgtccod "
        "where cprpg.cprpgsta in ('A') and cpr.cprnfcod = :0 and cpr.cprempparcod = :1 "
        "order by cpr.cprdocnum, cpr.cprdocserie, cprpg.cprpgcprcod, cprpg.cprpgcod");
}

// The condition is there to return the column layout without rows; it relies on no document having
// the code 0.
QString SQLDocumentosRecebimento()
{
    return QStringLiteral("select ") + ColunasDocumento +
           QStringLiteral(" from doc where doc.doccod = 0");
}

// Because the instalment is selected, distinct still leaves one row per link: a document that paid
// two instalments appears twice, so docv must not be added up over this list. The sort columns
// must stay in the select list, as distinct requires. The shared fragment brings the where clause,
// so further joins go before it and the order by after it.
QString SQLDocumentosEfetivados()
{
    return QStringLiteral("select distinct ") + ColunasDocumento +
           QStringLiteral(", tc.tcdes, tc.tctdoc, cde.cdecprpgcod as cprpgcod from doc "
                          "left join tc on tc.tccod = doc.doctccod join cde on cde.cdedoccod = "
                          "doc.doccod and cde.cdecprpgcprempparcod = doc.docempparcod ") +
           TituloDaNota + QStringLiteral(" order by doc.docdvenc, cprpgcod, doc.doccod");
}

// The two halves of dest exclude each other through "not exists", so a party with a cli row takes
// its data from there alone. Its outer join keeps the invoice when dest has no row, while the
// inner joins on nfe, opnf and par drop it when they do not match.
QString SQLNotaEmissaoRecebimento()
{
    // The state registration and the municipality of the invoice's party: a client's delivery
    // ones, any other party's own. The invoice's items are not joined: they give no column, and
    // an item whose product lacks a brand or a stock row would hide the whole invoice.
    return QStringLiteral(
        "select nf.nfcod, cast('X' as char(1)) as \"check\", "
        "cast(cast(nf.nfempparcod as varchar(254))||cast(nf.nfparcod as varchar(254))||"
        "cast(nf.nfnum as varchar(254))||nf.nfserie as varchar(20)) as nfchave, "
        "cast(trim(cast(nf.nfnum as varchar(254))||'-'||nf.nfserie) as varchar(20)) as nfnum, "
        "par.parcod, par.pardes, dest.mundes, dest.ufsigla, nf.nfdtemi, round(nf.nfvl, 2) as "
        "nfvl, nf.nfnum as numnf, cast(dest.inscricao as varchar(254)) as inscricao, "
        "par.parcnpjcpf, nfe.nfe_xml_id, nfe.nfe_xml_id_dpec, nfe.nfe_xml_id_fsda, nf.nfserie, "
        "nf.nfparcod, nf.nfempparcod, par.paremail, nfe.nfe_infprot_nprot, "
        "nfe.nfe_infprot_dhrecbto, nfe.nfechave, nfe.nfechave_dpec, nfe.nfechave_fsda, "
        "nfe.nfe_infprot_msg, nfe.nfe_infcanc_nprot, nfe.nfe_infcanc_dhrecbto, "
        "nfe.nfe_infcanc_msg, nfe.nfe_infdeneg_nprot, nfe.nfe_infdeneg_dhrecbto, "
        "nfe.nfe_infdeneg_msg, nfe.nfe_infinut_nprot, nfe.nfe_infinut_dhrecbto, "
        "nfe.nfe_infinut_msg, "
        "cast(cast(opnf.opnfcod as varchar(254))||' - '||opnf.opnftopnfcod as char(254)) as "
        "operacao, nf.nfsta "
        "from nf "
        "join nfe on nfe.nfenfcod = nf.nfcod "
        "join opnf on opnf.opnfcod = nf.nfopnfcod and opnf.opnfesp = 'NF' and opnf.opnfsta in "
        "('C','GC') and opnf.opnftopnfcod <> 'AJ' and nf.nftipoemissao = 'P' "
        "join par on par.parcod = nf.nfparcod "
        "left join (select cli.cliparcod as parcod, cli.cli_ie_ent as inscricao, mun.mundes, "
        "mun.munufsigla as ufsigla from cli left join mun on mun.muncod = cli.climuncodent "
        "union all "
        "select p.parcod, p.parierg, mun.mundes, mun.munufsigla from par p left join mun on "
        "mun.muncod = p.parmuncod where not exists (select 1 from cli where cli.cliparcod = "
        "p.parcod)) dest on dest.parcod = nf.nfparcod "
        "where nf.nfcod = :0 and nf.nfempparcod = :1 "
        "limit 1");
}

QString SQLProtocoloNotaRecebimento()
{
    return QStringLiteral("select nfe_infprot_nprot from nfe where nfenfcod =:0 ");
}

// The former pvopnfcod is overwritten here, so the caller must have kept it: SQLPedidoDeVoltaDoPDV
// needs it as :0.
QString SQLPedidoParaPDV()
{
    return QStringLiteral("update pv set pvopnfcod=:0 ,pvsta='EP' where pvcod =:1 and "
                          "pvempparcod = :2");
}

// The test on 'EP' protects an order that has moved on: if it was billed meanwhile and stands at
// 'FT', the update touches no row and both status and operation stay.
QString SQLPedidoDeVoltaDoPDV()
{
    return QStringLiteral("update pv set pvopnfcod=:0 ,pvsta='MP' where pvcod =:1 and "
                          "pvempparcod = :2 and pvsta = 'EP'");
}
