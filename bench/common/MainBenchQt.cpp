// The main of the benchmarks that open screens: widgets need a QApplication (offscreen unless
// QT_QPA_PLATFORM says otherwise), and numbers are read and written with a decimal point.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
