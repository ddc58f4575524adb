// Reading a large FISH.DAT as the form fills its taxon list, against a raw read of the same file
// in the same run: the line reader, the Fish record, each taxon's number read once and kept as
// its tag, its name kept in the list's one buffer, the family number read for the remembered
// taxon. What Qt does with the rows once they are announced is not measured here. The ratio
// counters are the figures to watch (target: within 3x).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/BaselineCounters.h"
#include "bench/support/BenchDirectory.h"
#include "bench/support/BenchFiles.h"
#include "controls/LongList.h"
#include "platform/files/TextReader.h"
#include "refdata/Item.h"
#include "refdata/NameList.h"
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

// A taxon number the file holds, as the profile remembers one.
constexpr std::int32_t kRemembered = 5000;

// The taxon box's two lists: the tags and the names.
struct TaxonList {
  LongList Tags;
  NameList Names;
};

// What the form's loading does with each taxon (the box's ClearList and ReserveList first,
// then for each record its AddTagged and the remembered one's family), on the list given. A
// checksum comes back.
long FillTaxa(const std::string& path, TaxonList& list) {
  TextReader reader(path);
  if (!reader.IsOpen()) std::abort();
  list.Tags.Clear();
  list.Names.Clear();
  const std::int32_t count = ReadRecordCount(reader);
  list.Names.Reserve(count, kDefaultNameWidth);
  long family = 0;
  WalkItems<Fish>(reader, ReadingRule::A, count, kDefaultNameWidth, [&](const Fish& fish) {
    const std::string_view name = fish.NameView();
    const std::int32_t number = fish.Number();
    if (!list.Names.MakeRoom(name.size()) || !list.Tags.Add(number) || !list.Names.Add(name)) std::abort();
    if (number == kRemembered) family = fish.FamilyNumber();
    return Walk::Continue;
  });
  if (list.Names.Count() != kLines) std::abort();
  return family + static_cast<long>(list.Names.Get(kLines - 1).size()) + list.Tags.Get(kLines - 1);
}

// The first fill of a run: a new box.
long FirstFill(const std::string& path) {
  TaxonList list;
  return FillTaxa(path, list);
}

// A fill after the first (a region change, a reload): the form's box is cleared and refilled.
long Refill(const std::string& path) {
  static TaxonList list;
  return FillTaxa(path, list);
}

void BM_RawRead(benchmark::State& state) {
  for (auto _ : state) {
    if (RawRead(File().Path()) < 0) std::abort();
  }
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

void BM_FishFirstFill(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FirstFill(File().Path()));
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_FishFirstFill)->Unit(benchmark::kMillisecond);

void BM_FishRefill(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Refill(File().Path()));
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_FishRefill)->Unit(benchmark::kMillisecond);

// Both reads in each iteration, so the ratio compares like with like in the same conditions.
template <long (*Fill)(const std::string&)>
void FillOverRaw(benchmark::State& state) {
  BenchClock::duration raw{}, parsed{};
  for (auto _ : state) {
    const auto t0 = BenchClock::now();
    if (RawRead(File().Path()) < 0) std::abort();
    const auto t1 = BenchClock::now();
    benchmark::DoNotOptimize(Fill(File().Path()));
    const auto t2 = BenchClock::now();
    raw += t1 - t0;
    parsed += t2 - t1;
  }
  ReportAgainstBaseline(state, "raw_ms", Ms(raw), "parsed_ms", Ms(parsed));
}

void BM_FishFirstFillOverRaw(benchmark::State& state) { FillOverRaw<FirstFill>(state); }
BENCHMARK(BM_FishFirstFillOverRaw)->Unit(benchmark::kMillisecond);

void BM_FishRefillOverRaw(benchmark::State& state) { FillOverRaw<Refill>(state); }
BENCHMARK(BM_FishRefillOverRaw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
