// The client portfolio over the reports' year (AnoBench: 20,000 clients, a year of sales), three
// measures, each side alternating round by round (medians):
// - "Selecionar" of the portfolio administration with every filter empty and no row limit,
//   against the same statement with the same bound values through bare libpq, every cell read;
// - "&Aplicar" of four fields to 5,000 marked clients (one transaction) against the same 5,000
//   updates sent bare through libpq in one pipeline and transaction;
// - the portfolio export ("Carteira.txt" of every area) against its statement through bare libpq
//   and the same text written by plain C++ (compared byte for byte before the rounds).
//     scripts/pg-local run build/bench/crm/crm_carteira_bench

#include "../common/ComandoNuaBench.h"
#include "../common/PipelineNua.h"
#include "../common/RodadasAlternadas.h"
#include "../common/SQLParametrizadoNua.h"
#include "ListagemContraPiso.h"
#include "core/printing/Exportacao.h"
#include "crm/carteira/AplicacaoCarteira.h"
#include "crm/carteira/FormAdmCarteira.h"
#include "crm/carteira/FrmExportCart.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Edit.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void BM_SelecionarCarteira(benchmark::State &state)
{
    TAnoBench &ano = AnoBench();
    PQclear(ExecutaComandoNua(ano.Conn, "set jit = off", {}));
    TFormAdmCarteira tela;
    tela.EditLimite->SetText(QString());
    TSQLParametrizado sql;
    TConsultaCarteira::MontaSQL(tela.FiltrosDaTela(), Sessao.CodigoEmpresa, sql);
    const TInstrucaoNua nua = InstrucaoNua(sql);
    int linhas = 0;
    TRodadasAlternadas rodadas("tela", "piso");
    for (auto _ : state) {
        rodadas.Rodada(
            state, [&] { tela.tbSelecionarClick(nullptr); },
            [&] { benchmark::DoNotOptimize(LeNua(ano.Conn, nua, linhas)); });
    }
    rodadas.Registra(state);
    if (tela.QueryCli->RecordCount() != linhas)
        state.SkipWithError("the screen and the bare statement read different rows");
    state.counters["clientes"] = linhas;
}
BENCHMARK(BM_SelecionarCarteira)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

void BM_Aplicar5000(benchmark::State &state)
{
    TAnoBench &ano = AnoBench();
    PGresult *r =
        ExecutaComandoNua(ano.Conn, "select cliparcod from cli order by cliparcod limit 5000", {});
    QList<int> clientes;
    for (int i = 0; i < PQntuples(r); ++i)
        clientes << QByteArray(PQgetvalue(r, i, 0)).toInt();
    PQclear(r);
    TAplicacaoCarteira a;
    a.ValorMinimoBoleto = QStringLiteral("50");
    a.ValorMinimoPedido = QStringLiteral("300");
    a.LimiteCredito = QStringLiteral("15000");
    a.PercBonifTroca = QStringLiteral("2,5");
    a.Empresa = Sessao.CodigoEmpresa;
    a.Usuario = 10;
    // The same statement, written out.
    const QByteArray sql = "update cli set cli_valorminbol = $1,cli_valorminped = $2,clilim = "
                           "$3,cli_perc_bon_troca_pv = $4 where cliparcod = $5";
    std::vector<TInstrucaoNua> instrucoes{{"begin", {}}};
    for (const int c : clientes)
        instrucoes.push_back({sql, {"50", "300", "15000", "2.5", QByteArray::number(c)}});
    instrucoes.push_back({"commit", {}});
    TRodadasAlternadas rodadas("aplicar", "piso");
    for (auto _ : state) {
        rodadas.Rodada(
            state, [&] { a.Aplica(clientes); }, [&] { PipelineNua(ano.Conn, instrucoes); });
    }
    rodadas.Registra(state);
    state.counters["clientes"] = double(clientes.size());
}
BENCHMARK(BM_Aplicar5000)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

