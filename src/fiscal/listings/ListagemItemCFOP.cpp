/*
 * Sums a period's exit items by month, CFOP and item, and prints one line per group with a grand
 * total. LeDados folds the query's rows into a sorted map, ImprimeCorpo prints the map in key
 * order while adding up total_, and LinhasTotal prints that sum, so it depends on the body having
 * run. The company and period lines of the header come from the base class, whose PreparaItens
 * also binds the query's parameters.
 */
#include "fiscal/listings/ListagemItemCFOP.h"

#include "core/data/Conexao.h"
#include "core/text/Texto.h"
#include "fiscal/listings/ListagemCFOP.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QDateTime>

namespace {

// The company's exits of the period of the species (no adjustment, cancelled invoice or work
// copy) whose party has a municipality row, with their items outside the excluded CFOPs. The
// item is keyed by its text.
const char *const SqlItensSaidas =
    "select cast(extract(year from nf.nfdemi) as integer) as ano, cast(extract(month from "
    "nf.nfdemi) as integer) as mes, nfi.nfigtcfopcod, coalesce(cast(nfi.nfiitem as text), '') as "
    "nfiitem, nfi.nfivbcicms, nfi.nfialiqtare from nf join opnf on opnf.opnfcod = nf.nfopnfcod "
    "join par on par.parcod = nf.nfparcod left join cli on cli.cliparcod = par.parcod join mun on "
    "mun.muncod = case when cli.cliparcod is null then par.parmuncod else cli.climuncodent end "
    "join nfi on nfi.nfinfcod = nf.nfcod and nfi.nfigtcfopcod not in (5202, 5201, 6201, 6202) "
    "where nf.nfempparcod = :empresa and nf.nfdlan >= :inicio and nf.nfdlan < :fim and nf.nfsta "
    "<> 'EX' and nf.nfsta <> 'XX' and opnf.opnfesp = :especie and opnf.opnfnat = 'S' and "
    "opnf.opnftopnfcod <> 'AJ' and nf.nfcod > 0 order by nf.nfcod, nfi.nfiseq";

// The two amount cells with their bars, 31 characters each, shared by the detail and total lines
// so that both stay under the 30-wide headings.
QString BaseETare(double base, double tare)
{
    return TListagemTextoFiscal::Valor(base, 27, QStringLiteral("#,##0.00")) +
           QStringLiteral("   |") +
           TListagemTextoFiscal::Valor(tare, 27, QStringLiteral("#,##0.00")) +
           QStringLiteral("   |");
}

} // namespace

void TListagemItemCFOP::LeDados()
{
    // Each copy runs LeDados again on the same object; amounts kept from the previous run would be
    // added a second time.
    grupos_.clear();
    total_ = {};
    TQuery q(&dbvux());
    PreparaItens(q, SqlItensSaidas);
    q.Open();
    TField *f[6];
    // Taken by position, so the indexes follow the select list: year, month, CFOP, item text,
    // base, rate. Reordering the SQL means changing the uses below.
    for (int i = 0; i < 6; ++i)
        f[i] = &q.Fields(i);
    for (; !q.Eof(); q.Next()) {
        const double base = f[4]->AsFloat();
        // A key not seen before starts a group at zero. Rows come in invoice order; the map does
        // the sorting.
        TValores &g =
            grupos_[{f[0]->AsInteger(), f[1]->AsInteger(), f[2]->AsInteger(), f[3]->AsString()}];
        g.Base += base;
        // Each item is taxed at its own rate before summing, so a group may mix rates: 1000 at 3%
        // and 500 at 4% give a base of 1500 and an ICMS of 30 + 20 = 50.
        g.ICMSTare += base * (f[5]->AsFloat() / 100);
    }
}

// Adds the column titles under the shared period header; the cells of 22, 19, 15, 30 and 30 plus
// six bars make 122.
QStringList TListagemItemCFOP::LinhasCabecalho() const
{
    QStringList l =
        CabecalhoPeriodo(QStringLiteral("REGISTRO  DE  SAIDAS  POR  ITEM  E  POR  CFOP"));
    const QChar c = QLatin1Char('c');
    l << QLatin1Char('|') + Alinha(QStringLiteral("Mes/Ano"), 22, c) + QLatin1Char('|') +
             Alinha(QStringLiteral("CFOP"), 19, c) + QLatin1Char('|') +
             Alinha(QStringLiteral("Item"), 15, c) + QLatin1Char('|') +
             Alinha(QStringLiteral("Base de Cálculo"), 30, c) + QLatin1Char('|') +
             Alinha(QStringLiteral("ICMS (Tare)"), 30, c) + QLatin1Char('|')
      << QLatin1Char('|') + Traco(120) + QLatin1Char('|');
    return l;
}

void TListagemItemCFOP::ImprimeCorpo()
{
    const QChar c = QLatin1Char('c');
    for (const auto &[chave, v] : grupos_) {
        // The year leads the key although the month is printed first, so 12/2009 comes before
        // 01/2010.
        const auto &[ano, mes, cfop, item] = chave;
        const QString mesAno = QStringLiteral("%1/%2")
                                   .arg(mes, 2, 10, QLatin1Char('0'))
                                   .arg(ano, 4, 10, QLatin1Char('0'));
        ImprimeLinha(QLatin1Char('|') + Alinha(mesAno, 22, c) + QLatin1Char('|') +
                     Alinha(QString::number(cfop), 19, c) + QLatin1Char('|') + Alinha(item, 15, c) +
                     QLatin1Char('|') + BaseETare(v.Base, v.ICMSTare));
        total_.Base += v.Base;
        total_.ICMSTare += v.ICMSTare;
    }
    // The total no longer needs the groups; total_ is kept for LinhasTotal.
    grupos_.clear();
}

// The label's 58 characters span the first three cells and the two bars between them (22 + 1 + 19
// + 1 + 15).
QStringList TListagemItemCFOP::LinhasTotal() const
{
    return {QLatin1Char('|') + Traco(120) + QLatin1Char('|'),
            QLatin1Char('|') + Alinha(QStringLiteral("TOTAL :"), 58, QLatin1Char('c')) +
                QLatin1Char('|') + BaseETare(total_.Base, total_.ICMSTare),
            RepeteCaractere(QLatin1Char('='), 122)};
}

// Frees the groups when a failure kept ImprimeCorpo from reaching its own clear.
void TListagemItemCFOP::Libera()
{
    grupos_.clear();
}
