// The loading closing report of 20 loadings with 1,000 invoices of three instalments, read and
// drawn to PDF by TRelatorioFechamentoCarga, against a bare side that reads the same rows
// (invoices, instalments, payment plans, representatives, drivers, loading dates) through libpq
// and draws the same page with plain QPainter calls into a QPdfWriter: the same texts, fonts and
// rules, the same locality and loading totals and page breaks (the two PDFs hold the same text on
// the same number of pages); the two sides alternated round by round. The database
// "orvalek_bench_romaneio" is dropped and rebuilt from the compiled schema.
//     scripts/pg-local run build/bench/transport/transport_romaneio_bench

#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/print/TReportCanvas.h"
#include "platform/print/TReportDocument.h"
#include "transport/loadings/RelatorioFechamentoCarga.h"

#include <QApplication>
#include <QBuffer>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

constexpr int Carregamentos = 20;
// Matches the 1,000 invoices generated in Prepara; each round compares the report's count with it.
constexpr int Notas = 1000;

// Set once by Prepara, which takes a non-null value as proof that the database is built; Le sends
// its statements through it.
PGconn *ConexaoNua = nullptr;

void Prepara()
{
    if (ConexaoNua)
        return;
    const QByteArray banco = NomeBancoBench("orvalek_bench_romaneio");
    ConexaoNua = CriaBancoBench(banco);
    // In the nf insert, (g - 1) / 50 + 1 gives nfcarcod 1 to invoices 1 to 50 and 20 to invoices
    // 951 to 1,000. Invoice 1 belongs to client 102 of locality 3 and invoice 2 to client 103 of
    // locality 4, so neighbouring invoices never share a locality. Title g repeats the client and
    // number of invoice g, which is how instalments are matched to invoices, and its three
    // instalments of 100 fall due in 30, 60 and 90 days.
    for (const char *sql : {
             "insert into par (parcod, pardes) values (1, 'EMPRESA')",
             "insert into emp (empparcod) values (1)",
             "insert into mun (muncod, mundes, munufsigla) values (9990001, 'CIDADE', 'SP')",
             "insert into prac (praccod, pracdes) values (1, 'PRACA')",
             "insert into rota (rotacod, rotades) values (1, 'ROTA')",
             "insert into lp (lpcod, lpdes, lpuf) values (1, 'LIVRO', 'SP')",
             "insert into loc (loccod, locdes, locpraccod, locmuncod, locrotacod, loclpcod) "
             "select g, 'LOCALIDADE ' || g, 1, 9990001, 1, 1 from generate_series(1, 5) g",
             "insert into par (parcod, pardes, parfone, parfan, parcel) select 100 + g, "
             "'CLIENTE ' || g, '3333' || g, null, null from generate_series(1, 200) g",
             "insert into par (parcod, pardes, parfan, parcel) select 500 + g, 'VENDEDOR ' || g, "
             "'VEND ' || g, '9999' || g from generate_series(1, 10) g",
             "insert into rca (rcaparcod) select 500 + g from generate_series(1, 10) g",
             "insert into par (parcod, pardes) values (600, 'MOTORISTA')",
             "insert into mot (motparcod) values (600)",
             "insert into cli (cliparcod, cliloccod) select 100 + g, g % 5 + 1 from "
             "generate_series(1, 200) g",
             "insert into tc (tccod, tcdes, tctdoc) values (1, 'BOLETO', 'BO')",
             "insert into plpg (plpgcod, plpgdes) values (1, '30/60/90 DIAS')",
             "insert into car (carcod, carempparcod, carsta) select g, 1, 'FT' from "
             "generate_series(1, 20) g",
             "insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) select g, 1, "
             "'FT', now() from generate_series(1, 20) g",
             "insert into pv (pvempparcod, pvcod, pvcliparcod, pvsta, pvplpgcod) select 1, g, "
             "100 + g % 200 + 1, 'FT', 1 from generate_series(1, 1000) g",
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfvl, "
             "nfcarcod, nf_car_ordenacao, nfmotparcod, nfrcaparcod) select g, 1, 100 + g % 200 "
             "+ 1, g, '1', 'FT', 300, (g - 1) / 50 + 1, g, 600, 500 + g % 10 + 1 from "
             "generate_series(1, 1000) g",
             "insert into pro (procod, prodes) values (1, 'PRODUTO')",
             "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfippcod) select g, 1, 1, g from "
             "generate_series(1, 1000) g",
             "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdocnum, cprdocserie) "
             "select 1, g, 'CRV', 100 + g % 200 + 1, g, '1' from generate_series(1, 1000) g",
             "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgtccod, "
             "cprpgsta, cprpgdvenc) select 1, g, p, 100, 1, 'A', current_date + 30 * p from "
             "generate_series(1, 1000) g, generate_series(1, 3) p",
             "analyze",
         })
        ExecutaBench(ConexaoNua, sql);
    // The data layer gets its own connection to the same database, opened once the rows are in
    // place.
    dbvux().SetConnectionString("dbname=" + banco);
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    DefineEmpresaSessao(1);
}

