/*
 * Builds the selections of the effectivation page as a text together with its values, then the
 * filter lookups and a check for open instalments. Each selection starts from a fixed text that
 * already has its where, adds conditions while numbering them by the values bound so far, and
 * closes with the order by. Conditions therefore have to be added before the ordering, and text
 * and value always together, or the numbers would no longer match the list.
 */
#include "pos/SQLEfetivacaoBalcao.h"

#include "core/data/ConsultaSQL.h"
#include "pos/SQLCaixaBalcao.h"

#include <QDateTime>

#include <initializer_list>
#include <utility>

namespace {

// Appends " and <condition> :n" with the value bound as the next parameter.
void CondicaoBalcao(TSelecaoBalcao &s, const char *condicao, const Variant &valor)
{
    // The number is the list's size before the value is appended: with two values bound, "nf.nfnum
    // =" becomes " and nf.nfnum = :2". Appending first would make it :3.
    s.SQL += QStringLiteral(" and ") + QString::fromLatin1(condicao) + QStringLiteral(" :") +
             QString::number(s.Parametros.size());
    s.Parametros.append(valor);
}

// The conditions of the codes above 0, each bound; a code of 0 narrows nothing.
void CodigosBalcao(TSelecaoBalcao &s, std::initializer_list<std::pair<const char *, int>> condicoes)
{
    // A skipped code uses up no number, so the placeholders stay consecutive: if :2 was the last
    // one, company 0 and client 7 give the client :3.
    for (const auto &[condicao, codigo] : condicoes)
        if (codigo > 0)
            CondicaoBalcao(s, condicao, codigo);
}

QString TipoBalcao(int tipo, const QString &porCodigo, const QString &lista)
{
    // Any other kind gives a null string instead of a statement.
    return tipo == 1 ? porCodigo : tipo == 2 ? lista : QString();
}

} // namespace

TSelecaoBalcao SelecaoParcelasBalcao(const TFiltroParcelasBalcao &f)
{
    TSelecaoBalcao s;
    // The inner joins drop a title without an invoice, order or operation, while the outer ones
    // keep a title lacking a collection type, debtor, account, cost centre or NF-e. In "parcela",
    // coalesce stops a missing number or series from making the whole label null, and the label is
    // cut at 10 characters: 1234567-1/2 shows as 1234567-1/.
    s.SQL = QStringLiteral(
        "select cast(' ' as char(1)) as check, cprpg.cprpgdvenc, cprpg.cprpgtccod, tc.tcdes, "
        "cprpg.cprpgv, cprpg.cprpgdescv, cast(substr(coalesce(cpr.cprdocnum::text, '') || '-' || "
        "coalesce(cpr.cprdocserie, '') || '/' || cprpg.cprpgcod, 1, 10) as varchar(10)) as "
        "parcela, cpr.cprdevparcod, dev.pardes as devdes, dev.parfan as devfan, "
        "cprpg.cprpgnumdoc, cprpg.cprpgbancod, cprpg.cprpgag, cprpg.cprpgcc, cprpg.cprpgnn, "
        "cprpg.cprpg_d_competencia, cpr.cpr_cart_codigo, cpr.cprrcaparcod, cpr.cprtipo, "
        "cpr.cprdocnum, cpr.cpr_notafiscal, cprpg.cprpgcprcod, cprpg.cprpgcod, "
        "cprpg.cprpgcprempparcod, cpr.cpr_conta_id, conta.conta_descricao as contades, "
        "cpr.cpr_cc_id, centro_custo.cc_descricao as ccdes, cprpg.cprpgsta, "
        "cprpg.cprpgfunparcod, cprpg.cprpgdvenco, cpr.cprdemi, cprpg.cprpg_arq_remessa, "
        "cprpg.cprpgdpag, nf.nfcarcod, cprpg.cprpgparc, opnf.opnfsta, opnf.opnfesp, nf.nfnum, "
        "nfe.nfe_infprot_nprot, cpr.cprnfcod "
        "from cpr "
        "join cprpg on cprpg.cprpgcprcod = cpr.cprcod and cprpg.cprpgcprempparcod = "
        "cpr.cprempparcod "
        "join nf on nf.nfcod = cpr.cprnfcod "
        "join pv on pv.pvcod = nf.nfpvcod and pv.pvempparcod = nf.nfempparcod "
        "join opnf on opnf.opnfcod = nf.nfopnfcod "
        "left join nfe on nfe.nfenfcod = nf.nfcod "
        "left join tc on tc.tccod = cprpg.cprpgtccod "
        "left join par dev on dev.parcod = cpr.cprdevparcod "
        "left join conta on conta.conta_id = cpr.cpr_conta_id "
        "left join centro_custo on centro_custo.cc_id = cpr.cpr_cc_id "
        "where cpr.cprtipo in ('CRC', 'CRO') and cprpg.cprpgsta = 'A'");
    if (!f.QualquerData) {
        // A range on the column itself, so that an index on the entry moment serves it.
        CondicaoBalcao(s, "cpr.cprdlan >=", Variant(QDateTime(f.De, QTime(0, 0))));
        // The upper bound is the midnight after Ate, excluded: a period ending on 31 March takes
        // everything before 1 April 00:00, whatever the fraction of the last second.
        CondicaoBalcao(s, "cpr.cprdlan <", Variant(QDateTime(f.Ate.addDays(1), QTime(0, 0))));
    }
    // Written out because the placeholder sits inside the casts, where CondicaoBalcao cannot put
    // it. It is :2 after a period and :0 when any date is accepted.
    s.SQL += QStringLiteral(" and pv.pvcanal = any (cast(cast(:") +
             QString::number(s.Parametros.size()) + QStringLiteral(" as text) as varchar[]))");
    s.Parametros.append(Variant(ListaCanaisCaixaBalcao(f.Canais)));
    CodigosBalcao(s, {{"cpr.cprempparcod =", f.Empresa},
                      {"cpr.cprdevparcod =", f.Cliente},
                      {"nf.nfcarcod =", f.Carregamento},
                      {"nf.nfrcaparcod =", f.Vendedor},
                      {"cpr.cprdocnum =", f.Nota}});
    s.SQL += QStringLiteral(" order by cpr.cprdocnum, cprpg.cprpgdvenc");
    return s;
}

