// Posting a freight bill over 200 entry invoices of 20 items each (4,000 lines of 2,000
// products) with three instalments, under an operation that puts freight into cost:
//  - the service: TServicoCFrete::Gravar of a new bill (locks, invoice checks, the bill and its
//    instalments, the payable with its instalments and documents, the links, the apportionment
//    with both costs of every line recomputed);
//  - the floor: the same reads and writes over bare libpq in one pipelined transaction (the
//    bill, its instalments, the goods total, the lines, the links, the 4,000 line updates, the
//    stock updates, the payable with its instalments, documents, history rows and links), the
//    values and costs computed beforehand.
// Each side posts its own 200 invoices; between rounds both bills are taken away again. The two
// sides alternate round by round; the counters give each side's median and the ratios. The
// database is $ORVALEK_BENCH_DB (default "orvalek_bench_cfrete"), dropped and created again.
//     scripts/pg-local run build/bench/transport/transport_cfrete_bench

#include "../common/ComandoNuaBench.h"
#include "../common/ConexaoBench.h"
#include "../common/PipelineNua.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Sessao.h"
#include "platform/files/Planilha.h"
#include "transport/freight_bills/ImportacaoCFrete.h"
#include "transport/freight_bills/ServicoCFrete.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QDate>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <stdexcept>

