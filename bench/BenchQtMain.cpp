// The main of the benchmarks that need Qt widgets: one application on the
// offscreen platform for the whole run.  The benchmarks keep their projects
// and windows in function statics, which would outlive the application and
// crash in its teardown; so the run ends, once the results are out, without
// destroying them.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}