// A value of the export as FormataCampoExportacao writes it, by the column's kind.
QByteArray CampoNu(PGresult *r, int linha, int coluna, char tipo)
{
    const bool nulo = PQgetisnull(r, linha, coluna);
    const char *v = PQgetvalue(r, linha, coluna);
    switch (tipo) {
    case 'i':
        return nulo ? QByteArray("0") : QByteArray(v);
    case 'n': {
        if (nulo)
            return "0.00";
        char texto[64];
        std::snprintf(texto, sizeof texto, "%.2f", std::strtod(v, nullptr));
        QByteArray b(texto);
        b.replace('.', ',');
        return b;
    }
    case 'd':
        if (nulo)
            return "01/01/1500";
        return QByteArray(v + 5, 2) + '/' + QByteArray(v + 8, 2) + '/' + QByteArray(v, 4);
    default: {
        QByteArray b = nulo ? QByteArray() : QByteArray(v);
        if (b.contains(';') || b.contains('"') || b.contains('\n') || b.contains('\r'))
            b = '"' + b.replace("\"", "\"\"") + '"';
        return b;
    }
    }
}

// The bare export: the statement through libpq, the lines composed in plain C++, written out.
void ExportaNua(PGconn *conn, const TInstrucaoNua &instrucao, const QString &arquivo)
{
    // The export's columns by kind: i integer, t text, d date, n value.
    static const char tipos[] = "itttttiitdnd";
    PGresult *r = ExecutaComandoNua(conn, instrucao.first, instrucao.second);
    QString texto;
    for (int c = 0; c < PQnfields(r); ++c)
        texto += QString::fromUtf8(PQfname(r, c)) + QLatin1Char(';');
    texto += QStringLiteral("\r\n");
    QByteArray linha;
    for (int l = 0; l < PQntuples(r); ++l) {
        linha.clear();
        for (int c = 0; c < PQnfields(r); ++c)
            linha += CampoNu(r, l, c, tipos[c]) + ';';
        texto += QString::fromUtf8(linha) + QStringLiteral("\r\n");
    }
    PQclear(r);
    QStringEncoder cp1252("windows-1252");
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the bare export");
    f.write(cp1252.encode(texto));
}

void BM_ExportarCarteira(benchmark::State &state)
{
    TAnoBench &ano = AnoBench();
    QTemporaryDir pasta;
    const QString programa = pasta.filePath(QStringLiteral("Carteira.txt"));
    const QString piso = pasta.filePath(QStringLiteral("CarteiraNua.txt"));
    TSQLParametrizado sql;
    TFrmExportCart::MontaSQLExportacao(QString(), sql);
    const TInstrucaoNua nua = InstrucaoNua(sql);
    const auto exporta = [&] {
        TQuery q(&dbvux());
        q.SQL().SetText(sql.Texto());
        sql.AtribuiParametros(q);
        q.Open();
        ExportaArquivoTexto(q, programa);
    };
    exporta();
    ExportaNua(ano.Conn, nua, piso);
    QFile a(programa), b(piso);
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::ReadOnly);
    const QList<QByteArray> la = a.readAll().split('\n'), lb = b.readAll().split('\n');
    for (qsizetype i = 0; i < std::max(la.size(), lb.size()); ++i)
        if (la.value(i) != lb.value(i)) {
            const std::string erro = "the export and the bare text differ at line " +
                                     std::to_string(i + 1) + ": " + la.value(i).toStdString() +
                                     " | " + lb.value(i).toStdString();
            state.SkipWithError(erro.c_str());
            return;
        }
    TRodadasAlternadas rodadas("exportar", "piso");
    for (auto _ : state)
        rodadas.Rodada(state, exporta, [&] { ExportaNua(ano.Conn, nua, piso); });
    rodadas.Registra(state);
    state.counters["bytes"] = double(QFileInfo(programa).size());
}
BENCHMARK(BM_ExportarCarteira)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
