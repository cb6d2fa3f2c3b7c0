/*
 * Composes the SQL of the counter order list, its items and the lookups of its code columns. The
 * channels go from CanaisCaixaBalcao through ListaCanaisCaixaBalcao into :0 of both list
 * statements, and the company goes into :1 unless every company is wanted. The orders and items
 * share their conditions, so both should be asked with the same arguments. Each lookup hands its
 * two texts to Codigo, which picks by kind.
 */
#include "pos/SQLCaixaBalcao.h"

#include "sales/RotinasPedido.h"
#include "sales/SQLLookupPV.h"

namespace {

// One row per order: the order's own values, its items summed (an order without items has no
// row), the names and descriptions of its codes. The parties, municipality, locality and the
// code tables are joined outer, so an order whose client lacks a locality is still listed.
const QString ColunasPedidosBalcao = QStringLiteral(
    "select pv.pvcod, pv.pvempparcod, pv.pvcliparcod, coalesce(pv.pvnomecliente, c.parfan, "
    "c.pardes) as cliente, c.parfan as fantasia, r.pardes as rca, pv.pvvltotal, "
    "pv.pvvltotalate, pv.pvvltotalatecar, itens.subtotal, pv.pvvlfrete, pv.pvvldesc, pv.pvsta, "
    "pv.pvcadhorario, loc.locdes as localidade, mun.mundes as cidade, mun.munufsigla as uf, "
    "tc.tctdoc as cob, pv.pvtccod as tccod, tc.tcdes, pv.pvplpgcod as plpgcod, plpg.plpgdes as "
    "plpg, pv.pvcarcod, pv.pvopnfcod as opnfcod, opnf.opnfdes, opnf.opnfesp, opnf.opnfsta, "
    "pv.pvcanal, c.parcnpjcpf, pv.pvcadusuparcod, u.pardes as funcionario, pv.pvbloq, "
    "pv.pvrcaparcod, pv.pvplpgcod, pv.pvtccod, case when itens.promocao > 0 then 'S' else 'N' "
    "end as tempromocao, cli.clipz, coalesce(tc.tc_usa_cod_operacao, 'N') as "
    "tc_usa_cod_operacao "
    "from pv "
    "join lateral (select sum(i.pvivltotal) as subtotal, max(coalesce(i.pvipromcod, 0)) as "
    "promocao from pvi i where i.pvipvempparcod = pv.pvempparcod and i.pvipvcod = pv.pvcod "
    "having count(*) > 0) itens on true "
    "left join par r on r.parcod = pv.pvrcaparcod "
    "left join par c on c.parcod = pv.pvcliparcod "
    "left join par u on u.parcod = pv.pvcadusuparcod "
    "left join cli on cli.cliparcod = pv.pvcliparcod "
    "left join mun on mun.muncod = cli.climuncodent "
    "left join loc on loc.loccod = cli.cliloccod "
    "left join tc on tc.tccod = pv.pvtccod "
    "left join plpg on plpg.plpgcod = pv.pvplpgcod "
    "left join opnf on opnf.opnfcod = pv.pvopnfcod ");

// The orders waiting at the counter (the items' list reads the same ones).
const QString CondicaoPedidosBalcao = QStringLiteral(
    "where pv.pvsta = 'MP' and pv.pvcanal = any (cast(cast(:0 as text) as varchar[])) ");

// The fragment relies on the alias pv and on :0 being taken by the channels. With every company it
// is empty, and the statement then has no :1 to bind.
QString CondicaoEmpresaBalcao(bool todasEmpresas)
{
    return todasEmpresas ? QString() : QStringLiteral("and pv.pvempparcod = :1 ");
}

// A kind other than 1 or 2 yields a null string, so the caller gets no statement to run.
QString Codigo(int tipo, const QString &porCodigo, const QString &lista)
{
    return tipo == 1 ? porCodigo : tipo == 2 ? lista : QString();
}

} // namespace

QStringList CanaisCaixaBalcao(const QString &usaFV)
{
    QStringList canais{QStringLiteral("BL"), QStringLiteral("BR")};
    // The comparison is exact: "n" or "N " still adds "FV".
    if (usaFV != QLatin1String("N"))
        canais << QStringLiteral("FV");
    return canais;
}