namespace {

// The counts are per side, so PreparaBanco seeds 2 * 200 = 400 invoices and 8,000 lines. With 20
// lines per invoice, 100 consecutive invoices cover the 2,000 products once, so each side's 200
// invoices hit every product exactly twice. Changing one of the three numbers shifts that overlap
// and the amount of stock work.
constexpr int NotasLado = 200, ItensNota = 20, Produtos = 2000;

// The seeding connection and the service's own connection both take the name from here, so they
// meet in the same database.
QByteArray Banco()
{
    return NomeBancoBench("orvalek_bench_cfrete");
}

// Builds the database afresh and returns the open connection. The caller owns it and must end it
// with PQfinish. Both benchmarks call this, so neither depends on rows the other left.
PGconn *PreparaBanco()
{
    PGconn *conn = CriaBancoBench(Banco());
    TTamanhoProdutos tamanho;
    // The product count has to match the modulus in the nfi insert below, which hands out codes 1
    // to Produtos.
    tamanho.Produtos = Produtos;
    tamanho.Marcas = 10;
    tamanho.Empresas = 1;
    GeraProdutos(conn, tamanho);
    // Used twice in the nfi insert: as the number of lines per invoice and as the stride between
    // invoices. Invoice 1 gets products 22 to 41 and invoice 2 gets 42 to 61, so no product
    // repeats within an invoice.
    const QByteArray itens = QByteArray::number(ItensNota);
    for (const QByteArray &sql : {
             // The order matters: partners and operations come before the invoices, invoices
             // before their lines, and the lines before the update that sums them. Line s is worth
             // 10 + s, so each invoice totals 410 and each side 82,000. The quantity 1 + s % 5
             // runs from 1 to 5 and is never zero, which the unit freight division relies on. The
             // analyze comes last so that the planner's statistics describe the loaded tables.
             QByteArray("begin"),
             QByteArray("insert into par (parcod, pardes, parcnpjcpf, parsit) values (400, "
                        "'TRANSPORTADORA', '12345678000195', 'A') on conflict do nothing"),
             QByteArray("insert into forn (forparcod) values (400) on conflict do nothing"),
             QByteArray("insert into topnf (topnfcod, topnfdes) values ('CT', 'CONHECIMENTO'), "
                        "('CO', 'COMPRA') on conflict do nothing"),
             QByteArray("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, "
                        "opnfsit, opnfcpr, opnfcv) values (60, 'FRETE', 'E', 'CT', 'G', 'A', "
                        "'S', 'S'), (90, 'COMPRA', 'E', 'CO', 'G', 'A', 'N', 'N')"),
             QByteArray("insert into conf (confempparcod) values (1) on conflict do nothing"),
             QByteArray("insert into carteiras (cart_descricao) values ('CARTEIRA')"),
             QByteArray("insert into tc (tccod, tcdes) values (1, 'BOLETO') on conflict do "
                        "nothing"),
             QByteArray("create sequence if not exists seq_cpr1"),
             QByteArray("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, "
                        "nfopnfcod, nftipoemissao, nfvlpro) select 1, 400, g, '1', 'NA', 90, "
                        "'T', 0 from generate_series(1, ") +
                 QByteArray::number(2 * NotasLado) + ") g",
             QByteArray("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, "
                        "nfiuvemult, nfivl) select nfcod, s, p, p, 1 + s % 5, 1, 10 + s from nf, "
                        "generate_series(1, ") +
                 itens + ") s, lateral (select 1 + (nfnum * " + itens + " + s) % " +
                 QByteArray::number(Produtos) + " as p) x",
             QByteArray("update nf set nfvlpro = (select sum(nfivl) from nfi where nfinfcod = "
                        "nfcod)"),
             QByteArray("commit"),
             QByteArray("analyze"),
         })
        ExecutaBench(conn, sql);
    return conn;
}

// Both bills taken away, outside the rounds' time.
void Desfaz(PGconn *conn)
{
    // Rows that refer to others go first: the invoices let go of the bill, then cde before docs
    // and doc, cprpg before cpr, and cfpg before cfrete. The deletes have no filter, so this fits
    // only a database that holds nothing but bench data. Zeroing the freight on every line also
    // lets the check after each round count just what that round wrote.
    for (const char *sql :
         {"begin", "update nf set nfconhecfretecod = null where nfconhecfretecod is not null",
          "update nfi set nfivlfreteconhecfrete = 0, nficustocompra = 0, nficustoreal = 0",
          "delete from cde", "delete from docs", "delete from doc", "delete from cprpg",
          "delete from cpr", "delete from cfpg", "delete from cfrete", "commit"})
        ExecutaBench(conn, sql);
}

// Writes the codes as a PostgreSQL array literal, so 3, 5 and 8 become {3,5,8} and an empty list
// becomes {}. The whole list then travels as one parameter cast to integer[], and the statement
// text stays the same for any number of invoices.
QByteArray Lista(const QList<int> &v)
{
    QByteArray s = "{";
    for (int i = 0; i < v.size(); ++i)
        s += (i ? "," : "") + QByteArray::number(v[i]);
    return s + '}';
}

// One connection, conn, does the seeding, the clean-up, the floor and the checks, while the
// service works through the one opened by AbreConexaoBench. Each therefore sees the other's rows
// only once they are committed.
void BM_PostagemCFrete(benchmark::State &state)
{
    PGconn *conn = PreparaBanco();
    AbreConexaoBench(Banco());
    // 400 is the partner seeded by PreparaBanco, so the user code points at an existing par row.
    Sessao.CodigoUsuario = 400;
    QList<int> notasA, notasB;
    {
        // Numbers 1 to 200 go to the service and 201 to 400 to the floor. The sets must not
        // overlap: an invoice holds a single nfconhecfretecod, and the check after each round
        // expects freight on the lines of both sets.
        PGresult *r = ExecutaComandoNua(conn, "select nfcod, nfnum from nf order by nfnum", {});
        for (int i = 0; i < PQntuples(r); ++i)
            (i < NotasLado ? notasA : notasB) << QByteArray(PQgetvalue(r, i, 0)).toInt();
        PQclear(r);
    }
    // The floor's values, computed beforehand: each line's freight, its costs, each product's
    // unit freight.
    std::vector<TInstrucaoNua> linhas, estoque;
    {
        // The goods total of all the floor's invoices is repeated in column 5 of every row, and
        // column 4 is the quantity in base units. One query thus gives all that the apportionment
        // needs.
        PGresult *r = ExecutaComandoNua(
            conn,
            "select nfinfcod, nfiseq, nfiprocod, nfivl, nfiqtde * nfiuvemult, (select sum(nfvlpro) "
            "from nf where nfcod = any($1::integer[])) from nfi where nfinfcod = "
            "any($1::integer[]) order by nfinfcod, nfiseq",
            {Lista(notasB)});
        // Each product occurs on two of the floor's lines, and the later one in invoice and line
        // order overwrites the earlier. That leaves one stock update per product, 2,000 in all.
        std::map<int, double> unitarios;
        for (int i = 0; i < PQntuples(r); ++i) {
            // The line's share of the goods value. A first line of 11 out of 82,000 takes 1000 *
            // 11 / 82000 = 0.134146 of freight, costs 11.134146 and, with a quantity of 2, has a
            // unit freight of 0.067073.
            const double parte = QByteArray(PQgetvalue(r, i, 3)).toDouble() /
                                 QByteArray(PQgetvalue(r, i, 5)).toDouble();
            // The 1000 must equal the bill total that both sides post below, or the two would
            // apportion different amounts.
            const double frete = 1000 * parte;
            const double valor = QByteArray(PQgetvalue(r, i, 3)).toDouble();
            unitarios[QByteArray(PQgetvalue(r, i, 2)).toInt()] =
                frete / QByteArray(PQgetvalue(r, i, 4)).toDouble();
            // Both costs get the same value, goods plus freight. The 'f' format with six decimals
            // keeps small shares out of exponent notation.
            linhas.push_back(
                {"update nfi set nfivlfreteconhecfrete = $1, nficustocompra = $2, "
                 "nficustoreal = $3 where nfinfcod = $4 and nfiseq = $5",
                 {QByteArray::number(frete, 'f', 6), QByteArray::number(valor + frete, 'f', 6),
                  QByteArray::number(valor + frete, 'f', 6), PQgetvalue(r, i, 0),
                  PQgetvalue(r, i, 1)}});
        }
        PQclear(r);
        for (const auto &[produto, unitario] : unitarios)
            estoque.push_back(
                {"update est set estvlfreteultentr = $1 where estprocod = $2 and "
                 "estempparcod = 1",
                 {QByteArray::number(unitario, 'f', 6), QByteArray::number(produto)}});
    }

    TRodadasAlternadas rodadas("servico", "libpq");
    // Goes up before each round, so the first service bill is number 1001 and the floor's is
    // 501001. The offset keeps the two apart while both bills exist at once.
    int numero = 1000;
    for (auto _ : state) {
        // Runs before the round, not after it, so both sides start with no bills and the last
        // round's rows stay in the database.
        Desfaz(conn);
        ++numero;
        rodadas.Rodada(
            state,
            [&] {
                // Operation 60 is the one seeded with opnfcpr and opnfcv set to 'S'; the invoices
                // themselves are under operation 90, which has 'N' in both.
                TConhecimentoFrete c;
                for (const auto &[nome, valor] : QList<QPair<QString, Variant>>{
                         {QStringLiteral("cfrete_id"), Variant(0)},
                         {QStringLiteral("cfrete_empparcod"), Variant(1)},
                         {QStringLiteral("cfrete_tipo"), Variant("E")},
                         {QStringLiteral("cfrete_conhecimento"), Variant(numero)},
                         {QStringLiteral("cfrete_serie"), Variant("1")},
                         {QStringLiteral("cfrete_modelo"), Variant("08")},
                         {QStringLiteral("cfrete_opnfcod"), Variant(60)},
                         {QStringLiteral("cfrete_frete"), Variant("1")},
                         {QStringLiteral("cfrete_fornecedor_cod"), Variant(400)},
                         {QStringLiteral("cfrete_comp_totalserv"), Variant(1000.0)}})
                    c.Define(nome, valor);
                c.Notas = notasA;
                // Three instalments of 333.33..., due on the 10th of January, February and March
                // 2027, which add up to the 1000 of the bill.
                for (int p = 1; p <= 3; ++p)
                    c.Parcelas << TParcelaCFrete{p, 1000.0 / 3, QDate(2027, p, 10), 1};
                TServicoCFrete::Gravar(c);
            },
            [&] {
                const QByteArray n = QByteArray::number(numero + 500000);
                // The statements go out in one pipeline, so no result can be read back to feed a
                // later one. Each new key is taken by nextval and picked up by currval in the same
                // session, so the nextval of a sequence must come before every statement that uses
                // its currval.
                std::vector<TInstrucaoNua> t = {
                    {"begin", {}},
                    {"insert into cfrete (cfrete_id, cfrete_empparcod, cfrete_tipo, "
                     "cfrete_conhecimento, cfrete_serie, cfrete_modelo, cfrete_opnfcod, "
                     "cfrete_frete, cfrete_fornecedor_cod, cfrete_comp_totalserv) values "
                     "(nextval('seq_cfrete'), 1, 'E', $1, '1', '08', 60, '1', 400, 1000)",
                     {n}},
                    {"select sum(nfvlpro) from nf where nfcod = any($1::integer[])",
                     {Lista(notasB)}},
                    {"select nfi.*, nfparcod from nfi join nf on nfinfcod = nfcod where nfcod = "
                     "any($1::integer[]) order by nfinfcod, nfiseq",
                     {Lista(notasB)}},
                    {"update nf set nfconhecfretecod = currval('seq_cfrete') where nfcod = "
                     "any($1::integer[])",
                     {Lista(notasB)}},
                    {"insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, cprparcod, "
                     "cprdevparcod, cprdocnum, cprdocserie, cprprev, cprdemi, cprdlan, cprvt, "
                     "cprnat) values (1, nextval('seq_cpr1'), 'CPO', 'CT', 400, 400, $1, '1', "
                     "'N', now(), now(), 1000, 'A')",
                     {n}},
                };
                // The order inside the loop is fixed: doc takes a new seq_doc value, and docs and
                // cde then refer to it through currval before the next instalment moves the
                // sequence on.
                for (int p = 1; p <= 3; ++p) {
                    const QByteArray pc = QByteArray::number(p);
                    t.push_back({"insert into cfpg (cfpg_cfrete_id, cfpgcod, cfpgv, cfpgdvenc, "
                                 "cfpgtccod) values (currval('seq_cfrete'), $1, 333.33, "
                                 "'2027-01-10', 1)",
                                 {pc}});
                    t.push_back({"insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                                 "cprpgv, cprpgdvenc, cprpgsta) values (1, currval('seq_cpr1'), "
                                 "$1, 333.33, '2027-01-10', 'E')",
                                 {pc}});
                    t.push_back({"insert into doc (docempparcod, doccod, doctipo, docsta, docv, "
                                 "docnum, docdlan) values (1, nextval('seq_doc'), 'CPO', 'LA', "
                                 "333.33, $1, now())",
                                 {n}});
                    t.push_back({"insert into docs (docsdocempparcod, docsdoccod, docsdocsta, "
                                 "docsd) values (1, currval('seq_doc'), 'LA', now())",
                                 {}});
                    t.push_back({"insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, "
                                 "cdecprpgcod, cdedoccod) values (1, currval('seq_cpr1'), $1, "
                                 "currval('seq_doc'))",
                                 {pc}});
                }
                // Appended before the commit, so the 4,000 line updates and 2,000 stock updates
                // belong to the same transaction as the bill.
                t.insert(t.end(), linhas.begin(), linhas.end());
                t.insert(t.end(), estoque.begin(), estoque.end());
                t.push_back({"commit", {}});
                PipelineNua(conn, t);
            });
        // Guards against timing a side that did not do its work. Both sides together must leave 2
        // * 200 * 20 = 8,000 lines with freight and three 'LA' documents each, so the text has to
        // be "8000 6"; one side alone would give "4000 3".
        PGresult *r = ExecutaComandoNua(
            conn,
            "select count(*) filter (where nfivlfreteconhecfrete > 0) || ' ' || (select count(*) "
            "from doc where docsta = 'LA') from nfi",
            {});
        const QByteArray conferencia = PQgetvalue(r, 0, 0);
        PQclear(r);
        if (conferencia != QByteArray::number(2 * NotasLado * ItensNota) + " 6")
            state.SkipWithError(
                ("as duas gravações não escreveram tudo: " + conferencia).constData());
    }
    PQfinish(conn);
    rodadas.Registra(state);
    state.counters["linhas"] = double(linhas.size());
}
// With manual time, the clean-up and the row check in the loop do not count towards the reported
// time.
BENCHMARK(BM_PostagemCFrete)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

// Importing 2,000 bills of one carrier from a workbook written by openpyxl:
//  - the import: TPlanilha::Abre of the .xlsx and TImportacaoCFrete::Importar (the states, the
//    first working day, each row's recipient and insert, in one transaction);
//  - the floor: the same lookups (the two states, 2,000 recipients) and 2,000 inserts over bare
//    libpq in one pipelined transaction, the rows' values taken beforehand (numbers moved by
//    500,000, as the bills' unique number key wants).
// Between rounds the imported bills are taken away again.
constexpr int LinhasImportacao = 2000, Destinatarios = 50;

void BM_ImportacaoCFrete(benchmark::State &state)
{
    PGconn *conn = PreparaBanco();
    // Recipients 5001 to 5050 get the documents 11222333000101 to 11222333000150. The same base
    // number is used in the Python script and in the floor's recipient arithmetic, so the three
    // must change together.
    ExecutaBench(conn, "insert into par (parcod, pardes, parcnpjcpf, parsit) select 5000 + g, "
                       "'DESTINO ' || g, lpad((11222333000100 + g)::text, 14, '0'), 'A' from "
                       "generate_series(1, " +
                           QByteArray::number(Destinatarios) + ") g");
    AbreConexaoBench(Banco());
    Sessao.CodigoUsuario = 400;
    // Matches the company 1 that the floor writes in cfrete_empparcod.
    Sessao.CodigoEmpresa = 1;
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("conhecimentos.xlsx"));
    {
        QProcess python;
        // The script receives the path, the row count and the recipient count as argv 1 to 3. Its
        // list indexes start at 0 while Celula counts columns from 1, so linha[3] is read back as
        // column 4 and linha[19] as column 20. The day is 1 + i % 28, so it is always a valid date
        // in August.
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.append(["Filial"])
for i in range(int(sys.argv[2])):
    linha = [None] * 24
    linha[0], linha[3], linha[4] = "x", 10000 + i, "%02d/08/2026" % (1 + i % 28)
    linha[8] = str(11222333000101 + i % int(sys.argv[3]))
    linha[14], linha[19], linha[21], linha[22], linha[23] = "CIF", 100 + i, 100 + i, 12, 12
    ws.append(linha)
wb.save(sys.argv[1])
)"),
                      arquivo, QString::number(LinhasImportacao), QString::number(Destinatarios)});
        // waitForFinished is also false when Python could not be started or took longer than two
        // minutes; a missing openpyxl shows up as a nonzero exit code.
        if (!python.waitForFinished(120000) || python.exitCode() != 0) {
            state.SkipWithError("a planilha não foi escrita (openpyxl)");
            return;
        }
    }
    TParametrosImportacaoCFrete parametros;
    parametros.Fornecedor = 400;
    parametros.Lancamento = QDate(2026, 8, 15);
    // The floor's rows, read beforehand.
    const TPlanilha planilha = TPlanilha::Abre(arquivo);
    // The two state lookups are for company 1 and carrier 400, and are sent once for the whole
    // batch, ahead of the rows.
    std::vector<TInstrucaoNua> t = {
        {"begin", {}},
        {"select munufsigla from par join mun on parmuncod = muncod where parcod = $1", {"1"}},
        {"select munufsigla from par join mun on parmuncod = muncod where parcod = $1", {"400"}},
    };
    // Row 1 holds the heading, so the data runs from row 2 to row 2001.
    for (int l = 2; l <= LinhasImportacao + 1; ++l) {
        const QByteArray documento =
            planilha.Celula(l, 9).AsString().rightJustified(14, u'0').toLatin1();
        // A pipelined insert cannot use the answer of the select sent just before it, so the code
        // is worked out from the document: 11222333000101 gives 5001. The 14 digits need a 64-bit
        // number.
        const QByteArray destinatario =
            QByteArray::number(5000 + documento.toLongLong() - 11222333000100);
        // Sent for every row although there are only 50 different recipients, so that the floor
        // carries the cost of 2,000 lookups.
        t.push_back({"select parcod from par where parcnpjcpf = $1", {documento}});
        // The first data row becomes bill 510000 for recipient 5001, dated 2026-08-01, with a base
        // and total of 100. The date is turned from dd/MM/yyyy into ISO form, which PostgreSQL
        // reads the same way under any DateStyle.
        t.push_back(
            {"insert into cfrete (cfrete_id, cfrete_empparcod, cfrete_tipo, cfrete_conhecimento, "
             "cfrete_serie, cfrete_subserie, cfrete_modelo, cfrete_destinatario_cod, cfrete_demi, "
             "cfrete_dlan, cfrete_situacao, cfrete_frete, cfrete_fornecedor_cod, cfrete_cfop, "
             "cfrete_comp_bcicms, cfrete_comp_aliqicms, cfrete_comp_vicms, cfrete_comp_isento, "
             "cfrete_comp_outros, cfrete_comp_totalserv) values (nextval('seq_cfrete'), 1, 'E', "
             "$1, 'U', '', '08', $2, $3, $3, 'N', '0', 400, '1352', $4, 12, 12, 0, 0, $4)",
             {QByteArray::number(planilha.Celula(l, 4).AsString().toInt() + 500000), destinatario,
              QDate::fromString(planilha.Celula(l, 5).AsString(), QStringLiteral("dd/MM/yyyy"))
                  .toString(Qt::ISODate)
                  .toLatin1(),
              planilha.Celula(l, 20).AsString().toLatin1()}});
    }
    t.push_back({"commit", {}});

    TRodadasAlternadas rodadas("importacao", "libpq");
    for (auto _ : state) {
        // Needed before each round, since both sides insert the same bill numbers every time and
        // the check counts the whole table.
        ExecutaBench(conn, "delete from cfrete");
        // The workbook is opened again inside the import's callable, so reading the .xlsx counts
        // as part of its work; the floor's rows were read once before the loop.
        rodadas.Rodada(
            state, [&] { TImportacaoCFrete::Importar(TPlanilha::Abre(arquivo), parametros); },
            [&] { PipelineNua(conn, t); });
        PGresult *r = ExecutaComandoNua(conn, "select count(*) from cfrete", {});
        const QByteArray conferencia = PQgetvalue(r, 0, 0);
        PQclear(r);
        // Each side must add 2,000 bills, so anything but 4,000 marks the run as failed.
        if (conferencia != QByteArray::number(2 * LinhasImportacao))
            state.SkipWithError(
                ("as duas importações não escreveram tudo: " + conferencia).constData());
    }
    PQfinish(conn);
    rodadas.Registra(state);
    state.counters["linhas"] = double(LinhasImportacao);
}
BENCHMARK(BM_ImportacaoCFrete)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
