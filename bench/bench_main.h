// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shared tail of every benchmark program's main(): Google Benchmark over what is left of
// the command line, and, for the programs that draw widgets, an offscreen Qt application
// unless QT_QPA_PLATFORM names another platform (scripts/bench runs them under Xvfb).
#include "ui/application.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace tessomir::bench {

inline int run_benchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

inline int run_widget_benchmarks(int& argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ui::prepare_application(app);   // the program's fonts and style sheet
    return run_benchmarks(argc, argv);
}

}  // namespace tessomir::bench
