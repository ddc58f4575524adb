// The check made at the end of a run before the working copies replace the region's files:
// delme.dat must begin with every byte of a BASE.DAT of 1,000,000 entries, and delme.bag must be
// BAG.DAT with bag numbers raised. Against a raw read of the same BASE.DAT in the same run
// (target for the check: under 0.2 s).
// The data are generated in a fresh temporary directory and removed at the end of the run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/BaselineCounters.h"
#include "bench/support/BenchDirectory.h"
#include "bench/support/BenchFiles.h"
#include "capture/CopyCheck.h"
#include "refdata/NameWidth.h"

namespace {

constexpr int kEntries = 1000000;
constexpr int kSites = 200;

std::string EntryLine(int i) {
  char line[64];
  std::snprintf(line, sizeof line, "WN%02dA  %6d %5d %5d %5d %5d %5d\r\n", i % kSites, i % 9000,
                i % 40, i % 700, i % 9 + 1, i % 3000, i % 99999 + 1);
  return line;
}

std::string BagFile(long raisedBy) {
  std::string bag = "Sites of the benchmark region\r\n" + std::to_string(kSites) + "\r\n";
  for (int i = 1; i <= kSites; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "%-6d WN%02d %-40.40s %6ld\r\n", i, i % 100,
                  ("Site " + std::to_string(i)).c_str(), 1000 + (i == kSites ? raisedBy : 0));
    bag += line;
  }
  return bag;
}

class Data {
 public:
  Data() {
    if (!dir_.Made()) std::abort();
    std::string base;
    base.reserve(static_cast<size_t>(kEntries) * 48);
    for (int i = 0; i < kEntries; ++i) base += EntryLine(i);
    std::string work = base;
    for (int i = 0; i < 3; ++i) work += EntryLine(i);
    if (!WriteBytes(Path("BASE.DAT"), base) || !WriteBytes(Path("delme.dat"), work) ||
        !WriteBytes(Path("BAG.DAT"), BagFile(0)) || !WriteBytes(Path("delme.bag"), BagFile(3)))
      std::abort();
  }
  std::string Path(const char* name) const { return dir_.File(name); }

 private:
  BenchDirectory dir_{"putinplace-bench"};
};

const Data& Files() {
  static const Data data;
  return data;
}

using Clock = BenchClock;

void BM_PutInPlaceCheckOverRawRead(benchmark::State& state) {
  const Data& data = Files();
  Clock::duration raw{}, check{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (RawRead(data.Path("BASE.DAT")) < 0) std::abort();
    const auto t1 = Clock::now();
    if (DatabaseCopyExtends(data.Path("delme.dat"), data.Path("BASE.DAT")) != CopyMatch::Matches ||
        BagCopyOnlyAdvances(data.Path("delme.bag"), data.Path("BAG.DAT"), kDefaultNameWidth) !=
            CopyMatch::Matches)
      std::abort();
    const auto t2 = Clock::now();
    raw += t1 - t0;
    check += t2 - t1;
  }
  ReportAgainstBaseline(state, "raw_read_ms", Ms(raw), "check_ms", Ms(check));
}
BENCHMARK(BM_PutInPlaceCheckOverRawRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
