/*
 * Prints a company's stock at a date, valuing each product's whole units in less units out at cost
 * net of ICMS. The frame's GeraListagem drives the order: LeDados opens one query and reads the
 * company, the header is built from that company, ImprimeCorpo walks the query once and sums
 * total_, LinhasTotal prints that sum and Libera drops the query. The movement SQL is a template
 * used twice inside the product SQL, once for entries and once for exits. Because the body uses up
 * the cursor, each run, and so each printed copy, queries the database again.
 */
#include "fiscal/listings/ListagemInventarioCredito.h"

#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QDateTime>

namespace {

// The units a product entered ('E') or left ('S') the company through invoices launched up to
// the cut-off: the quantity in the line's packaging times its units, by product. Adjustments,
// cancelled invoices and users' work copies do not count.
const char *const SqlMovimento =
    "select nfi.nfiprocod, sum(nfi.nfiqtde * nfi.nfiuvemult) as qtde from nfi join nf on "
    "nf.nfcod = nfi.nfinfcod join opnf on opnf.opnfcod = nf.nfopnfcod and opnf.opnfnat = '%1' "
    "and opnf.opnftopnfcod <> 'AJ' and opnf.opnfsta in ('C', 'GC') where nf.nfempparcod = "
    ":empresa and nf.nfdlan <= :corte and nf.nfsta <> 'EX' and nf.nfcod > 0 group by "
    "nfi.nfiprocod";

// The company's products with a stock row (and a brand and a main packaging, which name them),
// their units in and out, their real cost, the unit of the main packaging and the ICMS rate of
// the company's latest purchase of the product (by launch, then invoice and line).
const char *const SqlProdutosInventario =
    "select pro.procod, cast(seg.segdes || ' ' || marcas.marcasdes || ' ' || sseg.ssegdes as "
    "varchar(254)) as des, entradas.qtde as qtdeentrada, saidas.qtde as qtdesaida, est.estcre, "
    "uve.uveun as un, compra.nfialiqicms from est join pro on est.estempparcod = :empresa and "
    "est.estprocod = pro.procod join seg on pro.prosegcod = seg.segcod join marcas on "
    "pro.promarcascod = marcas.marcascod join sseg on pro.prossegcod = sseg.ssegcod join uve_base "
    "uve on uve.uvecod = pro.prossegcod left join (%1) as entradas on entradas.nfiprocod = "
    "pro.procod left join (%2) as saidas on saidas.nfiprocod = pro.procod left join lateral "
    "(select nfi.nfialiqicms from nf join opnf on opnf.opnfcod = nf.nfopnfcod and opnf.opnfnat = "
    "'E' and opnf.opnftopnfcod = 'CO' and opnf.opnfsta in ('GC', 'C') and opnf.opnfesp = 'NF' "
    "join nfi on nfi.nfinfcod = nf.nfcod where nf.nfempparcod = :empresa and nfi.nfiprocod = "
    "pro.procod and nf.nfsta <> 'EX' and nf.nfcod > 0 order by nf.nfdlan desc, nf.nfcod desc, "
    "nfi.nfiseq desc limit 1) as compra on true order by des, pro.procod";

} // namespace

TListagemInventarioCredito::TListagemInventarioCredito()
{
    // The frame puts this blank before each line, so the 131-character box takes 132 columns on
    // paper. LarguraRegra has to follow the box width, or the rule at a page break would not line
    // up with the borders.
    Margem = QStringLiteral(" ");
    LarguraRegra = 131;
}

// Defined here, where TQuery is a complete type: the header only declares it, and the unique_ptr
// member needs the full class to delete it.
TListagemInventarioCredito::~TListagemInventarioCredito() = default;

// The date is written with hyphens because a slash cannot stand in a file name: 31 December 2009
// gives "LFInventario31-12-2009.txt". Two runs for the same date share the name.
QString TListagemInventarioCredito::NomeArquivoData(const QDate &data)
{
    return QStringLiteral("LFInventario") + data.toString(QStringLiteral("dd-MM-yyyy")) +
           QStringLiteral(".txt");
}

