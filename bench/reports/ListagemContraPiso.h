#pragma once

// What the report benchmarks share: the year's size (ORVALEK_BENCH_NOTAS makes a smaller one,
// the clients, payables and purchases a tenth of the invoices), the year's database made once per
// program, a listing's statement as bare libpq runs it, and the rounds of a listing drawn to a PDF
// in memory through the request path against its floor: the same statement with the same values
// through bare libpq, every cell read, plus a plain band report printing those rows' cells (the
// listing's columns, as many lines a page as the listing).

#include "../common/ComandoNuaBench.h"
#include "../common/ConexaoBench.h"
#include "../common/ConexaoNua.h"
#include "../common/PipelineNua.h"
#include "../common/RelatorioBandasSimples.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorAnoDistribuidor.h"
#include "GeradorProdutos.h"
#include "core/data/Sessao.h"
#include "core/printing/ListagemRelatorio.h"
#include "platform/db/SqlParams.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QDate>

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <vector>

inline TTamanhoAnoDistribuidor TamanhoAnoBench()
{
    TTamanhoAnoDistribuidor tamanho;
    if (const QByteArray notas = qgetenv("ORVALEK_BENCH_NOTAS"); notas.toInt() > 0) {
        tamanho.Notas = notas.toInt();
        tamanho.Clientes = std::max(100, tamanho.Notas / 10);
        tamanho.ContasPagar = std::max(100, tamanho.Notas / 10);
        tamanho.NotasCompra = std::max(100, tamanho.Notas / 10);
    }
    return tamanho;
}

// The year's database, made once per program: $ORVALEK_BENCH_DB (default "orvalek_bench_ano")
// dropped, created and filled (kept as it is with ORVALEK_BENCH_MANTEM when a year is there), the
// program's connection opened on it for company 1 and user 10, and a bare libpq connection beside
// it for the floors; the year runs from 365 days ago to yesterday.
struct TAnoBench
{
    PGconn *Conn = nullptr;
    QDate De, Ate;
};

inline TAnoBench &AnoBench()
{
    static TAnoBench ano = [] {
        const QByteArray banco = NomeBancoBench("orvalek_bench_ano");
        // ORVALEK_BENCH_MANTEM keeps a year a previous program made in the same cluster.
        bool feito = false;
        if (!qgetenv("ORVALEK_BENCH_MANTEM").isEmpty()) {
            PGconn *c = ConectaNua(("dbname=" + banco).constData());
            if (PQstatus(c) == CONNECTION_OK) {
                PGresult *r = PQexec(c, "select 1 from estfech limit 1");
                feito = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
                PQclear(r);
            }
            PQfinish(c);
        }
        if (!feito)
            PQfinish(CriaBancoAnoDistribuidor(banco, TamanhoAnoBench()));
        AbreConexaoBench(banco);
        Sessao.CodigoUsuario = 10;
        TAnoBench a;
        a.Conn = ConectaNua(("dbname=" + banco).constData());
        if (PQstatus(a.Conn) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(a.Conn));
        PGresult *r = ExecutaComandoNua(a.Conn, "select current_date - 365, current_date - 1", {});
        a.De = QDate::fromString(QString::fromLatin1(PQgetvalue(r, 0, 0)), Qt::ISODate);
        a.Ate = QDate::fromString(QString::fromLatin1(PQgetvalue(r, 0, 1)), Qt::ISODate);
        PQclear(r);
        return a;
    }();
    return ano;
}

// Another bare connection to the year's database, with the program's session settings.
inline PGconn *ConectaNuaAno()
{
    PGconn *c = ConectaNua("dbname=" + NomeBancoBench("orvalek_bench_ano"));
    if (PQstatus(c) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(c));
    return c;
}

// What a benchmark adds to the year once: `comandos` run unless `feito` (a query) already finds a
// row, so that a year kept by ORVALEK_BENCH_MANTEM is not added to twice. They run on a connection
// of their own: a backend that has done bulk writes or a vacuum keeps the memory it grew to and
// plans and runs the next statements faster than a fresh one, so the floors' connection must start
// as fresh as the program's.
inline void AcrescentaAoAno(const QByteArray &feito, std::initializer_list<QByteArray> comandos)
{
    PGconn *carga = ConectaNuaAno();
    PGresult *r = ExecutaComandoNua(carga, feito, {});
    const bool tem = PQntuples(r) == 1;
    PQclear(r);
    if (!tem)
        for (const QByteArray &sql : comandos)
            PQclear(ExecutaComandoNua(carga, sql, {}));
    PQfinish(carga);
}

// A listing's statement for a request, with its values as text, as bare libpq takes them.
struct TSqlNua
{
    QByteArray Sql;
    QList<QByteArray> Valores;
};

