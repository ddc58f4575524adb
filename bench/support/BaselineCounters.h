#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

using BenchClock = std::chrono::steady_clock;

/// A duration in milliseconds.
double Ms(BenchClock::duration d);

/// Sets the counters baselineName and measuredName to the milliseconds per iteration of the
/// totals given, and "ratio" to measured over baseline (0 when the baseline took no time).
void ReportAgainstBaseline(benchmark::State& state, const char* baselineName, double baselineMs,
                           const char* measuredName, double measuredMs);