QString TListagemInventarioCredito::NomeArquivo() const
{
    return NomeArquivoData(Data);
}

// Builds the statement, binds it and leaves the query open on its first row for ImprimeCorpo. The
// cut-off limits just the movements: the cost and the latest purchase's rate are read without it.
void TListagemInventarioCredito::LeDados()
{
    const int empresa = Empresa ? Empresa : Sessao.CodigoEmpresa;
    // The same object is run once per copy; without this reset the second copy's total would
    // include the first one's.
    total_ = 0;
    produtos_ = std::make_unique<TQuery>(&dbvux());
    const QString movimento = QString::fromLatin1(SqlMovimento);
    // The inner template is filled first, with 'E' for the entries and 'S' for the exits. The two
    // results then go in with a single two-argument arg call, which replaces %1 and %2 in one pass
    // and does not search the inserted SQL for markers.
    produtos_->SQL().SetText(
        QString::fromLatin1(SqlProdutosInventario)
            .arg(movimento.arg(QLatin1Char('E')), movimento.arg(QLatin1Char('S'))));
    // Both names recur in the movement subqueries, which keeps entries, exits and stock rows on
    // the same company and cut-off.
    produtos_->ParamByName(QStringLiteral("empresa")).SetAsInteger(empresa);
    // The cut-off is midnight at the start of Data and the SQL compares with <=: for 31/12, an
    // invoice launched on 30/12 at 18:00 counts, one launched on 31/12 at 09:00 does not.
    produtos_->ParamByName(QStringLiteral("corte")).SetAsDateTime(QDateTime(Data, QTime(0, 0)));
    produtos_->Open();
    empresa_ = LeEmpresa(empresa);
}

// Called again for each page, so Pagina() gives the current number. Each line must come to 131
// characters: the column cells are 11, 58, 4, 17 and 35 wide plus six bars, and the last cell
// splits into 15, a bar and 19. A change of width here has to be repeated in ImprimeCorpo.
QStringList TListagemInventarioCredito::LinhasCabecalho() const
{
    const QChar e = QLatin1Char('e'), c = QLatin1Char('c'), d = QLatin1Char('d');
    const QString barra = QStringLiteral("|");
    const QString branco = QStringLiteral(" ");
    return {Traco(131),
            barra +
                Alinha(QStringLiteral("R E G I S T R O    D E    I N V E N T A R I O"), 129, c) +
                barra,
            QStringLiteral("| FIRMA : ") + Alinha(empresa_.Nome, 120, e) + barra,
            QStringLiteral("| INSCRICAO ESTADUAL : ") + Alinha(empresa_.Inscricao, 30, e) +
                QStringLiteral("C.N.P.J. ") + Alinha(CNPJFormatado(empresa_.CNPJ), 68, e) + barra,
            QStringLiteral("| Folha : ") +
                Alinha(QStringLiteral("%1").arg(Pagina(), 6, 10, QLatin1Char('0')), 43, e) +
                QStringLiteral("Estoques Existentes em : ") +
                Alinha(Data.toString(QStringLiteral("dd/MM/yyyy")), 52, e) + barra,
            barra + Traco(129) + barra,
            barra + Alinha(branco, 11, e) + barra + Alinha(branco, 58, e) + barra +
                Alinha(branco, 4, e) + barra + Alinha(branco, 17, e) + barra +
                Alinha(QStringLiteral("VALORES"), 35, c) + barra,
            barra + Alinha(QStringLiteral(" CLASSIF."), 11, e) + barra +
                Alinha(QStringLiteral(" DICRIMINACAO"), 58, e) + barra +
                Alinha(QStringLiteral("UN"), 4, c) + barra +
                Alinha(QStringLiteral("QUANTIDADE "), 17, d) + barra + Traco(35) + barra,
            barra + Alinha(QStringLiteral(" FISCAL"), 11, e) + barra + Alinha(branco, 58, e) +
                barra + Alinha(branco, 4, c) + barra + Alinha(branco, 17, d) + barra +
                Alinha(QStringLiteral("UNITARIO "), 15, d) + barra +
                Alinha(QStringLiteral("TOTAL "), 19, d) + barra,
            barra + Traco(129) + barra};
}