inline TSqlNua SqlNua(const TListagemRelatorio &listagem, const TParametrosRelatorio &pedido)
{
    QList<Variant> parametros;
    TSqlNua s;
    s.Sql = ParseSqlParams(listagem.Sql(pedido, parametros)).Text;
    for (const Variant &v : parametros)
        s.Valores << (v.IsDateKind() ? v.AsDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8()
                                     : v.AsString().toUtf8());
    return s;
}

// The cells of a listing's columns in the rows of its bare statement, as libpq gives them (the
// columns found by their field's name, ignoring case; a column the answer lacks stays empty).
inline QList<QStringList> CelulasListagemNua(const TListagemRelatorio &listagem, const PGresult *r)
{
    std::vector<int> campos;
    for (const TColunaRelatorio &c : listagem.Colunas) {
        int achado = -1;
        for (int f = 0; f < PQnfields(r) && achado < 0; ++f)
            if (c.Campo.compare(QString::fromUtf8(PQfname(r, f)), Qt::CaseInsensitive) == 0)
                achado = f;
        campos.push_back(achado);
    }
    QList<QStringList> linhas;
    linhas.reserve(PQntuples(r));
    for (int l = 0; l < PQntuples(r); ++l) {
        QStringList celulas;
        celulas.reserve(qsizetype(campos.size()));
        for (const int f : campos)
            celulas << (f < 0 ? QString() : QString::fromUtf8(PQgetvalue(r, l, f)));
        linhas << celulas;
    }
    return linhas;
}

// The floor prints what the listing prints, bare: its statements through libpq in one pipeline
// (the header's company name, city and server time, then the listing's rows; every cell read),
// then the plain band report of those rows' cells under the listing's header texts and column
// titles (in bold, as the listing has them), in its
// orientation, as many lines a page as the listing prints (its lines, headings and subtotals
// included, over its pages), through the same PDF writer.
inline void MedeListagemContraPiso(benchmark::State &state, const TListagemRelatorio &listagem,
                                   const TParametrosRelatorio &pedido, PGconn *conn)
{
    const TSqlNua nua = SqlNua(listagem, pedido);
    // The listing's statements: the company's name, its city and the server's time of the header,
    // then its own, in one pipeline.
    const QByteArray empresa = QByteArray::number(Sessao.CodigoEmpresa);
    const std::vector<TInstrucaoNua> instrucoes = {
        {"select pardes from par where parcod = $1", {empresa}},
        {"select mundes from par join mun on parcod = $1 and parmuncod = muncod", {empresa}},
        {"select now()", {}},
        {nua.Sql, nua.Valores}};
    const QString filtros = listagem.LinhaFiltros(pedido);
    QStringList titulos;
    for (const TColunaRelatorio &c : listagem.Colunas)
        titulos << c.Titulo;
    int paginas = listagem.Documento(pedido).PageCount();
    const qsizetype impressas = listagem.Linhas(pedido).size() - 1; // the total: in the summary
    const int linhasPagina =
        int(std::max<qsizetype>(1, (impressas + std::max(1, paginas) - 1) / std::max(1, paginas)));
    int linhas = 0, paginasPiso = 0;
    qsizetype bytes = 0;
    TRodadasAlternadas rodadas("relatorio", "piso");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                const TReportDocument documento = listagem.Documento(pedido);
                paginas = documento.PageCount();
                bytes = documento.ToPdf().size();
                benchmark::DoNotOptimize(bytes);
            },
            [&] {
                EnviaEmPipelineNua(conn, instrucoes);
                QList<QStringList> celulas;
                QStringList cabecalho(3);
                RecebePipelineNua(conn, instrucoes.size(), false, [&](size_t i, const PGresult *r) {
                    benchmark::DoNotOptimize(LeTodasCelulas(r));
                    if (i + 1 == instrucoes.size()) {
                        linhas = PQntuples(r);
                        celulas = CelulasListagemNua(listagem, r);
                    } else if (PQntuples(r) > 0) {
                        cabecalho[qsizetype(i)] = QString::fromUtf8(PQgetvalue(r, 0, 0));
                    }
                });
                paginasPiso = RelatorioBandasSimplesPDF(
                    titulos, celulas, linhasPagina, listagem.Paisagem,
                    {cabecalho[0], cabecalho[1] + QStringLiteral(", ") + cabecalho[2],
                     listagem.Titulo, filtros});
            });
    }
    rodadas.Registra(state);
    state.counters["linhas"] = linhas;
    state.counters["paginas"] = paginas;
    state.counters["paginas_piso"] = paginasPiso;
    state.counters["linhas_pagina"] = linhasPagina;
    state.counters["kb_pdf"] = double(bytes) / 1024;
}
