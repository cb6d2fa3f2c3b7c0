// Invoices generated from orders inside the program (FaturaPedidos, as the counter screens call
// it) against the bare libpq bound of the billing benchmark, side by side in the same rounds:
//   - 1,000 approved orders of 20 lines spread over 50 clients (the billing setting of
//     PreparaFaturamento, the orders' clients folded onto 50): the bare side writes every
//     order's rows in one transaction and rolls back; then FaturaPedidos bills the same 1,000
//     orders in one run ("pvcod in (…)") and commits (goal: within 3× of the bare side);
//   - per invoice, from the invoice post of one invoice to the next, the elapsed time, the
//     server's CPU and the round trips (the connection's counter): the medians of the ten
//     around the 10th and the 1,000th invoice (goal: the 1,000th's round trips within 1.5× of
//     the 10th's);
//   - one order of 1,000 lines of distinct products billed alone: its time, round trips and the
//     process's peak memory above what it held before (VmHWM after resetting it).
// Each round runs on a fresh copy of the prepared database (FaturaPedidos commits), dropped at
// the end; three rounds, medians. The database (ORVALEK_BENCH_DB, default
// "orvalek_bench_fatura_pedidos") is dropped and made from the product generator (5,000
// products, one company), PreparaVendas and PreparaFaturamento.
//     scripts/pg-local run build-rel/bench/invoicing/invoicing_fatura_pedidos_bench

#include "FaturamentoNua.h"
#include "GeradorProdutos.h"

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "invoicing/RegistroFaturamento.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedDialogs.h"
#include "registrations/DMVen.h"
#include "sales/FaturaPedidos.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using namespace faturamento_bench;

namespace {

constexpr int Pedidos = 1000;
constexpr int Itens = 20;
constexpr int Clientes = 50;
constexpr int PedidoGrande = Pedidos + 1; // its 1,000 lines
constexpr int ItensPedidoGrande = 1000;

// The billing setting with the orders of 50 clients and one more order of 1,000 lines (products
// 1 to 1,000 in their main packaging, one unit each), reserved and analysed.
void PreparaBase(const QByteArray &base)
{
    PGconn *conn = CriaBancoBench(base);
    TTamanhoProdutos tamanho;
    tamanho.Produtos = 5000;
    tamanho.Empresas = 1;
    GeraProdutos(conn, tamanho);
    PreparaVendas(conn, tamanho);
    PreparaFaturamento(conn, Pedidos, Itens);
    const QByteArray grande = QByteArray::number(PedidoGrande);
    for (const QByteArray &sql :
         {"update pv set pvcliparcod = 20001 + (pvcod - 1) % " + QByteArray::number(Clientes),
          "insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvopnfcod, pvcliparcod, "
          "pvrcaparcod, pvplpgcod, pvtccod) values (1, " +
              grande + ", 'AA', 'APROVADO', 1, 20001, 10, 2, 1)",
          "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
          "pviuvemult, pviqtde, pviqtdeate, pvivltab, pvivlven) select 1, " +
              grande +
              ", u.uveprocod, u.uveprocod, u.uvecod, u.uvemult, 1, 1, c.precovlvendaatual, "
              "c.precovlvendaatual from uve_base u join preco c on c.precolpcod = 1 and "
              "c.precoprocod = u.uveprocod where u.uvetipo = 'P' and u.uveprocod <= " +
              QByteArray::number(ItensPedidoGrande),
          "update pv set pvvltotal = t.v, pvvltotalate = t.v from (select sum(pviqtde::numeric "
          "* pvivlven) as v from pvi where pvipvcod = " +
              grande + ") t where pvcod = " + grande,
          "insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, pvspvsta, pvsdhi) values (1, " +
              grande + ", 10, 'AA', localtimestamp - interval '1 day')",
          QByteArray("select f_tratar_reserva(1)"), QByteArray("vacuum analyze")})
        PQclear(Executa(conn, sql.constData()));
    PQfinish(conn);
}

QString FiltroPedidos(int de, int ate)
{
    QStringList codigos;
    for (int p = de; p <= ate; ++p)
        codigos << QString::number(p);
    return QStringLiteral("pvcod in (") + codigos.join(QLatin1Char(',')) + QLatin1Char(')');
}

struct TPorNota
{
    std::vector<TTempo> tempos;
    std::vector<double> idas;
};

// FaturaPedidos over the filter on dbvux() (it commits); per invoice the time, server CPU and
// round trips since the post of the invoice before (the first: since the call).
TTempo PorFaturaPedidos(const QString &filtro, TPorNota &porNota,
                        TEstatisticasTrechos *estatisticas = nullptr)
{
    porNota = TPorNota();
    TDMVen *dm = ObtemDMVen();
    const TDataSetNotifyEvent postagem = dm->QueryNF->AfterPost;
    QElapsedTimer um;
    PGconn *conn = dbvux().Handle();
    double cpu = CpuServidor(conn);
    quint64 idas = dbvux().RoundTrips();
    dm->QueryNF->AfterPost = [&, postagem](TDataSet &d) {
        postagem(d);
        const double agora = CpuServidor(conn);
        porNota.tempos.push_back({um.nsecsElapsed() / 1e6, agora - cpu});
        porNota.idas.push_back(double(dbvux().RoundTrips() - idas));
        if (estatisticas) {
            const int n = int(porNota.tempos.size());
            estatisticas->Depois(n);
            estatisticas->Antes(n + 1);
        }
        cpu = agora;
        idas = dbvux().RoundTrips();
        um.restart();
    };
    TScriptedDialogs dialogs;
    QString mensagem;
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [&mensagem](TForm &mens) {
        mensagem = mens.DialogText();
        return mrOk;
    });
    const double cpuInicio = cpu;
    QElapsedTimer total;
    total.start();
    um.start();
    if (estatisticas)
        estatisticas->Antes(1);
    const bool faturou = FaturaPedidos(0, 1, 0, 0, 0, filtro, QStringLiteral("balcao_pv"), false);
    const TTempo tempo{total.nsecsElapsed() / 1e6, CpuServidor(conn) - cpuInicio};
    dm->QueryNF->AfterPost = postagem;
    if (!faturou)
        throw std::runtime_error("FaturaPedidos recusou: " + mensagem.toStdString());
    return tempo;
}

