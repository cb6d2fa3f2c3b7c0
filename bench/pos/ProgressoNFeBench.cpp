// The counter receipt's NF-e progress log: 3,000 lines of the NF-e module (sends, returns, the
// authority's XML answers, with "<", ">" and "&" in them) written through the screen's observer
// (TFormCaixaBalcaoRecebTEF::Progresso: each line appended as plain text, events processed, the
// view scrolled to its end) against the same lines appended to a bare QTextBrowser as plain
// text and scrolled, events processed once per line. The two sides alternate round by round;
// the counters give each side's median and the ratios. The screen is opened on an order of the
// database $ORVALEK_BENCH_DB (default "orvalek_bench_progresso_nfe"), dropped and created again.
//     scripts/pg-local run build/bench/pos/pos_progresso_nfe_bench

#include "../common/ConexaoBench.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Sessao.h"
#include "platform/ui/PageControl.h"
#include "pos/FormCaixaBalcaoRecebTEF.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>

namespace {

constexpr int Linhas = 3000;

QByteArray Banco()
{
    return NomeBancoBench("orvalek_bench_progresso_nfe");
}

// What the module writes while it sends and queries batches: status lines and the authority's
// answers as they came.
QStringList LinhasModulo()
{
    QStringList linhas;
    for (int i = 0; linhas.size() < Linhas; ++i) {
        linhas << QStringLiteral("Enviando lote %1 ...").arg(i + 1)
               << QStringLiteral("<retEnviNFe versao=\"4.00\"><tpAmb>2</tpAmb><cStat>103</cStat>"
                                 "<xMotivo>Lote recebido com sucesso</xMotivo><nRec>35100000000%1"
                                 "</nRec></retEnviNFe>")
                      .arg(i, 4, 10, QLatin1Char('0'))
               << QStringLiteral("Status Código: 104")
               << QStringLiteral("%1->539-Rejeicao: Duplicidade de NF-e & aguardando").arg(i + 100)
               << QStringLiteral("Verificando confirmação da nota...");
    }
    linhas.resize(Linhas);
    return linhas;
}

void BM_ProgressoNFe(benchmark::State &state)
{
    {
        PGconn *conn = CriaBancoFaturamento(Banco(), 20, 1, 1);
        PQfinish(conn);
    }
    AbreConexaoBench(Banco());
    Sessao.CodigoUsuario = 10;
    Sessao.Login = QStringLiteral("BENCH");
    TPedidoRecebimentoBalcao pedido;
    pedido.Pedido = 1;
    pedido.Empresa = 1;
    auto tela = std::make_unique<TFormCaixaBalcaoRecebTEF>(pedido);
    tela->show();
    // The log as the cashier watches it: "Progresso" on top; the bare view the same size.
    tela->PageControl1->SetActivePage(tela->TabProgresso);
    QCoreApplication::processEvents();
    QTextBrowser nua;
    nua.resize(tela->WebProgresso->size());
    nua.show();
    QCoreApplication::processEvents();
    const QStringList linhas = LinhasModulo();

    TRodadasAlternadas rodadas("tela", "qtextbrowser");
    for (auto _ : state) {
        tela->WebProgresso->clear();
        nua.clear();
        rodadas.Rodada(
            state,
            [&] {
                for (const QString &linha : linhas)
                    tela->Progresso(linha);
            },
            [&] {
                for (const QString &linha : linhas) {
                    QTextCursor cursor(nua.document());
                    cursor.movePosition(QTextCursor::End);
                    if (!nua.document()->isEmpty())
                        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
                    cursor.insertText(linha, QTextCharFormat());
                    QScrollBar *barra = nua.verticalScrollBar();
                    barra->setValue(barra->maximum());
                    QCoreApplication::processEvents();
                }
            });
        if (tela->WebProgresso->document()->blockCount() != Linhas ||
            nua.document()->blockCount() != Linhas)
            state.SkipWithError("o registro não tem as 3.000 linhas");
    }
    rodadas.Registra(state);
    state.counters["linhas"] = Linhas;
}
BENCHMARK(BM_ProgressoNFe)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
