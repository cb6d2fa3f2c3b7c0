// The representative printouts on a distributor's year (GeraAnoDistribuidor, with the sales
// orders behind its invoices: GeraPedidosAnoDistribuidor), each side alternating round by round
// (medians):
// - "RCARelTitAb.RAV": the open titles ("Em Aberto", any date) of the representative with most
//   of them in company 1, selected on the representative screen ("Selecionar" of "Títulos em
//   Aberto": its detailed and by-collection statements) and printed through the stored project
//   to a PDF in memory, against the detailed statement with the same values bare through libpq,
//   every cell read, plus a plain band report of as many pages (RelatorioBandasSimples.h);
// - "Relatório Meta de Faturamento." for the year (both periods the year, every representative):
//   "&Imprimir" of TFrmRelMetaFat (QueryPed opened and drawn on TRvSystem) to a PDF in memory,
//   against SQLPedidos() with the same values bare, every cell read, plus the same lines drawn
//   on a bare TReportCanvas (header texts and rule on each page, 40 rows a page, the cells as
//   libpq gives them) to a PDF in memory.
// The database is $ORVALEK_BENCH_DB (default "orvalek_bench_relatorios_rca"), dropped and
// created again once (kept with ORVALEK_BENCH_MANTEM when a previous run made it in the same
// cluster); ORVALEK_BENCH_NOTAS makes a smaller year.
//     ORVALEK_BENCH_NOTAS=20000 scripts/pg-local run
//     build/bench/salesforce/salesforce_relatorios_rca_bench

#include "../common/ComandoNuaBench.h"
#include "../common/ConexaoBench.h"
#include "../common/ConexaoNua.h"
#include "../common/InstrucaoNua.h"
#include "../common/RelatorioBandasSimples.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorAnoDistribuidor.h"
#include "GeradorProdutos.h"
#include "ListagemContraPiso.h"
#include "core/data/Conexao.h"
#include "core/data/FiltrosConsulta.h"
#include "core/data/Sessao.h"
#include "core/printing/DMImpressao.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportCanvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/PageControl.h"
#include "registrations/DMRCA.h"
#include "registrations/FormRCA.h"
#include "registrations/FormRCARelatorios.h"
#include "salesforce/FrmRelMetaFat.h"
#include "salesforce/RelatoriosRCA.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QDate>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

struct TAnoRelatoriosRCA
{
    PGconn *Conn = nullptr;
    QDate De, Ate;
    int Representante = 0; // the one with most open titles in company 1
};

TAnoRelatoriosRCA &Ano()
{
    static TAnoRelatoriosRCA ano = [] {
        const QByteArray banco = NomeBancoBench("orvalek_bench_relatorios_rca");
        // ORVALEK_BENCH_MANTEM keeps a year with its orders made by a previous run in the same
        // cluster (e.g. to profile one side).
        bool feito = false;
        if (!qgetenv("ORVALEK_BENCH_MANTEM").isEmpty()) {
            PGconn *c = ConectaNua("dbname=" + banco);
            if (PQstatus(c) == CONNECTION_OK) {
                PGresult *r = PQexec(c, "select 1 from pvs limit 1");
                feito = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
                PQclear(r);
            }
            PQfinish(c);
        }
        if (!feito) {
            PGconn *conn = CriaBancoAnoDistribuidor(banco, TamanhoAnoBench());
            GeraPedidosAnoDistribuidor(conn);
            PQfinish(conn);
        }
        AbreConexaoBench(banco);
        Sessao.CodigoUsuario = 10;
        RegistrarProjetosRCA();
        TAnoRelatoriosRCA a;
        a.Conn = ConectaNua("dbname=" + banco);
        if (PQstatus(a.Conn) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(a.Conn));
        PGresult *r = ExecutaComandoNua(a.Conn, "select current_date - 365, current_date - 1");
        a.De = QDate::fromString(QString::fromLatin1(PQgetvalue(r, 0, 0)), Qt::ISODate);
        a.Ate = QDate::fromString(QString::fromLatin1(PQgetvalue(r, 0, 1)), Qt::ISODate);
        PQclear(r);
        r = ExecutaComandoNua(a.Conn, "select docrcaparcod from doc where doctipo = 'CRC' and "
                                      "docsta = 'LA' and docempparcod = 1 and doc_cart_codigo = "
                                      "1 group by 1 order by count(*) desc, 1 limit 1");
        a.Representante = QByteArray(PQgetvalue(r, 0, 0)).toInt();
        PQclear(r);
        return a;
    }();
    return ano;
}