TSelecaoBalcao SelecaoNotasSemContasBalcao(const TFiltroNotasSemContasBalcao &f)
{
    TSelecaoBalcao s;
    // The joins with par and cli leave out invoices whose party is not a client. The coalesce
    // keeps operations with a null type, which a bare <> would drop.
    s.SQL = QStringLiteral(
        "select cast(' ' as char(1)) as check, nf.nfvl, nf.nfnum, nf.nfserie, nf.nfparcod, "
        "par.pardes, nf.nfrcaparcod, nf.nfdtemi, nf.nfcarcod, nf.nfempparcod, nf.nfcod, "
        "opnf.opnfesp "
        "from nf "
        "join opnf on opnf.opnfcod = nf.nfopnfcod "
        "join par on par.parcod = nf.nfparcod "
        "join cli on cli.cliparcod = nf.nfparcod "
        "where opnf.opnfnat = 'S' and opnf.opnfcpr = 'N' and coalesce(opnf.opnftopnfcod, '') <> "
        "'AJ'");
    // The company is bound even when it is 0, unlike in the instalment selection, so 0 does not
    // mean every company here. It is always :0 and the optional codes start at :1.
    CondicaoBalcao(s, "nf.nfempparcod =", f.Empresa);
    CodigosBalcao(s, {{"nf.nfcarcod =", f.Carregamento},
                      {"nf.nfrcaparcod =", f.Vendedor},
                      {"nf.nfparcod =", f.Cliente},
                      {"nf.nfnum =", f.Nota}});
    s.SQL += QStringLiteral(" order by nf.nfempparcod, nf.nfnum, nf.nfserie, nf.nfparcod");
    return s;
}

QString SQLCarregamentoBalcao(int tipo)
{
    // The loadings with an invoice of an outgoing operation that has an open instalment, or
    // whose operation makes no titles.
    const QString carregamentos = QStringLiteral(
        "(select nfcarcod, pardes from nf join cpr on nfcod = cprnfcod join opnf on opnfcod = "
        "nfopnfcod and opnfnat = 'S' join cprpg on cprcod = cprpgcprcod and cprempparcod = "
        "cprpgcprempparcod and cprpgsta = 'A' left join par on nfmotparcod = parcod group by "
        "nfcarcod, pardes having nfcarcod > 0 union select nfcarcod, pardes from nf join opnf on "
        "opnfcod = nfopnfcod and opnfnat = 'S' and opnfcpr = 'N' left join par on nfmotparcod = "
        "parcod group by nfcarcod, pardes) as t ");
    // Both kinds read the same derived table, whose union merges a loading found by both halves
    // with the same driver into one row. Its second half can yield a null loading, hence the "is
    // not null" in each text.
    return TipoBalcao(
        tipo,
        QStringLiteral("select pardes as Motorista from ") + carregamentos +
            QStringLiteral("where nfcarcod = :0 and nfcarcod is not null order by nfcarcod desc"),
        QStringLiteral("select nfcarcod as Carregamento, pardes as Motorista from ") +
            carregamentos +
            QStringLiteral("where cast(nfcarcod as varchar(254)) like :0 and nfcarcod is not "
                           "null order by nfcarcod desc"));
}

QString SQLVendedorBalcao(int tipo)
{
    // The listing matches the typed pattern against the name, not the code, so :0 is a number for
    // kind 1 and a text for kind 2.
    return TipoBalcao(tipo,
                      QStringLiteral("select pardes from par join rca on parcod = rcaparcod "
                                     "where parcod = :0"),
                      QStringLiteral("select parcod as Código,pardes as Descrição from par join "
                                     "rca on parcod = rcaparcod and pardes like :0 order by "
                                     "Descrição"));
}

QString SQLEmpresaBalcao(int tipo)
{
    // Here too the listing searches by name; the join with emp restricts the parties to companies.
    return TipoBalcao(tipo,
                      QStringLiteral("select pardes as Descrição from emp join par on parcod = "
                                     "empparcod where parcod =:0 "),
                      QStringLiteral("select parcod as Código, pardes as Descrição from emp join "
                                     "par on parcod = empparcod where cast(pardes as "
                                     "varchar(254)) like :0 order by pardes"));
}

bool CarregamentoComParcelasAbertas(int carregamento)
{
    // The invoice is matched by its number, series, party and company, not by cprnfcod as in
    // SelecaoParcelasBalcao, so a null in either side's series means no match. No channel is
    // tested, so instalments from outside the counter count as well. One row is enough for the
    // answer, hence the limit.
    return ExisteRegistroSQL(
        QStringLiteral("select 1 from cpr join cprpg on cprpgcprcod = cprcod and "
                       "cprpgcprempparcod = cprempparcod join nf on nfnum = cprdocnum and "
                       "nfserie = cprdocserie and nfparcod = cprparcod and nfempparcod = "
                       "cprempparcod where cprtipo in ('CRC', 'CRO') and cprpgsta = 'A' and "
                       "nfcarcod = :0 limit 1"),
        carregamento);
}
