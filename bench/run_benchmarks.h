#pragma once
// The run of a benchmark program whose main has work of its own after the benchmarks.
#include <benchmark/benchmark.h>

// Runs the benchmarks the command line asks for, as BENCHMARK_MAIN does: 0, or 1 when it holds
// an argument the library does not know.
inline int RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