// A page's statement as bare libpq takes it: ":0", ":1" … as $n, the values as text.
TInstrucaoNua InstrucaoNuaRCA(const TSelecaoRCA &s)
{
    const TParsedSql parsed = ParseSqlParams(s.SQL);
    TInstrucaoNua nua{parsed.Text, {}};
    for (const QString &nome : parsed.Names)
        nua.second << ValorNua(s.Parametros.value(nome.toInt()));
    return nua;
}

// The printout the program would show, kept as a PDF in memory instead.
struct TCapturaImpressao
{
    int Paginas = 0;
    qsizetype Bytes = 0;
    std::function<void(const TReportDocument &)> anterior = TDMImpressao::MostraRelatorio;
    TCapturaImpressao()
    {
        TDMImpressao::MostraRelatorio = [this](const TReportDocument &d) {
            Paginas = d.PageCount();
            Bytes = d.ToPdf().size();
        };
    }
    ~TCapturaImpressao() { TDMImpressao::MostraRelatorio = anterior; }
};

void BM_TitulosEmAbertoRCA(benchmark::State &state)
{
    TAnoRelatoriosRCA &ano = Ano();
    TFormRCA tela;
    for (TQuery *q : {tela.QueryRCA, tela.QueryPar}) {
        q->Close();
        q->Params()[0].SetValue(Variant(ano.Representante));
        q->Open();
    }
    TFormRCARelatorios &r = *tela.Relatorios;
    r.CheckBoxQualquerDataTit->SetChecked(true);
    r.ComboBoxStatusTit->SetItemIndex(2); // "Em Aberto"
    r.PageControlTit->SetActivePageIndex(0);
    const TInstrucaoNua nua = InstrucaoNuaRCA(r.SQLTitulos());
    TCapturaImpressao impressao;
    int linhas = 0;
    TRodadasAlternadas rodadas("tela", "piso");
    for (auto _ : state)
        rodadas.Rodada(
            state,
            [&] {
                r.bbSelecionarTit->Click();
                r.bbImprimirTit->Click();
            },
            [&] {
                PGresult *res = ExecutaComandoNua(ano.Conn, nua.first, nua.second);
                linhas = PQntuples(res);
                benchmark::DoNotOptimize(LeTodasCelulas(res));
                PQclear(res);
                RelatorioBandasSimplesPDF(impressao.Paginas > 0 ? impressao.Paginas : 1);
            });
    rodadas.Registra(state);
    std::fprintf(stderr, "representante %d: %d titulos, %d paginas\n", ano.Representante,
                 ObtemDMRCA()->QueryTit->RecordCount(), impressao.Paginas);
    state.counters["linhas"] = linhas;
    state.counters["linhas_tela"] = ObtemDMRCA()->QueryTit->RecordCount();
    state.counters["paginas"] = impressao.Paginas;
    state.counters["kb_pdf"] = double(impressao.Bytes) / 1024;
}
BENCHMARK(BM_TitulosEmAbertoRCA)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

