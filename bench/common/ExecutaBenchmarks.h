#pragma once

// The main of the database benchmarks: the program's allocator setting (as its main makes it),
// a QCoreApplication (or the application class given, e.g. QApplication for a benchmark that
// builds screens offscreen), numbers with a decimal point, the benchmark's own preparation (a
// refusal printed on stderr ends the run with 1), then Google Benchmark.

#include "platform/rtl/Alocador.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <exception>

template <typename Prepara, typename Aplicacao = QCoreApplication>
int ExecutaBenchmarks(int argc, char **argv, Prepara prepara)
{
    ConfiguraAlocadorPrograma();
    Aplicacao app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    try {
        prepara();
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
