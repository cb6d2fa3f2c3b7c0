/*
 * Builds a two-section text report out of two queries over the same invoice items. LeDados fills
 * one sorted map per section, adding up raw amounts by year, month, CFOP and item text.
 * ImprimeCorpo then prints debit followed by credit, and both feed one net total with opposite
 * signs. The current section is kept as state because the page header reads it, so a page break
 * inside a section repeats the right title.
 */
#include "fiscal/exports/ListagemREA.h"

#include "core/data/Conexao.h"
#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/MathUtils.h"

namespace {

// The company's invoices of the period of the species (no cancelled invoice, no work copy)
// whose party has a municipality row, with their items of products stocked by the company
// outside the excluded CFOPs; the pass's own operations are appended. The item is keyed by its
// text.
#define REA_ITENS                                                                                  \
    "select cast(extract(year from nf.nfdemi) as integer), cast(extract(month from nf.nfdemi) "    \
    "as integer), nfi.nfigtcfopcod, coalesce(cast(nfi.nfiitem as text), ''), cast(nfi.nfivt as "   \
    "float8), nfi.nfialiqtare from nf join opnf on opnf.opnfcod = nf.nfopnfcod join par on "       \
    "par.parcod = nf.nfparcod left join cli on cli.cliparcod = par.parcod join mun on mun.muncod " \
    "= case when cli.cliparcod is null then par.parmuncod else cli.climuncodent end join nfi on "  \
    "nfi.nfinfcod = nf.nfcod and nfi.nfigtcfopcod not in (5202, 5201, 6201, 6202) join est on "    \
    "est.estprocod = nfi.nfipprocod and est.estempparcod = nf.nfempparcod where "                  \
    "nf.nfempparcod = :empresa and nf.nfdlan >= :inicio and nf.nfdlan < :fim and nf.nfsta <> "     \
    "'EX' and nf.nfsta <> 'XX' and opnf.opnfesp = :especie and nf.nfcod > 0 and "

// Debit: the exits, adjustments and DF operations aside. Credit: the clients' returns.
const char *const SqlDebito = REA_ITENS "opnf.opnfnat = 'S' and opnf.opnftopnfcod not in ('AJ', "
                                        "'DF') order by nf.nfcod, nfi.nfiseq";
// REA_ITENS ends in "and", so the text joined to it must open with a condition. Both queries
// return the six columns in the order LeGrupos reads by position.
const char *const SqlCredito =
    REA_ITENS "opnf.opnfnat = 'E' and opnf.opnftopnfcod = 'DC' order by nf.nfcod, nfi.nfiseq";

#undef REA_ITENS

QString Separador()
{
    return QLatin1Char('|') + TListagemTextoFiscal::Traco(120) + QLatin1Char('|');
}

} // namespace

TListagemREA::TListagemREA()
{
    LinhasPorPagina = 81;
}

QString TListagemREA::NomeArquivoREA(const QDate &inicio, const QDate &fim)
{
    return NomeArquivoPeriodo(inicio, fim, QStringLiteral("LF_REA_"));
}

QString TListagemREA::NomeArquivo() const
{
    return NomeArquivoREA(Inicio, Fim);
}

// Replaces the contents of `grupos` with one entry per key; the map's own ordering gives the print
// order, whatever order the rows arrive in.
void TListagemREA::LeGrupos(const char *sql, TGrupos &grupos)
{
    grupos.clear();
    TQuery q(&dbvux());
    PreparaItens(q, sql);
    q.Open();
    TField *f[6];
    for (int i = 0; i < 6; ++i)
        f[i] = &q.Fields(i);
    for (; !q.Eof(); q.Next()) {
        const double valor = f[4]->AsFloat();
        TValores &g =
            grupos[{f[0]->AsInteger(), f[1]->AsInteger(), f[2]->AsInteger(), f[3]->AsString()}];
        // Amounts are added unrounded, and the rate is a percentage: an item of 200.00 at 7 adds
        // 200.00 to the base and 14.00 to the ICMS.
        g.Base += valor;
        g.ICMS += valor * f[5]->AsFloat() / 100;
    }
}

