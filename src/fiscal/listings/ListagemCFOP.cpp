/*
 * Sums the invoice items of a period by CFOP and rate, and prints one line for each pair, followed
 * by a general total. LeDados fills the groups from the query, ImprimeCorpo prints them and builds
 * the total on the way, and LinhasTotal shows that total, so the three must run in this order. The
 * heading also depends on the reading, because PreparaItens loads the company's data that
 * CabecalhoPeriodo prints. The lines are 122 characters wide, and the column widths in the
 * heading, body and total must stay in step.
 */
#include "fiscal/listings/ListagemCFOP.h"

#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QDateTime>

namespace {

// The company's invoices of the period and nature whose operation is of the species, without
// adjustments, cancelled invoices or users' work copies, with their items: each item's CFOP,
// rate and five amounts (accounting value, base, tax at base × rate, exempt, others), worked
// out in double precision from the item's columns in the book's order (an empty column is 0).
const char *const SqlItensCFOP =
    "select i.cfop, i.aliq, i.vt + i.desprat + i.ipi + i.ret + i.frete + i.seguro - i.descrat - "
    "i.descnrat, i.base, i.base * (i.aliq / 100), i.isento, i.outros + i.desprat + i.ipi + "
    "i.ret + i.frete + i.seguro from nf join opnf on opnf.opnfcod = nf.nfopnfcod join nfi on "
    "nfi.nfinfcod = nf.nfcod cross join lateral (select coalesce(nfi.nfigtcfopcod, 0) as cfop, "
    "coalesce(nfi.nfialiqicms, 0) as aliq, coalesce(cast(nfi.nfivt as float8), 0) as vt, "
    "coalesce(cast(nfi.nfivbcicms as float8), 0) as base, coalesce(cast(nfi.nfivipi as float8), "
    "0) as ipi, coalesce(cast(nfi.nfivisento as float8), 0) as isento, "
    "coalesce(cast(nfi.nfivoutros as float8), 0) as outros, coalesce(cast(nfi.nfivret as "
    "float8), 0) as ret, coalesce(cast(nfi.nfivdesprat as float8), 0) as desprat, "
    "coalesce(cast(nfi.nfivdescrat as float8), 0) as descrat, coalesce(cast(nfi.nfivdescnrat as "
    "float8), 0) as descnrat, coalesce(cast(nfi.nfi_frete as float8), 0) as frete, "
    "coalesce(cast(nfi.nfi_seguro as float8), 0) as seguro) as i where nf.nfempparcod = "
    ":empresa and nf.nfdlan >= :inicio and nf.nfdlan < :fim and nf.nfsta <> 'EX' and nf.nfsta "
    "<> 'XX' and opnf.opnfesp = :especie and opnf.opnfnat = :natureza and opnf.opnftopnfcod <> "
    "'AJ' and nf.nfcod > 0 order by nf.nfcod, nfi.nfiseq";

QString DataCabecalho(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

TListagemPeriodo::TListagemPeriodo()
{
    LarguraRegra = 135;
}

// Hyphens separate the parts of the dates because a slash would be taken as a path separator.
QString TListagemPeriodo::NomeArquivoPeriodo(const QDate &inicio, const QDate &fim)
{
    return QStringLiteral("LFListaCFOP") + inicio.toString(QStringLiteral("dd-MM-yyyy")) +
           QStringLiteral("ate") + fim.toString(QStringLiteral("dd-MM-yyyy")) +
           QStringLiteral(".txt");
}

QString TListagemPeriodo::NomeArquivo() const
{
    return NomeArquivoPeriodo(Inicio, Fim);
}

// Prepares what the period's queries share and leaves the query closed, so that the caller can
// bind further parameters before opening it. The SQL given must contain the four parameters set
// here.
void TListagemPeriodo::PreparaItens(TQuery &q, const char *sql)
{
    // Zero means that no company was chosen, and the session's company is used.
    const int empresa = Empresa ? Empresa : Sessao.CodigoEmpresa;
    empresa_ = LeEmpresa(empresa);
    q.SQL().SetText(QString::fromLatin1(sql));
    q.ParamByName(QStringLiteral("empresa")).SetAsInteger(empresa);
    q.ParamByName(QStringLiteral("inicio")).SetAsDateTime(QDateTime(Inicio, QTime(0, 0)));
    // The SQL compares with "<", so the limit is midnight after the last day. With an end of 31/03
    // the limit is 01/04 00:00, and an invoice of 31/03 at 15:00 is still included.
    q.ParamByName(QStringLiteral("fim")).SetAsDateTime(QDateTime(Fim.addDays(1), QTime(0, 0)));
    q.ParamByName(QStringLiteral("especie")).SetAsString(Especie);
}

// Each line adds up to 122: the title is 1 + 120 + 1, and the lines with a space after the bar are
// 2 + 119 + 1, where 119 may be split as 51 + 68. The page number is read at each call and padded
// with zeros to six digits, so page 7 shows as 000007.
QStringList TListagemPeriodo::CabecalhoPeriodo(const QString &titulo) const
{
    const QChar e = QLatin1Char('e');
    return {Traco(122),
            QLatin1Char('|') + Alinha(titulo, 120, QLatin1Char('c')) + QLatin1Char('|'),
            QStringLiteral("| ") + Alinha(empresa_.Nome, 119, e) + QLatin1Char('|'),
            QStringLiteral("| ") +
                Alinha(QStringLiteral("INSCRICAO ESTADUAL : ") + empresa_.Inscricao, 51, e) +
                Alinha(QStringLiteral("C.N.P.J. ") + CNPJFormatado(empresa_.CNPJ), 68, e) +
                QLatin1Char('|'),
            QStringLiteral("| ") +
                Alinha(QStringLiteral("Folha : ") +
                           QStringLiteral("%1").arg(Pagina(), 6, 10, QLatin1Char('0')),
                       51, e) +
                Alinha(QStringLiteral("Mes ou periodo/Ano : ") + DataCabecalho(Inicio) +
                           QStringLiteral(" a ") + DataCabecalho(Fim),
                       68, e) +
                QLatin1Char('|'),
            QLatin1Char('|') + Traco(120) + QLatin1Char('|')};
}

void TListagemCFOP::AcumulaValores(int cfop, double aliquota, const TValores &v)
{
    // The first item of a pair creates its group with zeros, and later ones add to it. Items of
    // CFOP 5102 at 17 with 100 and 50 give one group of 150, while another at 12 opens its own.
    // The rate is compared as an exact double.
    TValores &g = grupos_[{cfop, aliquota}];
    g.ValorContabil += v.ValorContabil;
    g.Base += v.Base;
    g.Imposto += v.Imposto;
    g.Isentas += v.Isentas;
    g.Outras += v.Outras;
}

void TListagemCFOP::LeDados()
{
    // Groups and total start from zero, so a second reading with the same object doesn't add to
    // the first.
    grupos_.clear();
    total_ = {};
    TQuery q(&dbvux());
    PreparaItens(q, SqlItensCFOP);
    // PreparaItens doesn't set the nature, so it has to be bound here, before Open.
    q.ParamByName(QStringLiteral("natureza")).SetAsString(Natureza);
    q.Open();
    // The fields are taken by position, in the order of the select: CFOP, rate, accounting value,
    // base, tax, exempt, others. A column added or moved in SqlItensCFOP must be followed here.
    // The pointers are taken once, after Open, and reused for each row.
    TField *f[7];
    for (int i = 0; i < 7; ++i)
        f[i] = &q.Fields(i);
    for (; !q.Eof(); q.Next()) {
        TValores v;
        v.ValorContabil = f[2]->AsFloat();
        v.Base = f[3]->AsFloat();
        v.Imposto = f[4]->AsFloat();
        v.Isentas = f[5]->AsFloat();
        v.Outras = f[6]->AsFloat();
        AcumulaValores(f[0]->AsInteger(), f[1]->AsFloat(), v);
    }
}

QStringList TListagemCFOP::LinhasCabecalho() const
{
    // Anything other than "S" gets the title of the entries.
    QStringList l = CabecalhoPeriodo(Natureza == QLatin1String("S")
                                         ? QStringLiteral("REGISTRO  DE  SAIDAS  POR  CFOP")
                                         : QStringLiteral("REGISTRO  DE  ENTRADAS  POR  CFOP"));
    QString titulos = QLatin1Char('|') + Alinha(QStringLiteral("CFOP"), 10, QLatin1Char('c')) +
                      QLatin1Char('|') + Alinha(QStringLiteral("ALIQ"), 9, QLatin1Char('c')) +
                      QLatin1Char('|');
    // The titles follow the order in which CincoValores writes the amounts. The first part takes 1
    // + 10 + 1 + 9 + 1 = 22 characters and the five columns 5 × (19 + 1) = 100, together 122.
    for (const char *t : {"Valor Contabil", "BASE CALC.", "IMP.DEBITADO", "ISENTAS", "OUTRAS"})
        titulos += Alinha(QString::fromLatin1(t), 19, QLatin1Char('c')) + QLatin1Char('|');
    l << titulos << QLatin1Char('|') + Traco(120) + QLatin1Char('|');
    return l;
}

namespace {
QString CincoValores(const TListagemCFOP::TValores &v)
{
    QString s;
    for (const double x : {v.ValorContabil, v.Base, v.Imposto, v.Isentas, v.Outras})
        s += TListagemTextoFiscal::Valor(x, 19) + QLatin1Char('|');
    return s;
}
} // namespace

// The total adds the unrounded group values, not the printed text, and exists only once this has
// run. Clearing the groups at the end means that a second call would print nothing and add nothing
// to the total.
void TListagemCFOP::ImprimeCorpo()
{
    for (const auto &[chave, v] : grupos_) {
        ImprimeLinha(QLatin1Char('|') + Alinha(QString::number(chave.first), 10, QLatin1Char('c')) +
                     QLatin1Char('|') + Valor(chave.second, 9) + QLatin1Char('|') +
                     CincoValores(v));
        total_.ValorContabil += v.ValorContabil;
        total_.Base += v.Base;
        total_.Imposto += v.Imposto;
        total_.Isentas += v.Isentas;
        total_.Outras += v.Outras;
    }
    grupos_.clear();
}

QStringList TListagemCFOP::LinhasTotal() const
{
    // The label's 20 characters cover the CFOP column, the bar and the rate column (10 + 1 + 9),
    // which keeps the totals under their amounts.
    return {QLatin1Char('|') + Traco(120) + QLatin1Char('|'),
            QLatin1Char('|') + Alinha(QStringLiteral("TOTAL :"), 20, QLatin1Char('c')) +
                QLatin1Char('|') + CincoValores(total_),
            RepeteCaractere(QLatin1Char('='), 122)};
}

// Drops groups still held when the body was not printed; total_ is left alone and is reset by the
// next LeDados.
void TListagemCFOP::Libera()
{
    grupos_.clear();
}
