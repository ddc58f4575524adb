// Reading a large FISH.DAT as the form fills its taxon list, against a raw read of the same file
// in the same run: the line reader, the Fish record, each taxon's number read once and kept as
// its tag, its name kept in the list's one buffer, the family number read for the remembered
// taxon. What Qt does with the rows once they are announced is not measured here. The ratio
// counters are the figures to watch (target: within 3x). A second baseline, the floor, does
// only the work no fill can spare, so the fill's own overhead shows apart from that work.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

// The floor: what any fill of the list must do and nothing more, written for this file alone.
// The file through read(2) in blocks the size of the raw read's, each line's end found with
// memchr, the taxon number read, the name's columns copied into one buffer with its end beside
// it, the number kept as its tag. No carriage return dropped, no Ctrl-Z, tab or short line
// handled, no count line heeded: it reads only what this benchmark writes.
struct FloorList {
  std::unique_ptr<char[]> text;
  std::size_t size = 0;
  std::vector<std::uint32_t> ends;
  std::vector<std::int32_t> tags;
};

long FloorFill(const std::string& path) {
  static FloorList list;
  constexpr std::size_t kWidth = kDefaultNameWidth;
  constexpr std::size_t kNumberColumn = kWidth + kFirstNumberPastName;
  if (!list.text) list.text.reset(new char[std::size_t{kLines} * kWidth]);
  list.size = 0;
  list.ends.clear();
  list.tags.clear();
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) std::abort();
  static char block[1 << 16];
  std::size_t carry = 0;
  for (ssize_t n; (n = read(fd, block + carry, sizeof block - carry)) > 0;) {
    const char* line = block;
    const char* const end = block + carry + n;
    for (const char* lf; (lf = static_cast<const char*>(std::memchr(line, '\n', end - line))) != nullptr; line = lf + 1) {
      if (static_cast<std::size_t>(lf - line) <= kNumberColumn) continue;  // the header and count lines
      const char* digit = line + kNumberColumn;
      while (*digit == ' ') ++digit;
      std::int32_t number = 0;
      for (; *digit >= '0' && *digit <= '9'; ++digit) number = number * 10 + (*digit - '0');
      list.tags.push_back(number);
      std::memcpy(list.text.get() + list.size, line, kWidth);
      list.size += kWidth;
      list.ends.push_back(static_cast<std::uint32_t>(list.size));
    }
    carry = static_cast<std::size_t>(end - line);
    std::memmove(block, line, carry);
  }
  close(fd);
  if (list.tags.size() != kLines) std::abort();
  return list.tags.back() + static_cast<long>(list.size);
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

// The baseline's read and the measured one in each iteration, so the ratio compares like with
// like in the same conditions.
template <long (*Baseline)(const std::string&), long (*Measured)(const std::string&)>
void OverBaseline(benchmark::State& state, const char* baselineName, const char* measuredName) {
  BenchClock::duration baseline{}, measured{};
  for (auto _ : state) {
    const auto t0 = BenchClock::now();
    if (Baseline(File().Path()) < 0) std::abort();
    const auto t1 = BenchClock::now();
    benchmark::DoNotOptimize(Measured(File().Path()));
    const auto t2 = BenchClock::now();
    baseline += t1 - t0;
    measured += t2 - t1;
  }
  ReportAgainstBaseline(state, baselineName, Ms(baseline), measuredName, Ms(measured));
}

void BM_FishFirstFillOverRaw(benchmark::State& state) {
  OverBaseline<RawRead, FirstFill>(state, "raw_ms", "parsed_ms");
}
BENCHMARK(BM_FishFirstFillOverRaw)->Unit(benchmark::kMillisecond);

void BM_FishRefillOverRaw(benchmark::State& state) { OverBaseline<RawRead, Refill>(state, "raw_ms", "parsed_ms"); }
BENCHMARK(BM_FishRefillOverRaw)->Unit(benchmark::kMillisecond);

// How far the floor itself stands from the raw read, and the refill from the floor.
void BM_FloorOverRaw(benchmark::State& state) { OverBaseline<RawRead, FloorFill>(state, "raw_ms", "floor_ms"); }
BENCHMARK(BM_FloorOverRaw)->Unit(benchmark::kMillisecond);

void BM_FishRefillOverFloor(benchmark::State& state) {
  OverBaseline<FloorFill, Refill>(state, "floor_ms", "parsed_ms");
}
BENCHMARK(BM_FishRefillOverFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