double MedianaEntre(const std::vector<double> &v, int inicio, int fim)
{
    return Mediana(std::vector<double>(v.begin() + inicio, v.begin() + fim));
}

// A field of /proc/self/status in kB ("VmHWM", "VmRSS").
long StatusKb(const char *campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefixo = QByteArray(campo) + ':';
    for (const QByteArray &linha : f.readAll().split('\n'))
        if (linha.startsWith(prefixo))
            return linha.mid(prefixo.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The process's peak memory starts again from what it holds now.
void ReiniciaPicoMemoria()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    try {
        const QByteArray base = NomeBancoBench("orvalek_bench_fatura_pedidos");
        PreparaBase(base);
        RegistrarParesColunasFaturamento();
        std::vector<TPedido> pedidos;
        std::map<int, TEstoque> estoque;
        {
            PGconn *conn = ConectaBancoBench(base);
            pedidos = LePedidos(conn);
            estoque = LeEstoque(conn);
            PQfinish(conn);
        }
        if (pedidos.empty() || pedidos.back().pvcod.toInt() != PedidoGrande)
            throw std::runtime_error("pedido de 1.000 itens não encontrado");
        pedidos.pop_back(); // the bare side writes the 1,000 orders of 20 lines
        const QString filtro = FiltroPedidos(1, Pedidos);
        const int Rodadas = RodadasBench(3);
        std::printf("carga antes: %s\n", Carga().constData());
        std::vector<TTempo> nua, fatura, decimos, milesimos;
        std::vector<double> idasDecimo, idasMilesimo;
        QByteArray copia;
        for (int rodada = 0; rodada < Rodadas; ++rodada) {
            dbvux().Close();
            if (!copia.isEmpty())
                ApagaBancoBench(copia);
            copia = CopiaBancoRodada(base, rodada + 1);
            PGconn *conn = ConectaBancoBench(copia);
            nua.push_back(NuaLibpq(conn, pedidos, estoque));
            PQclear(Executa(conn, "vacuum"));
            ConectaProgramaBench(copia);
            TPorNota porNota;
            TEstatisticasTrechos estatisticas("dbname=" + copia);
            fatura.push_back(PorFaturaPedidos(filtro, porNota, &estatisticas));
            PQfinish(conn);
            if (int(porNota.tempos.size()) != Pedidos)
                throw std::runtime_error("notas emitidas: " +
                                         std::to_string(porNota.tempos.size()));
            decimos.push_back(MedianaEntre(porNota.tempos, 5, 15));
            milesimos.push_back(MedianaEntre(porNota.tempos, Pedidos - 10, Pedidos));
            idasDecimo.push_back(MedianaEntre(porNota.idas, 5, 15));
            idasMilesimo.push_back(MedianaEntre(porNota.idas, Pedidos - 10, Pedidos));
            std::printf("rodada %d: libpq nua %.0f ms (CPU do servidor %.0f ms), FaturaPedidos "
                        "%.0f ms (%.0f ms); 10ª nota %.2f ms (%.2f ms, %.0f idas), 1.000ª %.2f "
                        "ms (%.2f ms, %.0f idas)\n",
                        rodada + 1, nua.back().ms, nua.back().cpu, fatura.back().ms,
                        fatura.back().cpu, decimos.back().ms, decimos.back().cpu, idasDecimo.back(),
                        milesimos.back().ms, milesimos.back().cpu, idasMilesimo.back());
            std::fflush(stdout);
        }
        const TTempo b = Mediana(nua), f = Mediana(fatura);
        const TTempo d = Mediana(decimos), m = Mediana(milesimos);
        const double id = Mediana(idasDecimo), im = Mediana(idasMilesimo);
        std::printf("%d pedidos de %d itens, %d clientes (medianas de %d rodadas): FaturaPedidos "
                    "%.0f ms, libpq nua %.0f ms, razão %.2f (meta 3); CPU do servidor %.0f ms e "
                    "%.0f ms, razão %.2f\n",
                    Pedidos, Itens, Clientes, Rodadas, f.ms, b.ms, f.ms / b.ms, f.cpu, b.cpu,
                    f.cpu / b.cpu);
        std::printf("por nota: idas ao servidor 10ª %.0f, 1.000ª %.0f, razão %.2f (meta 1,5); "
                    "tempo 10ª %.2f ms, 1.000ª %.2f ms, razão %.2f; CPU do servidor %.2f ms e "
                    "%.2f ms, razão %.2f\n",
                    id, im, im / id, d.ms, m.ms, m.ms / d.ms, d.cpu, m.cpu, m.cpu / d.cpu);

        // one order of 1,000 lines, alone, on the last round's copy
        const long rssAntes = StatusKb("VmRSS");
        ReiniciaPicoMemoria();
        const quint64 idasAntes = dbvux().RoundTrips();
        TPorNota grande;
        const TTempo g = PorFaturaPedidos(FiltroPedidos(PedidoGrande, PedidoGrande), grande);
        const long pico = StatusKb("VmHWM");
        const quint64 idasGrande = dbvux().RoundTrips() - idasAntes;
        std::printf("pedido de %d itens: %zu notas, %.0f ms (CPU do servidor %.0f ms), %llu "
                    "idas (%.2f por item); memória: residente antes %ld kB, pico %ld kB (+%ld "
                    "kB)\n",
                    ItensPedidoGrande, grande.tempos.size(), g.ms, g.cpu,
                    static_cast<unsigned long long>(idasGrande),
                    double(idasGrande) / ItensPedidoGrande, rssAntes, pico, pico - rssAntes);
        std::printf("carga depois: %s\n", Carga().constData());
        dbvux().Close();
        ApagaBancoBench(copia);
        ApagaBancoBench(base);
        return 0;
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