QString ListaCanaisCaixaBalcao(const QStringList &canais)
{
    // "BL" and "BR" become {BL,BR}, the array literal that PostgreSQL casts to varchar[]. An empty
    // list gives {}, which matches no order. The names are not quoted, so a channel must not
    // contain a comma or a brace.
    return QLatin1Char('{') + canais.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString SQLPedidosCaixaBalcao(bool todasEmpresas)
{
    const QString empresa = CondicaoEmpresaBalcao(todasEmpresas);
    // The halves cannot overlap, since one takes status "MP" and the other "AA", so union all
    // needs no duplicate removal. The second half names its channels itself and ignores :0: a
    // blocked "FV" order stays out even when that channel is configured. The closing order by
    // sorts the whole union.
    return ColunasPedidosBalcao + CondicaoPedidosBalcao + empresa + QStringLiteral("union all ") +
           ColunasPedidosBalcao +
           QStringLiteral("where pv.pvsta = 'AA' and pv.pvbloq = 'S' and pv.pvcanal in ('BL', "
                          "'BR') ") +
           empresa + QStringLiteral("order by pvcod desc");
}

QString SQLItensCaixaBalcao(bool todasEmpresas)
{
    // Sharing CondicaoPedidosBalcao keeps these items in line with the first half of the order
    // list; blocked "AA" orders have no items here. The outer joins keep an item whose product or
    // unit is not found. The company is selected beside the order code because the two together
    // identify an order.
    return QStringLiteral(
               "select i.pvipvcod, i.pvipvempparcod, i.pviseq, i.pviprocod, p.prodes, p.proref, "
               "i.pviuvecod, i.pviuvedes, i.pviuveun, u.uvecodbar, i.pviqtde, i.pviqtdeate, "
               "i.pviqtdeatecar, i.pvivltab, i.pvivlven, i.pvivltotal, i.pvivlfrete, i.pvivlst, "
               "i.pvivlipi, cast('N' as varchar(1)) as alterado "
               "from pvi i "
               "join pv on pv.pvempparcod = i.pvipvempparcod and pv.pvcod = i.pvipvcod "
               "left join pro p on p.procod = i.pviprocod "
               "left join uve_base u on u.uveprocod = i.pviprocod and u.uvecod = i.pviuvecod ") +
           CondicaoPedidosBalcao + CondicaoEmpresaBalcao(todasEmpresas) +
           QStringLiteral("order by i.pvipvcod, i.pviseq");
}

QString SQLOperacaoCaixaBalcao(int tipo, const QString &statusOperacao, const QString &cnpjCpf)
{
    QString status;
    // The call fills status, which is placed directly after "in" below and so must bring its own
    // parentheses.
    MontaListaOpnfStaPV(statusOperacao, QString(), true, status, 0);
    const QString condicao = QStringLiteral("and eolempparcod = :1 and opnfsit = 'A' and "
                                            "opnfsta in ") +
                             status + QStringLiteral(" and opnfnat = 'S' ") +
                             FiltroOperacaoCPFPara(cnpjCpf);
    const QString origem = QStringLiteral("from opnf join eol on eolopnfcod = opnfcod where ");
    // Both kinds share the condition, so :1 is the company in either and only :0 changes meaning.
    // The listing casts the code to text for the pattern: 12% finds 12, 120 and 1250.
    return Codigo(tipo,
                  QStringLiteral("select opnfdes ") + origem + QStringLiteral("opnfcod = :0 ") +
                      condicao,
                  QStringLiteral("select opnfcod as Código, opnfdes as Descrição ") + origem +
                      QStringLiteral("cast(opnfcod as varchar(254)) like :0 ") + condicao +
                      QStringLiteral("order by opnfcod"));
}

QString SQLPlanoCaixaBalcao(int tipo)
{
    // The term limit also applies by code, so a plan typed by hand cannot get past it: with a
    // limit of 30, a plan averaging 45 is found by neither kind. A plan with a null average term
    // fails the comparison too.
    return Codigo(tipo,
                  QStringLiteral("select plpgdes from plpg where plpgcod = :0 and plpgpzmedio <= "
                                 ":1"),
                  QStringLiteral("select plpgcod as Código, plpgdes as Descrição from plpg where "
                                 "cast(plpgcod as varchar(254)) like :0 and plpgpzmedio <= :1 "
                                 "order by plpgcod"));
}

QString SQLClienteCaixaBalcao(int tipo)
{
    // The join with cli leaves out parties that are not clients, by code as well as in the
    // listing.
    return Codigo(tipo,
                  QStringLiteral("select pardes from par join cli on cliparcod = parcod where "
                                 "parcod = :0"),
                  QStringLiteral("select parcod as Código, pardes as Descrição from par join cli "
                                 "on cliparcod = parcod where cast(parcod as varchar(254)) like "
                                 ":0 order by parcod"));
}

QString SQLCobrancaCaixaBalcao(int tipo)
{
    // By code it returns two values, in the order of the grid columns they describe: cob, then
    // tcdes.
    return Codigo(tipo, QStringLiteral("select tctdoc, tcdes from tc where tccod = :0"),
                  QStringLiteral("select tccod as Código, tctdoc as Sigla, tcdes as Descrição "
                                 "from tc where cast(tccod as varchar(254)) like :0 order by "
                                 "tccod"));
}