void TListagemREA::LeDados()
{
    // With no section set, a header printed before the first section carries no section title. The
    // net total must restart here because ImprimeSecao just adds to it.
    secao_ = TSecao::Nenhuma;
    liquido_ = {};
    LeGrupos(SqlDebito, debito_);
    LeGrupos(SqlCredito, credito_);
}

QStringList TListagemREA::LinhasSecao() const
{
    return {Separador(),
            QLatin1Char('|') +
                Alinha(secao_ == TSecao::Debito ? QStringLiteral("D E B I T O")
                                                : QStringLiteral("C R E D I T O"),
                       120, QLatin1Char('c')) +
                QLatin1Char('|'),
            Separador(), LinhaColunasItem(QStringLiteral("ICMS (REA)")), Separador()};
}

QStringList TListagemREA::LinhasCabecalho() const
{
    QStringList l = CabecalhoPeriodo(QStringLiteral("REA - POR  ITEM  E  POR  CFOP"));
    if (secao_ != TSecao::Nenhuma)
        l << LinhasSecao();
    return l;
}

QString TListagemREA::LinhaTotal(const QString &rotulo, const TValores &v)
{
    return QLatin1Char('|') + Alinha(rotulo, 58, QLatin1Char('d')) + QLatin1Char('|') +
           ColunasBaseEICMS(v.Base, v.ICMS);
}

void TListagemREA::ImprimeSecao(TSecao secao, const TGrupos &grupos, double sinal)
{
    // Set before any page break, since LinhasCabecalho prints the header of whichever section is
    // current. The section header is five lines: printed after 75 lines it ends at 80, within the
    // 81 of a page.
    secao_ = secao;
    // A new page brings the section's header with it.
    if (LinhasNaPagina() >= 76)
        NovaPagina();
    else
        for (const QString &linha : LinhasSecao())
            ImprimeLinha(linha);
    TValores total;
    for (const auto &[chave, v] : grupos) {
        // Totals add the rounded groups, not the raw sums: two groups of 10.004 count as 10.00
        // each and total 20.00, where the raw sum would round to 20.01.
        const double base = SimpleRoundTo(v.Base, -2);
        const double icms = SimpleRoundTo(v.ICMS, -2);
        total.Base += base;
        total.ICMS += icms;
        liquido_.Base += sinal * base;
        liquido_.ICMS += sinal * icms;
        // Skipped after the sums, so the totals come out the same with or without the group lines.
        if (SomenteTotal)
            continue;
        const auto &[ano, mes, cfop, item] = chave;
        ImprimeLinha(LinhaGrupoItem(ano, mes, cfop, item, v.Base, v.ICMS));
    }
    // Keeps the rule and the total line together on one page.
    if (LinhasNaPagina() >= 78)
        NovaPagina();
    ImprimeLinha(Separador());
    ImprimeLinha(LinhaTotal(secao == TSecao::Debito ? QStringLiteral("Debito : ")
                                                    : QStringLiteral("Credito : "),
                            total));
}

void TListagemREA::ImprimeCorpo()
{
    // Debit adds to the net total and credit subtracts, so both sections must run before the TOTAL
    // line reads liquido_.
    ImprimeSecao(TSecao::Debito, debito_, 1);
    ImprimeSecao(TSecao::Credito, credito_, -1);
    ImprimeLinha(Separador());
    ImprimeLinha(LinhaTotal(QStringLiteral("TOTAL : "), liquido_));
    ImprimeLinha(RepeteCaractere(QLatin1Char('='), 122));
}

QStringList TListagemREA::LinhasTotal() const
{
    // Empty because ImprimeCorpo has already printed the closing total and the final rule.
    return {};
}

void TListagemREA::Libera()
{
    debito_.clear();
    credito_.clear();
}