// The floor of the billing goal report: the rows of the statement's result drawn as the report
// draws them, with no dataset, form or print system between: the same header texts, rules and
// column titles on each page, the same cells cut to the report's widths, the moments as
// "dd/mm/yyyy" (cut from libpq's ISO text) and the value as libpq gives it (two decimals).
qsizetype MetaFatNuaPDF(const PGresult *res)
{
    TReportCanvas c;
    c.SetUnits(TReportUnits::Inch);
    c.SetMargins(0, 0, 0, 0);
    static const double colunas[] = {0.05, 0.7, 3.3, 4.2, 5.1, 6, 6.5, 7};
    static const char *const titulos[] = {"Cod.", "Cliente", "Confirm.", "Aprov.",
                                          "Fat.", "NF",      "Ped",      "Valor"};
    // The statement's columns in the order of the report's: client code and name, the three
    // moments, invoice, order and value.
    static const char *const campos[] = {"clicod", "clides",   "dlan",  "dap",
                                         "dft",    "nfinfnum", "pvcod", "valor"};
    static const int larguras[] = {10, 33, 0, 0, 0, 7, 7, 20};
    int indices[8];
    for (int i = 0; i < 8; ++i)
        indices[i] = PQfnumber(res, campos[i]);
    const auto cabecalho = [&](int pagina) {
        c.SetFont(QStringLiteral("Arial"), 10, true);
        c.PrintLeft(0.05, 0.5, QStringLiteral("EMPRESA 1"));
        c.PrintLeft(5, 0.5, QStringLiteral("Pagina: ") + QString::number(pagina));
        c.PrintLeft(0.05, 0.75, QStringLiteral("META DE FATURAMENTO"));
        c.PrintLeft(5, 0.75, QStringLiteral("SAO PAULO, 17 de dezembro de 2026"));
        c.SetPen(0.02);
        c.Line(0, 1.3, c.PageWidth(), 1.3);
        for (int i = 0; i < 8; ++i)
            c.PrintLeft(colunas[i], 1.5, QString::fromLatin1(titulos[i]));
        c.SetFont(QStringLiteral("Verdana"), 8);
    };
    int pagina = 1;
    cabecalho(pagina);
    int linha = 7;
    double total = 0;
    const int n = PQntuples(res);
    for (int l = 0; l < n; ++l) {
        const double y = linha * 0.25;
        for (int i = 0; i < 8; ++i) {
            const char *v = PQgetvalue(res, l, indices[i]);
            QString texto;
            if (i >= 2 && i <= 4) {
                if (std::strlen(v) >= 10) {
                    const char data[] = {v[8], v[9], '/', v[5], v[6], '/', v[0], v[1], v[2], v[3]};
                    texto = QString::fromLatin1(data, 10);
                }
            } else
                texto = QString::fromUtf8(v).left(larguras[i]);
            c.PrintLeft(colunas[i], y, texto);
        }
        total += std::strtod(PQgetvalue(res, l, indices[7]), nullptr);
        if (++linha == 7 + TFrmRelMetaFat::LinhasPorPagina && l + 1 < n) {
            c.NewPage();
            cabecalho(++pagina);
            linha = 7;
        }
    }
    c.Line(0, linha * 0.25 - 0.05, c.PageWidth(), linha * 0.25 - 0.05);
    c.PrintLeft(6.5, linha * 0.25, QStringLiteral("Total:"));
    c.PrintLeft(7, linha * 0.25, QString::number(total, 'f', 2));
    c.Line(0, linha * 0.25 + 0.25, c.PageWidth(), linha * 0.25 + 0.25);
    return c.Document().ToPdf().size();
}

void BM_MetaFaturamentoAno(benchmark::State &state)
{
    TAnoRelatoriosRCA &ano = Ano();
    TFrmRelMetaFat tela;
    for (TDateTimePicker *d : {tela.DTPVendaIni, tela.DTPFatIni})
        d->SetDate(ano.De);
    for (TDateTimePicker *d : {tela.DTPVendaFim, tela.DTPFatFim})
        d->SetDate(ano.Ate);
    tela.CheckQualquerDataVenda->SetChecked(false);
    tela.CheckQualquerDataFat->SetChecked(false);
    const TSQLParametrizado sql = tela.SQLPedidos();
    const TInstrucaoNua nua = InstrucaoNua(sql);
    int linhasTela = 0;
    {
        TQuery q(&dbvux());
        q.SQL().SetText(sql.Texto());
        sql.AtribuiParametros(q);
        q.Open();
        linhasTela = q.RecordCount();
    }
    TCapturaImpressao impressao;
    int linhas = 0;
    qsizetype bytesNua = 0;
    TRodadasAlternadas rodadas("tela", "piso");
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { tela.ToolButton1Click(nullptr); },
            [&] {
                PGresult *res = ExecutaComandoNua(ano.Conn, nua.first, nua.second);
                linhas = PQntuples(res);
                benchmark::DoNotOptimize(LeTodasCelulas(res));
                bytesNua = MetaFatNuaPDF(res);
                PQclear(res);
            });
    rodadas.Registra(state);
    std::fprintf(stderr, "meta de faturamento %s a %s: %d linhas (tela %d), %d paginas\n",
                 qPrintable(ano.De.toString(Qt::ISODate)),
                 qPrintable(ano.Ate.toString(Qt::ISODate)), linhas, linhasTela, impressao.Paginas);
    state.counters["linhas"] = linhas;
    state.counters["linhas_tela"] = linhasTela;
    state.counters["paginas"] = impressao.Paginas;
    state.counters["kb_pdf"] = double(impressao.Bytes) / 1024;
    state.counters["kb_pdf_piso"] = double(bytesNua) / 1024;
}
BENCHMARK(BM_MetaFaturamentoAno)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
