// Reading a large FISH.DAT through the line reader and the Fish record, against a raw read of
// the same file in the same run. The ratio counter is the figure to watch (target: within 3x).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "platform/files/TextReader.h"
#include "refdata/Item.h"
#include "refdata/ReadingRules.h"

namespace {

constexpr int kLines = 100000;

// A generated FISH.DAT in a fresh temporary directory, removed when the run ends.
class FishFile {
public:
  FishFile() {
    char pattern[] = "/tmp/refdata-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    dir_ = pattern;
    path_ = dir_ + "/FISH.DAT";
    std::FILE* out = std::fopen(path_.c_str(), "wb");
    if (out == nullptr) std::abort();
    std::fprintf(out, "Taxa of the benchmark region\r\n%d\r\n", kLines);
    for (int i = 0; i < kLines; ++i) {
      const std::string name = "Taxon " + std::to_string(i) + " (genus species)";
      std::fprintf(out, "%-40.40s %4d %4d\r\n", name.c_str(), i % 10000 + 1, i % 300 + 1);
    }
    if (std::fclose(out) != 0) std::abort();
  }
  ~FishFile() {
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }
  const std::string& Path() const { return path_; }

private:
  std::string dir_;
  std::string path_;
};

const FishFile& File() {
  static const FishFile file;
  return file;
}

// The baseline: every byte of the file through read(2), nothing looked at but the count.
long RawRead(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) std::abort();
  static char buffer[1 << 16];
  long total = 0;
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) total += n;
  close(fd);
  return total;
}

// What a list loader does per taxon: name, taxon number, family number.
long ParsedRead(const std::string& path) {
  TextReader reader(path);
  if (!reader.IsOpen()) std::abort();
  long sum = 0;
  WalkItems<Fish>(reader, ReadingRule::A, ReadRecordCount(reader), [&](const Fish& fish) {
    sum += static_cast<long>(fish.Name().size()) + fish.Number() + fish.FamilyNumber();
    return Walk::Continue;
  });
  return sum;
}

void BM_RawRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RawRead(File().Path()));
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

void BM_FishParsedRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ParsedRead(File().Path()));
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_FishParsedRead)->Unit(benchmark::kMillisecond);

// Both reads in each iteration, so the ratio compares like with like in the same conditions.
void BM_FishParsedOverRaw(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Clock::duration raw{}, parsed{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(RawRead(File().Path()));
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(ParsedRead(File().Path()));
    const auto t2 = Clock::now();
    raw += t1 - t0;
    parsed += t2 - t1;
  }
  const double rawMs = std::chrono::duration<double, std::milli>(raw).count();
  const double parsedMs = std::chrono::duration<double, std::milli>(parsed).count();
  const double n = static_cast<double>(state.iterations());
  state.counters["raw_ms"] = rawMs / n;
  state.counters["parsed_ms"] = parsedMs / n;
  state.counters["ratio"] = rawMs > 0 ? parsedMs / rawMs : 0;
}
BENCHMARK(BM_FishParsedOverRaw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
