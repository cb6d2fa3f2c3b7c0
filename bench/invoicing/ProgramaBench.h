#pragma once

// The program's side of the invoicing benchmarks that call a service: the program run as an
// offscreen application, the shared connection opened on the round's database as a logged
// session of company 1, and a call timed with the server's CPU.
#include "FaturamentoNua.h"

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QElapsedTimer>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace faturamento_bench {

template <class Servico> TTempo PeloServico(Servico &&chamada)
{
    PGconn *conn = dbvux().Handle();
    QElapsedTimer t;
    t.start();
    const double cpu = CpuServidor(conn);
    chamada();
    return {t.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu};
}

// The main of such a benchmark: an offscreen application with C numbers running `corpo`; a
// failure printed on the error output, exit code 1.
template <class Corpo> int ExecutaProgramaBench(int argc, char **argv, Corpo &&corpo)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    try {
        corpo();
        return 0;
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}

} // namespace faturamento_bench