// Prints the products in the query's order, by description and then code, and builds total_ on the
// way, so LinhasTotal is valid after this method has run.
void TListagemInventarioCredito::ImprimeCorpo()
{
    TQuery &q = *produtos_;
    // The fields are looked up by name once; the references then give the values of whichever row
    // the cursor is on.
    TField &codigo = q.FieldByName(QStringLiteral("procod"));
    TField &descricao = q.FieldByName(QStringLiteral("des"));
    TField &entradas = q.FieldByName(QStringLiteral("qtdeentrada"));
    TField &saidas = q.FieldByName(QStringLiteral("qtdesaida"));
    TField &custo = q.FieldByName(QStringLiteral("estcre"));
    TField &unidade = q.FieldByName(QStringLiteral("un"));
    TField &aliquota = q.FieldByName(QStringLiteral("nfialiqicms"));
    const QString mascara = QStringLiteral("#,##0.00");
    for (; !q.Eof(); q.Next()) {
        // Each sum rounded to whole units before the subtraction.
        const int quantidade = entradas.AsInteger() - saidas.AsInteger();
        // A product with no whole unit left gets no line and adds nothing, so a negative balance
        // cannot lower the grand total.
        if (quantidade <= 0)
            continue;
        // Takes the ICMS share off the cost: a cost of 50.00 at 18% gives 50.00 × 0.82 = 41.00,
        // and 10 units are worth 410.00.
        const double unitario = custo.AsFloat() * ((100 - aliquota.AsFloat()) / 100);
        // Uses the unrounded unit value. A unit value of 1.234 prints with two decimals as 1.23,
        // yet 1000 units are worth 1234.00, not 1230.00.
        const double valor = quantidade * unitario;
        // The cells keep the header's widths, with the blanks beside the bars counted in: 10 plus
        // one for the code, one plus 57 for the description, 16 plus one for the quantity.
        if (!SomenteTotal)
            ImprimeLinha(QLatin1Char('|') + Alinha(codigo.AsString(), 10, QLatin1Char('d')) +
                         QStringLiteral(" | ") +
                         Alinha(descricao.AsString(), 57, QLatin1Char('e')) + QLatin1Char('|') +
                         Alinha(unidade.AsString(), 4, QLatin1Char('c')) + QLatin1Char('|') +
                         Valor(quantidade, 16, mascara) + QStringLiteral(" |") +
                         Valor(unitario, 14, mascara) + QStringLiteral(" |") +
                         Valor(valor, 18, mascara) + QStringLiteral(" |"));
        // Outside the condition above, so the total is the same with or without product lines. It
        // adds unrounded values and may differ by cents from the sum of the printed ones.
        total_ += valor;
    }
}

// The first rule closes the last product row. The label, the dots and the amount take 67 + 24 + 37
// characters, which puts the amount's last digit under the TOTAL column.
QStringList TListagemInventarioCredito::LinhasTotal() const
{
    return {QLatin1Char('|') + Traco(129) + QLatin1Char('|'),
            QLatin1Char('|') + Alinha(QStringLiteral("TOTAL GERAL "), 67, QLatin1Char('d')) +
                RepeteCaractere(QLatin1Char('.'), 24) +
                Valor(total_, 37, QStringLiteral("#,##0.00")) + QStringLiteral(" |"),
            RepeteCaractere(QLatin1Char('='), 131)};
}

// Also called when the run failed before the query was made; resetting an empty pointer does
// nothing.
void TListagemInventarioCredito::Libera()
{
    produtos_.reset();
}