// The bare side's rows.
struct TLinhaNua
{
    QString Carregamento, Localidade, Cliente, Nome, Fone, Numero, Serie, Plano, Rca, Fantasia,
        Celular;
};

// Runs a statement without parameters and asks for text results. A failure is printed and its
// result still returned; it has no rows, so loops over it do nothing. The caller owns the result
// and must clear it.
PGresult *Le(const char *sql)
{
    PGresult *r = PQexecParams(ConexaoNua, sql, 0, nullptr, nullptr, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
    return r;
}

// Row and column count from zero. libpq gives an empty string for SQL null, so a missing phone or
// name is simply drawn as nothing.
QString Valor(PGresult *r, int l, int c)
{
    return QString::fromUtf8(PQgetvalue(r, l, c));
}

// Reads the invoices, instalments, plans and representatives through libpq and draws every text
// of the report at its place, the pages broken at 20 cm.
qint64 LadoNu()
{
    // Columns are read by position further down, so the select list cannot be reordered alone.
    // Rows of one loading must come together, because a new loading is detected by comparing with
    // the previous row. Locality ranks after nf_car_ordenacao, so one locality may open several
    // blocks in the same loading.
    PGresult *notas =
        Le("select n.nfpvcarcod, c.cliloccod, l.locdes, n.nfparcod, p.pardes, p.parfone, n.nfnum, "
           "n.nfserie, n.nfrcaparcod, n.nfcod, coalesce(m.pardes, '') from nf n join cli c on "
           "c.cliparcod = n.nfparcod join par p on p.parcod = n.nfparcod left join loc l on "
           "l.loccod = c.cliloccod left join par m on m.parcod = n.nfmotparcod where "
           "n.nfempparcod = 1 and n.nfsta <> 'EX' and n.nfpvcarcod between 1 and 20 order by "
           "n.nfpvcarcod, n.nf_car_ordenacao, c.cliloccod, n.nfparcod, n.nfnum");
    // The order by due date survives the grouping below, so the earliest instalment lands on the
    // invoice's own line and the others under it.
    PGresult *parcelas =
        Le("select cprparcod, cprdocnum, tctdoc, cprpgdvenc, cprpgv from cpr join cprpg on "
           "cprpgcprempparcod = cprempparcod and cprpgcprcod = cprcod left join tc on tccod = "
           "cprpgtccod where cprempparcod = 1 order by cprpgdvenc, cprpgcod");
    PGresult *planos = Le("select nfi.nfinfcod, pp.ppdes from nfi join pv on pv.pvcod = "
                          "nfi.nfippcod and pv.pvempparcod = 1 join pp on pp.ppcod = pv.pvppcod "
                          "where nfi.nfiseq = 1");
    PGresult *rcas = Le("select parcod, parfan, parcel from par where parcod in (select "
                        "nfrcaparcod from nf)");
    // Keyed by client and document number. The bar keeps the parts apart: without it client 10
    // with number 23 and client 102 with number 3 would share a key.
    QHash<QString, QList<int>> porNota;
    for (int l = 0; l < PQntuples(parcelas); ++l)
        porNota[Valor(parcelas, l, 0) + QLatin1Char('|') + Valor(parcelas, l, 1)].append(l);
    QHash<QString, QString> plano;
    for (int l = 0; l < PQntuples(planos); ++l)
        plano.insert(Valor(planos, l, 0), Valor(planos, l, 1));
    // Holds row indexes into rcas, not copies, so that result has to stay alive until the drawing
    // is done.
    QHash<QString, int> rca;
    for (int l = 0; l < PQntuples(rcas); ++l)
        rca.insert(Valor(rcas, l, 0), l);

    // A loading may have several rows in cars; the earliest gives its date, already formatted by
    // the server.
    PGresult *datas = Le("select carscarcod, to_char(min(carsdhi), 'DD/MM/YYYY') from cars "
                         "where carscarempparcod = 1 and carscarcod between 1 and 20 group by "
                         "carscarcod");
    QHash<QString, QString> data;
    for (int l = 0; l < PQntuples(datas); ++l)
        data.insert(Valor(datas, l, 0), Valor(datas, l, 1));

    // The PDF is written to memory, which keeps disk time out of the measurement.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    // Without margins the painter's origin is the corner of the paper, so positions are plain
    // centimetres from the edge.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    QFont normal(QStringLiteral("Arial"));
    normal.setPointSizeF(8);
    QFont negrito = normal;
    negrito.setBold(true);
    // Device units per centimetre, about 472.4 at 1200 dpi; column 13 falls near unit 6,142. It
    // has to follow the resolution set on the writer.
    const double cm = 1200 / 2.54;
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Current height in centimetres from the top of the page; fechaPagina puts it back to 1.
    double y = 1;
    // The same layout as the report's, in plain code: bold headings and totals, rules across the
    // page, the locality's and the loading's totals, the page broken at 20 cm.
    const auto fonte = [&](const QFont &f) {
        if (painter.font() != f)
            painter.setFont(f);
    };
    // drawText places the baseline, so the ascent is added to make y the top of the line. y does
    // not move, which lets several columns share a line until linha is called.
    const auto texto = [&](double x, const QString &t) {
        painter.drawText(QPointF(x * cm, y * cm + painter.fontMetrics().ascent()), t);
    };
    // The step depends on the font in use, so it must be called while the font of the line just
    // drawn is still set.
    const auto linha = [&] { y += double(painter.fontMetrics().lineSpacing()) / cm + 0.1; };
    const auto regra = [&] {
        painter.drawLine(QPointF(0.3 * cm, y * cm), QPointF(31 * cm, y * cm));
    };
    // First row of the current loading. Page headings take number, date and driver from it, while
    // the row passed to them only chooses the locality.
    int l0 = 0;
    const auto cabecalhoLocalidade = [&](int l) {
        fonte(negrito);
        texto(1, Valor(notas, l, 1) + QStringLiteral(" - ") + Valor(notas, l, 2));
        linha();
        // These positions are repeated in parcela and in the invoice line; a column moved here
        // must be moved there too.
        for (const auto &[x, t] : {std::pair{1.0, "CLIENTE"},
                                   {13.0, "NF"},
                                   {15.0, "COB."},
                                   {16.0, "Dt. Venc."},
                                   {19.0, "Valor"},
                                   {21.0, "Plano pagto."},
                                   {24.0, "R.C.A."}})
            texto(x, QString::fromUtf8(t));
        linha();
    };
    // Expects y at the top of a page and l0 already on the loading to be named. It leaves the bold
    // font set.
    const auto cabecalhoPagina = [&](int l) {
        fonte(negrito);
        texto(1, QStringLiteral("Romaneio de entrega"));
        linha();
        // The number is padded with zeros to seven digits: loading 12 prints as 0000012.
        texto(1,
              QStringLiteral("Carregamento: ") +
                  QStringLiteral("%1").arg(Valor(notas, l0, 0).toInt(), 7, 10, QLatin1Char('0')));
        texto(10, QStringLiteral("Data:   ") + data.value(Valor(notas, l0, 0)));
        linha();
        texto(1, QStringLiteral("Motorista: ") + Valor(notas, l0, 10));
        texto(10, QStringLiteral("Veículo:"));
        linha();
        regra();
        linha();
        linha();
        cabecalhoLocalidade(l);
    };
    // Only ends the page. The heading is left to the caller, since a new loading must first move
    // l0.
    const auto fechaPagina = [&] {
        regra();
        writer.newPage();
        y = 1;
    };
    // Breaks the page when a block of the given height would reach 20 cm: at y = 18.2 a height of
    // 2 gives 20.2 and breaks, at 17.5 it stays. A break draws headings in bold, so callers choose
    // their font after this call.
    const auto espaco = [&](double altura, int l) {
        if (y + altura >= 20) {
            fechaPagina();
            cabecalhoPagina(l);
        }
    };
    int notasLocalidade = 0, notasCarregamento = 0;
    double valorLocalidade = 0, valorCarregamento = 0, total = 0;
    // Takes the last row of the locality being closed, so that a page break here repeats the right
    // heading. It then adds the locality's count and value to the loading and zeroes them; one
    // invoice with three instalments of 100 adds 1 and 300.00.
    const auto totalLocalidade = [&](int l) {
        espaco(3, l);
        fonte(negrito);
        y += 0.4;
        texto(1, QStringLiteral("Total da Localidade :"));
        texto(13, QString::number(notasLocalidade) + QStringLiteral(" nota(s)"));
        texto(19, br.toString(valorLocalidade, 'f', 2));
        linha();
        y += 0.2;
        regra();
        linha();
        y += 0.4;
        notasCarregamento += notasLocalidade;
        valorCarregamento += valorLocalidade;
        notasLocalidade = 0;
        valorLocalidade = 0;
    };
    // Must run after totalLocalidade, which is what feeds the loading's sums; otherwise the last
    // locality would be left out and counted in the next loading.
    const auto totalCarregamento = [&](int l) {
        espaco(3, l);
        fonte(negrito);
        texto(1, QStringLiteral("Total do Carregamento"));
        texto(13, QString::number(notasCarregamento));
        texto(19, br.toString(valorCarregamento, 'f', 2));
        linha();
        total += valorCarregamento;
        notasCarregamento = 0;
        valorCarregamento = 0;
    };
    // Draws on the current line without advancing. The totals grow here, from instalments and not
    // from the invoice's value, so an invoice without instalments counts as a note but adds no
    // amount.
    const auto parcela = [&](int p) {
        texto(15, Valor(parcelas, p, 2));
        texto(16, QDate::fromString(Valor(parcelas, p, 3), Qt::ISODate)
                      .toString(QStringLiteral("dd/MM/yyyy")));
        const double v = Valor(parcelas, p, 4).toDouble();
        texto(19, br.toString(v, 'f', 2));
        valorLocalidade += v;
    };
    const int linhas = PQntuples(notas);
    for (int l = 0; l < linhas; ++l) {
        // The test for the first row comes first, so row -1 is never read.
        const bool novoCarregamento = l == 0 || Valor(notas, l, 0) != Valor(notas, l - 1, 0);
        if (novoCarregamento) {
            if (l > 0) {
                // Totals close with the previous row and while l0 still points to the old loading,
                // because either of them may break the page and repeat that loading's heading.
                totalLocalidade(l - 1);
                totalCarregamento(l - 1);
                fechaPagina();
            }
            l0 = l;
            cabecalhoPagina(l);
        } else if (Valor(notas, l, 1) != Valor(notas, l - 1, 1)) {
            // The old locality's total comes before the new heading, on the same page if there is
            // room.
            totalLocalidade(l - 1);
            cabecalhoLocalidade(l);
        }
        // Room is asked for before the normal font is set, as a page break would leave it bold.
        espaco(2, l);
        fonte(normal);
        const QList<int> pn =
            porNota.value(Valor(notas, l, 3) + QLatin1Char('|') + Valor(notas, l, 6));
        texto(1, Valor(notas, l, 3));
        texto(2, Valor(notas, l, 4));
        texto(10, Valor(notas, l, 5));
        texto(13, Valor(notas, l, 6));
        if (!pn.isEmpty())
            parcela(pn.first());
        texto(21, plano.value(Valor(notas, l, 9)));
        // Row 0 is a valid representative, so -1 stands for one that was not found and its three
        // columns stay blank.
        const int r = rca.value(Valor(notas, l, 8), -1);
        if (r >= 0) {
            texto(24, Valor(rcas, r, 0));
            texto(25, Valor(rcas, r, 1));
            texto(27, Valor(rcas, r, 2));
        }
        linha();
        // The first instalment is already on the invoice's line. A height of 0 breaks only once y
        // itself has reached 20, and the font is set again in case it did.
        for (int i = 1; i < pn.size(); ++i) {
            espaco(0, l);
            fonte(normal);
            parcela(pn[i]);
            linha();
        }
        ++notasLocalidade;
    }
    // The loop closes a group only when the next one starts, so the last is closed here. Without
    // rows there is nothing to close and no valid last row.
    if (linhas > 0) {
        totalLocalidade(linhas - 1);
        totalCarregamento(linhas - 1);
    }
    regra();
    // Ending the painter finishes the PDF, so it has to come before the buffer's size is read.
    painter.end();
    PQclear(notas);
    PQclear(parcelas);
    PQclear(planos);
    PQclear(rcas);
    PQclear(datas);
    // The sum is drawn nowhere; this keeps the compiler from dropping its calculation.
    benchmark::DoNotOptimize(total);
    return buffer.data().size();
}

void BM_RomaneioAlternado(benchmark::State &state)
{
    TRodadasAlternadas rodadas("relatorio", "nua");
    qint64 bytes = 0, bytesNua = 0;
    int notas = 0;
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                // The range has to match the "between 1 and 20" and company 1 written into the
                // bare side's statements.
                const QList<TCarregamentoRomaneio> c =
                    TRelatorioFechamentoCarga::Ler(1, {QStringLiteral("1-20")});
                notas = 0;
                for (const TCarregamentoRomaneio &car : c)
                    notas += car.Notas.size();
                // Same A4 landscape page as the bare side. Reading, drawing and conversion to PDF
                // all happen within the round, as they do in LadoNu.
                TReportCanvas canvas;
                canvas.SetUnits(TReportUnits::Centimetre);
                canvas.SetPageSize(QPageSize(QPageSize::A4));
                canvas.SetOrientation(QPageLayout::Landscape);
                TRelatorioFechamentoCarga::Desenhar(canvas, c);
                bytes = canvas.Document().ToPdf().size();
            },
            [&] { bytesNua = LadoNu(); });
        // The invoice count comes from the report's side only; the bare side is checked by the
        // size of its PDF.
        if (notas != Notas || bytes == 0 || bytesNua == 0)
            state.SkipWithError("o relatório não leu as 1.000 notas");
    }
    state.counters["notas"] = notas;
    state.counters["kb_relatorio"] = bytes / 1024.0;
    state.counters["kb_nua"] = bytesNua / 1024.0;
    rodadas.Registra(state);
}
// With manual time the result is what is set on the state for each round, not the loop's own
// duration, which covers both sides.
BENCHMARK(BM_RomaneioAlternado)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Drawing text with QPainter needs a GUI application, hence QApplication. As it is the second
    // template argument, the type of Prepara has to be spelled out before it.
    return ExecutaBenchmarks<decltype(&Prepara), QApplication>(argc, argv, Prepara);
}
