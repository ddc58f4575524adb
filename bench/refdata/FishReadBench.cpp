// Reading a large FISH.DAT through the line reader and the Fish record, against a raw read of
// the same file in the same run. The ratio counter is the figure to watch (target: within 3x).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/BaselineCounters.h"
#include "bench/support/BenchDirectory.h"
#include "bench/support/BenchFiles.h"
#include "platform/files/TextReader.h"
#include "refdata/Item.h"
#include "refdata/ReadingRules.h"

namespace {

constexpr int kLines = 100000;

// A generated FISH.DAT in a fresh temporary directory, removed when the run ends.
class FishFile {
public:
  FishFile() {
    if (!dir_.Made()) std::abort();
    path_ = dir_.File("FISH.DAT");
    std::FILE* out = std::fopen(path_.c_str(), "wb");
    if (out == nullptr) std::abort();
    std::fprintf(out, "Taxa of the benchmark region\r\n%d\r\n", kLines);
    for (int i = 0; i < kLines; ++i) {
      const std::string name = "Taxon " + std::to_string(i) + " (genus species)";
      std::fprintf(out, "%-40.40s %4d %4d\r\n", name.c_str(), i % 10000 + 1, i % 300 + 1);
    }
    if (std::fclose(out) != 0) std::abort();
  }
  const std::string& Path() const { return path_; }

private:
  BenchDirectory dir_{"refdata-bench"};
  std::string path_;
};

const FishFile& File() {
  static const FishFile file;
  return file;
}

// What a list loader does per taxon: name, taxon number, family number.
long ParsedRead(const std::string& path) {
  TextReader reader(path);
  if (!reader.IsOpen()) std::abort();
  long sum = 0;
  WalkItems<Fish>(reader, ReadingRule::A, ReadRecordCount(reader), kDefaultNameWidth, [&](const Fish& fish) {
    sum += static_cast<long>(fish.NameView().size()) + fish.Number() + fish.FamilyNumber();
    return Walk::Continue;
  });
  return sum;
}

void BM_RawRead(benchmark::State& state) {
  for (auto _ : state) {
    if (RawRead(File().Path()) < 0) std::abort();
  }
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

void BM_FishParsedRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ParsedRead(File().Path()));
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_FishParsedRead)->Unit(benchmark::kMillisecond);

// Both reads in each iteration, so the ratio compares like with like in the same conditions.
void BM_FishParsedOverRaw(benchmark::State& state) {
  BenchClock::duration raw{}, parsed{};
  for (auto _ : state) {
    const auto t0 = BenchClock::now();
    if (RawRead(File().Path()) < 0) std::abort();
    const auto t1 = BenchClock::now();
    benchmark::DoNotOptimize(ParsedRead(File().Path()));
    const auto t2 = BenchClock::now();
    raw += t1 - t0;
    parsed += t2 - t1;
  }
  ReportAgainstBaseline(state, "raw_ms", Ms(raw), "parsed_ms", Ms(parsed));
}
BENCHMARK(BM_FishParsedOverRaw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
