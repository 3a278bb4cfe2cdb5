#pragma once
// The main() of a benchmark that draws: a Qt application on the offscreen
// platform around the benchmark run.
#include <benchmark/benchmark.h>

#include <QApplication>

namespace bench {

inline int Offscreen_Main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
