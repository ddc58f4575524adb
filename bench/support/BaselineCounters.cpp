/*
 * Turns summed baseline and measured times into per-iteration counters and their ratio.
 */
#include "bench/support/BaselineCounters.h"

double Ms(BenchClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void ReportAgainstBaseline(benchmark::State& state, const char* baselineName, double baselineMs,
                           const char* measuredName, double measuredMs) {
  const double n = static_cast<double>(state.iterations());
  state.counters[baselineName] = baselineMs / n;
  state.counters[measuredName] = measuredMs / n;
  // The totals serve here because the iteration count cancels: 300 ms over 100 ms gives 3.
  state.counters["ratio"] = baselineMs > 0 ? measuredMs / baselineMs : 0;
}
